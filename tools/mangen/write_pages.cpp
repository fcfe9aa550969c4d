// Writes the page maker's model (read_header.h) as roff (man(7)) pages that
// groff formats without a warning: plain ASCII, no line taken for a request,
// code kept as the header has it.
// SPDX-License-Identifier: Zlib
#include "write_pages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <regex>
#include <set>

#include "text.h"

namespace mangen {
namespace {

const char kLinkLine[] =
    ".PP\nCompile and link with\n.IR \"pkg\\-config \\-\\-cflags \\-\\-libs zelv\" .\n";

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

// A line that starts with a control character would be taken for a request.
std::string LineStart(std::string s) {
  if (!s.empty() && (s[0] == '.' || s[0] == '\'')) s.insert(0, "\\&");
  return s;
}

// Code: every dash is a minus, so that it can be copied from the page.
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

// A name in backquotes: a parameter or a field.
std::string EscapeQuoted(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\\' ? std::string("\\e") : c == '-' ? "\\-" : std::string(1, c);
  return out;
}

// One character of running text; a UTF-8 sequence moves `i` to its last byte.
std::string EscapeChar(const std::string& s, size_t& i) {
  const char c = s[i];
  if (c == '\\') return "\\e";
  if (IsMinus(s, i)) return "\\-";
  if (static_cast<unsigned char>(c) >= 0x80) return EscapeNonAscii(s, i);
  return std::string(1, c);
}

void WriteVerbatim(std::string& page, const Paragraph& p) {
  size_t cut = 1000;
  for (const Line& l : p.lines)
    if (!IsBlank(l.text)) cut = std::min<size_t>(cut, Indent(l.text));
  page += ".PP\n.RS 4\n.EX\n";
  for (const Line& l : p.lines)
    page += EscapeVerbatim(IsBlank(l.text) ? "" : l.text.substr(cut)) + "\n";
  page += ".EE\n.RE\n";
}

// Running text, knowing the names that have pages. It is here, where the
// text is told apart into words, that a name without a page is found.
class Writer {
 public:
  Writer(const Model& model, std::vector<std::string>& faults)
      : types_(model.type_names), faults_(faults) {
    for (const Routine& r : model.routines) routines_.insert(r.name);
  }

  // `name` in italics, routine, type and constant names in bold.
  std::string Inline(const std::string& s, const std::string& where) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
      if (s[i] == '`') {
        const size_t close = s.find('`', i + 1);
        if (close != std::string::npos) {
          out += "\\fI" + EscapeQuoted(s.substr(i + 1, close - i - 1)) + "\\fP";
          i = close + 1;
          continue;
        }
      }
      if (IsWordChar(s[i]) && (i == 0 || !IsWordChar(s[i - 1]))) {
        size_t end = i;
        while (end < s.size() && IsWordChar(s[end])) ++end;
        out += Word(s.substr(i, end - i), where);
        i = end;
        continue;
      }
      out += EscapeChar(s, i);
      ++i;
    }
    return LineStart(out);
  }

