// Whole runs of the real swatchgen executable through its console dialogs:
// the prompt and default name, each refusal, the success message, the bytes
// written and how the palette file replaces an old one.
// SPDX-License-Identifier: Zlib
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>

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

}  // namespace odd

// What a hostile folder, an odd file system or a long list of names must not
// make the program do: it changes exactly what a plain open(O_WRONLY |
// O_CREAT) and write by the same user could change, leaves no temporary file
// behind, scales with the number of names and shows no raw byte that a
// terminal could take for a control. Each case runs the program on operands
// in a fresh folder (its working folder), with the old palette file a.pal
// (3000 bytes of 0xEE) beside a.bmp unless it says otherwise.
TEST(SwatchgenRun, WritesNoMoreThanAPlainWriteCould) {
  using odd::Failed;
  struct Case {
    std::string name;
    // Why the case cannot run here; empty when it can.
    std::function<std::string(const fs::path& dir)> needs;
    std::function<void(const fs::path& dir, RunOptions& options)> set_up;
    // Checks the run; returns why it could not be judged (empty when it was).
    std::function<std::string(const fs::path& dir, const RunResult& r)> check;
  };
  const Bytes old(3000, 0xEE);
  const Bytes fresh = ExpectedPaletteFile(MakeBmp({}));
  const std::string n250(246, 'n'), m250(246, 'm');
  std::string acl_before;
  auto untouched = [&](const fs::path& dir) {
    EXPECT_EQ(odd::Contents(dir / "a.pal"), old);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"a.bmp", "a.pal"}));
  };
  auto killed_cleanly = [&](const fs::path& dir, const RunResult& r) {
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "");
    untouched(dir);
    return std::string();
  };
  // A run of a.bmp that `signal` ends once the new bytes are on disk.
  auto killed_after_fsync = [&](const char* signal, bool tmpfile) {
    return Case{std::string("6: ") + signal + " once the new bytes are on disk" +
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
  auto long_names = [&](bool tmpfile) {
    return Case{std::string("5: names of 250 bytes, one replacing an old file") +
                    (tmpfile ? "" : ", without O_TMPFILE"),
                nullptr,
                [&, tmpfile](const fs::path& dir, RunOptions& options) {
                  fs::remove(dir / "a.pal");
                  fs::rename(dir / "a.bmp", dir / (n250 + ".bmp"));
                  WriteFile(dir / (n250 + ".pal"), old);
                  WriteFile(dir / (m250 + ".bmp"), MakeBmp({}));
                  options.args = {n250 + ".bmp", m250 + ".bmp"};
                  if (!tmpfile) options.env = {{"ZELV_NO_TMPFILE", "1"}};
                },
                [&](const fs::path& dir, const RunResult& r) {
                  EXPECT_EQ(r.status, 0) << r.err;
                  EXPECT_EQ(odd::Contents(dir / (n250 + ".pal")), fresh);
                  EXPECT_EQ(odd::Contents(dir / (m250 + ".pal")), fresh);
                  EXPECT_EQ(Listing(dir).size(), 4u);
                  return std::string();
                }};
  };

  const Case cases[] = {
      {"1: another's link in a sticky folder, to a root-only file",
       [](const fs::path&) -> std::string {
         if (!SecondUser()) return "needs root and the user nobody";
         if (odd::Output("cat /proc/sys/fs/protected_symlinks") != "1\n") {
           return "needs fs.protected_symlinks=1";
         }
         return "";
       },
       [&](const fs::path& dir, RunOptions& options) {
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
       [&](const fs::path& dir, const RunResult& r) {
         // As `echo x > a.pal` is refused.
         EXPECT_EQ(r.err, Failed("a.pal", EACCES));
         EXPECT_EQ(r.status, 1);
         EXPECT_EQ(odd::Contents(dir / "private" / "secret"), old);
         EXPECT_TRUE(fs::is_symlink(dir / "a.pal"));
         return std::string();
       }},
      {"1: a link on a mount that follows none", [](const fs::path&) { return odd::NeedsRoot(); },
       [&](const fs::path& dir, RunOptions& options) {
         fs::create_directory(dir / "private");
         WriteFile(dir / "private" / "secret", old);
         fs::remove(dir / "a.pal");
         fs::create_symlink("private/secret", dir / "a.pal");
         options.nosymfollow = dir;
         options.args = {"a.bmp"};
       },
       [&](const fs::path& dir, const RunResult& r) {
         if (r.status == kNoMountNamespace) return std::string("cannot mount with nosymfollow");
         EXPECT_EQ(r.err, Failed("a.pal", ELOOP));
         EXPECT_EQ(r.status, 1);
         EXPECT_EQ(odd::Contents(dir / "private" / "secret"), old);
         return std::string();
       }},
      {"2: a file-size limit below the write, file written in place", nullptr,
       [&](const fs::path& dir, RunOptions& options) {
         WriteFile(dir / "a.pal", Bytes(2048, 0xEE));
         fs::create_hard_link(dir / "a.pal", dir / "b.pal");
         options.file_size_limit = 1024;
         options.args = {"a.bmp"};
       },
       [&](const fs::path& dir, const RunResult& r) {
         EXPECT_EQ(r.err, Failed("a.pal", EFBIG));
         EXPECT_EQ(r.status, 1);
         EXPECT_EQ(odd::Contents(dir / "a.pal"), Bytes(2048, 0xEE));
         return std::string();
       }},
      {"3: an ACL and an extended attribute stay",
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
       [&](const fs::path& dir, RunOptions& options) {
         chmod((dir / "a.pal").c_str(), 0640);
         ASSERT_EQ(
             std::system(("setfacl -m u:65534:rw '" + (dir / "a.pal").string() + "'").c_str()), 0);
         ASSERT_EQ(setxattr((dir / "a.pal").c_str(), "user.note", "kept", 4, 0), 0);
         acl_before = odd::Acl(dir / "a.pal");
         ASSERT_NE(acl_before.find("mask::rw-"), std::string::npos) << acl_before;
         options.args = {"a.bmp"};
       },
       [&](const fs::path& dir, const RunResult& r) {
         EXPECT_EQ(r.status, 0) << r.err;
         EXPECT_EQ(odd::Contents(dir / "a.pal"), fresh);
         // The group's entry stays r--: no mask copied into the group bits.
         EXPECT_EQ(odd::Acl(dir / "a.pal"), acl_before);
         EXPECT_EQ(odd::Note(dir / "a.pal"), "kept");
         return std::string();
       }},
      {"4: a new file gets what the folder's default ACL gives a plain create",
       [](const fs::path& dir) -> std::string {
         const std::string tools = odd::NeedsTools({"setfacl", "getfacl"});
         if (!tools.empty()) return tools;
         return std::system(("setfacl -d -m u:65534:rw '" + dir.string() + "'").c_str()) == 0
                    ? ""
                    : "needs a file system with ACLs";
       },
       [&](const fs::path& dir, RunOptions& options) {
         fs::remove(dir / "a.pal");
         ASSERT_EQ(std::system(("setfacl -d -m u:65534:rw '" + dir.string() + "'").c_str()), 0);
         options.args = {"a.bmp"};
       },
       [&](const fs::path& dir, const RunResult& r) {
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
      long_names(true),
      long_names(false),
      killed_after_fsync("SIGTERM", true),
      killed_after_fsync("SIGTERM", false),
      killed_after_fsync("SIGINT", false),
      {"6: SIGTERM in the dialog's run, without O_TMPFILE",
       [](const fs::path&) { return odd::NeedsStrace(); },
       [&](const fs::path&, RunOptions& options) {
         // The platform's own handler then ends the run: no message box.
         options.wrapper = odd::SignalAfterFsync("SIGTERM");
         options.env = {{"ZELV_NO_TMPFILE", "1"}};
       },
       [&](const fs::path& dir, const RunResult& r) {
         EXPECT_EQ(r.status, 1);
         EXPECT_EQ(r.out, "");
         EXPECT_EQ(odd::Contents(dir / "a.pal"), old);
         EXPECT_EQ(Listing(dir), (std::vector<std::string>{"a.bmp", "a.pal"}));
         return std::string();
       }},
      {"7: 200 names and a pattern read the folder once",
       [](const fs::path&) { return odd::NeedsStrace(); },
       [&](const fs::path& dir, RunOptions& options) {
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
       [&](const fs::path& dir, const RunResult& r) {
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
      {"8: invalid UTF-8 in a name is escaped, valid UTF-8 is not", nullptr,
       [&](const fs::path&, RunOptions& options) {
         options.args = {
             "a\x9b"
             "6n.bmp",
             "\xe6\x97.bmp", "\xed\xa0\x80.bmp", "日本\xc3\xa9.bmp"};
       },
       [&](const fs::path& dir, const RunResult& r) {
         auto missing = [](const std::string& name) {
           return "swatchgen: ファイル名 " + name + " のファイルが存在しません\n";
         };
         EXPECT_EQ(r.err, missing("a\\x9b6n.bmp") + missing("\\xe6\\x97.bmp") +
                              missing("\\xed\\xa0\\x80.bmp") + missing("日本é.bmp"));
         EXPECT_EQ(r.status, 1);
         untouched(dir);
         return std::string();
       }},
  };

  std::vector<std::string> skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir.path() / "a.bmp", MakeBmp({}));
    WriteFile(dir.path() / "a.pal", old);
    const std::string missing = c.needs ? c.needs(dir.path()) : "";
    if (!missing.empty()) {
      skipped.push_back(std::string(c.name) + " (" + missing + ")");
      continue;
    }
    RunOptions options;
    options.cwd = dir.path();
    c.set_up(dir.path(), options);
    if (!options.wrapper.empty()) {
      // LeakSanitizer cannot work under ptrace (a sanitized build).
      const char* asan = std::getenv("ASAN_OPTIONS");
      options.env.push_back(
          {"ASAN_OPTIONS", (asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0"});
    }
    const RunResult r = RunSwatchgen(dir.path(), options.args.empty() ? "a.bmp\n" : "", options);
    const std::string unjudged = c.check(dir.path(), r);
    if (!unjudged.empty()) skipped.push_back(std::string(c.name) + " (" + unjudged + ")");
  }
  if (!skipped.empty()) {
    std::string list;
    for (const std::string& s : skipped) list += "\n  " + s;
    GTEST_SKIP() << skipped.size() << " cases could not run here:" << list;
  }
}

}  // namespace
