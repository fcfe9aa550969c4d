// The frame view's private X connection (see pf_x11_output.h). One round
// trip at start and whenever the picture's size changes; in a steady frame
// only the wait for the completion of the put before last, which has
// normally arrived already.
// SPDX-License-Identifier: Zlib
#include "pf_x11_output.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <QGuiApplication>
#include <cstdlib>
#include <optional>

// Xlib's macros (Bool, Status, None) clash with Qt's headers: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "pf_x11_connection.h"
#include "pf_x11_errors.h"
#include "sh_env.h"

namespace pf {

namespace {

// How long a put may take before the wait asks the server where it stands.
constexpr int kPutPatienceMs = 500;

struct Image {
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool shared = false;
  int pending = 0;  // puts of this image the server has not finished
};

}  // namespace

struct X11Output::Impl {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  bool use_shm = false;
  int completion_type = -1;
  Image images[2];
  int lent = -1;  // the image Begin handed out
  int last = -1;  // the image put last
  // The placement whose surroundings are black; none after an exposure.
  std::optional<Placement> blacked;

  ~Impl() {
    if (!display) return;
    {
      XErrorTrap trap(display);
      for (Image& image : images) Free(image);
      if (gc) XFreeGC(display, gc);
      XSync(display, False);
    }
    XCloseDisplay(display);
  }

  void Free(Image& image) {
    if (!image.image) return;
    Await(image);
    if (image.shared) {
      XShmDetach(display, &image.segment);
      XSync(display, False);
      shmdt(image.segment.shmaddr);
      image.image->data = nullptr;
    }
    XDestroyImage(image.image);  // frees the data of an unshared image
    image = Image{};
  }

  bool MakeShared(Image& image, int width, int height) {
    image.image =
        XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &image.segment, width, height);
    if (!image.image) return false;
    const std::size_t bytes = static_cast<std::size_t>(image.image->bytes_per_line) * height;
    image.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (image.segment.shmid < 0) return Undo(image);
    image.segment.shmaddr = static_cast<char*>(shmat(image.segment.shmid, nullptr, 0));
    if (image.segment.shmaddr == reinterpret_cast<char*>(-1)) {
      shmctl(image.segment.shmid, IPC_RMID, nullptr);
      return Undo(image);
    }
    image.image->data = image.segment.shmaddr;
    image.segment.readOnly = False;
    XShmAttach(display, &image.segment);
    XSync(display, False);  // a remote server refuses here
    // Gone with the last detach, even if the process dies.
    shmctl(image.segment.shmid, IPC_RMID, nullptr);
    if (XErrorTrap::Noted(display)) {
      shmdt(image.segment.shmaddr);
      image.image->data = nullptr;
      return Undo(image);
    }
    image.shared = true;
    return true;
  }

  bool Undo(Image& image) {
    XDestroyImage(image.image);
    image = Image{};
    return false;
  }

