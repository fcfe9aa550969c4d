// The present's choice of stores (see zv_stores.h).
// SPDX-License-Identifier: Zlib
#include "zv_stores.h"

#include <algorithm>
#include <cstring>

namespace zv {

namespace {

// Within this, in thousandths, two frame times count as the same.
constexpr int64_t kSamePerMille = 30;
// A kind needs this many frames noted to be judged.
constexpr int kFewestFrames = 4;
// Trials in a row with too few (a program that presents now and then) before
// the conversion time alone decides.
constexpr int kMostTries = 3;

// Copies into a buffer sized for a whole trial's frames, so `count` must not pass kBlocks *
// kBlockFrames. An even count averages the middle pair: {3, 5, 8, 10} gives (5 + 8) / 2 = 6, with
// integer division.
int64_t Median(const int64_t* values, int count) {
  int64_t sorted[StoreChooser::kBlocks * StoreChooser::kBlockFrames];
  std::copy(values, values + count, sorted);
  std::sort(sorted, sorted + count);
  return count % 2 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2;
}

}  // namespace

// `warning` is emptied first, so a caller that finds it empty knows the value was unset, empty or
// one of the two exact, case-sensitive names.
std::optional<Stores> StoresFromSwitch(const char* value, std::string& warning) {
  warning.clear();
  if (!value || !*value) return std::nullopt;
  if (std::strcmp(value, "plain") == 0) return Stores::kPlain;
  if (std::strcmp(value, "stream") == 0) return Stores::kStream;
  warning = std::string("ZELV_PRESENT_STORES=") + value +
            " is neither plain nor stream: the stores are chosen by timing";
  return std::nullopt;
}

// Clears only the counts, not the sample arrays, and leaves `tries_` alone, so that short trials
// in a row add up towards kMostTries.
void StoreChooser::Restart() {
  frame_ = 0;
  counted_ = false;
  chosen_.reset();
  for (Samples& s : samples_) s.frames = s.converts = 0;
}

Stores StoreChooser::Begin(int width, int height, int scale, int64_t now_ns) {
  if (width != width_ || height != height_ || scale != scale_) {
    width_ = width, height_ = height, scale_ = scale;
    tries_ = 0;
    Restart();
  }
  if (forced_) return *forced_;
  // The frame that began last ends now.
  Samples& last = samples_[static_cast<int>(current_)];
  const int64_t frame = now_ns - begun_;
  // The span from the last Begin to this one is the previous frame's time, filed under the kind
  // that frame used. A negative span, or one longer than kLongestFrameNs, is not noted.
  if (counted_ && frame >= 0 && frame <= kLongestFrameNs) last.frame[last.frames++] = frame;
  counted_ = false;
  begun_ = now_ns;
  if (chosen_) return current_ = *chosen_;
  // Frames 0 to 3 settle with plain stores. Trials 0 to 127 form 16 blocks of 8, even blocks plain
  // and odd ones stream. For example, trial 9 is block 1, so it uses stream and is counted. The
  // first frame of each block is skipped, so each kind notes at most 56 frames, within its 64
  // slots.
  const int trial = frame_++ - kSettleFrames;
  if (trial >= kBlocks * kBlockFrames) {
    Decide();
    if (chosen_) return current_ = *chosen_;
    // Decide restarted the trial. This frame plays trial 0, plain and uncounted, so the next Begin
    // reaches trial 1 without settling again.
    frame_ = kSettleFrames + 1;
    return current_ = Stores::kPlain;
  }
  if (trial < 0) return current_ = Stores::kPlain;
  counted_ = trial % kBlockFrames != 0;
  return current_ = (trial / kBlockFrames) % 2 == 0 ? Stores::kPlain : Stores::kStream;
}

// Only frames Begin marked as counted are timed, and a negative span is dropped.
void StoreChooser::End(int64_t now_ns) {
  if (!counted_) return;
  Samples& s = samples_[static_cast<int>(current_)];
  const int64_t took = now_ns - begun_;
  if (took >= 0) s.convert[s.converts++] = took;
}

void StoreChooser::Decide() {
  const Samples& plain = samples_[static_cast<int>(Stores::kPlain)];
  const Samples& stream = samples_[static_cast<int>(Stores::kStream)];
  const bool enough = plain.frames >= kFewestFrames && stream.frames >= kFewestFrames;
  // `tries_` reaches 1, then 2, and restarts each time; on the third short trial it reaches
  // kMostTries and the conversion times decide.
  if (!enough && ++tries_ < kMostTries) {
    Restart();
    return;
  }
  if (enough) {
    const int64_t p = Median(plain.frame, plain.frames);
    const int64_t s = Median(stream.frame, stream.frames);
    const int64_t shorter = std::min(p, s), longer = std::max(p, s);
    // With medians of 16,000,000 and 16,300,000 ns, 300,000 * 1000 does not exceed 16,000,000 *
    // 30, so the two count as the same.
    if ((longer - shorter) * 1000 > shorter * kSamePerMille) {
      chosen_ = s < p ? Stores::kStream : Stores::kPlain;
      return;
    }
  }
  const bool timed = plain.converts > 0 && stream.converts > 0;
  // Plain wins when either kind has no conversion times and when the medians tie.
  chosen_ = timed && Median(stream.convert, stream.converts) < Median(plain.convert, plain.converts)
                ? Stores::kStream
                : Stores::kPlain;
}

std::optional<Stores> StoreChooser::Chosen() const {
  return forced_ ? forced_ : chosen_;
}

}  // namespace zv
