// Whole runs of the real swatchgen executable through its console dialogs:
// the prompt and default name, each refusal, the success message, the bytes
// written and how the palette file replaces an old one.
// SPDX-License-Identifier: Zlib
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

#include "run_helpers.h"

namespace {

using namespace swatchgen_test;

const std::string kTitleLine = "パレットファイル作成\n";

std::string Prompt(const fs::path& folder, const std::string& default_name) {
  return "ファイル名\n作成するファイルの名前を入れてください\r\n現在のパス--" +
         fs::canonical(folder).string() + "/\n[" + default_name + "] ";
}

std::string Created(const std::string& palette_name) {
  return "パレットファイル " + palette_name + " を作成しました。\n";
}

TEST(SwatchgenRun, PromptShowsTheProgramFolderAndProposesTheFirstBmp) {
  TempDir dir;
  // Neither a folder nor a hidden file counts as the default name.
  fs::create_directory(dir.path() / "folder.bmp");
  WriteFile(dir.path() / ".hidden.bmp", MakeBmp({}));
  WriteFile(dir.path() / "pic.BMP", MakeBmp({}));  // letter case counts
  WriteFile(dir.path() / "pic.bmp", MakeBmp({}));

  // An empty line takes the proposed name.
  const RunResult r = RunSwatchgen(dir.path(), "\n");
  EXPECT_EQ(r.err, Prompt(dir.path(), "pic.bmp") + "\n" + kTitleLine);
  EXPECT_EQ(r.out, Created("pic.pal"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(dir.path() / "pic.pal"), ExpectedPaletteFile(MakeBmp({})));
}

TEST(SwatchgenRun, NoBmpInTheFolderProposesNothing) {
  TempDir dir;
  WriteFile(dir.path() / "notes.txt", {1, 2, 3});
  const RunResult r = RunSwatchgen(dir.path(), "\n");
  EXPECT_EQ(r.err, Prompt(dir.path(), "") + "\n" + kTitleLine);
  EXPECT_EQ(r.out, "ファイル名  のファイルが存在しません\n");
  EXPECT_EQ(r.status, 1);
}

// Every refusal and failure: one message, exit status 1, nothing written.
TEST(SwatchgenRun, RefusalsLeaveTheFolderAsItWas) {
  auto with_type = [](char a, char b) {
    BmpSpec s;
    s.type[0] = a;
    s.type[1] = b;
    return MakeBmp(s);
  };
  auto with_bits = [](int16_t bits) {
    BmpSpec s;
    s.bit_count = bits;
    return MakeBmp(s);
  };
  struct Case {
    std::string answer;
    std::string file;  // made in the folder when not empty
    Bytes bytes;
    std::string message;
  };
  const std::string not_bmp = "BMPヘッダではありません";
  const std::string not_256 = "これは256色BMPファイルでは有りません";
  const std::vector<Case> cases = {
      {"missing.bmp", "", {}, "ファイル名 missing.bmp のファイルが存在しません"},
      {"sub/missing.bmp", "", {}, "ファイル名 sub/missing.bmp のファイルが存在しません"},
      {" pic.bmp", "pic.bmp", MakeBmp({}), "ファイル名  pic.bmp のファイルが存在しません"},
      {"", "pic.bmp", MakeBmp({}), "ファイル名  のファイルが存在しません"},  // end of input: Cancel
      {"bm.bmp", "bm.bmp", with_type('b', 'm'), not_bmp},
      {"mb.bmp", "mb.bmp", with_type('M', 'B'), not_bmp},
      {"empty.bmp", "empty.bmp", {}, not_bmp},
      {"one.bmp", "one.bmp", {'B'}, not_bmp},
      {"b1.bmp", "b1.bmp", with_bits(1), not_256},
      {"b4.bmp", "b4.bmp", with_bits(4), not_256},
      {"b16.bmp", "b16.bmp", with_bits(16), not_256},
      {"b24.bmp", "b24.bmp", with_bits(24), not_256},
      {"b32.bmp", "b32.bmp", with_bits(32), not_256},
      {"header.bmp", "header.bmp", {'B', 'M', 0, 0, 0, 0}, not_256},
      // The existence test takes the answer as a pattern; opening it then fails.
      {"p*.bmp", "pic.bmp", MakeBmp({}), "p*.bmp: " + std::string(std::strerror(ENOENT))},
      {std::string("pic.bmp\0x", 9), "pic.bmp", MakeBmp({}),
       "ファイル名 pic.bmp\\x00x のファイルが存在しません"},  // shown escaped
      {"\x1b[2J\x1b]0;t\a.bmp",
       "",
       {},
       "ファイル名 \\x1b[2J\\x1b]0;t\\x07.bmp のファイルが存在しません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    TempDir dir;
    if (!c.file.empty()) WriteFile(dir.path() / c.file, c.bytes);
    const std::vector<std::string> before = Listing(dir.path());
    // No line ending: the answer runs to the end of input, as a pipe may give it.
    const RunResult r = RunSwatchgen(dir.path(), c.answer);
    EXPECT_EQ(r.out, c.message + "\n");
    EXPECT_TRUE(r.err.ends_with(kTitleLine)) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Listing(dir.path()), before);
  }
}

struct Fixture {
  const char* name;
  BmpSpec layout;
  size_t keep = 0;  // bytes kept of the source; 0 keeps all
};

// One source per row of the format's table of special cases.
std::vector<Fixture> Fixtures() {
  std::vector<Fixture> f;
  f.push_back({"plain", {}});
  BmpSpec rle;
  rle.compression = 1;
  rle.width = 5;
  rle.height = 3;
  f.push_back({"rle8", rle});
  BmpSpec v5;
  v5.info_size = 124;
  f.push_back({"v5header", v5});
  BmpSpec top_down;
  top_down.height = -4;
  f.push_back({"topdown", top_down});
  BmpSpec few;
  few.clr_used = 5;
  f.push_back({"fewcolours", few});
  f.push_back({"short", {}, 54 + 4 * 9 + 2});  // nine and a half colour entries
  f.push_back({"headersonly", {}, 54});
  return f;
}

Bytes SourceOf(const Fixture& f) {
  Bytes b = MakeBmp(f.layout);
  if (f.keep != 0) b.resize(f.keep);
  return b;
}

TEST(SwatchgenRun, PaletteFileBytesForEachKindOfSource) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    TempDir dir;
    const Bytes source = SourceOf(f);
    const std::string name = std::string(f.name) + ".bmp";
    WriteFile(dir.path() / name, source);
    const RunResult r = RunSwatchgen(dir.path(), name + "\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, Created(std::string(f.name) + ".pal"));
    const Bytes written = ReadFile(dir.path() / (std::string(f.name) + ".pal"));
    EXPECT_EQ(written, ExpectedPaletteFile(source));
    ASSERT_EQ(written.size(), 1334u);
    // Uncompressed pixels, and a header that says so.
    EXPECT_EQ(written[30] | written[31] | written[32] | written[33], 0);
    // Bottom-up, whatever the source was.
    EXPECT_EQ(written[22], 16);
    EXPECT_EQ(written[25], 0);
    if (f.keep != 0) {
      // Behind a short source everything reads as zero.
      for (size_t i = f.keep; i < 1078; ++i) ASSERT_EQ(written[i], 0) << "byte " << i;
    }
  }
}

// An independent BMP reader sees a 16 x 16 indexed picture with the source's
// colours, index k at column k mod 16, row k div 16 from the bottom.
TEST(SwatchgenRun, PaletteFileOpensAsIndexedPicture) {
  for (const Fixture& f : Fixtures()) {
    if (f.layout.info_size != 40) continue;
    SCOPED_TRACE(f.name);
    TempDir dir;
    const Bytes source = SourceOf(f);
    WriteFile(dir.path() / "src.bmp", source);
    ASSERT_EQ(RunSwatchgen(dir.path(), "src.bmp\n").status, 0);
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString((dir.path() / "src.pal").string()), "BMP"));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(image.width(), 16);
    EXPECT_EQ(image.height(), 16);
    const Bytes expected = ExpectedPaletteFile(source);
    const QList<QRgb> table = image.colorTable();
    const int colours = f.layout.clr_used != 0 ? f.layout.clr_used : 256;
    ASSERT_EQ(table.size(), colours);
    for (int i = 0; i < colours; ++i) {
      const uint8_t* e = &expected[54 + 4 * i];
      EXPECT_EQ(qRed(table[i]), e[2]) << "entry " << i;
      EXPECT_EQ(qGreen(table[i]), e[1]) << "entry " << i;
      EXPECT_EQ(qBlue(table[i]), e[0]) << "entry " << i;
    }
    for (int k = 0; k < 256; ++k) {
      ASSERT_EQ(image.pixelIndex(k % 16, 15 - k / 16), k) << "index " << k;
    }
  }
}

