// The palette in force: the default palette, palette files and their
// refusals, entries in and out, colour matching, key -1 and presenting
// through the palette.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zelv_fixture.h"

namespace {

using zelv_test::Headless;
using zelv_test::Paint;
using zelv_test::Pixels;

using PaletteTest = Headless;

// Reads all 256 entries of the palette in force. A short count only marks the test failed, and the
// vector is returned either way so the caller can go on comparing.
std::vector<ZVPaletteEntry> Palette() {
  std::vector<ZVPaletteEntry> p(256);
  EXPECT_EQ(ZVGetPaletteEntries(p.data(), 0, 256), 256);
  return p;
}

// Flags are compared too, so an entry whose flags alone differ counts as changed.
bool Same(const ZVPaletteEntry& a, const ZVPaletteEntry& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.flags == b.flags;
}

// Both vectors must hold at least 256 entries; every vector compared here comes from Palette(),
// which makes 256.
bool SamePalette(const std::vector<ZVPaletteEntry>& a, const std::vector<ZVPaletteEntry>& b) {
  for (int i = 0; i < 256; ++i) {
    if (!Same(a[i], b[i])) return false;
  }
  return true;
}

// A palette file image: entry i is (i, 255 - i, i / 2) as red, green, blue.
std::vector<uint8_t> PaletteFile() {
  // Each colour is 0x00RRGGBB, so entry 200 becomes (200, 55, 100). The 16 x 16 pixels run 0 to
  // 255 once, one for each table entry.
  std::vector<uint32_t> colors(256);
  for (uint32_t i = 0; i < 256; ++i) colors[i] = (i << 16) | ((255 - i) << 8) | (i / 2);
  std::vector<uint8_t> pixels(256);
  for (int i = 0; i < 256; ++i) pixels[i] = static_cast<uint8_t>(i);
  return zelv_test::Bmp8(16, 16, colors, pixels);
}

// Parent folders are made first so that names such as "pal/x.pal" work. Truncation means a later
// write under the same name replaces the earlier bytes.
std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

TEST_F(PaletteTest, DefaultPaletteIsTheDocumentedOne) {
  const auto p = Palette();
  EXPECT_TRUE(Same(p[0], {0, 0, 0, 0}));
  EXPECT_TRUE(Same(p[7], {192, 192, 192, 0}));
  EXPECT_TRUE(Same(p[13], {255, 0, 255, 0}));
  EXPECT_TRUE(Same(p[15], {255, 255, 255, 0}));
  // Index 67 is the cube's (1, 2, 3). The 16 system colours come first, then 36 entries for each
  // red step and 6 for each green step, and each step is worth 51, so the levels are 51, 102 and
  // 153.
  EXPECT_TRUE(Same(p[16 + 36 * 1 + 6 * 2 + 3], {51, 102, 153, 0}));
  EXPECT_TRUE(Same(p[231], {255, 255, 255, 0}));
  // The grey ramp after the cube starts at 8 and climbs 10 an entry, so entry 255, 23 steps on, is
  // 8 + 230 = 238.
  EXPECT_TRUE(Same(p[232], {8, 8, 8, 0}));
  EXPECT_TRUE(Same(p[255], {238, 238, 238, 0}));
  // Back buffer starts cleared to index 0.
  EXPECT_EQ(Pixels(0), std::vector<uint8_t>(640 * 480, 0));
}

TEST_F(PaletteTest, PaletteFileEntriesComeFromBytes54To1077WhateverTheHeaderSays) {
  std::vector<uint8_t> file = PaletteFile();
  // Offset 14 holds the info header's size and offset 46 its colours-used count. Neither may move
  // where the 256 entries are read from.
  zelv_test::Put32(file, 14, 12);  // header size of an old-style header
  zelv_test::Put32(file, 46, 16);  // colours used: 16
  // 1078 bytes are the 14-byte file header, a 40-byte info header and 256 four-byte entries. That
  // much is enough for the loader.
  file.resize(1078);               // no pixel rows at all
  ASSERT_EQ(ZVSetPalette(WriteFile("pal/odd.pal", file).c_str()), ZV_OK);
  const auto p = Palette();
  for (int i = 0; i < 256; ++i) {
    ASSERT_TRUE(Same(p[i], {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                            static_cast<uint8_t>(i / 2), 0}))
        << i;
  }
}

TEST_F(PaletteTest, PaletteFileWithAUtf8PathLoads) {
  const std::string path = WriteFile("パレット/テスト.pal", PaletteFile());
  ASSERT_EQ(ZVSetPalette(path.c_str()), ZV_OK);
  // In the default palette entry 200 is cube entry 184, red step 184 / 36 = 5, so red 255; a red
  // of 200 shows the file was loaded.
  EXPECT_EQ(Palette()[200].red, 200);
}

// Each refusal also says why, for ZVGetError: the path and the reason.
TEST_F(PaletteTest, RefusedPaletteFilesLeaveThePaletteUnchangedAndSayWhy) {
  std::vector<uint8_t> good = PaletteFile();
  // One byte short of 1078, the smallest size accepted.
  std::vector<uint8_t> short_file(good.begin(), good.begin() + 1077);
  std::vector<uint8_t> not_bm = good;
  not_bm[1] = 'A';
  std::vector<uint8_t> bits24 = good;
  zelv_test::Put16(bits24, 28, 24);
  std::vector<uint8_t> bits_high_byte = good;
  // 0x108 is 264. Its low byte alone would read as 8, so this case is refused only if the whole
  // 16-bit depth field at offset 28 is read.
  zelv_test::Put16(bits_high_byte, 28, 0x108);
  struct Case {
    const char* what;
    std::string path;
    std::string why;  // what ZVGetError says after the path and ": "
  };
  // A folder named like a palette file.
  std::filesystem::create_directories(std::filesystem::path(testing::TempDir()) / "pal/dir.pal");
  // A FIFO that already holds a whole palette file: reading it would work,
  // but opening one without a writer would wait for ever.
  const std::string fifo = (std::filesystem::path(testing::TempDir()) / "pal/fifo.pal").string();
  // Removes a FIFO left by an earlier run, because mkfifo fails on a name that already exists.
  unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opened for both reading and writing without blocking, the descriptor serves as the FIFO's
  // writer, so the open does not wait and the write below can fill the pipe.
  const int fifo_writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fifo_writer, 0);
  // With the whole good file waiting in the pipe, the refusal can only come from the file's type,
  // not from a lack of bytes.
  ASSERT_EQ(write(fifo_writer, good.data(), good.size()), static_cast<ssize_t>(good.size()));
  const Case cases[] = {
      {"missing", (std::filesystem::path(testing::TempDir()) / "pal/none.pal").string(),
       "No such file or directory"},
      {"empty", WriteFile("pal/empty.pal", {}), "not a BMP file"},
      {"1077 bytes", WriteFile("pal/short.pal", short_file),
       "too short for a palette (1077 of 1078 bytes)"},
      {"not BM", WriteFile("pal/notbm.pal", not_bm), "not a BMP file"},
      {"24 bits", WriteFile("pal/24.pal", bits24), "not an 8-bit BMP file (24 bits per pixel)"},
      {"264 bits", WriteFile("pal/264.pal", bits_high_byte),
       "not an 8-bit BMP file (264 bits per pixel)"},
      {"a folder", (std::filesystem::path(testing::TempDir()) / "pal/dir.pal").string(),
       "Is a directory"},
      {"a FIFO", fifo, "not an ordinary file"},
      {"a device", "/dev/zero", "not an ordinary file"},
      {"empty path", "", "No such file or directory"},
  };
  const auto before = Palette();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before each call so that the message checked is the one this call left.
    ZVClearError();
    EXPECT_EQ(ZVSetPalette(c.path.c_str()), ZV_ERR_BAD_FILE);
    EXPECT_TRUE(SamePalette(Palette(), before));
    // An empty path is shown as a pair of quotes in place of the name.
    EXPECT_EQ(std::string(ZVGetError()), (c.path.empty() ? "\"\"" : c.path) + ": " + c.why);
  }
  // A null path is an argument error, not a file error, and it too leaves the palette as it was.
  EXPECT_EQ(ZVSetPalette(nullptr), ZV_ERR_BAD_ARGUMENT);
  EXPECT_TRUE(SamePalette(Palette(), before));
  // Closed only after all cases, so the FIFO keeps a writer throughout.
  close(fifo_writer);
}

