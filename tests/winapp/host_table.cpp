/*
 * Fills a RecordTable either from a record file, read through a system platform made for the one
 * call, or from generated record text cut into records by RecordFile::Cut: a header line, then one
 * '|'-separated line per record.
 */
#include "host_table.h"

#include <memory>

#include "platform/platform.h"
#include "table/record_file.h"

namespace rpo::winapp::test {

void LoadRecordFile(RecordTable& table, const Text& path) {
  const std::unique_ptr<Platform> platform = CreateSystemPlatform();
  table.Fill(ReadRecordFile(*platform, path));
}

namespace {

// Collects digits lowest first, then pushes them in reverse, padding with leading zeros up to
// width: 7 with width 2 gives "07", and 0 still gives "0".
void AppendDigits(Text& out, int64_t value, int width) {
  char16_t digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0 || n < width);
  while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

void GenerateRecords(RecordTable& table, int64_t records) {
  static constexpr char16_t kKinds[] = {u'R', u'E', u'C', u'1', u'r'};
  Text text;
  text.reserve(static_cast<size_t>(records + 1) * 40);
  text += u"№ п/п|Дата приема|ШПИ|Вид РПО\n";
  for (int64_t r = 1; r <= records; ++r) {
    AppendDigits(text, r, 1);
    text += u'|';
    // Days run 01 to 28, so every generated date exists.
    AppendDigits(text, 1 + r % 28, 2);
    text += u".07.2026|";
    // For r = 5 the identifier reads RA000000005RU; r = 3 picks the digit kind and gives
    // 10000000000003.
    const char16_t kind = kKinds[r % 5];
    text += kind;
    if (kind == u'1') {
      AppendDigits(text, r, 13);
    } else {
      text += kind == u'r' ? u'a' : u'A';
      AppendDigits(text, r, 9);
      text += kind == u'r' ? u"ru" : u"RU";
    }
    text += r % 2 == 0 ? u"|Письмо заказное\n" : u"|Бандероль\n";
  }
  table.Fill(RecordFile::Cut(std::move(text)));
}

}  // namespace rpo::winapp::test
