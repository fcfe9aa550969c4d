// The page maker's first half: reads the public headers' declarations and
// the comments above them into a plain model of the pages to be, and holds
// back what a reader could not use (a routine without its comment, a comment
// without its parts, a reference to no page). write_pages.h writes the model.
// SPDX-License-Identifier: Zlib
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "mangen.h"

namespace mangen {

struct Line {
  int number = 0;    // in the header, for the faults
  std::string text;  // the comment's text after "//" and one space
};

// A paragraph of a comment; a verbatim one (code or a table, indented by
// four spaces or more) keeps its lines as they are.
struct Paragraph {
  std::vector<Line> lines;
  bool verbatim = false;
};

struct Section {
  std::string name;  // "DESCRIPTION", "RETURN VALUE", ...
  std::vector<Paragraph> paragraphs;
};

// A page's comment, sorted by its labels ("Returns:", "See also:") into the
// sections of a page, in the page's order.
struct Comment {
  std::string summary;  // a routine's first paragraph, on one line
  std::vector<Section> sections;
  std::vector<std::string> see_also;  // the names of other pages
};

struct Param {
  std::string type;  // "const ZVPaletteEntry*"
  std::string name;  // "entries"
};

struct Routine {
  const HeaderFile* header = nullptr;
  int line = 0;  // where the declaration ends
  std::string ret;
  std::string name;
  std::vector<Param> params;
  Comment comment;
  std::string group;       // the standalone comment above a run of declarations
  std::vector<Line> link;  // the header's "Link with" paragraph, if it has one
};

// A page for types and constants: a comment whose first line is
// "name - summary", and the definitions below it, up to the next such
// comment, shown as the header has them (their comments included), so a
// field or constant added to them is on the page by itself.
struct TypePage {
  const HeaderFile* header = nullptr;
  int line = 0;
  std::string name;
  std::string summary;
  Comment comment;
  std::vector<std::string> code;
};

// Headings (lines in capitals) split the overview into sections; the first
// has none. The complete program given to the tool is a verbatim paragraph.
struct OverviewSection {
  std::string heading;
  std::vector<Paragraph> paragraphs;
};

// The page made of the first comment of the header marked "overview".
struct Overview {
  const HeaderFile* header = nullptr;
  std::string name;
  std::string summary;
  std::vector<OverviewSection> sections;
};

struct Model {
  std::vector<Routine> routines;
  std::vector<TypePage> type_pages;
  std::vector<Overview> overviews;
  // Every type the headers define or give a page, which the text may speak
  // of as it does of routines.
  std::set<std::string> type_names;
};

// How a fault names its place: "zelv/zelv_api.h:120".
inline std::string Where(const HeaderFile& header, int line) {
  return header.path + ":" + std::to_string(line);
}

// Reads every header of `headers` from `texts` (path to contents); the
// overview's "[example: FILE]" line stands for `example_text`. Each fault
// names the header and line.
Model ReadHeaders(const std::vector<HeaderFile>& headers,
                  const std::map<std::string, std::string>& texts, const std::string& example_text,
                  std::vector<std::string>& faults);

}  // namespace mangen