TEST_F(PaletteTest, EntriesGoInAndOutAndBadRangesAreRefused) {
  // Flags 4, 8 and 12 must come back as given, since Same compares flags too.
  std::vector<ZVPaletteEntry> three = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  // 253 + 3 = 256 ends exactly at the last entry, the furthest range that fits.
  EXPECT_EQ(ZVSetPaletteEntries(three.data(), 253, 3), 3);
  std::vector<ZVPaletteEntry> back(3);
  EXPECT_EQ(ZVGetPaletteEntries(back.data(), 253, 3), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(back[i], three[i]));
  // The pointer shows the same storage, so entry 254 holds the middle entry just set.
  EXPECT_TRUE(Same(ZVGetPalettePtr()[254], three[1]));

  const auto before = Palette();
  std::vector<ZVPaletteEntry> many(300, {99, 99, 99, 0});
  // Every pair is refused: a negative start or count, an end past 256 such as 255 + 2, a start of
  // 256 even with a count of 0, and sums that overflow 32 bits such as INT32_MAX + 1.
  const int32_t ranges[][2] = {{-1, 1}, {0, 257},       {255, 2},       {256, 0},
                               {0, -1}, {INT32_MAX, 1}, {1, INT32_MAX}, {INT32_MIN, 10}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(testing::Message() << r[0] << "," << r[1]);
    // The refused sets carry entries of 99, so any write that slipped through would show in the
    // comparison below.
    EXPECT_EQ(ZVSetPaletteEntries(many.data(), r[0], r[1]), ZV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ZVGetPaletteEntries(many.data(), r[0], r[1]), ZV_ERR_BAD_ARGUMENT);
  }
  EXPECT_EQ(ZVSetPaletteEntries(nullptr, 0, 1), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVGetPaletteEntries(nullptr, 0, 1), ZV_ERR_BAD_ARGUMENT);
  EXPECT_TRUE(SamePalette(Palette(), before));
}