// The palette file goes beside its source even when a folder name holds a
// "." or the name has none.
TEST(SwatchgenRun, PaletteFileLandsBesideItsSource) {
  struct Case {
    std::string folder;  // below the program's folder
    std::string answer;
    std::string palette;  // as formed and reported
  };
  const std::vector<Case> cases = {
      {"a.b", "a.b/pic.bmp", "a.b/pic.pal"},
      {"pictures", "pictures/scan", "pictures/scan.pal"},
      {"", "scan", "scan.pal"},
      {"", "pic.x.bmp", "pic.pal"},
      {"", ".bmp", ".pal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    TempDir dir;
    if (!c.folder.empty()) fs::create_directory(dir.path() / c.folder);
    WriteFile(dir.path() / c.answer, MakeBmp({}));
    const RunResult r = RunSwatchgen(dir.path(), c.answer + "\n");
    EXPECT_EQ(r.out, Created(c.palette));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFile(dir.path() / c.palette), ExpectedPaletteFile(MakeBmp({})));
    // Nothing landed in the program's folder under the old rule's names.
    EXPECT_FALSE(fs::exists(dir.path() / "a.pal"));
    EXPECT_FALSE(fs::exists(dir.path() / "pal"));
  }

  // A full path is used as typed, wherever the program is.
  TempDir program, elsewhere;
  fs::create_directory(elsewhere.path() / "x.y");
  const fs::path source = elsewhere.path() / "x.y" / "pic.bmp";
  WriteFile(source, MakeBmp({}));
  const RunResult r = RunSwatchgen(program.path(), source.string() + "\n");
  EXPECT_EQ(r.out, Created((elsewhere.path() / "x.y" / "pic.pal").string()));
  EXPECT_TRUE(fs::exists(elsewhere.path() / "x.y" / "pic.pal"));
  EXPECT_FALSE(fs::exists(elsewhere.path() / "x.pal"));
}

TEST(SwatchgenRun, RelativeNamesResolveAgainstTheProgramFolder) {
  TempDir program, work;
  BmpSpec other;
  other.width = 7;
  WriteFile(program.path() / "pic.bmp", MakeBmp({}));
  WriteFile(work.path() / "pic.bmp", MakeBmp(other));
  RunOptions options;
  options.cwd = work.path();
  const RunResult r = RunSwatchgen(program.path(), "pic.bmp\n", options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(program.path() / "pic.pal"), ExpectedPaletteFile(MakeBmp({})));
  EXPECT_FALSE(fs::exists(work.path() / "pic.pal"));
}

TEST(SwatchgenRun, ReplacesALongerFileWhole) {
  TempDir dir;
  WriteFile(dir.path() / "pic.bmp", MakeBmp({}));
  WriteFile(dir.path() / "pic.pal", Bytes(3000, 0xEE));
  const RunResult r = RunSwatchgen(dir.path(), "pic.bmp\n");
  EXPECT_EQ(r.status, 0);
  // No stale bytes from offset 1334 on.
  EXPECT_EQ(ReadFile(dir.path() / "pic.pal"), ExpectedPaletteFile(MakeBmp({})));
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"pic.bmp", "pic.pal"}));
}

