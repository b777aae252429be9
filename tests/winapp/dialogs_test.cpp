/*
 * Checks, without showing any dialog, how AnswerFor turns a MessageBoxW result and the offered
 * buttons into an Answer, and how the window title comes from the program's path. The answer cases
 * are table-driven: each AnswerCase is named so that a failure reports which case broke.
 */
#include "winapp/dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace rpo::winapp {
namespace {

struct AnswerCase {
  std::string name;
  int result;  // what MessageBoxW returned: IDYES 6, IDNO 7, IDCANCEL 2, 0 when no box was shown
  Buttons buttons;
  Answer expected;
};

// gtest finds this overload by argument-dependent lookup, so a failing case prints its name rather
// than the struct's raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AnswerForTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerForTest, MapsTheBoxsResult) {
  EXPECT_EQ(AnswerFor(GetParam().result, GetParam().buttons), GetParam().expected);
}

// A result of 0 counts as the refusing answer: Cancel when Cancel was offered, No when it was not.
// A Cancel result from a Yes/No box also reads as No, so a two-button question never yields
// Answer::Cancel.
INSTANTIATE_TEST_SUITE_P(Cases, AnswerForTest,
                         testing::Values(AnswerCase{"YesOfThree", 6, Buttons::YesNoCancel, Answer::Yes},
                                         AnswerCase{"NoOfThree", 7, Buttons::YesNoCancel, Answer::No},
                                         AnswerCase{"CancelOfThree", 2, Buttons::YesNoCancel, Answer::Cancel},
                                         AnswerCase{"NoBoxOfThree", 0, Buttons::YesNoCancel, Answer::Cancel},
                                         AnswerCase{"YesOfTwo", 6, Buttons::YesNo, Answer::Yes},
                                         AnswerCase{"NoOfTwo", 7, Buttons::YesNo, Answer::No},
                                         // Escape in a Yes/No box under Wine
                                         AnswerCase{"CancelOfTwoIsNo", 2, Buttons::YesNo, Answer::No},
                                         AnswerCase{"NoBoxOfTwo", 0, Buttons::YesNo, Answer::No}),
                         [](const auto& testCase) { return testCase.param.name; });

// Only the last dot of the file name starts the extension, so my.prog.exe gives my.prog. A dot in
// a folder name is ignored, a name without an extension stays whole, and a bare file name with no
// folder works too.
TEST(ApplicationTitle, IsTheProgramFilesNameWithoutItsExtension) {
  EXPECT_EQ(TitleFromProgramPath(u"C:\\Program Files\\rpoview\\rpoview.exe"), u"rpoview");
  EXPECT_EQ(TitleFromProgramPath(u"C:\\Программы\\Просмотр РПО.exe"), u"Просмотр РПО");
  EXPECT_EQ(TitleFromProgramPath(u"C:\\a.dir\\my.prog.exe"), u"my.prog");
  EXPECT_EQ(TitleFromProgramPath(u"C:\\a.dir\\prog"), u"prog");
  EXPECT_EQ(TitleFromProgramPath(u"rpoview.exe"), u"rpoview");
  // This test program's own.
  EXPECT_EQ(ApplicationTitle(), u"winapp_tests");
}

}  // namespace
}  // namespace rpo::winapp
