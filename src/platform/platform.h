#pragma once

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

enum class WaitResult { Ended, TimedOut };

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
// Paths are full paths in the system's own form, joined with Separator().
class Platform {
 public:
  virtual ~Platform() = default;

  virtual char16_t Separator() const = 0;

  // --- Files -------------------------------------------------------------------------------------
  // Opens for reading with other writers denied; throws Exception naming the file and the system's reason.
  virtual std::unique_ptr<FileReader> OpenForReading(const Text& path) = 0;
  // Creates the file, or empties it; throws Exception naming the file and the system's reason.
  virtual std::unique_ptr<FileWriter> CreateForWriting(const Text& path) = 0;
  // Copies `from` over `to` (overwriting); false on failure.
  virtual bool CopyFile(const Text& from, const Text& to) = 0;
  // Replaces `target` with a copy of `replacement` so that a crash leaves the old or the new file whole:
  // a temporary file in the target's folder, flushed, then renamed over the target. The target keeps its
  // permissions. False, with the target untouched, on any failure (a read-only target included).
  virtual bool ReplaceFile(const Text& replacement, const Text& target) = 0;
  virtual bool FileExists(const Text& path) = 0;       // an existing file, not a folder
  virtual bool DirectoryExists(const Text& path) = 0;  // an existing folder
  virtual bool CreateDirectory(const Text& path) = 0;  // one level; false on failure
  // Every entry of the folder, hidden and system ones included, in the system's order, "." and ".."
  // included where the system lists them. nullopt when the folder cannot be listed.
  virtual std::optional<std::vector<DirEntry>> ListDirectory(const Text& path) = 0;
  // Clears read-only, hidden and system marks (folder: attributes 16; file: 0).
  virtual void ClearAttributes(const Text& path, bool isDirectory) = 0;
  virtual bool DeleteFile(const Text& path) = 0;       // a file or a link (never what it points to)
  virtual bool RemoveDirectory(const Text& path) = 0;  // an empty folder
  // An exclusive lock on the file at `path` (created when missing), held by this process;
  // nullptr when another running process holds it.
  virtual std::unique_ptr<OwnershipLock> TryLock(const Text& path) = 0;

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
  // Starts the archiver hidden to unpack `archive` into `folder`; nullptr when it cannot start.
  virtual std::unique_ptr<ChildProcess> StartUnpacking(const Text& archiver, const Text& archive,
                                                       const Text& folder) = 0;
  // Starts the archiver hidden to pack `file` into `archive`; nullptr when it cannot start.
  virtual std::unique_ptr<ChildProcess> StartPacking(const Text& archiver, const Text& archive, const Text& file) = 0;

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

  // --- The machine ---------------------------------------------------------------------------------
  // The machine's physical memory in bytes; 0 when it cannot be told.
  virtual uint64_t PhysicalMemory() = 0;
};

// The platform of the system the program was built for.
std::unique_ptr<Platform> CreateSystemPlatform();

// A hint that a large, not yet touched buffer is about to be filled: the system may back it with large
// pages, so that filling it costs far fewer page faults (a page fault is dear on virtual machines).
// Nothing happens where it cannot.
void AdviseLargeBuffer(const void* data, size_t bytes);

}  // namespace rpo
