// Reads the public headers into the page maker's model (read_header.h). The
// comment conventions it reads are described in DEVELOPERS.md; the faults
// it reports keep a header from going out with a routine that a reader
// cannot look up.
// SPDX-License-Identifier: Zlib
#include "read_header.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>

#include "text.h"

namespace mangen {
namespace {

// The labels that start a section of a page, and the page's order of them.
struct Label {
  const char* prefix;
  const char* section;
};
constexpr Label kLabels[] = {
    {"Returns:", "RETURN VALUE"}, {"Errors:", "ERRORS"},   {"Cost:", "COST"},
    {"Threads:", "THREADS"},      {"Thread:", "THREADS"},  {"Notes:", "NOTES"},
    {"Note:", "NOTES"},           {"Example:", "EXAMPLE"}, {"See also:", "SEE ALSO"},
};
const char* const kSectionOrder[] = {"DESCRIPTION", "RETURN VALUE", "ERRORS",  "COST",
                                     "THREADS",     "NOTES",        "EXAMPLE", "SEE ALSO"};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> Split(const std::string& s, char separator) {
  std::vector<std::string> items;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, separator)) items.push_back(item);
  return items;
}

bool IsCommentLine(const std::string& s) {
  return StartsWith(s, "//");
}

Line CommentText(const std::string& s, int number) {
  std::string text = s.substr(2);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return {number, text};
}

std::vector<Paragraph> Paragraphs(const std::vector<Line>& doc) {
  std::vector<Paragraph> out;
  bool open = false;
  bool blank_before = false;
  for (const Line& line : doc) {
    if (IsBlank(line.text)) {
      open = false;
      blank_before = true;
      continue;
    }
    const bool verbatim = Indent(line.text) >= 4;
    // A verbatim block runs on across blank lines, keeping them.
    if (verbatim && !out.empty() && out.back().verbatim) {
      if (blank_before) out.back().lines.push_back({line.number, ""});
      out.back().lines.push_back(line);
    } else if (open && !verbatim && !out.back().verbatim) {
      out.back().lines.push_back(line);
    } else {
      out.push_back({{line}, verbatim});
    }
    open = true;
    blank_before = false;
  }
  return out;
}

std::string OneLine(const Paragraph& p) {
  std::string out;
  for (const Line& l : p.lines) out += (out.empty() ? "" : " ") + Trim(l.text);
  return out;
}

const char* LabelOf(const std::string& first_line, std::string& rest) {
  for (const Label& label : kLabels) {
    if (StartsWith(first_line, label.prefix)) {
      rest = Trim(first_line.substr(std::string(label.prefix).size()));
      return label.section;
    }
  }
  return nullptr;
}

// "Returns: 0 on success." reads on the page as "0 on success." under
// RETURN VALUE; a label alone on its line leaves the paragraph to the rest.
void DropLabel(Paragraph& p, std::string rest) {
  if (rest.empty()) {
    p.lines.erase(p.lines.begin());
    return;
  }
  rest[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
  p.lines[0].text = rest;
}

void AddSeeAlso(const Paragraph& p, std::vector<std::string>& names) {
  std::string all;
  for (const Line& l : p.lines) all += " " + l.text;
  for (const std::string& raw : Split(all, ',')) {
    std::string name = Trim(raw);
    if (!name.empty() && name.back() == '.') name.pop_back();
    if (!name.empty()) names.push_back(name);
  }
}

// A routine's comment starts with its summary; a type page has its summary
// on the comment's first line instead.
Comment SortComment(const std::vector<Line>& doc, bool summary_first) {
  Comment out;
  std::map<std::string, std::vector<Paragraph>> sections;
  std::string section = "DESCRIPTION";
  const std::vector<Paragraph> paragraphs = Paragraphs(doc);
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    Paragraph p = paragraphs[i];
    std::string rest;
    const char* label = p.verbatim ? nullptr : LabelOf(p.lines[0].text, rest);
    if (summary_first && i == 0 && !label) {
      out.summary = OneLine(p);
      continue;
    }
    if (label) {
      section = label;
      DropLabel(p, rest);
    }
    if (section == "SEE ALSO") {
      AddSeeAlso(p, out.see_also);
    } else if (!p.lines.empty()) {
      sections[section].push_back(p);
    }
  }
  for (const char* name : kSectionOrder) {
    if (const auto it = sections.find(name); it != sections.end())
      out.sections.push_back({name, it->second});
  }
  return out;
}

bool HasSection(const Comment& c, const std::string& name) {
  return std::any_of(c.sections.begin(), c.sections.end(),
                     [&](const Section& s) { return s.name == name; });
}

