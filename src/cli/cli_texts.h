#pragma once

// The console program's own texts: its help, its usage errors, the lines of its report for people and
// its progress line.

#include <cstdint>

#include "check/check_texts.h"
#include "platform/text.h"

namespace rpo {

inline constexpr char16_t kHelpText[] =
    u"Использование: rpocheck [--format=text|csv|json] ФАЙЛ...\n"
    u"\n"
    u"Проверяет файлы РПО (*.00F … *.99F), текстовые и упакованные в ZIP, перед отправкой дальше:\n"
    u"  - ШПИ в третьем поле каждой записи: международные (13 знаков: 2 латинские буквы, 8 цифр,\n"
    u"    контрольная цифра, 2 буквы страны) и внутренние (14 цифр) с их контрольными цифрами;\n"
    u"    пустые ШПИ; кириллические буквы вместо латинских; служебные буквы вне известных\n"
    u"    диапазонов (предупреждение);\n"
    u"  - повторы ШПИ в файле и между всеми названными файлами, со всеми местами;\n"
    u"  - записи с полями сверх заголовка и знаки вне кодовой страницы (при сохранении они теряются);\n"
    u"  - число записей каждого вида.\n"
    u"Файлы открываются так же, как в программе просмотра: архив распаковывается 7-Zip во временную\n"
    u"папку, которая удаляется после проверки.\n"
    u"\n"
    u"  --format=text   отчёт для человека (так и без параметра)\n"
    u"  --format=csv    строка на каждое замечание: файл, строка, ШПИ, вид, подробности\n"
    u"  --format=json   объект: files (файлы с числом записей и счётчиками), findings (замечания)\n"
    u"  --help          эта справка\n"
    u"  --version       версия программы\n"
    u"  --              дальше только имена файлов\n"
    u"\n"
    u"Вместо файла можно назвать папку: проверяются все файлы *.00F … *.99F в ней.\n"
    u"В Windows имя файла может содержать шаблоны * и ?.\n"
    u"\n"
    u"Код завершения: 0 — замечаний нет, 1 — есть замечания (и предупреждения),\n"
    u"2 — какой-то файл не удалось прочитать или параметры неверны.\n";

inline Text VersionText(const Text& version) { return u"rpocheck " + version + u"\n"; }

// Usage errors, followed by the hint.
inline Text UnknownOptionMessage(const Text& option) { return u"rpocheck: неизвестный параметр " + option; }
inline Text UnknownFormatMessage(const Text& format) {
  return u"rpocheck: неизвестный формат " + format + u" (бывают text, csv, json)";
}
inline constexpr char16_t kNoFilesMessage[] = u"rpocheck: не названо ни одного файла";
inline constexpr char16_t kUsageHint[] =
    u"Использование: rpocheck [--format=text|csv|json] ФАЙЛ... (подробнее: rpocheck --help)";

// A folder named for the check that holds no record file.
inline Text NoRecordFilesMessage(const Text& folder) {
  return u"В папке " + folder + u" нет файлов РПО (*.00F … *.99F)";
}
// The run was stopped with Ctrl+C.
inline constexpr char16_t kInterruptedMessage[] = u"rpocheck: проверка прервана";

// The progress line while a large file is read.
inline Text ReadingProgress(const Text& name, int percent) {
  return u"Чтение " + name + u": " + Decimal(percent) + u"%";
}

// --- The report for people --------------------------------------------------------------------------
inline constexpr char16_t kNoIdentifierShown[] = u"(пусто)";
inline constexpr char16_t kNotReadLine[] = u"файл не прочитан";
inline constexpr char16_t kNoFindingsLine[] = u"Замечаний нет.";
inline constexpr char16_t kInternationalCount[] = u"Международные: ";
inline constexpr char16_t kDomesticCount[] = u"внутренние: ";
inline constexpr char16_t kEmptyCount[] = u"пустые: ";
inline constexpr char16_t kOtherCount[] = u"неверные: ";
inline constexpr char16_t kExtraFieldsCount[] = u"С лишними полями: ";
inline constexpr char16_t kNotAnsiCount[] = u"со знаками вне кодовой страницы: ";
inline constexpr char16_t kLinePrefix[] = u"строка ";

inline Text RecordsHeading(uint64_t records) { return Count(records, u"запись", u"записи", u"записей"); }

inline Text TotalLine(uint64_t files, uint64_t records, uint64_t findings, uint64_t warnings, uint64_t unread) {
  const auto n = [](uint64_t v) { return Decimal(static_cast<long long>(v)); };
  Text line = u"Итого: файлов " + n(files) + u", записей " + n(records) + u", замечаний " + n(findings);
  if (warnings > 0) line += u" (из них предупреждений " + n(warnings) + u")";
  if (unread > 0) line += u", не прочитано файлов " + n(unread);
  return line + u".";
}

}  // namespace rpo
