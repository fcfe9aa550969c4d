// The handle registry that every registry of the platform and the text layer
// uses: handles are positive 32-bit numbers tagged by registry, go stale when
// taken, and wrap round past the last serial without naming a live object.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "sh_handles.h"

namespace {

using sh::Handle;
using sh::HandleTag;

// Adds 100 strings and checks each handle: it must be at least the first serial shifted past the
// tag bits, within INT32_MAX, carry the bitmap tag in its low bits, be new, and find its string.
TEST(HandleRegistry, HandlesArePositiveTaggedAndDistinct) {
  sh::HandleRegistry<std::string> registry(HandleTag::kBitmap);
  std::set<Handle> seen;
  for (int i = 0; i < 100; ++i) {
    const Handle h = registry.Add(std::to_string(i));
    EXPECT_GE(h, sh::kFirstHandleSerial << sh::kHandleTagBits);
    EXPECT_LE(h, INT32_MAX);
    // Masking with (1 << kHandleTagBits) - 1 drops the serial and leaves only the tag to compare.
    EXPECT_EQ(h & ((1 << sh::kHandleTagBits) - 1), static_cast<Handle>(HandleTag::kBitmap));
    EXPECT_TRUE(seen.insert(h).second) << h;
    ASSERT_NE(registry.Find(h), nullptr);
    EXPECT_EQ(*registry.Find(h), std::to_string(i));
  }
}

// After Take, the handle is stale for Find and for a second Take, and the next 100 Adds must all
// give other numbers.
TEST(HandleRegistry, TakenHandlesGoStaleAndAreNotHandedOutAgainSoon) {
  sh::HandleRegistry<int> registry(HandleTag::kWidget);
  const Handle first = registry.Add(7);
  EXPECT_EQ(registry.Take(first), 7);
  EXPECT_EQ(registry.Find(first), nullptr);
  EXPECT_EQ(registry.Take(first), std::nullopt);
  for (int i = 0; i < 100; ++i) EXPECT_NE(registry.Add(i), first);
}

// Because the tags differ, handles from the two registries differ, and neither registry finds the
// other's handle.
TEST(HandleRegistry, OneRegistrysHandleNamesNothingInAnother) {
  sh::HandleRegistry<int> contexts(HandleTag::kDeviceContext);
  sh::HandleRegistry<int> fonts(HandleTag::kFont);
  const Handle context = contexts.Add(1);
  const Handle font = fonts.Add(2);
  EXPECT_NE(context, font);
  EXPECT_EQ(fonts.Find(context), nullptr);
  EXPECT_EQ(contexts.Find(font), nullptr);
  // Made-up values, including zero, negatives, the neighbours of a live handle and the integer
  // extremes, must be rejected without a crash.
  for (Handle made_up : {Handle{0}, Handle{-1}, Handle{1}, Handle{255}, context + 1, context - 1,
                         Handle{INT32_MAX}, Handle{INTPTR_MIN}}) {
    EXPECT_EQ(contexts.Find(made_up), nullptr) << made_up;
    EXPECT_EQ(contexts.Take(made_up), std::nullopt) << made_up;
  }
}

TEST(HandleNumbering, WrapsToTheFirstSerialSkippingHandlesInUse) {
  // Starting on the last serial makes the second Next wrap round to the start.
  sh::HandleNumbering numbering(HandleTag::kFont, sh::kEndHandleSerial - 1);
  const Handle tag = static_cast<Handle>(HandleTag::kFont);
  const Handle last = numbering.Next([](Handle) { return false; });
  EXPECT_EQ(last, ((sh::kEndHandleSerial - 1) << sh::kHandleTagBits) | tag);
  EXPECT_LE(last, INT32_MAX);
  const Handle first = (sh::kFirstHandleSerial << sh::kHandleTagBits) | tag;
  // Only the first-serial handle is reported in use, so after the wrap Next moves on to the serial
  // after it.
  const Handle next = numbering.Next([&](Handle h) { return h == first; });
  EXPECT_EQ(next, ((sh::kFirstHandleSerial + 1) << sh::kHandleTagBits) | tag);
}

}  // namespace
