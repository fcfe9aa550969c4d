// The page maker (tools/mangen) on small headers: what it makes of a
// documented one, the model its reading half hands to its writing half,
// and the faults that keep a routine from going out without a page a
// reader can use.
// SPDX-License-Identifier: Zlib
#include "mangen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "read_header.h"

namespace {

const char kGood[] = R"(// demo - a small library
//
// Concepts come first.
//
// USE
// Call Thing.
//
// [example: first.c]
// SPDX-License-Identifier: Zlib
#pragma once

// Things

// Does a thing.
//
// Takes `a` and `b`; see ZV_OK.
//
//     .start(a) \ b
//
// Returns: 0.
//
// Thread: any.
//
// See also: Other
ZV_EXPORT int32_t Thing(int32_t a, const char* b);

// Does the other thing.
//
// Returns: 0.
//
// Thread: any.
ZV_EXPORT int32_t Other(void);
)";

// The whole maker on one header, given as demo.h and installed as demo/demo.h; its version and
// date end up in each page's .TH line, and the last argument is the example text that takes the
// place of the example marker.
mangen::Result Make(const std::string& header) {
  const std::vector<mangen::HeaderFile> headers = {{"demo.h", "demo/demo.h", true}};
  return mangen::MakePagesFromText(headers, {{"demo.h", header}}, {"1.2.3", "2026-12-12", "x"},
                                   "int main(void) { return 0; }\n");
}

// Replaces only the first match. If `from` is missing, the test fails here and the text comes back
// unchanged, so a stale pattern cannot quietly pass a case.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(MangenTest, ADocumentedHeaderGivesAPagePerRoutineAndTheOverview) {
  const mangen::Result result = Make(kGood);
  // The message is only built when the assertion fails, that is when faults is not empty, so
  // faults[0] is always there.
  ASSERT_TRUE(result.faults.empty()) << result.faults[0];
  // Thing.3 and Other.3 come first, and the overview demo.3 is at index 2.
  ASSERT_EQ(result.pages.size(), 3u);
  const std::string& thing = result.pages[0].text;
  EXPECT_EQ(result.pages[0].file, "Thing.3");
  EXPECT_NE(thing.find(".TH Thing 3 2026-12-12 \"Zelvane 1.2.3\""), std::string::npos) << thing;
  EXPECT_NE(thing.find(".SH NAME\nThing \\- does a thing\n"), std::string::npos) << thing;
  EXPECT_NE(thing.find(".B #include <demo/demo.h>"), std::string::npos) << thing;
  // .BI alternates bold and italic, so the type text comes out bold and each parameter name
  // italic.
  EXPECT_NE(thing.find(".BI \"int32_t Thing(int32_t \" a \", const char *\" b \");\"\n"),
            std::string::npos)
      << thing;
  // A backticked parameter turns italic and a constant such as ZV_OK turns bold.
  EXPECT_NE(thing.find("Takes \\fIa\\fP and \\fIb\\fP; see \\fBZV_OK\\fP."), std::string::npos)
      << thing;
  // Code keeps its characters, and none is taken for a request.
  EXPECT_NE(thing.find(".EX\n\\&.start(a) \\e b\n.EE"), std::string::npos) << thing;
  // Returns: gives a section of its own, followed directly by THREADS from Thread:.
  EXPECT_NE(thing.find(".SH RETURN VALUE\n.PP\n0.\n.SH THREADS"), std::string::npos) << thing;
  // Other comes from the comment's See also:; zelv(3) is added by the writer as the last entry.
  EXPECT_NE(thing.find(".SH SEE ALSO\n.BR Other (3),\n.BR zelv (3)\n"), std::string::npos) << thing;

  const std::string& overview = result.pages[2].text;
  EXPECT_EQ(result.pages[2].file, "demo.3");
  EXPECT_NE(overview.find(".SH USE\n.PP\nCall \\fBThing\\fP."), std::string::npos) << overview;
  // The example marker's place is taken by the example text passed to the maker.
  EXPECT_NE(overview.find(".EX\nint main(void) { return 0; }\n.EE"), std::string::npos) << overview;
  // The "Things" heading in the header becomes a subsection listing each routine page with its
  // summary.
  EXPECT_NE(overview.find(".SS Things\n.TP\n.BR Thing (3)\nDoes a thing."), std::string::npos)
      << overview;
  EXPECT_EQ(overview.find("SPDX"), std::string::npos) << overview;
}

