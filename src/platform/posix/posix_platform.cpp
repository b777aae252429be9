// The platform on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/platform_texts.h"
#include "platform/posix/posix_support.h"
#include "platform/system_path.h"
#include "platform/unicode.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX has the program declare it

#ifndef RPOVIEW_VERSION
#define RPOVIEW_VERSION ""
#endif

namespace rpo {

namespace {

using posix::Descriptor;

// Symbolic links followed at most, as the system itself does.
constexpr int kMaxLinks = 40;

std::string Native(const Text& path) { return ToSystemPath(path); }

Text Reason(int error) { return FromUtf8(std::strerror(error)); }

// Why a file that opened is refused all the same.
Text NotRegularReason(const struct stat& st) {
  return S_ISDIR(st.st_mode) ? Reason(EISDIR) : Text(kNotRegularFileReason);
}

class PosixReader final : public FileReader {
 public:
  PosixReader(Text path, int fd) : path_(std::move(path)), fd_(fd) {}
  uint64_t Size() override {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
  }
  size_t Read(char* buffer, size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_.get(), buffer, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno == EINTR) continue;
      throw Exception(CannotReadFileMessage(path_, Reason(errno)));
    }
  }

 private:
  Text path_;
  Descriptor fd_;
};

class PosixWriter final : public FileWriter {
 public:
  PosixWriter(Text path, int fd) : path_(std::move(path)), fd_(fd) {}
  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail(errno);
      }
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }
  void Close() override {
    const int fd = fd_.release();
    if (fd >= 0 && ::close(fd) != 0) Fail(errno);
  }

 private:
  [[noreturn]] void Fail(int error) const { throw Exception(CannotWriteFileMessage(path_, Reason(error))); }
  Text path_;
  Descriptor fd_;
};

// The lock file goes with the lock: it is unlinked while still locked, and a taker checks that the
// file it locked is still the one at the path (see TryLock), so two owners can never hold one name.
class PosixLock final : public OwnershipLock {
 public:
  PosixLock(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  ~PosixLock() override { ::unlink(path_.c_str()); }

 private:
  std::string path_;
  Descriptor fd_;  // closing the descriptor releases the lock
};

class PosixChild final : public ChildProcess {
 public:
  explicit PosixChild(pid_t pid) : pid_(pid) {}
  ~PosixChild() override {
    // Reap it if it has ended, so that it leaves no zombie; a running process goes on running.
    if (!exitCode_) Poll();
  }
  WaitResult Wait(std::chrono::milliseconds limit) override {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (Poll()) return WaitResult::Ended;
      if (std::chrono::steady_clock::now() >= deadline) return WaitResult::TimedOut;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void Terminate() override {
    if (Poll()) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    Record(status);
  }
  std::optional<int> ExitCode() override {
    Poll();
    return exitCode_;
  }

 private:
  bool Poll() {
    if (exitCode_) return true;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      Record(status);
      return true;
    }
    if (r < 0 && errno == ECHILD) {
      exitCode_ = -1;
      return true;
    }
    return false;
  }
  void Record(int status) {
    if (WIFEXITED(status)) {
      exitCode_ = WEXITSTATUS(status);
    } else {
      exitCode_ = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
  }
  pid_t pid_;
  std::optional<int> exitCode_;
};

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Starts a program with the given arguments, standard input from /dev/null, output discarded, in
// `folder` when it is not empty. The child sees its file names as UTF-8 whatever our locale is.
std::unique_ptr<ChildProcess> Spawn(const Text& program, const std::vector<Text>& args, const Text& folder) {
  const std::string file = Native(program);
  if (!IsExecutableFile(file)) return nullptr;
  std::vector<std::string> argv{file};
  for (const auto& a : args) argv.push_back(Native(a));
  std::vector<char*> argp;
  argp.reserve(argv.size() + 1);
  for (auto& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
  }
  env.emplace_back("LC_ALL=C.UTF-8");
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int error = 0;
  const pid_t pid = posix::SpawnQuietly(argp, envp.data(), Native(folder), false, error);
  if (pid < 0) return nullptr;
  return std::make_unique<PosixChild>(pid);
}

class PosixPlatform final : public Platform {
 public:
  char16_t Separator() const override { return u'/'; }

