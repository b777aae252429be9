#include "work/archiver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "work_test_support.h"

namespace rpo {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// What became of the archiver's process by the time RunArchiver let go of it.
struct ChildRecord {
  bool terminated = false;
  std::optional<int> exitCodeAtRelease;  // nullopt: still running when released
};

class RecordedChild : public ChildProcess {
 public:
  RecordedChild(std::unique_ptr<ChildProcess> real, ChildRecord& record) : real_(std::move(real)), record_(record) {}
  ~RecordedChild() override { record_.exitCodeAtRelease = real_->ExitCode(); }
  WaitResult Wait(milliseconds limit) override { return real_->Wait(limit); }
  void Terminate() override {
    record_.terminated = true;
    real_->Terminate();
  }
  std::optional<int> ExitCode() override { return real_->ExitCode(); }

 private:
  std::unique_ptr<ChildProcess> real_;
  ChildRecord& record_;
};

class RecordingPlatform : public test::DelegatingPlatform {
 public:
  std::unique_ptr<ChildProcess> StartUnpacking(const Text& archiver, const Text& archive, const Text& folder) override {
    auto child = real().StartUnpacking(archiver, archive, folder);
    if (!child) return nullptr;
    return std::make_unique<RecordedChild>(std::move(child), record);
  }
  ChildRecord record;
};

// What becomes of the process itself; the argument list and a failed start are seen through the
// opening (opening_test.cpp).
class RunArchiverTest : public testing::Test {
 protected:
  void SetUp() override { archiver = test::LinkArchiver(dir.path() / "Про грамма", RPOVIEW_STANDIN_ARCHIVER); }
  void Run(milliseconds limit) { RunArchiver(platform, user, archiver, archive, folder, limit); }

  test::TempDir dir{"rpo archiver тест"};
  Text archiver;
  Text archive = dir.Write("Архив с данными/Мой архив.12F", "PK");
  Text folder = dir.Path("Врем енная/Tmp42");
  test::StandinSettings env;
  RecordingPlatform platform;
  test::FakeUserSide user;
};

TEST_F(RunArchiverTest, RunWithinTheLimitShowsNoNotice) {
  env.Set("STANDIN_EXIT", "2");
  Run(kUnpackWaitLimit);
  EXPECT_TRUE(user.notices.empty());
  EXPECT_TRUE(user.messages.empty());  // the exit code is not looked at
  EXPECT_EQ(platform.record.exitCodeAtRelease, 2);
}

TEST_F(RunArchiverTest, LongRunIsWaitedForBehindTheNotice) {
  env.Set("STANDIN_SLEEP_MS", "1000");
  env.Set("STANDIN_EXIT", "0");
  Run(milliseconds(1));
  EXPECT_EQ(user.notices, std::vector<Text>{u"Ждите, идет распаковка архива..."});
  EXPECT_FALSE(platform.record.terminated);
  // Nothing is read while the archiver may still write: it has ended when the run returns.
  EXPECT_EQ(platform.record.exitCodeAtRelease, 0);
}

TEST_F(RunArchiverTest, CancelEndsTheArchiver) {
  env.Set("STANDIN_SLEEP_MS", "600000");
  user.cancelWaits = true;
  Run(milliseconds(1));
  EXPECT_EQ(user.notices, std::vector<Text>{u"Ждите, идет распаковка архива..."});
  EXPECT_TRUE(platform.record.terminated);
  EXPECT_EQ(platform.record.exitCodeAtRelease, 128 + 9);  // killed, not ended by itself
  EXPECT_TRUE(user.messages.empty());
}

}  // namespace
}  // namespace rpo
