// Files and archives as users receive them, and as others may plant them, through the program's whole
// road: the start-up opens, an edit, the save, the close. Each ends with the user's file untouched or
// holding exactly the saved table, a message where something failed, and nothing left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fake_view.h"
#include "form/main_form.h"
#include "platform/system_path.h"
#include "work_test_support.h"

namespace rpo {
namespace {

namespace fs = std::filesystem;

constexpr long long kStartSecond = 1766000000;
// Records in the ANSI code page (cp1251), as post offices send them.
const std::string kRecords = "N|ID|\xC8\xEC\xFF\r\n1|RA1|\xC8\xE2\xE0\xED\r\n2|EE2|x\r\n";
const std::string kEdited = "N|ID|\xC8\xEC\xFF\r\n1|RX9|\xC8\xE2\xE0\xED\r\n2|EE2|x\r\n";
const std::string kOtherRecords = "N|ID|Name\r\n7|CC7|another archive\r\n";

Text SystemText(const fs::path& path) { return FromSystemPath(path.string()); }

class HostileTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveSystemArchiver()) GTEST_SKIP() << "no 7zz on this system";
    fs::create_directories(home);
    test::LinkArchiver(program, test::SystemArchiver());
  }
  void TearDown() override { fs::current_path(startFolder); }

  // Starts a window as `rpoview <args>` run from the folder `cwd`; false when the program ends.
  bool Start(const std::vector<Text>& args, const fs::path& cwd) {
    fs::current_path(cwd);
    FormOptions options;
    options.clockSeconds = [] { return kStartSecond; };
    form = std::make_unique<TMainForm>(platform, view, options);
    return form->FormCreate(args);
  }
  // The user edits a record's identifier, saves, and closes the window once a packing has ended.
  void EditSaveAndClose() {
    form->StringGrid1SetEditText(1, 1, u"RX9");
    form->SpeedButton1Click();
    for (int i = 0; view.packingTimer && i < 3000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      form->PackingTimer();
    }
    ASSERT_FALSE(view.packingTimer) << "the packing did not end";
    // A plain file's save leaves the button enabled, so the close asks; the edit is saved already.
    if (view.saveEnabled) view.answers = {Answer::No};
    bool canClose = true;
    form->FormCloseQuery(canClose);
    ASSERT_TRUE(canClose);
    ASSERT_TRUE(view.errors.empty()) << ToUtf8(view.errors[0]);
  }
  // What the program's folder (also its Temp folder here) holds besides the archiver.
  std::vector<std::string> LeftBehind() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(program)) {
      if (entry.path().filename() != "7zz") names.push_back(entry.path().filename().string());
    }
    return names;
  }
  // The bytes of one entry of an archive, unpacked with the real archiver.
  std::string Entry(const fs::path& archive, const std::string& name) {
    const fs::path out = dir.path() / "check";
    fs::remove_all(out);
    const std::string command = "'" + test::SystemArchiver().string() + "' x -y -spd -bso0 -bsp0 '" + archive.string() +
                                "' '-o" + out.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return test::ReadBytes(out / name);
  }
  fs::path WriteFile(const fs::path& path, const std::string& bytes) {
    test::TempDir::WriteAt(path, bytes);
    return path;
  }

  test::TempDir dir{"rpo hostile тест"};
  fs::path home = dir.path() / "Мои файлы";
  fs::path program = dir.path() / "Про грамма";
  test::ProgramInFolder platform{SystemText(program)};
  test::FakeView view;
  std::unique_ptr<TMainForm> form;
  fs::path startFolder = fs::current_path();
};

// Archives whose unpacking fails leave an empty, cut or corrupt copy behind: none is ever opened.
struct BrokenArchive {
  const char* name;
  std::function<std::string(const fs::path& scratch)> make;
};

