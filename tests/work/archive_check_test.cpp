// What a packing is checked by: the working copy's digest, the archive's directory, and 7-Zip's own test.
#include "work/archive_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/system_path.h"
#include "work_test_support.h"

namespace rpo {
namespace {

namespace fs = std::filesystem;

// Turns the path's narrow string into Text through the platform's own conversion.
Text SystemText(const fs::path& path) { return FromSystemPath(path.string()); }

const std::string kRecords = "N|ID|\xD1\xF3\xEC\xEC\xE0\r\n1|RA123456789RU|10\r\n2|EA123456789RU|3\r\n";
// The same length, one byte other: what an edit of one character makes.
const std::string kEdited = "N|ID|\xD1\xF3\xEC\xEC\xE0\r\n1|RA123456789RU|10\r\n2|EA123456789RU|4\r\n";

// Little-endian encoders: U16(0x1234) gives the bytes 0x34, 0x12; U32 and U64 append the low half,
// then the high half.
std::string U16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
std::string U64(uint64_t v) { return U32(static_cast<uint32_t>(v)) + U32(static_cast<uint32_t>(v >> 32)); }

// An archive of one stored entry written the ZIP64 way: sizes and offsets in the extra field and in the
// ZIP64 end records, the classic fields all ones.
std::string StoredZip64(const std::string& name, const std::string& data, uint32_t crc) {
  // A local header for a stored entry, version 45, with both sizes set to 0xFFFFFFFF; the extra
  // field is 20 bytes, a 4-byte header (id 1, length 16) followed by the two 8-byte sizes.
  const std::string local = U32(0x04034b50) + U16(45) + U16(0) + U16(0) + U32(0) + U32(crc) + U32(0xFFFFFFFF) +
                            U32(0xFFFFFFFF) + U16(static_cast<uint32_t>(name.size())) + U16(20) + name + U16(1) +
                            U16(16) + U64(data.size()) + U64(data.size()) + data;
  // The central extra carries 24 bytes: both sizes and the local header's offset, which is 0.
  const std::string extra = U16(1) + U16(24) + U64(data.size()) + U64(data.size()) + U64(0);
  const std::string central = U32(0x02014b50) + U16(45) + U16(45) + U16(0) + U16(0) + U32(0) + U32(crc) +
                              U32(0xFFFFFFFF) + U32(0xFFFFFFFF) + U16(static_cast<uint32_t>(name.size())) +
                              U16(static_cast<uint32_t>(extra.size())) + U16(0) + U16(0) + U16(0) + U32(0) +
                              U32(0xFFFFFFFF) + name + extra;
  // The central directory follows the one local entry, and the ZIP64 end record follows the
  // central directory.
  const uint64_t centralAt = local.size();
  const uint64_t recordAt = centralAt + central.size();
  // The record size 44 counts what follows the size field: 2+2+4+4+8+8+8+8 bytes.
  const std::string record = U32(0x06064b50) + U64(44) + U16(45) + U16(45) + U32(0) + U32(0) + U64(1) + U64(1) +
                             U64(central.size()) + U64(centralAt);
  // The locator points at the ZIP64 end record on disk 0, out of 1 disk.
  const std::string locator = U32(0x07064b50) + U32(0) + U64(recordAt) + U32(1);
  // The classic end record has its counts, size and offset all set to ones, and a comment length
  // of 0 in its last two bytes.
  const std::string end =
      U32(0x06054b50) + U16(0) + U16(0) + U16(0xFFFF) + U16(0xFFFF) + U32(0xFFFFFFFF) + U32(0xFFFFFFFF) + U16(0);
  return local + central + record + locator + end;
}

class ArchiveCheck : public testing::Test {
 protected:
  fs::path Write(const std::string& name, const std::string& bytes) {
    test::TempDir::WriteAt(dir.path() / name, bytes);
    return dir.path() / name;
  }
  // A digest that cannot be taken fails the test and yields a default FileDigest, so the caller
  // still gets a value.
  FileDigest Digest(const std::string& bytes) {
    const auto digest = DigestOf(platform, SystemText(Write("digest/file", bytes)));
    EXPECT_TRUE(digest.has_value());
    return digest.value_or(FileDigest{});
  }
  bool Holds(const fs::path& archive, const std::string& bytes) {
    return ArchiveHoldsDigest(platform, SystemText(archive), Digest(bytes));
  }

