// The frame view's own way to the X server: a private connection that puts
// the library's pictures into one native window, through two MIT-SHM images
// (one put in flight) or, where the server cannot share memory, XPutImage.
// Used by pf_frame_view.cpp only; Qt's backing store never sees these pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pf {

class X11Output {
 public:
  // A connection to the X server that Qt's xcb platform uses, putting into
  // `window`; null on other platforms or when the window's visual is not
  // 32-bit true colour. ZELV_NO_SHM=1 in the environment refuses MIT-SHM.
  static std::unique_ptr<X11Output> Open(unsigned long window);
  ~X11Output();
  X11Output(const X11Output&) = delete;
  X11Output& operator=(const X11Output&) = delete;

  // Where the picture lies in the window, in the window's own pixels.
  struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
    int window_width = 0, window_height = 0;
    bool operator==(const Placement&) const = default;
  };

  // Lends an image of width x height pixels: with MIT-SHM the one not put
  // last, once the server has finished reading it. Null when memory or the
  // server fails.
  uint32_t* Begin(int width, int height, std::ptrdiff_t* pitch);
  // Puts the lent image at `at`. The first put at a new place, or after an
  // exposure, first blacks out the window around the picture.
  void Put(const Placement& at);
  // The window was exposed: blacks out around the picture and puts the last
  // image again; false (nothing put) when there is none of `at`'s size.
  bool PutAgain(const Placement& at);

 private:
  struct Impl;
  explicit X11Output(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pf
