// Resolve-on-first-call for the routines of zelv_routines.inc and
// zgdi_routines.inc. Each routine keeps its function pointer in a static that
// is filled the first time it is called.
// SPDX-License-Identifier: Zlib
#include "zelv_binding.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sh_console.h"
#include "sh_paths.h"

namespace {

// On stderr after the program's name, as Linux users expect of errors.
[[noreturn]] void Fail(const std::string& what, const char* detail) {
  // The loader's reason holds paths, which may hold any byte.
  const std::string reason = sh::ConsoleText(detail ? detail : "unknown error");
  std::fprintf(stderr, "%s: %s: %s\n", sh::ConsoleText(program_invocation_short_name).c_str(),
               sh::ConsoleText(what).c_str(), reason.c_str());
  std::fflush(stderr);
  std::exit(1);
}

// Opens `file` from the program's folder if it is an ordinary file there
// (the loader would wait for ever on a FIFO), else `system_name` from the
// system's library path: a library's soname, as the loader asks for a linked
// one, since the unversioned name belongs to its development files. The
// handle stays open for the life of the process.
void* OpenLibrary(const char* file, const char* system_name) {
  const std::string local = sh::JoinPath(sh::ProgramFolder(), file);
  struct stat st {};
  const bool here = stat(local.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const char* path = here ? local.c_str() : system_name;
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) Fail(std::string("cannot load the library ") + file, dlerror());
  return handle;
}

void* FindRoutine(const char* file, const char* name) {
  static void* zelv = nullptr;
  static void* zgdi = nullptr;
  const bool is_zelv = std::string(file) == "libzelv.so";
  void*& handle = is_zelv ? zelv : zgdi;
  // The text layer lives beside the programs, unversioned.
  if (!handle) handle = OpenLibrary(file, is_zelv ? ZELV_SONAME : file);
  dlerror();
  void* symbol = dlsym(handle, name);
  if (!symbol) Fail(std::string("routine ") + name + " is missing from " + file, dlerror());
  return symbol;
}

}  // namespace

#define ZV_ROUTINE(ret, name, params, args)                                                   \
  ret Zelv::name params {                                                                     \
    static const auto fn = reinterpret_cast<ret(*) params>(FindRoutine("libzelv.so", #name)); \
    return fn args;                                                                           \
  }
#include "zelv_routines.inc"
#undef ZV_ROUTINE

#define ZGDI_ROUTINE(ret, name, params, args)                                                 \
  ret Zgdi::name params {                                                                     \
    static const auto fn = reinterpret_cast<ret(*) params>(FindRoutine("libzgdi.so", #name)); \
    return fn args;                                                                           \
  }
#include "zgdi_routines.inc"
#undef ZGDI_ROUTINE
