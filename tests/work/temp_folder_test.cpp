/*
 * Table-driven tests of GetTempFolder, which resolves the platform's Temp setting, expands an
 * environment reference in it, creates the folder and returns its path, or throws an Exception
 * whose message names the path. Each case is filled with the test's own folder by Fill, given to
 * TempSettingPlatform as the setting and the variables A and B, and run with the current directory
 * set to that folder so relative settings resolve there. The folders, the file and the long path
 * that the cases rely on are made first.
 */
#include "work/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/exception.h"
#include "work_test_support.h"

namespace rpo {
namespace {

// Paths in the cases are written with "{base}" for the test's own folder, "{long}" for a folder name
// of 120 letters (240 bytes), and "/" as separator.
struct TempCase {
  const char* name;
  const char16_t* setting;
  const char16_t* variableA;  // nullptr: A undefined
  const char16_t* variableB;
  const char16_t* expected;  // the folder returned, or ...
  const char16_t* error;     // ... the error's text
};

// A null pattern gives empty Text. Otherwise every "{base}" and "{long}" is replaced; for example,
// "{base}/{long}" becomes the base path, a slash and 120 copies of "д".
Text Fill(const char16_t* pattern, const Text& base) {
  if (pattern == nullptr) return {};
  Text text = pattern;
  const Text longName(120, u'д');
  // The 6 is the length of both markers, and each search restarts from the start of the text.
  for (size_t at; (at = text.find(u"{base}")) != Text::npos;) text.replace(at, 6, base);
  for (size_t at; (at = text.find(u"{long}")) != Text::npos;) text.replace(at, 6, longName);
  return text;
}

const TempCase kCases[] = {
    {"PlainValueIsUsedAsItStands", u"{base}/Temp", nullptr, nullptr, u"{base}/Temp", nullptr},
    {"TrailingSeparatorIsKept", u"{base}/Temp/", nullptr, nullptr, u"{base}/Temp/", nullptr},
    {"ExistingFolderIsUsed", u"{base}/есть папка", nullptr, nullptr, u"{base}/есть папка", nullptr},
    {"OnlyOneLevelIsCreated", u"{base}/нет/Temp", nullptr, nullptr, nullptr,
     u"Cannot create {base}/нет/Temp directory."},
    {"ReferenceThenPath", u"%A%/Temp", u"{base}/u", nullptr, u"{base}/u/Temp", nullptr},
    {"ReferenceAlone", u"%A%", u"{base}/есть папка", nullptr, u"{base}/есть папка", nullptr},
    {"TextBeforeTheReferenceIsDropped", u"/x/%A%/y", u"{base}/u", nullptr, u"{base}/u/y", nullptr},
    {"SecondReferenceStaysAsWritten", u"%A%/%B%", u"{base}/u", u"/never", u"{base}/u/%B%", nullptr},
    // The two below are relative paths: the test runs them in its own folder, where "%Z%" exists.
    {"UndefinedNameStaysAsWritten", u"%Z%/T", nullptr, nullptr, u"%Z%/T", nullptr},
    {"OnePercentSignGivesTwo", u"x%y", nullptr, nullptr, u"%%y", nullptr},
    {"MissingValueHasTwoBlanks", u"", nullptr, nullptr, nullptr, u"Cannot create  directory."},
    // The expansion alone is longer than 255 characters: it is used whole, not cut.
    {"LongExpansionIsUsedWhole", u"%A%/T", u"{base}/{long}/{long}", nullptr, u"{base}/{long}/{long}/T", nullptr},
    {"AFileBlocksTheFolder", u"{base}/файл", nullptr, nullptr, nullptr, u"Cannot create {base}/файл directory."},
};

// Printing only the name keeps gtest from dumping the struct's pointers when a case fails.
void PrintTo(const TempCase& c, std::ostream* os) { *os << c.name; }

class GetTempFolderTest : public testing::TestWithParam<TempCase> {};

TEST_P(GetTempFolderTest, ResolvesAndCreates) {
  const TempCase& c = GetParam();
  test::TempDir dir("rpo temp тест");
  const Text base = FromUtf8(dir.path().string());
  std::filesystem::create_directory(dir.path() / "есть папка");
  std::filesystem::create_directory(dir.path() / "u");
  // The long folder is made in advance because only one level is created, which
  // LongExpansionIsUsedWhole needs.
  std::filesystem::create_directories(test::NativePath(Fill(u"{base}/{long}/{long}", base)));
  // This folder lets the relative case "%Z%/T" succeed with its one new level.
  std::filesystem::create_directory(dir.path() / "%Z%");
  // A plain file named "файл" is what AFileBlocksTheFolder asks to use as a folder.
  dir.Write("файл", "x");
  const std::filesystem::path startFolder = std::filesystem::current_path();
  // The current directory is changed so relative settings resolve in the test folder, and it is
  // set back at the end of the test.
  std::filesystem::current_path(dir.path());

  test::TempSettingPlatform platform;
  platform.setting = Fill(c.setting, base);
  if (c.variableA != nullptr) platform.variables[u"A"] = Fill(c.variableA, base);
  if (c.variableB != nullptr) platform.variables[u"B"] = Fill(c.variableB, base);

  // In error cases a normal return is itself a failure, and the message must match the filled text
  // exactly, blanks included.
  if (c.error != nullptr) {
    try {
      const Text got = GetTempFolder(platform);
      ADD_FAILURE() << "no error; got " << ToUtf8(got);
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), Fill(c.error, base));
    }
  } else {
    const Text expected = Fill(c.expected, base);
    EXPECT_EQ(GetTempFolder(platform), expected);
    // Beyond the returned text, the folder must now exist on disk, for example "{base}/u/Temp"
    // created under "u".
    EXPECT_TRUE(std::filesystem::is_directory(test::NativePath(expected)));
  }
  std::filesystem::current_path(startFolder);
}

INSTANTIATE_TEST_SUITE_P(Cases, GetTempFolderTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TempCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rpo
