// Files in folders that others share, and files that others touch while the program has them open,
// through the program's whole road (the start-up opens, an edit, the save, the close). Run as root, with
// the unprivileged user "nobody" as the other user where a case needs one. Each ends with the user's file
// untouched or holding exactly the table the user chose to save, no other file read or written, and
// nothing of the program's left beside the user's files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fake_view.h"
#include "form/main_form.h"
#include "platform/system_path.h"
#include "support/other_user.h"
#include "work_test_support.h"

namespace rpo {
namespace {

namespace fs = std::filesystem;

const std::string kRecords = "N|ID|\xC8\xEC\xFF\r\n1|RA1|\xC8\xE2\xE0\xED\r\n2|EE2|x\r\n";
std::string Edited(const std::string& id) {
  return "N|ID|\xC8\xEC\xFF\r\n1|" + id + "|\xC8\xE2\xE0\xED\r\n2|EE2|x\r\n";
}

Text SystemText(const fs::path& path) { return FromSystemPath(path.string()); }

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// One window of the program, in this process.
struct Window {
  test::FakeView view;
  std::unique_ptr<TMainForm> form;
};

class SharedFiles : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveSystemArchiver()) GTEST_SKIP() << "no 7zz on this system";
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(home);
    test::LinkArchiver(program, test::SystemArchiver());
  }

  // A window started as `rpoview <path>`; fails the test when the file does not open.
  std::unique_ptr<Window> Open(const fs::path& path) {
    auto window = std::make_unique<Window>();
    FormOptions options;
    options.clockSeconds = [this] { return 1766000000 + ++windows_; };
    window->form = std::make_unique<TMainForm>(platform, window->view, options);
    EXPECT_TRUE(window->form->FormCreate({SystemText(path)}));
    EXPECT_EQ(window->form->table().RowCount(), 3) << "not opened";
    return window;
  }
  // The user types `id` into the first record's identifier and presses the save button; a packing is
  // waited for as the window's timer would.
  static void EditAndSave(Window& window, const std::string& id, std::deque<Answer> answers = {}) {
    window.view.answers = std::move(answers);
    window.form->StringGrid1SetEditText(1, 1, FromUtf8(id));
    window.form->SpeedButton1Click();
    for (int i = 0; window.view.packingTimer && i < 6000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      window.form->PackingTimer();
    }
    ASSERT_FALSE(window.view.packingTimer) << "the packing did not end";
    EXPECT_TRUE(window.view.answers.empty()) << "a question that was not asked";
  }
  static void Close(Window& window) {
    if (window.view.saveEnabled) window.view.answers = {Answer::No};
    bool canClose = true;
    window.form->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
  }
  static Text ChangedQuestion(const fs::path& path) {
    return u"Файл " + SystemText(path) + u" был изменен другой программой после открытия.\nЗаменить его?";
  }

 public:
  // An archive at `path` with the record file under the archive's own name and a further entry.
  void MakeArchive(const fs::path& path, const std::string& records, const std::string& other = "readme.txt") {
    const fs::path packing = dir.path() / ("packing" + std::to_string(++archives_));
    test::TempDir::WriteAt(packing / path.filename(), records);
    test::TempDir::WriteAt(packing / other, "kept as it was\r\n");
    test::Zip(packing, path, {path.filename().string(), other});
  }
  // Every entry of an archive, unpacked by the real archiver.
  std::map<std::string, std::string> Entries(const fs::path& archive) {
    const fs::path out = dir.path() / ("unpacked" + std::to_string(++archives_));
    const std::string command = "'" + test::SystemArchiver().string() + "' x -y -spd -bso0 -bsp0 '" + archive.string() +
                                "' '-o" + out.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::map<std::string, std::string> files;
    if (!fs::exists(out)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      if (entry.is_regular_file()) files[fs::relative(entry.path(), out).string()] = test::ReadBytes(entry.path());
    }
    return files;
  }
  // What a folder holds, by name.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 protected:
  // What the program's folder (its Temp folder too) holds besides the archiver, once every window is closed.
  std::vector<std::string> LeftInTemp() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(program)) {
      if (entry.path().filename() != "7zz") names.push_back(entry.path().filename().string());
    }
    return names;
  }

  test::TempDir dir{"rpo shared тест"};
  fs::path home = dir.path() / "Мои файлы";
  fs::path program = dir.path() / "Про грамма";
  test::ProgramInFolder platform{SystemText(program)};

 private:
  int windows_ = 0;
  int archives_ = 0;
};

// A file another user dropped in a shared, sticky folder is opened; that user then puts a link to a
// private file of the first user's in its place. The save never follows it: it asks, and on Yes the link
// itself is replaced.
class LinkPlantedAfterTheOpen : public SharedFiles, public testing::WithParamInterface<std::tuple<bool, Answer>> {};

