// The platform's plain services: program folder, paths, name patterns, file
// search, reading and replacing files, tick count, random generator and the
// ANSI code page.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "../support/temp_files.h"
#include "sh_clock.h"
#include "sh_codepage.h"
#include "sh_files.h"
#include "sh_paths.h"
#include "sh_safe_write.h"

namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable) {
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(sh::ProgramFolder(), exe.parent_path().string());
  // Independent of the working folder.
  const fs::path old = fs::current_path();
  fs::current_path("/");
  EXPECT_EQ(sh::ProgramFolder(), exe.parent_path().string());
  fs::current_path(old);
}

TEST(JoinPath, OneSlashBetween) {
  EXPECT_EQ(sh::JoinPath("/", "a"), "/a");
  EXPECT_EQ(sh::JoinPath("/x", "a"), "/x/a");
  EXPECT_EQ(sh::JoinPath("/x/", "a"), "/x/a");
  EXPECT_EQ(sh::JoinPath("", "a"), "a");
}

TEST(MatchPattern, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.bmp", "pic.bmp", true},
      {"*.bmp", "pic.BMP", false},  // letter case counts
      {"*.bmp", "pic.bmp.txt", false},
      {"*.bmp", ".bmp", false},  // hidden names need a pattern that starts with '.'
      {".*", ".bmp", true},
      {".bmp", ".bmp", true},
      {"*", "a", true},
      {"*", "", true},
      {"", "a", false},
      {"?", "a", true},
      {"?", "ab", false},
      {"??", "a", false},
      {"?.bmp", "絵.bmp", true},  // '?' is one character, not one byte
      {"???.bmp", "絵.bmp", false},
      {"*画*", "絵画像.bmp", true},
      {"*?像.bmp", "絵画像.bmp", true},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"*ab", "aab", true},
      {"*aab", "aaab", true},
      {"**x", "yx", true},
      {"pic.bmp", "pic.bmp", true},
      {"pic.bmp", "pic_bmp", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sh::MatchPattern(c.pattern, c.name), c.match)
        << "pattern '" << c.pattern << "' name '" << c.name << "'";
  }
}

// A fresh folder for one test.
class TempFolder : public test_support::TempDir {
 public:
  TempFolder() : test_support::TempDir("pfsys") {}
};

void Touch(const fs::path& p) {
  std::ofstream(p) << "x";
}

using test_support::Bytes;
using test_support::Listing;
using test_support::ReadFile;
using test_support::WriteFile;

// The errno that `step` throws as std::system_error, 0 when it throws none.
template <typename Step>
int ErrorOf(Step step) {
  try {
    step();
  } catch (const std::system_error& e) {
    return e.code().value();
  }
  return 0;
}

TEST(FindFiles, OrdinaryFilesOnly) {
  TempFolder dir;
  Touch(dir.path() / "a.bmp");
  Touch(dir.path() / "b.bmp");
  Touch(dir.path() / ".hidden.bmp");
  Touch(dir.path() / "c.txt");
  fs::create_directory(dir.path() / "folder.bmp");
  fs::create_symlink("a.bmp", dir.path() / "link.bmp");
  fs::create_symlink("folder.bmp", dir.path() / "dirlink.bmp");
  fs::create_symlink("missing", dir.path() / "dangling.bmp");

  EXPECT_EQ(sh::FindFiles(dir.path().string(), "*.bmp"),
            (std::vector<std::string>{"a.bmp", "b.bmp", "link.bmp"}));
  EXPECT_EQ(sh::FindFiles(dir.path().string() + "/", "c.txt"), std::vector<std::string>{"c.txt"});
  EXPECT_TRUE(sh::FindFiles(dir.path().string(), "").empty());
  EXPECT_TRUE(sh::FindFiles(dir.path().string(), "folder.bmp").empty());
}

// Byte order of the names, whatever order the folder lists them in: the
// first match (swatchgen's proposed name) is the same on every machine.
TEST(FindFiles, NamesInByteOrder) {
  TempFolder dir;
  const std::vector<std::string> sorted = {"10.bmp", "9.bmp", "B.bmp", "Z.bmp",
                                           "_.bmp",  "a.bmp", "b.bmp", "\xC3\xA9.bmp"};
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) Touch(dir.path() / *it);
  EXPECT_EQ(sh::FindFiles(dir.path().string(), "*.bmp"), sorted);
}

TEST(FindFiles, UnreadableFolderThrowsWithItsErrno) {
  TempFolder dir;
  Touch(dir.path() / "file");
  const struct {
    fs::path folder;
    int code;
  } cases[] = {{dir.path() / "missing", ENOENT}, {dir.path() / "file", ENOTDIR}};
  for (const auto& c : cases) {
    try {
      sh::FindFiles(c.folder.string(), "*");
      ADD_FAILURE() << "no error for " << c.folder;
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().value(), c.code) << c.folder;
    }
  }
}

