// The original platform's face names through fontconfig: our configuration
// file zelvane-fonts.conf, which maps them to their stand-ins, loaded into
// the process's fontconfig configuration. A static library linked into both
// the text layer (zgdi_font.cpp) and the window system (pf_listbox.cpp).
// SPDX-License-Identifier: Zlib
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

namespace sh {

// Starts fontconfig and loads zelvane-fonts.conf from the folder of the
// library that holds this code, once per process (the second library that
// asks finds it loaded). False when fontconfig cannot start; a missing or
// broken file is reported once on stderr and leaves the names unmapped.
bool LoadFaceNames();

// Whether a pattern after fontconfig's substitutions asks for a bold face.
bool AsksForBold(FcPattern* pattern);

// What fontconfig makes of `face`: the first family of the substituted
// pattern and whether it asks for a bold face (System does at any weight).
struct Substitute {
  std::string family;
  bool bold = false;
};
Substitute SubstituteFace(const std::string& face);

}  // namespace sh