TEST_P(LinkPlantedAfterTheOpen, IsNeverFollowed) {
  const auto [archive, answer] = GetParam();
  std::string why;
  const auto nobody = test::Nobody(why);
  if (!nobody) GTEST_SKIP() << why;
  const fs::path shared = dir.path() / "общая";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  const fs::path att = shared / "att.12F";
  if (archive) {
    MakeArchive(att, kRecords);
  } else {
    test::TempDir::WriteAt(att, kRecords);
  }
  ASSERT_EQ(::chown(att.c_str(), nobody->uid, nobody->gid), 0);
  ASSERT_EQ(::chmod(att.c_str(), 0644), 0);
  // The first user's private file: a ZIP for the archive (any document would do), records otherwise.
  const fs::path privateFolder = dir.path() / "личная";
  fs::create_directories(privateFolder);
  fs::permissions(privateFolder, fs::perms::owner_all);
  const fs::path secret = privateFolder / "secret.12F";
  if (archive) {
    MakeArchive(secret, "N|ID\r\n1|SECRET\r\n", "secret.txt");
  } else {
    test::TempDir::WriteAt(secret, "N|ID\r\n1|SECRET\r\n");
  }
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const std::string secretBytes = test::ReadBytes(secret);

  auto window = Open(att);
  const auto planted = test::RunAs(*nobody, {"/bin/ln", "-sfn", secret.string(), att.string()}, why);
  if (!planted) GTEST_SKIP() << why;
  ASSERT_EQ(*planted, 0);
  ASSERT_TRUE(fs::is_symlink(att));

  EditAndSave(*window, "RX9", {answer});
  ASSERT_EQ(window->view.questions.size(), 1u);
  EXPECT_EQ(window->view.questions[0].text, ChangedQuestion(att));
  EXPECT_EQ(window->view.questions[0].caption, u"Внемание!");
  EXPECT_TRUE(window->view.messages.empty());
  EXPECT_EQ(test::ReadBytes(secret), secretBytes);
  EXPECT_EQ(StatOf(secret).st_mode & 07777, 0600u);
  if (answer == Answer::No) {
    EXPECT_TRUE(fs::is_symlink(att));
    EXPECT_TRUE(window->view.saveEnabled);
  } else {
    EXPECT_FALSE(fs::is_symlink(att));
    if (archive) {
      EXPECT_EQ(Entries(att),
                (std::map<std::string, std::string>{{"att.12F", Edited("RX9")}, {"readme.txt", "kept as it was\r\n"}}));
    } else {
      EXPECT_EQ(test::ReadBytes(att), Edited("RX9"));
    }
  }
  Close(*window);
  EXPECT_EQ(Names(shared), std::vector<std::string>{"att.12F"});
  EXPECT_EQ(LeftInTemp(), std::vector<std::string>{});
}

std::string KindAndAnswer(const testing::TestParamInfo<std::tuple<bool, Answer>>& p) {
  return std::string(std::get<0>(p.param) ? "Archive" : "File") + (std::get<1>(p.param) == Answer::Yes ? "Yes" : "No");
}

INSTANTIATE_TEST_SUITE_P(Shared, LinkPlantedAfterTheOpen,
                         testing::Combine(testing::Bool(), testing::Values(Answer::Yes, Answer::No)), KindAndAnswer);

// Two windows on one file, both saving: neither overwrites the other's save without asking.
class TwoWindows : public SharedFiles, public testing::WithParamInterface<bool> {
 protected:
  std::string Records(const fs::path& path) {
    if (!GetParam()) return test::ReadBytes(path);
    return Entries(path)[path.filename().string()];
  }
};

