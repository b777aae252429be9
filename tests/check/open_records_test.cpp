// Files opened for the check as the window opens them, with the real archiver.
#include "check/open_records.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "check_test_support.h"
#include "support/test_support.h"

namespace rpo {
namespace {

namespace fs = std::filesystem;
using test::PathText;
using test::U8Path;

class OpenRecordsTest : public testing::Test {
 protected:
  void SetUp() override {
    test::ProvideArchiver(program);
    fs::create_directories(temp);
  }

  std::optional<RecordSource> Open(const fs::path& path) {
    name = PathText(path);
    return OpenRecords(platform, user, random, name, std::chrono::milliseconds(60000));
  }
  // The fields of every line, for comparison.
  static std::vector<std::vector<Text>> Lines(const RecordSource& source) {
    std::vector<std::vector<Text>> lines;
    for (size_t line = 0; line < source.LineCount(); ++line) {
      std::vector<Text> fields;
      for (uint32_t f = 0; f < source.FieldCount(line); ++f) fields.emplace_back(source.Field(line, f));
      lines.push_back(fields);
    }
    return lines;
  }

  test::TempDir dir{"rpocheck open"};
  fs::path program = dir.path() / U8Path("про грамма");
  fs::path temp = dir.path() / U8Path("Врем енные");
  fs::path files = dir.path() / U8Path("Файлы РПО");
  test::ProgramPlatform platform{program, temp};
  test::FakeUserSide user;
  std::mt19937 random{7};
  Text name;
  // "Сумма" in Windows-1251.
  const std::string records = "N|ID|\xD1\xF3\xEC\xEC\xE0\r\n1|RA123456710RU|10\r\n";
  const std::vector<std::vector<Text>> fields = {{u"N", u"ID", u"Сумма"}, {u"1", u"RA123456710RU", u"10"}};
};

TEST_F(OpenRecordsTest, APlainFileIsReadInTheCodePageWithoutAWorkingFolder) {
  test::WriteFile(files / U8Path("Файл 1.12F"), records);
  const auto source = Open(files / U8Path("Файл 1.12F"));
  ASSERT_TRUE(source.has_value());
  EXPECT_EQ(Lines(*source), fields);
  EXPECT_TRUE(user.messages.empty());
  EXPECT_TRUE(user.errors.empty());
  EXPECT_TRUE(test::Contents(temp).empty());
}

TEST_F(OpenRecordsTest, AnArchiveIsUnpackedIntoAWorkingFolderThatIsGoneAfterwards) {
  test::WriteFile(files / U8Path("Архив 1.13F"), test::StoredZip({{"Архив 1.13F", records}}));
  const auto source = Open(files / U8Path("Архив 1.13F"));
  ASSERT_TRUE(source.has_value());
  EXPECT_EQ(Lines(*source), fields);
  EXPECT_TRUE(user.messages.empty());
  EXPECT_EQ(test::Contents(temp), std::vector<std::string>{});
}

TEST_F(OpenRecordsTest, AnArchivesFileOfAnotherNameIsCheckedWithANote) {
  test::WriteFile(files / "A.13F", test::StoredZip({{"Данные.12F", records}}));
  const auto source = Open(files / "A.13F");
  ASSERT_TRUE(source.has_value());
  EXPECT_EQ(Lines(*source), fields);
  EXPECT_EQ(user.messages, std::vector<Text>{u"Название архива не совпадает с названием файла в архиве.\n" + name +
                                             u" Данные.12F\nПроверен файл из архива."});
  EXPECT_TRUE(test::Contents(temp).empty());
}

// Opened as the window would not open them: the window's words, and no working folder left behind.
TEST_F(OpenRecordsTest, AMissingFileIsNotFound) {
  EXPECT_FALSE(Open(files / "нет.12F").has_value());
  EXPECT_EQ(user.messages, std::vector<Text>{u"Файл " + name + u" не найден"});
}

TEST_F(OpenRecordsTest, AFolderIsNoFile) {
  fs::create_directories(files / "Папка.12F");
  EXPECT_FALSE(Open(files / "Папка.12F").has_value());
  EXPECT_EQ(user.messages, std::vector<Text>{u"Файл " + name + u" не найден"});
}

TEST_F(OpenRecordsTest, AnEmptyFileIsEmpty) {
  test::WriteFile(files / "Пустой.12F", "");
  EXPECT_FALSE(Open(files / "Пустой.12F").has_value());
  EXPECT_EQ(user.messages, std::vector<Text>{u"Файл " + name + u" пустой!"});
}

TEST_F(OpenRecordsTest, TextMarkedAsUtf8ThatIsNotFailsWithTheReadersError) {
  test::WriteFile(files / "A.12F", "\xEF\xBB\xBFN|ID\r\n1|\xC0\xC1\r\n");
  EXPECT_FALSE(Open(files / "A.12F").has_value());
  EXPECT_TRUE(user.messages.empty());
  EXPECT_EQ(user.errors,
            std::vector<Text>{u"No mapping for the Unicode character exists in the target multi-byte code page"});
}

struct BadArchive {
  const char* name;
  std::string bytes;
};

class OpenBadArchive : public OpenRecordsTest, public testing::WithParamInterface<BadArchive> {};

TEST_P(OpenBadArchive, IsNotUnpackedAndLeavesNoWorkingFolder) {
  test::WriteFile(files / "A.13F", GetParam().bytes);
  EXPECT_FALSE(Open(files / "A.13F").has_value());
  EXPECT_EQ(user.messages.back(), u"Не удалось распаковать архив " + name + u", файл не открыт.");
  EXPECT_EQ(test::Contents(temp), std::vector<std::string>{});
}

std::string Truncated() {
  const std::string whole = test::StoredZip({{"A.13F", std::string(4000, 'x')}});
  return whole.substr(0, 2000);
}

std::string Secret() {
  std::ifstream in(test::Fixture("SECRET.13F"), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

INSTANTIATE_TEST_SUITE_P(Archives, OpenBadArchive,
                         testing::Values(BadArchive{"PasswordProtected", Secret()},
                                         BadArchive{"Truncated", Truncated()},
                                         BadArchive{"PlainTextBeginningWithPK", "PK is not an archive\r\n1|2|3\r\n"}),
                         [](const testing::TestParamInfo<BadArchive>& tc) { return std::string(tc.param.name); });

TEST_F(OpenRecordsTest, AnArchivesFileInsideAFolderIsNotFound) {
  test::WriteFile(files / "A.13F", test::StoredZip({{"inner/A.13F", records}}));
  EXPECT_FALSE(Open(files / "A.13F").has_value());
  ASSERT_EQ(user.messages.size(), 1u);
  const Text start = u"Не найден файл " + PathText(temp) + platform.Separator() + u"Tmp";
  const Text end = Text(1, platform.Separator()) + u"A.13F\n Oбратитесь к разработчику!";
  EXPECT_EQ(user.messages[0].substr(0, start.size()), start);
  EXPECT_EQ(user.messages[0].substr(user.messages[0].size() - end.size()), end);
  EXPECT_EQ(test::Contents(temp), std::vector<std::string>{});
}

TEST_F(OpenRecordsTest, AnArchiveWithoutTheArchiverIsNotOpened) {
  fs::remove(program / ToUtf8(platform.ArchiverFileName()));
  test::WriteFile(files / "A.13F", test::StoredZip({{"A.13F", records}}));
  EXPECT_FALSE(Open(files / "A.13F").has_value());
  EXPECT_EQ(user.messages,
            std::vector<Text>{u"Не найден файл " + PathText(program / ToUtf8(platform.ArchiverFileName())) +
                              u"\n Переустановите программу!"});
}

TEST_F(OpenRecordsTest, APlainFileNeedsNoArchiver) {
  fs::remove(program / ToUtf8(platform.ArchiverFileName()));
  test::WriteFile(files / "A.12F", records);
  EXPECT_TRUE(Open(files / "A.12F").has_value());
  EXPECT_TRUE(user.messages.empty());
}

}  // namespace
}  // namespace rpo
