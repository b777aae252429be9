#pragma once

#include <cstdint>

#include "platform/large_memory.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "table/record_table.h"

namespace rpo {

// The first record row (from 1) whose postal identifier, the text of column 2, begins with `search`,
// both lowered unit by unit with the platform's lowering. 0 when `search` is empty or nothing matches.
int FindRecord(const RecordTable& table, TextView search, Platform& platform);

// What the search keeps between keystrokes, made at the first: for every record the first four code
// units of its identifier as read (column 2), lowered and packed into one number, the first unit
// highest, zeros where the identifier is shorter.
struct SearchMemo {
  const Platform* platform = nullptr;
  LargeArray<uint64_t> heads;  // by record
};
}  // namespace rpo
