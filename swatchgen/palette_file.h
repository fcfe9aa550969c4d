// The palette file maker: Main, which asks for a 256-colour BMP and writes a
// 16 x 16 palette file beside it, and the BMP records it reads and writes.
// Called by swatchgen's main() and by the tests.
// SPDX-License-Identifier: Zlib
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "sh_bmp.h"

namespace Module1 {

using Palette = std::array<sh::BmpRgbQuad, 256>;
using Pixels = std::array<uint8_t, 256>;

constexpr int32_t kPaletteBytes = 1024;
constexpr int32_t kPixelOffset =
    int32_t{sh::kBmpFileHeaderSize + sh::kBmpInfoHeaderSize + kPaletteBytes};  // 1078
constexpr int32_t kPaletteFileSize = kPixelOffset + 256;                       // 1334
constexpr int32_t kBiRgb = 0;  // biCompression: pixels stored uncompressed

extern const char kTitle[];  // every message box's title

// The records as the last run of Main read and wrote them (the header
// records' layout lives in sh_bmp.h).
extern sh::BmpFileHeader FileHeader;
extern sh::BmpInfoHeader InfoHeader;
extern Palette BmpPalette;

// A failure of the file system, reported with the name the user knows the
// file by. what() is "name: description", the description in the current
// locale's words.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& name, int error_code);
  int code() const { return code_; }

 private:
  int code_;
};

// Where the records come from. Read returns fewer bytes than asked only at
// the end of the data; it throws FileError when reading fails.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual size_t Read(void* buffer, size_t size) = 0;
};

// Where the records go; Write throws when writing fails.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(const void* buffer, size_t size) = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  size_t Read(void* buffer, size_t size) override;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class MemorySink : public ByteSink {
 public:
  void Write(const void* buffer, size_t size) override;
  std::vector<uint8_t> bytes;
};

// Field by field, little-endian. A source that ends early reads as if the
// missing bytes were zero.
void ReadRecord(ByteSource& in, sh::BmpFileHeader& header);
void ReadRecord(ByteSource& in, sh::BmpInfoHeader& header);
void ReadRecord(ByteSource& in, Palette& palette);
void WriteRecord(ByteSink& out, const sh::BmpFileHeader& header);
void WriteRecord(ByteSink& out, const sh::BmpInfoHeader& header);
void WriteRecord(ByteSink& out, const Palette& palette);
void WriteRecord(ByteSink& out, const Pixels& pixels);

// The steps between the two files, on the program-wide records: read the
// source's first 1078 bytes; the refusal message for a source that is not an
// 8-bit BMP, or nullptr; the 1334 bytes of the palette file.
void ReadSource(ByteSource& in);
const char* Refusal();
void WritePaletteFile(ByteSink& out);

// The palette file's name: in the file-name part of `source_name`, the text
// up to and including its first "." followed by "pal" (".pal" appended when
// there is no "."); the folder part stays as it is.
std::string FormPaletteName(const std::string& source_name);

// `name` when it is a full path, else `name` inside `folder` (which ends in '/').
std::string PathInFolder(const std::string& folder, const std::string& name);

// The program: one input box, at most one palette file, one message box.
// Returns the exit status: 0 when the palette file was written, 1 otherwise.
int Main();
// The same with the program's folder given, for running it in place.
int Main(const std::string& program_folder);

// The program with file names as arguments: no dialogs; each name, relative
// to the working folder, gets its palette file. One line per name, the
// message box's words: on `out` for a file written, on `err` (prefixed
// "swatchgen: ") otherwise. Returns 0 when every file was written, else 1.
int MainFiles(const std::vector<std::string>& names, std::FILE* out, std::FILE* err);

}  // namespace Module1
