/*
 * Checks that reading a record file gives the same lines and fields whatever the chunk size or
 * scan, across line ends, NULs, byte-order marks and encodings. Lines and Fields flatten a
 * RecordFile into plain vectors so that results compare with EXPECT_EQ, and EveryWayToRead
 * supplies the read options each case is repeated under. Further tests pin the error text for
 * invalid UTF-8, check that oversized files are refused before they are read, and check that
 * ProbeRecordFile agrees with a full read. SizedFilePlatform fakes file sizes and machine memory
 * to set which files must be refused with the too-large message.
 */
#include "table/record_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <new>
#include <random>

#include "platform/exception.h"
#include "platform/platform.h"
#include "support/delegating_platform.h"
#include "support/test_support.h"

namespace rpo {
namespace {

// Copies each line's text out in order, so two files compare by value; a file with no lines gives
// an empty vector.
std::vector<Text> Lines(const RecordFile& file) {
  std::vector<Text> out;
  for (size_t i = 0; i < file.LineCount(); ++i) out.emplace_back(file.LineText(i));
  return out;
}

std::vector<std::vector<Text>> Fields(const RecordFile& file) {
  std::vector<std::vector<Text>> out(file.LineCount());
  for (size_t i = 0; i < file.LineCount(); ++i) {
    // Reads only up to each line's own fieldCount, so lines with different numbers of fields keep
    // their own lengths in the result.
    for (uint32_t k = 0; k < file.lines()[i].fieldCount; ++k) out[i].emplace_back(file.Field(i, k));
  }
  return out;
}

// The ways to read a file that must all give the same lines: the default, every small chunk size
// (so that each join between two chunks falls on every byte of a small file), and the plain scan.
std::vector<ReadOptions> EveryWayToRead() {
  // The default options come first, then the default chunk size with the plain scan.
  std::vector<ReadOptions> ways{{}, {.wideScan = false}};
  for (size_t chunk = 4; chunk <= 13; ++chunk) ways.push_back({.chunkBytes = chunk});
  // One small chunk size also runs with the plain scan, so the non-wide path is crossed by chunk
  // joins too.
  ways.push_back({.chunkBytes = 5, .wideScan = false});
  return ways;
}

// One reader case: a label for the test's name, the raw file bytes, and the lines expected after
// decoding.
struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<Text> lines;
};

// Lets gtest print a failing case by its name instead of dumping its raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class ReaderTest : public testing::TestWithParam<ReaderCase> {};

// Writes the case's bytes to a real temporary file and reads it once per option set; every set
// must yield exactly the expected lines, and a failure names the chunk size and scan.
TEST_P(ReaderTest, CutsAndDecodesTheSameInEveryChunkSize) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const Text path = dir.Write("f.12F", GetParam().bytes);
  for (const ReadOptions& options : EveryWayToRead()) {
    EXPECT_EQ(Lines(ReadRecordFile(*platform, path, options)), GetParam().lines)
        << "chunks of " << options.chunkBytes << (options.wideScan ? "" : ", plain scan");
  }
}

