// Presses the Close button of a top-level window, as a window manager does:
// sends WM_DELETE_WINDOW to the window whose title is TITLE (UTF-8).
//   xclose [-w SECONDS] TITLE
// -w waits up to SECONDS for the window to appear. Exit status 0 when sent,
// 1 when no such window takes WM_DELETE_WINDOW, 2 on bad use or no display.
// Used by the tests and scripts that close the programs under Xvfb.
// SPDX-License-Identifier: Zlib
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct Atoms {
  Atom net_wm_name, utf8_string, wm_protocols, wm_delete_window;
};

std::string TitleOf(Display* display, Window window, const Atoms& atoms) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, atoms.net_wm_name, 0, 1024, False, atoms.utf8_string,
                         &type, &format, &count, &after, &data) == Success &&
      data && type == atoms.utf8_string && format == 8) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  if (!title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

bool TakesDelete(Display* display, Window window, const Atoms& atoms) {
  Atom* protocols = nullptr;
  int count = 0;
  bool takes = false;
  if (XGetWMProtocols(display, window, &protocols, &count)) {
    for (int i = 0; i < count; ++i) takes = takes || protocols[i] == atoms.wm_delete_window;
    XFree(protocols);
  }
  return takes;
}

// Depth-first through the whole tree: a window manager reparents top-level
// windows into frames, without one they are children of the root.
Window Find(Display* display, Window window, const char* title, const Atoms& atoms) {
  if (TitleOf(display, window, atoms) == title && TakesDelete(display, window, atoms)) {
    return window;
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    found = Find(display, children[i], title, atoms);
  }
  if (children) XFree(children);
  return found;
}

// A window may vanish between listing and asking: that is not an error here.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  double wait_seconds = 0;
  int arg = 1;
  if (argc == 4 && std::strcmp(argv[1], "-w") == 0) {
    char* end = nullptr;
    wait_seconds = std::strtod(argv[2], &end);
    arg = (end && !*end && wait_seconds >= 0) ? 3 : argc;
  }
  if (argc - arg != 1) {
    std::fprintf(stderr, "usage: xclose [-w SECONDS] TITLE\n");
    return 2;
  }
  const char* title = argv[arg];
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xclose: cannot open display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const Atoms atoms{
      XInternAtom(display, "_NET_WM_NAME", False), XInternAtom(display, "UTF8_STRING", False),
      XInternAtom(display, "WM_PROTOCOLS", False), XInternAtom(display, "WM_DELETE_WINDOW", False)};
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(wait_seconds);
  Window target = 0;
  for (;;) {
    target = Find(display, DefaultRootWindow(display), title, atoms);
    if (target || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!target) {
    std::fprintf(stderr, "xclose: no window titled \"%s\"\n", title);
    XCloseDisplay(display);
    return 1;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = atoms.wm_protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(atoms.wm_delete_window);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, target, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
