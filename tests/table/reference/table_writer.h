#pragma once

// The earlier implementation, kept unchanged as the tests' reference model: the whole file decoded to
// UTF-16, a start for every field, the writer joining and encoding every row.

#include "platform/platform.h"
#include "platform/text.h"

namespace rpo::reference {

using rpo::Platform;
class RecordTable;

// The writer: every row from 0 to RowCount() - 1, in the order the table shows them, its ColCount()
// cells joined with "|" (nothing before the first or after the last), each line followed by CR LF,
// in the ANSI code page without a byte-order mark.
// Creates the file or empties it; throws Exception when it cannot be created or written.
void WriteTable(Platform& platform, const RecordTable& table, const Text& path);

}  // namespace rpo::reference
