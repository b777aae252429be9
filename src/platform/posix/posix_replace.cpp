// The save's replacement of the source file, worked relative to the folder's descriptor so that any
// path length that the system opens at all can be saved, and so that the name itself is never followed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/posix/posix_support.h"

namespace rpo::posix {

namespace {

// A name inside an open folder.
struct Place {
  Descriptor folder;
  std::string name;
};

// Opens the folder part of `path` (links in it followed) and keeps the last part.
bool Split(const std::string& path, Place& place) {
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
  place.folder.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return place.folder.valid();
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

// The names of a file's extended attributes (the access list is one of them); nullopt when they
// cannot be listed. A file system without them has none.
std::optional<std::vector<std::string>> AttributeNames(int fd) {
  std::string list;
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? std::optional(std::vector<std::string>{}) : std::nullopt;
    list.resize(static_cast<size_t>(size));
    const ssize_t n = ::flistxattr(fd, list.data(), list.size());
    if (n >= 0) {
      list.resize(static_cast<size_t>(n));
      break;
    }
    if (errno != ERANGE) return std::nullopt;
  }
  std::vector<std::string> names;
  for (size_t at = 0; at < list.size();) {
    const size_t end = list.find('\0', at);
    names.push_back(list.substr(at, end - at));
    at = end == std::string::npos ? list.size() : end + 1;
  }
  return names;
}

// The user's own attributes and the access list must come along; the labels of security modules and
// the trusted ones are the system's, which labels a new file itself and may not let this user set them.
bool MustKeep(const std::string& name) { return name.rfind("user.", 0) == 0 || name.rfind("system.", 0) == 0; }

std::optional<std::string> AttributeValue(int fd, const std::string& name) {
  std::string value;
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    value.resize(static_cast<size_t>(size));
    const ssize_t n = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (n >= 0) {
      value.resize(static_cast<size_t>(n));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}

// The old file's extended attributes, its access list among them, on the new one, and none that the
// new one got from its folder but the old one lacks. After the mode: an access list sets the mode's
// group bits itself (they are its mask).
bool TakeOverAttributes(int old, int fd) {
  const auto oldNames = AttributeNames(old);
  const auto newNames = AttributeNames(fd);
  if (!oldNames || !newNames) return false;
  for (const std::string& name : *newNames) {
    if (std::find(oldNames->begin(), oldNames->end(), name) != oldNames->end()) continue;
    if (::fremovexattr(fd, name.c_str()) != 0 && MustKeep(name)) return false;
  }
  return std::all_of(oldNames->begin(), oldNames->end(), [&](const std::string& name) {
    const auto value = AttributeValue(old, name);
    const bool set = value && ::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) == 0;
    return set || !MustKeep(name);
  });
}

}  // namespace

FileIdentity IdentityFrom(const struct stat& st) {
  FileIdentity id;
  id.exists = true;
  id.volume = static_cast<uint64_t>(st.st_dev);
  id.file = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<uint64_t>(st.st_size);
  id.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

std::optional<FileIdentity> ReplaceFileAt(const std::string& replacement, const std::string& target,
                                          TemporaryKind kind) {
  const Descriptor in(::open(replacement.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat source {};
  if (!in.valid() || ::fstat(in.get(), &source) != 0 || !S_ISREG(source.st_mode) || !ClearNonBlocking(in.get())) {
    return std::nullopt;
  }
  Place place;
  if (!Split(target, place)) return std::nullopt;
  const int folder = place.folder.get();
  RemoveStaleTemporaries(folder);

  // Opening the old file for writing asks the system whether this user may write it (mode, owner,
  // access lists, a read-only mount), as Windows' copy does. A link there is not followed: it goes like
  // any file, and its place gets a new file.
  const Descriptor old(::openat(folder, place.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  const bool exists = old.valid();
  if (!exists && errno != ENOENT && errno != ELOOP) return std::nullopt;
  if (exists) {
    // No write permission at all is what Windows calls read-only; root could write it anyway.
    if (::fstat(old.get(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return std::nullopt;
    if (SameFile(st, source)) return IdentityFrom(st);
  }

  // Private while it is written; a new source gets what any new file gets (the umask, a folder's list).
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
  if (!out.valid()) return std::nullopt;

  bool ok = CopyInto(in.get(), out.get());
  if (ok && exists) ok = TakeOver(out.get(), st) && TakeOverAttributes(old.get(), out.get());
  if (ok) ok = ::fsync(out.get()) == 0;
  struct stat made {};
  if (ok) ok = ::fstat(out.get(), &made) == 0;
  if (ok && !named) named = ok = LinkUnnamed(out.get(), folder, name);
  if (ok) ok = ::renameat(folder, name.c_str(), folder, place.name.c_str()) == 0;
  if (!ok) {
    if (named) ::unlinkat(folder, name.c_str(), 0);
    return std::nullopt;
  }
  // The lock goes only now that the name is gone; then the rename itself is made durable.
  out.Reset();
  ::fsync(folder);
  return IdentityFrom(made);
}

}  // namespace rpo::posix
