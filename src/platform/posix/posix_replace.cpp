// The save's replacement of the source file, worked relative to the folder's descriptor so that any
// path length that the system opens at all can be saved.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "platform/posix/posix_support.h"

namespace rpo::posix {

namespace {

// Symbolic links followed at most, as the system itself does.
constexpr int kMaxLinks = 40;

// A name inside an open folder.
struct Place {
  Descriptor folder;
  std::string name;
};

// Opens the folder part of `path` relative to `base` (AT_FDCWD or a folder) and keeps the last part.
bool Split(int base, const std::string& path, Place& place) {
  const size_t slash = path.rfind('/');
  std::string folder;
  if (slash == std::string::npos) {
    folder = ".";
    place.name = path;
  } else {
    folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    place.name = path.substr(slash + 1);
  }
  if (place.name.empty() || place.name == "." || place.name == "..") return false;
  place.folder.Reset(::openat(base, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return place.folder.valid();
}

// The folder and name of the file that `path` finally leads to, links followed one by one (a link
// relative to the folder it lies in). The file itself need not exist.
bool Locate(const std::string& path, Place& place) {
  if (!Split(AT_FDCWD, path, place)) return false;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st {};
    if (::fstatat(place.folder.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISLNK(st.st_mode)) return true;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlinkat(place.folder.get(), place.name.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return false;
    target.resize(static_cast<size_t>(n));
    Place next;
    if (!Split(place.folder.get(), target, next)) return false;
    place = std::move(next);
  }
  errno = ELOOP;
  return false;
}

std::string RandomName() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::string name = kSavePrefix;
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` in `folder` still is the open file `fd`.
bool StillNamed(int folder, const std::string& name, int fd) {
  struct stat named {};
  struct stat open {};
  return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
         SameFile(named, open);
}

// A save holds its temporary file locked from its making until it is in place: one that nobody holds
// is left by a save that was killed, and goes.
void RemoveStaleTemporaries(int folder) {
  const int copy = ::dup(folder);
  DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (dir == nullptr) {
    if (copy >= 0) ::close(copy);
    return;
  }
  ::rewinddir(dir);
  const size_t prefix = std::strlen(kSavePrefix);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix, kSavePrefix) != 0) continue;
    const Descriptor fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (StillNamed(folder, name, fd.get())) ::unlinkat(folder, name.c_str(), 0);
  }
  ::closedir(dir);
}

// A named temporary file in `folder`, locked; its name in `name`.
Descriptor CreateNamed(int folder, mode_t mode, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = RandomName();
    Descriptor fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.valid()) {
      if (errno == EEXIST) continue;
      return fd;
    }
    // Another save's clean-up may have taken it between its making and the lock: then make another.
    if (::flock(fd.get(), LOCK_EX) == 0 && StillNamed(folder, name, fd.get())) return fd;
  }
  return Descriptor();
}

// Gives the unnamed file `fd` a temporary name in `folder`.
bool LinkUnnamed(int fd, int folder, std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = RandomName();
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) continue;
    // Without /proc, the descriptor itself (which may need a privilege).
    if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// The old file's owner, group and mode on the new one, as far as the system lets this user.
bool TakeOver(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), old.st_gid));
  // After the owner: a change of owner clears the set-user-ID and set-group-ID bits.
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Writes the new content over the old in the file itself, so that every hard link sees it.
bool WriteInPlace(int in, int out) {
  struct stat st {};
  if (::fstat(in, &st) != 0) return false;
  // Reserve the room first: a full disk then fails before the old content is touched.
  if (st.st_size > 0 && ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, st.st_size) != 0 && errno == ENOSPC) return false;
  if (!CopyInto(in, out)) return false;
  const off_t end = ::lseek(out, 0, SEEK_CUR);
  return end >= 0 && ::ftruncate(out, end) == 0 && ::fsync(out) == 0;
}

}  // namespace

bool ReplaceFileAt(const std::string& replacement, const std::string& target, TemporaryKind kind) {
  const Descriptor in(::open(replacement.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat source {};
  if (!in.valid() || ::fstat(in.get(), &source) != 0 || !S_ISREG(source.st_mode) || !ClearNonBlocking(in.get())) {
    return false;
  }
  Place place;
  if (!Locate(target, place)) return false;
  const int folder = place.folder.get();
  RemoveStaleTemporaries(folder);

  // Opening the old file for writing asks the system whether this user may write it (mode, owner,
  // access lists, a read-only mount), as Windows' copy does.
  Descriptor old(::openat(folder, place.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  const bool exists = old.valid();
  if (!exists && errno != ENOENT) return false;
  if (exists) {
    // No write permission at all is what Windows calls read-only; root could write it anyway.
    if (::fstat(old.get(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return false;
    if (SameFile(st, source)) return true;
    if (st.st_nlink > 1) return ClearNonBlocking(old.get()) && WriteInPlace(in.get(), old.get());
    old.Reset();
  }

  // Private while it is written; a new source gets what any new file gets (the umask).
  const mode_t mode = exists ? 0600 : 0666;
  std::string name;
  bool named = false;
  Descriptor out;
  if (kind == TemporaryKind::Unnamed) {
    out.Reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (out.valid() && ::flock(out.get(), LOCK_EX) != 0) out.Reset();
  }
  if (!out.valid()) {
    out = CreateNamed(folder, mode, name);
    named = true;
  }
  if (!out.valid()) return false;

  bool ok = CopyInto(in.get(), out.get());
  if (ok && exists) ok = TakeOver(out.get(), st);
  if (ok) ok = ::fsync(out.get()) == 0;
  if (ok && !named) named = ok = LinkUnnamed(out.get(), folder, name);
  if (ok) ok = ::renameat(folder, name.c_str(), folder, place.name.c_str()) == 0;
  if (!ok) {
    if (named) ::unlinkat(folder, name.c_str(), 0);
    return false;
  }
  // The lock goes only now that the name is gone; then the rename itself is made durable.
  out.Reset();
  ::fsync(folder);
  return true;
}

}  // namespace rpo::posix
