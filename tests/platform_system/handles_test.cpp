// The handle registry that every registry of the platform and the text layer
// uses: handles are positive 32-bit numbers tagged by registry, go stale when
// taken, and wrap round past the last serial without naming a live object.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "pf_handles.h"

namespace {

using pf::Handle;
using pf::HandleTag;

// Adds 100 strings and checks every handle: at least the first serial shifted past the tag bits,
// no more than INT32_MAX, the bitmap tag in its low bits, never seen before, and finding the
// string it was added with.
TEST(HandleRegistry, HandlesArePositiveTaggedAndDistinct) {
  pf::HandleRegistry<std::string> registry(HandleTag::kBitmap);
  std::set<Handle> seen;
  for (int i = 0; i < 100; ++i) {
    const Handle h = registry.Add(std::to_string(i));
    EXPECT_GE(h, pf::kFirstHandleSerial << pf::kHandleTagBits);
    EXPECT_LE(h, INT32_MAX);
    // The mask has only the low kHandleTagBits bits set, so the serial above them drops out and
    // the tag alone is compared.
    EXPECT_EQ(h & ((1 << pf::kHandleTagBits) - 1), static_cast<Handle>(HandleTag::kBitmap));
    EXPECT_TRUE(seen.insert(h).second) << h;
    ASSERT_NE(registry.Find(h), nullptr);
    EXPECT_EQ(*registry.Find(h), std::to_string(i));
  }
}

// Take hands the value back once; after that, Find and a second Take both treat the handle as
// unknown, and none of the next 100 Adds may reissue it.
TEST(HandleRegistry, TakenHandlesGoStaleAndAreNotHandedOutAgainSoon) {
  pf::HandleRegistry<int> registry(HandleTag::kWidget);
  const Handle first = registry.Add(7);
  EXPECT_EQ(registry.Take(first), 7);
  EXPECT_EQ(registry.Find(first), nullptr);
  EXPECT_EQ(registry.Take(first), std::nullopt);
  for (int i = 0; i < 100; ++i) EXPECT_NE(registry.Add(i), first);
}

// Each registry carries its own tag, so a handle from one is not found in the other.
TEST(HandleRegistry, OneRegistrysHandleNamesNothingInAnother) {
  pf::HandleRegistry<int> contexts(HandleTag::kDeviceContext);
  pf::HandleRegistry<int> fonts(HandleTag::kFont);
  const Handle context = contexts.Add(1);
  const Handle font = fonts.Add(2);
  EXPECT_NE(context, font);
  EXPECT_EQ(fonts.Find(context), nullptr);
  EXPECT_EQ(contexts.Find(font), nullptr);
  // Zero, negatives, small numbers, both neighbours of a live handle and the integer extremes must
  // all be rejected by Find and by Take, with no crash.
  for (Handle made_up : {Handle{0}, Handle{-1}, Handle{1}, Handle{255}, context + 1, context - 1,
                         Handle{INT32_MAX}, Handle{INTPTR_MIN}}) {
    EXPECT_EQ(contexts.Find(made_up), nullptr) << made_up;
    EXPECT_EQ(contexts.Take(made_up), std::nullopt) << made_up;
  }
}

TEST(HandleNumbering, WrapsToTheFirstSerialSkippingHandlesInUse) {
  // Numbering starts on the last serial, so the first Next uses it and the second has to wrap
  // round.
  pf::HandleNumbering numbering(HandleTag::kFont, pf::kEndHandleSerial - 1);
  const Handle tag = static_cast<Handle>(HandleTag::kFont);
  const Handle last = numbering.Next([](Handle) { return false; });
  EXPECT_EQ(last, ((pf::kEndHandleSerial - 1) << pf::kHandleTagBits) | tag);
  EXPECT_LE(last, INT32_MAX);
  const Handle first = (pf::kFirstHandleSerial << pf::kHandleTagBits) | tag;
  // The callback says which candidate handles are in use; here the first-serial handle is reported
  // busy, so the wrap skips to the serial after it.
  const Handle next = numbering.Next([&](Handle h) { return h == first; });
  EXPECT_EQ(next, ((pf::kFirstHandleSerial + 1) << pf::kHandleTagBits) | tag);
}

}  // namespace
