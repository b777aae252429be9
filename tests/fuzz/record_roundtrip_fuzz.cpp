// Any bytes read as a record file, in chunks of any size, must give the lines and fields that the
// format's rules give when written out plainly below; filled into the table and written back, they
// must give a file that reads and writes back to exactly the same bytes. The earlier implementation
// (tests/table/reference) must write the same bytes, as read and after a sort.
//
// The first input byte chooses the reading: chunks of 4 to 67 bytes, the wide or the plain scan, the
// cutting on a second thread or not. The rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "support/delegating_platform.h"
#include "table/record_file.h"
#include "table/record_table.h"
#include "table/reference/record_file.h"
#include "table/reference/record_table.h"
#include "table/reference/sort.h"
#include "table/reference/table_writer.h"
#include "table/search.h"
#include "table/sort.h"
#include "table/table_texts.h"
#include "table/table_writer.h"

namespace {

using rpo::Text;

// Files live in memory; everything else is the system's platform.
class MemoryPlatform final : public rpo::test::DelegatingPlatform {
 public:
  std::map<Text, std::string> files;

  std::unique_ptr<rpo::FileReader> OpenForReading(const Text& path) override {
    const auto it = files.find(path);
    if (it == files.end()) throw rpo::Exception(u"Cannot open file");
    return std::make_unique<Reader>(it->second);
  }
  std::unique_ptr<rpo::FileWriter> CreateForWriting(const Text& path) override {
    files[path].clear();
    return std::make_unique<Writer>(files[path]);
  }

 private:
  class Reader final : public rpo::FileReader {
   public:
    explicit Reader(const std::string& data) : data_(data) {}
    uint64_t Size() override { return data_.size(); }
    size_t Read(char* buffer, size_t size) override {
      const size_t n = std::min(size, data_.size() - pos_);
      data_.copy(buffer, n, pos_);
      pos_ += n;
      return n;
    }

   private:
    const std::string& data_;
    size_t pos_ = 0;
  };
  class Writer final : public rpo::FileWriter {
   public:
    explicit Writer(std::string& data) : data_(data) {}
    void Write(std::string_view bytes) override { data_.append(bytes); }
    void Close() override {}

   private:
    std::string& data_;
  };
};

void Check(bool condition) {
  if (!condition) std::abort();
}

// The format's rules, plainly: the byte-order mark picks the decoding of the whole file at once; a
// line runs to the first CR, LF or NUL, then one CR and one LF are skipped; a NUL or the end stops;
// "|" splits a line into fields.
struct Model {
  bool decodes = true;
  std::vector<Text> lines;
  std::vector<std::vector<Text>> fields;
};

Model ModelOf(rpo::Platform& platform, std::string_view bytes) {
  Model model;
  Text text;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    model.decodes = platform.DecodeUtf8(bytes.substr(3), text);
    if (!model.decodes) return model;
  } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    const bool bigEndian = bytes[0] == '\xFE';
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto first = static_cast<unsigned char>(bytes[i]);
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      text += static_cast<char16_t>(bigEndian ? first * 256 + second : second * 256 + first);
    }
  } else {
    platform.DecodeAnsi(bytes, text);
  }

  size_t i = 0;
  while (i < text.size() && text[i] != u'\0') {
    const size_t start = i;
    while (i < text.size() && text[i] != u'\r' && text[i] != u'\n' && text[i] != u'\0') ++i;
    const Text line = text.substr(start, i - start);
    model.lines.push_back(line);
    std::vector<Text> fields{Text()};
    for (const char16_t c : line) {
      if (c == u'|') {
        fields.emplace_back();
      } else {
        fields.back() += c;
      }
    }
    model.fields.push_back(fields);
    if (i < text.size() && text[i] == u'\r') ++i;
    if (i < text.size() && text[i] == u'\n') ++i;
  }
  return model;
}

// The width rule, plainly.
int ModelWidth(size_t length, bool last) {
  const size_t perUnit = last ? 6 : 8;
  return static_cast<int>(std::min<size_t>(std::max<size_t>(perUnit * length, 15), 32768));
}