// Pins the line rules: CR LF is one end, a lone CR or LF ends a line, LF then CR are two ends, a
// last line without a break still counts, and a final break opens no empty line after it. A NUL
// ends the text where it stands, a mark picks UTF-8 or UTF-16, unmarked bytes go through the code
// page, and an odd final UTF-16 byte is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderTest,
    testing::Values(
        ReaderCase{"Empty", "", {}}, ReaderCase{"NoFinalBreak", "a|b", {u"a|b"}},
        ReaderCase{"CrLf", "a\r\nb\r\n", {u"a", u"b"}}, ReaderCase{"LoneCr", "a\rb\r", {u"a", u"b"}},
        ReaderCase{"LoneLf", "a\nb\n", {u"a", u"b"}}, ReaderCase{"LfCrIsTwoEnds", "a\n\rb", {u"a", u"", u"b"}},
        ReaderCase{"CrCrLfIsTwoEnds", "a\r\r\nb", {u"a", u"", u"b"}},
        ReaderCase{"MixedEnds", "h\ra\nb\r\nc", {u"h", u"a", u"b", u"c"}},
        ReaderCase{"DoubleFinalBreakGivesOneEmptyLine", "a\r\n\r\n", {u"a", u""}},
        ReaderCase{"OnlyABreak", "\r\n", {u""}},
        ReaderCase{"CrLfAcrossEveryJoin", "abc\r\nde\r\nfghij\r\n\r\nk\r", {u"abc", u"de", u"fghij", u"", u"k"}},
        ReaderCase{"NulEndsTheText", std::string("a\r\nb\0c\r\nd", 9), {u"a", u"b"}},
        ReaderCase{"NulAfterCr", std::string("a\r\0b", 4), {u"a"}},
        ReaderCase{"NulAtTheStart", std::string("\0a", 2), {}},
        ReaderCase{"AnsiIsWindows1251", "\xd8\xcf\xc8|\xb8\r\n", {u"ШПИ|ё"}},
        ReaderCase{"Utf8WithoutMarkIsAnsi", "\xd0\x96", {u"Р–"}},
        ReaderCase{"Utf8Mark", "\xEF\xBB\xBF\xd0\x96|x\r\ny", {u"Ж|x", u"y"}},
        ReaderCase{"Utf8SequencesAcrossEveryJoin",
                   "\xEF\xBB\xBF\xd0\x96\xe2\x82\xac\xf0\x9f\x98\x80|\xd0\x96\r\n\xe2\x82\xac\xf0\x9f\x98\x80\xd0\x96",
                   {u"Ж€😀|Ж", u"€😀Ж"}},
        ReaderCase{"Utf8NulEndsTheText", std::string("\xEF\xBB\xBFok\0\xd0\x96", 8), {u"ok"}},
        ReaderCase{"Utf16LeMark", std::string("\xFF\xFE\x16\x04|\x00\r\x00\n\x00z\x00", 12), {u"Ж|", u"z"}},
        ReaderCase{"Utf16BeMark", std::string("\xFE\xFF\x04\x16\x00\n\x00z", 8), {u"Ж", u"z"}},
        ReaderCase{"Utf16PairAndCrLfAcrossEveryJoin",
                   std::string("\xFF\xFE=\xD8\x00\xDE\r\x00\n\x00=\xD8\x00\xDE", 14),
                   {u"😀", u"😀"}},
        ReaderCase{"Utf16OddFinalByteDropped",
                   std::string("\xFF\xFE"
                               "a\x00"
                               "b",
                               5),
                   {u"a"}},
        ReaderCase{"MarkAlone", "\xEF\xBB\xBF", {}}),
    [](const testing::TestParamInfo<ReaderCase>& tc) { return std::string(tc.param.name); });

TEST(RecordFile, SeparatorsSplitEveryLineIntoFields) {
  // Only | splits: a doubled | gives an empty inner field, a trailing | an empty last field, an
  // empty line one empty field, and a space stays inside its field.
  const RecordFile file = RecordFile::Cut(u"a||b|\r\n|\r\n\r\nx y\r\n|Ж|");
  EXPECT_EQ(Fields(file),
            (std::vector<std::vector<Text>>{{u"a", u"", u"b", u""}, {u"", u""}, {u""}, {u"x y"}, {u"", u"Ж", u""}}));
}

