#pragma once

// The texts of the check that reach the user: why a record is reported, the names of the counts, and
// the messages of a file that cannot be opened. Those are the window's own words, exactly as it shows
// them (the Latin "O" of "Oбратитесь", the blank after "\n" in "\n Oбратитесь" and "\n Переустановите"):
// users know them from the window, so the checker says the same.

#include <cstdint>

#include "platform/text.h"

namespace rpo {

// --- A file that cannot be opened: the window's messages --------------------------------------------
// In a namespace of their own: the window's texts have the same names.
namespace check {
inline Text SourceMissingMessage(const Text& sourceFile) { return u"Файл " + sourceFile + u" не найден"; }
inline Text EmptySourceMessage(const Text& sourceFile) { return u"Файл " + sourceFile + u" пустой!"; }
inline Text ArchiverMissingMessage(const Text& archiverPath) {
  return u"Не найден файл " + archiverPath + u"\n Переустановите программу!";
}
inline Text NotUnpackedMessage(const Text& sourceFile) {
  return u"Не удалось распаковать архив " + sourceFile + u", файл не открыт.";
}
inline Text WorkFileMissingMessage(const Text& workFile) {
  return u"Не найден файл " + workFile + u"\n Oбратитесь к разработчику!";
}
// The window asks whether to open the archive's file of another name; the checker checks it and says so.
inline Text NameMismatchNote(const Text& sourceFile, const Text& entryName) {
  return u"Название архива не совпадает с названием файла в архиве.\n" + sourceFile + u" " + entryName +
         u"\nПроверен файл из архива.";
}
}  // namespace check

// --- Russian numbers ------------------------------------------------------------------------------
// The form of a noun after a number: one (1, 21, 101 ...), few (2-4, 22-24 ...), many (the rest).
inline const char16_t* Plural(uint64_t n, const char16_t* one, const char16_t* few, const char16_t* many) {
  const uint64_t lastTwo = n % 100;
  const uint64_t last = n % 10;
  if (lastTwo >= 11 && lastTwo <= 14) return many;
  if (last == 1) return one;
  if (last >= 2 && last <= 4) return few;
  return many;
}
inline Text Count(uint64_t n, const char16_t* one, const char16_t* few, const char16_t* many) {
  return Decimal(static_cast<long long>(n)) + u" " + Plural(n, one, few, many);
}

// A character as a detail shows it: itself in «», or its code where it would not show (a control
// character, half of a pair, a blank).
inline Text ShownCharacter(char16_t c) {
  if (c <= u' ' || (c >= 0x7F && c <= 0xA0) || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF) {
    constexpr char16_t kHex[] = u"0123456789ABCDEF";
    Text code = u"U+";
    for (int shift = 12; shift >= 0; shift -= 4) code += kHex[(c >> shift) & 0xF];
    return code;
  }
  return Text(u"«") + c + u"»";
}

// --- Why a record is reported ---------------------------------------------------------------------
inline constexpr char16_t kNoThirdFieldDetail[] = u"в записи нет третьего поля";
inline constexpr char16_t kEmptyIdentifierDetail[] = u"третье поле записи пусто";

inline Text WrongLengthDetail(uint32_t length, bool domesticMeant) {
  return u"длина " + Decimal(length) +
         (domesticMeant ? u", а во внутреннем ШПИ 14 цифр" : u", а в международном ШПИ 13 знаков");
}
inline Text CharacterOutOfPlaceDetail(uint32_t position, char16_t character, bool digitWanted) {
  return u"знак " + Decimal(position) + u" " + ShownCharacter(character) +
         (digitWanted ? u" вместо цифры" : u" вместо латинской заглавной буквы");
}
inline Text CheckDigitDetail(char16_t written, char16_t right) {
  return Text(u"стоит ") + written + u", а должна быть " + right;
}
// One Cyrillic letter of an international identifier; the details of several are joined with "; ".
inline Text CyrillicLetterDetail(uint32_t position, char16_t cyrillic, char16_t latin) {
  return u"знак " + Decimal(position) + u" — кириллическая " + ShownCharacter(cyrillic) + u" вместо латинской " + latin;
}
inline Text ServiceLettersDetail(char16_t first, char16_t second) {
  return Text(u"служебные буквы ") + first + second + u" вне известных диапазонов";
}
// One other place of a duplicate: in the same file, or in another one.
inline Text SameFilePlace(uint64_t line) { return u"строка " + Decimal(static_cast<long long>(line)); }
inline Text OtherFilePlace(const Text& file, uint64_t line) {
  return file + u", строка " + Decimal(static_cast<long long>(line));
}
// `places` are the other places joined with "; ", and `unlisted` how many more were left out.
inline Text DuplicateDetail(uint64_t times, const Text& places, uint64_t unlisted) {
  Text detail = u"встречается " + Count(times, u"раз", u"раза", u"раз") + u", ещё: " + places;
  if (unlisted > 0) detail += u"; и ещё " + Decimal(static_cast<long long>(unlisted));
  return detail;
}
inline Text ExtraFieldsDetail(uint32_t fields, uint32_t headerFields) {
  return u"полей " + Decimal(fields) + u", в заголовке " + Decimal(headerFields) + u": лишние при сохранении пропадут";
}
// `characters` are the shown characters joined with ", ", with "…" when more were left out.
inline Text NotAnsiDetail(const Text& characters) {
  return characters + u" — нет в кодовой странице: при сохранении будут заменены";
}

// --- The kinds of findings ------------------------------------------------------------------------
// For scripts (the csv and json formats).
inline constexpr char16_t kEmptyKind[] = u"empty";
inline constexpr char16_t kFormatKind[] = u"format";
inline constexpr char16_t kCheckDigitKind[] = u"check-digit";
inline constexpr char16_t kCyrillicKind[] = u"cyrillic";
inline constexpr char16_t kServiceKind[] = u"service";
inline constexpr char16_t kDuplicateKind[] = u"duplicate";
inline constexpr char16_t kExtraFieldsKind[] = u"extra-fields";
inline constexpr char16_t kNotAnsiKind[] = u"not-ansi";
// For people.
inline constexpr char16_t kEmptyLabel[] = u"нет ШПИ";
inline constexpr char16_t kFormatLabel[] = u"неверный ШПИ";
inline constexpr char16_t kCheckDigitLabel[] = u"неверная контрольная цифра";
inline constexpr char16_t kCyrillicLabel[] = u"кириллица вместо латиницы";
inline constexpr char16_t kServiceLabel[] = u"предупреждение";
inline constexpr char16_t kDuplicateLabel[] = u"повтор ШПИ";
inline constexpr char16_t kExtraFieldsLabel[] = u"лишние поля";
inline constexpr char16_t kNotAnsiLabel[] = u"знаки вне кодовой страницы";

}  // namespace rpo