TEST(SwatchgenRun, PaletteFileMadeFromItselfKeepsItsBytes) {
  TempDir dir;
  const Bytes palette = ExpectedPaletteFile(MakeBmp({}));
  WriteFile(dir.path() / "x.pal", palette);
  chmod((dir.path() / "x.pal").c_str(), 0640);
  const RunResult r = RunSwatchgen(dir.path(), "x.pal\n");
  EXPECT_EQ(r.out, Created("x.pal"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(dir.path() / "x.pal"), palette);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"x.pal"});
  // The replacement keeps the permissions of the file it replaced.
  struct stat st {};
  ASSERT_EQ(stat((dir.path() / "x.pal").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A write that fails part way (here a file-size limit, which root cannot
// bypass as it can a read-only folder) leaves the old file untouched and no
// temporary file behind, and the message names the palette file: both when
// a new file would replace it and when it is written in place (it has a
// second name).
TEST(SwatchgenRun, FailedWriteLeavesTheOldFileAsItWas) {
  for (const bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "in place" : "replaced");
    TempDir dir;
    WriteFile(dir.path() / "pic.bmp", MakeBmp({}));
    const Bytes old(100, 0xEE);
    WriteFile(dir.path() / "pic.pal", old);
    if (in_place) fs::create_hard_link(dir.path() / "pic.pal", dir.path() / "other.pal");
    const std::vector<std::string> listing = Listing(dir.path());
    RunOptions options;
    options.file_size_limit = 1000;
    const RunResult r = RunSwatchgen(dir.path(), "pic.bmp\n", options);
    EXPECT_EQ(r.out, "pic.pal: " + std::string(std::strerror(EFBIG)) + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFile(dir.path() / "pic.pal"), old);
    EXPECT_EQ(Listing(dir.path()), listing);
  }
}

TEST(SwatchgenRun, FailedRenameLeavesNoTemporaryFile) {
  TempDir dir;
  WriteFile(dir.path() / "pic.bmp", MakeBmp({}));
  fs::create_directory(dir.path() / "pic.pal");
  const RunResult r = RunSwatchgen(dir.path(), "pic.bmp\n");
  EXPECT_EQ(r.out, "pic.pal: " + std::string(std::strerror(EISDIR)) + "\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"pic.bmp", "pic.pal"}));
  EXPECT_TRUE(fs::is_empty(dir.path() / "pic.pal"));
}

TEST(SwatchgenRun, ReplacesTheFileALinkNames) {
  TempDir dir;
  WriteFile(dir.path() / "pic.bmp", MakeBmp({}));
  fs::create_directory(dir.path() / "real");
  WriteFile(dir.path() / "real" / "target.pal", Bytes(10, 1));
  fs::create_symlink("real/target.pal", dir.path() / "pic.pal");
  const RunResult r = RunSwatchgen(dir.path(), "pic.bmp\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "pic.pal"));
  EXPECT_EQ(ReadFile(dir.path() / "real" / "target.pal"), ExpectedPaletteFile(MakeBmp({})));
  EXPECT_EQ(Listing(dir.path() / "real"), std::vector<std::string>{"target.pal"});
}

// The palette file may be another user's, have other names, or sit in a
// folder the caller may not write: the run changes only what a plain write
// could, and keeps the file's owner, group, mode and links.
TEST(SwatchgenRun, ChangesNothingAPlainWriteCouldNot) {
  struct Case {
    const char* name;
    bool as_second_user;  // the program runs as the second user
    bool owned_by_second_user;
    bool second_users_group;
    mode_t mode;
    mode_t folder_mode;
    bool through_link;  // pic.pal is a symbolic link to real/target.pal
    bool hard_link;     // the file has a second name, other.pal
    bool written;       // else refused with the system's message
    bool same_file;     // written in place rather than replaced by a new file
  };
  const Case cases[] = {
      {"another's read-only file", true, false, false, 0444, 0777, false, false, false, true},
      {"another's writable file", true, false, false, 0666, 0777, false, false, true, true},
      {"link to another's read-only file", true, false, false, 0444, 0777, true, false, false,
       true},
      {"link to another's writable file", true, false, false, 0646, 0777, true, false, true, true},
      {"own file of another group", false, false, true, 0640, 0755, false, false, true, true},
      {"own file in another's folder", true, true, true, 0604, 0755, false, false, true, true},
      {"file with a second name", false, false, false, 0640, 0755, false, true, true, true},
      {"ordinary file", false, false, false, 0604, 0755, false, false, true, false},
  };
  const std::optional<User> second = SecondUser();
  std::vector<std::string> skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.as_second_user || c.owned_by_second_user || c.second_users_group) && !second) {
      skipped.push_back(c.name);
      continue;
    }
    TempDir dir;
    WriteFile(dir.path() / "pic.bmp", MakeBmp({}));
    fs::path file = dir.path() / "pic.pal";
    if (c.through_link) {
      fs::create_directory(dir.path() / "real");
      file = dir.path() / "real" / "target.pal";
      fs::create_symlink("real/target.pal", dir.path() / "pic.pal");
      chmod((dir.path() / "real").c_str(), c.folder_mode);
    }
    chmod(dir.path().c_str(), c.folder_mode);
    const Bytes old(3000, 0xEE);
    WriteFile(file, old);
    if (second) {
      ASSERT_EQ(chown(file.c_str(), c.owned_by_second_user ? second->uid : 0,
                      c.second_users_group ? second->gid : 0),
                0);
    }
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    if (c.hard_link) fs::create_hard_link(file, dir.path() / "other.pal");
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    const std::vector<std::string> listing = Listing(dir.path());

    RunOptions options;
    if (c.as_second_user) {
      options.uid = second->uid;
      options.gid = second->gid;
    }
    const RunResult r = RunSwatchgen(dir.path(), "pic.bmp\n", options);

    if (c.written) {
      EXPECT_EQ(r.out, Created("pic.pal"));
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(ReadFile(file), ExpectedPaletteFile(MakeBmp({})));
    } else {
      EXPECT_EQ(r.out, "pic.pal: " + std::string(std::strerror(EACCES)) + "\n");
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(ReadFile(file), old);
    }
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, c.same_file);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    if (c.hard_link) {
      EXPECT_EQ(ReadFile(dir.path() / "other.pal"), ReadFile(file));
    }
    if (c.through_link) {
      EXPECT_TRUE(fs::is_symlink(dir.path() / "pic.pal"));
    }
    // No temporary file is left behind.
    EXPECT_EQ(Listing(dir.path()), listing);
  }
  if (!skipped.empty()) {
    GTEST_SKIP() << skipped.size() << " cases need root to act as a second user (nobody)";
  }
}

// Endless or overlong input, a termination signal while the input box
// waits, and a report that cannot be written all end the run as failures.
TEST(SwatchgenRun, InputThatCannotHangOrFlood) {
  const std::string missing = "ファイル名  のファイルが存在しません\n";
  struct Case {
    const char* name;
    std::string input;
    std::optional<fs::path> stdin_path;
  };
  const Case cases[] = {
      {"endless input", "", fs::path("/dev/zero")},
      {"overlong line", std::string(4097, 'a') + "\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir.path() / "pic.bmp", MakeBmp({}));
    RunOptions options;
    options.stdin_path = c.stdin_path;
    const RunResult r = RunSwatchgen(dir.path(), c.input, options);
    // Taken as Cancel, with a message that names the bound.
    EXPECT_EQ(r.out, missing);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("4096 bytes"), std::string::npos) << r.err;
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"pic.bmp"});
  }
  // The longest answer taken is 4096 bytes (the longest path).
  TempDir dir;
  const std::string name = std::string(4092, 'a') + ".bmp";
  const RunResult r = RunSwatchgen(dir.path(), name + "\n");
  EXPECT_EQ(r.out, "ファイル名 " + name + " のファイルが存在しません\n");
}

TEST(SwatchgenRun, OneTerminationSignalEndsTheWaitingInputBox) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    WriteFile(dir.path() / "pic.bmp", MakeBmp({}));
    RunOptions options;
    options.signal_at_prompt = sig;
    const RunResult r = RunSwatchgen(dir.path(), "", options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");  // no message box after the signal
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"pic.bmp"});
  }
}

TEST(SwatchgenRun, UnwritableReportIsAFailure) {
  TempDir dir;
  WriteFile(dir.path() / "pic.bmp", MakeBmp({}));
  RunOptions options;
  options.close_stdout = true;
  const RunResult r = RunSwatchgen(dir.path(), "pic.bmp\n", options);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.ends_with(kTitleLine)) << r.err;
}

// The build makes test.pal exactly so: a piped answer, no display, no window.
TEST(SwatchgenRun, PipedAnswerWithoutDisplay) {
  TempDir dir, work;
  WriteFile(dir.path() / "test.bmp", MakeBmp({}));
  RunOptions options;
  options.cwd = work.path();
  const RunResult r = RunSwatchgen(dir.path(), "test.bmp\n", options);
  EXPECT_EQ(r.out, Created("test.pal"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(dir.path() / "test.pal"), ExpectedPaletteFile(MakeBmp({})));
}

// A DISPLAY that names no X server (a closed ssh session) must not end the
// program in Qt's start-up: the dialogs fall back to the console.
TEST(SwatchgenRun, UnreachableDisplayFallsBackToTheConsole) {
  TempDir dir;
  WriteFile(dir.path() / "test.bmp", MakeBmp({}));
  RunOptions options;
  options.display = ":4711";
  const RunResult r = RunSwatchgen(dir.path(), "\n", options);
  EXPECT_EQ(r.out, Created("test.pal"));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.starts_with(Prompt(dir.path(), "test.bmp"))) << r.err;
}