TEST_F(PaletteTest, ColorMatchFindsTheNearestAndTheLowestIndexOnATie) {
  EXPECT_EQ(ZVColorMatch(0xFF00FF), 13);  // magenta: system colour before the cube's
  EXPECT_EQ(ZVColorMatch(0x000000), 0);
  EXPECT_EQ(ZVColorMatch(0x7F7F7F), 8);    // (127,127,127) nearest to grey 128
  EXPECT_EQ(ZVColorMatch(0x1FFFFFF), 15);  // the top byte is ignored

  // All entries are black but two greys. The match sums squared differences, so for red 106 entry
  // 200 lies 36 away and entry 201 lies 16 away.
  std::vector<ZVPaletteEntry> p(256, {0, 0, 0, 0});
  p[200] = {100, 100, 100, 0};
  p[201] = {110, 100, 100, 0};
  ASSERT_EQ(ZVSetPaletteEntries(p.data(), 0, 256), 256);
  EXPECT_EQ(ZVColorMatch(106 | 100 << 8 | 100 << 16), 201);  // 36 against 16
  EXPECT_EQ(ZVColorMatch(105 | 100 << 8 | 100 << 16), 200);  // 25 against 25: lower index
  EXPECT_EQ(ZVColorMatch(0x050505), 0);                      // black at 0-199 and 202-255
}

TEST_F(PaletteTest, KeyMinusOneIsTheMatchedColourAtTheTimeOfTheCall) {
  ASSERT_EQ(ZVCreateSurface(1, 4, 1), ZV_OK);
  // Surface 1 holds indices 13, 9, 13 and 12.
  Paint(1, [](int x, int) { return std::vector<int>{13, 9, 13, 12}[x]; });
  ASSERT_EQ(ZVCreateSurface(2, 4, 1), ZV_OK);
  ASSERT_EQ(ZVColorMatch(0xFF00FF), 13);
  // Key -1 takes the index from the latest ZVColorMatch, 13 here.
  ASSERT_EQ(ZVSetColorKey(1, -1), ZV_OK);
  ASSERT_EQ(ZVColorMatch(0x0000FF), 9);  // a later match leaves the key alone
  // Surface 2 is filled with white, which lands on 15. It is cleared after the key was set, so it
  // cannot move the key.
  ZVClear(2, 0xFFFFFF, 0);
  ASSERT_EQ(ZVBitBlt(2, 0, 0, 4, 1, 1, 0, 0, 0), ZV_OK);
  // Both 13s are skipped and keep the 15 beneath them; 9 and 12 are copied.
  EXPECT_EQ(Pixels(2), (std::vector<uint8_t>{15, 9, 15, 12}));
  // Keys outside -1 to 255 are refused.
  EXPECT_EQ(ZVSetColorKey(1, -2), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVSetColorKey(1, 256), ZV_ERR_BAD_ARGUMENT);
}

