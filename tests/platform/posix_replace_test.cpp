// The save's replacement of the source on POSIX systems: links, hard links, owners, modes, long paths,
// other users' files, and the temporary files a killed save leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/posix_support.h"
#include "platform/system_path.h"
#include "support/other_user.h"
#include "support/test_support.h"

namespace rpo {
namespace {

namespace fs = std::filesystem;

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

mode_t ModeOf(const fs::path& path) { return StatOf(path).st_mode & 07777; }

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Replace : public testing::Test {
 protected:
  Text Fresh(const std::string& bytes = "new content") { return dir.Write("work/fresh.12F", bytes); }
  bool ReplaceWith(const std::string& bytes, const fs::path& target) {
    return platform->ReplaceFile(Fresh(bytes), FromSystemPath(target.string())).has_value();
  }

  std::unique_ptr<Platform> platform = CreateSystemPlatform();
  test::TempDir dir{"rpo replace"};
  fs::path source = dir.path() / "source";
  fs::path real = dir.path() / "real";
  void SetUp() override {
    fs::create_directories(source);
    fs::create_directories(real);
  }
};

// A source named through links is followed once, to the file at the end of them, which the save then
// replaces: the links stay.
struct LinkCase {
  const char* name;
  // Makes the links from `link` on; returns the file they finally lead to.
  std::function<fs::path(const fs::path& link, const fs::path& real)> make;
  bool targetExists = true;
};

const LinkCase kLinks[] = {
    {"AbsoluteLink",
     [](const fs::path& link, const fs::path& realFolder) {
       fs::create_symlink(realFolder / "DATA.12F", link);
       return realFolder / "DATA.12F";
     }},
    {"RelativeLinkIntoAnotherFolder",
     [](const fs::path& link, const fs::path&) {
       fs::create_symlink("../real/DATA.12F", link);
       return link.parent_path().parent_path() / "real" / "DATA.12F";
     }},
    {"ChainOfLinks",
     [](const fs::path& link, const fs::path& realFolder) {
       fs::create_symlink("DATA.12F", realFolder / "middle.12F");
       fs::create_symlink(realFolder / "middle.12F", link);
       return realFolder / "DATA.12F";
     }},
    {"LinkThroughALinkedFolder",
     [](const fs::path& link, const fs::path& realFolder) {
       fs::create_directory_symlink(realFolder, link.parent_path() / "folder link");
       fs::create_symlink("folder link/DATA.12F", link);
       return realFolder / "DATA.12F";
     }},
    {"DanglingLinkNamesTheFileToMake",
     [](const fs::path& link, const fs::path& realFolder) {
       fs::create_symlink(realFolder / "DATA.12F", link);
       return realFolder / "DATA.12F";
     },
     false},
};

class ReplaceThroughLinks : public Replace, public testing::WithParamInterface<LinkCase> {};

TEST_P(ReplaceThroughLinks, TheFileAtTheEndGetsTheContentAndTheLinkStays) {
  const fs::path link = source / "DATA.12F";
  const fs::path file = GetParam().make(link, real);
  if (GetParam().targetExists) test::TempDir::WriteAt(file, "old");
  const fs::path linkTarget = fs::read_symlink(link);

  const Text final = platform->FinalPath(FromSystemPath(link.string()));
  EXPECT_EQ(final, FromSystemPath((fs::canonical(file.parent_path()) / file.filename()).string()));
  ASSERT_TRUE(platform->ReplaceFile(Fresh("new"), final));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), linkTarget);
  EXPECT_EQ(test::ReadBytes(file), "new");
  EXPECT_EQ(test::ReadBytes(link), "new");
}

INSTANTIATE_TEST_SUITE_P(Links, ReplaceThroughLinks, testing::ValuesIn(kLinks),
                         [](const testing::TestParamInfo<LinkCase>& p) { return std::string(p.param.name); });

TEST_F(Replace, ALoopOfLinksLeadsNowhere) {
  fs::create_symlink("b.12F", source / "a.12F");
  fs::create_symlink("a.12F", source / "b.12F");
  EXPECT_EQ(platform->FinalPath(FromSystemPath((source / "a.12F").string())), u"");
  EXPECT_EQ(platform->FinalPath(FromSystemPath((source / "missing folder" / "a.12F").string())), u"");
}

