// The platform on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/unicode.h"

extern char** environ;

#ifndef RPOVIEW_VERSION
#define RPOVIEW_VERSION ""
#endif

namespace rpo {

namespace {

std::string Native(const Text& path) { return ToUtf8(path); }

Text Reason(int error) { return FromUtf8(std::strerror(error)); }

Text Quoted(const Text& path) { return u"\"" + path + u"\""; }

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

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
      throw Exception(u"Cannot read file " + Quoted(path_) + u". " + Reason(errno));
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
  [[noreturn]] void Fail(int error) const {
    throw Exception(u"Cannot write file " + Quoted(path_) + u". " + Reason(error));
  }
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
  for (auto& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
  }
  env.emplace_back("LC_ALL=C.UTF-8");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string dir = Native(folder);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, file.c_str(), &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return nullptr;
  return std::make_unique<PosixChild>(pid);
}

Text FolderPart(const Text& path) {
  const size_t slash = path.rfind(u'/');
  return slash == Text::npos ? Text() : path.substr(0, slash + 1);
}

bool CopyInto(int from, int to) {
  // Let the kernel copy (no trip through our memory); where it cannot, copy through a buffer.
  for (;;) {
    const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size_t{1} << 30, 0);
    if (n > 0) continue;
    if (n == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
    break;
  }
  std::string buffer(1 << 20, '\0');
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    const char* p = buffer.data();
    size_t left = static_cast<size_t>(n);
    while (left > 0) {
      const ssize_t w = ::write(to, p, left);
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      p += w;
      left -= static_cast<size_t>(w);
    }
  }
}

class PosixPlatform final : public Platform {
 public:
  char16_t Separator() const override { return u'/'; }