  // A paragraph of prose or a verbatim block. Lines that start with "- " are
  // list items; lines indented by two spaces continue them.
  void WriteParagraph(std::string& page, const Paragraph& p, const std::string& where) {
    if (p.verbatim) return WriteVerbatim(page, p);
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
  // A ZV name that is no routine or type of the headers is a fault: the
  // text speaks of something the reader cannot find.
  std::string Word(const std::string& word, const std::string& where) {
    if (routines_.count(word) || types_.count(word) || StartsWith(word, "ZV_"))
      return "\\fB" + word + "\\fP";
    static const std::regex routine_like("ZV[A-Z][A-Za-z0-9]*");
    if (std::regex_match(word, routine_like))
      faults_.push_back(where + ": " + word + " is no documented routine");
    return word;
  }

  std::set<std::string> routines_;
  const std::set<std::string>& types_;
  std::vector<std::string>& faults_;
};

std::string TitleLine(const std::string& title, const Settings& settings) {
  return ".TH " + title + " 3 " + settings.date + " \"Zelvane " + settings.version +
         "\" \"Zelvane Library Functions\"\n";
}

std::string IncludeLine(const std::string& include) {
  return ".B #include <" + include + ">\n";
}

// "Copies ..." becomes "copies ...", but a name such as "ZVInit" stays.
std::string LowerFirst(std::string s) {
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

// As many parameters to a line as fit in 72 columns, the rest lined up
// under the first: .BI alternates the bold types and punctuation with the
// names in italics.
std::string Prototype(const Routine& r) {
  const std::string head = TypeBeforeName(r.ret) + r.name + "(";
  if (r.params.empty()) return ".B \"" + head + "void);\"\n";
  std::string out;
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
  return out + line + " \");\"\n";
}

// The sections in their order, then the pages referred to and zelv(3).
void WriteSections(std::string& page, const Comment& comment, Writer& writer,
                   const std::string& path) {
  for (const Section& section : comment.sections) {
    page += ".SH " + section.name + "\n";
    for (const Paragraph& p : section.paragraphs) writer.WriteParagraph(page, p, path);
  }
  page += ".SH SEE ALSO\n";
  for (const std::string& name : comment.see_also) page += ".BR " + name + " (3),\n";
  page += ".BR zelv (3)\n";
}

Page RoutinePage(const Routine& r, Writer& writer, const Settings& settings) {
  const std::string where = Where(*r.header, r.line) + ": " + r.name;
  std::string page = TitleLine(r.name, settings);
  page +=
      ".SH NAME\n" + r.name + " \\- " + writer.Inline(LowerFirst(r.comment.summary), where) + "\n";
  page += ".SH SYNOPSIS\n.nf\n" + IncludeLine(r.header->include) + ".PP\n" + Prototype(r) + ".fi\n";
  if (r.link.empty()) {
    page += kLinkLine;
  } else {
    writer.WriteParagraph(page, {r.link, false}, r.header->path);
  }
  WriteSections(page, r.comment, writer, r.header->path);
  return {r.name + ".3", page};
}

Page TypePageText(const TypePage& t, Writer& writer, const Settings& settings) {
  const std::string where = Where(*t.header, t.line) + ": " + t.name;
  std::string page = TitleLine(t.name, settings);
  page += ".SH NAME\n" + t.name + " \\- " + writer.Inline(t.summary, where) + "\n";
  page += ".SH SYNOPSIS\n.nf\n" + IncludeLine(t.header->include) + ".fi\n";
  Paragraph code;
  code.verbatim = true;
  for (const std::string& line : t.code) code.lines.push_back({t.line, "    " + line});
  if (!code.lines.empty()) writer.WriteParagraph(page, code, t.header->path);
  WriteSections(page, t.comment, writer, t.header->path);
  return {t.name + ".3", page};
}

// Every routine with its summary, under the comment that heads its group.
void WriteRoutineIndex(std::string& page, const std::vector<Routine>& routines, Writer& writer,
                       const std::string& where) {
  page += ".SH ROUTINES\n";
  std::string group;
  for (const Routine& r : routines) {
    if (r.group != group && !r.group.empty()) page += ".SS " + writer.Inline(r.group, where) + "\n";
    group = r.group;
    page += ".TP\n.BR " + r.name + " (3)\n" + writer.Inline(r.comment.summary, where) + "\n";
  }
}

void WriteTypeIndex(std::string& page, const std::vector<TypePage>& types, Writer& writer,
                    const std::string& where) {
  if (types.empty()) return;
  page += ".SH TYPES AND CONSTANTS\n";
  for (const TypePage& t : types)
    page += ".TP\n.BR " + t.name + " (3)\n" + writer.Inline(t.summary, where) + "\n";
}

Page OverviewPage(const Overview& o, const Model& model, Writer& writer, const Settings& settings) {
  const std::string& where = o.header->path;
  std::string page = TitleLine(o.name, settings);
  page += ".SH NAME\n" + o.name + " \\- " + writer.Inline(o.summary, where) + "\n";
  page += ".SH SYNOPSIS\n.nf\n" + IncludeLine(o.header->include) + ".fi\n" + kLinkLine;
  page += ".SH DESCRIPTION\n";
  for (const OverviewSection& section : o.sections) {
    if (!section.heading.empty()) page += ".SH " + section.heading + "\n";
    for (const Paragraph& p : section.paragraphs) writer.WriteParagraph(page, p, where);
  }
  WriteRoutineIndex(page, model.routines, writer, where);
  WriteTypeIndex(page, model.type_pages, writer, where);
  return {o.name + ".3", page};
}

}  // namespace

std::vector<Page> WritePages(const Model& model, const Settings& settings,
                             std::vector<std::string>& faults) {
  Writer writer(model, faults);
  std::vector<Page> pages;
  for (const Routine& r : model.routines) pages.push_back(RoutinePage(r, writer, settings));
  for (const TypePage& t : model.type_pages) pages.push_back(TypePageText(t, writer, settings));
  for (const Overview& o : model.overviews)
    pages.push_back(OverviewPage(o, model, writer, settings));
  return pages;
}

}  // namespace mangen
