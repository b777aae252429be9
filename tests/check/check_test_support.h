#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_path.h"
#include "platform/text.h"
#include "support/delegating_platform.h"

namespace rpo::test {

namespace fs = std::filesystem;

// A path as the program's text, on either system (names with Cyrillic letters and blanks included).
inline Text PathText(const fs::path& path) {
#ifdef _WIN32
  const std::wstring wide = path.wstring();
  return Text(wide.begin(), wide.end());
#else
  return FromSystemPath(path.string());
#endif
}

// A path from UTF-8 text.
inline fs::path U8Path(std::string_view utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline void WriteFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// The names of everything in a folder, below it too.
inline std::vector<std::string> Contents(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.push_back(ToUtf8(PathText(fs::relative(entry.path(), folder))));
  }
  return names;
}

// A ZIP archive of stored entries (name, data), the names marked as UTF-8.
inline std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& files) {
  auto u16 = [](uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; };
  auto u32 = [&](uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  std::string locals;
  std::string central;
  for (const auto& [name, data] : files) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : data) {
      crc ^= static_cast<unsigned char>(c);
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    const auto size = static_cast<uint32_t>(data.size());
    const auto nameSize = static_cast<uint32_t>(name.size());
    const auto offset = static_cast<uint32_t>(locals.size());
    locals += u32(0x04034b50) + u16(20) + u16(0x0800) + u16(0) + u16(0) + u16(0x21) + u32(crc) + u32(size) + u32(size) +
              u16(nameSize) + u16(0) + name + data;
    central += u32(0x02014b50) + u16(20) + u16(20) + u16(0x0800) + u16(0) + u16(0) + u16(0x21) + u32(crc) + u32(size) +
               u32(size) + u16(nameSize) + u16(0) + u16(0) + u16(0) + u16(0) + u32(0) + u32(offset) + name;
  }
  const auto count = static_cast<uint32_t>(files.size());
  return locals + central + u32(0x06054b50) + u16(0) + u16(0) + u16(count) + u16(count) +
         u32(static_cast<uint32_t>(central.size())) + u32(static_cast<uint32_t>(locals.size())) + u16(0);
}

// The system's platform as a program in `programFolder` (where its archiver is looked for) with the Temp
// folder of the test's choice.
class ProgramPlatform : public DelegatingPlatform {
 public:
  ProgramPlatform(const fs::path& programFolder, const fs::path& temp)
      : program_(PathText(programFolder / "rpocheck")), temp_(PathText(temp)) {}
  Text ProgramPath() override { return program_; }
  Text TempSetting() override { return temp_; }

 private:
  Text program_;
  Text temp_;
};

// The real archiver in `folder`, under the name the program looks for: a link to the system's 7zz on
// Linux, a copy of the 7-Zip console program the Windows build's tests use (bin/7zg.exe) on Windows.
inline void ProvideArchiver(const fs::path& folder) {
  fs::create_directories(folder);
#ifdef _WIN32
  fs::copy_file(fs::path(RPOCHECK_TEST_ARCHIVER), folder / "7zg.exe");
#else
  fs::create_symlink(RPOCHECK_TEST_ARCHIVER, folder / "7zz");
#endif
}

// A fixture file of the tests.
inline fs::path Fixture(const std::string& name) { return U8Path(RPOVIEW_SOURCE_DIR "/tests/check/fixtures/") / name; }

}  // namespace rpo::test
