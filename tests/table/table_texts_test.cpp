/*
 * Pins down, to the last character, the texts the table part shows. These are three messages, one
 * built around a file path, and the status text for the current row, which counts rows from 1.
 */
#include "table/table_texts.h"

#include <gtest/gtest.h>

#include "support/shown_text.h"
#include "support/test_support.h"

namespace rpo {
namespace {

using test::ShownText;

class TableTexts : public test::ShownTexts {};

// ShownText pairs the program's text with the expected one; the test only compares them.
TEST_P(TableTexts, AreExactlyAsTheProgramHasAlwaysShownThem) { EXPECT_EQ(GetParam().shown, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, TableTexts,
    testing::Values(ShownText{"NoMapping", kNoMappingMessage,
                              u"No mapping for the Unicode character exists in the target multi-byte code page"},
                    ShownText{"TooLarge", TooLargeMessage(u"D:\\Почта\\BIG.12F"),
                              u"Файл D:\\Почта\\BIG.12F слишком велик: для него не хватит памяти."},
                    ShownText{"TooManyEdits", kTooManyEditsMessage, u"Слишком много правок за один сеанс."}),
    test::ShownTextName);

// The argument counts from 0 and the text from 1: 999999 is shown as 1000000.
TEST(CurrentRowText, IsTheLineNumber) {
  EXPECT_EQ(CurrentRowText(0), u"Тек. строка: 1");
  EXPECT_EQ(CurrentRowText(1), u"Тек. строка: 2");
  EXPECT_EQ(CurrentRowText(999999), u"Тек. строка: 1000000");
}

}  // namespace
}  // namespace rpo
