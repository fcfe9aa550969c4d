// SIGTERM and SIGINT close the program's forms as the Close command does;
// a second signal that finds no event loop running ends the process.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pf_window.h"
#include "test_forms.h"

extern char** environ;

namespace {

using pf_test::RecordingForm;

TEST(Signals, TerminationSignalsUnloadEveryForm) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    RecordingForm a, b;
    a.Show();
    b.Show();
    ASSERT_EQ(std::raise(sig), 0);
    // The handler only notes the signal; the forms close in the yield.
    EXPECT_TRUE(a.Loaded());
    EXPECT_TRUE(pf_test::YieldUntil([] { return pf::DoEvents() == 0; }));
    EXPECT_EQ(a.unloads, 1);
    EXPECT_EQ(b.unloads, 1);
  }
}

TEST(Signals, UnansweredSignalThenASecondEndsTheProcess) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // No event loop runs here: the first signal waits, the second ends us.
    std::raise(SIGTERM);
    std::raise(SIGTERM);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  // The child's first signal went into the pipe it shares with us; let it
  // find no form here rather than in a later test.
  pf::DoEvents();
}

// Runs only as the child of the next test: a program's main() in small, with
// a form shown and the event loop running until the form is closed.
class ReadyTimer : public pf::Timer {
 public:
  explicit ReadyTimer(pf::Form& form) : pf::Timer(form, 10, true) {}

 protected:
  void OnTimer() override {
    SetEnabled(false);
    std::printf("ready\n");
    std::fflush(stdout);
  }
};

class ReportingForm : public pf::Form {
 protected:
  void OnUnload(int16_t&) override {
    std::printf("unloaded\n");
    std::fflush(stdout);
  }
};

TEST(SignalsChild, RunUntilClosed) {
  if (!std::getenv("PF_SIGNAL_CHILD")) GTEST_SKIP() << "runs as a child of SigtermEndsRun";
  ReportingForm form;
  ReadyTimer timer(form);
  form.Show();
  std::exit(pf::Run() == 0 && !form.Loaded() ? 0 : 5);
}

TEST(Signals, SigtermEndsRunThroughTheFormsUnloadWithStatusZero) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=SignalsChild.RunUntilClosed";
  char* argv[] = {self.data(), filter.data(), nullptr};
  std::vector<char*> env;
  std::string child_flag = "PF_SIGNAL_CHILD=1";
  env.push_back(child_flag.data());
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(nullptr);
  pid_t child = -1;
  ASSERT_EQ(posix_spawn(&child, self.c_str(), &actions, nullptr, argv, env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);

  FILE* from_child = fdopen(out[0], "r");
  ASSERT_NE(from_child, nullptr);
  std::string lines;
  char line[256];
  while (lines.find("ready") == std::string::npos && std::fgets(line, sizeof line, from_child)) {
    lines += line;
  }
  ASSERT_NE(lines.find("ready"), std::string::npos) << lines;
  ASSERT_EQ(kill(child, SIGTERM), 0);
  while (std::fgets(line, sizeof line, from_child)) lines += line;
  std::fclose(from_child);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(lines.find("unloaded"), std::string::npos) << lines;
}

}  // namespace