void CheckAgainstModel(const rpo::RecordFile& file, const rpo::RecordTable& table, const Model& model) {
  Check(file.LineCount() == model.lines.size());
  for (size_t i = 0; i < model.lines.size(); ++i) {
    Check(file.LineText(i) == model.lines[i]);
    Check(file.lines()[i].fieldCount == model.fields[i].size());
    for (uint32_t k = 0; k < file.lines()[i].fieldCount; ++k) Check(file.Field(i, k) == model.fields[i][k]);
  }

  const size_t columns = model.fields.empty() ? 1 : model.fields[0].size();
  Check(table.ColCount() == static_cast<int>(columns));
  Check(table.RowCount() == static_cast<int>(std::max<size_t>(model.lines.size(), 2)));
  std::vector<int> widths(columns, 10);
  for (size_t r = 0; r < model.fields.size(); ++r) {
    const auto& fields = model.fields[r];
    for (size_t k = 0; k < fields.size(); ++k) {
      Check(table.Cell(static_cast<int>(k), static_cast<int>(r)) == fields[k]);
      if (r > 0 && k < columns) widths[k] = std::max(widths[k], ModelWidth(fields[k].size(), k + 1 == fields.size()));
    }
    Check(table.Cell(static_cast<int>(fields.size()), static_cast<int>(r)).empty());
  }
  for (size_t k = 0; k < columns; ++k) Check(table.ColWidth(static_cast<int>(k)) == widths[k]);
}

// The earlier implementation reads the same file into its table: both write the same bytes, as read
// and sorted on a column; the search finds the row that the plain rule finds.
void CheckAgainstEarlier(MemoryPlatform& platform, rpo::RecordTable& table, const std::string& written) {
  rpo::reference::RecordTable earlier;
  earlier.Fill(rpo::reference::ReadRecordFile(platform, u"in"));
  rpo::reference::WriteTable(platform, earlier, u"earlier");
  Check(platform.files[u"earlier"] == written);

  // The search, plainly: the first record whose identifier, lowered, begins with the lowered text.
  const Text search = table.Cell(2, table.RowCount() - 1).substr(0, 3);
  Text wanted(search.size(), u'\0');
  platform.Lower(search, wanted.data());
  int found = 0;
  for (int r = 1; r < table.RowCount() && found == 0 && !search.empty(); ++r) {
    const Text cell = table.Cell(2, r);
    Text lowered(cell.size(), u'\0');
    platform.Lower(cell, lowered.data());
    if (lowered.starts_with(wanted)) found = r;
  }
  Check(rpo::FindRecord(table, search, platform) == found);
  const int col = table.ColCount() > 2 ? 2 : table.ColCount() - 1;
  rpo::SortByColumn(table, col);
  rpo::reference::SortByColumn(earlier, col);
  rpo::WriteTable(platform, table, u"out");
  rpo::reference::WriteTable(platform, earlier, u"earlier");
  Check(platform.files[u"earlier"] == platform.files[u"out"]);
}

std::string ReadFillWrite(MemoryPlatform& platform, const std::string& bytes) {
  platform.files[u"in"] = bytes;
  rpo::RecordTable table;
  table.Fill(rpo::ReadRecordFile(platform, u"in"));
  rpo::WriteTable(platform, table, u"out");
  return platform.files[u"out"];
}

bool StartsWithMark(const std::string& bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static MemoryPlatform platform;
  const rpo::ReadOptions options{.chunkBytes = 4 + (data[0] & 63u),
                                 .wideScan = (data[0] & 64u) == 0,
                                 .threadFrom = (data[0] & 128u) != 0 ? 0 : rpo::ReadOptions{}.threadFrom};
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  platform.files[u"in"] = bytes;
  const Model model = ModelOf(platform, bytes);

  rpo::RecordFile file;
  rpo::RecordFileStart start;
  try {
    file = rpo::ReadRecordFile(platform, u"in", options);
    Check(model.decodes);
  } catch (const rpo::Exception& e) {
    // Invalid UTF-8 after the mark: a clean error is the right answer, from the probe too.
    Check(!model.decodes && e.Message() == rpo::kNoMappingMessage);
    try {
      rpo::ProbeRecordFile(platform, u"in", 2, options);
      std::abort();
    } catch (const rpo::Exception& probeError) {
      Check(probeError.Message() == rpo::kNoMappingMessage);
    }
    return 0;
  }
  start = rpo::ProbeRecordFile(platform, u"in", 2, options);
  Check(start.hasLines == !model.lines.empty());
  Check(start.firstLineStart == (model.lines.empty() ? Text() : model.lines[0].substr(0, 2)));

  const rpo::RecordFile copy = file;
  rpo::RecordTable table;
  table.Fill(std::move(file));
  CheckAgainstModel(copy, table, model);

  rpo::WriteTable(platform, table, u"out");
  const std::string first = platform.files[u"out"];
  CheckAgainstEarlier(platform, table, first);
  // A written file whose first header cell begins like a byte-order mark is read back in that
  // encoding: the format itself cannot tell the two apart.
  if (StartsWithMark(first)) return 0;
  Check(ReadFillWrite(platform, first) == first);
  return 0;
}