// A header that says how its routines are linked gets that on their pages
// instead of the pkg-config line.
TEST(MangenTest, AHeadersOwnLinkLineReachesItsPages) {
  const char other[] = R"(// other.h: more routines.
//
// Link with -lother as well.
#pragma once

// Does more.
//
// Returns: 0.
//
// Thread: any.
ZV_EXPORT int32_t More(void);
)";
  // other.h is installed as its own file and has false where demo.h has true.
  const std::vector<mangen::HeaderFile> headers = {{"demo.h", "demo/demo.h", true},
                                                   {"other.h", "demo/other.h", false}};
  // kGood leads the list, so Thing's page is still made and its pkg-config line can be checked
  // next to More's.
  const mangen::Result result =
      mangen::MakePagesFromText(headers, {{"demo.h", kGood}, {"other.h", other}},
                                {"1.2.3", "2026-12-12", "x"}, "int main(void) { return 0; }\n");
  ASSERT_TRUE(result.faults.empty()) << result.faults[0];
  for (const mangen::Page& page : result.pages) {
    if (page.file == "More.3") {
      EXPECT_NE(page.text.find(".PP\nLink with \\-lother as well.\n"), std::string::npos)
          << page.text;
      // The link line replaces the pkg-config line; it is not added beside it.
      EXPECT_EQ(page.text.find("pkg\\-config"), std::string::npos) << page.text;
    } else if (page.file == "Thing.3") {
      EXPECT_NE(page.text.find("pkg\\-config"), std::string::npos) << page.text;
    }
  }
}

