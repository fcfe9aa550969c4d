// Under a real X server (tools/with-xvfb): the Close command as a window
// manager sends it (xclose), the hints that keep the window's size fixed and
// its buttons away, keys typed through the X server, and the trap that keeps
// the errors of our private connections from ending the process.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

#include "pf_widgets.h"
#include "pf_window.h"
#include "sh_handles.h"
#include "test_forms.h"

// Xlib's macros (Bool, Status, None) break Qt's and GoogleTest's headers:
// it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "pf_x11_errors.h"

extern char** environ;

namespace {

using pf_test::KeyDown;
using pf_test::RecordingForm;
using pf_test::YieldUntil;

pid_t Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Waits for a child while the forms keep handling their events.
int WaitWhileYielding(pid_t pid) {
  int status = -1;
  YieldUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10000);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A shown, exposed window with the demo's settings.
struct ShownForm {
  RecordingForm form;
  QWidget* window = nullptr;
  explicit ShownForm(const char* caption) {
    form.SetCaption(caption);
    form.SetClientArea(2400, 1920, 3375, 3330);
    form.SetFixedSingle();
    form.SetKeyPreview(true);
    form.Show();
    window = pf::FormClientWidget(form.hWnd());
    YieldUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); });
  }
};

TEST(X11Window, QtRunsOnTheRealServer) {
  EXPECT_EQ(QGuiApplication::platformName(), "xcb");
  // The X server answers, so the display is taken.
  EXPECT_TRUE(pf::HasDisplay());
}

TEST(X11Window, CloseCommandFromTheWindowManagerUnloadsTheForm) {
  ShownForm f("Zelvaneサンプル");
  ASSERT_TRUE(f.window->windowHandle()->isExposed());
  const pid_t xclose = Spawn({XCLOSE_PATH, "-w", "5", "Zelvaneサンプル"});
  ASSERT_GT(xclose, 0);
  EXPECT_EQ(WaitWhileYielding(xclose), 0);
  EXPECT_TRUE(YieldUntil([&] { return !f.form.Loaded(); }));
  EXPECT_EQ(f.form.unloads, 1);
  EXPECT_EQ(pf::DoEvents(), 0);
}

TEST(X11Window, XcloseReportsAWindowItCannotFind) {
  ShownForm f("Zelvaneサンプル");
  const pid_t xclose = Spawn({XCLOSE_PATH, "no such window"});
  ASSERT_GT(xclose, 0);
  EXPECT_EQ(WaitWhileYielding(xclose), 1);
  const pid_t usage = Spawn({XCLOSE_PATH});
  EXPECT_EQ(WaitWhileYielding(usage), 2);
  EXPECT_TRUE(f.form.Loaded());
  EXPECT_EQ(f.form.unloads, 0);
}

// What a window manager reads: size hints with min = max, and Motif hints
// without the minimise and maximise functions or buttons.
TEST(X11Window, HintsKeepTheSizeFixedAndOfferNoMinimiseOrMaximise) {
  ShownForm f("hints");
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window window = static_cast<Window>(f.window->winId());

  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(display, window, &hints, &supplied));
  ASSERT_TRUE(hints.flags & PMinSize);
  ASSERT_TRUE(hints.flags & PMaxSize);
  EXPECT_EQ(hints.min_width, 225);
  EXPECT_EQ(hints.min_height, 222);
  EXPECT_EQ(hints.max_width, 225);
  EXPECT_EQ(hints.max_height, 222);

  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
  EXPECT_EQ(attributes.width, 225);
  EXPECT_EQ(attributes.height, 222);

  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(display, window, motif, 0, 5, False, AnyPropertyType, &type, &format,
                               &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  ASSERT_GE(count, 3u);
  const long* mwm = reinterpret_cast<const long*>(data);
  const long kFunctions = 1, kDecorations = 2;
  const long kFuncAll = 1, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;
  const long kDecorAll = 1, kDecorMinimize = 32, kDecorMaximize = 64;
  // With the "all" bit set the other bits name what is taken away.
  auto offers = [](long bits, long all, long what) {
    return (bits & all) ? !(bits & what) : (bits & what) != 0;
  };
  ASSERT_TRUE(mwm[0] & kFunctions);
  EXPECT_FALSE(offers(mwm[1], kFuncAll, kFuncMinimize));
  EXPECT_FALSE(offers(mwm[1], kFuncAll, kFuncMaximize));
  EXPECT_TRUE(offers(mwm[1], kFuncAll, kFuncClose));
  if (mwm[0] & kDecorations) {
    EXPECT_FALSE(offers(mwm[2], kDecorAll, kDecorMinimize));
    EXPECT_FALSE(offers(mwm[2], kDecorAll, kDecorMaximize));
  }
  XFree(data);

  // WM_DELETE_WINDOW is offered: the title bar's Close stays.
  Atom* protocols = nullptr;
  int protocol_count = 0;
  bool takes_delete = false;
  const Atom wm_delete = XInternAtom(display, "WM_DELETE_WINDOW", False);
  if (XGetWMProtocols(display, window, &protocols, &protocol_count)) {
    for (int i = 0; i < protocol_count; ++i)
      takes_delete = takes_delete || protocols[i] == wm_delete;
    XFree(protocols);
  }
  EXPECT_TRUE(takes_delete);
  XCloseDisplay(display);
}