const BrokenArchive kBroken[] = {
    {"PasswordProtected",
     [](const fs::path& scratch) {
       test::TempDir::WriteAt(scratch / "Данные.13F", kRecords);
       const std::string command = "cd '" + scratch.string() + "' && '" + test::SystemArchiver().string() +
                                   "' a -tzip -pSECRET -bso0 -bsp0 packed.zip Данные.13F";
       EXPECT_EQ(std::system(command.c_str()), 0);
       return test::ReadBytes(scratch / "packed.zip");
     }},
    {"Truncated",
     [](const fs::path&) {
       return test::StoredZip("Данные.13F", kRecords, false).substr(0, 30 + 16 + kRecords.size() / 2);
     }},
    {"CrcError",
     [](const fs::path&) {
       std::string bytes = test::StoredZip("Данные.13F", kRecords, false);
       bytes[30 + 16 + 12] ^= 0x01;  // a byte of the stored records
       return bytes;
     }},
};

void PrintTo(const BrokenArchive& archive, std::ostream* os) { *os << archive.name; }

class BrokenArchiveTest : public HostileTest, public testing::WithParamInterface<BrokenArchive> {};

TEST_P(BrokenArchiveTest, IsReportedAndNothingIsOpenedOrLeft) {
  const fs::path archive = WriteFile(home / "Данные.13F", GetParam().make(dir.path() / "scratch"));
  const std::string before = test::ReadBytes(archive);

  EXPECT_FALSE(Start({SystemText(archive)}, home));

  EXPECT_EQ(view.messages,
            std::vector<Text>{u"Не удалось распаковать архив " + SystemText(archive) + u", файл не открыт."});
  EXPECT_EQ(test::ReadBytes(archive), before);
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Archives, BrokenArchiveTest, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<BrokenArchive>& p) { return std::string(p.param.name); });

// Opened by a relative path from the archive's own folder: the save packs into that very archive,
// wherever the program lies.
TEST_F(HostileTest, AnArchiveOpenedByARelativePathIsSavedIntoItself) {
  const fs::path archive = WriteFile(home / "Данные.13F", test::StoredZip("Данные.13F", kRecords, false));
  ASSERT_TRUE(Start({u"Данные.13F"}, home));
  EXPECT_EQ(view.caption.substr(view.caption.size() - 11), u" Данные.13F");
  EditSaveAndClose();
  EXPECT_EQ(Entry(archive, "Данные.13F"), kEdited);
  EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1);
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
}

// Names that 7-Zip would read as a wildcard or a switch are only ever this one archive.
TEST_F(HostileTest, NamesLikeWildcardsAndSwitchesAreOnlyThemselves) {
  const fs::path other = WriteFile(home / "abc.13F", test::StoredZip("abc.13F", kOtherRecords, false));
  const std::string otherBytes = test::ReadBytes(other);
  for (const std::string name : {"a*.13F", "-h.13F"}) {
    SCOPED_TRACE(name);
    const fs::path archive = WriteFile(home / name, test::StoredZip(name, kRecords, false));
    view = test::FakeView();
    ASSERT_TRUE(Start({SystemText(name)}, home));
    EXPECT_EQ(form->table().RowCount(), 3);
    EXPECT_EQ(form->table().Cell(1, 1), u"RA1");
    EditSaveAndClose();
    EXPECT_EQ(Entry(archive, name), kEdited);
    EXPECT_EQ(test::ReadBytes(other), otherBytes);
    EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
  }
}

TEST_F(HostileTest, ASymbolicLinkKeepsPointingAtTheSavedFile) {
  const fs::path real = WriteFile(home / "настоящий.12F", kRecords);
  fs::create_symlink(real, home / "ссылка.12F");
  ASSERT_TRUE(Start({SystemText(home / "ссылка.12F")}, home));
  EditSaveAndClose();
  EXPECT_TRUE(fs::is_symlink(home / "ссылка.12F"));
  EXPECT_EQ(test::ReadBytes(real), kEdited);
}

