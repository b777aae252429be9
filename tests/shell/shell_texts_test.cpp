/*
 * Pins the shell's user-facing strings exactly. Each ShownText pairs the value the program shows
 * with its expected text, and one parameterised test compares them.
 */
#include "shell/shell_texts.h"

#include <gtest/gtest.h>

#include "support/shown_text.h"
#include "support/test_support.h"

namespace rpo {
namespace {

using test::ShownText;

class ShellTexts : public test::ShownTexts {};

TEST_P(ShellTexts, AreExactlyAsTheProgramHasAlwaysShownThem) { EXPECT_EQ(GetParam().shown, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellTexts,
    testing::Values(ShownText{"RegistrationFailed", kRegistrationFailed,
                              u"Запустите программу с провами администратора."},
                    ShownText{"FileTypeDescription", kFileTypeDescription, u"Файлы экспорта, импорта РПО"},
                    ShownText{"DesktopProgramName", kDesktopProgramName, u"Просмотровщик файлов РПО"}),
    test::ShownTextName);

}  // namespace
}  // namespace rpo
