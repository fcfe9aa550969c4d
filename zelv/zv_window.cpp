// Windows of the library's own for programs without a window system of their
// own (a C program): making and closing them, their events and key state,
// the reasons of their failures left for ZVGetError. Called by such programs;
// the demo and the lister keep their forms.
// SPDX-License-Identifier: Zlib
#include <string>

#include "pf_zelv.h"
#include "sh_env.h"
#include "zelv_api.h"
#include "zv_error.h"
#include "zv_state.h"

namespace {

// Inclusive bounds ZVCreateWindow puts on the picture's sides: at least 64 each, at most 1920 wide
// and 1080 high.
constexpr int32_t kMinSide = 64;
constexpr int32_t kMaxWidth = 1920;
constexpr int32_t kMaxHeight = 1080;
// Largest whole factor ZVSetWindowScale takes; it also takes 0 and -1.
constexpr int32_t kMaxScale = 64;

}  // namespace

using zv::Fail;

// Gives a window handle or the negative result of Fail; ZVInitWindow reads any result below 0 as
// an error code and anything else as a handle.
ZV_EXPORT intptr_t ZVCreateWindow(const char* title, int32_t mode, int32_t width, int32_t height) {
  if (mode != ZV_WINDOWED && mode != ZV_FULLSCREEN) {
    return Fail(ZV_ERR_BAD_ARGUMENT, "the mode is neither ZV_WINDOWED nor ZV_FULLSCREEN");
  }
  // Only both sides 0 picks zv::kScreenWidth by zv::kScreenHeight; a single 0 side fails the range
  // check below.
  if (width == 0 && height == 0) {
    width = zv::kScreenWidth;
    height = zv::kScreenHeight;
  }
  if (width < kMinSide || width > kMaxWidth || height < kMinSide || height > kMaxHeight) {
    return Fail(ZV_ERR_BAD_ARGUMENT,
                "the picture must be 64 to 1920 pixels wide and 64 to 1080 high "
                "(0 x 0 for 640 x 480)");
  }
  // ZELV_WINDOWED turns a full-screen request into a windowed one before the window is made.
  if (mode == ZV_FULLSCREEN && sh::EnvOn("ZELV_WINDOWED")) mode = ZV_WINDOWED;
  std::string why;
  const intptr_t window =
      pf::CreateHostWindow(title, static_cast<pf::PresentMode>(mode), width, height, &why);
  // The reason CreateHostWindow wrote into why becomes the error text, through
  // zv::WithToolkitWords.
  if (!window) return Fail(ZV_ERR_DISPLAY, zv::WithToolkitWords(why));
  // What the window system said while starting (a missing XDG_RUNTIME_DIR)
  // explains no later failure.
  pf::TakeToolkitMessage();
  return window;
}

ZV_EXPORT int32_t ZVDestroyWindow(intptr_t window) {
  zv::Library* lib = zv::Lib();
  // The window ZVInitWindow made is refused while the library runs, since it closes with ZVEnd.
  // The window != 0 test keeps a 0 handle from matching an own_window left at 0.
  if (lib && lib->own_window == window && window != 0) {
    return Fail(ZV_ERR_BUSY, "the window of ZVInitWindow closes with ZVEnd");
  }
  if (!pf::DestroyHostWindow(window)) {
    return Fail(ZV_ERR_BAD_ARGUMENT, "not a window made by ZVCreateWindow");
  }
  return ZV_OK;
}

// Checks Lib first, so no window is made when the library already runs. If ZVInit fails, the new
// window is destroyed before the error is returned.
ZV_EXPORT int32_t ZVInitWindow(const char* title, int32_t mode, int32_t width, int32_t height) {
  if (zv::Lib()) return Fail(ZV_ERR_ALREADY_INITIALISED, "ZVInit came first");
  const intptr_t window = ZVCreateWindow(title, mode, width, height);
  if (window < 0) return static_cast<int32_t>(window);
  const int32_t result = ZVInit(mode, window);
  if (result < 0) {
    pf::DestroyHostWindow(window);
    return result;
  }
  // Set only after ZVInit succeeds, when Lib() is no longer null; from then on ZVDestroyWindow
  // refuses this handle.
  zv::Lib()->own_window = window;
  return ZV_OK;
}

