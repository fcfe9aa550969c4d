// The stand-in libraries log what the binding calls, in order, with the
// data behind pointer arguments, and give the documented or scripted results.
// SPDX-License-Identifier: Zlib
#include "recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "zelv_binding.h"

namespace {

// Recorder state belongs to the whole process, so every test starts from Reset, which drops
// scripts, selections and the font numbering left by earlier tests.
class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { rec::Reset(); }
};

// The calls alternate between the two libraries, and the single log has to keep that interleaving.
// Negative arguments print as signed numbers, and 0xFFFFFF prints as 16777215.
TEST_F(RecorderTest, LogsBothLibrariesInCallOrder) {
  Zelv::ZVInit(2, 1234);
  Zgdi::SetBkMode(77, 2);
  Zelv::ZVBitBlt(0, -5, 6, 32, 32, 1, 32, 0, 0);
  Zelv::ZVRestore();
  Zgdi::SetTextColor(77, 0xFFFFFF);
  EXPECT_EQ(rec::Lines(), (std::vector<std::string>{
                              "ZVInit(2, 1234)",
                              "SetBkMode(77, 2)",
                              "ZVBitBlt(0, -5, 6, 32, 32, 1, 32, 0, 0)",
                              "ZVRestore()",
                              "SetTextColor(77, 16777215)",
                          }));
}

// Both libraries are used before the process's mapped files are read, and each must be mapped from
// the bin/recorded folder.
TEST_F(RecorderTest, StandInsComeFromTheProgramsFolder) {
  Zelv::ZVUpdate(0);
  Zgdi::DeleteObject(1);
  std::ifstream maps("/proc/self/maps");
  std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("/bin/recorded/libzelv.so"), std::string::npos);
  EXPECT_NE(text.find("/bin/recorded/libzgdi.so"), std::string::npos);
}

TEST_F(RecorderTest, CopiesWhatPointerArgumentsPointAt) {
  std::vector<ZVPaletteEntry> entries(256);
  for (int i = 0; i < 256; ++i) entries[i] = {uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), 9};
  // Only 254 of the 256 entries are passed, so the copy must stop at 254 × 4 bytes.
  Zelv::ZVSetPaletteEntries(entries.data(), 0, 254);
  Zelv::ZVSetPalette("/tmp/folder/test.pal");
  Zgdi::CreateFontA(20, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, "System");
  const char text[] = "12 FPS";
  Zgdi::TextOutA(5, 0, 20, text, 100);  // longer than the text: stops at its end
  Zgdi::TextOutA(5, 0, 20, text, 2);    // shorter: only that many bytes
  Zgdi::TextOutA(5, 0, 20, text, 0);
  // A null path gives empty data and sets the null_pointer flag instead of being read.
  Zelv::ZVSetPalette(nullptr);

  const auto log = rec::Log();
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[0].args, (std::vector<int64_t>{0, 254}));
  ASSERT_EQ(log[0].data.size(), 254u * 4);
  EXPECT_EQ(std::memcmp(log[0].data.data(), entries.data(), 254 * 4), 0);
  EXPECT_EQ(log[1].data, "/tmp/folder/test.pal");
  EXPECT_TRUE(log[1].args.empty());
  EXPECT_EQ(log[2].data, "System");
  EXPECT_EQ(log[2].args, (std::vector<int64_t>{20, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0}));
  EXPECT_EQ(log[3].data, "12 FPS");
  EXPECT_EQ(log[3].args, (std::vector<int64_t>{5, 0, 20, 100}));
  EXPECT_EQ(log[4].data, "12");
  EXPECT_EQ(log[5].data, "");
  EXPECT_TRUE(log[6].null_pointer);
  // The 1016 bytes are 254 entries of 4 bytes each.
  EXPECT_EQ(rec::ToString(log[0]), "ZVSetPaletteEntries(0, 254) [1016 bytes]");
  EXPECT_EQ(rec::ToString(log[3]), "TextOutA(5, 0, 20, 100) \"12 FPS\"");
}

