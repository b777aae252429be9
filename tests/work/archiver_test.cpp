#include "work/archiver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/system_path.h"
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

// The process itself and the outcome, through the stand-in.
class RunArchiverTest : public testing::Test {
 protected:
  void SetUp() override { archiver = test::LinkArchiver(dir.path() / "Про грамма", RPOVIEW_STANDIN_ARCHIVER); }
  UnpackResult Run(milliseconds limit) { return RunArchiver(platform, user, archiver, archive, folder, limit); }

  test::TempDir dir{"rpo archiver тест"};
  Text archiver;
  Text archive = dir.Write("Архив с данными/Мой архив.12F", "PK");
  Text folder = dir.Path("Врем енная/Tmp42");
  test::StandinSettings env;
  RecordingPlatform platform;
  test::FakeUserSide user;
};

TEST_F(RunArchiverTest, TheExitCodeTellsAnUnpackingFromAFailure) {
  struct Case {
    const char* exit;
    UnpackOutcome outcome;
    int code;
  };
  for (const Case& c : {Case{"0", UnpackOutcome::Unpacked, 0}, Case{"1", UnpackOutcome::Failed, 1},
                        Case{"2", UnpackOutcome::Failed, 2}, Case{"255", UnpackOutcome::Failed, 255}}) {
    SCOPED_TRACE(c.exit);
    env.Set("STANDIN_EXIT", c.exit);
    const UnpackResult result = Run(kUnpackWaitLimit);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.exitCode, c.code);
    EXPECT_EQ(platform.record.exitCodeAtRelease, c.code);
  }
  EXPECT_TRUE(user.notices.empty());
  EXPECT_TRUE(user.messages.empty());
}

TEST_F(RunArchiverTest, AnArchiverThatCannotStartIsReported) {
  archiver = dir.Path("Про грамма/нет 7zz");
  const UnpackResult result = Run(kUnpackWaitLimit);
  EXPECT_EQ(result.outcome, UnpackOutcome::CannotStart);
  EXPECT_EQ(user.messages, std::vector<Text>{u"Чета гдето не так!!!"});
}

TEST_F(RunArchiverTest, LongRunIsWaitedForBehindTheNotice) {
  env.Set("STANDIN_SLEEP_MS", "1000");
  env.Set("STANDIN_EXIT", "0");
  EXPECT_EQ(Run(milliseconds(1)).outcome, UnpackOutcome::Unpacked);
  EXPECT_EQ(user.notices, std::vector<Text>{u"Ждите, идет распаковка архива..."});
  EXPECT_FALSE(platform.record.terminated);
  // Nothing is read while the archiver may still write: it has ended when the run returns.
  EXPECT_EQ(platform.record.exitCodeAtRelease, 0);
}

TEST_F(RunArchiverTest, CancelEndsTheArchiver) {
  env.Set("STANDIN_SLEEP_MS", "600000");
  user.cancelWaits = true;
  EXPECT_EQ(Run(milliseconds(1)).outcome, UnpackOutcome::Cancelled);
  EXPECT_EQ(user.notices, std::vector<Text>{u"Ждите, идет распаковка архива..."});
  EXPECT_TRUE(platform.record.terminated);
  EXPECT_EQ(platform.record.exitCodeAtRelease, 128 + 9);  // killed, not ended by itself
  EXPECT_TRUE(user.messages.empty());
}

// Each name reaches the archiver as a full path, wildcard matching off: a name that begins with "-"
// is no switch, and "*" matches nothing but itself.
TEST_F(RunArchiverTest, NamesReachTheArchiverAsFullPathsWithWildcardsOff) {
  const fs::path log = dir.path() / "журнал.txt";
  env.Set("STANDIN_LOG", log.string());
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  const UnpackResult result = RunArchiver(platform, user, archiver, u"-h*.13F", u"Tmp7", kUnpackWaitLimit);
  fs::current_path(before);
  EXPECT_EQ(result.outcome, UnpackOutcome::Unpacked);
  EXPECT_EQ(test::ReadBytes(log), "x\n-y\n-spd\n-prpoview-has-no-password\n" + (dir.path() / "-h*.13F").string() +
                                      "\n-o" + (dir.path() / "Tmp7").string() + "\n--\n");
}

// --- The real archiver -------------------------------------------------------------------------------