// A comment "name - summary" above definitions makes a page of them: the
// definitions as the header has them, comments and all, up to the next
// such comment; zelv(3) lists it, and pages may refer to it.
TEST(MangenTest, ATypeCommentGivesAPageOfItsDefinitions) {
  // Two "name - summary" comments cut the header into two type pages. The static asserts between
  // them belong to neither page.
  const char types[] = R"(// types.h: the types.
// SPDX-License-Identifier: Zlib
#pragma once

// Gadget - one gadget, as Thing hands it out
//
// A gadget has a `kind` (GADGET_*).
//
// See also: Thing
typedef struct Gadget {
  int32_t kind;  // GADGET_*
} Gadget;

#ifdef __cplusplus
static_assert(sizeof(Gadget) == 4);
#else
_Static_assert(sizeof(Gadget) == 4, "four bytes");
#endif

// Kinds.
enum {
  GADGET_SMALL = 1,  // the small one
};

// gadget_codes - the codes
//
// Codes for Gadget.
enum { CODE_A = 1 };
)";
  // Both headers are installed as demo/demo.h, so Gadget's page has the same #include line as
  // Thing's.
  const std::vector<mangen::HeaderFile> headers = {{"demo.h", "demo/demo.h", true},
                                                   {"types.h", "demo/demo.h", false}};
  // Lets Thing refer to Gadget, so the test can check that a routine page may point at a type
  // page.
  const std::string good = Replaced(kGood, "// See also: Other", "// See also: Other, Gadget");
  mangen::Result result =
      mangen::MakePagesFromText(headers, {{"demo.h", good}, {"types.h", types}},
                                {"1.2.3", "2026-12-12", "x"}, "int main(void) { return 0; }\n");
  ASSERT_TRUE(result.faults.empty()) << result.faults[0];
  std::map<std::string, std::string> pages;
  for (const mangen::Page& page : result.pages) pages[page.file] = page.text;
  ASSERT_EQ(pages.count("Gadget.3"), 1u);
  const std::string& gadget = pages["Gadget.3"];
  EXPECT_NE(gadget.find(".SH NAME\nGadget \\- one gadget, as \\fBThing\\fP hands it out\n"),
            std::string::npos)
      << gadget;
  // The definitions keep their own comments and the blank line between them, and the page ends
  // before the next "name - summary" comment.
  EXPECT_NE(gadget.find(".EX\ntypedef struct Gadget {\n  int32_t kind;  // GADGET_*\n} Gadget;\n\n"
                        "// Kinds.\nenum {\n  GADGET_SMALL = 1,  // the small one\n};\n.EE"),
            std::string::npos)
      << gadget;
  EXPECT_EQ(gadget.find("static_assert"), std::string::npos) << gadget;
  EXPECT_EQ(gadget.find("_Static_assert"), std::string::npos) << gadget;
  EXPECT_EQ(gadget.find("CODE_A"), std::string::npos) << gadget;
  EXPECT_NE(gadget.find(".SH DESCRIPTION\n.PP\nA gadget has a \\fIkind\\fP"), std::string::npos)
      << gadget;
  EXPECT_NE(gadget.find(".SH SEE ALSO\n.BR Thing (3),\n.BR zelv (3)\n"), std::string::npos)
      << gadget;
  EXPECT_NE(pages["gadget_codes.3"].find("enum { CODE_A = 1 };"), std::string::npos);
  EXPECT_NE(pages["Thing.3"].find(".BR Gadget (3),"), std::string::npos);
  // Type pages get their own TYPES AND CONSTANTS section in the overview, each with its summary
  // and without the "name - " part.
  EXPECT_NE(pages["demo.3"].find(".SH TYPES AND CONSTANTS\n.TP\n.BR Gadget (3)\none gadget"),
            std::string::npos)
      << pages["demo.3"];

  // A page that refers to no page, or has nothing to show, is a fault.
  result = mangen::MakePagesFromText(
      headers,
      {{"demo.h", kGood},
       {"types.h", Replaced(Replaced(types, "See also: Thing", "See also: Gizmo"),
                            "enum { CODE_A = 1 };", "")}},
      {"1.2.3", "2026-12-12", "x"}, "int main(void) { return 0; }\n");
  // A single fault withholds every page, not just the faulty one.
  EXPECT_TRUE(result.pages.empty());
  std::string all;
  for (const std::string& fault : result.faults) all += fault + "\n";
  EXPECT_NE(all.find("Gadget: see also Gizmo, no page"), std::string::npos) << all;
  // Emptying the second definition leaves gadget_codes with a comment and nothing below it.
  EXPECT_NE(all.find("gadget_codes: no definition follows"), std::string::npos) << all;
}

