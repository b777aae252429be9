// The platform on Windows: the wide (UTF-16) Win32 functions, so paths and texts pass through unchanged.
#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/platform_texts.h"
#include "platform/win32/win32_support.h"
#include "platform/win32/windows_api.h"

namespace rpo {

namespace {

Text Quoted(const Text& path) { return u"\"" + path + u"\""; }

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  HANDLE get() const { return handle_; }
  void Reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  // Closes now; false when the system reports a failure.
  bool Close() { return !valid() || ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

 private:
  HANDLE handle_;
};

// ReadFile and WriteFile take 32-bit sizes.
constexpr size_t kMaxChunk = 1u << 30;

class Win32Reader final : public FileReader {
 public:
  Win32Reader(Text path, HANDLE handle) : path_(std::move(path)), handle_(handle) {}
  uint64_t Size() override {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(handle_.get(), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
  }
  size_t Read(char* buffer, size_t size) override {
    DWORD read = 0;
    if (!::ReadFile(handle_.get(), buffer, static_cast<DWORD>(std::min(size, kMaxChunk)), &read, nullptr)) {
      throw Exception(CannotReadFileMessage(path_, SystemReason(::GetLastError())));
    }
    return read;
  }

 private:
  Text path_;
  Handle handle_;
};

class Win32Writer final : public FileWriter {
 public:
  Win32Writer(Text path, HANDLE handle) : path_(std::move(path)), handle_(handle) {}
  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!::WriteFile(handle_.get(), bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kMaxChunk)), &written,
                       nullptr)) {
        Fail(::GetLastError());
      }
      bytes.remove_prefix(written);
    }
  }
  void Close() override {
    if (!handle_.Close()) Fail(::GetLastError());
  }

 private:
  [[noreturn]] void Fail(DWORD error) const { throw Exception(CannotWriteFileMessage(path_, SystemReason(error))); }
  Text path_;
  Handle handle_;
};

class Win32Lock final : public OwnershipLock {
 public:
  explicit Win32Lock(HANDLE handle) : handle_(handle) {}

 private:
  Handle handle_;  // opened with no sharing: closing it releases the lock
};

class Win32Child final : public ChildProcess {
 public:
  explicit Win32Child(HANDLE process) : process_(process) {}
  WaitResult Wait(std::chrono::milliseconds limit) override {
    const auto ms = std::clamp<long long>(limit.count(), 0, INFINITE - 1);
    return ::WaitForSingleObject(process_.get(), static_cast<DWORD>(ms)) == WAIT_OBJECT_0 ? WaitResult::Ended
                                                                                          : WaitResult::TimedOut;
  }
  void Terminate() override {
    if (::TerminateProcess(process_.get(), 1)) ::WaitForSingleObject(process_.get(), INFINITE);
  }
  std::optional<int> ExitCode() override {
    // STILL_ACTIVE is also a possible exit code: ask the handle whether the process has ended.
    if (::WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!::GetExitCodeProcess(process_.get(), &code)) return -1;
    return static_cast<int>(code);
  }

 private:
  Handle process_;  // closed with the object; the process itself goes on running
};

DWORD Attributes(const Text& path) { return path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(Wide(path)); }

bool CopyInto(HANDLE from, HANDLE to) {
  std::string buffer(1 << 20, '\0');
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) return false;
    if (read == 0) return true;
    DWORD offset = 0;
    while (offset < read) {
      DWORD written = 0;
      if (!::WriteFile(to, buffer.data() + offset, read - offset, &written, nullptr)) return false;
      offset += written;
    }
  }
}