// A link put where the opened file was is replaced like any file: what it leads to is never written.
TEST_F(Replace, ALinkAtTheNameIsReplacedNotFollowed) {
  const fs::path victim = real / "private.12F";
  test::TempDir::WriteAt(victim, "someone else's");
  ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
  const fs::path target = source / "DATA.12F";
  fs::create_symlink(victim, target);

  const mode_t mask = ::umask(022);
  const auto saved = platform->ReplaceFile(Fresh("new"), FromSystemPath(target.string()));
  ::umask(mask);
  ASSERT_TRUE(saved.has_value());
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(test::ReadBytes(target), "new");
  EXPECT_EQ(ModeOf(target), 0644u) << "what any new file gets";
  EXPECT_EQ(test::ReadBytes(victim), "someone else's");
  EXPECT_EQ(ModeOf(victim), 0600u);
}

// The identity of the new file is what the name holds afterwards, and differs from the old file's.
TEST_F(Replace, TheNewFilesIdentityIsReturned) {
  const fs::path target = source / "DATA.12F";
  test::TempDir::WriteAt(target, "old");
  const Text name = FromSystemPath(target.string());
  const FileIdentity old = platform->IdentityOf(name);
  const auto saved = platform->ReplaceFile(Fresh("new content"), name);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, platform->IdentityOf(name));
  EXPECT_NE(*saved, old);
  EXPECT_EQ(saved->size, 11u);
  EXPECT_EQ(saved->file, StatOf(target).st_ino);
}

// Never written in place, so that no kill can tear it: the named file is a new one, and another name of
// the old file keeps the old content.
TEST_F(Replace, AHardLinkedFileIsReplacedAndItsOtherNameKeepsTheOldContent) {
  const fs::path first = source / "DATA.12F";
  const fs::path second = real / "same file.12F";
  test::TempDir::WriteAt(first, "old content, longer than the new one");
  ASSERT_EQ(::chmod(first.c_str(), 0640), 0);
  fs::create_hard_link(first, second);
  const ino_t inode = StatOf(first).st_ino;

  ASSERT_TRUE(ReplaceWith("new", first));
  EXPECT_EQ(test::ReadBytes(first), "new");
  EXPECT_EQ(test::ReadBytes(second), "old content, longer than the new one");
  EXPECT_NE(StatOf(first).st_ino, inode);
  EXPECT_EQ(StatOf(second).st_nlink, 1u);
  EXPECT_EQ(ModeOf(first), 0640u);
  EXPECT_EQ(Names(source), std::vector<std::string>{"DATA.12F"});
}

// An access list in the form the system keeps it in the extended attribute "system.posix_acl_access".
struct AclEntry {
  uint16_t tag;  // 1 owner, 2 a user, 4 group, 8 a group, 16 mask, 32 others
  uint16_t permissions;
  uint32_t id;
};
std::string AclBytes(const std::vector<AclEntry>& entries) {
  std::string bytes{2, 0, 0, 0};
  for (const AclEntry& e : entries) {
    for (const uint32_t v : {uint32_t{e.tag}, uint32_t{e.permissions}}) bytes += {char(v & 0xFF), char(v >> 8)};
    for (int shift = 0; shift < 32; shift += 8) bytes += char((e.id >> shift) & 0xFF);
  }
  return bytes;
}
constexpr uint32_t kNoId = 0xFFFFFFFF;

std::optional<std::string> Attribute(const fs::path& path, const char* name) {
  std::string value(4096, '\0');
  const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
  if (n < 0) return std::nullopt;
  value.resize(static_cast<size_t>(n));
  return value;
}

class ReplaceKeepsAttributes : public Replace {
 protected:
  void SetUp() override {
    Replace::SetUp();
    const fs::path probe = source / "probe";
    test::TempDir::WriteAt(probe, "");
    const std::string acl = AclBytes({{1, 6, kNoId}, {4, 4, kNoId}, {32, 0, kNoId}});
    if (::setxattr(probe.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) != 0) {
      GTEST_SKIP() << "the file system of the temporary folder keeps no access lists or user attributes";
    }
    fs::remove(probe);
  }
};