  std::unique_ptr<FileReader> OpenForReading(const Text& path) override {
    const int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Exception(u"Cannot open file " + Quoted(path) + u". " + Reason(errno));
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      throw Exception(u"Cannot open file " + Quoted(path) + u". " + Reason(EISDIR));
    }
    return std::make_unique<PosixReader>(path, fd);
  }

  std::unique_ptr<FileWriter> CreateForWriting(const Text& path) override {
    const int fd = ::open(Native(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw Exception(u"Cannot create file " + Quoted(path) + u". " + Reason(errno));
    return std::make_unique<PosixWriter>(path, fd);
  }

  bool CopyFile(const Text& from, const Text& to) override {
    const Descriptor in(::open(Native(from).c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return false;
    const std::string target = Native(to);
    if (IsReadOnly(target)) return false;
    Descriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.get() < 0) return false;
    const bool copied = CopyInto(in.get(), out.get());
    return ::close(out.release()) == 0 && copied;
  }

  bool ReplaceFile(const Text& replacement, const Text& target) override {
    const std::string dst = Native(target);
    struct stat st {};
    const bool exists = ::stat(dst.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || IsReadOnly(dst))) return false;

    const Descriptor in(::open(Native(replacement).c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return false;
    const std::string folder = Native(FolderPart(target));
    std::string temp = (folder.empty() ? std::string("./") : folder) + ".rpoview-save-XXXXXX";
    Descriptor out(::mkstemp(temp.data()));
    if (out.get() < 0) return false;
    bool ok = CopyInto(in.get(), out.get());
    if (ok && exists) ok = ::fchmod(out.get(), st.st_mode & 07777) == 0;
    if (ok) ok = ::fsync(out.get()) == 0;
    ok = ::close(out.release()) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), dst.c_str()) == 0;
    if (!ok) {
      ::unlink(temp.c_str());
      return false;
    }
    // Make the rename itself durable.
    const Descriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return true;
  }

  bool FileExists(const Text& path) override {
    struct stat st {};
    return !path.empty() && ::stat(Native(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  bool DirectoryExists(const Text& path) override {
    struct stat st {};
    return !path.empty() && ::stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  bool CreateDirectory(const Text& path) override { return ::mkdir(Native(path).c_str(), 0777) == 0; }

  std::optional<std::vector<DirEntry>> ListDirectory(const Text& path) override {
    const std::string folder = Native(path);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::vector<DirEntry> entries;
    while (const dirent* e = ::readdir(dir)) {
      DirEntry entry;
      entry.name = FromUtf8(e->d_name);
      struct stat st {};
      const std::string full = folder + "/" + e->d_name;
      if (::lstat(full.c_str(), &st) == 0) {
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
    Descriptor fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return nullptr;
    // The previous owner may have unlinked the file between our open and our lock: then what we
    // locked is no longer the lock of that name.
    struct stat locked {};
    struct stat named {};
    if (::fstat(fd.get(), &locked) != 0 || ::stat(file.c_str(), &named) != 0 || locked.st_ino != named.st_ino ||
        locked.st_dev != named.st_dev) {
      return nullptr;
    }
    return std::make_unique<PosixLock>(file, fd.release());
  }

  Text TempSetting() override {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? FromUtf8(tmp) : Text(u"/tmp");
  }

  Text ExpandReference(const Text& reference) override {
    if (reference.size() < 3 || reference.front() != u'%' || reference.back() != u'%') return reference;
    const char* value = std::getenv(ToUtf8(reference.substr(1, reference.size() - 2)).c_str());
    return value != nullptr ? FromUtf8(value) : reference;
  }

  Text ProgramPath() override {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0) return {};
    buffer.resize(static_cast<size_t>(n));
    return FromUtf8(buffer);
  }

  Text ArchiverFileName() override { return u"7zz"; }
  Text ShortPath(const Text& path) override { return path; }
  Text FileVersion() override { return FromUtf8(RPOVIEW_VERSION); }

  std::unique_ptr<ChildProcess> StartUnpacking(const Text& archiver, const Text& archive, const Text& folder) override {
    return Spawn(archiver, {u"x", u"-y", archive, u"-o" + folder}, {});
  }

  std::unique_ptr<ChildProcess> StartPacking(const Text& archiver, const Text& archive, const Text& file) override {
    return Spawn(archiver, {u"a", u"-tzip", u"-y", archive, file}, FolderPart(archiver));
  }

  void DecodeAnsi(std::string_view bytes, Text& out) override { Ansi().Decode(bytes, out); }
  void EncodeAnsi(TextView text, std::string& out) override { Ansi().Encode(text, out); }
  bool DecodeUtf8(std::string_view bytes, Text& out) override { return DecodeUtf8Strict(bytes, out); }
  void Lower(TextView text, char16_t* out) override {
    for (const char16_t unit : text) *out++ = LowerUnit(unit);
  }

  uint64_t PhysicalMemory() override {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
  }

 private:
  // A file without any write permission is what Windows calls read-only; root would write it anyway.
  static bool IsReadOnly(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
  }

  const CodePage& Ansi() {
    std::call_once(ansiOnce_, [this] {
      const char* setting = std::getenv("RPOVIEW_CODEPAGE");
      ansiName_ = setting != nullptr && *setting != '\0' ? setting : "windows-1251";
      ansi_ = CodePage::ByName(ansiName_);
    });
    if (!ansi_) {
      throw Exception(u"Неизвестная кодовая страница \"" + FromUtf8(ansiName_) +
                      u"\" в RPOVIEW_CODEPAGE (известны windows-1251 и windows-1252)");
    }
    return *ansi_;
  }

  std::once_flag ansiOnce_;
  std::string ansiName_;
  std::optional<CodePage> ansi_;
};

}  // namespace

std::unique_ptr<Platform> CreateSystemPlatform() { return std::make_unique<PosixPlatform>(); }

void AdviseLargeBuffer(const void* data, size_t bytes) {
  // Transparent huge pages cover whole 2 MiB pages inside the buffer.
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace rpo