// A line in capitals that no sentence ends: "PRESENTING AND LOST SURFACES",
// not "ZV_ERR_NOT_INITIALISED." at the end of a paragraph.
bool IsHeading(const std::string& text) {
  if (Indent(text) != 0 || text.size() < 3) return false;
  if (text.find_first_of("_.;:") != std::string::npos) return false;
  bool letter = false;
  for (char c : text) {
    if (std::islower(static_cast<unsigned char>(c))) return false;
    letter = letter || std::isupper(static_cast<unsigned char>(c));
  }
  return letter;
}

std::vector<Param> ParseParams(const std::string& params) {
  std::vector<Param> out;
  if (params == "void" || params.empty()) return out;
  static const std::regex star_after_space(R"(\s*\*)");
  for (std::string item : Split(params, ',')) {
    item = Trim(item);
    size_t begin = item.size();
    while (begin > 0 && IsWordChar(item[begin - 1])) --begin;
    Param p{Trim(item.substr(0, begin)), item.substr(begin)};
    p.type = std::regex_replace(p.type, star_after_space, "*");
    out.push_back(p);
  }
  return out;
}

// Function declarations: "[EXPORT] type name(params);" on one or more lines.
bool ParseDeclaration(const std::string& text, Routine& r) {
  static const std::regex declaration(
      R"(^\s*(?:[A-Z_]+_EXPORT\s+)?((?:const\s+)?[A-Za-z_][A-Za-z0-9_]*(?:\s*\*+\s*|\s+))([A-Za-z_][A-Za-z0-9_]*)\s*\((.*)\)\s*;\s*$)");
  std::smatch m;
  if (!std::regex_match(text, m, declaration)) return false;
  r.ret = Trim(m[1]);
  r.ret.erase(std::remove(r.ret.begin(), r.ret.end(), ' '), r.ret.end());
  if (StartsWith(r.ret, "const")) r.ret.insert(5, " ");
  r.name = m[2];
  r.params = ParseParams(Trim(m[3]));
  return true;
}

// The types a header names ("typedef struct ZVPaletteEntry {...} ZVPaletteEntry;").
void AddTypeNames(const std::string& text, std::set<std::string>& types) {
  static const std::regex type(R"((?:typedef\s+struct\s+|\}\s*)([A-Za-z_][A-Za-z0-9_]*))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), type); it != std::sregex_iterator();
       ++it)
    types.insert((*it)[1]);
}

// A header's first comment may say how its routines are linked, in a
// paragraph that starts "Link with"; their pages then say so instead of
// the usual pkg-config line.
std::vector<Line> LinkParagraph(const std::vector<Line>& block) {
  std::vector<Line> out;
  for (const Line& line : block) {
    if (out.empty() && !StartsWith(line.text, "Link with")) continue;
    if (IsBlank(line.text)) break;
    out.push_back(line);
  }
  return out;
}

// "ZVEvent - one event ...": the first line of a type page's comment.
bool IsTypePageStart(const std::string& text, std::string& name, std::string& summary) {
  static const std::regex start(R"(^([A-Za-z_][A-Za-z0-9_]*) - (.+)$)");
  std::smatch m;
  if (!std::regex_match(text, m, start)) return false;
  name = m[1];
  summary = m[2];
  return true;
}

// The definitions of a type page, from line `from` up to the next type
// page's comment: as the header has them, without the checks a compiler
// makes of them (static asserts and the conditions around them), and
// without runs of blank lines.
std::vector<std::string> TypePageCode(const std::vector<std::string>& lines, size_t from) {
  std::vector<std::string> code;
  std::string name, summary;
  for (size_t i = from; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (IsCommentLine(line) && (i == 0 || !IsCommentLine(lines[i - 1])) &&
        IsTypePageStart(CommentText(line, 0).text, name, summary))
      break;
    if (!line.empty() && line[0] == '#' && !StartsWith(line, "#define")) continue;
    if (line.find("static_assert") != std::string::npos ||
        line.find("_Static_assert") != std::string::npos ||
        line.find("SPDX-License-Identifier:") != std::string::npos)
      continue;
    if (IsBlank(line) && (code.empty() || IsBlank(code.back()))) continue;
    code.push_back(line);
  }
  while (!code.empty() && IsBlank(code.back())) code.pop_back();
  return code;
}

Paragraph ExampleParagraph(const std::string& example_text) {
  Paragraph p;
  p.verbatim = true;
  int n = 0;
  for (const std::string& code : SplitLines(example_text)) p.lines.push_back({++n, "    " + code});
  return p;
}

