// Reading ordinary files without waiting on them (sh_files.h).
// SPDX-License-Identifier: Zlib
#include "sh_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "sh_fd.h"

namespace sh {

int OpenOrdinaryFile(const std::string& path) {
  // Without waiting: a FIFO would hold the program until some writer came,
  // and a terminal or device could feed it without end.
  Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) ThrowErrno(path);
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) ThrowErrno(path);
  if (!S_ISREG(st.st_mode)) {
    throw std::system_error(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, std::generic_category(), path);
  }
  return fd.release();
}

std::vector<uint8_t> ReadFileStart(const std::string& path, size_t max_bytes) {
  Fd fd(OpenOrdinaryFile(path));
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) ThrowErrno(path);
  // Room for what the file holds now, not for the most a caller takes: a
  // file that grows meanwhile gets more as it comes.
  std::vector<uint8_t> bytes(std::min(max_bytes, static_cast<size_t>(st.st_size)));
  size_t done = 0;
  while (done < max_bytes) {
    if (done == bytes.size()) bytes.resize(std::min(max_bytes, std::max<size_t>(4096, 2 * done)));
    const ssize_t n = read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(path);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}
}  // namespace sh
