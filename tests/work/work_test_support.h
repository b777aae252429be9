#pragma once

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
  for (const auto& f : files) command += " " + quoted(f);
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A "7zz" in `folder` that leads to `target` (the stand-in or the real archiver); returns its path.
inline Text LinkArchiver(const std::filesystem::path& folder, const std::filesystem::path& target) {
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink(target, folder / "7zz");
  return FromUtf8((folder / "7zz").string());
}

using StandinSettings = ScopedEnvironment;

}  // namespace rpo::test