// The overview's first line is "name - summary"; a line "[example: FILE]"
// stands for the complete program given to the tool.
void ReadOverview(const HeaderFile& h, const std::vector<Line>& block,
                  const std::string& example_text, Model& model, std::vector<std::string>& faults) {
  const auto dash = block.empty() ? std::string::npos : block[0].text.find(" - ");
  if (dash == std::string::npos) {
    faults.push_back(h.path + ":1: the overview's first line is not \"name - summary\"");
    return;
  }
  Overview o{&h, block[0].text.substr(0, dash), block[0].text.substr(dash + 3), {}};
  o.sections.emplace_back();
  std::vector<Line> run;
  auto flush = [&] {
    for (const Paragraph& p : Paragraphs(run)) o.sections.back().paragraphs.push_back(p);
    run.clear();
  };
  for (size_t i = 1; i < block.size(); ++i) {
    const Line& line = block[i];
    if (IsHeading(line.text)) {
      flush();
      o.sections.push_back({line.text, {}});
    } else if (StartsWith(line.text, "[example: ")) {
      flush();
      if (example_text.empty())
        faults.push_back(Where(h, line.number) + ": no example was given to the tool");
      else
        o.sections.back().paragraphs.push_back(ExampleParagraph(example_text));
    } else {
      run.push_back(line);
    }
  }
  flush();
  model.overviews.push_back(o);
}

void CheckRoutine(const Routine& r, const std::vector<Line>& doc,
                  std::vector<std::string>& faults) {
  const std::string where = Where(*r.header, r.line) + ": " + r.name;
  if (r.comment.summary.empty())
    faults.push_back(where + ": the comment has no summary line first");
  if (!HasSection(r.comment, "RETURN VALUE"))
    faults.push_back(where + ": the comment has no Returns:");
  if (!HasSection(r.comment, "THREADS")) faults.push_back(where + ": the comment has no Thread:");
  std::string all;
  for (const Line& l : doc) all += l.text + "\n";
  for (const Param& p : r.params) {
    if (all.find("`" + p.name + "`") == std::string::npos)
      faults.push_back(where + ": parameter " + p.name + " is never named as `" + p.name + "`");
  }
}

void CheckTypePage(const TypePage& t, std::vector<std::string>& faults) {
  const std::string where = Where(*t.header, t.line) + ": " + t.name;
  if (!HasSection(t.comment, "DESCRIPTION"))
    faults.push_back(where + ": the page has no description");
  if (t.code.empty()) faults.push_back(where + ": no definition follows the page's comment");
}

// Walks one header line by line: comments above declarations become
// routines, "name - summary" comments type pages, and a declaration with
// no comment above it a fault.
class HeaderReader {
 public:
  HeaderReader(const HeaderFile& header, const std::string& text, const std::string& example_text,
               Model& model, std::vector<std::string>& faults)
      : header_(header),
        lines_(SplitLines(text)),
        example_text_(example_text),
        model_(model),
        faults_(faults) {}

  void Read() {
    while (i_ < lines_.size()) {
      if (IsCommentLine(lines_[i_])) {
        ReadComment();
      } else {
        first_block_ = false;
        ReadCode();
      }
    }
  }

 private:
  std::vector<Line> TakeComment() {
    std::vector<Line> block;
    for (; i_ < lines_.size() && IsCommentLine(lines_[i_]); ++i_) {
      // The licence's tag is for tools, not for the reader of the page.
      Line line = CommentText(lines_[i_], static_cast<int>(i_) + 1);
      if (!StartsWith(line.text, "SPDX-License-Identifier:")) block.push_back(line);
    }
    return block;
  }

  void ReadComment() {
    const std::vector<Line> block = TakeComment();
    const bool first = first_block_;
    first_block_ = false;
    if (first) return ReadFirstComment(block);
    // A field's or a constant's comment is shown on its type's page.
    if (depth_ > 0) return;
    if (!block.empty() && ReadTypePage(block)) return;
    if (i_ >= lines_.size() || IsBlank(lines_[i_])) return ReadGroup(block);
    ReadDocumentedRoutine(block);
  }

  void ReadFirstComment(const std::vector<Line>& block) {
    if (header_.overview) ReadOverview(header_, block, example_text_, model_, faults_);
    link_ = LinkParagraph(block);
  }

  bool ReadTypePage(const std::vector<Line>& block) {
    TypePage t;
    if (!IsTypePageStart(block[0].text, t.name, t.summary)) return false;
    t.header = &header_;
    t.line = block[0].number;
    t.comment = SortComment({block.begin() + 1, block.end()}, false);
    t.code = TypePageCode(lines_, i_);
    CheckTypePage(t, faults_);
    model_.type_pages.push_back(t);
    return true;
  }

  // A standalone comment names the run of declarations below it.
  void ReadGroup(const std::vector<Line>& block) {
    group_ = block.empty() ? "" : block[0].text;
    if (!group_.empty() && group_.back() == '.') group_.pop_back();
  }

