/*
 * Checks the exact wording of the platform's file and system messages. Each ShownText case pairs a
 * name, the text that a function from platform_texts builds from sample arguments, and the text
 * expected, and the parameterised test compares the two. The file messages quote the path and
 * append the reason after a blank, so the reason's own ending is kept as given. ShownTextName
 * turns each case's name into the test's name.
 */
#include "platform/platform_texts.h"

#include <gtest/gtest.h>

#include "support/shown_text.h"
#include "support/test_support.h"

namespace rpo {
namespace {

using test::ShownText;

// A named suite of its own over the shared ShownTexts parameter fixture.
class PlatformTexts : public test::ShownTexts {};

// The texts are built when the cases are made, so the test only compares.
TEST_P(PlatformTexts, AreExactlyAsTheProgramHasAlwaysShownThem) { EXPECT_EQ(GetParam().shown, GetParam().expected); }

// The open message keeps the full stop that its reason ends with, and the read message adds none
// to a reason without one; the system error reason puts the number in decimal followed by a full
// stop; the code-page message names the rejected value and the two known ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformTexts,
    testing::Values(ShownText{"CannotOpen", CannotOpenFileMessage(u"D:\\Почта\\DEMO.12F", u"Access is denied."),
                              u"Cannot open file \"D:\\Почта\\DEMO.12F\". Access is denied."},
                    ShownText{"CannotRead", CannotReadFileMessage(u"/home/u/DEMO.12F", u"Input/output error"),
                              u"Cannot read file \"/home/u/DEMO.12F\". Input/output error"},
                    ShownText{"CannotCreate", CannotCreateFileMessage(u"/tmp/Tmp42/DEMO.12F", u"Permission denied"),
                              u"Cannot create file \"/tmp/Tmp42/DEMO.12F\". Permission denied"},
                    ShownText{"CannotWrite", CannotWriteFileMessage(u"/tmp/Tmp42/DEMO.12F", u"No space left on device"),
                              u"Cannot write file \"/tmp/Tmp42/DEMO.12F\". No space left on device"},
                    ShownText{"NotRegularFile", CannotOpenFileMessage(u"/dev/zero", kNotRegularFileReason),
                              u"Cannot open file \"/dev/zero\". It is not a regular file"},
                    ShownText{"OwnCopy", kOwnCopyReason, u"The file is its own copy"},
                    ShownText{"SystemError", SystemErrorReason(4294967295UL), u"Error 4294967295."},
                    ShownText{"InvalidDataType", InvalidDataTypeMessage(u"Temp"), u"Invalid data type for 'Temp'"},
                    ShownText{"UnknownCodePage", UnknownCodePageMessage(u"koi8-r"),
                              u"Неизвестная кодовая страница \"koi8-r\" в RPOVIEW_CODEPAGE (известны windows-1251 и "
                              u"windows-1252)"}),
    test::ShownTextName);

}  // namespace
}  // namespace rpo