namespace odd {

// The standard output of a shell command; empty when it fails.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    if (pclose(pipe) != 0) out.clear();
  }
  return out;
}

bool Have(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Acl(const fs::path& file) {
  return Output("getfacl --omit-header -- '" + file.string() + "' 2>/dev/null");
}

std::string Note(const fs::path& file) {
  char value[64];
  const ssize_t n = getxattr(file.c_str(), "user.note", value, sizeof value);
  return n < 0 ? std::string() : std::string(value, static_cast<size_t>(n));
}

// A file's bytes; none when it is not there (so that a case goes on to its
// other checks).
Bytes Contents(const fs::path& file) {
  return fs::exists(file) ? ReadFile(file) : Bytes();
}

std::string Failed(const std::string& name, int code) {
  return "swatchgen: " + name + ": " + std::strerror(code) + "\n";
}

// strace options that send `sig` to the program once its first fsync is
// done: the new file's bytes are on disk and it has not yet taken the name.
std::vector<std::string> SignalAfterFsync(const char* sig) {
  return {"strace",
          "-o",
          "/dev/null",
          "-e",
          "trace=fsync",
          "-e",
          std::string("inject=fsync:signal=") + sig};
}

std::string NeedsRoot() {
  return geteuid() == 0 ? "" : "needs root";
}

std::string NeedsTools(std::initializer_list<const char*> tools) {
  for (const char* tool : tools) {
    if (!Have(tool)) return std::string("needs ") + tool;
  }
  return "";
}

// strace that can trace here: without it (no ptrace in a container, say) a
// wrapped run would end before the program starts and pass as "killed".
// Asked once: several cases need it.
std::string NeedsStrace() {
  static const std::string why = [] {
    const std::string tools = NeedsTools({"strace"});
    if (!tools.empty()) return tools;
    return Output("strace -o /dev/null true && echo traced") == "traced\n"
               ? std::string()
               : std::string("needs strace that can trace (ptrace allowed)");
  }();
  return why;
}

// Inode flags (chattr's letters) of a file or folder; nothing where the file
// system keeps none.
std::optional<int> Flags(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  int flags = 0;
  const bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  close(fd);
  return ok ? std::optional<int>(flags) : std::nullopt;
}

bool SetFlags(const fs::path& path, int add, int take = 0) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = (flags | add) & ~take;
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

// Whether the file system here takes `flags` (and this user may set them).
std::string NeedsFlags(const fs::path& dir, int flags, bool folder) {
  const fs::path probe = dir / "probe";
  if (folder) {
    fs::create_directory(probe);
  } else {
    WriteFile(probe, {});
  }
  const bool ok = SetFlags(probe, flags) && SetFlags(probe, 0, flags);
  fs::remove(probe);
  return ok ? "" : "needs a file system and rights to set these inode flags";
}

// This process's own mount namespace, so that a file system a case mounts
// goes with the process whatever happens; why not, where it cannot be had.
std::string NeedsOwnMounts() {
  static const std::string why = [] {
    if (geteuid() != 0) return std::string("needs root");
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("needs a mount namespace of its own");
    }
    return std::string();
  }();
  return why;
}

// A 1 MiB ext4 file system with 1 KiB blocks (a palette file takes two)
// mounted at `at`, from an image beside it; why not, where it cannot be.
std::string MountSmallFileSystem(const fs::path& at) {
  std::string why = NeedsOwnMounts();
  if (why.empty()) why = NeedsTools({"mkfs.ext4", "mount"});
  if (!why.empty()) return why;
  const fs::path image = at.parent_path() / (at.filename().string() + ".img");
  WriteFile(image, {});
  fs::resize_file(image, 1 << 20);
  fs::create_directory(at);
  if (std::system(
          ("mkfs.ext4 -q -b 1024 -O ^has_journal -F '" + image.string() + "' >/dev/null 2>&1")
              .c_str()) != 0) {
    return "mkfs.ext4 failed";
  }
  if (std::system(
          ("mount -o loop '" + image.string() + "' '" + at.string() + "' 2>/dev/null").c_str()) !=
      0) {
    return "cannot mount a loop device here";
  }
  return "";
}

// Fills the file system that holds `folder` to its last block: written until
// refused, then again once what was held back for the writes is settled.
void FillUp(const fs::path& folder) {
  const int fd = open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::vector<char> block(1024, 'f');
  for (int round = 0; round < 2; ++round) {
    while (write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
    }
    fsync(fd);
  }
  close(fd);
}

// At the end of a case: takes the append-only and immutable flags off
// everything in its folder and unmounts what was mounted in it, so that the
// folder can be removed.
class TidyAtEnd {
 public:
  explicit TidyAtEnd(fs::path dir) : dir_(std::move(dir)) {}
  ~TidyAtEnd() {
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, rest;
    while (mounts >> device >> point && std::getline(mounts, rest)) {
      if (point.starts_with(dir_.string() + "/")) umount2(point.c_str(), MNT_DETACH);
    }
    const int locks = FS_APPEND_FL | FS_IMMUTABLE_FL;
    SetFlags(dir_, 0, locks);
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
      if (!entry.is_symlink()) SetFlags(entry.path(), 0, locks);
    }
  }
  TidyAtEnd(const TidyAtEnd&) = delete;
  TidyAtEnd& operator=(const TidyAtEnd&) = delete;

 private:
  fs::path dir_;
};

// The calls at which a kill is tried: each one that makes, changes or names
// a file, so that a kill lands before and after every step of the write.
const char kStepCalls[] =
    "openat,write,ftruncate,fallocate,fsync,fdatasync,fchmod,ioctl,linkat,renameat,renameat2,"
    "unlinkat,clone,clone3";

struct Step {
  std::string call;
  int nth = 0;  // the call's count of that system call in the run
  std::string line;
};

// The calls of a traced run from the first one that names `file` on: a kill
// before each of them is a kill at a step of the write.
std::vector<Step> StepsFrom(const std::string& trace, const std::string& file) {
  std::vector<Step> steps;
  std::map<std::string, int> seen;
  bool started = false;
  size_t at = 0;
  while (at < trace.size()) {
    size_t end = trace.find('\n', at);
    if (end == std::string::npos) end = trace.size();
    const std::string line = trace.substr(at, end - at);
    at = end + 1;
    const size_t paren = line.find('(');
    if (paren == std::string::npos || paren == 0 ||
        !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(paren), [](char c) {
          return std::islower(static_cast<unsigned char>(c)) ||
                 std::isdigit(static_cast<unsigned char>(c)) || c == '_';
        })) {
      continue;
    }
    const std::string call = line.substr(0, paren);
    const int nth = ++seen[call];
    if (started) steps.push_back({call, nth, line});
    if (line.find("\"" + file + "\"") != std::string::npos ||
        line.find("/" + file + "\"") != std::string::npos) {
      started = true;
    }
  }
  return steps;
}