TEST(Reader, InvalidUtf8AfterTheMarkFailsWithTheSpecifiedText) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  // Every file starts with the UTF-8 mark, so its bytes must decode strictly under every chunk
  // size and scan.
  const std::string files[] = {
      "\xEF\xBB\xBFok\r\n\xC0\xAF",                // an overlong sequence
      "\xEF\xBB\xBFok\r\n\xd0",                    // cut off at the end
      "\xEF\xBB\xBF\xd0\x96\xd0x\xd0\x96",         // a lead byte followed by no continuation
      "\xEF\xBB\xBFok\x96",                        // a lone continuation byte
      std::string("\xEF\xBB\xBFok\0\xC0\xAF", 8),  // after a NUL, which ends the text but not the decoding
  };
  for (const std::string& bytes : files) {
    const Text path = dir.Write("bad.12F", bytes);
    for (const ReadOptions& options : EveryWayToRead()) {
      try {
        // ADD_FAILURE instead of a fatal assertion, so each option set that lets a bad file
        // through is reported and the loop goes on.
        ReadRecordFile(*platform, path, options);
        ADD_FAILURE() << "no error, chunks of " << options.chunkBytes << ": " << bytes;
      } catch (const Exception& e) {
        // The message is compared whole, whatever chunk join split the bad bytes.
        EXPECT_EQ(e.Message(), u"No mapping for the Unicode character exists in the target multi-byte code page");
      }
    }
  }
}

TEST(Reader, Utf8SequencesSplitAcrossReadChunksDecodeWhole) {
  // Enough text to need several reads of the default size, with a two-byte letter on every boundary.
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  std::string bytes = "\xEF\xBB\xBF";
  Text expected;
  // After the three-byte mark every letter starts at an odd offset, so any even chunk size ends
  // each chunk between the two bytes of a letter.
  for (int i = 0; i < 3'000'000; ++i) {
    bytes += "\xd0\x96";
    expected += u'Ж';
  }
  bytes += "\r\nx";
  const RecordFile file = ReadRecordFile(*platform, dir.Write("big.12F", bytes));
  ASSERT_EQ(file.LineCount(), 2u);
  // == inside EXPECT_TRUE, so a failure reports only false rather than printing both texts of
  // three million units.
  EXPECT_TRUE(file.LineText(0) == expected);
  EXPECT_EQ(Text(file.LineText(1)), u"x");
}

TEST(Reader, AFileBeyondFourGigabytesIsRefusedBeforeItIsRead) {
  // A sparse file: its size is what counts, the disk holds almost nothing of it.
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const Text path = dir.Write("huge.12F", "h|i\r\n");
  // Grows the file to 2^32 + 5 bytes; as code-page bytes that is more units than 32-bit positions
  // address, so both calls must refuse on size alone.
  std::filesystem::resize_file(dir.path() / "huge.12F", (uint64_t{1} << 32) + 5);
  // The message must quote the path exactly as it was passed in.
  const Text message = u"Файл " + path + u" слишком велик: для него не хватит памяти.";
  try {
    ReadRecordFile(*platform, path);
    ADD_FAILURE() << "read";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), message);
  }
  try {
    // Probing decodes only the start of the file, yet it is refused with the same size check and
    // message.
    ProbeRecordFile(*platform, path, 2);
    ADD_FAILURE() << "probed";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

TEST(Reader, AFileThatCannotBeOpenedIsAnErrorNamingIt) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  // A missing file must throw Exception rather than yield an empty file.
  EXPECT_THROW(ReadRecordFile(*platform, dir.Path("missing.12F")), Exception);
  // A folder is no file either.
  EXPECT_THROW(ReadRecordFile(*platform, FromUtf8(dir.path().string())), Exception);
}

}  // namespace
}  // namespace rpo

