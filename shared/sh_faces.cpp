// Loads zelvane-fonts.conf and asks fontconfig for a face name's stand-in
// (sh_faces.h). Called by the text layer and the list box.
// SPDX-License-Identifier: Zlib
#include "sh_faces.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace sh {

namespace {

constexpr char kFileName[] = "zelvane-fonts.conf";

// The folder of the shared library (or program) that this code is part of:
// the file is installed beside the libraries, like test.pal beside the
// programs.
std::string OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadFaceNames), &info) == 0 || !info.dli_fname) return ".";
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool AlreadyLoaded(FcConfig* config, const std::string& path) {
  FcStrList* files = FcConfigGetConfigFiles(config);
  bool found = false;
  while (FcChar8* file = FcStrListNext(files)) {
    if (path == reinterpret_cast<const char*>(file)) found = true;
  }
  FcStrListDone(files);
  return found;
}

bool Load() {
  if (FcInit() != FcTrue) return false;
  FcConfig* config = FcConfigGetCurrent();
  const std::string path = OwnFolder() + "/" + kFileName;
  if (AlreadyLoaded(config, path)) return true;
  if (FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue) !=
      FcTrue) {
    std::fprintf(stderr, "cannot load the font names file %s: faces are not substituted\n",
                 path.c_str());
  }
  return true;
}

}  // namespace

bool LoadFaceNames() {
  static const bool started = Load();
  return started;
}

bool AsksForBold(FcPattern* pattern) {
  FcValue weight{};
  if (FcPatternGet(pattern, FC_WEIGHT, 0, &weight) != FcResultMatch) return false;
  if (weight.type == FcTypeInteger) return weight.u.i >= FC_WEIGHT_BOLD;
  if (weight.type == FcTypeDouble) return weight.u.d >= FC_WEIGHT_BOLD;
  return false;
}

Substitute SubstituteFace(const std::string& face) {
  Substitute result{face, false};
  if (!LoadFaceNames()) return result;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return result;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcChar8* family = nullptr;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && family) {
    result.family = reinterpret_cast<const char*>(family);
  }
  result.bold = AsksForBold(pattern);
  FcPatternDestroy(pattern);
  return result;
}

}  // namespace sh
