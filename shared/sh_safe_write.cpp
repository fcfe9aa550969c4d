// Replacing a file whole, so that a crash, a kill or a full disk leaves the
// old file or the new one, never a mix. Called by swatchgen and libzelv.so
// when they save.
// SPDX-License-Identifier: Zlib
#include "sh_safe_write.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include "sh_env.h"
#include "sh_fd.h"

namespace sh {

namespace {

// A write past a file-size limit must come back as EFBIG, to be reported,
// not end the program by signal.
class IgnoreFileSizeSignal {
 public:
  IgnoreFileSizeSignal() { old_ = std::signal(SIGXFSZ, SIG_IGN); }
  ~IgnoreFileSizeSignal() { std::signal(SIGXFSZ, old_); }
  IgnoreFileSizeSignal(const IgnoreFileSizeSignal&) = delete;
  IgnoreFileSizeSignal& operator=(const IgnoreFileSizeSignal&) = delete;

 private:
  void (*old_)(int);
};

// SIGTERM and SIGINT wait while the new file takes the old one's name, so
// that no handler and no default action runs between the two steps.
class HoldTerminationSignals {
 public:
  HoldTerminationSignals() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGINT);
    pthread_sigmask(SIG_BLOCK, &held, &old_);
  }
  ~HoldTerminationSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  HoldTerminationSignals(const HoldTerminationSignals&) = delete;
  HoldTerminationSignals& operator=(const HoldTerminationSignals&) = delete;

 private:
  sigset_t old_;
};

void WriteAll(int fd, const std::vector<uint8_t>& bytes, const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(path);
    }
    if (n == 0) throw std::system_error(ENOSPC, std::generic_category(), path);
    done += static_cast<size_t>(n);
  }
}

// A file-size limit is checked before the first byte: a write that stopped
// at the limit would leave old and new bytes mixed in a file written in place.
void CheckFileSizeLimit(size_t size, const std::string& path) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      size > limit.rlim_cur) {
    throw std::system_error(EFBIG, std::generic_category(), path);
  }
}

// Extended attributes, an access ACL among them: a new file would not carry
// them, so a file that has any is written in place.
bool HasAttributes(int fd) {
  return flistxattr(fd, nullptr, 0) > 0;
}

std::string ProcPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// A hidden name for the new file of `target` (".a.pal.x7k2q9"), so that
// whoever finds one after a kill knows what it is. A long target's name is
// cut (between characters) so that the whole fits where the target's does.
std::string TemporaryName(const std::string& target) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 generator(std::random_device{}());
  constexpr size_t kSuffix = 6;
  size_t keep = std::min(target.size(), static_cast<size_t>(NAME_MAX) - kSuffix - 2);
  while (keep > 0 && keep < target.size() && (static_cast<uint8_t>(target[keep]) & 0xC0) == 0x80) {
    --keep;
  }
  std::string name = "." + target.substr(0, keep) + ".";
  for (size_t i = 0; i < kSuffix; ++i) name += kChars[generator() % (sizeof kChars - 1)];
  return name;
}