namespace rpo {
namespace {

// Random texts with separators and line ends at every position of the wide scan's eight-unit steps,
// read in random chunk sizes: the same lines and fields as the plain scan of the whole text.
TEST(RecordFile, WideAndPlainScansAndAllChunkSizesAgreeOnRandomFiles) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  // A fixed seed makes the 400 rounds the same on every run, so a reported round number can be
  // replayed.
  std::mt19937 rng(12345);
  // Characters as UTF-16 and as the bytes of each encoding (the code page's: Windows-1251).
  struct Piece {
    Text units;
    std::string ansi;
    std::string utf8;
  };
  // | appears twice among ten pieces, so about one draw in five is a separator.
  const Piece pieces[] = {
      {u"a", "a", "a"},
      {u"|", "|", "|"},
      {u"|", "|", "|"},
      {u"\r", "\r", "\r"},
      {u"\n", "\n", "\n"},
      {u"\t", "\t", "\t"},
      {u"Ж", "\xC6", "\xd0\x96"},
      {u"€", "\x88", "\xe2\x82\xac"},
      {u"😀", "?", "\xf0\x9f\x98\x80"},
      {u" ", " ", " "},
  };
  const Piece nul{Text(1, u'\0'), std::string(1, '\0'), std::string(1, '\0')};
  for (int round = 0; round < 400; ++round) {
    const int encoding = static_cast<int>(rng() % 3);  // ANSI, UTF-8, UTF-16 LE
    std::string bytes = encoding == 1 ? "\xEF\xBB\xBF" : encoding == 2 ? "\xFF\xFE" : "";
    Text units;
    const int size = static_cast<int>(rng() % 120);
    for (int i = 0; i < size; ++i) {
      // About one draw in 60 is a NUL, so some rounds hold text after a NUL that every reader must
      // ignore in the same way.
      const Piece& piece = rng() % 60 == 0 ? nul : pieces[rng() % std::size(pieces)];
      if (encoding == 0) bytes += piece.ansi;
      if (encoding == 1) bytes += piece.utf8;
      if (encoding == 2) {
        for (const char16_t u : piece.units) {
          // UTF-16 LE puts the low byte first, for each unit including both halves of a surrogate
          // pair.
          bytes += static_cast<char>(u & 0xFF);
          bytes += static_cast<char>(u >> 8);
        }
      }
      // Where a piece's code-page bytes are ?, the expected text holds ? as well, since that is
      // what the file holds in that encoding.
      units += encoding == 0 && piece.ansi == "?" ? Text(u"?") : piece.units;
    }
    const Text path = dir.Write("r.12F", bytes);
    // Expected fields come from cutting the units with the plain scan; the wide scan on the same
    // units must agree before the file read is checked.
    const auto expected = Fields(RecordFile::Cut(units, false));
    ASSERT_EQ(Fields(RecordFile::Cut(units, true)), expected) << "round " << round;
    // Chunk sizes run from 4 to 43, with the scan picked at random each round.
    const ReadOptions options{.chunkBytes = 4 + rng() % 40, .wideScan = rng() % 2 == 0};
    ASSERT_EQ(Fields(ReadRecordFile(*platform, path, options)), expected)
        << "round " << round << ", chunks of " << options.chunkBytes;
  }
}

TEST(ProbeRecordFile, AgreesWithTheFullReadOnEveryKindOfStart) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  // Starts that differ by a byte or by case, in each encoding, plus empty and NUL-first files and
  // files whose first line is shorter than two units.
  const std::string inputs[] = {
      "",
      std::string("\0PK", 3),
      "PK\x03\x04zip",
      "pk",
      "P",
      "\r\nPK",
      "P\rK",
      "ab|cd",
      "\xEF\xBB\xBF",
      "\xEF\xBB\xBFPK",
      "\xEF\xBB\xBF\xd0\x96K",
      std::string("\xFF\xFEP\x00K\x00", 6),
      std::string("\xFE\xFF\x00P", 4),
      std::string("\xFE\xFF\x00P\x00K\x00X", 8),
      "\nx",
  };
  for (const auto& bytes : inputs) {
    const Text path = dir.Write("p.12F", bytes);
    const RecordFile file = ReadRecordFile(*platform, path);
    for (const ReadOptions& options : EveryWayToRead()) {
      // Asks for two units: the start must equal the first two units of the full read's first
      // line, or be empty with hasLines false when the full read finds no lines.
      const RecordFileStart start = ProbeRecordFile(*platform, path, 2, options);
      EXPECT_EQ(start.hasLines, file.LineCount() > 0) << bytes;
      EXPECT_EQ(start.firstLineStart, file.LineCount() > 0 ? Text(file.LineText(0).substr(0, 2)) : Text())
          << bytes << ", chunks of " << options.chunkBytes;
    }
  }
}

