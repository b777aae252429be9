/*
 * Tests WriteTable by reading bytes as a record file in a temporary folder, writing the table back
 * and comparing the written bytes. The cases show that every line ends in CR LF and that records
 * are padded or cut to the header's column count. Even a file holding only a header, or nothing,
 * is written with one empty record line. A sample file must come back byte for byte, also on a
 * second round trip. Edited cells are written as they stand, and a path whose folder is missing
 * throws Exception.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/exception.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "table/record_file.h"
#include "table/record_table.h"
#include "table/table_writer.h"

namespace rpo {
namespace {

class WriterTest : public testing::Test {
 protected:
  // Reads `bytes` as a record file, writes the table back, returns the written bytes.
  std::string RoundTrip(const std::string& bytes) {
    RecordTable table;
    table.Fill(ReadRecordFile(*platform, dir.Write("in.12F", bytes)));
    const Text out = dir.Path("out.12F");
    WriteTable(*platform, table, out);
    return test::ReadBytes(out);
  }

  // The real system platform, so reading and writing go through the system's files and code page.
  std::unique_ptr<Platform> platform = CreateSystemPlatform();
  test::TempDir dir;
};

TEST_F(WriterTest, WritesColCountMinusOneSeparatorsAndCrLfEverywhere) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  // "header only" and "empty file" both gain an empty record line. "empty line" keeps its empty
  // record as "||", and a last line without CR LF gains one. In "utf8 written as ansi" the
  // byte-order mark is dropped and the third field is written as "?".
  const Case cases[] = {
      {"header only", "A|B|C", "A|B|C\r\n||\r\n"},
      {"empty file", "", "\r\n\r\n"},
      {"short record padded", "a|b|c|d\r\n1|2\r\n", "a|b|c|d\r\n1|2||\r\n"},
      {"long record cut", "a|b\r\n1|2|3\r\n", "a|b\r\n1|2\r\n"},
      {"empty line", "a|b|c\r\n\r\nx|y|z", "a|b|c\r\n||\r\nx|y|z\r\n"},
      {"mixed line ends", "a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd\r\n"},
      {"utf8 written as ansi", "\xEF\xBB\xBF\xd0\xa8|\xe2\x82\xac|\xe4\xb8\xad", "\xd8|\x88|?\r\n||\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundTrip(c.in), c.out) << c.name;
  }
}

TEST_F(WriterTest, EditedCellsAreWritten) {
  RecordTable table;
  table.Fill(ReadRecordFile(*platform, dir.Write("in.12F", "h1|h2\r\nr1|r2\r\n")));
  // The written "|" is not escaped, so the second line comes out with one more separator than the
  // header.
  table.SetCell(1, 1, u"Ж|new");
  WriteTable(*platform, table, dir.Path("out.12F"));
  EXPECT_EQ(test::ReadBytes(dir.Path("out.12F")), "h1|h2\r\nr1|\xc6|new\r\n");
}

TEST_F(WriterTest, AFileThatCannotBeCreatedIsAnError) {
  RecordTable table;
  // The parent folder does not exist, so the file cannot be created and WriteTable must throw.
  EXPECT_THROW(WriteTable(*platform, table, dir.Path("no such folder/out.12F")), Exception);
}

TEST_F(WriterTest, SamplesSurviveReadWriteRead) {
  // RPOVIEW_SOURCE_DIR locates the samples in the source tree; a missing sample fails the test
  // rather than passing silently.
  for (const char* name : {"examples/DEMO.12F"}) {
    const std::filesystem::path sample = std::filesystem::path(RPOVIEW_SOURCE_DIR) / name;
    ASSERT_TRUE(std::filesystem::exists(sample)) << sample;
    const std::string original = test::ReadBytes(sample);
    const std::string once = RoundTrip(original);
    EXPECT_EQ(once, original) << "the sample is written exactly as it was read";
    EXPECT_EQ(RoundTrip(once), once);
  }
}

}  // namespace
}  // namespace rpo
