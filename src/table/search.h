#pragma once

#include "platform/platform.h"
#include "platform/text.h"
#include "table/record_table.h"

namespace rpo {

// The first record row (from 1) whose postal identifier, the text of column 2, begins with `search`,
// both lowered unit by unit with the platform's lowering. 0 when `search` is empty or nothing matches.
int FindRecord(const RecordTable& table, TextView search, Platform& platform);

// The current-row panel's text for `row`: the row's line number in the record file (the header is 1).
Text CurrentRowText(int row);

}  // namespace rpo
