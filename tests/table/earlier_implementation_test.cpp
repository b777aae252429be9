// The table keeps the file's own bytes; the earlier implementation (tests/table/reference) decoded the
// whole file and kept a start for every field. Both must show, sort, search and write every file alike,
// byte for byte: the samples, the fuzzer's corpus, and generated files of every encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "support/delegating_platform.h"
#include "support/test_support.h"
#include "table/record_file.h"
#include "table/record_table.h"
#include "table/reference/record_file.h"
#include "table/reference/record_table.h"
#include "table/reference/search.h"
#include "table/reference/sort.h"
#include "table/reference/table_writer.h"
#include "table/search.h"
#include "table/sort.h"
#include "table/table_writer.h"

namespace rpo {
namespace {

// The code page the tests read and write in, whatever the system's: Windows-1251 or -1252 from the
// built-in tables, one of them with a writer that puts "?" for some characters it could hold.
class CodePagePlatform final : public test::DelegatingPlatform {
 public:
  explicit CodePagePlatform(const char* name, std::u16string refused = u"")
      : codePage_(*CodePage::ByName(name)), refused_(std::move(refused)) {}
  void DecodeAnsi(std::string_view bytes, Text& out) override { codePage_.Decode(bytes, out); }
  void EncodeAnsi(TextView text, std::string& out) override {
    Text kept(text);
    for (char16_t& unit : kept) {
      if (refused_.find(unit) != Text::npos) unit = u'\uFFFF';
    }
    codePage_.Encode(kept, out);
  }
  std::optional<std::array<char16_t, 256>> AnsiByteTable() override { return codePage_.DecodeTable(); }

 private:
  CodePage codePage_;
  Text refused_;
};

// A system whose code page takes several bytes a character: the text goes the decoded road.
class SeveralBytesPlatform final : public test::DelegatingPlatform {
 public:
  std::optional<std::array<char16_t, 256>> AnsiByteTable() override { return std::nullopt; }
};

struct Way {
  const char* name;
  std::function<std::unique_ptr<Platform>()> platform;
  ReadOptions options;
};

std::vector<Way> Ways() {
  return {
      {"Windows1251", [] { return std::make_unique<CodePagePlatform>("windows-1251"); }, {}},
      {"Windows1252", [] { return std::make_unique<CodePagePlatform>("windows-1252"); }, {}},
      {"WriterRefusesSomeLetters", [] { return std::make_unique<CodePagePlatform>("windows-1251", u"Ж€a"); }, {}},
      {"SeveralBytesCodePage", [] { return std::make_unique<SeveralBytesPlatform>(); }, {}},
      {"CutOnASecondThreadInSmallChunks",
       [] { return std::make_unique<CodePagePlatform>("windows-1251"); },
       {.chunkBytes = 7, .threadFrom = 0}},
      {"PlainScan", [] { return std::make_unique<CodePagePlatform>("windows-1251"); }, {.wideScan = false}},
  };
}

// A file read by both, and what each makes of it.
class BothTables {
 public:
  BothTables(Platform& platform, const Text& path, const ReadOptions& options) : platform_(platform) {
    table.Fill(ReadRecordFile(platform, path, options));
    reference.Fill(reference::ReadRecordFile(platform, path));
  }

  // Every cell, the shape and the widths; `context` names the step.
  void ExpectSameCells(const std::string& context) const {
    ASSERT_EQ(table.RowCount(), reference.RowCount()) << context;
    ASSERT_EQ(table.ColCount(), reference.ColCount()) << context;
    for (int c = 0; c < table.ColCount(); ++c) EXPECT_EQ(table.ColWidth(c), reference.ColWidth(c)) << context;
    // Cells beyond the shown columns too: a record may have more fields than the header.
    for (int r = 0; r < table.RowCount(); ++r) {
      for (int c = 0; c < table.ColCount() + 3; ++c) {
        ASSERT_EQ(table.Cell(c, r), Text(reference.Cell(c, r))) << context << ", cell " << c << "," << r;
      }
    }
  }

  void ExpectSameWrite(const test::TempDir& dir, const std::string& context) const {
    WriteTable(platform_, table, dir.Path("new.12F"));
    reference::WriteTable(platform_, reference, dir.Path("old.12F"));
    ASSERT_EQ(test::ReadBytes(dir.Path("new.12F")), test::ReadBytes(dir.Path("old.12F"))) << context;
  }

  RecordTable table;
  reference::RecordTable reference;

