// The earlier implementation, kept unchanged as the tests' reference model: the whole file decoded to
// UTF-16, a start for every field, the writer joining and encoding every row.
#include "table/reference/table_writer.h"

#include <string>

#include "platform/platform.h"
#include "table/reference/record_table.h"

namespace rpo::reference {

namespace {

void AppendRow(const RecordTable& table, int row, Text& out) {
  const int cols = table.ColCount();
  for (int c = 0; c < cols; ++c) {
    if (c > 0) out += u'|';
    out.append(table.Cell(c, row));
  }
}

constexpr size_t kFlushUnits = size_t{1} << 20;

}  // namespace

void WriteTable(Platform& platform, const RecordTable& table, const Text& path) {
  const auto writer = platform.CreateForWriting(path);
  // Whole lines are encoded a batch at a time, so that a surrogate pair is never cut in two.
  Text batch;
  std::string bytes;
  const int rows = table.RowCount();
  for (int r = 0; r < rows; ++r) {
    AppendRow(table, r, batch);
    batch += u"\r\n";
    if (batch.size() >= kFlushUnits || r + 1 == rows) {
      bytes.clear();
      platform.EncodeAnsi(batch, bytes);
      writer->Write(bytes);
      batch.clear();
    }
  }
  writer->Close();
}

}  // namespace rpo::reference