TEST(ReadFileStart, UpToTheLimitOrTheEnd) {
  TempFolder dir;
  Bytes bytes(100);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 3);
  WriteFile(dir.path() / "f", bytes);
  EXPECT_EQ(sh::ReadFileStart((dir.path() / "f").string(), 10),
            Bytes(bytes.begin(), bytes.begin() + 10));
  EXPECT_EQ(sh::ReadFileStart((dir.path() / "f").string(), 1000), bytes);
  EXPECT_EQ(ErrorOf([&] { sh::ReadFileStart((dir.path() / "none").string(), 10); }), ENOENT);
}

// Only ordinary files, refused at once: a FIFO without a writer would block
// the open, and one with a writer would block the read.
TEST(ReadFileStart, AnythingButAnOrdinaryFileIsRefusedAtOnce) {
  TempFolder dir;
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    int code;
  } cases[] = {{fifo.string(), EINVAL}, {dir.path().string(), EISDIR}, {"/dev/zero", EINVAL}};
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { sh::ReadFileStart(c.path, 10); }), c.code) << c.path;
  }
}

TEST(ReplaceFile, WritesAllBytesAndLeavesNoTemporaryFile) {
  TempFolder dir;
  const fs::path target = dir.path() / "out.pal";
  WriteFile(target, Bytes(5000, 7));
  const Bytes bytes = {1, 2, 3};
  sh::ReplaceFile(target.string(), bytes);
  EXPECT_EQ(ReadFile(target), bytes);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"out.pal"});
}

TEST(ReplaceFile, FailureKeepsTheOldFileAndLeavesNothingBehind) {
  TempFolder dir;
  // A folder that is not there: the temporary file cannot even be made.
  EXPECT_EQ(ErrorOf([&] { sh::ReplaceFile((dir.path() / "none" / "x.pal").string(), {1}); }),
            ENOENT);
  // A folder where the file should be: the rename fails.
  fs::create_directory(dir.path() / "x.pal");
  EXPECT_EQ(ErrorOf([&] { sh::ReplaceFile((dir.path() / "x.pal").string(), {1}); }), EISDIR);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"x.pal"});
  EXPECT_TRUE(fs::is_empty(dir.path() / "x.pal"));
}

TEST(Ticks, DifferenceIsRightAcrossTheWrap) {
  EXPECT_EQ(sh::TickDiff(5u, 0xFFFFFFFBu), 10);
  EXPECT_EQ(sh::TickDiff(0xFFFFFFFBu, 5u), -10);
  EXPECT_EQ(sh::TickDiff(1000u, 400u), 600);
  const uint32_t a = sh::GetTickCount();
  usleep(20000);
  const int32_t elapsed = sh::TickDiff(sh::GetTickCount(), a);
  EXPECT_GE(elapsed, 19);
  EXPECT_LT(elapsed, 5000);
}

TEST(Rnd, TwentyFourBitStepsBelowOne) {
  sh::RandomizeWith(7);
  std::vector<float> first;
  float low = 1.0f, high = 0.0f;
  for (int i = 0; i < 100000; ++i) {
    const float r = sh::Rnd();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    // Every value is a whole number of 2^-24 steps.
    const float steps = r * 16777216.0f;
    ASSERT_EQ(steps, static_cast<float>(static_cast<uint32_t>(steps)));
    if (i < 10) first.push_back(r);
    low = std::min(low, r);
    high = std::max(high, r);
  }
  EXPECT_LT(low, 0.001f);
  EXPECT_GT(high, 0.999f);
  // The same seed gives the same sequence; the clock seed another one.
  sh::RandomizeWith(7);
  for (float r : first) EXPECT_EQ(sh::Rnd(), r);
  sh::Randomize();
  bool differs = false;
  for (float r : first) differs |= sh::Rnd() != r;
  EXPECT_TRUE(differs);
}

TEST(AnsiCodePage, ShiftJisBytes) {
  // "パレット" and "ＭＳ Ｐゴシック" in CP932.
  const std::string palette = "\x83\x70\x83\x8C\x83\x62\x83\x67";
  EXPECT_EQ(sh::ToAnsi("パレット"), palette);
  const std::string face = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
  EXPECT_EQ(sh::ToAnsi("ＭＳ Ｐゴシック"), face);
  EXPECT_EQ(sh::ToAnsi("FPS 60"), "FPS 60");
  EXPECT_EQ(sh::ToAnsi(""), "");
  // Half-width katakana is one byte.
  EXPECT_EQ(sh::ToAnsi("ｱ"), "\xB1");
}

TEST(AnsiCodePage, UnmappableAndBrokenInputBecomeQuestionMarks) {
  EXPECT_EQ(sh::ToAnsi("a😀b"), "a?b");  // not in CP932
  EXPECT_EQ(sh::ToAnsi("a\xFF"
                       "b"),
            "a?b");                          // not UTF-8
  EXPECT_EQ(sh::ToAnsi("a\xE3\x83"), "a?");  // cut-off sequence at the end
  EXPECT_EQ(sh::ToAnsi("\xE3\x83"
                       "ab"),
            "?ab");  // a cut sequence takes no ASCII with it
  // A long text crosses the converter's buffer more than once.
  std::string long_text;
  for (int i = 0; i < 500; ++i) long_text += "パ";
  std::string expected;
  for (int i = 0; i < 500; ++i) expected += "\x83\x70";
  EXPECT_EQ(sh::ToAnsi(long_text), expected);
}

}  // namespace
