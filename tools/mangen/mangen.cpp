// The page maker's entry points (mangen.h): the headers are read into a
// model, which is then written as pages. Any fault from either half means no
// page at all, so that a header never goes out half documented.
// SPDX-License-Identifier: Zlib
#include "mangen.h"

#include <fstream>
#include <sstream>

#include "read_header.h"
#include "write_pages.h"

namespace mangen {
namespace {

std::string ReadFile(const std::string& path, std::vector<std::string>& faults) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    faults.push_back(path + ": cannot be read");
    return "";
  }
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

Result MakePagesFromText(const std::vector<HeaderFile>& headers,
                         const std::map<std::string, std::string>& texts, const Settings& settings,
                         const std::string& example_text) {
  Result result;
  const Model model = ReadHeaders(headers, texts, example_text, result.faults);
  result.pages = WritePages(model, settings, result.faults);
  if (!result.faults.empty()) result.pages.clear();
  return result;
}

Result MakePages(const std::vector<HeaderFile>& headers, const Settings& settings) {
  std::vector<std::string> faults;
  std::map<std::string, std::string> texts;
  for (const HeaderFile& h : headers) {
    const std::string text = ReadFile(h.path, faults);
    if (faults.empty()) texts[h.path] = text;
  }
  const std::string example = settings.example.empty() ? "" : ReadFile(settings.example, faults);
  if (!faults.empty()) return {{}, faults};
  return MakePagesFromText(headers, texts, settings, example);
}

}  // namespace mangen
