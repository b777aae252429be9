#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/large_memory.h"
#include "platform/text.h"
#include "table/display_text.h"
#include "table/record_data.h"
#include "table/record_file.h"

namespace rpo {

// The width rule for a field of `length` code units: 8 pixels a unit, 6 for the last field of its
// line, at least 15; and at most kMaxColWidth, so that widths can be added up without overflow.
int FieldWidth(uint64_t length, bool lastField);

// What the search keeps between keystrokes (search.h).
struct SearchMemo;

// The table that holds a record file while it is shown: text cells by column and row, row 0 the
// header. Built for files of millions of records: it keeps the file's own bytes as read (shared with
// the RecordFile), and a cell is a field of one of its lines, decoded only when its text is asked
// for. An edited cell lives in a separate pool.
//
// Rows are moved only as a whole of their `ColCount()` shown cells; cells at or beyond `ColCount()`
// stay with the row position. The table keeps, for every row, which record's shown cells stand there.
class RecordTable {
 public:
  static constexpr int kDefaultColWidth = 10;
  // Wide enough for every shown character of a cell, and narrow enough that a window may add up the
  // widths of 65,000 columns, and one pixel for each, in an int.
  static constexpr int kMaxColWidth = 8 * static_cast<int>(kShownUnits);

  RecordTable();

  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  // Never below 2; growing keeps every stored cell.
  void SetRowCount(int count);

  // The text of any cell, any column and row from 0 up; a cell never written reads as the empty text.
  Text Cell(int col, int row) const { return CellStart(col, row, static_cast<size_t>(-1)); }
  // The first `maxUnits` code units of a cell's text (or one more, where they would end inside a
  // surrogate pair of a UTF-8 file): what painting needs of a cell that may be very long.
  Text CellStart(int col, int row, size_t maxUnits) const;
  void SetCell(int col, int row, TextView text);

  int ColWidth(int col) const {
    return col >= 0 && col < colCount_ ? colWidths_[static_cast<size_t>(col)] : kDefaultColWidth;
  }
  // Refused (false) for a column at or beyond ColCount(); kept between 0 and kMaxColWidth.
  bool SetColWidth(int col, int width);

  // The shown cells of rows a and b change places.
  void ExchangeRows(int a, int b);
  // The record whose shown cells stand at `row`, and the whole order at once (for the sort).
  uint32_t RecordAt(int row) const { return shown_[static_cast<size_t>(row)]; }
  void SetRecordsInOrder(int firstRow, const std::vector<uint32_t>& records);

  // The fill: the table becomes the file's. RowCount from the line count (when above 1), the columns
  // from the header, then the width rule over the records. Keeps the file's bytes and lines instead of
  // copying them. Throws Exception, naming the file, when it has more lines or header fields than rows
  // and columns can count, or when the memory runs out.
  void Fill(const RecordFile& file);

  // --- For the sort, the search and the writer, which work on the bytes themselves ---------------
  const RecordData& data() const { return *data_; }
  // The record (a line of the file) that cell (col, row) belongs to: the record shown at the row for a
  // shown column, the row's own line beyond them. A record at or beyond the file's lines is empty.
  uint32_t RecordFor(int col, int row) const {
    const auto r = static_cast<size_t>(row);
    return col < colCount_ && r < shown_.size() ? shown_[r] : static_cast<uint32_t>(row);
  }
  // Whether some cell of the record was edited.
  bool HasEdits(uint32_t record) const { return record < edited_.size() && edited_[record] != 0; }
  bool AnyEdits() const { return !edits_.empty(); }
  // The edited text of the record's cell in column `col`, when it has one.
  std::optional<TextView> EditOf(uint32_t record, int col) const;
  // Calls f(record, col, text) for every edited cell.
  template <typename F>
  void ForEachEdit(F f) const {
    for (const auto& [key, span] : edits_) {
      f(static_cast<uint32_t>(key >> 32), static_cast<int>(static_cast<uint32_t>(key)),
        TextView(editPool_).substr(span.offset, span.length));
    }
  }
  // The record's own field `col`, as read.
  CellBytes FieldOf(uint32_t record, int col) const {
    if (record >= data_->lines.size()) return {};
    return FieldBytes(*data_, data_->lines[record], static_cast<uint32_t>(col));
  }
  // The search's memo, which lives as long as the table's bytes.
  const std::shared_ptr<const SearchMemo>& searchMemo() const { return searchMemo_; }
  void SetSearchMemo(std::shared_ptr<const SearchMemo> memo) const { searchMemo_ = std::move(memo); }

 private:
  static uint64_t EditKey(uint32_t record, int col) { return (uint64_t{record} << 32) | static_cast<uint32_t>(col); }

  struct EditSpan {
    uint32_t offset;
    uint32_t length;
  };

  std::shared_ptr<const RecordData> data_;  // record i is line i of the file
  LargeArray<uint32_t> shown_;
  std::vector<uint8_t> edited_;  // by record: some cell of it lives in edits_
  Text editPool_;
  std::unordered_map<uint64_t, EditSpan> edits_;
  int colCount_ = 1;
  int rowCount_ = 2;
  std::vector<int> colWidths_;
  mutable std::shared_ptr<const SearchMemo> searchMemo_;
};

}  // namespace rpo
