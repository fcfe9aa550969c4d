// The input box and the message box on the console, as they run without a
// display: each case runs in a child process with its own standard streams.
// SPDX-License-Identifier: Zlib
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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
    alarm(20);  // a dialog that hangs ends the child by signal, failing the test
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

// The console takes at most 4096 bytes (the longest path) as an answer;
// more, even endless, is Cancel with a message that names the bound.
TEST(ConsoleInputBox, AnswerIsBounded) {
  struct Case {
    std::string input;
    std::string answer;
  };
  const Case cases[] = {
      {std::string(4096, 'a') + "\n", std::string(4096, 'a')},
      {std::string(4096, 'a') + "\r\n", std::string(4096, 'a')},
      {std::string(4097, 'a') + "\n", ""},
      {std::string(1 << 20, 'a'), ""},
  };
  for (const Case& c : cases) {
    std::string answer;
    const Streams s = RunConsole(
        c.input, [] { return pf::InputBox("p", "t", "d"); }, &answer);
    EXPECT_EQ(answer, c.answer) << c.input.size();
    EXPECT_EQ(s.err.find("4096 bytes") != std::string::npos, c.answer.empty()) << s.err;
  }
}

// Control characters from file names never reach the terminal raw; the
// prompt keeps its "\r\n" line breaks.
TEST(ConsoleDialogs, ControlCharactersAreShownEscaped) {
  const Streams box = RunConsole(
      "",
      [] {
        pf::MsgBox("a\x1b[31mb\nc\rd\te\x7f\xc2\x9b 絵", "t\x1b");
        return std::string();
      },
      nullptr);
  EXPECT_EQ(box.out, "a\\x1b[31mb\\nc\\rd\\te\\x7f\\xc2\\x9b 絵\n");
  EXPECT_EQ(box.err, "t\\x1b\n");
  const Streams input = RunConsole(
      "\n", [] { return pf::InputBox("p1\r\np2\x1b\n", "t\n", "d\x1b"); }, nullptr);
  EXPECT_EQ(input.err, "t\\n\np1\r\np2\\x1b\\n\n[d\\x1b] \n");
}

// MsgBox says whether the report reached standard output.
TEST(ConsoleMsgBox, ReportThatCannotBeWrittenIsNotShown) {
  struct Case {
    const char* what;
    int (*setup)();  // arranges standard output; returns 0 on success
    const char* shown;
  };
  const Case cases[] = {
      {"a file", [] { return 0; }, "true"},
      {"closed", [] { return close(1); }, "false"},
      {"full", [] { return dup2(open("/dev/full", O_WRONLY), 1) == 1 ? 0 : -1; }, "false"},
  };
  for (const Case& c : cases) {
    std::string shown;
    RunConsole(
        "",
        [&c] {
          if (c.setup() != 0) return std::string("setup failed");
          return std::string(pf::MsgBox("report", "t") ? "true" : "false");
        },
        &shown);
    EXPECT_EQ(shown, c.shown) << c.what;
  }
}

// After SIGTERM or SIGINT no dialog opens: the input box gives Cancel at
// once, even with an answer waiting, and the message box shows nothing.
TEST(ConsoleDialogs, NoDialogAfterATerminationSignal) {
  for (int sig : {SIGTERM, SIGINT}) {
    std::string result;
    const Streams s = RunConsole(
        "first\nsecond\n",
        [sig] {
          std::string seen = pf::InputBox("p", "t", "d");
          std::raise(sig);
          seen += "|" + pf::InputBox("p", "t", "d");
          seen += pf::MsgBox("report", "t") ? "|shown" : "|not shown";
          return seen;
        },
        &result);
    EXPECT_EQ(result, "first||not shown") << sig;
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(s.err, "t\np\n[d] \n") << sig;
  }
}

}  // namespace
