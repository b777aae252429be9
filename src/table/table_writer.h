#pragma once

#include "platform/text.h"

namespace rpo {

class Platform;
class RecordTable;

// The joining rule: the row's ColCount() cells joined with "|", nothing before the first or after the last.
Text JoinRow(const RecordTable& table, int row);

// The writer: every row from 0 to RowCount() - 1, in the order the table shows them, joined by the
// joining rule, each line followed by CR LF, in the ANSI code page without a byte-order mark.
// Creates the file or empties it; throws Exception when it cannot be created or written.
void WriteTable(Platform& platform, const RecordTable& table, const Text& path);

}  // namespace rpo
