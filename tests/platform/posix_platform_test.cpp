/*
 * Tests the POSIX system platform against the real file system, each test with its own platform
 * from CreateSystemPlatform and its own TempDir. The tests cover the texts of opening errors,
 * replacing a file while keeping its mode, and exclusive lock files. They check that only regular
 * files are opened or copied, and that names which are not UTF-8 survive every operation. They
 * check that writes and copies into a working folder never go through a link, that folders and
 * copies get modes for this user only, what a file identity tells, how working folders and lock
 * files are claimed, and how relative paths are made absolute. The tests that need a file owned by
 * another user skip when test::Nobody finds no such user.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/posix/posix_support.h"
#include "platform/system_path.h"
#include "support/other_user.h"
#include "support/test_support.h"

namespace rpo {
namespace {

namespace fs = std::filesystem;

// lstat is used so that a link's own entry is inspected, never the file it leads to; the mask
// keeps the permission and special bits and drops the file-type bits, so results compare directly
// with values such as 0600.
mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Turns the path's bytes into Text as the platform does for any system path, bytes that are not
// UTF-8 included.
Text SystemText(const fs::path& path) { return FromSystemPath(path.string()); }

TEST(SystemPlatform, OpeningAMissingFileNamesTheFileAndTheReason) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const Text path = dir.Path("нет такого.12F");
  try {
    platform->OpenForReading(path);
    FAIL() << "no error";
  } catch (const Exception& e) {
    // The message must name the path as given and carry the system's reason.
    EXPECT_NE(e.Message().find(path), Text::npos);
    EXPECT_NE(e.Message().find(u"No such file"), Text::npos) << e.what();
  }
}

TEST(SystemPlatform, ReplaceFileKeepsTheOldFileWhenTheTargetIsReadOnly) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const Text fresh = dir.Write("new.txt", "new");
  const Text target = dir.Write("target.12F", "old");
  std::filesystem::permissions(test::NativePath(target), std::filesystem::perms::owner_read);
  // With the target owner-read only, the replacement is refused and the old content stays.
  EXPECT_FALSE(platform->ReplaceFile(fresh, target));
  EXPECT_EQ(test::ReadBytes(target), "old");

  std::filesystem::permissions(test::NativePath(target), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::group_read);
  EXPECT_TRUE(platform->ReplaceFile(fresh, target));
  EXPECT_EQ(test::ReadBytes(target), "new");
  // The replaced target keeps the mode it had before (owner read and write, group read), not the
  // mode of the file that replaced it.
  EXPECT_EQ(std::filesystem::status(test::NativePath(target)).permissions(), std::filesystem::perms::owner_read |
                                                                                 std::filesystem::perms::owner_write |
                                                                                 std::filesystem::perms::group_read);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(SystemPlatform, AnOwnershipLockIsExclusiveUntilReleased) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  // The lock is held for as long as the returned object lives.
  auto first = platform->TryLock(dir.Path("Tmp1.lock"));
  ASSERT_NE(first, nullptr);
  // A second attempt on the same name while the first lock is held gets nothing.
  EXPECT_EQ(platform->TryLock(dir.Path("Tmp1.lock")), nullptr);
  first.reset();
  // Releasing the lock also removes its file, and the name can then be locked again.
  EXPECT_FALSE(std::filesystem::exists(test::NativePath(dir.Path("Tmp1.lock"))));
  EXPECT_NE(platform->TryLock(dir.Path("Tmp1.lock")), nullptr);
}

TEST(SystemPlatform, PhysicalMemoryIsWhatTheKernelReports) {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  uint64_t kilobytes = 0;
  while (meminfo >> name >> kilobytes && name != "MemTotal:") meminfo.ignore(256, '\n');
  ASSERT_EQ(name, "MemTotal:");
  const uint64_t memory = CreateSystemPlatform()->PhysicalMemory();
  // The kernel keeps a little of the pages it counts for itself.
  EXPECT_LE(memory / 1024, kilobytes + 64 * 1024);
  EXPECT_GE(memory / 1024, kilobytes - kilobytes / 8);
}

// --- Only regular files are files ------------------------------------------------------------------

// A source that is no regular file: what it is, made in `dir`, and its path.
struct HostileSource {
  const char* name;
  // Builds the source in the test's folder and returns its path; only the pipe case fills the
  // descriptor pair, which the fixture closes after the test.
  std::function<fs::path(const fs::path& dir, int pipe[2])> make;
};

const HostileSource kHostileSources[] = {
    // A FIFO that nobody writes: opening it for reading the usual way waits for ever.
    {"Fifo",
     [](const fs::path& dir, int*) {
       EXPECT_EQ(::mkfifo((dir / "fifo.12F").c_str(), 0600), 0);
       return dir / "fifo.12F";
     }},
    {"LinkToAFifo",
     [](const fs::path& dir, int*) {
       EXPECT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
       fs::create_symlink(dir / "fifo", dir / "link.12F");
       return dir / "link.12F";
     }},
    // A device without end: a copy would fill the disk.
    {"Device", [](const fs::path&, int*) { return fs::path("/dev/urandom"); }},
    {"LinkToADevice",
     [](const fs::path& dir, int*) {
       fs::create_symlink("/dev/zero", dir / "zero.12F");
       return dir / "zero.12F";
     }},
    {"Folder",
     [](const fs::path& dir, int*) {
       fs::create_directories(dir / "folder.12F" / "inside");
       return dir / "folder.12F";
     }},
    {"DanglingLink",
     [](const fs::path& dir, int*) {
       fs::create_symlink(dir / "nowhere", dir / "dangling.12F");
       return dir / "dangling.12F";
     }},
    // What a shell's <(cat file) names: a pipe, whose bytes a probe would take away.
    {"Pipe",
     [](const fs::path&, int* fds) {
       EXPECT_EQ(::pipe(fds), 0);
       // Nine bytes go into the pipe, and the end of the test reads them back to prove that no
       // probe consumed them.
       EXPECT_EQ(::write(fds[1], "PK\x03\x04|rest", 9), 9);
       // The path names the pipe's read end through this process's descriptor table.
       return fs::path("/proc/self/fd/" + std::to_string(fds[0]));
     }},
};

// The descriptors start at −1, so TearDown closes only what the pipe case opened.
class OnlyRegularFiles : public testing::TestWithParam<HostileSource> {
 protected:
  void TearDown() override {
    for (const int fd : pipe_) {
      if (fd >= 0) ::close(fd);
    }
  }
  std::unique_ptr<Platform> platform = CreateSystemPlatform();
  test::TempDir dir{"rpo regular"};
  int pipe_[2] = {-1, -1};
};

TEST_P(OnlyRegularFiles, AreNeitherFilesNorOpenedNorCopiedAndNothingWaits) {
  const fs::path path = GetParam().make(dir.path(), pipe_);
  const Text source = SystemText(path);
  // None of these sources counts as an existing file.
  EXPECT_FALSE(platform->FileExists(source));

  // In a thread of its own, so that an opening that blocks fails the test instead of hanging it.
  auto opening = std::async(std::launch::async, [&] {
    try {
      platform->OpenForReading(source);
      return Text(u"opened");
    } catch (const Exception& e) {
      return e.Message();
    }
  });
  // If the opening has not returned after ten seconds, opening the path for writing without
  // waiting gives a waiting FIFO reader its writer, so the open call can return and get() below
  // does not hang.
  if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Let the blocked opening go on, so that the test can end.
    const posix::Descriptor writer(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
    ADD_FAILURE() << "the opening waits";
  }
  const Text message = opening.get();
  // rfind at position 0 only matches at the start, so this checks that the message begins with the
  // quoted path.
  EXPECT_EQ(message.rfind(u"Cannot open file \"" + source + u"\". ", 0), 0u) << ToUtf8(message);

  const Text copy = SystemText(dir.path() / "copy.12F");
  EXPECT_FALSE(platform->CopyFile(source, copy));
  EXPECT_EQ(platform->TakeCopy(source, copy), std::nullopt);
  // symlink_status is used so that even a link left at the copy's name would count.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "copy.12F")));

  // Only the pipe case opened a pipe; its nine bytes must still be there.
  if (pipe_[0] >= 0) {
    char bytes[16] = {};
    EXPECT_EQ(::read(pipe_[0], bytes, sizeof bytes), 9) << "the pipe's bytes were taken";
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, OnlyRegularFiles, testing::ValuesIn(kHostileSources),
                         [](const testing::TestParamInfo<HostileSource>& p) { return std::string(p.param.name); });

TEST(SystemPlatform, ALinkToARegularFileIsThatFile) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  test::TempDir::WriteAt(dir.path() / "real.12F", "h|a|b\r\n");
  // The link's target is relative, so it resolves in the link's own folder; reading through it
  // gives the 7 bytes of the real file.
  fs::create_symlink("real.12F", dir.path() / "link.12F");
  const Text link = SystemText(dir.path() / "link.12F");
  EXPECT_TRUE(platform->FileExists(link));
  char bytes[16] = {};
  EXPECT_EQ(platform->OpenForReading(link)->Read(bytes, sizeof bytes), 7u);
  EXPECT_EQ(std::string(bytes, 7), "h|a|b\r\n");
}

// --- Names that are not UTF-8 ------------------------------------------------------------------------

// Files named in cp1251 (as a Windows program leaves them) and in CP866 (an archive entry): listed,
// each name opens, copies, is replaced and deleted again.
TEST(SystemPlatform, NamesThatAreNotUtf8AreListedAndOpenAgain) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const fs::path folder = dir.path() / "\xCF\xE0\xEF\xEA\xE0";  // "Папка" in cp1251
  const std::string cp1251 = "\xC4\xE0\xED\xED\xFB\xE5.12F";
  const std::string cp866 = "\x84\xA0\xAD\xAD\xEB\xA5.13F";
  test::TempDir::WriteAt(folder / cp1251, "cp1251");
  test::TempDir::WriteAt(folder / cp866, "cp866");

  const auto entries = platform->ListDirectory(SystemText(folder));
  ASSERT_TRUE(entries.has_value());
  std::map<std::string, std::string> seen;
  // Names come back as Text; ToSystemPath must restore the exact bytes for the map to match.
  for (const DirEntry& entry : *entries) {
    if (entry.isDirectory) continue;
    const Text path = SystemText(folder) + u"/" + entry.name;
    EXPECT_TRUE(platform->FileExists(path)) << ToUtf8(path);
    char bytes[16] = {};
    const size_t n = platform->OpenForReading(path)->Read(bytes, sizeof bytes);
    seen[ToSystemPath(entry.name)] = std::string(bytes, n);
  }
  EXPECT_EQ(seen, (std::map<std::string, std::string>{{cp1251, "cp1251"}, {cp866, "cp866"}}));

  const Text named = SystemText(folder / cp1251);
  // The copy's name puts another name that is not UTF-8 in front of the CP866 one, so both kinds
  // of bytes appear in one name.
  const Text copy = SystemText(folder / ("\xEA\xEE\xEF\xE8\xFF " + cp866));
  ASSERT_TRUE(platform->CopyFile(named, copy));
  EXPECT_EQ(test::ReadBytes(folder / ("\xEA\xEE\xEF\xE8\xFF " + cp866)), "cp1251");
  test::TempDir::WriteAt(dir.path() / "new", "new");
  // The same name that is not UTF-8 is then replaced, written and deleted, and each step must
  // reach the file on disk.
  ASSERT_TRUE(platform->ReplaceFile(SystemText(dir.path() / "new"), named));
  EXPECT_EQ(test::ReadBytes(folder / cp1251), "new");
  auto writer = platform->CreateForWriting(named);
  writer->Write("written");
  writer->Close();
  EXPECT_EQ(test::ReadBytes(folder / cp1251), "written");
  EXPECT_TRUE(platform->DeleteFile(named));
  EXPECT_FALSE(fs::exists(folder / cp1251));
}

TEST(SystemPlatform, WritingOverALongerFileLeavesNothingOfIt) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const Text target = SystemText(dir.path() / "target.12F");
  const Text shorter = SystemText(dir.path() / "shorter.12F");
  test::TempDir::WriteAt(dir.path() / "shorter.12F", "short");
  // Both ways of writing must cut the 39-byte old content down to the 5 new bytes, leaving no tail
  // behind.
  for (const bool byCopy : {true, false}) {
    test::TempDir::WriteAt(dir.path() / "target.12F", "a longer content that was there before");
    if (byCopy) {
      ASSERT_TRUE(platform->CopyFile(shorter, target));
    } else {
      auto writer = platform->CreateForWriting(target);
      writer->Write("short");
      writer->Close();
    }
    EXPECT_EQ(test::ReadBytes(dir.path() / "target.12F"), "short") << (byCopy ? "copy" : "write");
  }
}

TEST(SystemPlatform, TheProgramsPathAndTheTempSettingKeepTheirBytes) {
  const auto platform = CreateSystemPlatform();
  const std::string bytes = "/tmp/\xD2\xE5\xEC\xEF";
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("TMPDIR", bytes.c_str(), 1);
  ::setenv("RPO_TEST_VALUE", bytes.c_str(), 1);
  const Text setting = platform->TempSetting();
  const Text expanded = platform->ExpandReference(u"%RPO_TEST_VALUE%");
  // The environment is restored before any expectation, so the rest of the run sees the old
  // values.
  old != nullptr ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
  ::unsetenv("RPO_TEST_VALUE");
  // Both the temp setting and the expansion of %RPO_TEST_VALUE% return Text that converts back to
  // the very bytes set.
  EXPECT_EQ(ToSystemPath(setting), bytes);
  EXPECT_EQ(ToSystemPath(expanded), bytes);
}

// --- Writes into the working folder ------------------------------------------------------------------

// Another process swapped the working copy for a link: no write goes through it to the file outside.
TEST(SystemPlatform, WritesNeverFollowALink) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  test::TempDir::WriteAt(dir.path() / "outside.txt", "outside");
  test::TempDir::WriteAt(dir.path() / "source.12F", "source");
  const fs::path link = dir.path() / "Tmp1" / "DATA.12F";
  fs::create_directories(link.parent_path());
  fs::create_symlink(dir.path() / "outside.txt", link);

  // Creating for writing at a link throws and copying onto it fails; the file outside keeps its
  // content and the link stays a link.
  EXPECT_THROW(platform->CreateForWriting(SystemText(link)), Exception);
  EXPECT_FALSE(platform->CopyFile(SystemText(dir.path() / "source.12F"), SystemText(link)));
  EXPECT_EQ(test::ReadBytes(dir.path() / "outside.txt"), "outside");
  EXPECT_TRUE(fs::is_symlink(link));

  // A dangling link is not followed to make a file either.
  fs::create_symlink(dir.path() / "made.txt", dir.path() / "Tmp1" / "NEW.12F");
  // A dangling link makes writing fail as well, and no file appears where it points.
  EXPECT_THROW(platform->CreateForWriting(SystemText(dir.path() / "Tmp1" / "NEW.12F")), Exception);
  EXPECT_FALSE(fs::exists(dir.path() / "made.txt"));
}

TEST(SystemPlatform, FoldersAndCopiesAreThisUsersOnly) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  // With umask 022, new folders and files would get 0755 and 0644, so the 0700 and 0600 checked
  // below can only come from the platform itself.
  const mode_t old = ::umask(022);
  const fs::path folder = dir.path() / "Tmp5";
  const bool made = platform->CreateDirectory(SystemText(folder));
  test::TempDir::WriteAt(dir.path() / "source.12F", "source");
  ::chmod((dir.path() / "source.12F").c_str(), 0644);
  test::TempDir::WriteAt(folder / "old copy.12F", "an old copy");
  ::chmod((folder / "old copy.12F").c_str(), 0644);
  const bool copied = platform->CopyFile(SystemText(dir.path() / "source.12F"), SystemText(folder / "copy.12F"));
  // Copying over an existing 0644 file replaces its content and also makes its mode private.
  const bool overwritten =
      platform->CopyFile(SystemText(dir.path() / "source.12F"), SystemText(folder / "old copy.12F"));
  platform->CreateForWriting(SystemText(folder / "written.12F"))->Close();
  ::umask(old);

  ASSERT_TRUE(made);
  EXPECT_EQ(ModeOf(folder), 0700u);
  ASSERT_TRUE(copied);
  EXPECT_EQ(ModeOf(folder / "copy.12F"), 0600u);
  ASSERT_TRUE(overwritten);
  EXPECT_EQ(test::ReadBytes(folder / "old copy.12F"), "source");
  EXPECT_EQ(ModeOf(folder / "old copy.12F"), 0600u);
  EXPECT_EQ(ModeOf(folder / "written.12F"), 0600u);
}

// --- The file opened: its copy, its identity, its links --------------------------------------------

TEST(SystemPlatform, TheCopyOfTheOpenedFileComesWithItsIdentity) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const Text source = dir.Write("source.12F", "records");
  ::chmod(test::NativePath(source).c_str(), 0644);
  fs::create_directories(dir.path() / "Tmp3");
  const Text copy = SystemText(dir.path() / "Tmp3" / "source.12F");

  // TakeCopy returns the identity of the file it copied, which must match IdentityOf, the inode
  // from stat and the size of 7 bytes; the copy gets mode 0600 although the source is 0644.
  const auto identity = platform->TakeCopy(source, copy);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(*identity, platform->IdentityOf(source));
  struct stat st {};
  ASSERT_EQ(::stat(test::NativePath(source).c_str(), &st), 0);
  EXPECT_EQ(identity->file, st.st_ino);
  EXPECT_EQ(identity->size, 7u);
  EXPECT_EQ(test::ReadBytes(copy), "records");
  EXPECT_EQ(ModeOf(test::NativePath(copy)), 0600u);
}

// A link put where the opened file was found: the copy is never taken through it.
TEST(SystemPlatform, TheCopyIsNeverTakenThroughALinkAtTheName) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const Text secret = dir.Write("private.12F", "someone else's");
  fs::create_symlink(test::NativePath(secret), dir.path() / "source.12F");
  // The name holds a link, so no copy is taken and no copy file is made.
  EXPECT_EQ(platform->TakeCopy(SystemText(dir.path() / "source.12F"), dir.Path("copy.12F")), std::nullopt);
  EXPECT_FALSE(fs::exists(dir.path() / "copy.12F"));
}

TEST(SystemPlatform, AnIdentityTellsWhatTheNameHoldsNow) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const Text file = dir.Write("DATA.12F", "one");
  const FileIdentity first = platform->IdentityOf(file);
  EXPECT_TRUE(first.exists);
  // Two looks at an unchanged file give equal identities.
  EXPECT_EQ(platform->IdentityOf(file), first);

  // A link is a file of its own, never the one it leads to.
  fs::create_symlink(test::NativePath(file), dir.path() / "link.12F");
  const FileIdentity link = platform->IdentityOf(SystemText(dir.path() / "link.12F"));
  EXPECT_TRUE(link.exists);
  // A link's identity differs from that of its target.
  EXPECT_NE(link, first);

  // Written again with as many bytes: the time of the change tells.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  test::TempDir::WriteAt(test::NativePath(file), "two");
  // The same 3-byte size written 20 ms later still gives a different identity.
  EXPECT_NE(platform->IdentityOf(file), first);

  EXPECT_FALSE(platform->IdentityOf(dir.Path("missing.12F")).exists);
  // A missing name, and a name below a regular file, both report that nothing exists.
  EXPECT_FALSE(platform->IdentityOf(SystemText(test::NativePath(file) / "below a file")).exists);
}

TEST(SystemPlatform, OnlyWhatThisUserOwnsIsMadePrivateAndNoLinkIsFollowed) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const Text file = dir.Write("unpacked/DATA.12F", "x");
  const Text outside = dir.Write("outside.txt", "y");
  ::chmod(test::NativePath(file).c_str(), 0644);
  ::chmod(test::NativePath(outside).c_str(), 0644);
  ::chmod((dir.path() / "unpacked").c_str(), 0755);
  fs::create_symlink(test::NativePath(outside), dir.path() / "unpacked" / "link");

  // The file becomes 0600 and the folder, with true passed, 0700; made private through the link,
  // the file outside keeps 0644.
  platform->MakePrivate(file, false);
  platform->MakePrivate(SystemText(dir.path() / "unpacked"), true);
  platform->MakePrivate(SystemText(dir.path() / "unpacked" / "link"), false);
  EXPECT_EQ(ModeOf(test::NativePath(file)), 0600u);
  EXPECT_EQ(ModeOf(dir.path() / "unpacked"), 0700u);
  EXPECT_EQ(ModeOf(test::NativePath(outside)), 0644u);
}

// Bytes of a name that are not UTF-8 are shown in the ANSI code page; the path itself keeps them.
TEST(SystemPlatform, ANameThatIsNotUtf8IsShownInTheAnsiCodePage) {
  const auto platform = CreateSystemPlatform();
  const Text path = FromSystemPath("/home/\xd0\xbf\xd0\xbe\xd1\x87\xd1\x82\xd0\xb0/\xC4\xE0\xED\xED\xFB\xE5 1.12F");
  EXPECT_EQ(platform->ShownPath(path), u"/home/почта/Данные 1.12F");
  EXPECT_EQ(ToSystemPath(path), "/home/\xd0\xbf\xd0\xbe\xd1\x87\xd1\x82\xd0\xb0/\xC4\xE0\xED\xED\xFB\xE5 1.12F");
  EXPECT_EQ(platform->ShownPath(u"/tmp/DATA.12F"), u"/tmp/DATA.12F");
}

TEST(SystemPlatform, ACopyOntoItselfEmptiesNothing) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const Text file = dir.Write("DATA.12F", "content");
  EXPECT_FALSE(platform->CopyFile(file, file));
  EXPECT_EQ(test::ReadBytes(file), "content");
}

// --- Working folders and their locks -----------------------------------------------------------------

TEST(SystemPlatform, OnlyThisUsersOwnFolderIsClaimed) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const fs::path own = dir.path() / "Tmp1";
  fs::create_directories(own / "inside");
  ::chmod(own.c_str(), 0755);
  test::TempDir::WriteAt(dir.path() / "Tmp2", "a file");
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "Tmp3");

  // This user's own folder is claimed and tightened to 0700 with its content kept; a regular file
  // and a missing name are NotAFolder, and a link to a folder is Foreign.
  EXPECT_EQ(platform->ClaimDirectory(SystemText(own)), FolderClaim::Own);
  EXPECT_EQ(ModeOf(own), 0700u);
  EXPECT_TRUE(fs::is_directory(own / "inside"));
  EXPECT_EQ(platform->ClaimDirectory(SystemText(dir.path() / "Tmp2")), FolderClaim::NotAFolder);
  EXPECT_EQ(platform->ClaimDirectory(SystemText(dir.path() / "Tmp3")), FolderClaim::Foreign);
  EXPECT_EQ(platform->ClaimDirectory(SystemText(dir.path() / "Tmp4")), FolderClaim::NotAFolder);

  std::string why;
  const auto nobody = test::Nobody(why);
  // The rest of the test needs a second user to own a folder.
  if (!nobody) GTEST_SKIP() << "another user's folder: " << why;
  const fs::path theirs = dir.path() / "Tmp5";
  fs::create_directories(theirs);
  ASSERT_EQ(::chown(theirs.c_str(), nobody->uid, nobody->gid), 0);
  ::chmod(theirs.c_str(), 0777);
  EXPECT_EQ(platform->ClaimDirectory(SystemText(theirs)), FolderClaim::Foreign);
  // Another user's folder is Foreign even when anyone may write to it, and its mode stays 0777.
  EXPECT_EQ(ModeOf(theirs), 0777u);
}

TEST(SystemPlatform, AFolderThatIsALinkIsNotListedThrough) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  test::TempDir::WriteAt(dir.path() / "elsewhere" / "file", "x");
  fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "Tmp3");
  // Listing through a folder link fails, while the real folder lists.
  EXPECT_FALSE(platform->ListDirectory(SystemText(dir.path() / "Tmp3")).has_value());
  EXPECT_TRUE(platform->ListDirectory(SystemText(dir.path() / "elsewhere")).has_value());
}

// A lock file planted as a link (in a shared Temp folder) is never taken, and never made or locked
// where it leads.
TEST(SystemPlatform, ALockFileThatIsALinkIsNotTaken) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  test::TempDir::WriteAt(dir.path() / "victim", "victim");
  fs::create_symlink(dir.path() / "victim", dir.path() / "Tmp1.lock");
  fs::create_symlink(dir.path() / "made by the lock", dir.path() / "Tmp2.lock");

  // A link to an existing file and a dangling link are both refused as lock files.
  EXPECT_EQ(platform->TryLock(SystemText(dir.path() / "Tmp1.lock")), nullptr);
  EXPECT_EQ(platform->TryLock(SystemText(dir.path() / "Tmp2.lock")), nullptr);
  // The dangling link's target is not created.
  EXPECT_FALSE(fs::exists(dir.path() / "made by the lock"));
  const posix::Descriptor victim(::open((dir.path() / "victim").c_str(), O_RDONLY | O_CLOEXEC));
  // The file behind the first link can still be locked exclusively at once, so no lock was taken
  // on it; its content is unchanged.
  EXPECT_EQ(::flock(victim.get(), LOCK_EX | LOCK_NB), 0) << "the file behind the link is locked";
  EXPECT_EQ(test::ReadBytes(dir.path() / "victim"), "victim");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "Tmp1.lock"));
}

TEST(SystemPlatform, AnotherUsersLockFileIsNotTaken) {
  std::string why;
  const auto nobody = test::Nobody(why);
  if (!nobody) GTEST_SKIP() << why;
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  test::TempDir::WriteAt(dir.path() / "Tmp1.lock", "");
  ASSERT_EQ(::chown((dir.path() / "Tmp1.lock").c_str(), nobody->uid, nobody->gid), 0);
  ::chmod((dir.path() / "Tmp1.lock").c_str(), 0666);
  // A lock file owned by another user is not taken even when anyone may write to it, and it is
  // left in place.
  EXPECT_EQ(platform->TryLock(SystemText(dir.path() / "Tmp1.lock")), nullptr);
  EXPECT_TRUE(fs::exists(dir.path() / "Tmp1.lock"));
}

// --- Full paths --------------------------------------------------------------------------------------

TEST(SystemPlatform, AbsolutePathJoinsARelativePathToTheCurrentFolderWithoutResolvingLinks) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir;
  const fs::path current = dir.path() / "\xD2\xE5\xEA\xF3\xF9\xE0\xFF";  // cp1251, not UTF-8
  fs::create_directories(current);
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directory_symlink(dir.path() / "elsewhere", current / "link");
  const fs::path before = fs::current_path();
  fs::current_path(current);
  const Text here = SystemText(current);

  struct Case {
    Text given;
    Text expected;
  };
  // Empty stays empty and an absolute path is kept as it is. A relative path is joined to the
  // current folder as text: "./" is dropped, "." gives the folder itself, ".." and the link are
  // kept unresolved, and a name beginning with "-" is joined like any other.
  const Case cases[] = {
      {u"", u""},
      {u"/abs/olute/DATA.12F", u"/abs/olute/DATA.12F"},
      {u"DATA.12F", here + u"/DATA.12F"},
      {u"Tmp/\xDCC4.12F", here + u"/Tmp/\xDCC4.12F"},
      {u"./DATA.12F", here + u"/DATA.12F"},
      {u".", here},
      {u"../up/DATA.12F", here + u"/../up/DATA.12F"},
      {u"link/DATA.12F", here + u"/link/DATA.12F"},
      {u"-h.13F", here + u"/-h.13F"},
  };
  std::vector<Text> results;
  // All results are taken before the current folder is restored, and the expectations come after
  // it, so no failure can leave the process in the test folder.
  for (const Case& c : cases) results.push_back(platform->AbsolutePath(c.given));
  fs::current_path(before);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(results[i], cases[i].expected) << ToUtf8(cases[i].given);
}

}  // namespace
}  // namespace rpo
