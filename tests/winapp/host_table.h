#pragma once

#include <cstdint>

#include "platform/text.h"
#include "table/record_table.h"

namespace rpo::winapp::test {

// Fills the table from a record file with the program's own reader. Throws Exception as the reader
// does.
void LoadRecordFile(RecordTable& table, const Text& path);

// Fills the table with `records` short generated records (number, date, identifier, kind), built in
// memory: tables of tens of millions of rows without a file of gigabytes. Identifiers begin with R,
// E, C, a digit or a small r in turn, so that every row colour shows.
void GenerateRecords(RecordTable& table, int64_t records);

}  // namespace rpo::winapp::test