TEST_F(PaletteTest, KeyMinusOneBeforeAnyMatchIsIndexZero) {
  ASSERT_EQ(ZVCreateSurface(1, 2, 1), ZV_OK);
  Paint(1, [](int x, int) { return x == 0 ? 0 : 5; });
  ASSERT_EQ(ZVCreateSurface(2, 2, 1), ZV_OK);
  // The clear happens before the key is set, yet the key below turns out to be 0, so a clear's
  // colour does not set the index that key -1 stands for.
  ZVClear(2, 0xFFFFFF, 0);
  ASSERT_EQ(ZVSetColorKey(1, -1), ZV_OK);
  ASSERT_EQ(ZVBitBlt(2, 0, 0, 2, 1, 1, 0, 0, 0), ZV_OK);
  // Source index 0 is the key and is skipped, leaving 15, while index 5 is copied.
  EXPECT_EQ(Pixels(2), (std::vector<uint8_t>{15, 5}));
}

TEST_F(PaletteTest, UpdatePresentsTheBackBufferThroughThePaletteInForce) {
  EXPECT_EQ(ZVTestPresentedFrame(nullptr, nullptr), nullptr);
  Paint(0, [](int x, int y) { return (x + y) % 3; });
  // Entry 1's flags of 7 do not reach the presented colour, which is 0x00RRGGBB.
  std::vector<ZVPaletteEntry> p = {{0x11, 0x22, 0x33, 0}, {0xAA, 0xBB, 0xCC, 7}, {1, 2, 3, 0}};
  ASSERT_EQ(ZVSetPaletteEntries(p.data(), 0, 3), 3);
  ASSERT_EQ(ZVUpdate(0), ZV_OK);
  int32_t w = 0, h = 0;
  const uint32_t* frame = ZVTestPresentedFrame(&w, &h);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // Pixel (x, y) holds index (x + y) % 3, so frame[0] is 0x112233 and the pixel at (1, 0) is
  // 0xAABBCC.
  const uint32_t want[3] = {0x112233, 0xAABBCC, 0x010203};
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(frame[y * 640 + x], want[(x + y) % 3]) << x << "," << y;
  }
}

TEST_F(PaletteTest, PaletteChangesShowAtOnceWithoutAnotherUpdate) {
  ZVClear(0, 0, 0);  // index 0 everywhere
  ASSERT_EQ(ZVUpdate(0), ZV_OK);
  const int32_t presents = ZVTestPresentCount();
  // Drawn after the present: must not show until the next ZVUpdate.
  ZVClear(0, 0xFFFFFF, 0);
  const ZVPaletteEntry red{200, 0, 0, 0};
  // Setting entries presents again at once from the indices presented last. The frame therefore
  // turns red everywhere, although the back buffer is white by now.
  ASSERT_EQ(ZVSetPaletteEntries(&red, 0, 1), 1);
  EXPECT_EQ(ZVTestPresentCount(), presents + 1);
  const uint32_t* frame = ZVTestPresentedFrame(nullptr, nullptr);
  // A red of 200 is 0xC80000.
  EXPECT_EQ(frame[0], 0xC80000u);
  EXPECT_EQ(frame[640 * 480 - 1], 0xC80000u);

  // A palette file changes what is shown just the same.
  ASSERT_EQ(ZVSetPalette(WriteFile("pal/shown.pal", PaletteFile()).c_str()), ZV_OK);
  EXPECT_EQ(ZVTestPresentedFrame(nullptr, nullptr)[0], 0x00FF00u);  // entry 0: (0, 255, 0)

  // Writes through the palette pointer show at the next present.
  ZVGetPalettePtr()[15] = {1, 2, 3, 0};
  // This present shows the back buffer, white from the clear above. The default palette matched
  // white to 15, the entry just changed to (1, 2, 3).
  ASSERT_EQ(ZVUpdate(0), ZV_OK);
  EXPECT_EQ(ZVTestPresentedFrame(nullptr, nullptr)[0], 0x010203u);
}

}  // namespace