const std::string kRecords = "N|ID|\xD1\xF3\xEC\xEC\xE0\r\n1|RA123456789RU|10\r\n2|EA123456789RU|3\r\n";

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class RealArchiver : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveSystemArchiver()) GTEST_SKIP() << "no 7zz on this system";
    archiver = FromSystemPath(test::SystemArchiver().string());
    // A run that waits for ever is cancelled, so that the test fails instead of hanging.
    user.cancelWaits = true;
  }
  UnpackResult Unpack(const fs::path& archive) {
    return RunArchiver(platform, user, archiver, FromSystemPath(archive.string()), FromSystemPath(folder.string()),
                       std::chrono::seconds(60));
  }
  fs::path Write(const std::string& name, const std::string& bytes) {
    test::TempDir::WriteAt(dir.path() / name, bytes);
    return dir.path() / name;
  }

  test::TempDir dir{"rpo 7zz тест"};
  fs::path folder = dir.path() / "Tmp42";
  Text archiver;
  test::DelegatingPlatform platform;
  test::FakeUserSide user;
};

TEST_F(RealArchiver, AWholeArchiveIsUnpacked) {
  const fs::path archive = Write("DATA.12F", test::StoredZip("DATA.12F", kRecords, false));
  const UnpackResult result = Unpack(archive);
  EXPECT_EQ(result.outcome, UnpackOutcome::Unpacked);
  EXPECT_EQ(test::ReadBytes(folder / "DATA.12F"), kRecords);
}

// Archives that leave something behind that is not the record file: each is a failure, whatever lies
// in the working folder afterwards.
struct DamagedArchive {
  const char* name;
  std::function<std::string(const fs::path& dir)> make;  // the archive's bytes
  // What the archiver leaves of DATA.12F: nullopt when no such file.
  std::function<void(const std::optional<std::string>& left)> expectLeft;
};

std::string Packed(const fs::path& dir, const std::vector<std::string>& extra) {
  test::TempDir::WriteAt(dir / "packing" / "DATA.12F", kRecords);
  std::string command =
      "cd '" + (dir / "packing").string() + "' && '" + test::SystemArchiver().string() + "' a -tzip -y -bso0 -bsp0";
  for (const auto& e : extra) command += " " + e;
  command += " '" + (dir / "packed.zip").string() + "' DATA.12F";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return test::ReadBytes(dir / "packed.zip");
}

const DamagedArchive kDamaged[] = {
    // 7-Zip would ask for the password; it is given one that no archive has, and fails at once.
    {"PasswordProtectedEntry", [](const fs::path& dir) { return Packed(dir, {"-pSECRET"}); },
     [](const std::optional<std::string>& left) { EXPECT_EQ(left, std::string()); }},
    {"Truncated",
     [](const fs::path&) {
       const std::string whole = test::StoredZip("DATA.12F", kRecords, false);
       return whole.substr(0, 30 + 8 + kRecords.size() / 2);
     },
     // A cut copy: the first half of the records.
     [](const std::optional<std::string>& left) {
       ASSERT_TRUE(left.has_value());
       EXPECT_LT(left->size(), kRecords.size());
       EXPECT_EQ(kRecords.substr(0, left->size()), *left);
     }},
    {"CrcError",
     [](const fs::path&) {
       std::string bytes = test::StoredZip("DATA.12F", kRecords, false);
       bytes[30 + 8 + 5] ^= 0x20;  // a byte of the stored data
       return bytes;
     },
     // A copy of the right size with a wrong byte: the very file that must never be saved back.
     [](const std::optional<std::string>& left) {
       ASSERT_TRUE(left.has_value());
       EXPECT_EQ(left->size(), kRecords.size());
       EXPECT_NE(*left, kRecords);
     }},
    {"DeflatedDataDamaged",
     [](const fs::path& dir) {
       std::string bytes = Packed(dir, {"-mx=9"});
       bytes[30 + 8 + 3] = static_cast<char>(bytes[30 + 8 + 3] ^ 0x55);
       return bytes;
     },
     [](const std::optional<std::string>& left) { EXPECT_NE(left, kRecords); }},
    {"NoArchiveAtAll", [](const fs::path&) { return std::string("PK|not|an archive\r\n"); },
     [](const std::optional<std::string>& left) { EXPECT_EQ(left, std::nullopt); }},
};

class DamagedArchives : public RealArchiver, public testing::WithParamInterface<DamagedArchive> {};

TEST_P(DamagedArchives, FailWithTheirExitCodeAndWaitForNothing) {
  const fs::path archive = Write("DATA.12F", GetParam().make(dir.path()));
  const UnpackResult result = Unpack(archive);
  EXPECT_EQ(result.outcome, UnpackOutcome::Failed);
  EXPECT_NE(result.exitCode, 0);
  EXPECT_TRUE(user.notices.empty()) << "the archiver waited";
  std::optional<std::string> left;
  if (fs::exists(folder / "DATA.12F")) left = test::ReadBytes(folder / "DATA.12F");
  GetParam().expectLeft(left);
}

INSTANTIATE_TEST_SUITE_P(Archives, DamagedArchives, testing::ValuesIn(kDamaged),
                         [](const testing::TestParamInfo<DamagedArchive>& p) { return std::string(p.param.name); });

