#pragma once

#include "platform/platform.h"
#include "platform/text.h"
#include "table/record_table.h"

namespace rpo {

// The first record row (from 1) whose postal identifier, the text of column 2, begins with `search`,
// both lowered unit by unit with the platform's lowering. 0 when `search` is empty or nothing matches.
int FindRecord(const RecordTable& table, TextView search, Platform& platform);

}  // namespace rpo
