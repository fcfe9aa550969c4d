// Replacing a file whole: the safe write behind every save of swatchgen and
// libzelv.so.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sh {

// Replaces the file at `path` whole with `bytes`, changing nothing that a
// plain open(O_WRONLY | O_CREAT) and write by the caller could not. The name
// itself is opened, links followed by the kernel with all its checks (a link
// planted in a sticky folder is refused as a plain write would be), and the
// work goes on through that descriptor, never through a path resolved here.
// A new file is made whole without a name (O_TMPFILE, or a short hidden name
// removed on SIGTERM and SIGINT where the file system lacks that) and then
// linked in, so that either file is there whole and a kill leaves nothing
// behind; a missing file is created with mode 0666 for the umask and the
// folder's default ACL to decide. An existing file that the caller may not
// write is refused (EACCES) and left untouched; one whose owner or group a
// new file would not have, that has other hard links, extended attributes or
// an ACL, or whose folder the caller may not write is written in place
// instead. The mode is kept either way; a link's target is written, and the
// link stays; only ordinary files are written (EISDIR, EINVAL). A write
// larger than the file-size limit fails (EFBIG) before its first byte.
// Throws std::system_error.
void ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace sh
