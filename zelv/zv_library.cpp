// Start and end of libzelv.so: the running library, the pixel loops and
// stores that the environment's switches ask for, the display it shows in,
// and what it says of itself (pixel format, system drawing object). Called
// by the programs through the binding.
// SPDX-License-Identifier: Zlib
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "pf_zelv.h"
#include "sh_env.h"
#include "zelv_api.h"
#include "zv_error.h"
#include "zv_state.h"

namespace zv {

namespace {

std::unique_ptr<Library>& Holder() {
  static std::unique_ptr<Library> lib;
  return lib;
}

void SetLib(std::unique_ptr<Library> lib) {
  Holder() = std::move(lib);
  running = Holder().get();
}

// A library prints nothing its caller did not ask for: a switch with a
// value that names nothing is told on stderr only under ZELV_DEBUG=1.
void TellIgnoredSwitch(const std::string& warning) {
  if (!warning.empty() && sh::EnvOn("ZELV_DEBUG"))
    std::fprintf(stderr, "libzelv: %s\n", warning.c_str());
}

// The level and the stores that the environment asks for (ZELV_CPU,
// ZELV_PLAIN_PIXELS, ZELV_PRESENT_STORES); a value that names nothing is
// left to the machine.
void UseSwitches(Library& lib) {
  std::string warning;
  const std::optional<Stores> forced =
      StoresFromSwitch(std::getenv("ZELV_PRESENT_STORES"), warning);
  TellIgnoredSwitch(warning);
  lib.stores = StoreChooser(forced);
  const CpuLevel level =
      LevelFromSwitches(std::getenv("ZELV_CPU"), sh::EnvOn("ZELV_PLAIN_PIXELS"), warning);
  TellIgnoredSwitch(warning);
  UseCpuLevel(lib, level);
}

}  // namespace

Library* running = nullptr;

void UseCpuLevel(Library& lib, CpuLevel level) {
  lib.loops = &LoopsFor(level);
  lib.stores = StoreChooser(lib.stores.Forced());
}

}  // namespace zv

using zv::Lib;

ZV_EXPORT int32_t ZVInit(int32_t mode, intptr_t window) {
  if (Lib()) return zv::Fail(ZV_ERR_ALREADY_INITIALISED, "the library runs already");
  if (mode != ZV_WINDOWED && mode != ZV_FULLSCREEN) {
    return zv::Fail(ZV_ERR_BAD_ARGUMENT, "the mode is neither ZV_WINDOWED nor ZV_FULLSCREEN");
  }
  if (window != 0 && !pf::IsWindowHandle(window)) {
    return zv::Fail(
        ZV_ERR_DISPLAY,
        "the window is not one the library can show in: give 0 (headless), a window made by "
        "ZVCreateWindow or one of the bundled programs' platform layer, not an X11 window id "
        "or another toolkit's window");
  }
  auto lib = std::unique_ptr<zv::Library>(new (std::nothrow) zv::Library);
  if (!lib) return ZV_ERR_NO_MEMORY;
  // A window made by ZVCreateWindow says the picture's size; a form and the
  // headless display keep 640 x 480.
  int width = zv::kScreenWidth, height = zv::kScreenHeight;
  lib->host_window = window != 0 && pf::HostWindowPicture(window, &width, &height);
  lib->screen_width = width;
  lib->screen_height = height;
  lib->surfaces[0] = zv::MakeSurface(width, height);
  if (!lib->surfaces[0]) return ZV_ERR_NO_MEMORY;
  zv::DefaultPalette(lib->palette);
  zv::UseSwitches(*lib);
  if (window != 0) {
    if (mode == ZV_FULLSCREEN && sh::EnvOn("ZELV_WINDOWED")) mode = ZV_WINDOWED;
    if (!zv::ShowIn(*lib, window, mode)) {
      return zv::Fail(ZV_ERR_DISPLAY, zv::WithToolkitWords("the window cannot take a display"));
    }
  }
  zv::SetLib(std::move(lib));
  return ZV_OK;
}

ZV_EXPORT int32_t ZVEnd(void) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  zv::ReleaseDCs(*lib);
  zv::StopShowing(*lib);
  const intptr_t own_window = lib->own_window;
  zv::SetLib(nullptr);
  if (own_window) pf::DestroyHostWindow(own_window);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVGetPixelFormat(void) {
  return Lib() ? 8 : ZV_ERR_NOT_INITIALISED;
}

ZV_EXPORT intptr_t ZVGetDDPtr(void) {
  return 0;  // no system drawing object stands behind this library
}