  test::TempDir dir{"rpo check тест"};
  test::DelegatingPlatform platform;
};

TEST_F(ArchiveCheck, TheDigestIsTheSizeAndTheCrcOfZip) {
  // 0xCBF43926 is the standard CRC-32 check value of "123456789"; an empty file gives size 0 and
  // CRC 0.
  EXPECT_EQ(Digest("123456789"), (FileDigest{9, 0xCBF43926u}));
  EXPECT_EQ(Digest(""), (FileDigest{0, 0}));
  // Longer than one step of eight, and not a multiple of it.
  EXPECT_EQ(Digest("The quick brown fox jumps over the lazy dog"), (FileDigest{43, 0x414FA339u}));
  EXPECT_EQ(DigestOf(platform, SystemText(dir.path() / "missing")), std::nullopt);
}

// Archives made here byte by byte: what the directory says, found whatever the archive's shape.
TEST_F(ArchiveCheck, TheDirectoryIsReadInEveryShape) {
  const std::string stored = test::StoredZip("DATA.12F", kRecords, false);
  EXPECT_TRUE(Holds(Write("plain.zip", stored), kRecords));
  // The edited text has the same size, so only the CRC can tell the two apart; the longer text
  // differs in size as well.
  EXPECT_FALSE(Holds(Write("plain.zip", stored), kEdited)) << "the same size, another byte";
  EXPECT_FALSE(Holds(Write("plain.zip", stored), kRecords + "3|x|1\r\n"));

  // A comment at the end: the end record is found before it.
  std::string commented = stored;
  // The last two bytes are the comment length; setting it to 7 and appending the 7-byte "comment"
  // makes the reader search back past the comment.
  commented.replace(commented.size() - 2, 2, U16(7));
  EXPECT_TRUE(Holds(Write("commented.zip", commented + "comment"), kRecords));

  // The digest of a 43-byte text, where ZIP64 records the sizes.
  const std::string fox = "The quick brown fox jumps over the lazy dog";
  // The same entry with a CRC off by one must not match, so the CRC is taken from the ZIP64 entry
  // and not only its sizes.
  EXPECT_TRUE(Holds(Write("zip64.zip", StoredZip64("DATA.12F", fox, 0x414FA339u)), fox));
  EXPECT_FALSE(Holds(Write("zip64.zip", StoredZip64("DATA.12F", fox, 0x414FA338u)), fox));
}

TEST_F(ArchiveCheck, WhatIsNoWholeArchiveHoldsNothing) {
  const std::string stored = test::StoredZip("DATA.12F", kRecords, false);
  // Cutting 10 bytes breaks the end record, and cutting 22, the size of an end record with no
  // comment, removes it entirely.
  EXPECT_FALSE(Holds(Write("cut.zip", stored.substr(0, stored.size() - 10)), kRecords));
  EXPECT_FALSE(Holds(Write("no end.zip", stored.substr(0, stored.size() - 22)), kRecords));
  std::string wrongOffset = stored;
  // The byte at size - 6 is the low byte of the central directory's offset in the end record;
  // adding one points the offset past the directory's start.
  wrongOffset[wrongOffset.size() - 6] = static_cast<char>(wrongOffset[wrongOffset.size() - 6] + 1);
  EXPECT_FALSE(Holds(Write("moved.zip", wrongOffset), kRecords));
  EXPECT_FALSE(Holds(Write("text.zip", kRecords), kRecords));
  // Even an empty file checked against an empty digest of size 0 and CRC 0 holds nothing.
  EXPECT_FALSE(Holds(Write("empty.zip", ""), ""));
  EXPECT_FALSE(ArchiveHoldsDigest(platform, SystemText(dir.path() / "missing.zip"), Digest(kRecords)));
}

// --- 7-Zip's own archives and its test command -------------------------------------------------------

class RealArchiveCheck : public ArchiveCheck {
 protected:
  void SetUp() override {
    if (!test::HaveSystemArchiver()) GTEST_SKIP() << "no 7zz on this system";
  }
  // The archiver's exit code for the test of `archive`.
  std::optional<int> Test(const fs::path& archive) {
    // Nullopt when the test cannot start or has not ended within two minutes; otherwise the
    // archiver's exit code.
    const auto child = platform.StartTesting(SystemText(test::SystemArchiver()), SystemText(archive));
    if (!child || child->Wait(std::chrono::minutes(2)) != WaitResult::Ended) return std::nullopt;
    return child->ExitCode();
  }
};

TEST_F(RealArchiveCheck, APackedFileIsFoundAmongTheOtherEntries) {
  Write("packing/Данные.12F", kRecords);
  Write("packing/readme.txt", "other\r\n");
  // Both entries are found by their digests, so the checked entry may lie anywhere among the
  // others.
  test::Zip(dir.path() / "packing", dir.path() / "packed.12F", {"readme.txt", "Данные.12F"});
  EXPECT_TRUE(Holds(dir.path() / "packed.12F", kRecords));
  EXPECT_TRUE(Holds(dir.path() / "packed.12F", "other\r\n"));
  EXPECT_FALSE(Holds(dir.path() / "packed.12F", kEdited));
  EXPECT_EQ(Test(dir.path() / "packed.12F"), 0);
}

TEST_F(RealArchiveCheck, TheTestFailsForADamagedArchive) {
  std::string crc = test::StoredZip("DATA.12F", kRecords, false);
  // The stored data begins after the 30-byte local header and the 8-byte name, so 30 + 8 + 5 is
  // its sixth byte; flipping one bit leaves the CRC wrong.
  crc[30 + 8 + 5] ^= 0x20;  // a byte of the stored data
  const std::string whole = test::StoredZip("DATA.12F", kRecords, false);
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"crc.zip", crc},
                                    {"cut.zip", whole.substr(0, whole.size() / 2)},
                                    {"text.zip", "PK|not|an archive\r\n"}}) {
    SCOPED_TRACE(name);
    // Each damaged archive must still give an exit code, the archiver having run and ended, and
    // that code must not be zero.
    const auto code = Test(Write(name, bytes));
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
  }
}

