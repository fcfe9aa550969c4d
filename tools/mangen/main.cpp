// zelv_mangen: writes the library's section-3 manual pages from the comments
// of its public headers. Run by man/CMakeLists.txt at build time:
//   zelv_mangen --out DIR --version V --date D [--example FILE]
//               HEADER=INCLUDE[=overview]...
// HEADER is read, INCLUDE is how a program includes it (zelv/zelv_api.h);
// the header marked "overview" gives the overview page from its first
// comment, with FILE as its complete program. Any fault: no page, exit 1.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "mangen.h"

int main(int argc, char** argv) {
  mangen::Settings settings;
  std::string out;
  std::vector<mangen::HeaderFile> headers;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--out" && has_value) {
      out = argv[++i];
    } else if (arg == "--version" && has_value) {
      settings.version = argv[++i];
    } else if (arg == "--date" && has_value) {
      settings.date = argv[++i];
    } else if (arg == "--example" && has_value) {
      settings.example = argv[++i];
    } else if (const auto eq = arg.find('='); eq != std::string::npos && arg[0] != '-') {
      mangen::HeaderFile h;
      h.path = arg.substr(0, eq);
      h.include = arg.substr(eq + 1);
      if (const auto mark = h.include.find('='); mark != std::string::npos) {
        h.overview = h.include.substr(mark + 1) == "overview";
        h.include.resize(mark);
      }
      headers.push_back(h);
    } else {
      std::fprintf(stderr, "zelv_mangen: unexpected argument %s\n", arg.c_str());
      return 2;
    }
  }
  if (out.empty() || settings.version.empty() || settings.date.empty() || headers.empty()) {
    std::fprintf(stderr,
                 "usage: zelv_mangen --out DIR --version V --date D [--example FILE] "
                 "HEADER=INCLUDE[=overview]...\n");
    return 2;
  }
  const mangen::Result result = mangen::MakePages(headers, settings);
  for (const std::string& fault : result.faults) std::fprintf(stderr, "%s\n", fault.c_str());
  if (!result.faults.empty()) return 1;
  for (const mangen::Page& page : result.pages) {
    const std::string path = out + "/" + page.file;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << page.text;
    file.close();
    if (!file) {
      std::fprintf(stderr, "zelv_mangen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
