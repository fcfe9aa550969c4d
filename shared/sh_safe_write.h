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
// A new file is made whole without a name (O_TMPFILE, or where the file
// system lacks that a hidden name after the target's, ".a.pal.x7k2q9",
// removed on SIGTERM and SIGINT) and then takes the name, so that either file
// is there whole; a missing file is created with mode 0666 for the umask and
// the folder's default ACL to decide. An existing file that the caller may
// not write is refused (EACCES) and left untouched. One whose owner or group
// a new file would not have, that has other hard links, extended attributes,
// an ACL or inode flags that a new file cannot take, whose folder the caller
// may not write or keeps its names (append-only), or whose name cannot be
// renamed over (a file bound onto it) is written in place instead: emptied,
// then written, as O_TRUNC does. The mode and the inode flags are kept either
// way; a link's target is written, and the link stays; only ordinary files
// are written (EISDIR, EINVAL). A write larger than the file-size limit
// fails (EFBIG) before its first byte.
// SIGTERM and SIGINT leave the old file or the new one whole and nothing
// else. A SIGKILL leaves the old file or the new one whole, or where the
// file is written in place the old bytes or a start of the new ones. It
// leaves a temporary only between the two calls that give the written file
// its hidden name and rename it over the target (without O_TMPFILE: that
// make it and start the child process that removes it after a kill), or
// when that child is killed too.
// Throws std::system_error.
void ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace sh