// The test never waits on a password prompt either.
TEST_F(RealArchiveCheck, AnEncryptedEntryFailsTheTestAtOnce) {
  Write("packing/DATA.12F", kRecords);
  // The encrypted archive is built by the archiver itself through the shell; the test must end
  // with a failure instead of waiting for a password.
  const std::string command = "cd '" + (dir.path() / "packing").string() + "' && '" + test::SystemArchiver().string() +
                              "' a -tzip -pSECRET -bso0 -bsp0 '" + (dir.path() / "secret.zip").string() + "' DATA.12F";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto code = Test(dir.path() / "secret.zip");
  ASSERT_TRUE(code.has_value());
  EXPECT_NE(*code, 0);
}

TEST_F(ArchiveCheck, TheTestGetsTheArchiveAsOneFullPathWithWildcardsOff) {
  const Text archiver = test::LinkArchiver(dir.path() / "Про грамма", RPOVIEW_STANDIN_ARCHIVER);
  test::StandinSettings env;
  const fs::path log = dir.path() / "журнал.txt";
  env.Set("STANDIN_LOG", log.string());
  const fs::path before = fs::current_path();
  // The current directory is changed only around the start, so the relative name resolves into the
  // temporary folder and is restored at once.
  fs::current_path(dir.path());
  const auto child = platform.StartTesting(archiver, u"-h*.13F");
  fs::current_path(before);
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->Wait(std::chrono::minutes(2)), WaitResult::Ended);
  EXPECT_EQ(test::ReadBytes(log),
            "t\n-spd\n-prpoview-has-no-password\n" + (dir.path() / "-h*.13F").string() + "\n--\n");
}

}  // namespace
}  // namespace rpo
