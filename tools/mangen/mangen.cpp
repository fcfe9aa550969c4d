// Reads a public header's comments and writes them as roff (man(7)) pages.
// The comment conventions it reads are described in DEVELOPERS.md; the
// faults it reports keep a header from going out with a routine that a
// reader cannot look up.
// SPDX-License-Identifier: Zlib
#include "mangen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace mangen {
namespace {

struct Line {
  int number = 0;
  std::string text;  // the comment's text after "//" and one space
};

struct Param {
  std::string type;  // "const ZVPaletteEntry*"
  std::string name;  // "entries"
};

struct Routine {
  const HeaderFile* header = nullptr;
  int line = 0;
  std::string ret;
  std::string name;
  std::vector<Param> params;
  std::vector<Line> doc;
  std::string group;  // the standalone comment above a run of declarations
};

struct Overview {
  const HeaderFile* header = nullptr;
  std::vector<Line> doc;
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
  std::vector<Line> doc;  // after the first line
  std::vector<std::string> code;
};

// The labels that start a section of a routine's page, in the page's order.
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

std::string Trim(const std::string& s) {
  const auto begin = s.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  const auto end = s.find_last_not_of(" \t");
  return s.substr(begin, end - begin + 1);
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

int Indent(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  return first == std::string::npos ? 0 : static_cast<int>(first);
}

bool IsBlank(const std::string& s) {
  return Trim(s).empty();
}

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

// A paragraph of a comment: its lines, and whether it is verbatim (code or a
// table, indented by four spaces or more).
struct Paragraph {
  std::vector<Line> lines;
  bool verbatim = false;
};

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

// One UTF-8 sequence as groff's \[uXXXX], so pages stay plain ASCII.
std::string EscapeNonAscii(const std::string& s, size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  unsigned code = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
  while (extra-- > 0 && i + 1 < s.size()) code = (code << 6) | (s[++i] & 0x3F);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\[u%04X]", code);
  return buffer;
}

// A minus sign or an option's dash, as opposed to a hyphen inside a word.
bool IsMinus(const std::string& s, size_t i) {
  if (s[i] != '-') return false;
  return i == 0 || std::strchr(" (['=-", s[i - 1]) != nullptr;
}

// Escapes for roff and starts no line with a control character.
std::string LineStart(std::string s) {
  if (!s.empty() && (s[0] == '.' || s[0] == '\'')) s.insert(0, "\\&");
  return s;
}

std::string EscapeVerbatim(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      out += EscapeNonAscii(s, i);
    } else {
      out += c;
    }
  }
  return LineStart(out);
}

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

class Writer {
 public:
  Writer(const std::set<std::string>& routines, const std::set<std::string>& types,
         std::vector<std::string>& faults)
      : routines_(routines), types_(types), faults_(faults) {}

  // Running text: `name` in italics, routine and constant names in bold.
  // A ZV name that is no routine or type of the headers is a fault: the
  // text speaks of something the reader cannot find.
  std::string Inline(const std::string& s, const std::string& where) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
      const char c = s[i];
      if (c == '`') {
        const size_t close = s.find('`', i + 1);
        if (close != std::string::npos) {
          out += "\\fI" + EscapeWord(s.substr(i + 1, close - i - 1)) + "\\fP";
          i = close + 1;
          continue;
        }
      }
      if (IsWordChar(c) && (i == 0 || !IsWordChar(s[i - 1]))) {
        size_t end = i;
        while (end < s.size() && IsWordChar(s[end])) ++end;
        const std::string word = s.substr(i, end - i);
        if (routines_.count(word) || types_.count(word) || StartsWith(word, "ZV_")) {
          out += "\\fB" + word + "\\fP";
        } else {
          static const std::regex routine_like("ZV[A-Z][A-Za-z0-9]*");
          if (std::regex_match(word, routine_like))
            faults_.push_back(where + ": " + word + " is no documented routine");
          out += word;
        }
        i = end;
        continue;
      }
      if (c == '\\') {
        out += "\\e";
      } else if (IsMinus(s, i)) {
        out += "\\-";
      } else if (static_cast<unsigned char>(c) >= 0x80) {
        out += EscapeNonAscii(s, i);
      } else {
        out += c;
      }
      ++i;
    }
    return LineStart(out);
  }

  // A paragraph of prose or a verbatim block. Lines that start with "- " are
  // list items; lines indented by two spaces continue them.
  void Paragraph(std::string& page, const mangen::Paragraph& p, const std::string& where) {
    if (p.verbatim) {
      size_t cut = 1000;
      for (const Line& l : p.lines)
        if (!IsBlank(l.text)) cut = std::min<size_t>(cut, Indent(l.text));
      page += ".PP\n.RS 4\n.EX\n";
      for (const Line& l : p.lines)
        page += EscapeVerbatim(IsBlank(l.text) ? "" : l.text.substr(cut)) + "\n";
      page += ".EE\n.RE\n";
      return;
    }
    page += ".PP\n";
    bool in_list = false;
    for (const Line& l : p.lines) {
      const std::string at = where + ":" + std::to_string(l.number);
      if (StartsWith(l.text, "- ")) {
        page += ".IP \\(bu 2\n" + Inline(l.text.substr(2), at) + "\n";
        in_list = true;
      } else if (in_list && StartsWith(l.text, "  ")) {
        page += Inline(Trim(l.text), at) + "\n";
      } else {
        if (in_list) page += ".PP\n";
        in_list = false;
        page += Inline(Trim(l.text), at) + "\n";
      }
    }
  }

 private:
  static std::string EscapeWord(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\\' ? std::string("\\e") : c == '-' ? "\\-" : std::string(1, c);
    return out;
  }

  const std::set<std::string>& routines_;
  const std::set<std::string>& types_;
  std::vector<std::string>& faults_;
};

