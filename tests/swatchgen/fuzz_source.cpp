// Fuzz entry point for the palette file maker's reader: any bytes as a source
// must give a refusal or a 1334-byte palette file, never a crash.
// With clang: -fsanitize=fuzzer,address; the tests call it directly.
// SPDX-License-Identifier: Zlib
#include <cstdint>
#include <cstdlib>

#include "palette_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Module1::MemorySource in(data, size);
  Module1::ReadSource(in);
  if (Module1::Refusal()) return 0;
  Module1::MemorySink out;
  Module1::WritePaletteFile(out);
  if (out.bytes.size() != static_cast<size_t>(Module1::kPaletteFileSize)) std::abort();
  return 0;
}
