// The section-3 pages that the build made from the public headers: every
// routine of the routine lists (the routines a program can bind) has one,
// no page stands for a routine outside them, the types and constants of
// zelv_types.h have their pages, zelv(3) lists them all, and groff formats
// each without a warning.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::set<std::string>& ListedRoutines() {
  static const std::set<std::string> names = {
#define ZV_ROUTINE(ret, name, params, args) #name,
#define ZGDI_ROUTINE ZV_ROUTINE
#include "zelv_routines.inc"
#include "zgdi_routines.inc"
#undef ZGDI_ROUTINE
#undef ZV_ROUTINE
  };
  return names;
}

// The pages of zelv_types.h's types and constants.
const std::set<std::string> kTypePages = {"ZVEvent", "zelv_keys", "zelv_colors"};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What groff says on stderr about the page, with every warning turned on.
std::string GroffWarnings(const fs::path& page) {
  const std::string command = "groff -man -ww -z -Tutf8 '" + page.string() + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "cannot run groff";
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  const int status = pclose(pipe);
  if (status != 0) out += "groff exit status " + std::to_string(status);
  return out;
}

TEST(ManPagesTest, EveryRoutineOfTheListsHasAPage) {
  ASSERT_GE(ListedRoutines().size(), 50u);  // both lists were read
  for (const std::string& name : ListedRoutines()) {
    const fs::path page = fs::path(ZELV_MAN3_DIR) / (name + ".3");
    ASSERT_TRUE(fs::is_regular_file(page)) << name << " has no page";
    const std::string text = ReadAll(page);
    EXPECT_NE(text.find(".SH NAME\n" + name + " \\- "), std::string::npos) << name;
    // The page shows the routine's declaration.
    const auto synopsis = text.find(".SH SYNOPSIS\n");
    EXPECT_NE(text.find(name + "(", synopsis), std::string::npos) << name;
  }
}

TEST(ManPagesTest, EveryPageIsARoutineOfTheListsOrTheOverview) {
  int pages = 0;
  for (const auto& entry : fs::directory_iterator(ZELV_MAN3_DIR)) {
    if (entry.path().extension() != ".3") continue;
    ++pages;
    const std::string name = entry.path().stem().string();
    EXPECT_TRUE(name == "zelv" || kTypePages.count(name) || ListedRoutines().count(name))
        << name << " is documented but missing from the routine lists: no program can bind it";
  }
  EXPECT_EQ(pages, static_cast<int>(ListedRoutines().size() + kTypePages.size()) + 1);
}

// Every constant and macro of zelv_types.h is on one of the type pages,
// each page shows its definitions, and zelv(3) lists the pages.
TEST(ManPagesTest, TheTypesAndConstantsHaveTheirPages) {
  std::string all;
  for (const std::string& name : kTypePages) {
    const std::string page = ReadAll(fs::path(ZELV_MAN3_DIR) / (name + ".3"));
    ASSERT_FALSE(page.empty()) << name << " has no page";
    EXPECT_NE(page.find(".SH NAME\n" + name + " \\- "), std::string::npos) << name;
    EXPECT_NE(page.find(".B #include <zelv/zelv_api.h>"), std::string::npos) << name;
    all += page;
  }
  const std::string header = ReadAll(ZELV_TYPES_HEADER);
  const std::regex constant(R"(\b(ZV_[A-Z0-9_]+)\b)");
  int constants = 0;
  for (auto it = std::sregex_iterator(header.begin(), header.end(), constant);
       it != std::sregex_iterator(); ++it, ++constants) {
    const std::string name = (*it)[1];
    EXPECT_NE(all.find(name), std::string::npos) << name << " is on no page";
  }
  EXPECT_GT(constants, 60);  // the key codes were read
  const std::string event = ReadAll(fs::path(ZELV_MAN3_DIR) / "ZVEvent.3");
  EXPECT_NE(event.find("typedef struct ZVEvent {"), std::string::npos);
  EXPECT_NE(event.find("ZV_EVENT_KEY_DOWN = 1,"), std::string::npos);
  const std::string overview = ReadAll(fs::path(ZELV_MAN3_DIR) / "zelv.3");
  for (const std::string& name : kTypePages)
    EXPECT_NE(overview.find(".BR " + name + " (3)"), std::string::npos) << name;
}

TEST(ManPagesTest, TheOverviewListsEveryRoutine) {
  const std::string overview = ReadAll(fs::path(ZELV_MAN3_DIR) / "zelv.3");
  ASSERT_FALSE(overview.empty());
  for (const std::string& name : ListedRoutines())
    EXPECT_NE(overview.find(".BR " + name + " (3)"), std::string::npos) << name;
  // The complete program is in it, whole.
  EXPECT_NE(overview.find("int main(void)"), std::string::npos);
}

TEST(ManPagesTest, EveryPageFormatsWithoutAWarning) {
  for (const auto& entry : fs::directory_iterator(ZELV_MAN3_DIR)) {
    if (entry.path().extension() != ".3") continue;
    EXPECT_EQ(GroffWarnings(entry.path()), "") << entry.path().filename();
  }
}

}  // namespace
