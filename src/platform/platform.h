#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace rpo {

// One entry of a folder listing.
struct DirEntry {
  Text name;
  bool isDirectory = false;  // the folder attribute (bit 16)
  bool isLink = false;       // a symbolic link, junction or other reparse point: never followed
};

// A file opened for reading while other writers are kept out.
class FileReader {
 public:
  virtual ~FileReader() = default;
  virtual uint64_t Size() = 0;
  // Reads up to `size` bytes; returns how many were read, 0 at the end. Throws Exception on a read error.
  virtual size_t Read(char* buffer, size_t size) = 0;
};

// A file being written from its start. Every failure throws Exception naming the file and the reason.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Flushes and closes; a failure here is a failed write.
  virtual void Close() = 0;
};

// Held while this instance owns something (its working folder); released when destroyed.
class OwnershipLock {
 public:
  virtual ~OwnershipLock() = default;
};

// What a name holds, to tell whether it still holds the file it held: the same file (device and inode,
// or volume and file index) with the same size and time of last change. A link is a file of its own
// here, never the file it leads to.
struct FileIdentity {
  bool exists = false;  // false: nothing by that name
  uint64_t volume = 0;
  uint64_t file = 0;
  uint64_t size = 0;
  int64_t modified = 0;  // in the system's own units
  bool operator==(const FileIdentity&) const = default;
};

enum class WaitResult { Ended, TimedOut };

// What an existing path is to this instance as a folder of its own (Platform::ClaimDirectory).
enum class FolderClaim {
  Own,         // a folder itself (not a link to one) of this user's
  Foreign,     // a link, or another user's entry: never to be used
  NotAFolder,  // missing, or this user's entry that is not a folder
};

// A started child process. Destroying it closes the handles; a running process goes on running.
class ChildProcess {
 public:
  virtual ~ChildProcess() = default;
  virtual WaitResult Wait(std::chrono::milliseconds limit) = 0;
  virtual void Terminate() = 0;
  // The exit code once the process has ended; nullopt while it runs.
  virtual std::optional<int> ExitCode() = 0;
};

// The operating-system seam. One implementation per system (posix/, win32/), picked by the build.
// Paths are full paths in the system's own form, joined with Separator(). Where the system's names are
// bytes, a path carries the bytes that are not UTF-8 as FromSystemPath gives them (system_path.h).
class Platform {
 public:
  virtual ~Platform() = default;

  virtual char16_t Separator() const = 0;

  // --- Files -------------------------------------------------------------------------------------
  // Opens a regular file for reading with other writers denied; anything else (a folder, a pipe, a
  // device) is refused without blocking. Throws Exception naming the file and the system's reason.
  virtual std::unique_ptr<FileReader> OpenForReading(const Text& path) = 0;
  // Creates the file (readable by this user only), or empties it; never writes through a link (the
  // working folder's files are written here). Throws Exception naming the file and the system's reason.
  virtual std::unique_ptr<FileWriter> CreateForWriting(const Text& path) = 0;
  // Copies the regular file `from` over `to` (overwriting; `to` is never a link followed, and the copy
  // is readable by this user only); false on failure.
  virtual bool CopyFile(const Text& from, const Text& to) = 0;
  // Copies as CopyFile does, but never through a link at the last step of `from` (the file a record file
  // is opened from, whose links were followed once before). The identity of the file that was copied, as
  // it was while it was read; nullopt on failure.
  virtual std::optional<FileIdentity> TakeCopy(const Text& from, const Text& to) = 0;
  // Puts a copy of `replacement` in place of the file named `target`, whose folder part leads to the
  // folder it lies in; a link at `target` itself is replaced like any file, never followed. Whatever
  // happens, even a kill, `target` is the old file or the new one, whole: a temporary file in the
  // target's folder (gone with the process where the system can arrange it; else removed by the next
  // save there), flushed, then renamed over the target. Another hard link of the old file keeps the old
  // content. The new file takes the old one's permissions, access list and extended attributes (and its
  // owner and group where the system allows); a new name gets what any new file gets. The identity of
  // the new file; nullopt, with the target untouched, when it cannot be written: a read-only target, one
  // this user may not write, a folder that cannot be written, anything but a regular file.
  virtual std::optional<FileIdentity> ReplaceFile(const Text& replacement, const Text& target) = 0;
  // What the name `path` holds now; a link is not followed.
  virtual FileIdentity IdentityOf(const Text& path) = 0;
  // The full path of the file that `path` finally leads to, every link on the way followed (the file
  // itself need not exist); empty when it cannot be had.
  virtual Text FinalPath(const Text& path) = 0;
  // Makes a file or folder that this user owns readable by this user only; never through a link.
  virtual void MakePrivate(const Text& path, bool isDirectory) = 0;
  virtual bool FileExists(const Text& path) = 0;       // an existing regular file (or a link to one)
  virtual bool DirectoryExists(const Text& path) = 0;  // an existing folder
  virtual bool CreateDirectory(const Text& path) = 0;  // one level, for this user only; false on failure
  // What an existing folder is to this instance as a working folder of its own. An own one is made
  // private to this user.
  virtual FolderClaim ClaimDirectory(const Text& path) = 0;
  // Every entry of the folder, hidden and system ones included, in the system's order, "." and ".."
  // included where the system lists them. nullopt when the folder cannot be listed, and when `path`
  // itself is a link: a link is never listed through.
  virtual std::optional<std::vector<DirEntry>> ListDirectory(const Text& path) = 0;
  // Clears read-only, hidden and system marks (folder: attributes 16; file: 0).
  virtual void ClearAttributes(const Text& path, bool isDirectory) = 0;
  virtual bool DeleteFile(const Text& path) = 0;       // a file or a link (never what it points to)
  virtual bool RemoveDirectory(const Text& path) = 0;  // an empty folder
  // An exclusive lock on the file at `path` (created when missing), held by this process; nullptr when
  // another running process holds it, or when `path` is a link or another user's file.
  virtual std::unique_ptr<OwnershipLock> TryLock(const Text& path) = 0;
  // `path` as a full path: a relative one joined to the current folder. Links are not resolved.
  virtual Text AbsolutePath(const Text& path) = 0;

