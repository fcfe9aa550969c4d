// The recording stand-in for libzelv.so and libzgdi.so, as tests see it.
//
// Tests built with add_recorded_test() (Recorder.cmake) run from a folder
// that holds stand-in copies of libzelv.so and libzgdi.so. The binding
// loads them by name exactly as it loads the real libraries; every routine
// of zelv/zelv_routines.inc and gdi/zgdi_routines.inc then appends one
// Call to a single log shared by both, in the order the calls happen.
//
// What a Call holds:
//   name  the exported routine name ("ZVBitBlt", "TextOutA", ...).
//   args  every integer or handle argument, in order; pointer arguments are
//         left out of args.
//   data  the bytes that an input pointer argument points at:
//           ZVSetPalette, CreateFontA  the path / face name (up to its NUL);
//           ZVSetPaletteEntries        count x 4 bytes of the entries
//                                      (count clamped to 0..256);
//           TextOutA                   the first min(count, strlen) bytes
//                                      (count itself is in args);
//           everything else            empty.
//         A null pointer gives empty data and sets null_pointer.
//
// Results. A routine's result is, in this order of preference:
//   1. the next value queued for it with Script() (each value used once);
//   2. the fixed value given with SetResult();
//   3. its default:
//        ZVGetDC(surface)       kDefaultDC + surface (never 0);
//        CreateFontA            kFirstFont, kFirstFont + 1, ... per Reset;
//        SelectObject(dc, obj)  the object that the last SelectObject put
//                               into dc, or kStockFont for a fresh dc;
//        pointer results        nullptr (always, scripted or not);
//        everything else        0.
// Whatever the result, SelectObject remembers obj as dc's selected object,
// and ZVGetPaletteEntries(entries, first, count) fills entries with
// PaletteEntryFor(first + i) when 0 <= first, 0 <= count, first + count <= 256.
//
// A hook, when set, runs after each call has been logged (outside the lock),
// so a test can react to a call, e.g. close a window at the n-th ZVUpdate.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zelv_types.h"

namespace rec {

struct Call {
  std::string name;
  std::vector<int64_t> args;
  std::string data;
  bool null_pointer = false;
};

constexpr intptr_t kDefaultDC = 0xDC00;
constexpr intptr_t kFirstFont = 0xF001;
constexpr intptr_t kStockFont = 0x5700;

// Copy of the whole log, oldest first.
std::vector<Call> Log();
// Just the calls of one routine, oldest first.
std::vector<Call> Calls(const std::string& name);
// Just the names, oldest first: handy for checking an order.
std::vector<std::string> Names();
// "ZVBitBlt(0, 5, 6, 32, 32, 1, 0, 0, 0)", with data appended as
// ' "text"' for strings (bytes below 0x20 or above 0x7E as \xNN) and as
// ' [N bytes]' for palette entries.
std::string ToString(const Call& call);
// ToString of every call of the log, oldest first.
std::vector<std::string> Lines();

// Empties the log only.
void Clear();
// Empties the log, the scripts, the fixed results, the hook and the
// remembered selections, and restarts the font numbering.
void Reset();

// Queues results for `name`, used one per call before any fixed value.
void Script(const std::string& name, std::vector<int64_t> results);
// A result for every call of `name` once its queue is empty.
void SetResult(const std::string& name, int64_t result);

void SetHook(std::function<void(const Call&)> hook);

// The entry that the stand-in's ZVGetPaletteEntries reports at `index`:
// red index, green 255 - index, blue 37 x index mod 256, flags 0x80 | (index mod 128).
// Red alone makes every entry distinct; the flags are never 0.
ZVPaletteEntry PaletteEntryFor(int index);

namespace detail {
// Called by the stand-in routines. `ptrs` holds the pointer arguments in order.
// ZVGetPaletteEntries' pointer is written through.
int64_t Enter(const char* name, std::vector<int64_t> ints, std::vector<const void*> ptrs);
}  // namespace detail

}  // namespace rec