std::string Header(const std::string& title, const Settings& settings) {
  return ".TH " + title + " 3 " + settings.date + " \"Zelvane " + settings.version +
         "\" \"Zelvane Library Functions\"\n";
}

std::string LowerFirst(std::string s) {
  // "Copies ..." becomes "copies ...", but a name such as "ZVInit" stays.
  if (s.size() > 1 && std::isupper(static_cast<unsigned char>(s[0])) &&
      std::islower(static_cast<unsigned char>(s[1])))
    s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// "const char*" as a declaration shows it before a name: "const char *".
std::string TypeBeforeName(const std::string& type) {
  const auto stars = type.find_last_not_of('*') + 1;
  if (stars == type.size()) return type + " ";
  return type.substr(0, stars) + " " + type.substr(stars);
}

std::string Synopsis(const Routine& r) {
  std::string out = ".nf\n.B #include <" + r.header->include + ">\n.PP\n";
  const std::string head = TypeBeforeName(r.ret) + r.name + "(";
  if (r.params.empty()) return out + ".B \"" + head + "void);\"\n.fi\n";
  // As many parameters to a line as fit in 72 columns, the rest lined up
  // under the first: .BI alternates the bold types and punctuation with the
  // names in italics.
  std::string line = ".BI";
  std::string bold = head;
  size_t width = head.size();
  for (size_t i = 0; i < r.params.size(); ++i) {
    const Param& p = r.params[i];
    const std::string type = TypeBeforeName(p.type);
    if (i > 0 && width + 2 + type.size() + p.name.size() > 72) {
      out += line + " \"" + bold + ",\"\n";
      line = ".BI";
      bold = std::string(head.size(), ' ');
      width = head.size();
    } else if (i > 0) {
      bold += ", ";
      width += 2;
    }
    line += " \"" + bold + type + "\" " + p.name;
    bold.clear();
    width += type.size() + p.name.size();
  }
  return out + line + " \");\"\n.fi\n";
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

std::string Where(const HeaderFile& h, int line) {
  return h.path + ":" + std::to_string(line);
}

Page RoutinePage(const Routine& r, Writer& writer, const std::set<std::string>& routines,
                 const std::map<std::string, std::vector<Line>>& links, const Settings& settings,
                 std::vector<std::string>& faults) {
  const std::string where = Where(*r.header, r.line) + ": " + r.name;
  std::vector<Paragraph> paragraphs = Paragraphs(r.doc);
  std::map<std::string, std::vector<Paragraph>> sections;
  std::vector<std::string> see_also;
  std::string section = "DESCRIPTION";
  std::string summary;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    Paragraph p = paragraphs[i];
    std::string rest;
    const char* label = p.verbatim ? nullptr : LabelOf(p.lines[0].text, rest);
    if (i == 0 && !label) {
      for (const Line& l : p.lines) summary += (summary.empty() ? "" : " ") + Trim(l.text);
      continue;
    }
    if (label) {
      section = label;
      if (rest.empty()) {
        p.lines.erase(p.lines.begin());
      } else {
        rest[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
        p.lines[0].text = rest;
      }
    }
    if (section == "SEE ALSO") {
      std::string names;
      for (const Line& l : p.lines) names += " " + l.text;
      for (const std::string& raw : Split(names, ',')) {
        std::string name = Trim(raw);
        if (!name.empty() && name.back() == '.') name.pop_back();
        if (name.empty()) continue;
        if (!routines.count(name)) faults.push_back(where + ": see also " + name + ", no page");
        see_also.push_back(name);
      }
      continue;
    }
    if (!p.lines.empty()) sections[section].push_back(p);
  }
  if (summary.empty()) faults.push_back(where + ": the comment has no summary line first");
  if (!sections.count("RETURN VALUE")) faults.push_back(where + ": the comment has no Returns:");
  if (!sections.count("THREADS")) faults.push_back(where + ": the comment has no Thread:");
  std::string all;
  for (const Line& l : r.doc) all += l.text + "\n";
  for (const Param& p : r.params) {
    if (all.find("`" + p.name + "`") == std::string::npos)
      faults.push_back(where + ": parameter " + p.name + " is never named as `" + p.name + "`");
  }

  std::string page = Header(r.name, settings);
  page += ".SH NAME\n" + r.name + " \\- " + writer.Inline(LowerFirst(summary), where) + "\n";
  page += ".SH SYNOPSIS\n" + Synopsis(r);
  if (const auto link = links.find(r.header->path); link != links.end()) {
    writer.Paragraph(page, {link->second, false}, r.header->path);
  } else {
    page += ".PP\nCompile and link with\n.IR \"pkg\\-config \\-\\-cflags \\-\\-libs zelv\" .\n";
  }
  for (const char* name : kSectionOrder) {
    if (!sections.count(name)) continue;
    page += std::string(".SH ") + name + "\n";
    for (const Paragraph& p : sections[name]) writer.Paragraph(page, p, r.header->path);
  }
  page += ".SH SEE ALSO\n";
  for (const std::string& name : see_also) page += ".BR " + name + " (3),\n";
  page += ".BR zelv (3)\n";
  return {r.name + ".3", page};
}

Page MakeTypePage(const TypePage& t, Writer& writer, const std::set<std::string>& pages,
                  const Settings& settings, std::vector<std::string>& faults) {
  const std::string where = Where(*t.header, t.line) + ": " + t.name;
  std::string page = Header(t.name, settings);
  page += ".SH NAME\n" + t.name + " \\- " + writer.Inline(t.summary, where) + "\n";
  page += ".SH SYNOPSIS\n.nf\n.B #include <" + t.header->include + ">\n.fi\n";
  Paragraph code;
  code.verbatim = true;
  for (const std::string& line : t.code) code.lines.push_back({t.line, "    " + line});
  if (!code.lines.empty()) writer.Paragraph(page, code, t.header->path);
  std::map<std::string, std::vector<Paragraph>> sections;
  std::vector<std::string> see_also;
  std::string section = "DESCRIPTION";
  for (Paragraph p : Paragraphs(t.doc)) {
    std::string rest;
    const char* label = p.verbatim ? nullptr : LabelOf(p.lines[0].text, rest);
    if (label) {
      section = label;
      if (rest.empty()) {
        p.lines.erase(p.lines.begin());
      } else {
        rest[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
        p.lines[0].text = rest;
      }
    }
    if (section == "SEE ALSO") {
      std::string names;
      for (const Line& l : p.lines) names += " " + l.text;
      for (const std::string& raw : Split(names, ',')) {
        std::string name = Trim(raw);
        if (!name.empty() && name.back() == '.') name.pop_back();
        if (name.empty()) continue;
        if (!pages.count(name)) faults.push_back(where + ": see also " + name + ", no page");
        see_also.push_back(name);
      }
      continue;
    }
    if (!p.lines.empty()) sections[section].push_back(p);
  }
  if (!sections.count("DESCRIPTION")) faults.push_back(where + ": the page has no description");
  if (t.code.empty()) faults.push_back(where + ": no definition follows the page's comment");
  for (const char* name : kSectionOrder) {
    if (!sections.count(name)) continue;
    page += std::string(".SH ") + name + "\n";
    for (const Paragraph& p : sections[name]) writer.Paragraph(page, p, t.header->path);
  }
  page += ".SH SEE ALSO\n";
  for (const std::string& name : see_also) page += ".BR " + name + " (3),\n";
  page += ".BR zelv (3)\n";
  return {t.name + ".3", page};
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

Page OverviewPage(const Overview& o, const std::vector<Routine>& routines,
                  const std::vector<TypePage>& types, Writer& writer, const Settings& settings,
                  const std::string& example_text, std::vector<std::string>& faults) {
  const std::string where = o.header->path;
  const std::vector<Line>& doc = o.doc;
  const auto dash = doc.empty() ? std::string::npos : doc[0].text.find(" - ");
  if (dash == std::string::npos) {
    faults.push_back(where + ":1: the overview's first line is not \"name - summary\"");
    return {};
  }
  const std::string name = doc[0].text.substr(0, dash);
  std::string page = Header(name, settings);
  page += ".SH NAME\n" + name + " \\- " + writer.Inline(doc[0].text.substr(dash + 3), where) + "\n";
  page += ".SH SYNOPSIS\n.nf\n.B #include <" + o.header->include + ">\n.fi\n";
  page += ".PP\nCompile and link with\n.IR \"pkg\\-config \\-\\-cflags \\-\\-libs zelv\" .\n";
  page += ".SH DESCRIPTION\n";
  // Headings (lines in capitals) split the rest into sections; a line
  // "[example: FILE]" stands for the complete program given to the tool.
  std::vector<Line> run;
  auto flush = [&] {
    for (const Paragraph& p : Paragraphs(run)) writer.Paragraph(page, p, where);
    run.clear();
  };
  for (size_t i = 1; i < doc.size(); ++i) {
    const Line& line = doc[i];
    if (IsHeading(line.text)) {
      flush();
      page += ".SH " + line.text + "\n";
    } else if (StartsWith(line.text, "[example: ")) {
      flush();
      if (example_text.empty()) {
        faults.push_back(Where(*o.header, line.number) + ": no example was given to the tool");
        continue;
      }
      Paragraph p;
      p.verbatim = true;
      int n = 0;
      for (const std::string& code : SplitLines(example_text))
        p.lines.push_back({++n, "    " + code});
      writer.Paragraph(page, p, where);
    } else {
      run.push_back(line);
    }
  }
  flush();
  page += ".SH ROUTINES\n";
  std::string group;
  for (const Routine& r : routines) {
    if (r.group != group && !r.group.empty()) page += ".SS " + writer.Inline(r.group, where) + "\n";
    group = r.group;
    std::string summary;
    for (const Paragraph& p : Paragraphs(r.doc)) {
      for (const Line& l : p.lines) summary += (summary.empty() ? "" : " ") + Trim(l.text);
      break;
    }
    page += ".TP\n.BR " + r.name + " (3)\n" + writer.Inline(summary, where) + "\n";
  }
  if (!types.empty()) {
    page += ".SH TYPES AND CONSTANTS\n";
    for (const TypePage& t : types)
      page += ".TP\n.BR " + t.name + " (3)\n" + writer.Inline(t.summary, where) + "\n";
  }
  return {name + ".3", page};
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
  const std::string params = Trim(m[3]);
  if (params == "void" || params.empty()) return true;
  for (std::string item : Split(params, ',')) {
    item = Trim(item);
    size_t end = item.size();
    size_t begin = end;
    while (begin > 0 && IsWordChar(item[begin - 1])) --begin;
    Param p{Trim(item.substr(0, begin)), item.substr(begin)};
    p.type = std::regex_replace(p.type, std::regex(R"(\s*\*)"), "*");
    r.params.push_back(p);
  }
  return true;
}

// The types a header names ("typedef struct ZVPaletteEntry {...} ZVPaletteEntry;"),
// which the text may speak of as it does of routines.
void ReadTypes(const std::string& text, std::set<std::string>& types) {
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

void ReadHeader(const HeaderFile& h, const std::string& text, std::vector<Routine>& routines,
                std::vector<Overview>& overviews, std::vector<TypePage>& types,
                std::map<std::string, std::vector<Line>>& links, std::vector<std::string>& faults) {
  const std::vector<std::string> lines = SplitLines(text);
  std::string group;
  int depth = 0;    // inside a struct's or enum's braces
  int externs = 0;  // open extern "C" blocks, whose braces do not count
  bool first_block = true;
  size_t i = 0;
  while (i < lines.size()) {
    const std::string& line = lines[i];
    if (IsCommentLine(line)) {
      std::vector<Line> block;
      while (i < lines.size() && IsCommentLine(lines[i])) {
        // The licence's tag is for tools, not for the reader of the page.
        Line line = CommentText(lines[i], static_cast<int>(i) + 1);
        if (!StartsWith(line.text, "SPDX-License-Identifier:")) block.push_back(line);
        ++i;
      }
      const bool was_first = first_block;
      first_block = false;
      if (was_first) {
        if (h.overview) overviews.push_back({&h, block});
        if (std::vector<Line> link = LinkParagraph(block); !link.empty()) links[h.path] = link;
        continue;
      }
      if (depth > 0) continue;
      TypePage type;
      if (!block.empty() && IsTypePageStart(block[0].text, type.name, type.summary)) {
        type.header = &h;
        type.line = block[0].number;
        type.doc.assign(block.begin() + 1, block.end());
        type.code = TypePageCode(lines, i);
        types.push_back(type);
        continue;
      }
      if (i >= lines.size() || IsBlank(lines[i])) {
        group = block.empty() ? "" : block[0].text;
        if (!group.empty() && group.back() == '.') group.pop_back();
        continue;
      }
      // The comment belongs to what follows it, when that is a routine.
      std::string declaration;
      size_t j = i;
      while (j < lines.size() && lines[j].find_first_of(";{#") == std::string::npos) {
        declaration += " " + lines[j];
        ++j;
      }
      if (j < lines.size() && lines[j][0] != '#') declaration += " " + lines[j];
      Routine r;
      if (ParseDeclaration(declaration, r)) {
        r.header = &h;
        r.line = static_cast<int>(j) + 1;
        r.doc = block;
        r.group = group;
        routines.push_back(r);
        i = j + 1;
      }
      continue;
    }
    first_block = false;
    if (!line.empty() && line[0] == '#') {
      while (i < lines.size() && !lines[i].empty() && lines[i].back() == '\\') ++i;
      ++i;
      continue;
    }
    if (line.find("extern \"C\"") != std::string::npos) {
      ++externs;
    } else {
      depth += static_cast<int>(std::count(line.begin(), line.end(), '{'));
      depth -= static_cast<int>(std::count(line.begin(), line.end(), '}'));
      if (depth < 0 && externs > 0) {
        depth = 0;
        --externs;
      }
    }
    if (depth == 0 && line.find('(') != std::string::npos && line.find('{') == std::string::npos &&
        line.find('}') == std::string::npos) {
      std::string declaration = line;
      size_t j = i;
      while (declaration.find(';') == std::string::npos && j + 1 < lines.size())
        declaration += " " + lines[++j];
      Routine r;
      if (ParseDeclaration(declaration, r)) {
        faults.push_back(Where(h, static_cast<int>(i) + 1) + ": " + r.name +
                         " is declared without a comment above it");
        i = j + 1;
        continue;
      }
    }
    ++i;
  }
}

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
  std::vector<Routine> routines;
  std::vector<Overview> overviews;
  std::vector<TypePage> type_pages;
  std::set<std::string> types;
  std::map<std::string, std::vector<Line>> links;
  for (const HeaderFile& h : headers) {
    const auto text = texts.find(h.path);
    if (text == texts.end()) {
      result.faults.push_back(h.path + ": cannot be read");
      continue;
    }
    ReadHeader(h, text->second, routines, overviews, type_pages, links, result.faults);
    ReadTypes(text->second, types);
  }
  std::set<std::string> names;
  for (const Routine& r : routines) {
    if (!names.insert(r.name).second)
      result.faults.push_back(Where(*r.header, r.line) + ": " + r.name + " is documented twice");
  }
  // A page's "See also" may name a routine or a type page.
  std::set<std::string> pages = names;
  for (const TypePage& t : type_pages) {
    if (!pages.insert(t.name).second)
      result.faults.push_back(Where(*t.header, t.line) + ": " + t.name + " is documented twice");
    types.insert(t.name);
  }
  Writer writer(names, types, result.faults);
  for (const Routine& r : routines)
    result.pages.push_back(RoutinePage(r, writer, pages, links, settings, result.faults));
  for (const TypePage& t : type_pages)
    result.pages.push_back(MakeTypePage(t, writer, pages, settings, result.faults));
  for (const Overview& o : overviews)
    result.pages.push_back(
        OverviewPage(o, routines, type_pages, writer, settings, example_text, result.faults));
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