TEST_P(TwoWindows, NeitherOverwritesTheOthersSaveUnasked) {
  const fs::path file = home / "Данные.12F";
  if (GetParam()) {
    MakeArchive(file, kRecords);
  } else {
    test::TempDir::WriteAt(file, kRecords);
  }
  auto first = Open(file);
  auto second = Open(file);

  EditAndSave(*first, "RA7");
  EXPECT_TRUE(first->view.questions.empty());
  EXPECT_EQ(Records(file), Edited("RA7"));

  EditAndSave(*second, "RB8", {Answer::No});
  ASSERT_EQ(second->view.questions.size(), 1u);
  EXPECT_EQ(second->view.questions[0].text, ChangedQuestion(file));
  EXPECT_EQ(Records(file), Edited("RA7")) << "No keeps the first window's save";
  EXPECT_TRUE(second->view.saveEnabled);

  EditAndSave(*second, "RB9", {Answer::Yes});
  EXPECT_EQ(second->view.questions.size(), 2u);
  EXPECT_EQ(Records(file), Edited("RB9"));
  EditAndSave(*second, "RC1");
  EXPECT_EQ(second->view.questions.size(), 2u) << "its own save is no change to ask about";
  EXPECT_EQ(Records(file), Edited("RC1"));

  EditAndSave(*first, "RD2", {Answer::Yes});
  EXPECT_EQ(first->view.questions.size(), 1u);
  EXPECT_EQ(Records(file), Edited("RD2"));
  for (const auto& window : {first.get(), second.get()}) {
    EXPECT_TRUE(window->view.messages.empty());
    Close(*window);
  }
  EXPECT_EQ(Names(home), std::vector<std::string>{"Данные.12F"});
  EXPECT_EQ(LeftInTemp(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Shared, TwoWindows, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Archive" : "File"; });

// A source removed while it is open is made again on Yes, as any new file.
TEST_F(SharedFiles, ARemovedSourceIsMadeAgainAfterYes) {
  const fs::path file = home / "Данные.12F";
  test::TempDir::WriteAt(file, kRecords);
  auto window = Open(file);
  fs::remove(file);
  EditAndSave(*window, "RX9", {Answer::No});
  EXPECT_FALSE(fs::exists(file));
  const mode_t mask = ::umask(027);
  EditAndSave(*window, "RY1", {Answer::Yes});
  ::umask(mask);
  EXPECT_EQ(window->view.questions.size(), 2u);
  EXPECT_EQ(test::ReadBytes(file), Edited("RY1"));
  EXPECT_EQ(StatOf(file).st_mode & 07777, 0640u);
  Close(*window);
}

// Archives are saved by the same road as plain files: the file a link leads to, a file of its own for
// the name saved, the owner, group, mode and access list kept.
struct ArchiveCase {
  const char* name;
  // Makes the archive (and what goes with it) below `home`; returns the path to open.
  std::function<fs::path(SharedFiles& test, const fs::path& home, std::string& skip)> make;
  // Checks what is there after the save of the table with "RX9".
  std::function<void(SharedFiles& test, const fs::path& home)> check;
};

std::optional<std::string> Attribute(const fs::path& path, const char* name) {
  std::string value(4096, '\0');
  const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
  if (n < 0) return std::nullopt;
  value.resize(static_cast<size_t>(n));
  return value;
}

// "u:nobody:rw" besides 0640, in the form of the extended attribute (version 2; tag, permissions, id).
std::string NobodyMayWrite(uint32_t uid) {
  std::string bytes{2, 0, 0, 0};
  const uint32_t entries[][3] = {{1, 6, ~0u}, {2, 6, uid}, {4, 4, ~0u}, {16, 6, ~0u}, {32, 0, ~0u}};
  for (const auto& e : entries) {
    for (const uint32_t v : {e[0], e[1]}) bytes += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((e[2] >> shift) & 0xFF);
  }
  return bytes;
}

class ArchiveKinds : public SharedFiles, public testing::WithParamInterface<ArchiveCase> {};

void PrintTo(const ArchiveCase& c, std::ostream* os) { *os << c.name; }

const std::map<std::string, std::string> kSaved{{"Данные.12F", Edited("RX9")}, {"readme.txt", "kept as it was\r\n"}};

const ArchiveCase kArchiveCases[] = {
    {"SymbolicLink",
     [](SharedFiles& t, const fs::path& home, std::string&) {
       t.MakeArchive(home / "архивы" / "Данные.12F", kRecords);
       ::chmod((home / "архивы" / "Данные.12F").c_str(), 0640);
       // The link bears the entry's name, so that the entry is the working copy.
       fs::create_symlink("архивы/Данные.12F", home / "Данные.12F");
       return home / "Данные.12F";
     },
     [](SharedFiles& t, const fs::path& home) {
       EXPECT_TRUE(fs::is_symlink(home / "Данные.12F"));
       EXPECT_EQ(fs::read_symlink(home / "Данные.12F"), "архивы/Данные.12F");
       EXPECT_EQ(t.Entries(home / "архивы" / "Данные.12F"), kSaved);
       EXPECT_EQ(StatOf(home / "архивы" / "Данные.12F").st_mode & 07777, 0640u);
     }},
    {"HardLink",
     [](SharedFiles& t, const fs::path& home, std::string&) {
       t.MakeArchive(home / "Данные.12F", kRecords);
       fs::create_hard_link(home / "Данные.12F", home / "копия.12F");
       return home / "Данные.12F";
     },
     [](SharedFiles& t, const fs::path& home) {
       EXPECT_EQ(t.Entries(home / "Данные.12F"), kSaved);
       // The other name keeps the old archive: the named one is replaced whole.
       EXPECT_EQ(t.Entries(home / "копия.12F")["Данные.12F"], kRecords);
     }},
    {"AnotherUsersArchiveSavedByRoot",
     [](SharedFiles& t, const fs::path& home, std::string& skip) {
       const auto nobody = test::Nobody(skip);
       if (!nobody) return fs::path();
       t.MakeArchive(home / "Данные.12F", kRecords);
       EXPECT_EQ(::chown((home / "Данные.12F").c_str(), nobody->uid, nobody->gid), 0);
       EXPECT_EQ(::chmod((home / "Данные.12F").c_str(), 0640), 0);
       return home / "Данные.12F";
     },
     [](SharedFiles& t, const fs::path& home) {
       std::string why;
       const auto nobody = test::Nobody(why);
       EXPECT_EQ(t.Entries(home / "Данные.12F"), kSaved);
       const struct stat st = StatOf(home / "Данные.12F");
       EXPECT_EQ(st.st_uid, nobody->uid);
       EXPECT_EQ(st.st_gid, nobody->gid);
       EXPECT_EQ(st.st_mode & 07777, 0640u);
     }},
    {"AccessList",
     [](SharedFiles& t, const fs::path& home, std::string& skip) {
       t.MakeArchive(home / "Данные.12F", kRecords);
       const fs::path archive = home / "Данные.12F";
       EXPECT_EQ(::chmod(archive.c_str(), 0640), 0);
       const std::string acl = NobodyMayWrite(65534);
       if (::setxattr(archive.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
         skip = "the file system keeps no access lists";
       }
       return archive;
     },
     [](SharedFiles& t, const fs::path& home) {
       EXPECT_EQ(t.Entries(home / "Данные.12F"), kSaved);
       EXPECT_EQ(Attribute(home / "Данные.12F", "system.posix_acl_access"), NobodyMayWrite(65534));
       EXPECT_EQ(StatOf(home / "Данные.12F").st_mode & 07777, 0660u) << "the group's bits are the list's mask";
     }},
};

TEST_P(ArchiveKinds, AreSavedByThePlainFilesRoad) {
  std::string skip;
  const fs::path opened = GetParam().make(*this, home, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  auto window = Open(opened);
  EditAndSave(*window, "RX9");
  EXPECT_TRUE(window->view.questions.empty());
  EXPECT_TRUE(window->view.messages.empty());
  GetParam().check(*this, home);
  Close(*window);
  EXPECT_EQ(LeftInTemp(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Archives, ArchiveKinds, testing::ValuesIn(kArchiveCases),
                         [](const testing::TestParamInfo<ArchiveCase>& p) { return std::string(p.param.name); });

// The program run by another user: a file of root's that this user may not write is refused with the
// save's message, though the folder lets anyone make and rename files; archives as plain files.
class AnotherUsersRun : public SharedFiles, public testing::WithParamInterface<bool> {};

TEST_P(AnotherUsersRun, MayNotReplaceAFileItMayNotWrite) {
  std::string why;
  const auto nobody = test::Nobody(why);
  if (!nobody) GTEST_SKIP() << why;
  const fs::path open = dir.path() / "открытая";
  fs::create_directories(open);
  fs::permissions(open, fs::perms::all);
  const fs::path file = open / "Данные.12F";
  if (GetParam()) {
    MakeArchive(file, kRecords);
  } else {
    test::TempDir::WriteAt(file, kRecords);
  }
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  const std::string before = test::ReadBytes(file);
  // The other user's program folder, its Temp folder too.
  const fs::path theirs = dir.path() / "их программа";
  const std::string probe = test::RunnableCopy(RPOVIEW_SAVE_PROBE, dir.path() / "bin");
  test::LinkArchiver(theirs, test::SystemArchiver());
  ASSERT_EQ(::chown(theirs.c_str(), nobody->uid, nobody->gid), 0);
  const fs::path report = dir.path() / "bin" / "report.txt";
  test::TempDir::WriteAt(report, "");
  ASSERT_EQ(::chown(report.c_str(), nobody->uid, nobody->gid), 0);

  const auto code = test::RunAs(*nobody, {probe, theirs.string(), file.string(), "RX9", report.string()}, why);
  if (!code) GTEST_SKIP() << why;
  EXPECT_EQ(*code, 0) << test::ReadBytes(report);
  const std::string said = test::ReadBytes(report);
  EXPECT_EQ(said.find("message: Не могу сохранить файл " + file.string() + " в " + theirs.string() + "/Tmp"), 0u)
      << said;
  EXPECT_EQ(test::ReadBytes(file), before);
  EXPECT_EQ(StatOf(file).st_uid, 0u);
  EXPECT_EQ(Names(open), std::vector<std::string>{"Данные.12F"});
}

INSTANTIATE_TEST_SUITE_P(Shared, AnotherUsersRun, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Archive" : "File"; });

}  // namespace
}  // namespace rpo
