// The window system the programs were written against, on Qt 6 widgets:
// forms with load/unload/key-down events, picture box, timer, list box and
// the yield. Places and sizes are in twips (15 to the pixel).
// Called by the programs' main() and their window classes.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sh_handle_type.h"

namespace pf {

// Handles come from the numbering that both libraries share (sh_handles.h).
using sh::Handle;

constexpr int kTwipsPerPixel = 15;

// Virtual-key codes; letters are the capital letter's code.
enum KeyCode : int16_t {
  kKeyReturn = 13,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyC = 67,
  kKeyV = 86,
  kKeyX = 88,
  kKeyZ = 90,
  kKeyF1 = 112,
};
// Shift state bits of a key event.
enum ShiftMask : int16_t { kShiftMask = 1, kCtrlMask = 2, kAltMask = 4 };

// Creates the one application object of the process. Call first in main().
// Without a display the dialogs use the console, and windows are created on
// Qt's offscreen platform.
void Init(int& argc, char** argv);
// Init for a program that is nothing without its windows (a window nobody
// sees would run for ever): where no display answers and the caller did not
// ask for the offscreen platform, prints one line on stderr, "PROGRAM: "
// and the displays tried, and returns false; the program then exits with 1.
bool InitShown(int& argc, char** argv, const char* program);
// False when neither DISPLAY nor WAYLAND_DISPLAY is set, when QT_QPA_PLATFORM
// is "offscreen" (with or without plugin options), or when no display named
// answers: neither the Wayland compositor (its socket) nor the X server. A
// Wayland name that does not answer gives way to DISPLAY, which Init then
// uses.
bool HasDisplay();

// Runs every pending event of the program's windows; returns the number of
// forms still loaded.
int32_t DoEvents();
// Runs the event loop until no form is loaded; returns the exit status.
int Run();

class FormImpl;
namespace detail {
struct FormAccess;  // the window system's own way in (pf_window_internal.h)
}  // namespace detail

// A top-level window. Derive from it and override the event handlers.
class Form {
 public:
  Form();
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  void SetCaption(const std::string& utf8);
  // Client area place and size, in twips.
  void SetClientArea(int left, int top, int width, int height);
  // Fixed single border: not resizable, no minimise or maximise button.
  void SetFixedSingle();
  void SetKeyPreview(bool on);

  void Load();  // runs OnLoad once; the form counts as loaded from here
  void Show();  // not modal
  void Hide();
  void Unload();  // runs OnUnload, then destroys the window
  bool Loaded() const;
  Handle hWnd() const;  // 0 once unloaded

  // Closes as the window's Close command does (the title bar's button or a
  // SIGTERM): unloads the form.
  void Close();

 protected:
  virtual void OnLoad() {}
  virtual void OnUnload(int16_t& cancel) { (void)cancel; }
  virtual void OnKeyDown(int16_t& key_code, int16_t shift) {
    (void)key_code;
    (void)shift;
  }

 private:
  friend class FormImpl;
  friend struct detail::FormAccess;
  std::unique_ptr<FormImpl> impl_;
};

// A picture box that holds a bitmap and gives its handle.
class PictureBox {
 public:
  PictureBox(Form& parent, int left, int top, int width, int height);  // twips
  ~PictureBox();
  // Loads a BMP file image; the box sizes itself to it. False on a bad image.
  bool SetPicture(const unsigned char* bmp, std::size_t size);
  Handle Picture() const;  // bitmap handle, valid while the box exists
  Handle hWnd() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A timer ticking on the window's thread.
class Timer {
 public:
  Timer(Form& parent, int interval_ms, bool enabled);
  virtual ~Timer();
  void SetEnabled(bool on);
  bool Enabled() const;
  int Interval() const;  // milliseconds, as made

 protected:
  virtual void OnTimer() {}

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct FontSpec {
  std::string face;  // UTF-8
  double points = 9.0;
  int weight = 400;
  bool italic = false, underline = false, strikeout = false;
  int charset = 0;
};

// An unsorted list box whose handle can be handed on (see AddListLine).
class ListBox {
 public:
  ListBox(Form& parent, int left, int top, int width, int height);  // twips
  ~ListBox();
  void SetFont(const FontSpec& font);
  Handle hWnd() const;
  int Count() const;
  std::string Item(int index) const;  // UTF-8

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pf