  // The comment belongs to what follows it, when that is a routine.
  void ReadDocumentedRoutine(const std::vector<Line>& block) {
    std::string declaration;
    size_t j = i_;
    for (; j < lines_.size() && lines_[j].find_first_of(";{#") == std::string::npos; ++j)
      declaration += " " + lines_[j];
    if (j < lines_.size() && lines_[j][0] != '#') declaration += " " + lines_[j];
    Routine r;
    if (!ParseDeclaration(declaration, r)) return;
    r.header = &header_;
    r.line = static_cast<int>(j) + 1;
    r.comment = SortComment(block, true);
    r.group = group_;
    r.link = link_;
    CheckRoutine(r, block, faults_);
    model_.routines.push_back(r);
    i_ = j + 1;
  }

  void ReadCode() {
    const std::string& line = lines_[i_];
    if (!line.empty() && line[0] == '#') {
      SkipDirective();
      return;
    }
    CountBraces(line);
    const bool may_declare = depth_ == 0 && line.find('(') != std::string::npos &&
                             line.find('{') == std::string::npos &&
                             line.find('}') == std::string::npos;
    if (may_declare && SkipUndocumentedRoutine()) return;
    ++i_;
  }

  void SkipDirective() {
    while (i_ < lines_.size() && !lines_[i_].empty() && lines_[i_].back() == '\\') ++i_;
    ++i_;
  }

  // Comments inside a struct's or enum's braces belong to its fields; the
  // braces of an extern "C" block hold routines and do not count.
  void CountBraces(const std::string& line) {
    if (line.find("extern \"C\"") != std::string::npos) {
      ++externs_;
      return;
    }
    depth_ += static_cast<int>(std::count(line.begin(), line.end(), '{'));
    depth_ -= static_cast<int>(std::count(line.begin(), line.end(), '}'));
    if (depth_ < 0 && externs_ > 0) {
      depth_ = 0;
      --externs_;
    }
  }

  // A routine declared without a comment above it would go out without a
  // page; the fault names the line where its declaration starts.
  bool SkipUndocumentedRoutine() {
    std::string declaration = lines_[i_];
    size_t j = i_;
    while (declaration.find(';') == std::string::npos && j + 1 < lines_.size())
      declaration += " " + lines_[++j];
    Routine r;
    if (!ParseDeclaration(declaration, r)) return false;
    faults_.push_back(Where(header_, static_cast<int>(i_) + 1) + ": " + r.name +
                      " is declared without a comment above it");
    i_ = j + 1;
    return true;
  }

  const HeaderFile& header_;
  const std::vector<std::string> lines_;
  const std::string& example_text_;
  Model& model_;
  std::vector<std::string>& faults_;
  size_t i_ = 0;
  bool first_block_ = true;
  int depth_ = 0;
  int externs_ = 0;
  std::string group_;
  std::vector<Line> link_;
};

// Two pages of one name would overwrite each other.
void CheckNamedOnce(const Model& model, std::vector<std::string>& faults) {
  std::set<std::string> pages;
  for (const Routine& r : model.routines) {
    if (!pages.insert(r.name).second)
      faults.push_back(Where(*r.header, r.line) + ": " + r.name + " is documented twice");
  }
  for (const TypePage& t : model.type_pages) {
    if (!pages.insert(t.name).second)
      faults.push_back(Where(*t.header, t.line) + ": " + t.name + " is documented twice");
  }
}

// A page's "See also" may name a routine or a type page.
void CheckSeeAlso(const Model& model, std::vector<std::string>& faults) {
  std::set<std::string> pages;
  for (const Routine& r : model.routines) pages.insert(r.name);
  for (const TypePage& t : model.type_pages) pages.insert(t.name);
  auto check = [&](const Comment& c, const std::string& where) {
    for (const std::string& name : c.see_also) {
      if (!pages.count(name)) faults.push_back(where + ": see also " + name + ", no page");
    }
  };
  for (const Routine& r : model.routines)
    check(r.comment, Where(*r.header, r.line) + ": " + r.name);
  for (const TypePage& t : model.type_pages)
    check(t.comment, Where(*t.header, t.line) + ": " + t.name);
}

}  // namespace

Model ReadHeaders(const std::vector<HeaderFile>& headers,
                  const std::map<std::string, std::string>& texts, const std::string& example_text,
                  std::vector<std::string>& faults) {
  Model model;
  for (const HeaderFile& h : headers) {
    const auto text = texts.find(h.path);
    if (text == texts.end()) {
      faults.push_back(h.path + ": cannot be read");
      continue;
    }
    HeaderReader(h, text->second, example_text, model, faults).Read();
    AddTypeNames(text->second, model.type_names);
  }
  for (const TypePage& t : model.type_pages) model.type_names.insert(t.name);
  CheckNamedOnce(model, faults);
  CheckSeeAlso(model, faults);
  return model;
}

}  // namespace mangen