TEST(ProbeRecordFile, StillRejectsInvalidUtf8AnywhereInTheFile) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  // Just after the bytes that the start is decoded from, later in the first chunk read, in the second
  // and far into the file.
  for (const size_t at : {size_t{300}, size_t{5'000}, size_t{100'000}, size_t{9'000'000}}) {
    // The bad pair sits `at` filler bytes after the first line, past the two units the probe
    // needs, so only a decoder that goes on reading can find it.
    std::string bytes = "\xEF\xBB\xBFPK\r\n" + std::string(at, 'x') + "\xC0\xAF" + std::string(1'000, 'y');
    EXPECT_THROW(ProbeRecordFile(*platform, dir.Write("bad.12F", bytes), 2), Exception) << at;
    // The same file with the pair swapped for plain letters must probe fine, so the throw above
    // comes from those two bytes alone.
    bytes.replace(bytes.find('\xC0'), 2, "zz");
    EXPECT_EQ(ProbeRecordFile(*platform, dir.Write("good.12F", bytes), 2).firstLineStart, u"PK") << at;
  }
}

}  // namespace
}  // namespace rpo

namespace rpo {
namespace {

// A file held in memory that may say it is larger than it is, on a machine of a given memory.
class SizedFilePlatform final : public test::DelegatingPlatform {
 public:
  // bytes are what Read serves; claimedSize is what Size reports and may far exceed them; memory
  // is what PhysicalMemory reports.
  std::string bytes;
  uint64_t claimedSize = 0;
  uint64_t memory = 0;
  bool decodingFails = false;  // the decoding runs out of memory

  // The path is ignored: any name opens these same bytes.
  std::unique_ptr<FileReader> OpenForReading(const Text&) override { return std::make_unique<Reader>(*this); }
  uint64_t PhysicalMemory() override { return memory; }
  // Both code-page routes throw bad_alloc when decodingFails is set, so a read meets the failure
  // whichever route it takes.
  void DecodeAnsi(std::string_view in, Text& out) override {
    if (decodingFails) throw std::bad_alloc();
    real().DecodeAnsi(in, out);
  }
  std::optional<std::array<char16_t, 256>> AnsiByteTable() override {
    if (decodingFails) throw std::bad_alloc();
    return real().AnsiByteTable();
  }

 private:
  class Reader final : public FileReader {
   public:
    explicit Reader(const SizedFilePlatform& file) : file_(file) {}
    uint64_t Size() override { return file_.claimedSize; }
    size_t Read(char* buffer, size_t size) override {
      // pos_ never passes bytes.size(), so the subtraction cannot wrap, and reading ends at the
      // real bytes however large claimedSize is.
      const size_t n = std::min(size, file_.bytes.size() - pos_);
      file_.bytes.copy(buffer, n, pos_);
      pos_ += n;
      return n;
    }

