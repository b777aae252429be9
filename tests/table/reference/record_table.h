#pragma once

// The earlier implementation, kept unchanged as the tests' reference model: the whole file decoded to
// UTF-16, a start for every field, the writer joining and encoding every row.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/text.h"
#include "table/display_text.h"
#include "table/reference/record_file.h"

namespace rpo::reference {

// The width rule for a field of `length` code units: 8 pixels a unit, 6 for the last field of its
// line, at least 15; and at most kMaxColWidth, so that widths can be added up without overflow.
int FieldWidth(uint64_t length, bool lastField);

// The table that holds a record file while it is shown: text cells by column and row, row 0 the
// header. Built for files of millions of records: the decoded file text is kept whole and each cell
// is a position in it; an edited cell points into a separate pool.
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

  // Any column and row from 0 up; a cell never written reads as the empty text. Inline: the search
  // and the sort call it for every row.
  TextView Cell(int col, int row) const {
    if (col < 0 || row < 0) return {};
    const uint32_t record = RecordFor(col, row);
    if (record < edited_.size() && edited_[record] != 0) return EditedCell(record, col);
    return FieldOf(record, col);
  }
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

  // The fill: the table becomes the file's. RowCount from the line count (when above 1), then
  // FillGridRow for every line in order. Takes the file's text and lists over instead of copying them.
  // Throws Exception, naming the file, when it has more lines or header fields than rows and columns
  // can count, or when the memory runs out.
  void Fill(RecordFile file);

 private:
  // Places a line of the file in `row` with the column rule (the header adds a column per further
  // field) and the width rule (records widen their columns).
  void FillGridRow(const RecordFile::Line& line, int row);
  TextView EditedCell(uint32_t record, int col) const;
  // The record's own field `col`, as read from the file.
  TextView FieldOf(uint32_t record, int col) const {
    if (record >= lines_.size()) return {};
    const RecordFile::Line& line = lines_[record];
    if (static_cast<uint32_t>(col) >= line.fieldCount) return {};
    const uint32_t* starts = fieldStart_.data() + line.firstField;
    const uint32_t begin = starts[col];
    const uint32_t end = static_cast<uint32_t>(col) + 1 < line.fieldCount ? starts[col + 1] - 1 : line.end;
    return {text_.data() + begin, end - begin};
  }
  uint32_t RecordFor(int col, int row) const {
    const auto r = static_cast<size_t>(row);
    return col < colCount_ && r < shown_.size() ? shown_[r] : static_cast<uint32_t>(row);
  }
  static uint64_t EditKey(uint32_t record, int col) { return (uint64_t{record} << 32) | static_cast<uint32_t>(col); }

  struct EditSpan {
    uint32_t offset;
    uint32_t length;
  };

  Text text_;
  std::vector<uint32_t> fieldStart_;
  std::vector<RecordFile::Line> lines_;  // record i is line i of the file
  std::vector<uint8_t> edited_;          // by record: some cell of it lives in edits_
  std::vector<uint32_t> shown_;
  Text editPool_;
  std::unordered_map<uint64_t, EditSpan> edits_;
  int colCount_ = 1;
  int rowCount_ = 2;
  std::vector<int> colWidths_;
};

}  // namespace rpo::reference