// A slow unpacking cancelled on the notice: the archiver is ended and waited for, so nothing more
// appears in the working folder afterwards.
TEST_F(RealArchiver, ACancelledSlowUnpackingEndsTheArchiver) {
  const fs::path archive = Write("DATA.12F", test::StoredZip("DATA.12F", kRecords, false));
  test::StandinSettings env;
  env.Set("STANDIN_SLEEP_MS", "500");
  env.Set("STANDIN_REAL", test::SystemArchiver().string());
  archiver = test::LinkArchiver(dir.path() / "program", RPOVIEW_STANDIN_ARCHIVER);
  const UnpackResult result = RunArchiver(platform, user, archiver, FromSystemPath(archive.string()),
                                          FromSystemPath(folder.string()), milliseconds(1));
  EXPECT_EQ(result.outcome, UnpackOutcome::Cancelled);
  EXPECT_EQ(user.notices, std::vector<Text>{u"Ждите, идет распаковка архива..."});
  std::this_thread::sleep_for(milliseconds(1500));
  EXPECT_EQ(FileNames(folder), std::vector<std::string>{});
}

// "a*.13F" beside "abc.13F": only the archive of that very name is unpacked.
TEST_F(RealArchiver, AnArchiveNamedLikeAWildcardIsOnlyItself) {
  const fs::path archive = Write("a*.13F", test::StoredZip("a*.13F", kRecords, false));
  Write("abc.13F", test::StoredZip("OTHER.12F", "another archive's records\r\n", false));
  EXPECT_EQ(Unpack(archive).outcome, UnpackOutcome::Unpacked);
  EXPECT_EQ(FileNames(folder), std::vector<std::string>{"a*.13F"});
}

// A name that 7-Zip would take for a switch, even given as a relative path.
TEST_F(RealArchiver, AnArchiveNamedLikeASwitchIsUnpacked) {
  Write("-h.13F", test::StoredZip("-h.13F", kRecords, false));
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  const UnpackResult result = RunArchiver(platform, user, archiver, u"-h.13F", u"Tmp42", std::chrono::seconds(60));
  fs::current_path(before);
  EXPECT_EQ(result.outcome, UnpackOutcome::Unpacked);
  EXPECT_EQ(test::ReadBytes(folder / "-h.13F"), kRecords);
}

// An archive named in cp1251 whose entry is named in CP866 without the UTF-8 mark: unpacked, listed,
// and the listed name opens again.
TEST_F(RealArchiver, NamesThatAreNotUtf8SurviveTheUnpacking) {
  const std::string cp866 = "\x84\xA0\xAD\xAD\xEB\xA5.12F";  // "Данные.12F"
  const fs::path archive = Write("\xC0\xF0\xF5\xE8\xE2.12F", test::StoredZip(cp866, kRecords, false));
  ASSERT_EQ(Unpack(archive).outcome, UnpackOutcome::Unpacked);
  ASSERT_EQ(FileNames(folder), std::vector<std::string>{cp866});

  const auto entries = platform.ListDirectory(FromSystemPath(folder.string()));
  ASSERT_TRUE(entries.has_value());
  std::vector<Text> files;
  for (const DirEntry& e : *entries) {
    if (!e.isDirectory) files.push_back(e.name);
  }
  ASSERT_EQ(files.size(), 1u);
  const Text path = FromSystemPath(folder.string()) + u"/" + files[0];
  EXPECT_TRUE(platform.FileExists(path));
  std::string bytes(kRecords.size() + 10, '\0');
  bytes.resize(platform.OpenForReading(path)->Read(bytes.data(), bytes.size()));
  EXPECT_EQ(bytes, kRecords);
}

// The packing too takes the working copy's name as that one file: "a*.13F" never adds "abc.13F".
TEST_F(RealArchiver, PackingTakesAWildcardNameAsThatOneFile) {
  const fs::path archive = Write("source/a*.13F", test::StoredZip("a*.13F", "old\r\n", false));
  Write("Tmp42/a*.13F", kRecords);
  Write("Tmp42/abc.13F", "not to be packed\r\n");
  const auto packing =
      platform.StartPacking(archiver, FromSystemPath(archive.string()), FromSystemPath((folder / "a*.13F").string()));
  ASSERT_NE(packing, nullptr);
  ASSERT_EQ(packing->Wait(std::chrono::seconds(60)), WaitResult::Ended);
  EXPECT_EQ(packing->ExitCode(), 0);

  folder = dir.path() / "unpacked";
  EXPECT_EQ(Unpack(archive).outcome, UnpackOutcome::Unpacked);
  EXPECT_EQ(FileNames(folder), std::vector<std::string>{"a*.13F"});
  EXPECT_EQ(test::ReadBytes(folder / "a*.13F"), kRecords);
}

}  // namespace
}  // namespace rpo