   private:
    const SizedFilePlatform& file_;
    size_t pos_ = 0;
  };
};

struct SizeCase {
  const char* name;
  std::string bytes;
  uint64_t claimedSize;  // 0: the real size
  uint64_t memory;       // 0: not known
  bool decodingFails;
  // Whether ReadRecordFile and ProbeRecordFile must each throw the too-large message.
  bool readRefused;
  bool probeRefused;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class TooLargeTest : public testing::TestWithParam<SizeCase> {};

std::string EmptyLines(size_t count) { return std::string(count, '\n'); }

// Each line is 199 letters and an LF, 200 bytes in all, so 50 lines make 10,000 bytes.
std::string LinesOf200(size_t count) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes += std::string(199, 'x') + "\n";
  return bytes;
}

constexpr uint64_t kFourGiB = uint64_t{1} << 32;
constexpr uint64_t kThreeGiB = uint64_t{3} << 30;
constexpr uint64_t kTerabyte = uint64_t{1} << 40;

TEST_P(TooLargeTest, IsRefusedWithTheFilesNameBeforeTheMemoryRunsOut) {
  const SizeCase& c = GetParam();
  SizedFilePlatform platform;
  platform.bytes = c.bytes;
  // A claimed size of 0 falls back to the real byte count.
  platform.claimedSize = c.claimedSize != 0 ? c.claimedSize : c.bytes.size();
  platform.memory = c.memory;
  platform.decodingFails = c.decodingFails;
  // The path is never opened, because SizedFilePlatform ignores it, but the message must quote it
  // in full.
  const Text path = u"/данные/BIG.12F";
  const Text message = u"Файл /данные/BIG.12F слишком велик: для него не хватит памяти.";

  // Both outcomes are checked: a refusal must carry the message, and a success must be one the
  // case allows.
  try {
    const RecordFile file = ReadRecordFile(platform, path);
    EXPECT_FALSE(c.readRefused) << "read " << file.LineCount() << " lines";
  } catch (const Exception& e) {
    EXPECT_TRUE(c.readRefused) << e.what();
    EXPECT_EQ(e.Message(), message);
  }
  try {
    ProbeRecordFile(platform, path, 2);
    EXPECT_FALSE(c.probeRefused);
  } catch (const Exception& e) {
    EXPECT_TRUE(c.probeRefused) << e.what();
    EXPECT_EQ(e.Message(), message);
  }
}

// The probe is refused along with the read in every case except EmptyLinesOutgrowTheMemory, where
// the size bound fits and only the full read's line lists outgrow the memory.
INSTANTIATE_TEST_SUITE_P(
    Cases, TooLargeTest,
    testing::Values(
        // 2^32 bytes of a code page decode to 2^32 code units: one more than 32-bit positions address.
        SizeCase{"CodePageBeyondThe32BitPositions", "h|i\r\n", kFourGiB, kTerabyte, false, true, true},
        SizeCase{"Utf8BeyondThe32BitPositions", "\xEF\xBB\xBFh|i\r\n", kFourGiB + 3, kTerabyte, false, true, true},
        SizeCase{"Utf16BeyondThe32BitPositions", std::string("\xFF\xFEh\0", 4), 2 * kFourGiB + 2, kTerabyte, false,
                 true, true},
        SizeCase{"TheZipBombsWorkingCopy", "h|i\r\n", 4'800'000'000, kTerabyte, false, true, true},
        // The bytes are kept as read: three gigabytes and their lines do not fit in three gibibytes.
        SizeCase{"ThreeGigabytesOnAThreeGigabyteMachine", "h|i\r\n", 3'000'000'000, kThreeGiB, false, true, true},
        // 10,000 bytes and their lines take more than 10,000 bytes.
        SizeCase{"MoreThanTheMachinesMemory", LinesOf200(50), 0, 10'000, false, true, true},
        SizeCase{"WithinTheMachinesMemory", LinesOf200(50), 0, 60'000, false, false, false},
        SizeCase{"MemoryNotKnown", LinesOf200(50), 0, 0, false, false, false},
        // 10,000 lines need far more than their text: their lists outgrow the 60,000 bytes.
        SizeCase{"EmptyLinesOutgrowTheMemory", EmptyLines(10'000), 0, 60'000, false, true, false},
        SizeCase{"EmptyLinesWithinTheMemory", EmptyLines(10'000), 0, 1'000'000, false, false, false},
        SizeCase{"DecodingRunsOutOfMemory", LinesOf200(2), 0, 0, true, true, true}),
    [](const testing::TestParamInfo<SizeCase>& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace rpo