TEST_F(RecorderTest, DefaultResults) {
  EXPECT_EQ(Zelv::ZVGetDC(0), rec::kDefaultDC);
  EXPECT_NE(Zelv::ZVGetDC(3), 0);
  const intptr_t f1 = Zgdi::CreateFontA(20, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, "a");
  const intptr_t f2 = Zgdi::CreateFontA(20, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, "b");
  EXPECT_NE(f1, 0);
  EXPECT_GT(f2, f1);
  // On dc 9 each SelectObject returns what the call before it put there, starting from kStockFont;
  // dc 8 has its own history.
  EXPECT_EQ(Zgdi::SelectObject(9, f1), rec::kStockFont);
  EXPECT_EQ(Zgdi::SelectObject(9, f2), f1);
  EXPECT_EQ(Zgdi::SelectObject(8, f2), rec::kStockFont);  // each dc on its own
  EXPECT_EQ(Zgdi::SelectObject(9, rec::kStockFont), f2);
  EXPECT_EQ(Zelv::ZVRestore(), 0);
  // Routines that return a pointer always give nullptr.
  EXPECT_EQ(Zelv::ZVGetPalettePtr(), nullptr);

  std::vector<ZVPaletteEntry> pal(256, ZVPaletteEntry{0, 0, 0, 0});
  Zelv::ZVGetPaletteEntries(pal.data(), 0, 256);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(pal[i].red, i);
    EXPECT_NE(pal[i].flags, 0);
    const ZVPaletteEntry expected = rec::PaletteEntryFor(i);
    EXPECT_EQ(std::memcmp(&pal[i], &expected, 4), 0);
  }
  std::vector<ZVPaletteEntry> untouched(4, ZVPaletteEntry{1, 2, 3, 4});
  // 254 + 4 runs past 256, so none of the four entries may be written.
  Zelv::ZVGetPaletteEntries(untouched.data(), 254, 4);  // past 255: left alone
  EXPECT_EQ(untouched[0].red, 1);
}

TEST_F(RecorderTest, ScriptedResultsComeFirstThenTheFixedOne) {
  rec::Script("ZVRestore", {3, 1});
  rec::SetResult("ZVRestore", -7);
  rec::SetResult("ZVGetDC", 0);
  rec::Script("CreateFontA", {0});
  EXPECT_EQ(Zelv::ZVRestore(), 3);
  EXPECT_EQ(Zelv::ZVRestore(), 1);
  EXPECT_EQ(Zelv::ZVRestore(), -7);
  EXPECT_EQ(Zelv::ZVRestore(), -7);
  EXPECT_EQ(Zelv::ZVGetDC(0), 0);
  EXPECT_EQ(Zgdi::CreateFontA(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "x"), 0);
  // The scripted 0 did not use up a font number, so the first unscripted call still gets
  // kFirstFont.
  EXPECT_EQ(Zgdi::CreateFontA(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "x"), rec::kFirstFont);

  // Reset drops the fixed -7 and the ZVGetDC 0, so the defaults come back, and the log holds only
  // the two calls made after it.
  rec::Reset();
  EXPECT_EQ(Zelv::ZVRestore(), 0);
  EXPECT_EQ(Zelv::ZVGetDC(1), rec::kDefaultDC + 1);
  EXPECT_TRUE(rec::Log().size() == 2);
}

// The hook runs once the call is already in the log, so the last entry of Log is the call the hook
// was given; calling Log inside the hook also shows the lock has been released.
TEST_F(RecorderTest, HookSeesEachCallAfterItIsLogged) {
  std::vector<std::string> seen;
  rec::SetHook([&](const rec::Call& call) {
    seen.push_back(call.name);
    EXPECT_EQ(rec::Log().back().name, call.name);
  });
  Zelv::ZVClear(0, 0, 0);
  Zelv::ZVUpdate(0);
  EXPECT_EQ(seen, (std::vector<std::string>{"ZVClear", "ZVUpdate"}));
  // Clear empties the log, so Calls finds nothing even for a routine that was just called.
  rec::Clear();
  EXPECT_TRUE(rec::Log().empty());
  EXPECT_EQ(rec::Calls("ZVUpdate").size(), 0u);
}

}  // namespace
