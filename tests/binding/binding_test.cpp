// The binding as a program meets it: the probe runs from a scratch folder
// that holds a copy of it, the platform library and, in some cases, a
// stand-in libzelv.so; LD_LIBRARY_PATH plays the system's library path,
// a folder that holds another stand-in under the soname only, as a system
// with the library's run-time package and not its development files does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct ProbeRun {
  int status = -1;
  std::string out;
  std::string err;
};

class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/binding-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    fs::copy_file(PROBE_PATH, folder_ / "probe");
    fs::copy_file(PLATFORM_LIBRARY, folder_ / fs::path(PLATFORM_LIBRARY).filename());
    fs::create_directory(folder_ / "system");
    fs::copy_file(TAGGED_22, folder_ / "system" / ZELV_SONAME);
    system_ = (folder_ / "system").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  void PutLibraryBesideProgram() { fs::copy_file(TAGGED_11, folder_ / "libzelv.so"); }

  // Runs the probe with `library_path` as LD_LIBRARY_PATH (empty: unset).
  ProbeRun Probe(const std::string& library_path, const std::string& mode = "memory") {
    const fs::path out = folder_ / "out.txt";
    const fs::path err = folder_ / "err.txt";
    // A probe that hangs (in the loader, say) fails instead of holding the suite.
    std::string command = "cd / && timeout 20 env -u LD_LIBRARY_PATH ";
    if (!library_path.empty()) command += "LD_LIBRARY_PATH='" + library_path + "' ";
    command += "'" + (folder_ / "probe").string() + "' " + mode + " >'" + out.string() + "' 2>'" +
               err.string() + "'";
    ProbeRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Read(out);
    run.err = Read(err);
    return run;
  }

  static std::string Read(const fs::path& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
      std::array<char, 512> buf{};
      size_t n;
      while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) text.append(buf.data(), n);
      std::fclose(f);
    }
    return text;
  }

  fs::path folder_;
  std::string system_;  // the system's library path
};

TEST_F(BindingTest, LoadsTheLibraryAtTheFirstCallOnly) {
  PutLibraryBesideProgram();
  const ProbeRun run = Probe("");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "before 0\nresult 11\nafter 1\n");
}

TEST_F(BindingTest, ProgramsFolderComesBeforeTheSystemPath) {
  PutLibraryBesideProgram();
  EXPECT_NE(Probe(system_).out.find("result 11\n"), std::string::npos);
}

// Only an ordinary file beside the program counts: a FIFO of that name
// would hold the loader for ever.
TEST_F(BindingTest, SystemPathServesWhenTheFolderHasNone) {
  for (const char* beside : {"nothing", "a FIFO", "a folder"}) {
    SCOPED_TRACE(beside);
    const fs::path local = folder_ / "libzelv.so";
    fs::remove(local);
    if (beside == std::string("a FIFO")) {
      ASSERT_EQ(mkfifo(local.c_str(), 0600), 0);
    }
    if (beside == std::string("a folder")) fs::create_directory(local);
    const ProbeRun run = Probe(system_);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("result 22\n"), std::string::npos);
  }
}

TEST_F(BindingTest, MissingLibraryStopsWithItsNameAndTheLoadersReason) {
  const ProbeRun run = Probe("");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "before 0\n");                       // nothing after the failed call
  EXPECT_EQ(run.err.rfind("probe: ", 0), 0u) << run.err;  // after the program's name
  EXPECT_NE(run.err.find("libzelv.so"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("cannot open shared object file"), std::string::npos) << run.err;
}

TEST_F(BindingTest, MissingRoutineStopsWithItsNameAndTheLoadersReason) {
  PutLibraryBesideProgram();
  const ProbeRun run = Probe("", "end");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ZVEnd"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("undefined symbol"), std::string::npos) << run.err;
}

}  // namespace