// The named file is replaced whole, so that no kill can leave it torn: its other names keep the old
// content.
TEST_F(HostileTest, AHardLinkedFileIsReplacedAndItsOtherNameKeepsTheOldContent) {
  const fs::path first = WriteFile(home / "a.12F", kRecords);
  fs::create_hard_link(first, home / "b.12F");
  ASSERT_TRUE(Start({SystemText(first)}, home));
  EditSaveAndClose();
  EXPECT_EQ(test::ReadBytes(first), kEdited);
  EXPECT_EQ(test::ReadBytes(home / "b.12F"), kRecords);
}

// A FIFO would block the start for ever and a device would fill the Temp disk: neither is a file.
TEST_F(HostileTest, WhatIsNotARegularFileIsNotFound) {
  ASSERT_EQ(::mkfifo((home / "канал.12F").c_str(), 0600), 0);
  for (const fs::path& path : {home / "канал.12F", fs::path("/dev/zero")}) {
    view = test::FakeView();
    EXPECT_FALSE(Start({SystemText(path)}, home));
    EXPECT_EQ(view.messages, std::vector<Text>{u"Файл " + SystemText(path) + u" не найден"});
  }
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
}

// A file named in cp1251, and an archive whose entry is named in CP866 without the UTF-8 mark, as
// programs on Windows leave them: opened, saved and cleaned up like any other.
TEST_F(HostileTest, NamesThatAreNotUtf8AreOpenedSavedAndRemoved) {
  const fs::path plain = WriteFile(home / "\xC4\xE0\xED\xED\xFB\xE5.12F", kRecords);
  ASSERT_TRUE(Start({SystemText(plain)}, home));
  // Shown in the ANSI code page: "Данные" in windows-1251.
  EXPECT_EQ(view.caption.substr(view.caption.size() - 11), u"/Данные.12F");
  EditSaveAndClose();
  EXPECT_EQ(test::ReadBytes(plain), kEdited);
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});

  const std::string cp866 = "\x84\xA0\xAD\xAD\xEB\xA5.12F";
  const fs::path archive = WriteFile(home / "\xC0\xF0\xF5\xE8\xE2.13F", test::StoredZip(cp866, kRecords, false));
  view = test::FakeView();
  view.answers = {Answer::Yes};  // the entry's name is not the archive's: open it all the same
  ASSERT_TRUE(Start({SystemText(archive)}, home));
  ASSERT_EQ(view.questions.size(), 1u);
  // Shown decoded in the ANSI code page (windows-1251 here), whatever code page they came in.
  const Text& question = view.questions[0].text;
  EXPECT_NE(question.find(u"/Архив.13F "), Text::npos) << ToUtf8(question);
  EXPECT_NE(question.find(u"/„\u00A0\u00AD\u00ADлҐ.12F\n"), Text::npos) << ToUtf8(question);
  EditSaveAndClose();
  EXPECT_EQ(Entry(archive, cp866), kEdited);
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
}

// Someone planted a link where this run's working folder would go: another folder is used, and the
// close empties nothing outside.
TEST_F(HostileTest, AWorkingFolderPlantedAsALinkIsPassedOver) {
  const unsigned first =
      static_cast<unsigned>(std::mt19937(static_cast<std::mt19937::result_type>(kStartSecond))() % 9999);
  const std::string planted = "Tmp" + std::to_string(first);
  const fs::path outside = dir.path() / "чужая папка";
  WriteFile(outside / "keep.txt", "keep");
  fs::create_symlink(outside, program / planted);
  const fs::path source = WriteFile(home / "Данные.12F", kRecords);

  ASSERT_TRUE(Start({SystemText(source)}, home));
  EXPECT_NE(form->state().WorkDir, SystemText(program / planted));
  EditSaveAndClose();

  EXPECT_EQ(test::ReadBytes(outside / "keep.txt"), "keep");
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{planted});
  EXPECT_EQ(test::ReadBytes(source), kEdited);
}

}  // namespace
}  // namespace rpo
