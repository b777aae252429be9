#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace rpo {

// A platform that hands every operation to another one, so that a wrapper (a watched reading, a test's
// stand-in for one call) overrides only what it changes. When the interface grows, this is the one list
// of forwards to extend.
class ForwardingPlatform : public Platform {
 public:
  explicit ForwardingPlatform(Platform& real) : real_(real) {}

  char16_t Separator() const override { return real_.Separator(); }
  std::unique_ptr<FileReader> OpenForReading(const Text& path) override { return real_.OpenForReading(path); }
  std::unique_ptr<FileWriter> CreateForWriting(const Text& path) override { return real_.CreateForWriting(path); }
  bool CopyFile(const Text& from, const Text& to) override { return real_.CopyFile(from, to); }
  std::optional<FileIdentity> TakeCopy(const Text& from, const Text& to) override { return real_.TakeCopy(from, to); }
  std::optional<FileIdentity> ReplaceFile(const Text& replacement, const Text& target) override {
    return real_.ReplaceFile(replacement, target);
  }
  FileIdentity IdentityOf(const Text& path) override { return real_.IdentityOf(path); }
  Text FinalPath(const Text& path) override { return real_.FinalPath(path); }
  void MakePrivate(const Text& path, bool isDirectory) override { real_.MakePrivate(path, isDirectory); }
  bool FileExists(const Text& path) override { return real_.FileExists(path); }
  bool DirectoryExists(const Text& path) override { return real_.DirectoryExists(path); }
  bool CreateDirectory(const Text& path) override { return real_.CreateDirectory(path); }
  FolderClaim ClaimDirectory(const Text& path) override { return real_.ClaimDirectory(path); }
  std::optional<std::vector<DirEntry>> ListDirectory(const Text& path) override { return real_.ListDirectory(path); }
  void ClearAttributes(const Text& path, bool isDirectory) override { real_.ClearAttributes(path, isDirectory); }
  bool DeleteFile(const Text& path) override { return real_.DeleteFile(path); }
  bool RemoveDirectory(const Text& path) override { return real_.RemoveDirectory(path); }
  std::unique_ptr<OwnershipLock> TryLock(const Text& path) override { return real_.TryLock(path); }
  Text AbsolutePath(const Text& path) override { return real_.AbsolutePath(path); }
  Text TempSetting() override { return real_.TempSetting(); }
  Text ExpandReference(const Text& reference) override { return real_.ExpandReference(reference); }
  Text ProgramPath() override { return real_.ProgramPath(); }
  Text ArchiverFileName() override { return real_.ArchiverFileName(); }
  Text ShortPath(const Text& path) override { return real_.ShortPath(path); }
  Text FileVersion() override { return real_.FileVersion(); }
  std::unique_ptr<ChildProcess> StartUnpacking(const Text& archiver, const Text& archive, const Text& folder) override {
    return real_.StartUnpacking(archiver, archive, folder);
  }
  std::unique_ptr<ChildProcess> StartPacking(const Text& archiver, const Text& archive, const Text& file) override {
    return real_.StartPacking(archiver, archive, file);
  }
  std::unique_ptr<ChildProcess> StartTesting(const Text& archiver, const Text& archive) override {
    return real_.StartTesting(archiver, archive);
  }
  void DecodeAnsi(std::string_view bytes, Text& out) override { real_.DecodeAnsi(bytes, out); }
  void EncodeAnsi(TextView text, std::string& out) override { real_.EncodeAnsi(text, out); }
  bool DecodeUtf8(std::string_view bytes, Text& out) override { return real_.DecodeUtf8(bytes, out); }
  void Lower(TextView text, char16_t* out) override { real_.Lower(text, out); }
  Text ShownPath(const Text& path) override { return real_.ShownPath(path); }
  std::optional<std::array<char16_t, 256>> AnsiByteTable() override { return real_.AnsiByteTable(); }
  uint64_t PhysicalMemory() override { return real_.PhysicalMemory(); }

 protected:
  Platform& real() const { return real_; }

 private:
  Platform& real_;
};

}  // namespace rpo
