// The present's choice of stores (zelv/zv_stores.h), fed made-up times: a
// window whose frames are shorter with one kind keeps that kind, a tie
// goes to the cheaper conversion, pauses do not count, a new picture size
// tries again, and the switch forces a kind or names nothing.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "zv_stores.h"

namespace {

using zv::StoreChooser;
using zv::Stores;

constexpr int64_t kMs = 1'000'000;

// A made-up program: each present of a picture of `width` pixels takes
// `convert[kind]` to convert and its frame `frame[kind]` in all; every
// `pause_every`-th frame (if set) waits a second more. Runs `frames`
// presents and returns the kinds it was given.
struct Program {
  int64_t frame[2] = {4 * kMs, 4 * kMs};
  int64_t convert[2] = {kMs, kMs};
  int pause_every = 0;
  int64_t now = 0;
  int count = 0;

  std::optional<Stores> Run(StoreChooser& chooser, int frames, int width = 640, int scale = 1) {
    for (int i = 0; i < frames; ++i) {
      const Stores kind = chooser.Begin(width, 480, scale, now);
      const int k = static_cast<int>(kind);
      chooser.End(now + convert[k]);
      now += frame[k];
      if (pause_every && ++count % pause_every == 0) now += 1000 * kMs;
    }
    return chooser.Chosen();
  }
};

// The presents until a kind is chosen: the trial's, and the one after it.
constexpr int kTrial =
    StoreChooser::kSettleFrames + StoreChooser::kBlocks * StoreChooser::kBlockFrames + 1;

TEST(StoreChoiceTest, TheKindWithShorterFramesIsKept) {
  struct Case {
    int64_t plain_frame, stream_frame;
    Stores want;
  };
  // The own-MIT-SHM measure (streaming about twice as fast), and the
  // machine where plain stores won by a quarter.
  for (const Case c :
       {Case{220'000, 120'000, Stores::kStream}, Case{500'000, 620'000, Stores::kPlain}}) {
    StoreChooser chooser;
    Program p;
    p.frame[0] = c.plain_frame;
    p.frame[1] = c.stream_frame;
    EXPECT_EQ(p.Run(chooser, kTrial - 1), std::nullopt) << "chosen before the trial ended";
    EXPECT_EQ(p.Run(chooser, 1), c.want);
    // Kept from then on.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(chooser.Begin(640, 480, 1, p.now += kMs), c.want);
  }
}

TEST(StoreChoiceTest, FramesPacedByATimerGoToTheCheaperConversion) {
  for (const Stores cheaper : {Stores::kPlain, Stores::kStream}) {
    StoreChooser chooser;
    Program p;  // every frame 4 ms, as a program that waits for its tick
    p.frame[static_cast<int>(cheaper)] = 4 * kMs - 50'000;  // within the noise
    p.convert[static_cast<int>(cheaper)] = kMs / 2;
    EXPECT_EQ(p.Run(chooser, kTrial), cheaper);
  }
}

// Pauses (a program that stops presenting for a while) are not frames: a
// second's pause in every few frames does not make its kind look slow.
TEST(StoreChoiceTest, PausesAreNotCountedAsFrames) {
  StoreChooser chooser;
  Program p;
  p.frame[0] = 300'000;
  p.frame[1] = 200'000;
  p.pause_every = 9;
  EXPECT_EQ(p.Run(chooser, kTrial), Stores::kStream);

  // Presents far apart all the time: trials again, then the conversion decides.
  StoreChooser seldom;
  Program q;
  q.pause_every = 1;
  q.convert[1] = kMs / 3;
  EXPECT_EQ(q.Run(seldom, kTrial), std::nullopt);
  EXPECT_EQ(q.Run(seldom, 3 * kTrial), Stores::kStream);
}

TEST(StoreChoiceTest, ANewPictureSizeOrFactorIsTriedAgain) {
  StoreChooser chooser;
  Program p;
  p.frame[0] = 200'000;
  p.frame[1] = 400'000;
  ASSERT_EQ(p.Run(chooser, kTrial), Stores::kPlain);
  // Full screen: streaming wins there.
  p.frame[0] = 900'000;
  p.frame[1] = 500'000;
  EXPECT_EQ(p.Run(chooser, 1, 640, 2), std::nullopt);
  EXPECT_EQ(p.Run(chooser, kTrial, 640, 2), Stores::kStream);
  // Another size at the same factor.
  EXPECT_EQ(p.Run(chooser, 1, 320, 2), std::nullopt);
}

TEST(StoreChoiceTest, TheSwitchForcesAKindOrIsIgnored) {
  struct Case {
    const char* value;
    std::optional<Stores> want;
    bool warned;
  };
  const Case cases[] = {{nullptr, std::nullopt, false},   {"", std::nullopt, false},
                        {"plain", Stores::kPlain, false}, {"stream", Stores::kStream, false},
                        {"Stream", std::nullopt, true},   {"nt", std::nullopt, true}};
  for (const Case& c : cases) {
    std::string warning = "stale";
    EXPECT_EQ(zv::StoresFromSwitch(c.value, warning), c.want) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(!warning.empty(), c.warned) << warning;
  }
  // Forced: every frame that kind, even where the other would be faster.
  for (const Stores kind : {Stores::kPlain, Stores::kStream}) {
    StoreChooser chooser(kind);
    Program p;
    p.frame[static_cast<int>(kind)] = 10 * kMs;
    for (int i = 0; i < 3 * kTrial; ++i) ASSERT_EQ(chooser.Begin(640, 480, 1, p.now += kMs), kind);
    EXPECT_EQ(chooser.Chosen(), kind);
  }
}

}  // namespace
