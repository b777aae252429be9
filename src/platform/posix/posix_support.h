#pragma once

// Pieces of the POSIX platform shared by its files, and reached by its tests.
#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/text.h"

namespace rpo::posix {

// An open file descriptor, closed with the object.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    Reset(other.release());
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Reset(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1);

 private:
  int fd_;
};

// Starts `argv[0]` (looked up in PATH when `searchPath`) with standard input, output and error on
// /dev/null, in `folder` unless it is empty, with the environment `envp`. The new process's id, or
// -1 with the start's error number in `error`.
pid_t SpawnQuietly(const std::vector<char*>& argv, char* const* envp, const std::string& folder, bool searchPath,
                   int& error);

// Copies the rest of `from` to `to` at their file positions; false on a read or write error.
bool CopyInto(int from, int to);

// Turns blocking back on for a file that was opened without it (so that opening a pipe never waits).
bool ClearNonBlocking(int fd);

// How ReplaceFileAt may make the new file before it goes in place.
enum class TemporaryKind {
  Unnamed,  // an unnamed file (O_TMPFILE) where the file system has one, else a named one
  Named,    // always a named one (what file systems without O_TMPFILE get)
};

// The name every temporary file of a save begins with; one that no running save holds locked is stale.
inline constexpr char kSavePrefix[] = ".rpoview-save-";

// What a stat record says of a file's identity.
FileIdentity IdentityFrom(const struct stat& st);

// Puts a copy of `replacement` in place of `target` (system paths), as Platform::ReplaceFile says: the
// folder part of `target` is followed, its last part never (a link there is replaced like any file); a
// new file in the target's folder, with the old one's owner, group, mode, access list and extended
// attributes where the system allows, goes in place by a rename, also for a file with several hard
// links. Stale temporary files of earlier saves in that folder are removed first. The new file's
// identity; nullopt, with the target untouched, when it cannot be written (a read-only file, one this
// user may not write, a folder that cannot be written, anything but a regular file).
std::optional<FileIdentity> ReplaceFileAt(const std::string& replacement, const std::string& target,
                                          TemporaryKind kind);

}  // namespace rpo::posix
