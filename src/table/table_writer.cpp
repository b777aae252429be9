#include "table/table_writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "table/record_table.h"

namespace rpo {

namespace {

constexpr size_t kFlushBytes = size_t{1} << 20;
constexpr size_t kFlushUnits = size_t{1} << 20;

// How the writer's encoding treats the bytes of a code-page file: what each byte, "|" and a line end
// become. Only where every byte becomes one byte can a line be written from its bytes.
struct ByteEncoding {
  std::array<char, 256> byte{};
  bool identity = true;
  std::string bar;
  std::string lineEnd;
};

std::optional<ByteEncoding> ByteEncodingOf(Platform& platform, const RecordData& data) {
  if (data.encoding != CellEncoding::Ansi) return std::nullopt;
  ByteEncoding encoding;
  // Asked at once; where the bytes do not come one a character, one character at a time.
  const TextView units(data.ansi.data() + 1, 255);
  std::string all;
  platform.EncodeAnsi(units, all);
  for (size_t b = 1; b < 256; ++b) {
    std::string bytes;
    if (all.size() == units.size()) {
      bytes = all.substr(b - 1, 1);
    } else {
      platform.EncodeAnsi(units.substr(b - 1, 1), bytes);
    }
    if (bytes.size() != 1) return std::nullopt;
    encoding.byte[b] = bytes[0];
    if (static_cast<unsigned char>(bytes[0]) != b) encoding.identity = false;
  }
  platform.EncodeAnsi(u"|", encoding.bar);
  platform.EncodeAnsi(u"\r\n", encoding.lineEnd);
  if (encoding.bar != "|" || encoding.lineEnd != "\r\n") encoding.identity = false;
  return encoding;
}

// The bytes on their way to the file: gathered, or handed over in place when long runs of them are
// written as they stand.
class Output {
 public:
  explicit Output(FileWriter& writer) : writer_(writer) {}
  std::string& buffer() { return buffer_; }
  void MaybeFlush() {
    if (buffer_.size() >= kFlushBytes) Flush();
  }
  void Flush() {
    if (!buffer_.empty()) writer_.Write(buffer_);
    buffer_.clear();
  }
  void WriteInPlace(std::string_view bytes) {
    if (bytes.size() < kFlushBytes / 4) {
      buffer_.append(bytes);
      MaybeFlush();
      return;
    }
    Flush();
    writer_.Write(bytes);
  }

 private:
  FileWriter& writer_;
  std::string buffer_;
};

// The joining rule: the row's shown cells joined with "|".
void AppendRow(const RecordTable& table, int row, Text& out) {
  const auto cols = static_cast<uint32_t>(table.ColCount());
  const RecordData& data = table.data();
  const uint32_t record = table.RecordFor(0, row);
  uint32_t fields = 1;
  if (table.HasEdits(record)) {
    for (uint32_t c = 0; c < cols; ++c) {
      if (c > 0) out += u'|';
      const auto col = static_cast<int>(c);
      if (const auto edit = table.EditOf(record, col)) {
        out.append(*edit);
      } else {
        AppendText(data, table.FieldOf(record, col), out);
      }
    }
    return;
  }
  if (record < data.lines.size()) {
    const RecordLine& line = data.lines[record];
    AppendText(data, LeadingFields(data, line, cols), out);
    fields = std::min(line.fieldCount, cols);
  }
  out.append(cols - fields, u'|');
}

}  // namespace

// A row whose record was not edited is written from the file's bytes where the file is in the code
// page: the bytes that the text's encoding gives are those of the byte table, so nothing is decoded.
// Consecutive records that stand in the file's order and end in CR LF there are handed to the file
// as they lie. Every other row is joined as text and encoded, a batch of whole lines at a time.
void WriteTable(Platform& platform, const RecordTable& table, const Text& path) {
  const auto writer = platform.CreateForWriting(path);
  const RecordData& data = table.data();
  const std::optional<ByteEncoding> bytes = ByteEncodingOf(platform, data);
  const auto cols = static_cast<uint32_t>(table.ColCount());
  Output out(*writer);
  Text batch;
  std::string encoded;
  auto flushBatch = [&] {
    if (batch.empty()) return;
    encoded.clear();
    platform.EncodeAnsi(batch, encoded);
    out.buffer() += encoded;
    out.MaybeFlush();
    batch.clear();
  };
  // A run of lines that lies in the file as it is to be written.
  const char* runBegin = nullptr;
  const char* runEnd = nullptr;
  auto flushRun = [&] {
    if (runBegin != nullptr) out.WriteInPlace(std::string_view(runBegin, static_cast<size_t>(runEnd - runBegin)));
    runBegin = runEnd = nullptr;
  };

  const int rows = table.RowCount();
  for (int r = 0; r < rows; ++r) {
    const uint32_t record = table.RecordFor(0, r);
    if (!bytes || table.HasEdits(record)) {
      flushRun();
      AppendRow(table, r, batch);
      batch += u"\r\n";
      if (batch.size() >= kFlushUnits) flushBatch();
      continue;
    }
    flushBatch();
    uint32_t fields = 0;
    if (record < data.lines.size()) {
      const RecordLine& line = data.lines[record];
      const char* begin = data.bytes.data() + line.begin;
      const char* end = data.bytes.data() + line.end;
      if (bytes->identity && line.fieldCount == cols &&
          end + 2 <= data.bytes.data() + data.bytes.size() - kBytesPadding && end[0] == '\r' && end[1] == '\n') {
        if (runEnd != begin) flushRun();
        if (runBegin == nullptr) runBegin = begin;
        runEnd = end + 2;
        continue;
      }
      flushRun();
      const CellBytes shown = LeadingFields(data, line, cols);
      std::string& buffer = out.buffer();
      if (bytes->identity) {
        buffer.append(shown.data, shown.size);
      } else {
        for (uint32_t i = 0; i < shown.size; ++i) buffer += bytes->byte[static_cast<unsigned char>(shown.data[i])];
      }
      fields = std::min(line.fieldCount, cols);
    } else {
      flushRun();
      fields = 1;
    }
    std::string& buffer = out.buffer();
    for (uint32_t k = fields; k < cols; ++k) buffer += bytes->bar;
    buffer += bytes->lineEnd;
    out.MaybeFlush();
  }
  flushRun();
  flushBatch();
  out.Flush();
  writer->Close();
}

}  // namespace rpo