  // --- Environment and the program ---------------------------------------------------------------
  // The configured Temp folder before expansion (Windows: HKCU\Environment "Temp"; Linux: TMPDIR or /tmp).
  virtual Text TempSetting() = 0;
  // Expands one reference "%NAME%"; an undefined name stays as written.
  virtual Text ExpandReference(const Text& reference) = 0;
  virtual Text ProgramPath() = 0;                // full path of the running program file
  virtual Text ArchiverFileName() = 0;           // the archiver's file name beside the program
  virtual Text ShortPath(const Text& path) = 0;  // the short form; empty when it cannot be had
  virtual Text FileVersion() = 0;                // the program's version text; empty when there is none

  // --- Processes ---------------------------------------------------------------------------------
  // The archiver's runs. Every path goes as an absolute path, with the archiver's wildcard matching
  // switched off, so that a name is only ever that name (never a pattern of several, never a switch).
  // Starts the archiver hidden to unpack `archive` into `folder`; nullptr when it cannot start.
  virtual std::unique_ptr<ChildProcess> StartUnpacking(const Text& archiver, const Text& archive,
                                                       const Text& folder) = 0;
  // Starts the archiver hidden to pack `file` into `archive`; nullptr when it cannot start.
  virtual std::unique_ptr<ChildProcess> StartPacking(const Text& archiver, const Text& archive, const Text& file) = 0;
  // Starts the archiver hidden to test `archive` (every entry read and checked); nullptr when it cannot start.
  virtual std::unique_ptr<ChildProcess> StartTesting(const Text& archiver, const Text& archive) = 0;

  // --- Text ----------------------------------------------------------------------------------------
  // Decodes bytes of the ANSI code page, appending to `out`; every byte decodes.
  virtual void DecodeAnsi(std::string_view bytes, Text& out) = 0;
  // Encodes into the ANSI code page, appending to `out`; a character it cannot hold becomes the
  // replacement character.
  virtual void EncodeAnsi(TextView text, std::string& out) = 0;
  // Strict UTF-8, appending to `out`; false on an invalid sequence (`out` is then unspecified).
  virtual bool DecodeUtf8(std::string_view bytes, Text& out) = 0;
  // Lowers each UTF-16 code unit by itself (the Unicode lower-case mapping); `out` holds text.size() units.
  virtual void Lower(TextView text, char16_t* out) = 0;
  // A path as the user is shown it. Where names are bytes, those that are not UTF-8 (carried as
  // U+DC80..U+DCFF, see system_path.h) are shown decoded in the ANSI code page; elsewhere the path itself.
  virtual Text ShownPath(const Text& path) = 0;
  // What each byte of the ANSI code page decodes to, where the code page takes one byte a character
  // (a text of such bytes decodes as its bytes do one by one); nullopt for a code page of several
  // bytes a character. Unless a system says better, it is told by DecodeAnsi.
  virtual std::optional<std::array<char16_t, 256>> AnsiByteTable();

  // --- The machine ---------------------------------------------------------------------------------
  // The machine's physical memory in bytes; 0 when it cannot be told.
  virtual uint64_t PhysicalMemory() = 0;
};

// What the archiver is given with every unpacking and test: a password that no archive has, so that an
// encrypted entry fails at once instead of waiting on a hidden prompt.
inline constexpr char16_t kNoPasswordSwitch[] = u"-prpoview-has-no-password";

// The platform of the system the program was built for.
std::unique_ptr<Platform> CreateSystemPlatform();

// A hint that a large, not yet touched buffer is about to be filled: the system may back it with large
// pages, so that filling it costs far fewer page faults (a page fault is dear on virtual machines).
// Nothing happens where it cannot.
void AdviseLargeBuffer(const void* data, size_t bytes);

}  // namespace rpo
