// Main run in a child of the test process with the program's folder given,
// for folders that a copied executable cannot live in.
// SPDX-License-Identifier: Zlib
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "palette_file.h"
#include "run_helpers.h"

namespace {

using namespace swatchgen_test;

// A status of -1 means the child did not exit normally; out and err hold its whole standard output
// and error text.
struct MainResult {
  int status = -1;
  std::string out, err;
};

// The child's standard input, output and error become files in a fresh temporary folder, so the
// parent reads everything once the child has ended.
MainResult RunMain(const std::string& program_folder, const std::string& input) {
  TempDir io("swatchgen-main");
  WriteFile(io.path() / "in", Bytes(input.begin(), input.end()));
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(open((io.path() / "in").c_str(), O_RDONLY), 0);
    dup2(open((io.path() / "out").c_str(), O_WRONLY | O_CREAT, 0600), 1);
    dup2(open((io.path() / "err").c_str(), O_WRONLY | O_CREAT, 0600), 2);
    // The offscreen Qt platform lets Main run without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int status = Module1::Main(program_folder);
    // _exit does not flush stdio buffers, so this flush is what gets buffered output into the
    // files.
    std::fflush(nullptr);
    _exit(status);
  }
  int wstatus = 0;
  // The parent must wait for the child to end before reading, or the files may be incomplete.
  waitpid(pid, &wstatus, 0);
  const Bytes out = ReadFile(io.path() / "out"), err = ReadFile(io.path() / "err");
  return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, std::string(out.begin(), out.end()),
          std::string(err.begin(), err.end())};
}

TEST(SwatchgenMain, ProgramFolderEndsInExactlyOneSlash) {
  const std::string prompt = "作成するファイルの名前を入れてください\r\n現在のパス--";
  // At the root, the folder already ends in its one slash.
  MainResult r = RunMain("/", "no-such-file.bmp\n");
  EXPECT_NE(r.err.find(prompt + "/\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "ファイル名 no-such-file.bmp のファイルが存在しません\n");
  EXPECT_EQ(r.status, 1);

  TempDir dir;
  WriteFile(dir.path() / "pic.bmp", MakeBmp({}));
  // Both spellings, with and without a trailing slash, must show the folder with exactly one slash
  // in the prompt.
  for (const std::string& folder : {dir.path().string(), dir.path().string() + "/"}) {
    r = RunMain(folder, "\n");
    EXPECT_NE(r.err.find(prompt + dir.path().string() + "/\n[pic.bmp] "), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "パレットファイル pic.pal を作成しました。\n");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(SwatchgenMain, UnreadableProgramFolderEndsInTheCatchAll) {
  TempDir dir;
  const std::string missing = dir.path().string() + "/gone";
  const MainResult r = RunMain(missing, "pic.bmp\n");
  // The message is the folder with its slash added, then the errno text for the missing folder.
  EXPECT_EQ(r.out, missing + "/: " + std::strerror(ENOENT) + "\n");
  EXPECT_EQ(r.status, 1);
  // The run ends before asking.
  EXPECT_EQ(r.err, "パレットファイル作成\n");
}

}  // namespace
