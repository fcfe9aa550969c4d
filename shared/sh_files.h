// Reading files: only ordinary ones, and never waiting to open them. For
// swatchgen's pictures, the library's palette files and the picture readers.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sh {

// Up to `max_bytes` bytes from the start of the file at `path`; fewer only
// when the file is shorter. Only an ordinary file is read, and opening it
// never waits: a folder is EISDIR, a FIFO or device EINVAL, at once. Throws
// std::system_error when it cannot be read.
std::vector<uint8_t> ReadFileStart(const std::string& path, size_t max_bytes);
// The file at `path` opened for reading as ReadFileStart opens it (ordinary
// files only, never waiting): a descriptor that the caller closes. Throws
// std::system_error.
int OpenOrdinaryFile(const std::string& path);

}  // namespace sh
