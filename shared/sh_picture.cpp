// Where the picture readers take their bytes from, and which reader a file
// needs (sh_picture.h).
// SPDX-License-Identifier: Zlib
#include "sh_picture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sh {

// An offset at or past the end gives 0; otherwise the count is clipped to what remains, e.g. size
// 10, offset 8, n 4 copies 2 bytes.
std::size_t MemorySource::ReadAt(uint64_t offset, uint8_t* out, std::size_t n) {
  if (offset >= size_) return 0;
  const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(n, size_ - offset));
  std::memcpy(out, data_ + offset, count);
  return count;
}

// Size stays 0 when fstat fails or reports no positive size.
FileSource::FileSource(int fd) : fd_(fd) {
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_size > 0) size_ = static_cast<uint64_t>(st.st_size);
}

std::size_t FileSource::ReadAt(uint64_t offset, uint8_t* out, std::size_t n) {
  std::size_t done = 0;
  // Short reads go round again from where they stopped; EINTR retries, while end of file or any
  // other error ends the loop with the bytes read so far.
  while (done < n) {
    const ssize_t got = pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool ReadPicture(ByteSource& in, Picture* out, std::string* why) {
  uint8_t start[8] = {};
  // A file shorter than eight bytes is not a PNG and can still pass as BMP if it starts with "BM".
  const std::size_t got = in.ReadAt(0, start, sizeof start);
  const bool png = LooksLikePng(start, got);
  if (!png && (got < 2 || start[0] != 'B' || start[1] != 'M')) {
    if (why) *why = "neither a BMP nor a PNG file";
    return false;
  }
  return png ? ReadPng(in, out, why) : ReadBmp(in, out, why);
}

}  // namespace sh
