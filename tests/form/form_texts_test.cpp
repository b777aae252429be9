/*
 * Checks that every text the main form shows to the user comes out exactly as expected, one
 * parameterized case per text. Each ShownText case pairs a name, the text the form code gives, and
 * the literal it must equal. Fixed captions and panels are compared directly. Message builders are
 * called with sample paths, names or counts, and their whole output is compared, so line breaks,
 * spaces and punctuation all count. ShownTextName turns each case's first field into its test
 * name.
 */
#include "form/form_texts.h"

#include <gtest/gtest.h>

#include "support/shown_text.h"
#include "support/test_support.h"

namespace rpo {
namespace {

using test::ShownText;

// Adds nothing to test::ShownTexts; it only gives these cases a suite name of their own, under
// which the instantiation below registers them.
class FormTexts : public test::ShownTexts {};

// A case fails if even one character differs from the expected text. For example,
// RowCountPanel(300) must give exactly "Всего строк: 300". NotCopiedMessage must put the Latin O
// straight after the line break, while WorkFileMissingMessage must put a space before it.
TEST_P(FormTexts, AreExactlyAsTheProgramHasAlwaysShownThem) { EXPECT_EQ(GetParam().shown, GetParam().expected); }

// "\u004F" is the Latin capital O that the program has always shown in "Oбратитесь".
INSTANTIATE_TEST_SUITE_P(
    Cases, FormTexts,
    testing::Values(
        ShownText{"DesignedCaption", kDesignedCaption, u"Просмотровщик файлов РПО"},
        ShownText{"ArchiverMissing", ArchiverMissingMessage(u"C:\\РПО\\7zg.exe"),
                  u"Не найден файл C:\\РПО\\7zg.exe\n Переустановите программу!"},
        ShownText{"FileTypesRegistered", kFileTypesRegisteredMessage,
                  u"Расшерения файлов(00F-99F) зарегестрированны!\nДля запуска прогрммы в рабочем режиме "
                  u"необходимо указать в качестве параметра файл РПО."},
        ShownText{"SourceMissing", SourceMissingMessage(u"DEMO.12F"), u"Файл DEMO.12F не найден"},
        ShownText{"EmptySource", EmptySourceMessage(u"DEMO.12F"), u"Файл DEMO.12F пустой!"},
        ShownText{"NotUnpacked", NotUnpackedMessage(u"DEMO.13F"),
                  u"Не удалось распаковать архив DEMO.13F, файл не открыт."},
        ShownText{"NotCopied", NotCopiedMessage(u"DEMO.12F", u"C:\\Temp\\Tmp42"),
                  u"Не смог скопировать файл DEMO.12F в C:\\Temp\\Tmp42\n\u004Fбратитесь к разработчику!"},
        ShownText{"WorkFileMissing", WorkFileMissingMessage(u"C:\\Temp\\Tmp42\\DEMO.13F"),
                  u"Не найден файл C:\\Temp\\Tmp42\\DEMO.13F\n \u004Fбратитесь к разработчику!"},
        ShownText{"NameMismatchQuestion", NameMismatchQuestion(u"DEMO.13F", u"C:\\Temp\\Tmp42\\Другое.12F"),
                  u"Название архива не совпадает с названием файла в архиве.\nDEMO.13F C:\\Temp\\Tmp42\\Другое.12F\n"
                  u"Все равно открыть файл?"},
        ShownText{"NameMismatchCaption", kNameMismatchCaption, u"Внимание!"},
        ShownText{"RowCountPanel", RowCountPanel(300), u"Всего строк: 300"},
        ShownText{"FileTypePanelArchive", FileTypePanel(true), u"Тип файла: архив"},
        ShownText{"FileTypePanelText", FileTypePanel(false), u"Тип файла: текст"},
        ShownText{"ChangedPanel", kChangedPanel, u"Изменен"},
        ShownText{"SortingPanel", kSortingPanel, u"Ждите идет сортировка..."},
        ShownText{"PackingNotice", kPackingNotice, u"Ждите, идет упаковка архива..."},
        ShownText{"CloseQuestion", kCloseQuestion, u"Файл изменен. Сохранить изменения?"},
        ShownText{"CloseCaption", kCloseCaption, u"Внемание!"},
        ShownText{"NotSaved", NotSavedMessage(u"DEMO.12F", u"C:\\Temp\\Tmp42"),
                  u"Не могу сохранить файл DEMO.12F в C:\\Temp\\Tmp42\n\u004Fбратитесь к разработчику!"},
        ShownText{"ChangedOutsideQuestion", ChangedOutsideQuestion(u"D:\\Почта\\Данные.12F"),
                  u"Файл D:\\Почта\\Данные.12F был изменен другой программой после открытия.\nЗаменить его?"},
        ShownText{"NotPacked", NotPackedMessage(u"C:\\Temp\\Tmp42\\Данные.13F", u"D:\\Почта\\Данные.13F"),
                  u"Не удалось упаковать файл C:\\Temp\\Tmp42\\Данные.13F в архив D:\\Почта\\Данные.13F. "
                  u"Изменения не сохранены."}),
    test::ShownTextName);

}  // namespace
}  // namespace rpo
