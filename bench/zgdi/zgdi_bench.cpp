// What the demo's text overlay costs per frame: one font made, selected and
// deleted, colours set and three lines drawn on the 640 x 480 back buffer.
// Also reports the heap in use after the run against before it, which must
// not grow with the number of frames.
// SPDX-License-Identifier: Zlib
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "zgdi_internal.h"

namespace {

std::string Sjis(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size(), out_left = out.size();
  char* o = out.data();
  iconv(cd, &in, &in_left, &o, &out_left);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

struct BackBuffer {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(640 * 480, 17);
  std::vector<uint8_t> palette = std::vector<uint8_t>(1024);
  BackBuffer() {
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) palette[i * 4 + c] = static_cast<uint8_t>(i * (c + 3));
  }
};

const std::string kFace = Sjis("ＭＳ Ｐゴシック");
const std::string kFps = "FPS: 59.94";
const std::string kHelp1 = Sjis("Z－サイズ切り替え X－パレットアニメーション切り替え");
const std::string kHelp2 = Sjis("V－背景モード切り替え  Esc-終了");

void OverlayCalls(std::intptr_t dc) {
  std::intptr_t font = CreateFontA(20, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, kFace.c_str());
  std::intptr_t previous = SelectObject(dc, font);
  SetBkMode(dc, 2);
  SetBkColor(dc, 0);
  SetTextColor(dc, 0xFFFFFF);
  TextOutA(dc, 0, 0, kFps.data(), static_cast<int32_t>(kFps.size()));
  SetBkMode(dc, 1);
  SetTextColor(dc, 0xFFFFFF);
  TextOutA(dc, 0, 20, kHelp1.data(), static_cast<int32_t>(kHelp1.size()));
  TextOutA(dc, 20, 40, kHelp2.data(), static_cast<int32_t>(kHelp2.size()));
  SelectObject(dc, previous);
  DeleteObject(font);
}

// The calls of one overlay frame on a context that stays.
void BM_OverlayFrame(benchmark::State& state) {
  BackBuffer back;
  std::intptr_t dc = ZgdiCreateSurfaceDC(back.pixels.data(), 640, 480, 640, back.palette.data());
  for (int i = 0; i < 100; ++i) OverlayCalls(dc);
  size_t before = HeapInUse();
  for (auto _ : state) OverlayCalls(dc);
  state.counters["heap_growth_bytes"] =
      static_cast<double>(static_cast<int64_t>(HeapInUse()) - static_cast<int64_t>(before));
  ZgdiDeleteSurfaceDC(dc);
}
BENCHMARK(BM_OverlayFrame);

// The same with the context made and freed as the library does each frame.
void BM_OverlayFrameWithContext(benchmark::State& state) {
  BackBuffer back;
  auto frame = [&] {
    std::intptr_t dc = ZgdiCreateSurfaceDC(back.pixels.data(), 640, 480, 640, back.palette.data());
    OverlayCalls(dc);
    ZgdiDeleteSurfaceDC(dc);
  };
  for (int i = 0; i < 100; ++i) frame();
  size_t before = HeapInUse();
  for (auto _ : state) frame();
  state.counters["heap_growth_bytes"] =
      static_cast<double>(static_cast<int64_t>(HeapInUse()) - static_cast<int64_t>(before));
}
BENCHMARK(BM_OverlayFrameWithContext);

void BM_CreateSelectDeleteFont(benchmark::State& state) {
  BackBuffer back;
  std::intptr_t dc = ZgdiCreateSurfaceDC(back.pixels.data(), 640, 480, 640, back.palette.data());
  for (auto _ : state) {
    std::intptr_t font = CreateFontA(20, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, kFace.c_str());
    std::intptr_t previous = SelectObject(dc, font);
    SelectObject(dc, previous);
    DeleteObject(font);
  }
  ZgdiDeleteSurfaceDC(dc);
}
BENCHMARK(BM_CreateSelectDeleteFont);

// One 51-byte help line, transparent, glyphs cached.
void BM_TextOutHelpLine(benchmark::State& state) {
  BackBuffer back;
  std::intptr_t dc = ZgdiCreateSurfaceDC(back.pixels.data(), 640, 480, 640, back.palette.data());
  std::intptr_t font = CreateFontA(20, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, kFace.c_str());
  std::intptr_t previous = SelectObject(dc, font);
  SetBkMode(dc, 1);
  for (auto _ : state) TextOutA(dc, 0, 20, kHelp1.data(), static_cast<int32_t>(kHelp1.size()));
  SelectObject(dc, previous);
  DeleteObject(font);
  ZgdiDeleteSurfaceDC(dc);
}
BENCHMARK(BM_TextOutHelpLine);

// 200 characters at the largest size on the back buffer: most of the line
// falls off the surface, and drawing must not cost what rendering all of it
// would. Arg 0 level, 1 turned by 90 degrees; arg 2 level with 200 new
// characters each call, so that no cache hides the cost of a first call.
void BM_TextOutLargestSize(benchmark::State& state) {
  BackBuffer back;
  std::intptr_t dc = ZgdiCreateSurfaceDC(back.pixels.data(), 640, 480, 640, back.palette.data());
  std::intptr_t font = CreateFontA(-1024, 0, state.range(0) == 1 ? 900 : 0, 0, 400, 0, 0, 0, 128, 0,
                                   0, 0, 0, kFace.c_str());
  std::intptr_t previous = SelectObject(dc, font);
  SetBkMode(dc, 2);
  // Kanji from 0x889F on, 6000 of them, more than the caches hold.
  std::vector<std::string> lines;
  std::string text;
  for (uint32_t c = 0x889F; lines.size() < (state.range(0) == 2 ? 30u : 1u); ++c) {
    if ((c & 0xFF) < 0x40 || (c & 0xFF) > 0xFC || (c & 0xFF) == 0x7F) continue;
    text.push_back(static_cast<char>(c >> 8));
    text.push_back(static_cast<char>(c & 0xFF));
    if (text.size() == 400) lines.push_back(std::move(text)), text.clear();
  }
  size_t next = 0;
  for (auto _ : state) {
    const std::string& line = lines[next++ % lines.size()];
    TextOutA(dc, 0, 0, line.data(), static_cast<int32_t>(line.size()));
  }
  SelectObject(dc, previous);
  DeleteObject(font);
  ZgdiDeleteSurfaceDC(dc);
}
BENCHMARK(BM_TextOutLargestSize)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
