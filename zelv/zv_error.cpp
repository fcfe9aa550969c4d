// Results explained: ZVErrorString's texts for the codes, and the detail of
// the calling thread's last failure on a file, the system's resources or a
// refused request (ZVGetError, ZVClearError). Also ZVGetVersion. Called by
// programs that report errors, and by the routines that leave a detail
// (zv::Fail).
// SPDX-License-Identifier: Zlib
#include "zv_error.h"

#include <exception>
#include <system_error>

#include "pf_zelv.h"
#include "sh_console.h"
#include "zelv_api.h"

namespace zv {
namespace {

// Per thread, as errno is: a failure on one thread never overwrites what
// another is about to read.
std::string& Detail() {
  thread_local std::string detail;
  return detail;
}

}  // namespace

int32_t Fail(int32_t code, const std::string& detail) {
  // ZVGetError promises UTF-8: a path's bytes that are not, and control
  // characters, come out escaped as swatchgen shows such names.
  Detail() = sh::ConsoleText(detail);
  return code;
}

int32_t FailIndex(int32_t index) {
  return Fail(
      ZV_ERR_BAD_ARGUMENT,
      "index " + std::to_string(index) +
          " is no palette index (0 to 255); ZVColorMatch gives the index of a colour value");
}

int32_t FailFile(const std::string& name) {
  try {
    throw;
  } catch (const std::system_error& e) {
    // The platform refuses a FIFO or device as EINVAL, which would read
    // "Invalid argument": say what was wrong with it.
    if (e.code() == std::errc::invalid_argument)
      return Fail(ZV_ERR_BAD_FILE, name + ": not an ordinary file");
    return Fail(ZV_ERR_BAD_FILE, name + ": " + e.code().message());
  } catch (const std::exception& e) {
    return Fail(ZV_ERR_BAD_FILE, name + ": " + e.what());
  }
}

std::string WithToolkitWords(const std::string& detail) {
  const std::string words = pf::TakeToolkitMessage();
  return words.empty() ? detail : detail + " (the window system said: " + words + ")";
}

}  // namespace zv

ZV_EXPORT const char* ZVErrorString(int32_t code) {
  if (code >= 0) return "success";
  switch (code) {
    case ZV_ERR_NOT_INITIALISED:
      return "library not started (no ZVInit, or after ZVEnd)";
    case ZV_ERR_BAD_SURFACE:
      return "no such surface";
    case ZV_ERR_BAD_ARGUMENT:
      return "invalid argument";
    case ZV_ERR_BAD_FILE:
      return "file unreadable or not of the expected kind";
    case ZV_ERR_BAD_BITMAP:
      return "not a usable bitmap";
    case ZV_ERR_NO_MEMORY:
      return "out of memory";
    case ZV_ERR_DISPLAY:
      return "the window cannot show the picture";
    case ZV_ERR_BUSY:
      return "busy: locked, lending a device context, or already started";
    case ZV_ERR_ALREADY_INITIALISED:
      return "library already started";
    case ZV_ERR_NO_KEY:
      return "surface has no colour key";
    case ZV_ERR_NOT_PREPARED:
      return "effects not prepared (no ZVEffectPrepare)";
    default:
      return "unknown error";
  }
}

ZV_EXPORT const char* ZVGetError(void) {
  return zv::Detail().c_str();
}

ZV_EXPORT int32_t ZVClearError(void) {
  zv::Detail().clear();
  return ZV_OK;
}

ZV_EXPORT int32_t ZVGetVersion(void) {
  return ZV_VERSION;
}
