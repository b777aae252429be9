// The earlier implementation, kept unchanged as the tests' reference model: the whole file decoded to
// UTF-16, a start for every field, the writer joining and encoding every row.
#include "table/reference/record_table.h"

#include <algorithm>
#include <limits>
#include <new>

#include "platform/exception.h"
#include "table/table_texts.h"

namespace rpo::reference {

static_assert(int64_t{65'000} * (RecordTable::kMaxColWidth + 1) <= std::numeric_limits<int>::max());

int FieldWidth(uint64_t length, bool lastField) {
  constexpr uint64_t kMax = RecordTable::kMaxColWidth;
  const uint64_t width = std::min(length, kMax) * (lastField ? 6 : 8);
  return static_cast<int>(std::clamp<uint64_t>(width, 15, kMax));
}

RecordTable::RecordTable() : shown_{0, 1}, colWidths_{kDefaultColWidth} {}

void RecordTable::SetRowCount(int count) {
  rowCount_ = std::max(count, 2);
  const size_t old = shown_.size();
  if (static_cast<size_t>(rowCount_) > old) {
    shown_.resize(static_cast<size_t>(rowCount_));
    for (size_t r = old; r < shown_.size(); ++r) shown_[r] = static_cast<uint32_t>(r);
  }
}

TextView RecordTable::EditedCell(uint32_t record, int col) const {
  const auto it = edits_.find(EditKey(record, col));
  if (it != edits_.end()) return TextView(editPool_).substr(it->second.offset, it->second.length);
  return FieldOf(record, col);
}

void RecordTable::SetCell(int col, int row, TextView text) {
  if (col < 0 || row < 0) return;
  const uint32_t record = RecordFor(col, row);
  // The editor hands over the whole text at every keystroke: a cell's newest text takes the place of
  // its last one where that fits (or lies at the pool's end), so that typing does not grow the pool.
  const auto it = edits_.find(EditKey(record, col));
  if (it != edits_.end()) {
    EditSpan& span = it->second;
    if (text.size() <= span.length) {
      std::copy(text.begin(), text.end(), editPool_.begin() + span.offset);
      span.length = static_cast<uint32_t>(text.size());
      return;
    }
    if (size_t{span.offset} + span.length == editPool_.size()) editPool_.resize(span.offset);
  }
  if (editPool_.size() + text.size() > std::numeric_limits<uint32_t>::max()) {
    throw Exception(kTooManyEditsMessage);
  }
  if (record >= edited_.size()) edited_.resize(size_t{record} + 1);
  const auto offset = static_cast<uint32_t>(editPool_.size());
  editPool_.append(text);
  edits_[EditKey(record, col)] = {offset, static_cast<uint32_t>(text.size())};
  edited_[record] = 1;
}

bool RecordTable::SetColWidth(int col, int width) {
  if (col < 0 || col >= colCount_) return false;
  colWidths_[static_cast<size_t>(col)] = std::clamp(width, 0, kMaxColWidth);
  return true;
}

void RecordTable::ExchangeRows(int a, int b) {
  if (a < 0 || b < 0) return;
  const auto needed = static_cast<size_t>(std::max(a, b)) + 1;
  if (needed > shown_.size()) {
    const size_t old = shown_.size();
    shown_.resize(needed);
    for (size_t r = old; r < shown_.size(); ++r) shown_[r] = static_cast<uint32_t>(r);
  }
  std::swap(shown_[static_cast<size_t>(a)], shown_[static_cast<size_t>(b)]);
}

void RecordTable::SetRecordsInOrder(int firstRow, const std::vector<uint32_t>& records) {
  std::copy(records.begin(), records.end(), shown_.begin() + firstRow);
}

void RecordTable::Fill(RecordFile file) {
  *this = RecordTable();
  const Text path = file.path();
  const size_t count = file.LineCount();
  // Rows and columns are counted in int.
  constexpr auto kMaxCount = static_cast<size_t>(std::numeric_limits<int>::max());
  if (count > kMaxCount || (count > 0 && file.lines()[0].fieldCount > kMaxCount)) {
    throw Exception(TooLargeMessage(path));
  }
  try {
    text_ = file.TakeText();
    fieldStart_ = file.TakeFieldStarts();
    lines_ = file.TakeLines();
    if (count > 1) SetRowCount(static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) FillGridRow(lines_[i], static_cast<int>(i));
  } catch (const std::bad_alloc&) {
    *this = RecordTable();
    throw Exception(TooLargeMessage(path));
  }
}

void RecordTable::FillGridRow(const RecordFile::Line& line, int row) {
  if (row == 0) {
    // Column rule: the header adds one column for each field after the first.
    colCount_ += static_cast<int>(line.fieldCount - 1);
    colWidths_.resize(static_cast<size_t>(colCount_), kDefaultColWidth);
    return;
  }
  // Width rule: records widen their columns; the header never does. The line's last field counts
  // apart, so that the loop over the others has no branch but the one that rarely widens.
  const uint32_t* starts = fieldStart_.data() + line.firstField;
  const uint32_t last = line.fieldCount - 1;
  const uint32_t inner = std::min(last, static_cast<uint32_t>(colCount_));
  for (uint32_t k = 0; k < inner; ++k) {
    const int width = FieldWidth(starts[k + 1] - 1 - starts[k], false);
    if (colWidths_[k] < width) colWidths_[k] = width;
  }
  if (last < static_cast<uint32_t>(colCount_)) {
    const int width = FieldWidth(line.end - starts[last], true);
    if (colWidths_[last] < width) colWidths_[last] = width;
  }
}

}  // namespace rpo::reference
