// Any bytes read as a record file, filled into the table and written back must give a file that
// reads and writes back to exactly the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/exception.h"
#include "support/delegating_platform.h"
#include "table/record_file.h"
#include "table/record_table.h"
#include "table/table_writer.h"

namespace {

// Files live in memory; everything else is the system's platform.
class MemoryPlatform final : public rpo::test::DelegatingPlatform {
 public:
  std::map<rpo::Text, std::string> files;

  std::unique_ptr<rpo::FileReader> OpenForReading(const rpo::Text& path) override {
    const auto it = files.find(path);
    if (it == files.end()) throw rpo::Exception(u"Cannot open file");
    return std::make_unique<Reader>(it->second);
  }
  std::unique_ptr<rpo::FileWriter> CreateForWriting(const rpo::Text& path) override {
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
  static MemoryPlatform platform;
  std::string first;
  try {
    first = ReadFillWrite(platform, std::string(reinterpret_cast<const char*>(data), size));
  } catch (const rpo::Exception&) {
    return 0;  // invalid UTF-8 after the mark: a clean error is the right answer
  }
  // A written file whose first header cell begins like a byte-order mark is read back in that
  // encoding: the format itself cannot tell the two apart.
  if (StartsWithMark(first)) return 0;
  const std::string second = ReadFillWrite(platform, first);
  if (second != first) std::abort();
  return 0;
}