  std::unique_ptr<FileReader> OpenForReading(const Text& path) override {
    Descriptor fd(::open(Native(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) throw Exception(CannotOpenFileMessage(path, Reason(errno)));
    // The opened file itself is looked at, not the path, which may have changed since.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !posix::ClearNonBlocking(fd.get())) {
      throw Exception(CannotOpenFileMessage(path, NotRegularReason(st)));
    }
    return std::make_unique<PosixReader>(path, fd.release());
  }

  std::unique_ptr<FileWriter> CreateForWriting(const Text& path) override {
    Text reason;
    Descriptor fd = OpenForOverwriting(Native(path), reason);
    if (!fd.valid()) throw Exception(CannotCreateFileMessage(path, reason));
    return std::make_unique<PosixWriter>(path, fd.release());
  }

  bool CopyFile(const Text& from, const Text& to) override {
    const Descriptor in(::open(Native(from).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat source {};
    if (!in.valid() || ::fstat(in.get(), &source) != 0 || !S_ISREG(source.st_mode) ||
        !posix::ClearNonBlocking(in.get())) {
      return false;
    }
    Text reason;
    Descriptor out = OpenForOverwriting(Native(to), reason, &source);
    if (!out.valid() || ::fchmod(out.get(), 0600) != 0) return false;
    const bool copied = posix::CopyInto(in.get(), out.get());
    return ::close(out.release()) == 0 && copied;
  }

  std::optional<FileIdentity> TakeCopy(const Text& from, const Text& to) override {
    const Descriptor in(::open(Native(from).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat before {};
    if (!in.valid() || ::fstat(in.get(), &before) != 0 || !S_ISREG(before.st_mode) ||
        !posix::ClearNonBlocking(in.get())) {
      return std::nullopt;
    }
    Text reason;
    Descriptor out = OpenForOverwriting(Native(to), reason, &before);
    if (!out.valid() || ::fchmod(out.get(), 0600) != 0) return std::nullopt;
    // A file that another program writes meanwhile is read again, so that the copy and the identity kept
    // with it agree.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0 && (::lseek(in.get(), 0, SEEK_SET) != 0 || ::lseek(out.get(), 0, SEEK_SET) != 0 ||
                          ::ftruncate(out.get(), 0) != 0)) {
        break;
      }
      if (!posix::CopyInto(in.get(), out.get())) break;
      struct stat after {};
      if (::fstat(in.get(), &after) != 0) break;
      const FileIdentity copied = posix::IdentityFrom(after);
      if (copied == posix::IdentityFrom(before))
        return ::close(out.release()) == 0 ? std::optional(copied) : std::nullopt;
      before = after;
    }
    return std::nullopt;
  }

  std::optional<FileIdentity> ReplaceFile(const Text& replacement, const Text& target) override {
    return posix::ReplaceFileAt(Native(replacement), Native(target), posix::TemporaryKind::Unnamed);
  }

  FileIdentity IdentityOf(const Text& path) override {
    struct stat st {};
    if (::lstat(Native(path).c_str(), &st) == 0) return posix::IdentityFrom(st);
    // Something is there that cannot be looked at: never the file that was.
    FileIdentity unknown;
    unknown.exists = errno != ENOENT && errno != ENOTDIR;
    return unknown;
  }

  Text FinalPath(const Text& path) override {
    std::string file = Native(AbsolutePath(path));
    for (int hop = 0;; ++hop) {
      struct stat st {};
      if (::lstat(file.c_str(), &st) != 0) {
        if (errno != ENOENT) return {};
        break;
      }
      if (!S_ISLNK(st.st_mode)) break;
      if (hop == kMaxLinks) return {};
      std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
      const ssize_t n = ::readlink(file.c_str(), target.data(), target.size());
      if (n <= 0 || static_cast<size_t>(n) >= target.size()) return {};
      target.resize(static_cast<size_t>(n));
      if (target.front() == '/') {
        file = target;
      } else {
        file.resize(file.rfind('/') + 1);
        file += target;
      }
    }
    // The folder's own links and "." and ".." resolved too: the save goes to this folder by this name.
    const size_t slash = file.rfind('/');
    const std::string name = file.substr(slash + 1);
    char* folder = ::realpath(slash == 0 ? "/" : file.substr(0, slash).c_str(), nullptr);
    if (folder == nullptr || name.empty() || name == "." || name == "..") {
      std::free(folder);
      return {};
    }
    std::string resolved = folder;
    std::free(folder);
    if (resolved.back() != '/') resolved += '/';
    return FromSystemPath(resolved + name);
  }

  void MakePrivate(const Text& path, bool isDirectory) override {
    const Descriptor fd(::open(Native(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                                         (isDirectory ? O_DIRECTORY : 0)));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid()) return;
    if (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) ::fchmod(fd.get(), S_ISDIR(st.st_mode) ? 0700 : 0600);
  }

  bool FileExists(const Text& path) override {
    struct stat st {};
    return !path.empty() && ::stat(Native(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  bool DirectoryExists(const Text& path) override {
    struct stat st {};
    return !path.empty() && ::stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  bool CreateDirectory(const Text& path) override { return ::mkdir(Native(path).c_str(), 0700) == 0; }

  FolderClaim ClaimDirectory(const Text& path) override {
    const std::string folder = Native(path);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return FolderClaim::NotAFolder;
    if (S_ISLNK(st.st_mode) || st.st_uid != ::geteuid()) return FolderClaim::Foreign;
    if (!S_ISDIR(st.st_mode)) return FolderClaim::NotAFolder;
    // The folder opened is the one looked at: it cannot be swapped for a link in between.
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid()) return FolderClaim::Foreign;
    if ((st.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0) return FolderClaim::Foreign;
    return FolderClaim::Own;
  }

  std::optional<std::vector<DirEntry>> ListDirectory(const Text& path) override {
    const int fd = ::open(Native(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (dir == nullptr) {
      if (fd >= 0) ::close(fd);
      return std::nullopt;
    }
    std::vector<DirEntry> entries;
    while (const dirent* e = ::readdir(dir)) {
      DirEntry entry;
      entry.name = FromSystemPath(e->d_name);
      struct stat st {};
      if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        entry.isLink = S_ISLNK(st.st_mode);
        entry.isDirectory = S_ISDIR(st.st_mode);
      }
      entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
  }

  void ClearAttributes(const Text& path, bool isDirectory) override {
    const std::string p = Native(path);
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;  // a link has no marks of its own
    ::chmod(p.c_str(), (st.st_mode & 07777) | (isDirectory ? S_IRWXU : S_IRUSR | S_IWUSR));
  }

  bool DeleteFile(const Text& path) override { return ::unlink(Native(path).c_str()) == 0; }
  bool RemoveDirectory(const Text& path) override { return ::rmdir(Native(path).c_str()) == 0; }

  std::unique_ptr<OwnershipLock> TryLock(const Text& path) override {
    const std::string file = Native(path);
    // A lock file planted as a link, or another user's, is never taken: it could lead anywhere.
    Descriptor fd(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    struct stat locked {};
    if (!fd.valid() || ::fstat(fd.get(), &locked) != 0 || !S_ISREG(locked.st_mode) || locked.st_uid != ::geteuid() ||
        ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      return nullptr;
    }
    // The previous owner may have unlinked the file between our open and our lock: then what we
    // locked is no longer the lock of that name.
    struct stat named {};
    if (::lstat(file.c_str(), &named) != 0 || locked.st_ino != named.st_ino || locked.st_dev != named.st_dev) {
      return nullptr;
    }
    return std::make_unique<PosixLock>(file, fd.release());
  }

  Text AbsolutePath(const Text& path) override {
    if (path.empty() || path.front() == u'/') return path;
    std::string cwd(256, '\0');
    while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
      if (errno != ERANGE) return path;
      cwd.resize(cwd.size() * 2);
    }
    cwd.resize(std::strlen(cwd.c_str()));
    TextView rest = path;
    while (rest.substr(0, 2) == u"./") {
      rest.remove_prefix(2);
      while (!rest.empty() && rest.front() == u'/') rest.remove_prefix(1);
    }
    if (rest == u".") rest = {};
    Text absolute = FromSystemPath(cwd);
    if (!rest.empty() && absolute.back() != u'/') absolute += u'/';
    return absolute + Text(rest);
  }

  Text TempSetting() override {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? FromSystemPath(tmp) : Text(u"/tmp");
  }

  Text ExpandReference(const Text& reference) override {
    if (reference.size() < 3 || reference.front() != u'%' || reference.back() != u'%') return reference;
    const char* value = std::getenv(ToSystemPath(reference.substr(1, reference.size() - 2)).c_str());
    return value != nullptr ? FromSystemPath(value) : reference;
  }

  Text ProgramPath() override {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0) return {};
    buffer.resize(static_cast<size_t>(n));
    return FromSystemPath(buffer);
  }

  Text ArchiverFileName() override { return u"7zz"; }
  Text ShortPath(const Text& path) override { return path; }
  Text FileVersion() override { return FromUtf8(RPOVIEW_VERSION); }

  // -spd: no wildcard matching, so "a*.13F" is that one archive and not every one it would match. An
  // absolute path never begins with "-", so no name is ever taken for a switch.
  std::unique_ptr<ChildProcess> StartUnpacking(const Text& archiver, const Text& archive, const Text& folder) override {
    return Spawn(AbsolutePath(archiver),
                 {u"x", u"-y", u"-spd", kNoPasswordSwitch, AbsolutePath(archive), u"-o" + AbsolutePath(folder)}, {});
  }

  std::unique_ptr<ChildProcess> StartPacking(const Text& archiver, const Text& archive, const Text& file) override {
    const Text program = AbsolutePath(archiver);
    return Spawn(program, {u"a", u"-tzip", u"-y", u"-spd", AbsolutePath(archive), AbsolutePath(file)},
                 FolderPart(program, u"/"));
  }

  std::unique_ptr<ChildProcess> StartTesting(const Text& archiver, const Text& archive) override {
    const Text program = AbsolutePath(archiver);
    return Spawn(program, {u"t", u"-spd", kNoPasswordSwitch, AbsolutePath(archive)}, FolderPart(program, u"/"));
  }

  void DecodeAnsi(std::string_view bytes, Text& out) override { Ansi().Decode(bytes, out); }
  void EncodeAnsi(TextView text, std::string& out) override { Ansi().Encode(text, out); }
  std::optional<std::array<char16_t, 256>> AnsiByteTable() override { return Ansi().DecodeTable(); }
  bool DecodeUtf8(std::string_view bytes, Text& out) override { return DecodeUtf8Strict(bytes, out); }
  void Lower(TextView text, char16_t* out) override {
    for (const char16_t unit : text) *out++ = LowerUnit(unit);
  }

  Text ShownPath(const Text& path) override {
    Text shown;
    shown.reserve(path.size());
    for (const char16_t unit : path) {
      if (unit >= 0xDC80 && unit <= 0xDCFF) {
        const char byte = static_cast<char>(unit - 0xDC00);
        Ansi().Decode(std::string_view(&byte, 1), shown);
      } else {
        shown += unit;
      }
    }
    return shown;
  }

  uint64_t PhysicalMemory() override {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
  }

 private:
  // Opens a file to be written from its start, never through a link and never anything but a regular
  // file; nothing is emptied before it has passed. A new file is this user's only. A file without any
  // write permission is what Windows calls read-only: refused, although root could write it. A file that
  // is `source` itself is refused too, so that a copy onto itself empties nothing. On failure an invalid
  // descriptor, and the reason. An empty file (a new one) is not truncated: on ext4 a truncation to
  // nothing makes the close wait until the data written after it is placed on the disk, which would
  // add a good part of the copy's time to a copy of hundreds of megabytes.
  static Descriptor OpenForOverwriting(const std::string& path, Text& reason, const struct stat* source = nullptr) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    struct stat st {};
    // The first and the last step both fail with the system's reason.
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {  // NOLINT(bugprone-branch-clone)
      reason = Reason(errno);
    } else if (!S_ISREG(st.st_mode)) {
      reason = NotRegularReason(st);
    } else if ((st.st_mode & 0222) == 0) {
      reason = Reason(EACCES);
    } else if (source != nullptr && st.st_dev == source->st_dev && st.st_ino == source->st_ino) {
      reason = kOwnCopyReason;
    } else if ((st.st_size != 0 && ::ftruncate(fd.get(), 0) != 0) || !posix::ClearNonBlocking(fd.get())) {
      reason = Reason(errno);
    } else {
      return fd;
    }
    return Descriptor();
  }

  const CodePage& Ansi() {
    std::call_once(ansiOnce_, [this] {
      const char* setting = std::getenv("RPOVIEW_CODEPAGE");
      ansiName_ = setting != nullptr && *setting != '\0' ? setting : "windows-1251";
      ansi_ = CodePage::ByName(ansiName_);
    });
    if (!ansi_) {
      throw Exception(UnknownCodePageMessage(FromUtf8(ansiName_)));
    }
    return *ansi_;
  }

  std::once_flag ansiOnce_;
  std::string ansiName_;
  std::optional<CodePage> ansi_;
};

}  // namespace

std::unique_ptr<Platform> CreateSystemPlatform() { return std::make_unique<PosixPlatform>(); }

}  // namespace rpo
