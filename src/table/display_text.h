#pragma once

#include <cstddef>

#include "platform/text.h"

namespace rpo {

// The most code units of a cell that are shown: text layout of cells of hundreds of megabytes takes
// gigabytes, or fails.
inline constexpr size_t kShownUnits = 4096;

// The text to show for a cell: the cell itself up to kShownUnits code units; a longer one cut there
// (one unit earlier where a surrogate pair would be split) and followed by "…". The cell itself stays
// whole in the table, in the clipboard and in the file.
Text DisplayText(TextView cell);

class RecordTable;
// The text to show for a cell of the table, decoding no more of it than is shown.
Text DisplayText(const RecordTable& table, int col, int row);

}  // namespace rpo