// The reading half on its own, as the writer gets it: a declaration over
// two lines, and a comment whose labels come in another order than the
// page's sections.
TEST(MangenTest, TheReaderHandsOnAPlainModelInThePagesOrder) {
  // Puts Thread: before Returns: in the comment; the model must still order them as the page does.
  std::string header = Replaced(kGood, "// Returns: 0.\n//\n// Thread: any.\n//\n// See",
                                "// Thread: any.\n//\n// Returns: 0.\n//\n// See");
  header = Replaced(header, "Thing(int32_t a, const char* b);",
                    "Thing(int32_t a,\n                        const char * b);");
  const std::vector<mangen::HeaderFile> headers = {{"demo.h", "demo/demo.h", true}};
  std::vector<std::string> faults;
  const mangen::Model model =
      mangen::ReadHeaders(headers, {{"demo.h", header}}, "int main(void) { return 0; }\n", faults);
  ASSERT_TRUE(faults.empty()) << faults[0];
  ASSERT_EQ(model.routines.size(), 2u);
  const mangen::Routine& thing = model.routines[0];
  EXPECT_EQ(thing.name, "Thing");
  EXPECT_EQ(thing.ret, "int32_t");
  EXPECT_EQ(thing.group, "Things");
  EXPECT_EQ(thing.line, 26);  // where the declaration ends, for the faults
  ASSERT_EQ(thing.params.size(), 2u);
  // "const char * b" comes out as "const char*", with the spacing normalized.
  EXPECT_EQ(thing.params[1].type, "const char*");
  EXPECT_EQ(thing.params[1].name, "b");
  EXPECT_EQ(thing.comment.summary, "Does a thing.");
  std::vector<std::string> sections;
  for (const mangen::Section& section : thing.comment.sections) sections.push_back(section.name);
  // The text under the summary becomes DESCRIPTION, and the labelled sections follow in page
  // order, whatever order the comment gives them.
  EXPECT_EQ(sections, (std::vector<std::string>{"DESCRIPTION", "RETURN VALUE", "THREADS"}));
  // The model holds only what the comment names; zelv is added later, when the page is written.
  EXPECT_EQ(thing.comment.see_also, std::vector<std::string>{"Other"});

  ASSERT_EQ(model.overviews.size(), 1u);
  const mangen::Overview& overview = model.overviews[0];
  EXPECT_EQ(overview.name, "demo");
  // The first section is the untitled opening paragraph and the second is USE.
  ASSERT_EQ(overview.sections.size(), 2u);
  EXPECT_EQ(overview.sections[1].heading, "USE");
  ASSERT_EQ(overview.sections[1].paragraphs.size(), 2u);
  // The example takes the marker's place as a second, verbatim paragraph under USE.
  EXPECT_TRUE(overview.sections[1].paragraphs[1].verbatim);
}

// Each case breaks kGood in one way and names the fault text that must turn up.
TEST(MangenTest, ARoutineThatCannotBeLookedUpIsAFault) {
  struct Case {
    const char* what;
    std::string header;
    std::string fault;
  };
  const Case cases[] = {
      {"no comment",
       Replaced(kGood, "// Does the other thing.\n//\n// Returns: 0.\n//\n// Thread: any.\n", ""),
       "demo.h:27: Other is declared without a comment above it"},
      {"a parameter never named", Replaced(kGood, "`b`;", "b;"),
       "Thing: parameter b is never named as `b`"},
      {"no result",
       Replaced(kGood, "// Returns: 0.\n//\n// Thread: any.\n//\n// See",
                "// Thread: any.\n//\n// See"),
       "Thing: the comment has no Returns:"},
      {"no thread", Replaced(kGood, "// Thread: any.\n//\n// See", "// See"),
       "Thing: the comment has no Thread:"},
      {"no summary", Replaced(kGood, "// Does the other thing.\n//\n", ""),
       "Other: the comment has no summary line first"},
      {"a reference to no page", Replaced(kGood, "See also: Other", "See also: Gone"),
       "Thing: see also Gone, no page"},
      {"a routine that does not exist", Replaced(kGood, "Call Thing.", "Call ZVGone."),
       "ZVGone is no documented routine"},
      {"documented twice",
       Replaced(kGood, "ZV_EXPORT int32_t Other(void);",
                "ZV_EXPORT int32_t Other(void);\n\n// Again.\n//\n// Returns: 0.\n//\n"
                "// Thread: any.\nZV_EXPORT int32_t Other(void);"),
       "Other is documented twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const mangen::Result result = Make(c.header);
    EXPECT_TRUE(result.pages.empty());
    std::string all;
    for (const std::string& fault : result.faults) all += fault + "\n";
    // Other faults may come with it; the test only asks that this one is among them.
    EXPECT_NE(all.find(c.fault), std::string::npos) << all;
  }
}

}  // namespace