// A hidden temporary that a person can tell by its name: ".a.pal." and a
// short suffix.
bool NamedAfter(const std::string& name, const std::string& target) {
  const std::string stem = "." + target + ".";
  return name.size() > stem.size() && name.starts_with(stem) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

bool IsPrefix(const Bytes& part, const Bytes& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Every hidden name in a trace's quoted arguments ("name" without a slash).
std::vector<std::string> HiddenNames(const std::string& trace) {
  std::vector<std::string> names;
  size_t at = 0;
  while ((at = trace.find("\".", at)) != std::string::npos) {
    const size_t end = trace.find('"', at + 1);
    if (end == std::string::npos) break;
    const std::string name = trace.substr(at + 1, end - at - 1);
    if (name != "." && name != ".." && name.find('/') == std::string::npos &&
        std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
    at = end + 1;
  }
  return names;
}

// How a kill at each step of the write must leave things. SIGKILL: the
// palette file old or a prefix of the new one (as a plain O_TRUNC write
// leaves it), and no temporary except one named after the file, between the
// two calls that link it in and rename it over the old one (or, without
// O_TMPFILE, that make it and start the helper that removes it after a
// kill). SIGTERM, which can be held off or served: the old file or the new
// one whole, and no temporary at all.
struct KillSweep {
  bool old_file;  // an old a.pal (4000 bytes) is there
  bool in_place;  // it has an extended attribute, so it is written in place
  bool tmpfile;   // else ZELV_NO_TMPFILE=1
  const char* signal = "SIGKILL";
};

std::string SweepKills(const KillSweep& k) {
  SCOPED_TRACE(k.signal);
  const std::string strace = NeedsStrace();
  if (!strace.empty()) return strace;
  const Bytes old(4000, 0xEE);
  const Bytes fresh = ExpectedPaletteFile(MakeBmp({}));
  auto prepare = [&](const fs::path& dir, RunOptions& options) {
    WriteFile(dir / "a.bmp", MakeBmp({}));
    if (k.old_file) WriteFile(dir / "a.pal", old);
    if (k.in_place && setxattr((dir / "a.pal").c_str(), "user.note", "kept", 4, 0) != 0) {
      return false;
    }
    options.cwd = dir;
    options.args = {"a.bmp"};
    if (!k.tmpfile) options.env = {{"ZELV_NO_TMPFILE", "1"}};
    // LeakSanitizer cannot work under ptrace (a sanitized build).
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env.push_back(
        {"ASAN_OPTIONS", (asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0"});
    options.wait_for_leftovers = true;
    return true;
  };

  std::vector<Step> steps;
  {
    TempDir dir;
    RunOptions options;
    if (!prepare(dir.path(), options)) return "needs a file system with user attributes";
    const fs::path trace = dir.path().parent_path() / (dir.path().filename().string() + ".trace");
    options.wrapper = {
        "strace", "-o", trace.string(), "-s", "64", "-e", std::string("trace=") + kStepCalls};
    const RunResult r = RunSwatchgen(dir.path(), "", options);
    const std::string calls = test_support::ReadText(trace);
    fs::remove(trace);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Contents(dir.path() / "a.pal"), fresh);
    steps = StepsFrom(calls, "a.pal");
    // At least the making of the file, its bytes and its fsync.
    EXPECT_GE(steps.size(), 3u) << calls;
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE("killed before " + step.line);
    TempDir dir;
    RunOptions options;
    prepare(dir.path(), options);
    options.wrapper = {
        "strace",
        "-o",
        "/dev/null",
        "-e",
        "trace=" + step.call,
        "-e",
        "inject=" + step.call + ":signal=" + k.signal + ":when=" + std::to_string(step.nth)};
    const RunResult r = RunSwatchgen(dir.path(), "", options);
    EXPECT_NE(r.status, 0) << "not killed";
    const bool killed = std::string(k.signal) == "SIGKILL";
    const fs::path file = dir.path() / "a.pal";
    if (fs::exists(file)) {
      const Bytes now = ReadFile(file);
      if (killed) {
        EXPECT_TRUE(now == old || IsPrefix(now, fresh))
            << now.size() << " bytes, neither the old file nor a prefix of the new";
      } else {
        EXPECT_TRUE(now == old || now == fresh)
            << now.size() << " bytes, neither the old file nor the new";
      }
    } else {
      EXPECT_FALSE(k.old_file) << "the old file is gone";
    }
    const Step* before = i > 0 ? &steps[i - 1] : nullptr;
    const bool window = killed && before &&
                        ((step.call.starts_with("renameat") && before->call == "linkat") ||
                         (step.call.starts_with("clone") && before->call == "openat" &&
                          before->line.find("\".a.pal.") != std::string::npos));
    std::vector<std::string> strays;
    for (const std::string& name : Listing(dir.path())) {
      if (name != "a.bmp" && name != "a.pal") strays.push_back(name);
    }
    if (!window) {
      EXPECT_TRUE(strays.empty()) << strays.front();
      continue;
    }
    EXPECT_LE(strays.size(), 1u);
    for (const std::string& name : strays) {
      EXPECT_TRUE(NamedAfter(name, "a.pal")) << name;
      EXPECT_TRUE(IsPrefix(ReadFile(dir.path() / name), fresh)) << name;
    }
  }
  return "";
}

}  // namespace odd

// One row of the table below.
struct WriteCase {
  using Needs = std::function<std::string(const fs::path& dir)>;
  using SetUp = std::function<void(const fs::path& dir, RunOptions& options)>;
  using Check = std::function<std::string(const fs::path& dir, const RunResult& r)>;
  using Runs = std::function<std::string()>;
  WriteCase(std::string id, std::string name, Needs needs, SetUp set_up, Check check)
      : id(std::move(id)),
        name(std::move(name)),
        needs(std::move(needs)),
        set_up(std::move(set_up)),
        check(std::move(check)) {}
  WriteCase(std::string id, std::string name, Runs runs)
      : id(std::move(id)), name(std::move(name)), runs(std::move(runs)) {}

  std::string id;  // the row's name in the test list
  std::string name;
  // Why the case cannot run here; empty when it can.
  Needs needs;
  SetUp set_up;
  // Checks the run; returns why it could not be judged (empty when it was).
  Check check;
  // Instead of the three above: a case that runs the program as often as it
  // needs; returns why it could not be judged.
  Runs runs;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.name;
}

// What a hostile folder, an odd file system or a long list of names must not
// make the program do: it changes exactly what a plain open(O_WRONLY |
// O_CREAT) and write by the same user could change, leaves no temporary file
// behind, scales with the number of names and shows no raw byte that a
// terminal could take for a control. Each case runs the program on operands
// in a fresh folder (its working folder), with the old palette file a.pal
// (3000 bytes of 0xEE) beside a.bmp unless it says otherwise.
std::vector<WriteCase> PlainWriteCases() {
  using odd::Failed;
  const Bytes old(3000, 0xEE);
  const Bytes fresh = ExpectedPaletteFile(MakeBmp({}));
  const std::string n250(246, 'n'), m250(246, 'm');
  auto untouched = [=](const fs::path& dir) {
    EXPECT_EQ(odd::Contents(dir / "a.pal"), old);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"a.bmp", "a.pal"}));
  };
  auto killed_cleanly = [=](const fs::path& dir, const RunResult& r) {
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "");
    untouched(dir);
    return std::string();
  };
  // A run of a.bmp that `signal` ends once the new bytes are on disk.
  auto killed_after_fsync = [=](const char* id, const char* signal, bool tmpfile) {
    return WriteCase{id,
                     std::string(signal) + " once the new bytes are on disk" +
                         (tmpfile ? "" : ", without O_TMPFILE"),
                     [](const fs::path&) { return odd::NeedsStrace(); },
                     [=](const fs::path&, RunOptions& options) {
                       options.wrapper = odd::SignalAfterFsync(signal);
                       if (!tmpfile) options.env = {{"ZELV_NO_TMPFILE", "1"}};
                       options.args = {"a.bmp"};
                     },
                     killed_cleanly};
  };

  // Two 250-byte names, one replacing an old file: the temporary name
  // must not push either past the 255-byte limit.
  auto long_names = [=](const char* id, bool tmpfile) {
    return WriteCase{id,
                     std::string("names of 250 bytes, one replacing an old file") +
                         (tmpfile ? "" : ", without O_TMPFILE"),
                     nullptr,
                     [=](const fs::path& dir, RunOptions& options) {
                       fs::remove(dir / "a.pal");
                       fs::rename(dir / "a.bmp", dir / (n250 + ".bmp"));
                       WriteFile(dir / (n250 + ".pal"), old);
                       WriteFile(dir / (m250 + ".bmp"), MakeBmp({}));
                       options.args = {n250 + ".bmp", m250 + ".bmp"};
                       if (!tmpfile) options.env = {{"ZELV_NO_TMPFILE", "1"}};
                     },
                     [=](const fs::path& dir, const RunResult& r) {
                       EXPECT_EQ(r.status, 0) << r.err;
                       EXPECT_EQ(odd::Contents(dir / (n250 + ".pal")), fresh);
                       EXPECT_EQ(odd::Contents(dir / (m250 + ".pal")), fresh);
                       EXPECT_EQ(Listing(dir).size(), 4u);
                       return std::string();
                     }};
  };

  // A folder that takes new names but lets none go (chattr +a): a plain
  // write of a.pal works there, so the run must too, and leave nothing
  // it cannot take away.
  auto append_only_folder = [=](const char* id, bool old_file, bool tmpfile) {
    return WriteCase{
        id,
        std::string("an append-only folder") + (old_file ? ", a.pal writable" : ", no a.pal") +
            (tmpfile ? "" : ", without O_TMPFILE"),
        [](const fs::path& dir) { return odd::NeedsFlags(dir, FS_APPEND_FL, true); },
        [=](const fs::path& dir, RunOptions& options) {
          // The program and its library are placed beside it in the
          // program's folder, and taken away after: not in the locked one.
          const fs::path locked = dir / "locked";
          fs::create_directory(locked);
          fs::rename(dir / "a.bmp", locked / "a.bmp");
          if (old_file) {
            fs::rename(dir / "a.pal", locked / "a.pal");
          } else {
            fs::remove(dir / "a.pal");
          }
          ASSERT_TRUE(odd::SetFlags(locked, FS_APPEND_FL));
          options.args = {"locked/a.bmp"};
          if (!tmpfile) options.env = {{"ZELV_NO_TMPFILE", "1"}};
        },
        [=](const fs::path& dir, const RunResult& r) {
          EXPECT_EQ(r.err, "");
          EXPECT_EQ(r.status, 0);
          EXPECT_EQ(odd::Contents(dir / "locked" / "a.pal"), fresh);
          EXPECT_EQ(Listing(dir / "locked"), (std::vector<std::string>{"a.bmp", "a.pal"}));
          return std::string();
        }};
  };

  // What the temporary is called wherever it has a name: after its target.
  auto temporary_named = [=](const char* id, bool tmpfile) {
    return WriteCase{
        id,
        std::string("a temporary is named after its target") +
            (tmpfile ? "" : ", without O_TMPFILE"),
        [](const fs::path&) { return odd::NeedsStrace(); },
        [=](const fs::path& dir, RunOptions& options) {
          options.wrapper = {"strace",
                             "-o",
                             (dir.parent_path() / (dir.filename().string() + ".trace")).string(),
                             "-s",
                             "300",
                             "-e",
                             "trace=openat,linkat,renameat,renameat2"};
          if (!tmpfile) options.env = {{"ZELV_NO_TMPFILE", "1"}};
          options.args = {"a.bmp"};
        },
        [=](const fs::path& dir, const RunResult& r) {
          const fs::path trace = dir.parent_path() / (dir.filename().string() + ".trace");
          const std::string calls = test_support::ReadText(trace);
          fs::remove(trace);
          EXPECT_EQ(r.status, 0) << r.err;
          EXPECT_EQ(odd::Contents(dir / "a.pal"), fresh);
          const std::vector<std::string> hidden = odd::HiddenNames(calls);
          EXPECT_EQ(hidden.size(), 1u) << calls;
          for (const std::string& name : hidden) {
            EXPECT_TRUE(odd::NamedAfter(name, "a.pal")) << name;
          }
          EXPECT_EQ(Listing(dir), (std::vector<std::string>{"a.bmp", "a.pal"}));
          return std::string();
        }};
  };

  // A full file system: the old file stays as it was and nothing is left,
  // whether it is written in place (it has a second name) or replaced.
  auto full_file_system = [=](const char* id, bool in_place) {
    auto listing = std::make_shared<std::vector<std::string>>();
    return WriteCase{
        id,
        std::string("a full file system, the file ") + (in_place ? "written in place" : "replaced"),
        [](const fs::path& dir) { return odd::MountSmallFileSystem(dir / "small"); },
        [=](const fs::path& dir, RunOptions& options) {
          const fs::path small = dir / "small";
          WriteFile(small / "a.bmp", MakeBmp({}));
          WriteFile(small / "a.pal", Bytes(100, 0xEE));
          if (in_place) fs::create_hard_link(small / "a.pal", small / "b.pal");
          odd::FillUp(small);
          *listing = Listing(small);
          options.args = {"small/a.bmp"};
        },
        [=](const fs::path& dir, const RunResult& r) {
          EXPECT_EQ(r.err, Failed("small/a.pal", ENOSPC));
          EXPECT_EQ(r.status, 1);
          EXPECT_EQ(odd::Contents(dir / "small" / "a.pal"), Bytes(100, 0xEE));
          EXPECT_EQ(Listing(dir / "small"), *listing);
          return std::string();
        }};
  };

  auto kill_sweep = [](const char* id, const char* name, odd::KillSweep sweep) {
    return WriteCase(id, name, WriteCase::Runs([=] { return odd::SweepKills(sweep); }));
  };

  auto acl_before = std::make_shared<std::string>();
  auto flags_before = std::make_shared<int>(0);
  return {
      {"StickyFolderLink", "another's link in a sticky folder, to a root-only file",
       [](const fs::path&) -> std::string {
         if (!SecondUser()) return "needs root and the user nobody";
         if (odd::Output("cat /proc/sys/fs/protected_symlinks") != "1\n") {
           return "needs fs.protected_symlinks=1";
         }
         return "";
       },
       [=](const fs::path& dir, RunOptions& options) {
         fs::create_directory(dir / "private");
         chmod((dir / "private").c_str(), 0700);
         WriteFile(dir / "private" / "secret", old);
         chmod((dir / "private" / "secret").c_str(), 0600);
         fs::remove(dir / "a.pal");
         fs::create_symlink(dir / "private" / "secret", dir / "a.pal");
         ASSERT_EQ(lchown((dir / "a.pal").c_str(), SecondUser()->uid, SecondUser()->gid), 0);
         chmod(dir.c_str(), 01777);
         options.args = {"a.bmp"};
       },
       [=](const fs::path& dir, const RunResult& r) {
         // As `echo x > a.pal` is refused.
         EXPECT_EQ(r.err, Failed("a.pal", EACCES));
         EXPECT_EQ(r.status, 1);
         EXPECT_EQ(odd::Contents(dir / "private" / "secret"), old);
         EXPECT_TRUE(fs::is_symlink(dir / "a.pal"));
         return std::string();
       }},
      {"NosymfollowMountLink", "a link on a mount that follows none",
       [](const fs::path&) { return odd::NeedsRoot(); },
       [=](const fs::path& dir, RunOptions& options) {
         fs::create_directory(dir / "private");
         WriteFile(dir / "private" / "secret", old);
         fs::remove(dir / "a.pal");
         fs::create_symlink("private/secret", dir / "a.pal");
         options.nosymfollow = dir;
         options.args = {"a.bmp"};
       },
       [=](const fs::path& dir, const RunResult& r) {
         if (r.status == kNoMountNamespace) return std::string("cannot mount with nosymfollow");
         EXPECT_EQ(r.err, Failed("a.pal", ELOOP));
         EXPECT_EQ(r.status, 1);
         EXPECT_EQ(odd::Contents(dir / "private" / "secret"), old);
         return std::string();
       }},
      {"FileSizeLimitInPlace", "a file-size limit below the write, file written in place", nullptr,
       [=](const fs::path& dir, RunOptions& options) {
         WriteFile(dir / "a.pal", Bytes(2048, 0xEE));
         fs::create_hard_link(dir / "a.pal", dir / "b.pal");
         options.file_size_limit = 1024;
         options.args = {"a.bmp"};
       },
       [=](const fs::path& dir, const RunResult& r) {
         EXPECT_EQ(r.err, Failed("a.pal", EFBIG));
         EXPECT_EQ(r.status, 1);
         EXPECT_EQ(odd::Contents(dir / "a.pal"), Bytes(2048, 0xEE));
         return std::string();
       }},
      {"AclAndAttributeKept", "an ACL and an extended attribute stay",
       [](const fs::path& dir) -> std::string {
         const std::string tools = odd::NeedsTools({"setfacl", "getfacl"});
         if (!tools.empty()) return tools;
         const fs::path probe = dir / "probe";
         WriteFile(probe, {});
         const bool ok =
             setxattr(probe.c_str(), "user.note", "x", 1, 0) == 0 &&
             std::system(("setfacl -m u:65534:rw '" + probe.string() + "'").c_str()) == 0;
         fs::remove(probe);
         return ok ? "" : "needs a file system with ACLs and user attributes";
       },
       [=](const fs::path& dir, RunOptions& options) {
         chmod((dir / "a.pal").c_str(), 0640);
         ASSERT_EQ(
             std::system(("setfacl -m u:65534:rw '" + (dir / "a.pal").string() + "'").c_str()), 0);
         ASSERT_EQ(setxattr((dir / "a.pal").c_str(), "user.note", "kept", 4, 0), 0);
         *acl_before = odd::Acl(dir / "a.pal");
         ASSERT_NE(acl_before->find("mask::rw-"), std::string::npos) << *acl_before;
         options.args = {"a.bmp"};
       },
       [=](const fs::path& dir, const RunResult& r) {
         EXPECT_EQ(r.status, 0) << r.err;
         EXPECT_EQ(odd::Contents(dir / "a.pal"), fresh);
         // The group's entry stays r--: no mask copied into the group bits.
         EXPECT_EQ(odd::Acl(dir / "a.pal"), *acl_before);
         EXPECT_EQ(odd::Note(dir / "a.pal"), "kept");
         return std::string();
       }},
      {"FolderDefaultAcl", "a new file gets what the folder's default ACL gives a plain create",
       [](const fs::path& dir) -> std::string {
         const std::string tools = odd::NeedsTools({"setfacl", "getfacl"});
         if (!tools.empty()) return tools;
         return std::system(("setfacl -d -m u:65534:rw '" + dir.string() + "'").c_str()) == 0
                    ? ""
                    : "needs a file system with ACLs";
       },
       [=](const fs::path& dir, RunOptions& options) {
         fs::remove(dir / "a.pal");
         ASSERT_EQ(std::system(("setfacl -d -m u:65534:rw '" + dir.string() + "'").c_str()), 0);
         options.args = {"a.bmp"};
       },
       [=](const fs::path& dir, const RunResult& r) {
         EXPECT_EQ(r.status, 0) << r.err;
         EXPECT_EQ(odd::Contents(dir / "a.pal"), fresh);
         const int plain = open((dir / "plain").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
         EXPECT_GE(plain, 0);
         close(plain);
         EXPECT_EQ(odd::Acl(dir / "a.pal"), odd::Acl(dir / "plain"));
         EXPECT_NE(odd::Acl(dir / "a.pal").find("mask::rw-"), std::string::npos)
             << odd::Acl(dir / "a.pal");
         struct stat made {
         }, plain_stat{};
         EXPECT_EQ(stat((dir / "a.pal").c_str(), &made), 0);
         EXPECT_EQ(stat((dir / "plain").c_str(), &plain_stat), 0);
         EXPECT_EQ(made.st_mode, plain_stat.st_mode);
         return std::string();
       }},
      long_names("LongNames", true),
      long_names("LongNamesWithoutTmpfile", false),
      killed_after_fsync("SigtermAfterFsync", "SIGTERM", true),
      killed_after_fsync("SigtermAfterFsyncWithoutTmpfile", "SIGTERM", false),
      killed_after_fsync("SigintAfterFsyncWithoutTmpfile", "SIGINT", false),
      {"SigtermInTheDialogsRunWithoutTmpfile", "SIGTERM in the dialog's run, without O_TMPFILE",
       [](const fs::path&) { return odd::NeedsStrace(); },
       [=](const fs::path&, RunOptions& options) {
         // The platform's own handler then ends the run: no message box.
         options.wrapper = odd::SignalAfterFsync("SIGTERM");
         options.env = {{"ZELV_NO_TMPFILE", "1"}};
       },
       [=](const fs::path& dir, const RunResult& r) {
         EXPECT_EQ(r.status, 1);
         EXPECT_EQ(r.out, "");
         EXPECT_EQ(odd::Contents(dir / "a.pal"), old);
         EXPECT_EQ(Listing(dir), (std::vector<std::string>{"a.bmp", "a.pal"}));
         return std::string();
       }},
      {"TwoHundredNamesReadTheFolderOnce", "200 names and a pattern read the folder once",
       [](const fs::path&) { return odd::NeedsStrace(); },
       [=](const fs::path& dir, RunOptions& options) {
         fs::remove(dir / "a.pal");
         options.args.push_back("a.bmp");
         for (int i = 0; i < 200; ++i) {
           const std::string name = "s" + std::to_string(i) + ".bmp";
           WriteFile(dir / name, MakeBmp({}));
           options.args.push_back(name);
         }
         options.args.push_back("s1*.bmp");
         options.wrapper = {"strace", "-o",
                            (dir.parent_path() / (dir.filename().string() + ".trace")).string(),
                            "-e", "trace=getdents64"};
       },
       [=](const fs::path& dir, const RunResult& r) {
         const fs::path trace = dir.parent_path() / (dir.filename().string() + ".trace");
         const std::string calls = test_support::ReadText(trace);
         fs::remove(trace);
         // Only the pattern's existence test fails, at its opening.
         EXPECT_EQ(r.err, Failed("s1*.bmp", ENOENT));
         EXPECT_EQ(r.status, 1);
         EXPECT_EQ(odd::Contents(dir / "s199.pal"), fresh);
         // One listing: the reads that fill the buffer, then the one that
         // finds the end.
         EXPECT_LE(std::count(calls.begin(), calls.end(), '\n'), 4) << calls;
         return std::string();
       }},
      {"InvalidUtf8Escaped", "invalid UTF-8 in a name is escaped, valid UTF-8 is not", nullptr,
       [=](const fs::path&, RunOptions& options) {
         options.args = {
             "a\x9b"
             "6n.bmp",
             "\xe6\x97.bmp", "\xed\xa0\x80.bmp", "日本\xc3\xa9.bmp"};
       },
       [=](const fs::path& dir, const RunResult& r) {
         auto missing = [](const std::string& name) {
           return "swatchgen: ファイル名 " + name + " のファイルが存在しません\n";
         };
         EXPECT_EQ(r.err, missing("a\\x9b6n.bmp") + missing("\\xe6\\x97.bmp") +
                              missing("\\xed\\xa0\\x80.bmp") + missing("日本é.bmp"));
         EXPECT_EQ(r.status, 1);
         untouched(dir);
         return std::string();
       }},
      append_only_folder("AppendOnlyFolder", true, true),
      append_only_folder("AppendOnlyFolderWithoutTmpfile", true, false),
      append_only_folder("AppendOnlyFolderNewFileWithoutTmpfile", false, false),
      {"BindMountedTarget", "a file bound over a.pal (mount --bind other.pal a.pal)",
       [](const fs::path&) { return odd::NeedsRoot(); },
       [=](const fs::path& dir, RunOptions& options) {
         WriteFile(dir / "other.pal", old);
         options.binds = {{dir / "other.pal", dir / "a.pal"}};
         options.args = {"a.bmp"};
       },
       [=](const fs::path& dir, const RunResult& r) {
         if (r.status == kNoMountNamespace) return std::string("cannot bind-mount here");
         EXPECT_EQ(r.err, "");
         EXPECT_EQ(r.status, 0);
         // A plain write goes to the file bound there.
         EXPECT_EQ(odd::Contents(dir / "other.pal"), fresh);
         EXPECT_EQ(odd::Contents(dir / "a.pal"), old);
         EXPECT_EQ(Listing(dir), (std::vector<std::string>{"a.bmp", "a.pal", "other.pal"}));
         return std::string();
       }},
      {"InodeFlagsKept", "inode flags +d +A +S stay, as a plain write keeps them",
       [](const fs::path& dir) {
         return odd::NeedsFlags(dir, FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL, false);
       },
       [=](const fs::path& dir, RunOptions& options) {
         ASSERT_TRUE(odd::SetFlags(dir / "a.pal", FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL));
         *flags_before = odd::Flags(dir / "a.pal").value_or(-1);
         options.args = {"a.bmp"};
       },
       [=](const fs::path& dir, const RunResult& r) {
         EXPECT_EQ(r.err, "");
         EXPECT_EQ(r.status, 0);
         EXPECT_EQ(odd::Contents(dir / "a.pal"), fresh);
         EXPECT_EQ(odd::Flags(dir / "a.pal"), *flags_before);
         EXPECT_EQ(Listing(dir), (std::vector<std::string>{"a.bmp", "a.pal"}));
         return std::string();
       }},
      kill_sweep("KilledAtEachStepInPlace",
                 "SIGKILL before each step of a write in place (4000 bytes, an attribute)",
                 {true, true, true}),
      kill_sweep("KilledAtEachStepReplaced", "SIGKILL before each step of a replacement",
                 {true, false, true}),
      kill_sweep("KilledAtEachStepReplacedWithoutTmpfile",
                 "SIGKILL before each step of a replacement, without O_TMPFILE",
                 {true, false, false}),
      kill_sweep("KilledAtEachStepNewFile", "SIGKILL before each step of a new file",
                 {false, false, true}),
      kill_sweep("KilledAtEachStepNewFileWithoutTmpfile",
                 "SIGKILL before each step of a new file, without O_TMPFILE",
                 {false, false, false}),
      kill_sweep("TerminatedAtEachStepInPlace",
                 "SIGTERM before each step of a write in place (4000 bytes, an attribute)",
                 {true, true, true, "SIGTERM"}),
      kill_sweep("TerminatedAtEachStepReplaced", "SIGTERM before each step of a replacement",
                 {true, false, true, "SIGTERM"}),
      kill_sweep("TerminatedAtEachStepReplacedWithoutTmpfile",
                 "SIGTERM before each step of a replacement, without O_TMPFILE",
                 {true, false, false, "SIGTERM"}),
      full_file_system("FullFileSystemInPlace", true),
      full_file_system("FullFileSystemReplaced", false),
      temporary_named("TemporaryNamedAfterItsTarget", true),
      temporary_named("TemporaryNamedAfterItsTargetWithoutTmpfile", false),
  };
}

class WritesNoMoreThanAPlainWriteCould : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WritesNoMoreThanAPlainWriteCould, Row) {
  const WriteCase& c = GetParam();
  if (c.runs) {
    const std::string unjudged = c.runs();
    if (!unjudged.empty()) GTEST_SKIP() << unjudged;
    return;
  }
  TempDir dir;
  const odd::TidyAtEnd tidy(dir.path());
  WriteFile(dir.path() / "a.bmp", MakeBmp({}));
  WriteFile(dir.path() / "a.pal", Bytes(3000, 0xEE));
  const std::string missing = c.needs ? c.needs(dir.path()) : "";
  if (!missing.empty()) GTEST_SKIP() << missing;
  RunOptions options;
  options.cwd = dir.path();
  c.set_up(dir.path(), options);
  if (HasFatalFailure()) return;
  if (!options.wrapper.empty()) {
    // LeakSanitizer cannot work under ptrace (a sanitized build).
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env.push_back(
        {"ASAN_OPTIONS", (asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0"});
  }
  const RunResult r = RunSwatchgen(dir.path(), options.args.empty() ? "a.bmp\n" : "", options);
  const std::string unjudged = c.check(dir.path(), r);
  if (!unjudged.empty()) GTEST_SKIP() << unjudged;
}

INSTANTIATE_TEST_SUITE_P(SwatchgenRun, WritesNoMoreThanAPlainWriteCould,
                         ::testing::ValuesIn(PlainWriteCases()),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                           return info.param.id;
                         });

}  // namespace