// A file the system marks read-only is kept even where the caller could write it (Wine run as root).
bool IsReadOnly(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool IsLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// "C:\..." or "\\server\..." (also with "/"); not "C:x", "\x" or a relative path.
bool IsFullPath(const Text& path) {
  auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
  if (path.size() >= 3 && path[1] == u':' && separator(path[2])) {
    return (path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z');
  }
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

// A file on a disk, not a device ("NUL", "CON") or a pipe.
bool IsDiskFile(HANDLE handle) { return ::GetFileType(handle) == FILE_TYPE_DISK; }

constexpr char16_t kSavePrefix[] = u".rpoview-save-";

// Removes the temporary files that saves in `folder` left when they were killed: each carries the
// process number of its save, and one whose process no longer runs (or is this one, which saves one
// file at a time) is stale.
void RemoveStaleTemporaries(const Text& folder) {
  WIN32_FIND_DATAW data{};
  HANDLE find = ::FindFirstFileW(Wide(folder + kSavePrefix + u"*"), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  const size_t prefix = std::char_traits<char16_t>::length(kSavePrefix);
  do {
    const Text name = FromWide(data.cFileName);
    if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    DWORD pid = 0;
    size_t at = prefix;
    for (; at < name.size() && name[at] >= u'0' && name[at] <= u'9'; ++at)
      pid = pid * 10 + static_cast<DWORD>(name[at] - u'0');
    if (at == prefix || at >= name.size() || name[at] != u'-') continue;
    bool running = false;
    if (pid != ::GetCurrentProcessId()) {
      if (HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid)) {
        running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
        ::CloseHandle(process);
      }
    }
    if (running) continue;
    ::SetFileAttributesW(Wide(folder + name), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(Wide(folder + name));
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
}

// The full path of the file that `path` finally leads to, its links followed; empty when it cannot be had.
Text ResolvedPath(const Text& path) {
  const Handle file(::CreateFileW(Wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return {};
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < buffer.size()) return FromWide(std::wstring_view(buffer.data(), n));
    buffer.assign(n + 1, L'\0');
  }
}

FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  FileIdentity id;
  id.exists = true;
  id.volume = info.dwVolumeSerialNumber;
  id.file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  id.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  id.modified = static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                     info.ftLastWriteTime.dwLowDateTime);
  return id;
}

// A file's access list, as read from one file to be given to another.
class AccessList {
 public:
  AccessList() = default;
  AccessList(const AccessList&) = delete;
  AccessList& operator=(const AccessList&) = delete;
  ~AccessList() {
    if (descriptor_ != nullptr) ::LocalFree(descriptor_);
  }
  // False where the file has none to read (a file system without them).
  bool Read(HANDLE file) {
    return ::GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list_, nullptr,
                             &descriptor_) == ERROR_SUCCESS;
  }
  // The list on `file`, inherited entries coming from its folder as they did for the old file.
  bool WriteTo(HANDLE file) const {
    if (descriptor_ == nullptr) return true;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!::GetSecurityDescriptorControl(descriptor_, &control, &revision)) return false;
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                        : UNPROTECTED_DACL_SECURITY_INFORMATION);
    return ::SetSecurityInfo(file, SE_FILE_OBJECT, what, nullptr, nullptr, list_, nullptr) == ERROR_SUCCESS;
  }

 private:
  PACL list_ = nullptr;
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// Marks an open file to be removed by the system when its last handle closes, the process's end included
// (or takes the mark back); false where the system cannot.
bool MarkForRemoval(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO info{static_cast<BOOLEAN>(remove ? TRUE : FALSE)};
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != 0;
}

// Gives an open file the full path `to`, replacing what is there (a link itself, never what it leads to).
bool RenameOpen(HANDLE file, const Text& to) {
  const size_t bytes = to.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + bytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(bytes);
  std::copy(to.begin(), to.end(), reinterpret_cast<char16_t*>(info->FileName));
  return ::SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
}

class Win32Platform final : public Platform {
 public:
  char16_t Separator() const override { return u'\\'; }

  std::unique_ptr<FileReader> OpenForReading(const Text& path) override {
    HANDLE h = ::CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      throw Exception(CannotOpenFileMessage(path, SystemReason(::GetLastError())));
    }
    if (!IsDiskFile(h)) {
      ::CloseHandle(h);
      throw Exception(CannotOpenFileMessage(path, kNotRegularFileReason));
    }
    return std::make_unique<Win32Reader>(path, h);
  }

  std::unique_ptr<FileWriter> CreateForWriting(const Text& path) override {
    // The working folder's files are never written through a link.
    if (IsLink(Attributes(path))) {
      throw Exception(CannotCreateFileMessage(path, SystemReason(ERROR_CANT_ACCESS_FILE)));
    }
    HANDLE h = ::CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      throw Exception(CannotCreateFileMessage(path, SystemReason(::GetLastError())));
    }
    return std::make_unique<Win32Writer>(path, h);
  }

  bool CopyFile(const Text& from, const Text& to) override {
    const DWORD target = Attributes(to);
    if (IsReadOnly(target) || IsLink(target) || !FileExists(from)) return false;
    return ::CopyFileW(Wide(from), Wide(to), FALSE) != 0;
  }

  std::optional<FileIdentity> TakeCopy(const Text& from, const Text& to) override {
    // The name itself is not followed; other writers wait until the copy is made.
    const Handle in(::CreateFileW(Wide(from), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!in.valid() || !IsDiskFile(in.get()) || !::GetFileInformationByHandle(in.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
      return std::nullopt;
    }
    const DWORD target = Attributes(to);
    if (IsReadOnly(target) || IsLink(target)) return std::nullopt;
    Handle out(::CreateFileW(Wide(to), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.valid() || !IsDiskFile(out.get())) return std::nullopt;
    const bool copied = CopyInto(in.get(), out.get());
    if (!out.Close() || !copied) return std::nullopt;
    return IdentityFrom(info);
  }

  std::optional<FileIdentity> ReplaceFile(const Text& replacement, const Text& target) override {
    // A link at the name is replaced like any file, never followed.
    const DWORD attributes = Attributes(target);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES && !IsLink(attributes);
    if (exists && ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || IsReadOnly(attributes))) return std::nullopt;

    const Handle in(::CreateFileW(Wide(replacement), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION source{};
    if (!in.valid() || !IsDiskFile(in.get()) || !::GetFileInformationByHandle(in.get(), &source)) return std::nullopt;
    const Text folder = FolderPart(target, u"\\/");
    RemoveStaleTemporaries(folder);
    AccessList access;
    if (exists) {
      // Opening the old file for writing asks the system whether this user may write it at all, as the
      // copy over it would.
      const Handle old(::CreateFileW(Wide(target), GENERIC_WRITE | READ_CONTROL,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      BY_HANDLE_FILE_INFORMATION info{};
      if (!old.valid() || !IsDiskFile(old.get()) || !::GetFileInformationByHandle(old.get(), &info) ||
          (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        return std::nullopt;
      }
      if (IdentityFrom(info) == IdentityFrom(source)) return IdentityFrom(info);
      access.Read(old.get());
    }

    // The temporary file is marked for removal from its making: if the program dies, the system takes it
    // away. The mark goes only for the rename.
    Text temp;
    Handle out;
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100 && !out.valid(); ++attempt) {
      temp = folder + kSavePrefix + Decimal(::GetCurrentProcessId()) + u"-" + Decimal(counter++);
      out.Reset(::CreateFileW(Wide(temp), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!out.valid() && ::GetLastError() != ERROR_FILE_EXISTS) return std::nullopt;
    }
    if (!out.valid()) return std::nullopt;
    const bool marked = MarkForRemoval(out.get(), true);
    bool ok = CopyInto(in.get(), out.get()) && ::FlushFileBuffers(out.get());
    // The new file keeps the target's marks (hidden, archive ...) and its access list.
    if (ok && exists) {
      FILE_BASIC_INFO basic{};
      basic.FileAttributes = attributes;
      ok = ::SetFileInformationByHandle(out.get(), FileBasicInfo, &basic, sizeof basic) && access.WriteTo(out.get());
    }
    BY_HANDLE_FILE_INFORMATION made{};
    if (ok) ok = ::GetFileInformationByHandle(out.get(), &made) != 0;
    if (ok && marked) ok = MarkForRemoval(out.get(), false);
    if (ok) ok = RenameOpen(out.get(), target);
    if (!ok) {
      if (!marked || !MarkForRemoval(out.get(), true)) {
        out.Close();
        ::SetFileAttributesW(Wide(temp), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(Wide(temp));
      }
      return std::nullopt;
    }
    out.Close();
    // The system may set the time of the last write when the handle closes: the identity is read again
    // where the name still holds the file just made.
    const FileIdentity written = IdentityFrom(made);
    const FileIdentity now = IdentityOf(target);
    return now.volume == written.volume && now.file == written.file && now.size == written.size ? now : written;
  }

  FileIdentity IdentityOf(const Text& path) override {
    const Handle file(::CreateFileW(Wide(path), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (file.valid() && ::GetFileInformationByHandle(file.get(), &info)) return IdentityFrom(info);
    // Something is there that cannot be looked at: never the file that was.
    const DWORD error = ::GetLastError();
    FileIdentity unknown;
    unknown.exists = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    return unknown;
  }

  Text FinalPath(const Text& path) override {
    const Text full = AbsolutePath(path);
    return IsLink(Attributes(full)) ? ResolvedPath(full) : full;
  }

  // The working folder inherits the access list of the user's own Temp folder.
  void MakePrivate(const Text&, bool) override {}

  bool FileExists(const Text& path) override {
    const DWORD a = Attributes(path);
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    // A device name ("NUL", "CON") has file attributes too; a link is followed to what it leads to.
    const Handle file(::CreateFileW(Wide(path), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    return file.valid() && IsDiskFile(file.get()) && ::GetFileInformationByHandle(file.get(), &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  bool DirectoryExists(const Text& path) override {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  // The folder inherits the access list of the user's own Temp folder.
  bool CreateDirectory(const Text& path) override { return ::CreateDirectoryW(Wide(path), nullptr) != 0; }

  // The Temp folder is the user's own on Windows; what remains to refuse is a link or junction.
  FolderClaim ClaimDirectory(const Text& path) override {
    const DWORD a = Attributes(path);
    if (IsLink(a)) return FolderClaim::Foreign;
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY) == 0) return FolderClaim::NotAFolder;
    return FolderClaim::Own;
  }

  std::optional<std::vector<DirEntry>> ListDirectory(const Text& path) override {
    if (IsLink(Attributes(path))) return std::nullopt;
    WIN32_FIND_DATAW data{};
    HANDLE find = ::FindFirstFileW(Wide(path + u"\\*.*"), &data);
    if (find == INVALID_HANDLE_VALUE) {
      // A folder with no entries at all (a drive's root) lists as empty; anything else cannot be listed.
      if (::GetLastError() == ERROR_FILE_NOT_FOUND && DirectoryExists(path)) return std::vector<DirEntry>{};
      return std::nullopt;
    }
    std::vector<DirEntry> entries;
    do {
      DirEntry entry;
      entry.name = FromWide(data.cFileName);
      entry.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      entry.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      entries.push_back(std::move(entry));
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return entries;
  }

  void ClearAttributes(const Text& path, bool isDirectory) override {
    const DWORD a = Attributes(path);
    // A link keeps its own marks: setting them could reach what it points to.
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;
    ::SetFileAttributesW(Wide(path), isDirectory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
  }

  bool DeleteFile(const Text& path) override { return ::DeleteFileW(Wide(path)) != 0; }
  bool RemoveDirectory(const Text& path) override { return ::RemoveDirectoryW(Wide(path)) != 0; }

  std::unique_ptr<OwnershipLock> TryLock(const Text& path) override {
    // Shared with nobody, and gone with the handle: the lock file leaves nothing behind.
    HANDLE h = ::CreateFileW(Wide(path), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32Lock>(h);
  }

  // A full path is kept as given: the system's normalising would drop trailing dots and blanks.
  Text AbsolutePath(const Text& path) override {
    if (path.empty() || IsFullPath(path)) return path;
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = ::GetFullPathNameW(Wide(path), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
      if (n == 0) return path;
      if (n < buffer.size()) return FromWide(std::wstring_view(buffer.data(), n));
      buffer.assign(n, L'\0');
    }
  }

  Text TempSetting() override { return ReadUserEnvironmentString(u"Temp"); }

  Text ExpandReference(const Text& reference) override {
    // Ask for the size the expansion needs, so that a long value is used whole.
    std::wstring buffer(256, L'\0');
    for (;;) {
      const DWORD needed =
          ::ExpandEnvironmentStringsW(Wide(reference), buffer.data(), static_cast<DWORD>(buffer.size()));
      if (needed == 0) return reference;
      if (needed <= buffer.size()) return FromWide(buffer.c_str());
      buffer.assign(needed, L'\0');
    }
  }

  Text ProgramPath() override {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (n == 0) return {};
      if (n < buffer.size()) return FromWide(std::wstring_view(buffer.data(), n));
      buffer.assign(buffer.size() * 2, L'\0');
    }
  }

  Text ArchiverFileName() override { return u"7zg.exe"; }

  Text ShortPath(const Text& path) override {
    wchar_t buffer[MAX_PATH];
    const DWORD n = ::GetShortPathNameW(Wide(path), buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    return FromWide(std::wstring_view(buffer, n));
  }

  Text FileVersion() override { return FileVersionOf(ProgramPath()); }

  // -spd: no wildcard matching, so "a*.13F" is that one archive and not every one it would match. An
  // absolute path never begins with "-", so no name is ever taken for a switch.
  std::unique_ptr<ChildProcess> StartUnpacking(const Text& archiver, const Text& archive, const Text& folder) override {
    std::wstring commandLine = WideString(Quoted(archiver) + u" x -y -spd " + kNoPasswordSwitch + u" " +
                                          Quoted(AbsolutePath(archive)) + u" -o" + Quoted(AbsolutePath(folder)));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
      return nullptr;
    }
    ::CloseHandle(process.hThread);
    return std::make_unique<Win32Child>(process.hProcess);
  }

  std::unique_ptr<ChildProcess> StartPacking(const Text& archiver, const Text& archive, const Text& file) override {
    return ShellStart(archiver,
                      u"a -tzip -y -spd " + Quoted(AbsolutePath(archive)) + u" " + Quoted(AbsolutePath(file)));
  }

  std::unique_ptr<ChildProcess> StartTesting(const Text& archiver, const Text& archive) override {
    return ShellStart(archiver, Text(u"t -spd ") + kNoPasswordSwitch + u" " + Quoted(AbsolutePath(archive)));
  }

  void DecodeAnsi(std::string_view bytes, Text& out) override { DecodeCodePage(CP_ACP, 0, bytes, out); }

  void EncodeAnsi(TextView text, std::string& out) override {
    // UTF-8 as the system code page takes no default character and needs none: it holds every one.
    if (::GetACP() == CP_UTF8) {
      EncodeRun(CP_UTF8, 0, text, out);
      return;
    }
    // A character the code page cannot hold is "?", never a look-alike ("ü" is no "u"), and one outside
    // the Basic Multilingual Plane (a surrogate pair) is one "?": the same bytes as on any other system.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] < 0xD800 || text[i] > 0xDFFF) continue;
      EncodeRun(CP_ACP, WC_NO_BEST_FIT_CHARS, text.substr(start, i - start), out);
      out += '?';
      if (text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
      start = i + 1;
    }
    EncodeRun(CP_ACP, WC_NO_BEST_FIT_CHARS, text.substr(start), out);
  }

  bool DecodeUtf8(std::string_view bytes, Text& out) override {
    return DecodeCodePage(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, out);
  }

  // Names are UTF-16 here: a path is shown as it is.
  Text ShownPath(const Text& path) override { return path; }
  std::optional<std::array<char16_t, 256>> AnsiByteTable() override {
    // Only a code page of one byte a character decodes byte by byte.
    CPINFO info{};
    if (!::GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 1) return std::nullopt;
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      wchar_t unit = 0;
      if (::MultiByteToWideChar(CP_ACP, 0, &byte, 1, &unit, 1) != 1) return std::nullopt;
      table[static_cast<size_t>(b)] = static_cast<char16_t>(unit);
    }
    return table;
  }

  void Lower(TextView text, char16_t* out) override {
    std::copy(text.begin(), text.end(), out);
    for (size_t done = 0; done < text.size();) {
      const size_t n = std::min(text.size() - done, kMaxChunk);
      ::CharLowerBuffW(reinterpret_cast<wchar_t*>(out + done), static_cast<DWORD>(n));
      done += n;
    }
  }

  uint64_t PhysicalMemory() override {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return ::GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
  }

 private:
  // Starts the archiver through the shell, hidden, in its own folder, keeping the process handle for the
  // wait and the exit code; a failure is the program's to report.
  static std::unique_ptr<ChildProcess> ShellStart(const Text& archiver, const Text& parameters) {
    const std::wstring program = WideString(archiver);
    const std::wstring arguments = WideString(parameters);
    const std::wstring folder = WideString(FolderPart(archiver, u"\\/"));
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = program.c_str();
    info.lpParameters = arguments.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_HIDE;
    if (!::ShellExecuteExW(&info) || info.hProcess == nullptr) return nullptr;
    return std::make_unique<Win32Child>(info.hProcess);
  }

  // Appends the encoded text (no surrogates in it but for UTF-8), in pieces of the size the system takes.
  static void EncodeRun(UINT codePage, DWORD flags, TextView text, std::string& out) {
    const char* fallback = codePage == CP_UTF8 ? nullptr : "?";
    while (!text.empty()) {
      size_t n = std::min(text.size(), kMaxChunk);
      if (n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00) --n;  // keep a pair together
      const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
      const int needed =
          ::WideCharToMultiByte(codePage, flags, wide, static_cast<int>(n), nullptr, 0, fallback, nullptr);
      const size_t start = out.size();
      out.resize(start + static_cast<size_t>(needed));
      ::WideCharToMultiByte(codePage, flags, wide, static_cast<int>(n), out.data() + start, needed, fallback, nullptr);
      text.remove_prefix(n);
    }
  }

  // Appends the decoded bytes; false when the system rejects them.
  static bool DecodeCodePage(UINT codePage, DWORD flags, std::string_view bytes, Text& out) {
    while (!bytes.empty()) {
      size_t n = std::min(bytes.size(), kMaxChunk);
      if (codePage == CP_UTF8 && n < bytes.size()) {
        // End the chunk before a sequence's continuation bytes, so that no sequence is split.
        size_t cut = n;
        while (cut > n - 4 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
        n = cut;
      }
      const int size = static_cast<int>(n);
      const int needed = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
      if (needed == 0) return false;
      const size_t start = out.size();
      out.resize(start + static_cast<size_t>(needed));
      ::MultiByteToWideChar(codePage, flags, bytes.data(), size, reinterpret_cast<wchar_t*>(out.data() + start),
                            needed);
      bytes.remove_prefix(n);
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<Platform> CreateSystemPlatform() { return std::make_unique<Win32Platform>(); }

}  // namespace rpo