  bool MakePlain(Image& image, int width, int height) {
    image.image = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, width, height, 32, 0);
    if (!image.image) return false;
    image.image->data = static_cast<char*>(
        std::malloc(static_cast<std::size_t>(image.image->bytes_per_line) * height));
    return image.image->data ? true : Undo(image);
  }

  // The image's pixels are 0xAARRGGBB words in this machine's byte order.
  bool Usable(const Image& image) const {
    const XImage* i = image.image;
    return i && i->bits_per_pixel == 32 && i->byte_order == LSBFirst;
  }

  bool Make(Image& image, int width, int height) {
    if (use_shm && MakeShared(image, width, height) && Usable(image)) return true;
    if (image.image) Free(image);
    use_shm = false;  // the server would refuse the next one too
    if (MakePlain(image, width, height) && Usable(image)) return true;
    if (image.image) Free(image);
    return false;
  }

  // Waits until the server has finished reading `image`.
  void Await(Image& image) {
    while (image.pending > 0) {
      if (XPending(display) == 0) {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        if (poll(&fd, 1, kPutPatienceMs) <= 0) {
          // A failed put (its window destroyed) never completes: after a
          // round trip every completion that will come has come.
          XSync(display, False);
          Drain();
          if (image.pending > 0) image.pending = 0;
        }
        continue;
      }
      Drain();
    }
  }

  void Drain() {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != completion_type) continue;
      const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
      for (Image& image : images) {
        if (image.shared && image.segment.shmseg == done.shmseg && image.pending > 0) {
          --image.pending;
        }
      }
    }
  }

  // The window around the picture, in black: only when the placement
  // changed or the window was exposed, never in a steady frame.
  void BlackOut(const Placement& at) {
    if (blacked == at) return;
    XRectangle around[4];
    int n = 0;
    auto add = [&](int x, int y, int w, int h) {
      if (w > 0 && h > 0)
        around[n++] = {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(w),
                       static_cast<unsigned short>(h)};
    };
    const int right = at.x + at.width, bottom = at.y + at.height;
    add(0, 0, at.window_width, at.y);
    add(0, bottom, at.window_width, at.window_height - bottom);
    add(0, at.y, at.x, at.height);
    add(right, at.y, at.window_width - right, at.height);
    if (n > 0) {
      XSetForeground(display, gc, 0);  // black in the 0xRRGGBB visual Open insists on
      XFillRectangles(display, window, gc, around, n);
    }
    blacked = at;
  }

  void PutImage(Image& image, const Placement& at) {
    BlackOut(at);
    XImage* i = image.image;
    if (image.shared) {
      XShmPutImage(display, window, gc, i, 0, 0, at.x, at.y, i->width, i->height, True);
      ++image.pending;
    } else {
      XPutImage(display, window, gc, i, 0, 0, at.x, at.y, i->width, i->height);
    }
    XFlush(display);
  }
};

X11Output::X11Output(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11Output::~X11Output() = default;

std::unique_ptr<X11Output> X11Output::Open(unsigned long window) {
  if (QGuiApplication::platformName() != QLatin1String("xcb") || window == 0) return nullptr;
  Display* qt = QtXDisplay();
  if (!qt) return nullptr;
  // Qt made the window on its own connection: have the server know it
  // before ours names it. A plain round trip: no event of the program runs.
  XSync(qt, False);
  auto impl = std::make_unique<Impl>();
  impl->display = XOpenDisplay(XDisplayString(qt));
  if (!impl->display) return nullptr;
  Impl& d = *impl;
  XErrorTrap trap(d.display);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d.display, window, &attributes) || XErrorTrap::Noted(d.display))
    return nullptr;
  const Visual* v = attributes.visual;
  if (v->c_class != TrueColor || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 ||
      v->blue_mask != 0xFF) {
    return nullptr;
  }
  d.window = window;
  d.visual = attributes.visual;
  d.depth = attributes.depth;
  d.gc = XCreateGC(d.display, window, 0, nullptr);
  d.use_shm = !sh::EnvOn("ZELV_NO_SHM") && ServerHasExtension(d.display, "MIT-SHM") &&
              XShmQueryExtension(d.display);
  if (d.use_shm) d.completion_type = XShmGetEventBase(d.display) + ShmCompletion;
  return std::unique_ptr<X11Output>(new X11Output(std::move(impl)));
}

uint32_t* X11Output::Begin(int width, int height, std::ptrdiff_t* pitch) {
  Impl& d = *impl_;
  XErrorTrap trap(d.display);
  // With shared memory the image not put last; the other is still shown.
  d.lent = d.use_shm ? (d.last + 1) % 2 : 0;
  Image& image = d.images[d.lent];
  if (image.image && (image.image->width != width || image.image->height != height)) {
    d.Free(image);
    if (d.last == d.lent) d.last = -1;
  }
  if (!image.image && !d.Make(image, width, height)) return nullptr;
  d.Await(image);
  *pitch = image.image->bytes_per_line / 4;
  return reinterpret_cast<uint32_t*>(image.image->data);
}

void X11Output::Put(const Placement& at) {
  Impl& d = *impl_;
  if (d.lent < 0) return;
  XErrorTrap trap(d.display);
  d.PutImage(d.images[d.lent], at);
  d.last = d.lent;
  d.lent = -1;
}

bool X11Output::PutAgain(const Placement& at) {
  Impl& d = *impl_;
  d.blacked.reset();
  if (d.last < 0) return false;
  const XImage* last = d.images[d.last].image;
  if (last->width != at.width || last->height != at.height) return false;
  XErrorTrap trap(d.display);
  d.PutImage(d.images[d.last], at);
  return true;
}

}  // namespace pf