// A folder whose names may only be added to (chattr +a) or not changed at all
// (+i): a temporary linked there could never be renamed or removed again.
bool FolderKeepsItsNames(int folder) {
  Fd dir(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int flags = 0;
  return dir.get() >= 0 && ioctl(dir.get(), FS_IOC_GETFLAGS, &flags) == 0 &&
         (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

// Gives the new file `to` the inode flags (chattr's: no dump, no atime,
// synchronous, ...) and the project of the old file `from`, which a plain
// write keeps; false where `to` cannot take them, so that the file is
// written in place instead.
bool CarryInodeFlags(int from, int to) {
  int want = 0;
  if (ioctl(from, FS_IOC_GETFLAGS, &want) == 0) {
    int have = 0;
    if (ioctl(to, FS_IOC_GETFLAGS, &have) != 0) return false;
    if (have != want) {
      int set = want;
      if (ioctl(to, FS_IOC_SETFLAGS, &set) != 0 || ioctl(to, FS_IOC_GETFLAGS, &have) != 0 ||
          have != want) {
        return false;
      }
    }
  }
  fsxattr old_project{}, new_project{};
  if (ioctl(from, FS_IOC_FSGETXATTR, &old_project) == 0) {
    return ioctl(to, FS_IOC_FSGETXATTR, &new_project) == 0 &&
           new_project.fsx_projid == old_project.fsx_projid;
  }
  return true;
}

// The hidden file of the fallback, removed by SIGTERM or SIGINT before the
// signal goes on to whatever handled it before (a default action ends the
// process; the platform's handler ends its dialogs).
volatile std::sig_atomic_t g_named_armed = 0;
int g_named_folder = -1;
char g_named_name[NAME_MAX + 1];
struct sigaction g_old_actions[2];

int SignalSlot(int sig) {
  return sig == SIGTERM ? 0 : 1;
}

void RemoveNamedTemporary(int sig) {
  if (g_named_armed) {
    unlinkat(g_named_folder, g_named_name, 0);
    g_named_armed = 0;
  }
  sigaction(sig, &g_old_actions[SignalSlot(sig)], nullptr);
  raise(sig);  // delivered once this handler returns, to the handler before it
}

// The new file while it is written: unnamed (O_TMPFILE) where the file system
// has that, so that no kill can leave it behind; elsewhere a hidden name after
// its target's, removed on SIGTERM and SIGINT, and after a SIGKILL by a helper
// process that outlives this one. ZELV_NO_TMPFILE=1 forces the named way, as
// a file system without O_TMPFILE would.
class NewFile {
 public:
  // In the folder open on `folder`, for the file to be called `target`, with
  // `mode` for the umask and a default ACL to work on. `named_ok`: the named
  // way may be taken where O_TMPFILE is missing; else fd() < 0 with errno
  // EOPNOTSUPP. fd() < 0 with errno set when it cannot be made.
  NewFile(int folder, mode_t mode, const std::string& target, bool named_ok = true)
      : folder_(folder) {
    if (!EnvOn("ZELV_NO_TMPFILE")) {
      fd_ = Fd(openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
      if (fd_.get() >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return;
    }
    if (!named_ok) {
      errno = EOPNOTSUPP;
      return;
    }
    MakeNamed(mode, target);
  }
  ~NewFile() { Disarm(); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int fd() const { return fd_.get(); }

  // Gives the written file the name `name` in its folder. `replace`: over
  // what is there; else EEXIST when the name is taken (by anything, a
  // dangling link included). Returns 0 or an errno value.
  int Publish(const std::string& name, bool replace) {
    if (fsync(fd_.get()) != 0) return errno;
    HoldTerminationSignals hold;
    if (named_.empty()) {
      if (!replace) return LinkTo(name.c_str());
      std::string temporary;
      int error = EEXIST;
      for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
        temporary = TemporaryName(name);
        error = LinkTo(temporary.c_str());
      }
      if (error != 0) return error;
      if (renameat(folder_, temporary.c_str(), folder_, name.c_str()) != 0) {
        error = errno;
        unlinkat(folder_, temporary.c_str(), 0);
        return error;
      }
      return 0;
    }
    // A termination signal already took the named file away.
    if (!g_named_armed) return EINTR;
    int result = 0;
    if (replace) {
      if (renameat(folder_, named_.c_str(), folder_, name.c_str()) != 0) result = errno;
    } else if (renameat2(folder_, named_.c_str(), folder_, name.c_str(), RENAME_NOREPLACE) != 0) {
      result = errno;
      if (result == EINVAL || result == ENOSYS) {
        // No such rename here: a plain one, unless the name is taken.
        struct stat st {};
        result = fstatat(folder_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0   ? EEXIST
                 : renameat(folder_, named_.c_str(), folder_, name.c_str()) != 0 ? errno
                                                                                 : 0;
      }
    }
    if (result == 0) {
      named_.clear();
      g_named_armed = 0;
    }
    return result;
  }

 private:
  int LinkTo(const char* name) {
    return linkat(AT_FDCWD, ProcPath(fd_.get()).c_str(), folder_, name, AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
  }

  void MakeNamed(mode_t mode, const std::string& target) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      const std::string name = TemporaryName(target);
      {
        HoldTerminationSignals hold;
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
        Fd child_end(ends[0]), our_end(ends[1]);
        fd_ = Fd(openat(folder_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode));
        if (fd_.get() < 0) {
          if (errno == EEXIST) continue;
          return;
        }
        named_ = name;
        StartRemover(child_end.get(), our_end.get());
        remover_socket_ = std::move(our_end);
        Arm();
      }
      return;
    }
  }

  // SIGKILL cannot be caught, so a child process waits for the named file's
  // sake: when this process ends (its end of the socket closes) or says it is
  // done with the name, the child removes the name if it still leads to this
  // file. Started straight after the file is made, so that only a kill
  // between those two calls can leave the file behind; a kill of both (the
  // whole process group) can too. Called with the termination signals held.
  void StartRemover(int child_end, int our_end) {
    struct stat made {};
    if (fstat(fd_.get(), &made) != 0) return;
    const pid_t pid = fork();
    if (pid != 0) {
      remover_ = pid;  // -1: no remover; SIGTERM and SIGINT are still served
      return;
    }
    // The child of a process that may have other threads: only calls that
    // are safe after fork. It ends with the parent's work, not by a signal
    // sent to the whole group.
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    close(our_end);
    char byte;
    while (read(child_end, &byte, 1) < 0 && errno == EINTR) {
    }
    struct stat now {};
    if (fstatat(folder_, named_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == made.st_dev && now.st_ino == made.st_ino) {
      unlinkat(folder_, named_.c_str(), 0);
    }
    _exit(0);
  }

  // Called with the termination signals held.
  void Arm() {
    std::snprintf(g_named_name, sizeof g_named_name, "%s", named_.c_str());
    g_named_folder = folder_;
    g_named_armed = 1;
    struct sigaction action {};
    action.sa_handler = RemoveNamedTemporary;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT}) {
      struct sigaction& old = g_old_actions[SignalSlot(sig)];
      sigaction(sig, nullptr, &old);
      // An ignored signal (a background job's SIGINT) stays ignored.
      if (old.sa_handler != SIG_IGN) sigaction(sig, &action, nullptr);
    }
    armed_ = true;
  }

  void Disarm() {
    if (!armed_) return;
    HoldTerminationSignals hold;
    if (g_named_armed && !named_.empty()) unlinkat(folder_, named_.c_str(), 0);
    g_named_armed = 0;
    // The name is published or gone: the remover finds nothing to remove. Told
    // so, not only by the end of the socket, which a child forked meanwhile
    // by another thread could hold open.
    if (remover_socket_.get() >= 0) send(remover_socket_.get(), "x", 1, MSG_NOSIGNAL);
    remover_socket_ = Fd();
    if (remover_ > 0) {
      while (waitpid(remover_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    for (int sig : {SIGTERM, SIGINT}) {
      struct sigaction current {};
      sigaction(sig, nullptr, &current);
      if (current.sa_handler == RemoveNamedTemporary) {
        sigaction(sig, &g_old_actions[SignalSlot(sig)], nullptr);
      }
    }
    armed_ = false;
  }

  int folder_;
  Fd fd_;
  std::string named_;  // the fallback's name until it is published
  bool armed_ = false;
  pid_t remover_ = -1;
  Fd remover_socket_;  // this end of the remover's socket
};

// Writes `bytes` into the open file in place of what it held: the file keeps
// its owner, group, mode, attributes, inode flags and every hard link.
void WriteInPlace(int fd, const std::vector<uint8_t>& bytes, const std::string& path) {
  // SIGTERM and SIGINT, which can wait, find the old bytes or the new ones
  // whole, never the file half written.
  HoldTerminationSignals hold;
  const auto size = static_cast<off_t>(bytes.size());
  // Whether the room is there, where the file system can promise it (past
  // the end, the size unchanged): a full disk then leaves the old bytes as
  // they were.
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP) ThrowErrno(path);
  // Emptied first, as O_TRUNC does: a kill at any point then leaves the old
  // bytes whole or a start of the new ones, never new bytes followed by old.
  if (ftruncate(fd, 0) != 0) ThrowErrno(path);
  // The room again, now for the new bytes alone (the cut gave it back).
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP) ThrowErrno(path);
  if (lseek(fd, 0, SEEK_SET) != 0) ThrowErrno(path);
  WriteAll(fd, bytes, path);
  if (fsync(fd) != 0) ThrowErrno(path);
}

// The folder that holds the file open on `fd`, and its name there, from the
// name the kernel gives the descriptor; nothing when that name no longer
// leads to the same file (moved, removed, or in another mount namespace).
struct Place {
  Fd folder;
  std::string name;
};

std::optional<Place> PlaceOf(int fd, const struct stat& st) {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = readlink(ProcPath(fd).c_str(), path.data(), path.size());
    if (n <= 0) return std::nullopt;
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.rfind('/');
  if (path.empty() || path[0] != '/' || slash == std::string::npos) return std::nullopt;
  Place place{
      Fd(open(slash == 0 ? "/" : path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      path.substr(slash + 1)};
  struct stat there {};
  if (place.folder.get() < 0 ||
      fstatat(place.folder.get(), place.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
      there.st_dev != st.st_dev || there.st_ino != st.st_ino) {
    return std::nullopt;
  }
  return place;
}

// Replaces the ordinary file open for writing on `fd`.
void ReplaceOpenFile(int fd, const struct stat& old, const std::string& path,
                     const std::vector<uint8_t>& bytes) {
  // A new file would leave the other hard links with the old bytes, and
  // would carry none of the attributes.
  if (old.st_nlink > 1 || HasAttributes(fd)) return WriteInPlace(fd, bytes, path);
  std::optional<Place> place = PlaceOf(fd, old);
  if (!place || FolderKeepsItsNames(place->folder.get())) return WriteInPlace(fd, bytes, path);
  NewFile fresh(place->folder.get(), 0600, place->name);
  if (fresh.fd() < 0) {
    // A folder the caller may not write holds files the caller may.
    if (errno == EACCES || errno == EPERM) return WriteInPlace(fd, bytes, path);
    ThrowErrno(path);
  }
  // A new file would belong to the caller (and the folder's group), take the
  // folder's default ACL, or lie on another file system than a file bound
  // onto the name: the file keeps its identity instead.
  struct stat made {};
  if (fstat(fresh.fd(), &made) != 0) ThrowErrno(path);
  if (made.st_uid != old.st_uid || made.st_gid != old.st_gid || made.st_dev != old.st_dev ||
      HasAttributes(fresh.fd()) || !CarryInodeFlags(fd, fresh.fd())) {
    return WriteInPlace(fd, bytes, path);
  }
  if (fchmod(fresh.fd(), old.st_mode & 07777) != 0) ThrowErrno(path);
  WriteAll(fresh.fd(), bytes, path);
  const int error = fresh.Publish(place->name, true);
  if (error == 0) return;
  // A name that cannot be renamed over (a mount point: a file bound onto
  // it) where a plain write goes to the file all the same.
  if (error == EBUSY || error == EXDEV || error == EPERM) return WriteInPlace(fd, bytes, path);
  throw std::system_error(error, std::generic_category(), path);
}

// Makes the file `name` in `folder` and writes it, as a plain write does (a
// kill leaves a start of the file): for a folder where a hidden name could
// not be renamed. Returns 0, or EEXIST when the name is taken (by anything, a
// dangling link included).
int CreateAndWrite(int folder, const std::string& name, const std::vector<uint8_t>& bytes,
                   const std::string& path) {
  Fd made(openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666));
  if (made.get() < 0) {
    if (errno == EEXIST) return EEXIST;
    ThrowErrno(path);
  }
  WriteAll(made.get(), bytes, path);
  if (fsync(made.get()) != 0) ThrowErrno(path);
  return 0;
}

// Opens the existing file as a plain write would (O_WRONLY, links followed
// by the kernel, with every check it makes on the way), without waiting on a
// FIFO's other end. Only ordinary files are written.
Fd OpenExisting(const std::string& path, int extra_flags, struct stat& st) {
  Fd fd(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extra_flags, 0666));
  if (fd.get() < 0) return fd;
  if (fstat(fd.get(), &st) != 0) ThrowErrno(path);
  if (!S_ISREG(st.st_mode)) throw std::system_error(EINVAL, std::generic_category(), path);
  return fd;
}

}  // namespace

void ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  IgnoreFileSizeSignal ignore_size_signal;
  CheckFileSizeLimit(bytes.size(), path);
  // A name that appears or goes while we work sends us round again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat st {};
    Fd existing = OpenExisting(path, 0, st);
    if (existing.get() >= 0) return ReplaceOpenFile(existing.get(), st, path, bytes);
    if (errno != ENOENT) ThrowErrno(path);

    // Nothing there: a new file, made whole before it gets the name. The
    // folder is the one the name itself leads to.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    Fd dir(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) ThrowErrno(path);
    // 0666: the umask and the folder's default ACL decide, as for any new file.
    // A hidden name could not be renamed in a folder that keeps its names.
    const bool keeps_names = FolderKeepsItsNames(dir.get());
    NewFile fresh(dir.get(), 0666, name, !keeps_names);
    int error = 0;
    if (fresh.fd() < 0 && errno == EOPNOTSUPP && keeps_names) {
      error = CreateAndWrite(dir.get(), name, bytes, path);
    } else {
      if (fresh.fd() < 0) ThrowErrno(path);
      WriteAll(fresh.fd(), bytes, path);
      error = fresh.Publish(name, false);
    }
    if (error == 0) return;
    if (error != EEXIST) throw std::system_error(error, std::generic_category(), path);

    struct stat entry {};
    if (fstatat(dir.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(entry.st_mode)) {
      // A link that leads nowhere: a plain write makes the file it names,
      // where the kernel allows that (not through another's link in a
      // sticky folder, say).
      existing = OpenExisting(path, O_CREAT, st);
      if (existing.get() < 0) ThrowErrno(path);
      return ReplaceOpenFile(existing.get(), st, path, bytes);
    }
  }
  throw std::system_error(EEXIST, std::generic_category(), path);
}

}  // namespace sh
