// Results that explain themselves: a text for every code, and the detail of
// a failure on a file or the system's resources, kept per thread.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "zelv_fixture.h"

namespace {

using ErrorsTest = zelv_test::Headless;

TEST(ErrorStringTest, EveryCodeHasADistinctText) {
  const int32_t codes[] = {ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE,  ZV_ERR_BAD_ARGUMENT,
                           ZV_ERR_BAD_FILE,        ZV_ERR_BAD_BITMAP,   ZV_ERR_NO_MEMORY,
                           ZV_ERR_DISPLAY,         ZV_ERR_BUSY,         ZV_ERR_ALREADY_INITIALISED,
                           ZV_ERR_NO_KEY,          ZV_ERR_NOT_PREPARED, ZV_OK};
  const std::string unknown = ZVErrorString(-1000);
  std::set<std::string> seen;
  for (int32_t code : codes) {
    ASSERT_NE(ZVErrorString(code), nullptr) << code;
    const std::string text = ZVErrorString(code);
    EXPECT_FALSE(text.empty()) << code;
    EXPECT_NE(text, unknown) << code;
    EXPECT_TRUE(seen.insert(text).second) << code << " shares its text: " << text;
  }
  EXPECT_EQ(std::string(ZVErrorString(-12)), unknown);
  EXPECT_EQ(std::string(ZVErrorString(5)), ZVErrorString(ZV_OK));  // a count is a success
}

TEST_F(ErrorsTest, TheDetailStaysUntilTheNextFailureOrAClear) {
  ZVClearError();
  EXPECT_STREQ(ZVGetError(), "");
  ASSERT_EQ(ZVSetPalette("/nonexistent/test.pal"), ZV_ERR_BAD_FILE);
  EXPECT_STREQ(ZVGetError(), "/nonexistent/test.pal: No such file or directory");
  // A success, or a failure that leaves no detail, does not touch it.
  EXPECT_EQ(ZVCreateSurface(1, 8, 8), ZV_OK);
  EXPECT_EQ(ZVCreateSurface(0, 8, 8), ZV_ERR_BAD_SURFACE);
  EXPECT_STREQ(ZVGetError(), "/nonexistent/test.pal: No such file or directory");
  EXPECT_EQ(ZVClearError(), ZV_OK);
  EXPECT_STREQ(ZVGetError(), "");
}

TEST_F(ErrorsTest, EachThreadReadsItsOwnDetail) {
  ZVClearError();
  ASSERT_EQ(ZVSetPalette("/nonexistent/mine.pal"), ZV_ERR_BAD_FILE);
  std::string other_before, other_after;
  // One thread at a time calls the library: this one waits for the other.
  std::thread other([&] {
    other_before = ZVGetError();
    ZVSetPalette("/nonexistent/theirs.pal");
    other_after = ZVGetError();
  });
  other.join();
  EXPECT_EQ(other_before, "");
  EXPECT_EQ(other_after, "/nonexistent/theirs.pal: No such file or directory");
  EXPECT_STREQ(ZVGetError(), "/nonexistent/mine.pal: No such file or directory");
}

TEST_F(ErrorsTest, ASurfacePastTheBudgetSaysSo) {
  // 256 MiB each, never touched: the fourth passes 1 GiB with surface 0.
  int32_t result = ZV_OK;
  int32_t n = 1;
  for (; n <= 4 && result == ZV_OK; ++n) result = ZVCreateSurface(n, 16384, 16384);
  ASSERT_EQ(result, ZV_ERR_NO_MEMORY);
  const std::string detail = ZVGetError();
  EXPECT_EQ(detail.rfind("surface " + std::to_string(n - 1) + ": 16384 x 16384 pixels", 0), 0u)
      << detail;
}

}  // namespace
