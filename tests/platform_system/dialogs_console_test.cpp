// The input box and the message box on the console, as they run without a
// display: each case runs in a child process with its own standard streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "pf_dialogs.h"

namespace {

namespace fs = std::filesystem;

struct Streams {
  std::string out, err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Runs `body` in a child with `input` on stdin; what it returns goes to a
// file, read back as `result`.
Streams RunConsole(const std::string& input, const std::function<std::string()>& body,
                   std::string* result) {
  std::string dir_pattern = (fs::temp_directory_path() / "pfdlg.XXXXXX").string();
  const fs::path dir = mkdtemp(dir_pattern.data());
  std::ofstream(dir / "in", std::ios::binary) << input;
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open((dir / "in").c_str(), O_RDONLY);
    const int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT, 0600);
    const int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string answer = body();
    std::ofstream(dir / "result", std::ios::binary) << answer;
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Streams s{Slurp(dir / "out"), Slurp(dir / "err")};
  if (result) *result = Slurp(dir / "result");
  fs::remove_all(dir);
  return s;
}

TEST(ConsoleInputBox, AnswerDefaultAndCancel) {
  struct Case {
    std::string input;
    std::string answer;
  };
  const Case cases[] = {
      {"typed.bmp\n", "typed.bmp"},
      {"  spaced  \n", "  spaced  "},  // as typed, not trimmed
      {"crlf.bmp\r\n", "crlf.bmp"},
      {"no-newline.bmp", "no-newline.bmp"},
      {"\n", "default.bmp"},  // an empty line accepts the default
      {"", ""},               // end of input is Cancel
      {"first\nsecond\n", "first"},
      {"絵.bmp\n", "絵.bmp"},
  };
  for (const Case& c : cases) {
    std::string answer;
    const Streams s = RunConsole(
        c.input, [] { return pf::InputBox("line one\r\nline two", "題名", "default.bmp"); },
        &answer);
    EXPECT_EQ(answer, c.answer) << c.input;
    EXPECT_EQ(s.out, "");
    // Title, prompt and default text on stderr; a piped answer gets its own
    // line ending there.
    EXPECT_EQ(s.err, "題名\nline one\r\nline two\n[default.bmp] \n") << c.input;
  }
}

TEST(ConsoleMsgBox, TextAsOneLineOnStdout) {
  const Streams s = RunConsole(
      "",
      [] {
        pf::MsgBox("パレットファイル test.pal を作成しました。", "パレットファイル作成");
        return std::string();
      },
      nullptr);
  EXPECT_EQ(s.out, "パレットファイル test.pal を作成しました。\n");
  EXPECT_EQ(s.err, "パレットファイル作成\n");
}

}  // namespace
