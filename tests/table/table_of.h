#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/unicode.h"
#include "support/delegating_platform.h"
#include "table/record_file.h"
#include "table/record_table.h"

namespace rpo::test {

// How a test's lines reach the table: as a decoded text, or as the bytes of a file in one of the
// encodings the reader knows (the code page is Windows-1251).
enum class Encoding { Text, CodePage, Utf8, Utf16Le, Utf16Be };

inline const char* NameOf(Encoding encoding) {
  switch (encoding) {
    case Encoding::Text:
      return "Text";
    case Encoding::CodePage:
      return "CodePage";
    case Encoding::Utf8:
      return "Utf8";
    case Encoding::Utf16Le:
      return "Utf16Le";
    case Encoding::Utf16Be:
      return "Utf16Be";
  }
  return "";
}

inline constexpr Encoding kFileEncodings[] = {Encoding::CodePage, Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be};

// One file held in memory, the code page Windows-1251 whatever the system's.
class MemoryFilePlatform final : public DelegatingPlatform {
 public:
  explicit MemoryFilePlatform(std::string bytes) : bytes_(std::move(bytes)) {}
  std::unique_ptr<FileReader> OpenForReading(const Text&) override { return std::make_unique<Reader>(bytes_); }
  void DecodeAnsi(std::string_view bytes, Text& out) override { codePage_.Decode(bytes, out); }
  void EncodeAnsi(TextView text, std::string& out) override { codePage_.Encode(text, out); }
  std::optional<std::array<char16_t, 256>> AnsiByteTable() override { return codePage_.DecodeTable(); }

 private:
  class Reader final : public FileReader {
   public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    uint64_t Size() override { return bytes_.size(); }
    size_t Read(char* buffer, size_t size) override {
      const size_t n = bytes_.copy(buffer, size, pos_);
      pos_ += n;
      return n;
    }

   private:
    const std::string& bytes_;
    size_t pos_ = 0;
  };
  std::string bytes_;
  CodePage codePage_ = *CodePage::ByName("windows-1251");
};

inline std::string BytesOf(const Text& text, Encoding encoding) {
  std::string bytes;
  switch (encoding) {
    case Encoding::Text:
    case Encoding::CodePage:
      CodePage::ByName("windows-1251")->Encode(text, bytes);
      return bytes;
    case Encoding::Utf8:
      return "\xEF\xBB\xBF" + ToUtf8(text);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
      const bool big = encoding == Encoding::Utf16Be;
      bytes = big ? "\xFE\xFF" : "\xFF\xFE";
      for (const char16_t unit : text) {
        const auto low = static_cast<char>(unit & 0xFF);
        const auto high = static_cast<char>(unit >> 8);
        bytes += big ? high : low;
        bytes += big ? low : high;
      }
      return bytes;
    }
  }
  return bytes;
}

// The table the program fills from a file of these lines, each ended with CR LF.
inline RecordTable TableOf(const std::vector<Text>& lines, Encoding encoding = Encoding::Text) {
  Text text;
  for (const Text& line : lines) {
    text += line;
    text += u"\r\n";
  }
  RecordTable table;
  if (encoding == Encoding::Text) {
    table.Fill(RecordFile::Cut(text));
  } else {
    MemoryFilePlatform platform(BytesOf(text, encoding));
    table.Fill(ReadRecordFile(platform, u"in"));
  }
  return table;
}

}  // namespace rpo::test
