#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/delegating_platform.h"
#include "support/scoped_environment.h"
#include "support/test_support.h"

namespace rpo::test {

// The system's platform with the Temp setting of the test's choice, and environment references
// expanded from a map (an undefined name stays as written).
class TempSettingPlatform : public DelegatingPlatform {
 public:
  Text TempSetting() override { return setting; }
  Text ExpandReference(const Text& reference) override {
    const auto it = variables.find(reference.substr(1, reference.size() - 2));
    return reference.size() >= 3 && it != variables.end() ? it->second : reference;
  }

  Text setting;
  std::map<Text, Text> variables;
};

// The real archiver, when the system has one.
inline std::filesystem::path SystemArchiver() { return RPOVIEW_7ZZ_PATH; }
inline bool HaveSystemArchiver() { return std::filesystem::exists(SystemArchiver()); }

// Packs `files` (paths relative to `folder`) into the ZIP archive `archive` with the real archiver.
inline void Zip(const std::filesystem::path& folder, const std::filesystem::path& archive,
                const std::vector<std::string>& files) {
  auto quoted = [](const std::string& s) { return "'" + s + "'"; };
  std::string command = "cd " + quoted(folder.string()) + " && " + quoted(SystemArchiver().string()) +
                        " a -tzip -y -bso0 -bsp0 " + quoted(archive.string());
  for (const auto& f : files) {
    command += ' ';
    command += quoted(f);
  }
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A "7zz" in `folder` that leads to `target` (the stand-in or the real archiver); returns its path.
inline Text LinkArchiver(const std::filesystem::path& folder, const std::filesystem::path& target) {
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink(target, folder / "7zz");
  return FromUtf8((folder / "7zz").string());
}

// A ZIP archive of one stored entry, its name given as bytes and marked as UTF-8 or not, as archivers
// on Windows write it (in the OEM code page, CP866 on a Russian system).
inline std::string StoredZip(const std::string& name, const std::string& data, bool utf8Flag) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : data) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc = ~crc;
  auto u16 = [](uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; };
  auto u32 = [&](uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  const auto size = static_cast<uint32_t>(data.size());
  const auto nameSize = static_cast<uint32_t>(name.size());
  const uint32_t flags = utf8Flag ? 0x0800 : 0;
  const std::string local = u32(0x04034b50) + u16(20) + u16(flags) + u16(0) + u16(0) + u16(0x21) + u32(crc) +
                            u32(size) + u32(size) + u16(nameSize) + u16(0) + name + data;
  const std::string central = u32(0x02014b50) + u16(20) + u16(20) + u16(flags) + u16(0) + u16(0) + u16(0x21) +
                              u32(crc) + u32(size) + u32(size) + u16(nameSize) + u16(0) + u16(0) + u16(0) + u16(0) +
                              u32(0) + u32(0) + name;
  const std::string end = u32(0x06054b50) + u16(0) + u16(0) + u16(1) + u16(1) +
                          u32(static_cast<uint32_t>(central.size())) + u32(static_cast<uint32_t>(local.size())) +
                          u16(0);
  return local + central + end;
}

using StandinSettings = ScopedEnvironment;

}  // namespace rpo::test
