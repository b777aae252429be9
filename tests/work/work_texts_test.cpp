/*
 * Checks that four messages from work_texts.h match their exact shown text. Two are constants and
 * two are built around a path, as TempFolderNotMadeMessage and WorkDirNotMadeMessage put the path
 * into their text. Each ShownText case names the test, gives the program's text and the expected
 * text, and runs through the shared ShownTexts fixture.
 */
#include "work/work_texts.h"

#include <gtest/gtest.h>

#include "support/shown_text.h"
#include "support/test_support.h"

namespace rpo {
namespace {

using test::ShownText;

class WorkTexts : public test::ShownTexts {};

TEST_P(WorkTexts, AreExactlyAsTheProgramHasAlwaysShownThem) { EXPECT_EQ(GetParam().shown, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkTexts,
    testing::Values(ShownText{"ArchiverNotStarted", kArchiverNotStartedMessage, u"Чета гдето не так!!!"},
                    ShownText{"UnpackingNotice", kUnpackingNotice, u"Ждите, идет распаковка архива..."},
                    ShownText{"TempFolderNotMade", TempFolderNotMadeMessage(u"C:\\Мой Temp"),
                              u"Cannot create C:\\Мой Temp directory."},
                    ShownText{"WorkDirNotMade", WorkDirNotMadeMessage(u"C:\\Temp\\Tmp42"),
                              u"Немогу создать папку !C:\\Temp\\Tmp42"}),
    test::ShownTextName);

}  // namespace
}  // namespace rpo