// 0640 and read-write for one more user: the group's bits are the list's mask. A save that set the mode
// after the list, or dropped the list, gave the group write and took the user's access away.
TEST_F(ReplaceKeepsAttributes, AnAccessListAndUserAttributesComeAlong) {
  const fs::path target = source / "DATA.12F";
  test::TempDir::WriteAt(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const std::string acl = AclBytes({{1, 6, kNoId}, {2, 6, 4242}, {4, 4, kNoId}, {16, 6, kNoId}, {32, 0, kNoId}});
  ASSERT_EQ(::setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
  ASSERT_EQ(::setxattr(target.c_str(), "user.origin", "post office 101000", 18, 0), 0);
  ASSERT_EQ(ModeOf(target), 0660u);

  ASSERT_TRUE(ReplaceWith("new", target));
  EXPECT_EQ(test::ReadBytes(target), "new");
  EXPECT_EQ(Attribute(target, "system.posix_acl_access"), acl);
  EXPECT_EQ(Attribute(target, "user.origin"), "post office 101000");
  EXPECT_EQ(ModeOf(target), 0660u);
}

// A folder whose default list the old file never got: the new file does not get it either.
TEST_F(ReplaceKeepsAttributes, NothingIsAddedThatTheOldFileLacked) {
  const fs::path target = source / "DATA.12F";
  test::TempDir::WriteAt(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  const std::string inherited = AclBytes({{1, 7, kNoId}, {2, 7, 4242}, {4, 5, kNoId}, {16, 7, kNoId}, {32, 5, kNoId}});
  ASSERT_EQ(::setxattr(source.c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0), 0);

  ASSERT_TRUE(ReplaceWith("new", target));
  EXPECT_EQ(test::ReadBytes(target), "new");
  EXPECT_EQ(Attribute(target, "system.posix_acl_access"), std::nullopt);
  EXPECT_EQ(ModeOf(target), 0600u);
}

TEST_F(Replace, ModeIsKeptAndNothingIsLeftBeside) {
  const fs::path target = source / "DATA.12F";
  test::TempDir::WriteAt(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0751), 0);
  ASSERT_TRUE(ReplaceWith("new", target));
  EXPECT_EQ(test::ReadBytes(target), "new");
  EXPECT_EQ(ModeOf(target), 0751u);
  EXPECT_EQ(Names(source), std::vector<std::string>{"DATA.12F"});
}

TEST_F(Replace, AnotherUsersFileKeepsItsOwnerGroupAndMode) {
  std::string why;
  const auto nobody = test::Nobody(why);
  if (!nobody) GTEST_SKIP() << why;
  const fs::path target = source / "DATA.12F";
  test::TempDir::WriteAt(target, "old");
  ASSERT_EQ(::chown(target.c_str(), nobody->uid, nobody->gid), 0);
  ASSERT_EQ(::chmod(target.c_str(), 02640), 0);

  ASSERT_TRUE(ReplaceWith("new", target));
  EXPECT_EQ(test::ReadBytes(target), "new");
  const struct stat st = StatOf(target);
  EXPECT_EQ(st.st_uid, nobody->uid);
  EXPECT_EQ(st.st_gid, nobody->gid);
  EXPECT_EQ(st.st_mode & 07777, 02640u);
}

// Another user runs the save: a file of root's that this user may not write stays as it is, although
// the folder lets the user make and rename files; a file the user may write is replaced.
TEST_F(Replace, AFileThisUserMayNotWriteIsRefusedLikeWindowsCopy) {
  std::string why;
  const auto nobody = test::Nobody(why);
  if (!nobody) GTEST_SKIP() << why;
  const std::string probe = test::RunnableCopy(RPOVIEW_PLATFORM_PROBE, dir.path() / "bin");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(source.c_str(), 0777), 0);
  const fs::path fresh = test::NativePath(Fresh("new"));
  ASSERT_EQ(::chmod(fresh.parent_path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(fresh.c_str(), 0644), 0);
  const fs::path roots = source / "root's.12F";
  const fs::path own = source / "own.12F";
  test::TempDir::WriteAt(roots, "old");
  test::TempDir::WriteAt(own, "old");
  ASSERT_EQ(::chmod(roots.c_str(), 0644), 0);
  ASSERT_EQ(::chown(own.c_str(), nobody->uid, nobody->gid), 0);

  const auto refused = test::RunAs(*nobody, {probe, "replace", fresh.string(), roots.string()}, why);
  if (!refused) GTEST_SKIP() << why;
  EXPECT_EQ(*refused, 11);
  EXPECT_EQ(test::ReadBytes(roots), "old");
  EXPECT_EQ(StatOf(roots).st_uid, 0u);

  EXPECT_EQ(test::RunAs(*nobody, {probe, "replace", fresh.string(), own.string()}, why), 10);
  EXPECT_EQ(test::ReadBytes(own), "new");
  EXPECT_EQ(Names(source), (std::vector<std::string>{"own.12F", "root's.12F"}));
}

TEST_F(Replace, AWritableFileInAFolderThisUserMayNotWriteIsRefused) {
  std::string why;
  const auto nobody = test::Nobody(why);
  if (!nobody) GTEST_SKIP() << why;
  const std::string probe = test::RunnableCopy(RPOVIEW_PLATFORM_PROBE, dir.path() / "bin");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(source.c_str(), 0755), 0);
  const fs::path fresh = test::NativePath(Fresh("new"));
  ASSERT_EQ(::chmod(fresh.parent_path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(fresh.c_str(), 0644), 0);
  const fs::path target = source / "DATA.12F";
  test::TempDir::WriteAt(target, "old");
  ASSERT_EQ(::chown(target.c_str(), nobody->uid, nobody->gid), 0);

  const auto code = test::RunAs(*nobody, {probe, "replace", fresh.string(), target.string()}, why);
  if (!code) GTEST_SKIP() << why;
  EXPECT_EQ(*code, 11);
  EXPECT_EQ(test::ReadBytes(target), "old");
}

// The source was deleted from outside while the program ran: the save makes it again as any new file.
TEST_F(Replace, AMissingSourceIsMadeWithTheModeOfANewFile) {
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    const fs::path target = source / ("DATA" + std::to_string(mask) + ".12F");
    const mode_t old = ::umask(mask);
    const bool replaced = ReplaceWith("new", target);
    ::umask(old);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(test::ReadBytes(target), "new");
    EXPECT_EQ(ModeOf(target), 0666u & ~mask);
  }
}

// A path as long as the system opens at all (4096 bytes with the terminating null).
TEST_F(Replace, ASourceWithAPathOf4085CharactersIsSaved) {
  fs::path folder = dir.path();
  const std::string name = "DATA.12F";
  const size_t wanted = 4085 - name.size() - 1;
  while (folder.string().size() < wanted) {
    const size_t left = wanted - folder.string().size() - 1;
    folder /= std::string(std::min<size_t>(left, 200), 'd');
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << folder.string().size();
  }
  const fs::path target = folder / name;
  ASSERT_EQ(target.string().size(), 4085u);
  test::TempDir::WriteAt(target, "old");

  ASSERT_TRUE(ReplaceWith("new", target));
  EXPECT_EQ(test::ReadBytes(target), "new");
  EXPECT_EQ(Names(folder), std::vector<std::string>{name});
}

TEST_F(Replace, NamedTemporaryFileWhereTheSystemHasNoUnnamedOne) {
  const fs::path target = source / "DATA.12F";
  test::TempDir::WriteAt(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(
      posix::ReplaceFileAt(test::NativePath(Fresh("new")).string(), target.string(), posix::TemporaryKind::Named));
  EXPECT_EQ(test::ReadBytes(target), "new");
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(Names(source), std::vector<std::string>{"DATA.12F"});
}

// What a killed save leaves is removed by the next save in that folder; what a running save holds, and
// what is not a file of this user's, stays.
TEST_F(Replace, StaleTemporaryFilesGoAndOnesInUseStay) {
  const fs::path target = source / "DATA.12F";
  test::TempDir::WriteAt(target, "old");
  test::TempDir::WriteAt(source / ".rpoview-save-Ab3dE9", std::string(1000, 'x'));
  test::TempDir::WriteAt(source / ".rpoview-save-busy00", "held");
  test::TempDir::WriteAt(source / ".rpoview-other", "not ours");
  test::TempDir::WriteAt(real / "outside.txt", "outside");
  fs::create_symlink(real / "outside.txt", source / ".rpoview-save-link00");
  // A save in another process holds its file locked.
  const posix::Descriptor held(::open((source / ".rpoview-save-busy00").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);

  ASSERT_TRUE(ReplaceWith("new", target));
  EXPECT_EQ(test::ReadBytes(target), "new");
  EXPECT_EQ(Names(source),
            (std::vector<std::string>{".rpoview-other", ".rpoview-save-busy00", ".rpoview-save-link00", "DATA.12F"}));
  EXPECT_EQ(test::ReadBytes(real / "outside.txt"), "outside");
}

TEST_F(Replace, AnotherUsersStaleTemporaryFileStays) {
  std::string why;
  const auto nobody = test::Nobody(why);
  if (!nobody) GTEST_SKIP() << why;
  const fs::path theirs = source / ".rpoview-save-theirs";
  test::TempDir::WriteAt(theirs, "theirs");
  ASSERT_EQ(::chown(theirs.c_str(), nobody->uid, nobody->gid), 0);
  ASSERT_TRUE(ReplaceWith("new", source / "DATA.12F"));
  EXPECT_TRUE(fs::exists(theirs));
}

// Killed at random moments of its work, a save leaves the old or the new file whole, also where the file
// has another hard link (which keeps the content it had); a temporary file it leaves is gone after the
// next save.
class KilledSave : public Replace, public testing::WithParamInterface<bool> {};

TEST_P(KilledSave, LeavesTheOldOrTheNewFileAndNothingBehindTheNextSave) {
  const bool hardLinked = GetParam();
  const fs::path target = source / "DATA.12F";
  const std::string first(8 << 20, 'a');
  const std::string second(8 << 20, 'b');
  test::TempDir::WriteAt(target, first);
  if (hardLinked) fs::create_hard_link(target, real / "other name.12F");
  const std::string one = test::NativePath(dir.Write("work/one.12F", first)).string();
  const std::string two = test::NativePath(dir.Write("work/two.12F", second)).string();

  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (unsigned i = 0;; ++i) {
        if (!posix::ReplaceFileAt(i % 2 == 0 ? two : one, target.string(),
                                  round % 2 == 0 ? posix::TemporaryKind::Unnamed : posix::TemporaryKind::Named)) {
          ::_exit(1);
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 120));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself";
    const std::string now = test::ReadBytes(target);
    ASSERT_TRUE(now == first || now == second) << "a torn source of " << now.size() << " bytes";
    if (hardLinked) {
      ASSERT_EQ(test::ReadBytes(real / "other name.12F"), first) << "the other name was written";
    }
  }
  ASSERT_TRUE(ReplaceWith("last", target));
  EXPECT_EQ(Names(source), std::vector<std::string>{"DATA.12F"});
}

INSTANTIATE_TEST_SUITE_P(Save, KilledSave, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "HardLinkedFile" : "File"; });

// Targets that are no regular file, or read-only: nothing changes, and nothing waits.
TEST_F(Replace, WhatIsNoWritableRegularFileIsRefused) {
  const fs::path folder = source / "a folder.12F";
  fs::create_directories(folder / "inside");
  EXPECT_FALSE(ReplaceWith("new", folder));
  EXPECT_TRUE(fs::is_directory(folder / "inside"));

  const fs::path fifo = source / "fifo.12F";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_FALSE(ReplaceWith("new", fifo));
  EXPECT_TRUE(fs::is_fifo(fifo));

  const fs::path readOnly = source / "read-only.12F";
  test::TempDir::WriteAt(readOnly, "old");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  EXPECT_FALSE(ReplaceWith("new", readOnly));
  EXPECT_EQ(test::ReadBytes(readOnly), "old");
  EXPECT_EQ(ModeOf(readOnly), 0444u);

  EXPECT_EQ(Names(source), (std::vector<std::string>{"a folder.12F", "fifo.12F", "read-only.12F"}));
}

}  // namespace
}  // namespace rpo
