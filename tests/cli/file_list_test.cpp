#include "cli/file_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "check/check_test_support.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace rpo {
namespace {

namespace fs = std::filesystem;
using test::PathText;
using test::U8Path;

struct Wildcard {
  const char* name;
  Text pattern;
  Text file;
  bool matches;
};

class MatchesWildcardTest : public testing::TestWithParam<Wildcard> {};

TEST_P(MatchesWildcardTest, MatchesAsTheWindowsCommandLineDoes) {
  EXPECT_EQ(MatchesWildcard(GetParam().pattern, GetParam().file), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Patterns, MatchesWildcardTest,
                         testing::Values(Wildcard{"StarExtension", u"*.12F", u"ДАННЫЕ.12F", true},
                                         Wildcard{"StarOtherExtension", u"*.12F", u"ДАННЫЕ.13F", false},
                                         Wildcard{"QuestionMarks", u"*.??F", u"A.99F", true},
                                         Wildcard{"QuestionMarkNeedsACharacter", u"A?.12F", u"A.12F", false},
                                         Wildcard{"StarMatchesNothing", u"A*.12F", u"A.12F", true},
                                         Wildcard{"TwoStars", u"*2*F", u"X12.12F", true},
                                         Wildcard{"StarBacktracks", u"*a*b", u"aXbXaXb", true},
                                         Wildcard{"StarBacktracksAndFails", u"*a*b", u"aXbXaX", false},
                                         Wildcard{"AllStars", u"***", u"", true},
                                         Wildcard{"Exact", u"a.12F", u"a.12F", true},
                                         Wildcard{"ExactLonger", u"a.12F", u"a.12FF", false}),
                         [](const testing::TestParamInfo<Wildcard>& tc) { return std::string(tc.param.name); });

TEST(IsRecordFileName, TakesTheHundredRecordExtensions) {
  for (const char16_t* name : {u"A.00F", u"A.12F", u"A.99F", u"a.57f", u"Файл РПО.12F", u".12F.12F"}) {
    EXPECT_TRUE(IsRecordFileName(name)) << ToUtf8(name);
  }
  for (const char16_t* name : {u"A.100F", u"A.12G", u"A.1F", u"A.12F.zip", u"A12F", u".12F", u"A.12Ф"}) {
    EXPECT_FALSE(IsRecordFileName(name)) << ToUtf8(name);
  }
}

class ListFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"B.12F", "a.13f", "C.99F", "D.txt", "E.100F", "Ф 1.00F"}) {
      test::WriteFile(folder / U8Path(name), "x");
    }
    fs::create_directories(folder / U8Path("Вложенная.12F"));
    test::WriteFile(folder / U8Path("Вложенная.12F") / "F.12F", "x");
  }
  std::vector<NamedFile> List(const std::vector<Text>& args, FileNaming naming) {
    return ListFiles(*platform, args, naming);
  }
  static std::vector<Text> Names(const std::vector<NamedFile>& files) {
    std::vector<Text> names;
    for (const NamedFile& f : files) names.push_back(f.name);
    return names;
  }

  std::unique_ptr<Platform> platform = CreateSystemPlatform();
  test::TempDir dir{"rpocheck list"};
  fs::path folder = dir.path() / U8Path("Папка с файлами");
  Text folderText = PathText(folder);
  Text sep = Text(1, platform->Separator());
};

TEST_F(ListFilesTest, AFolderStandsForItsRecordFilesInNameOrder) {
  const auto files = List({folderText}, {});
  // Not the text file, not .100F, not the folder named like a record file, nor what lies in it.
  const std::vector<Text> expected = {folderText + sep + u"B.12F", folderText + sep + u"C.99F",
                                      folderText + sep + u"a.13f", folderText + sep + u"Ф 1.00F"};
  EXPECT_EQ(Names(files), expected);
  for (const NamedFile& f : files) EXPECT_TRUE(f.problem.empty());
}

TEST_F(ListFilesTest, NamesIgnoringCaseAreInOrderIgnoringCase) {
  const std::vector<Text> expected = {folderText + sep + u"a.13f", folderText + sep + u"B.12F",
                                      folderText + sep + u"C.99F", folderText + sep + u"Ф 1.00F"};
  EXPECT_EQ(Names(List({folderText + sep}, {false, true})), expected);
}

TEST_F(ListFilesTest, AFolderWithoutRecordFilesIsAProblem) {
  const Text empty = PathText(dir.path() / U8Path("Пусто"));
  fs::create_directories(dir.path() / U8Path("Пусто"));
  const auto files = List({empty}, {});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, empty);
  EXPECT_EQ(files[0].problem, u"В папке " + empty + u" нет файлов РПО (*.00F … *.99F)");
}

TEST_F(ListFilesTest, AFileNamedTwiceIsCheckedOnce) {
  const Text b = folderText + sep + u"B.12F";
  const auto files = List({b, folderText, b}, {});
  const std::vector<Text> expected = {b, folderText + sep + u"C.99F", folderText + sep + u"a.13f",
                                      folderText + sep + u"Ф 1.00F"};
  EXPECT_EQ(Names(files), expected);
}

TEST_F(ListFilesTest, OtherNamesStandForThemselves) {
  const Text missing = folderText + sep + u"нет.12F";
  const Text text = folderText + sep + u"D.txt";
  EXPECT_EQ(Names(List({missing, text}, {})), (std::vector<Text>{missing, text}));
}

TEST_F(ListFilesTest, WildcardsMatchFilesOfTheFolderWhereTheyAreExpanded) {
  const auto files = List({folderText + sep + u"*.1?F"}, {true, true});
  const std::vector<Text> expected = {folderText + sep + u"a.13f", folderText + sep + u"B.12F"};
  EXPECT_EQ(Names(files), expected);
}

TEST_F(ListFilesTest, AWildcardMatchingNothingIsNotFound) {
  const Text pattern = folderText + sep + u"*.55F";
  const auto files = List({pattern}, {true, true});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].problem, u"Файл " + pattern + u" не найден");
}

TEST_F(ListFilesTest, WildcardsStayAsWrittenWhereTheShellExpandsThem) {
  const Text pattern = folderText + sep + u"*.12F";
  const auto files = List({pattern}, {false, false});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, pattern);
  EXPECT_TRUE(files[0].problem.empty());
}

}  // namespace
}  // namespace rpo
