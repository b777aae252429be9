#pragma once

// The earlier implementation, kept unchanged as the tests' reference model: the whole file decoded to
// UTF-16, a start for every field, the writer joining and encoding every row.

#include "platform/platform.h"
#include "platform/text.h"
#include "table/reference/record_table.h"

namespace rpo::reference {

// The first record row (from 1) whose postal identifier, the text of column 2, begins with `search`,
// both lowered unit by unit with the platform's lowering. 0 when `search` is empty or nothing matches.
int FindRecord(const RecordTable& table, TextView search, Platform& platform);

}  // namespace rpo::reference
