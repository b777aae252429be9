#pragma once

// The texts the window's behaviour shows the user: captions, messages, questions, notices, status panels.
// Every one is exactly as the program has always shown it, misspellings and odd spacing included
// ("Расшерения", "зарегестрированны", "прогрммы", "Внемание!", "Oбратитесь" with a Latin "O", the blank
// after "\n" in two messages, no comma in "Ждите идет сортировка..."). Users, their instructions and the
// scripts that watch for these windows know them by these words: never correct them.

#include "platform/text.h"

namespace rpo {

// The window's caption as designed; after a start with a file, the version and the path follow it.
inline constexpr char16_t kDesignedCaption[] = u"Просмотровщик файлов РПО";

// The start-up.
inline Text ArchiverMissingMessage(const Text& archiverPath) {
  return u"Не найден файл " + archiverPath + u"\n Переустановите программу!";
}
inline constexpr char16_t kFileTypesRegisteredMessage[] =
    u"Расшерения файлов(00F-99F) зарегестрированны!\nДля запуска прогрммы в рабочем режиме необходимо "
    u"указать в качестве параметра файл РПО.";
inline Text SourceMissingMessage(const Text& sourceFile) { return u"Файл " + sourceFile + u" не найден"; }

// The opening.
inline Text EmptySourceMessage(const Text& sourceFile) { return u"Файл " + sourceFile + u" пустой!"; }
inline Text NotUnpackedMessage(const Text& sourceFile) {
  return u"Не удалось распаковать архив " + sourceFile + u", файл не открыт.";
}
inline Text NotCopiedMessage(const Text& sourceFile, const Text& workDir) {
  return u"Не смог скопировать файл " + sourceFile + u" в " + workDir + u"\nOбратитесь к разработчику!";
}
inline Text WorkFileMissingMessage(const Text& workFile) {
  return u"Не найден файл " + workFile + u"\n Oбратитесь к разработчику!";
}
inline Text NameMismatchQuestion(const Text& sourceFile, const Text& workFile) {
  return u"Название архива не совпадает с названием файла в архиве.\n" + sourceFile + u" " + workFile +
         u"\nВсе равно открыть файл?";
}
inline constexpr char16_t kNameMismatchCaption[] = u"Внимание!";

// The status panels.
inline Text RowCountPanel(int rows) { return u"Всего строк: " + Decimal(rows); }
inline Text FileTypePanel(bool isArchive) { return Text(u"Тип файла: ") + (isArchive ? u"архив" : u"текст"); }
inline constexpr char16_t kChangedPanel[] = u"Изменен";
inline constexpr char16_t kSortingPanel[] = u"Ждите идет сортировка...";

// The save and the close.
inline constexpr char16_t kPackingNotice[] = u"Ждите, идет упаковка архива...";
inline constexpr char16_t kCloseQuestion[] = u"Файл изменен. Сохранить изменения?";
inline constexpr char16_t kCloseCaption[] = u"Внемание!";
inline Text NotSavedMessage(const Text& sourceFile, const Text& workDir) {
  return u"Не могу сохранить файл " + sourceFile + u" в " + workDir + u"\nOбратитесь к разработчику!";
}
// A save finds the source changed, replaced or removed since the open (or this run's last save).
inline Text ChangedOutsideQuestion(const Text& sourceFile) {
  return u"Файл " + sourceFile + u" был изменен другой программой после открытия.\nЗаменить его?";
}
inline Text NotPackedMessage(const Text& workFile, const Text& sourceFile) {
  return u"Не удалось упаковать файл " + workFile + u" в архив " + sourceFile + u". Изменения не сохранены.";
}

}  // namespace rpo
