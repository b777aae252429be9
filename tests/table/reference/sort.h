#pragma once

// The earlier implementation, kept unchanged as the tests' reference model: the whole file decoded to
// UTF-16, a start for every field, the writer joining and encoding every row.

#include "table/reference/record_table.h"

namespace rpo::reference {

// Sorts the records (rows 1 .. RowCount() - 1) on column `col`, ascending by the ordinal order of the
// cell texts (UTF-16 code units compared unsigned; a text that begins another comes first).
//
// The order is exactly that of a selection sort which, for each row from the top, picks the first row
// holding the smallest key below it and exchanges the two rows' shown cells. Rows with equal keys can
// therefore change places (B, B, A gives A, then the second B, then the first), and cells at or beyond
// ColCount() stay where they are. Computed in O(n log n). A column that is not shown sorts nothing.
void SortByColumn(RecordTable& table, int col);

}  // namespace rpo::reference
