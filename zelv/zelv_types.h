// Types and constants of the graphics library's routines (zelv_routines.inc), shared by
// libzelv.so, its public header zelv_api.h, the binding and the programs.
// Valid C and C++.
// SPDX-License-Identifier: Zlib
#pragma once

#include <stdint.h>

// One palette entry as the library keeps it.
typedef struct ZVPaletteEntry {
  uint8_t red, green, blue, flags;
} ZVPaletteEntry;

#ifdef __cplusplus
static_assert(sizeof(ZVPaletteEntry) == 4);
#else
_Static_assert(sizeof(ZVPaletteEntry) == 4, "ZVPaletteEntry is four bytes");
#endif

// One event of a window made by ZVCreateWindow, as ZVPollEvent and
// ZVWaitEvent hand it out. Fields that do not belong to the event's type
// are 0.
typedef struct ZVEvent {
  int32_t type;       // ZV_EVENT_*
  int32_t key;        // the ZV_KEY_* code of a key event, else 0
  int32_t repeat;     // 1 for a key-down event of a held key, repeated; else 0
  int32_t modifiers;  // ZV_MOD_* held at a key or mouse event, else 0
  // Mouse events: the pointer's place in pixels of the picture (surface
  // 0), whatever the window's scale; over the black border around the
  // picture it lies outside 0 to width - 1 (or height - 1), not clamped.
  int32_t x, y;
  // ZV_EVENT_BUTTON_DOWN and _UP: the ZV_BUTTON_* that went down or up;
  // ZV_EVENT_MOUSE_MOTION and ZV_EVENT_WHEEL: the ZV_BUTTON_* bits held.
  int32_t button;
  // ZV_EVENT_WHEEL: whole notches turned, positive away from the user (up).
  int32_t wheel;
} ZVEvent;

#ifdef __cplusplus
static_assert(sizeof(ZVEvent) == 32);
#else
_Static_assert(sizeof(ZVEvent) == 32, "ZVEvent is 32 bytes");
#endif

// Event types.
enum {
  ZV_EVENT_NONE = 0,
  ZV_EVENT_KEY_DOWN = 1,
  ZV_EVENT_KEY_UP = 2,
  ZV_EVENT_QUIT = 3,  // the window's Close command, SIGTERM or SIGINT
  ZV_EVENT_FOCUS_GAINED = 4,
  ZV_EVENT_FOCUS_LOST = 5,
  ZV_EVENT_DISPLAY_LOST = 6,  // the window hidden or minimised
  ZV_EVENT_DISPLAY_RESTORED = 7,
  ZV_EVENT_MOUSE_MOTION =
      8,                     // the pointer moved to another picture pixel (anywhere, a button held)
  ZV_EVENT_BUTTON_DOWN = 9,  // a mouse button went down over the window
  ZV_EVENT_BUTTON_UP = 10,   // a mouse button went up, wherever the pointer is
  ZV_EVENT_WHEEL = 11,       // the wheel turned by one or more notches over the window
};

// Modifier bits of a key or mouse event.
enum { ZV_MOD_SHIFT = 1, ZV_MOD_CTRL = 2, ZV_MOD_ALT = 4 };

// Mouse buttons, as bits: a button event's `button`, and ZVGetMouseState's
// result and the `button` of motion and wheel events as their sum.
enum {
  ZV_BUTTON_LEFT = 1,    // the primary button
  ZV_BUTTON_RIGHT = 2,   // the secondary button
  ZV_BUTTON_MIDDLE = 4,  // the middle button, or a pressed wheel
};

// Key codes: the platform's virtual-key codes. A letter or digit key is its
// capital letter's or digit's character code, by its place on the keyboard
// (the US layout's), whatever the layout types there.
enum {
  ZV_KEY_BACKSPACE = 8,
  ZV_KEY_TAB = 9,
  ZV_KEY_ENTER = 13,
  ZV_KEY_SHIFT = 16,
  ZV_KEY_CTRL = 17,
  ZV_KEY_ALT = 18,
  ZV_KEY_PAUSE = 19,
  ZV_KEY_ESCAPE = 27,
  ZV_KEY_SPACE = 32,
  ZV_KEY_PAGE_UP = 33,
  ZV_KEY_PAGE_DOWN = 34,
  ZV_KEY_END = 35,
  ZV_KEY_HOME = 36,
  ZV_KEY_LEFT = 37,
  ZV_KEY_UP = 38,
  ZV_KEY_RIGHT = 39,
  ZV_KEY_DOWN = 40,
  ZV_KEY_INSERT = 45,
  ZV_KEY_DELETE = 46,
  ZV_KEY_0 = 48,
  ZV_KEY_1,
  ZV_KEY_2,
  ZV_KEY_3,
  ZV_KEY_4,
  ZV_KEY_5,
  ZV_KEY_6,
  ZV_KEY_7,
  ZV_KEY_8,
  ZV_KEY_9,
  ZV_KEY_A = 65,
  ZV_KEY_B,
  ZV_KEY_C,
  ZV_KEY_D,
  ZV_KEY_E,
  ZV_KEY_F,
  ZV_KEY_G,
  ZV_KEY_H,
  ZV_KEY_I,
  ZV_KEY_J,
  ZV_KEY_K,
  ZV_KEY_L,
  ZV_KEY_M,
  ZV_KEY_N,
  ZV_KEY_O,
  ZV_KEY_P,
  ZV_KEY_Q,
  ZV_KEY_R,
  ZV_KEY_S,
  ZV_KEY_T,
  ZV_KEY_U,
  ZV_KEY_V,
  ZV_KEY_W,
  ZV_KEY_X,
  ZV_KEY_Y,
  ZV_KEY_Z,
  ZV_KEY_F1 = 112,
  ZV_KEY_F2,
  ZV_KEY_F3,
  ZV_KEY_F4,
  ZV_KEY_F5,
  ZV_KEY_F6,
  ZV_KEY_F7,
  ZV_KEY_F8,
  ZV_KEY_F9,
  ZV_KEY_F10,
  ZV_KEY_F11,
  ZV_KEY_F12,
};
