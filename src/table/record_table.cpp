/*
 * Keeps the table's text in one UTF-16 buffer, with each record as a range of it plus a run of
 * entries in a shared list of field starts. It also keeps the record shown at each row, and edited
 * cells as spans of a separate append-only pool keyed by record and column. Fill either takes over
 * text and field starts already found, or cuts each line with PlaceLine. Either way ApplyRules
 * then sees every line in row order, so row 0 sets the columns before later rows widen them.
 */
#include "table/record_table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/exception.h"
#include "platform/platform.h"

namespace rpo {

namespace {

// The first "|" in [p, end), or end. Tests four code units at a time: the fill runs this over the
// whole text of files of hundreds of megabytes.
const char16_t* FindSeparator(const char16_t* p, const char16_t* end) {
  constexpr uint64_t kBars = 0x007C007C007C007CULL;
  constexpr uint64_t kOnes = 0x0001000100010001ULL;
  constexpr uint64_t kHighs = 0x8000800080008000ULL;
  while (end - p >= 4) {
    uint64_t word = 0;
    // memcpy reads four units whatever the alignment of p.
    std::memcpy(&word, p, sizeof word);
    const uint64_t x = word ^ kBars;  // a unit that is "|" becomes 0
    // A lane that became 0 borrows when 1 is subtracted, so its high bit is set in both x - kOnes
    // and ~x (0 - 1 gives 0xFFFF). The loop only stops on a hit, and the scalar loop below finds
    // the exact unit, so only the hit needs to be exact.
    if (((x - kOnes) & ~x & kHighs) != 0) break;
    p += 4;
  }
  while (p < end && *p != u'|') ++p;
  return p;
}

}  // namespace

// Two rows showing records 0 and 1, and one column.
RecordTable::RecordTable() : shown_{0, 1}, colWidths_{kDefaultColWidth} {}

void RecordTable::SetRowCount(int count) {
  rowCount_ = std::max(count, 2);
  const size_t old = shown_.size();
  // Only growth rewrites shown_, so a sorted order of existing rows survives. For example, going
  // from 2 to 5 rows appends 2, 3, 4.
  if (static_cast<size_t>(rowCount_) > old) {
    shown_.resize(rowCount_);
    for (size_t r = old; r < shown_.size(); ++r) shown_[r] = static_cast<uint32_t>(r);
  }
}

TextView RecordTable::EditedCell(uint32_t record, int col) const {
  const auto it = edits_.find(EditKey(record, col));
  // An edit takes precedence over the field as read.
  if (it != edits_.end()) return TextView(editPool_).substr(it->second.offset, it->second.length);
  return FieldOf(records_[record], col);
}

void RecordTable::SetCell(int col, int row, TextView text) {
  if (col < 0 || row < 0) return;
  // Going through RecordFor makes an edit in a shown column follow its record when rows are
  // exchanged or sorted.
  const uint32_t index = RecordFor(col, row);
  EnsureRecord(index);
  // Offsets and lengths in the pool are 32-bit, so the check comes before the append.
  if (editPool_.size() + text.size() > std::numeric_limits<uint32_t>::max()) {
    throw Exception(u"Too many edits in one session.");
  }
  const auto offset = static_cast<uint32_t>(editPool_.size());
  editPool_.append(text);
  // Editing the same cell again appends anew and repoints the entry.
  edits_[EditKey(index, col)] = {offset, static_cast<uint32_t>(text.size())};
  records_[index].edited = true;
}

bool RecordTable::SetColWidth(int col, int width) {
  if (col < 0 || col >= colCount_) return false;
  colWidths_[col] = width;
  return true;
}

void RecordTable::ExchangeRows(int a, int b) {
  if (a < 0 || b < 0) return;
  const int needed = std::max(a, b) + 1;
  // Both rows must exist first: swapping rows 1 and 7 with two entries grows shown_ to 8, with
  // identity entries.
  if (static_cast<size_t>(needed) > shown_.size()) {
    const size_t old = shown_.size();
    shown_.resize(needed);
    for (size_t r = old; r < shown_.size(); ++r) shown_[r] = static_cast<uint32_t>(r);
  }
  std::swap(shown_[a], shown_[b]);
}

void RecordTable::SetRecordsInOrder(int firstRow, const std::vector<uint32_t>& records) {
  // There is no resize here: firstRow plus records.size() must stay within shown_.
  std::copy(records.begin(), records.end(), shown_.begin() + firstRow);
}

void RecordTable::EnsureRecord(uint32_t record) {
  if (record >= records_.size()) records_.resize(static_cast<size_t>(record) + 1);
}

void RecordTable::Fill(LineList lines) {
  const auto count = lines.Count();
  if (count > static_cast<size_t>(std::numeric_limits<int>::max())) throw Exception(u"Too many lines.");
  // Zero or one line leaves the row count as it is.
  if (count > 1) SetRowCount(static_cast<int>(count));
  const std::vector<LineList::Span>& spans = lines.spans();
  // Only the first fill takes over the text; a later fill appends row by row.
  if (text_.empty() && fieldStart_.empty()) {
    const bool fieldsFound = !lines.fieldStarts().empty();
    text_ = lines.TakeText();
    if (fieldsFound) {
      fieldStart_ = lines.TakeFieldStarts();
    } else {
      // One field per line plus one per separator: reserve it all at once.
      size_t separators = 0;
      // Each line has one field plus one per "|". For example, "a|b" and "c" give 3 field starts.
      for (const char16_t c : text_) separators += c == u'|';
      fieldStart_.reserve(separators + count);
      AdviseLargeBuffer(fieldStart_.data(), fieldStart_.capacity() * sizeof(uint32_t));
    }
    records_.reserve(std::max<size_t>(count, 2));
    AdviseLargeBuffer(records_.data(), records_.capacity() * sizeof(Record));
    for (size_t i = 0; i < count; ++i) {
      if (!fieldsFound) {
        PlaceLine(spans[i].offset, spans[i].length, static_cast<int>(i));
        continue;
      }
      // The reader found the fields already: only the rules are left to apply.
      const uint32_t next = i + 1 < count ? spans[i + 1].firstField : static_cast<uint32_t>(fieldStart_.size());
      EnsureRecord(static_cast<uint32_t>(i));
      Record& record = records_[i];
      record.firstField = spans[i].firstField;
      record.fieldCount = next - spans[i].firstField;
      record.end = spans[i].offset + spans[i].length;
      record.edited = false;
      ApplyRules(record, static_cast<int>(i));
    }
  } else {
    for (size_t i = 0; i < count; ++i) FillGridRow(lines[i], static_cast<int>(i));
  }
}

void RecordTable::FillGridRow(TextView line, int row) {
  if (text_.size() + line.size() > std::numeric_limits<uint32_t>::max()) throw Exception(u"Text too large.");
  const auto offset = static_cast<uint32_t>(text_.size());
  text_.append(line);
  PlaceLine(offset, static_cast<uint32_t>(line.size()), row);
}

void RecordTable::PlaceLine(uint32_t offset, uint32_t length, int row) {
  const auto index = static_cast<uint32_t>(row);
  EnsureRecord(index);
  Record& record = records_[index];
  record.firstField = static_cast<uint32_t>(fieldStart_.size());
  record.end = offset + length;
  record.edited = false;

  const char16_t* const text = text_.data();
  uint32_t start = offset;
  uint32_t fields = 0;
  for (;;) {
    const auto stop = static_cast<uint32_t>(FindSeparator(text + start, text + record.end) - text);
    fieldStart_.push_back(start);
    ++fields;
    // A trailing "|" still yields an empty last field. For "a|" at offset 0: stop 1, start 2, then
    // the search returns 2, which equals end, giving 2 fields.
    if (stop == record.end) break;
    start = stop + 1;
  }
  record.fieldCount = fields;
  ApplyRules(record, row);
}

void RecordTable::ApplyRules(const Record& record, int row) {
  if (row == 0) {
    // Column rule: the header adds one column for each field after the first.
    for (uint32_t k = 1; k < record.fieldCount; ++k) {
      ++colCount_;
      colWidths_.push_back(kDefaultColWidth);
    }
    return;
  }
  // Width rule: records widen their columns (8 pixels a character, 6 for the line's last field, at
  // least 15); the header never does.
  const uint32_t* starts = fieldStart_.data() + record.firstField;
  // Fields beyond the column count widen nothing.
  const uint32_t shown = std::min<uint32_t>(record.fieldCount, static_cast<uint32_t>(colCount_));
  for (uint32_t k = 0; k < shown; ++k) {
    const bool last = k + 1 == record.fieldCount;
    // A field other than the last ends one unit before the next start, at its separator. For
    // "ab|cde", field 0 is 2 units (16 px) and the last is 3 units (18 px).
    const auto chars = static_cast<long long>((last ? record.end : starts[k + 1] - 1) - starts[k]);
    const long long w = std::max<long long>(last ? 6 * chars : 8 * chars, 15);
    // Widths only grow, and they are clamped to the int range.
    if (colWidths_[k] < w) colWidths_[k] = static_cast<int>(std::min<long long>(w, std::numeric_limits<int>::max()));
  }
}

}  // namespace rpo