 private:
  Platform& platform_;
};

void ExpectAlike(Platform& platform, const ReadOptions& options, const std::string& bytes, const std::string& name,
                 std::mt19937& rng) {
  test::TempDir dir;
  const Text path = dir.Write("in.12F", bytes);
  bool readFails = false;
  try {
    reference::ReadRecordFile(platform, path);
  } catch (const Exception&) {
    readFails = true;
  }
  if (readFails) {
    EXPECT_THROW(ReadRecordFile(platform, path, options), Exception) << name;
    return;
  }
  BothTables both(platform, path, options);
  both.ExpectSameCells(name + ", read");
  both.ExpectSameWrite(dir, name + ", written");

  // Searches for the beginnings of identifiers that are there, in other cases, and for others. (Each
  // search of the earlier implementation lowers all 65,536 code units first: a few a file.)
  std::vector<Text> searches{u"rA", u"ее", u"€"};
  for (int r = both.table.RowCount() / 2; r < both.table.RowCount(); r += both.table.RowCount()) {
    const Text identifier = both.table.Cell(2, r);
    for (size_t length = 1; length <= identifier.size() && length <= 5; length += 4) {
      searches.push_back(identifier.substr(0, length));
    }
  }
  for (const Text& search : searches) {
    EXPECT_EQ(FindRecord(both.table, search, platform), reference::FindRecord(both.reference, search, platform))
        << name << ", search " << ToUtf8(search);
  }

  // Edits (characters the code page lacks too) and sorts on every column, each followed by a write.
  const Text inserts[] = {u"", u"Ж", u"😀", u"中文", u"RA1", u"a b", u"€", Text(1, u'\xD800'), u"0"};
  const int cols = both.table.ColCount();
  for (int round = 0; round < 3; ++round) {
    for (int e = 0; e < 3 && both.table.RowCount() > 1; ++e) {
      const int col = static_cast<int>(rng() % static_cast<unsigned>(cols + 1));
      const int row = 1 + static_cast<int>(rng() % static_cast<unsigned>(both.table.RowCount() - 1));
      Text text = both.table.Cell(col, row) + inserts[rng() % std::size(inserts)];
      both.table.SetCell(col, row, text);
      both.reference.SetCell(col, row, text);
    }
    const int col = static_cast<int>(rng() % static_cast<unsigned>(cols));
    SortByColumn(both.table, col);
    reference::SortByColumn(both.reference, col);
    const std::string step = name + ", round " + std::to_string(round) + " sorted on " + std::to_string(col);
    both.ExpectSameCells(step);
    both.ExpectSameWrite(dir, step);
  }
}

std::vector<std::pair<std::string, std::string>> Samples() {
  std::vector<std::pair<std::string, std::string>> samples;
  const std::filesystem::path root(RPOVIEW_SOURCE_DIR);
  samples.emplace_back("DEMO.12F", test::ReadBytes(root / "examples" / "DEMO.12F"));
  // The fuzzer's inputs: the first byte picks its reading, the rest is the file.
  for (const auto& entry : std::filesystem::directory_iterator(root / "tests" / "fuzz" / "corpus")) {
    const std::string input = test::ReadBytes(entry.path());
    if (!input.empty()) samples.emplace_back("corpus " + entry.path().filename().string(), input.substr(1));
  }
  return samples;
}

// Files of lines with every kind of line end, separators, NULs, each byte of the code page, and
// UTF-8 and UTF-16 with characters of every length.
std::string RandomFile(std::mt19937& rng, int encoding) {
  const std::string ansiPieces[] = {"a", "|", "|", "\r", "\n", "\r\n", "RA1", "EE", "ЕЕ", "\t", " "};
  const char* utf8Pieces[] = {"a",
                              "|",
                              "||",
                              "\r",
                              "\n",
                              "\r\n",
                              "R",
                              "E",
                              "\xd0\x96",
                              "\xd0\xb6",
                              "\xe2\x82\xac",
                              "\xef\xbc\xa1",
                              "\xee\x80\x80",
                              "\xf0\x9f\x98\x80",
                              "\xf4\x8f\xbf\xbf",
                              "1"};
  const char16_t* utf16Pieces[] = {u"a", u"|", u"\r",     u"\n",     u"\r\n",   u"R",      u"Ж",
                                   u"ж", u"😀", u"\xD800", u"\xDC00", u"\xFFFF", u"\xE000", u"1"};
  std::string bytes;
  if (encoding == 1) bytes = "\xEF\xBB\xBF";
  if (encoding == 2) bytes = "\xFF\xFE";
  if (encoding == 3) bytes = "\xFE\xFF";
  const int pieces = static_cast<int>(rng() % 400);
  for (int i = 0; i < pieces; ++i) {
    const bool nul = rng() % 300 == 0;
    if (encoding == 0) {
      if (nul) {
        bytes += '\0';
      } else if (rng() % 4 == 0) {
        bytes += static_cast<char>(1 + rng() % 255);
      } else {
        bytes += ansiPieces[rng() % std::size(ansiPieces)];
      }
    } else if (encoding == 1) {
      bytes += nul ? std::string(1, '\0') : std::string(utf8Pieces[rng() % std::size(utf8Pieces)]);
    } else {
      const Text piece = nul ? Text(1, u'\0') : Text(utf16Pieces[rng() % std::size(utf16Pieces)]);
      for (const char16_t unit : piece) {
        const auto low = static_cast<char>(unit & 0xFF);
        const auto high = static_cast<char>(unit >> 8);
        bytes += encoding == 2 ? low : high;
        bytes += encoding == 2 ? high : low;
      }
    }
  }
  if (rng() % 3 == 0 && encoding >= 2) bytes += 'x';  // an odd last byte
  return bytes;
}

class EarlierImplementationTest : public testing::TestWithParam<Way> {};

TEST_P(EarlierImplementationTest, SamplesAndCorpusAreShownSortedSearchedAndWrittenAlike) {
  const auto platform = GetParam().platform();
  std::mt19937 rng(7);
  for (const auto& [name, bytes] : Samples()) ExpectAlike(*platform, GetParam().options, bytes, name, rng);
}

TEST_P(EarlierImplementationTest, RandomFilesOfEveryEncodingAreShownSortedSearchedAndWrittenAlike) {
  const auto platform = GetParam().platform();
  std::mt19937 rng(20261217);
  for (int round = 0; round < 80; ++round) {
    const int encoding = round % 4;  // code page, UTF-8, UTF-16 LE, UTF-16 BE
    ExpectAlike(*platform, GetParam().options, RandomFile(rng, encoding),
                "round " + std::to_string(round) + ", encoding " + std::to_string(encoding), rng);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, EarlierImplementationTest, testing::ValuesIn(Ways()),
                         [](const testing::TestParamInfo<Way>& way) { return std::string(way.param.name); });

class LargeFileTest : public testing::TestWithParam<Way> {};

TEST_P(LargeFileTest, IsWrittenAlikeUnsortedSortedAndEdited) {
  // Large enough for the second cutting thread, many read chunks, and the sort and search on two threads.
  const auto platform = GetParam().platform();
  const ReadOptions options = GetParam().options;
  std::mt19937 rng(99);
  std::string bytes = "№|Дата|ШПИ|Вес\r\n";
  for (int r = 1; r <= 110'000; ++r) {
    bytes += std::to_string(r) + "|01.02.2026|" + (rng() % 2 == 0 ? "RA" : "ЕЕ") + std::to_string(rng() % 100000) +
             (r % 1000 == 0 ? "\n" : "|0,5\r\n");
  }
  test::TempDir dir;
  BothTables both(*platform, dir.Write("big.12F", bytes), options);
  both.ExpectSameWrite(dir, "as read");
  SortByColumn(both.table, 2);
  reference::SortByColumn(both.reference, 2);
  both.ExpectSameWrite(dir, "sorted");
  both.table.SetCell(2, 5, u"Ж中");
  both.reference.SetCell(2, 5, u"Ж中");
  SortByColumn(both.table, 2);
  reference::SortByColumn(both.reference, 2);
  both.ExpectSameWrite(dir, "edited and sorted again");
  EXPECT_EQ(FindRecord(both.table, u"ее1", *platform), reference::FindRecord(both.reference, u"ее1", *platform));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LargeFileTest,
    testing::Values(Way{"CodePageInChunksWithTheCuttingThread",
                        [] { return std::make_unique<CodePagePlatform>("windows-1251"); },
                        {.chunkBytes = 64 << 10, .threadFrom = 1 << 20}},
                    Way{"SeveralBytesCodePage", [] { return std::make_unique<SeveralBytesPlatform>(); }, {}}),
    [](const testing::TestParamInfo<Way>& way) { return std::string(way.param.name); });

}  // namespace
}  // namespace rpo
