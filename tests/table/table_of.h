#pragma once

#include <vector>

#include "platform/text.h"
#include "table/record_file.h"
#include "table/record_table.h"

namespace rpo::test {

// The table the program fills from a file of these lines, each ended with CR LF.
inline RecordTable TableOf(const std::vector<Text>& lines) {
  Text text;
  for (const Text& line : lines) {
    text += line;
    text += u"\r\n";
  }
  RecordTable table;
  table.Fill(RecordFile::Cut(std::move(text)));
  return table;
}

}  // namespace rpo::test
