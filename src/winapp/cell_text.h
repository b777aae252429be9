#pragma once

// What the grid draws of a cell. (What a cell may hold is the form's rule: form/cell_text.h.)
#include "platform/text.h"

namespace rpo {
class RecordTable;
}

namespace rpo::winapp {

// The part of a cell that is drawn, as the table's DisplayText gives it, without a copy for a cell short
// enough to be drawn whole; `scratch` holds a cut text while the view is used.
TextView DisplayText(TextView cell, Text& scratch);
// The same for a cell of the table, decoding no more of it than is drawn.
TextView DisplayText(const RecordTable& table, int col, int row, Text& scratch);

}  // namespace rpo::winapp
