// Which stores the present writes its image with, chosen on the machine as
// the program runs: plain stores leave the image in the caches for the
// window system to read, streaming ones spare the caches lines that the X
// server reads on another core. Which is faster differs from CPU to CPU,
// so the first frames of a picture try both. Called by zv_present.cpp
// around each conversion.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zv_cpu.h"

namespace zv {

// ZELV_PRESENT_STORES: "plain" or "stream" forces that kind; unset or empty
// leaves the choice to the timing. Another value also leaves it, and says
// so in `warning` (empty otherwise).
std::optional<Stores> StoresFromSwitch(const char* value, std::string& warning);

// The trial: after a few frames to settle in, blocks of frames with each
// kind in turn; the time from one present to the next is noted for every
// frame but a block's first (its wait still covers the other kind's
// image). The kind with the shorter median frame wins; where the two lie
// within a few per cent (a program paced by a timer), the one whose
// conversion took less time. A new picture size or factor tries again.
class StoreChooser {
 public:
  static constexpr int kSettleFrames = 4;
  static constexpr int kBlockFrames = 8;
  static constexpr int kBlocks = 16;  // eight of each kind
  // Frames further apart than this are a pause, not a measure.
  static constexpr int64_t kLongestFrameNs = 250'000'000;

  explicit StoreChooser(std::optional<Stores> forced = std::nullopt) : forced_(forced) {}

  // The stores for a present of `width` x `height` pixels at `scale` (0 for
  // the nearest loop's sizes), its conversion starting at `now_ns`.
  Stores Begin(int width, int height, int scale, int64_t now_ns);
  // That present's conversion ended at `now_ns`.
  void End(int64_t now_ns);

  // The kind in force once chosen (or forced); nothing while trying.
  std::optional<Stores> Chosen() const;
  std::optional<Stores> Forced() const { return forced_; }

 private:
  struct Samples {
    int64_t frame[kBlocks * kBlockFrames / 2];
    int64_t convert[kBlocks * kBlockFrames / 2];
    int frames = 0, converts = 0;
  };
  void Restart();
  void Decide();

  std::optional<Stores> forced_;
  std::optional<Stores> chosen_;
  int width_ = -1, height_ = -1, scale_ = -1;
  int frame_ = 0;         // presents of this picture so far
  int tries_ = 0;         // trials that ended with too few frames noted
  bool counted_ = false;  // the present in progress is a trial frame to note
  Stores current_ = Stores::kPlain;
  int64_t begun_ = 0;  // when the present in progress began
  Samples samples_[kStoresCount];
};

}  // namespace zv