ZV_EXPORT int32_t ZVPollEvent(ZVEvent* event) {
  pf::PumpHostEvents();
  pf::HostEvent taken;
  // With a null event, a return of 1 still tells the caller an event was there. The second
  // argument tells TakeHostEvent whether the caller gave somewhere to copy it.
  if (!pf::TakeHostEvent(&taken, event != nullptr)) return 0;
  if (event) {
    *event = ZVEvent{};
    event->type = static_cast<int32_t>(taken.type);
    event->key = taken.key;
    event->repeat = taken.repeat ? 1 : 0;
    event->modifiers = taken.shift;
    event->x = taken.x;
    event->y = taken.y;
    event->button = taken.button;
    event->wheel = taken.wheel;
  }
  return 1;
}

ZV_EXPORT int32_t ZVWaitEvent(ZVEvent* event, int32_t timeout_ms) {
  // -1, 0 and positive timeouts go on to WaitHostEvent; below -1 fails without setting an error
  // text.
  if (timeout_ms < -1) return ZV_ERR_BAD_ARGUMENT;
  const int waiting = pf::WaitHostEvent(timeout_ms);
  // A negative result means no window of ZVCreateWindow is open. 0 means nothing arrived and is
  // returned as 0; otherwise ZVPollEvent takes the event.
  if (waiting < 0) {
    return Fail(ZV_ERR_DISPLAY, "no window made by ZVCreateWindow is open");
  }
  return waiting ? ZVPollEvent(event) : 0;
}

ZV_EXPORT int32_t ZVKeyDown(int32_t key) {
  if (key < 0 || key > 255) return ZV_ERR_BAD_ARGUMENT;
  return pf::HostKeyDown(key) ? 1 : 0;
}

ZV_EXPORT int32_t ZVGetMouseState(int32_t* x, int32_t* y) {
  return pf::HostMouseState(x, y);
}

ZV_EXPORT int32_t ZVShowCursor(int32_t show) {
  if (show != 0 && show != 1) return Fail(ZV_ERR_BAD_ARGUMENT, "show is 1 or 0");
  pf::ShowHostCursor(show == 1);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVSetWindowScale(int32_t scale) {
  if (scale < -1 || scale > kMaxScale) {
    return Fail(ZV_ERR_BAD_ARGUMENT,
                "the scale is a whole factor from 1 to 64, 0 for the largest that fits or -1 for "
                "the library's choice");
  }
  pf::SetHostWindowScale(scale);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVSetWindowResizable(int32_t on) {
  if (on != 0 && on != 1) return Fail(ZV_ERR_BAD_ARGUMENT, "on is 1 or 0");
  pf::SetHostWindowsResizable(on == 1);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVSetFullScreen(int32_t on) {
  if (on != 0 && on != 1) return Fail(ZV_ERR_BAD_ARGUMENT, "on is 1 or 0");
  zv::Library* lib = zv::Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  // host_window is false when the library does not present to a window of ZVCreateWindow, so there
  // is nothing to switch.
  if (!lib->host_window) {
    return Fail(ZV_ERR_DISPLAY, "the library does not show in a window of ZVCreateWindow");
  }
  if (!pf::SetHostFullScreen(lib->window, on == 1)) {
    return Fail(ZV_ERR_DISPLAY, zv::WithToolkitWords("the library's window was closed"));
  }
  return ZV_OK;
}

ZV_EXPORT int32_t ZVIsFullScreen(void) {
  zv::Library* lib = zv::Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  // Gives 0 both without a host window and when that window is not full screen; HostFullScreen is
  // only asked when host_window is set.
  return lib->host_window && pf::HostFullScreen(lib->window) == 1 ? 1 : 0;
}

ZV_EXPORT int32_t ZVSetAltEnter(int32_t on) {
  if (on != 0 && on != 1) return Fail(ZV_ERR_BAD_ARGUMENT, "on is 1 or 0");
  pf::SetHostAltEnter(on == 1);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVQuitRequested(void) {
  return pf::HostQuitRequested() ? 1 : 0;
}
