#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/text.h"
#include "table/line_list.h"

namespace rpo {

// The table that holds a record file while it is shown: text cells by column and row, row 0 the
// header. Built for files of millions of records: the decoded file text is kept whole and each cell
// is a position in it; an edited cell points into a separate pool.
//
// Rows are moved only as a whole of their `ColCount()` shown cells (a row assignment copies exactly
// those); cells at or beyond `ColCount()` stay with the row position. The table keeps, for every
// row, which record's shown cells stand there.
class RecordTable {
 public:
  static constexpr int kDefaultColWidth = 10;

  RecordTable();

  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  // Never below 2; growing keeps every stored cell.
  void SetRowCount(int count);

  // Any column and row from 0 up; a cell never written reads as the empty text. Inline: the search
  // and the sort call it for every row.
  TextView Cell(int col, int row) const {
    if (col < 0 || row < 0) return {};
    const uint32_t index = RecordFor(col, row);
    if (index >= records_.size()) return {};
    const Record& record = records_[index];
    return record.edited ? EditedCell(index, col) : FieldOf(record, col);
  }
  void SetCell(int col, int row, TextView text);

  int ColWidth(int col) const { return col >= 0 && col < colCount_ ? colWidths_[col] : kDefaultColWidth; }
  // Refused (false) for a column at or beyond ColCount().
  bool SetColWidth(int col, int width);

  // Rows[target] from Rows[source] followed by the reverse, through a spare row: the shown cells of
  // the two rows change places.
  void ExchangeRows(int a, int b);
  // The record whose shown cells stand at `row`, and the whole order at once (for the sort).
  uint32_t RecordAt(int row) const { return shown_[row]; }
  void SetRecordsInOrder(int firstRow, const std::vector<uint32_t>& records);

  // The fill: RowCount from the line count (when above 1), then FillGridRow for every line in order.
  // Takes the decoded text over instead of copying it.
  void Fill(LineList lines);
  // Places one line's fields in `row` with the column rule (the header adds a column per further field)
  // and the width rule (records widen their columns; 8 pixels a character, 6 for a line's last field,
  // at least 15).
  void FillGridRow(TextView line, int row);

 private:
  struct Record {
    uint32_t firstField = 0;  // index into fieldStart_
    uint32_t fieldCount = 0;
    uint32_t end = 0;     // where the last field ends in text_
    bool edited = false;  // some cell of it lives in edits_
  };
  struct EditSpan {
    uint32_t offset;
    uint32_t length;
  };

  void PlaceLine(uint32_t offset, uint32_t length, int row);
  // The column rule (header) or the width rule (records) for a placed line.
  void ApplyRules(const Record& record, int row);
  TextView EditedCell(uint32_t record, int col) const;
  // The record's own field `col`, as read from the file.
  TextView FieldOf(const Record& record, int col) const {
    if (static_cast<uint32_t>(col) >= record.fieldCount) return {};
    const uint32_t* starts = fieldStart_.data() + record.firstField;
    const uint32_t begin = starts[col];
    const uint32_t end = static_cast<uint32_t>(col) + 1 < record.fieldCount ? starts[col + 1] - 1 : record.end;
    return {text_.data() + begin, end - begin};
  }
  void EnsureRecord(uint32_t record);
  uint32_t RecordFor(int col, int row) const {
    return col < colCount_ ? (static_cast<size_t>(row) < shown_.size() ? shown_[row] : static_cast<uint32_t>(row))
                           : static_cast<uint32_t>(row);
  }
  static uint64_t EditKey(uint32_t record, int col) { return (uint64_t{record} << 32) | static_cast<uint32_t>(col); }

  Text text_;
  std::vector<uint32_t> fieldStart_;
  std::vector<Record> records_;
  std::vector<uint32_t> shown_;
  Text editPool_;
  std::unordered_map<uint64_t, EditSpan> edits_;
  int colCount_ = 1;
  int rowCount_ = 2;
  std::vector<int> colWidths_;
};

}  // namespace rpo