TEST(X11Window, KeysTypedThroughTheServerGiveTheirCodesAndShiftBits) {
  ShownForm f("keys");
  // A text box has the focus: key preview hands every key to the form first.
  auto* edit = new QLineEdit(f.window);
  edit->show();
  edit->setFocus();
  EXPECT_TRUE(YieldUntil([&] { return QApplication::focusWidget() == edit; }));
  const pid_t typing = Spawn({"xdotool", "key", "--delay", "20", "z", "shift+z", "ctrl+c", "Escape",
                              "shift+1", "F1", "Down", "v"});
  ASSERT_GT(typing, 0);
  EXPECT_EQ(WaitWhileYielding(typing), 0);
  YieldUntil([&] { return f.form.keys.size() >= 8 && f.form.keys.back().code == 86; });
  // Shift and Ctrl themselves send key-downs too; the test looks past them.
  std::vector<KeyDown> keys;
  for (const KeyDown& k : f.form.keys) {
    if (k.code != 16 && k.code != 17) keys.push_back(k);
  }
  const std::vector<KeyDown> expected = {{90, 0}, {90, 1},  {67, 2}, {27, 0},
                                         {49, 1}, {112, 0}, {40, 0}, {86, 0}};
  EXPECT_EQ(keys, expected);
  // The keys went on to the text box (Ctrl+C and Esc type nothing; the form's
  // handler left every code as it was).
  EXPECT_EQ(edit->text(), "zZ!v");
}

int g_outside_errors = 0;
int CountOutsideError(Display*, XErrorEvent*) {
  ++g_outside_errors;
  return 0;
}

TEST(XErrorTrapTest, NotesItsOwnConnectionAndPassesOthersOnThroughNesting) {
  Display* ours = XOpenDisplay(nullptr);
  Display* inner = XOpenDisplay(nullptr);
  Display* other = XOpenDisplay(nullptr);
  ASSERT_TRUE(ours && inner && other);
  // A bad window id: the server answers BadWindow.
  auto refuse = [](Display* display) {
    XDestroyWindow(display, 0x1fffffff);
    XSync(display, False);
  };
  const XErrorHandler before = XSetErrorHandler(CountOutsideError);
  g_outside_errors = 0;
  {
    pf::XErrorTrap trap(ours);
    EXPECT_FALSE(pf::XErrorTrap::Noted(ours));
    {
      pf::XErrorTrap nested(inner);
      refuse(inner);
      EXPECT_TRUE(pf::XErrorTrap::Noted(inner));
      EXPECT_FALSE(pf::XErrorTrap::Noted(ours));
      refuse(ours);  // the outer trap still notes its own connection
      EXPECT_TRUE(pf::XErrorTrap::Noted(ours));
      refuse(other);
      EXPECT_EQ(g_outside_errors, 1);
    }
    EXPECT_FALSE(pf::XErrorTrap::Noted(inner));  // its trap is gone
    refuse(other);
    EXPECT_EQ(g_outside_errors, 2);
  }
  refuse(ours);  // no trap: the handler in force before
  EXPECT_EQ(g_outside_errors, 3);
  EXPECT_EQ(XSetErrorHandler(before), CountOutsideError);
  XCloseDisplay(ours);
  XCloseDisplay(inner);
  XCloseDisplay(other);
}

}  // namespace
