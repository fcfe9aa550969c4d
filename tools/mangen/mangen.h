// The manual-page maker's reading and writing: a public header's comments
// become section-3 pages, one per declared routine, and the overview page
// from the header's first comment. Used by mangen's main and its test; its
// two halves are read_header.h and write_pages.h.
// SPDX-License-Identifier: Zlib
#pragma once

#include <map>
#include <string>
#include <vector>

namespace mangen {

// One header as given on the command line.
struct HeaderFile {
  std::string path;       // where to read it
  std::string include;    // how a program includes it: "zelv/zelv_api.h"
  bool overview = false;  // its first comment is the overview page
};

struct Settings {
  std::string version;  // "1.0.0"
  std::string date;     // "2026-12-12"
  std::string example;  // path of the overview's complete program; may be empty
};

// A finished page: file name ("ZVBitBlt.3") and roff text.
struct Page {
  std::string file;
  std::string text;
};

struct Result {
  std::vector<Page> pages;
  // Each fault names the header and line: a declaration without a comment,
  // a comment without its parts, a parameter the comment never names, a
  // reference to a routine that has no page. Any fault means no pages.
  std::vector<std::string> faults;
};

// Reads every header (and the example) and makes the pages.
Result MakePages(const std::vector<HeaderFile>& headers, const Settings& settings);

// The same from texts in memory, for the test: `texts` maps each header's
// path to its contents; the example, if named, is `example_text`.
Result MakePagesFromText(const std::vector<HeaderFile>& headers,
                         const std::map<std::string, std::string>& texts, const Settings& settings,
                         const std::string& example_text);

}  // namespace mangen
