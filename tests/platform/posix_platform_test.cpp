#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/exception.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace rpo {
namespace {

TEST(SystemPlatform, OpeningAMissingFileNamesTheFileAndTheReason) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const Text path = dir.Path("нет такого.12F");
  try {
    platform->OpenForReading(path);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(path), Text::npos);
    EXPECT_NE(e.Message().find(u"No such file"), Text::npos) << e.what();
  }
}

TEST(SystemPlatform, ReplaceFileKeepsTheOldFileWhenTheTargetIsReadOnly) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const Text fresh = dir.Write("new.txt", "new");
  const Text target = dir.Write("target.12F", "old");
  std::filesystem::permissions(test::NativePath(target), std::filesystem::perms::owner_read);
  EXPECT_FALSE(platform->ReplaceFile(fresh, target));
  EXPECT_EQ(test::ReadBytes(target), "old");

  std::filesystem::permissions(test::NativePath(target), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::group_read);
  EXPECT_TRUE(platform->ReplaceFile(fresh, target));
  EXPECT_EQ(test::ReadBytes(target), "new");
  EXPECT_EQ(std::filesystem::status(test::NativePath(target)).permissions(), std::filesystem::perms::owner_read |
                                                                                 std::filesystem::perms::owner_write |
                                                                                 std::filesystem::perms::group_read);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(SystemPlatform, AnOwnershipLockIsExclusiveUntilReleased) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  auto first = platform->TryLock(dir.Path("Tmp1.lock"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(platform->TryLock(dir.Path("Tmp1.lock")), nullptr);
  first.reset();
  EXPECT_FALSE(std::filesystem::exists(test::NativePath(dir.Path("Tmp1.lock"))));
  EXPECT_NE(platform->TryLock(dir.Path("Tmp1.lock")), nullptr);
}

TEST(SystemPlatform, PhysicalMemoryIsWhatTheKernelReports) {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  uint64_t kilobytes = 0;
  while (meminfo >> name >> kilobytes && name != "MemTotal:") meminfo.ignore(256, '\n');
  ASSERT_EQ(name, "MemTotal:");
  const uint64_t memory = CreateSystemPlatform()->PhysicalMemory();
  // The kernel keeps a little of the pages it counts for itself.
  EXPECT_LE(memory / 1024, kilobytes + 64 * 1024);
  EXPECT_GE(memory / 1024, kilobytes - kilobytes / 8);
}

}  // namespace
}  // namespace rpo
