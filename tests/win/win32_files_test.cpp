// Files and folders through the Win32 backend, with names in Cyrillic and blanks.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/exception.h"
#include "platform/platform.h"
#include "win_test_support.h"
#include "work/delete_folder.h"

namespace rpo {
namespace {

using test::AttributesOf;
using test::ReadAll;
using test::Under;
using test::WriteBytes;

class Win32Files : public testing::Test {
 protected:
  std::unique_ptr<Platform> platform = CreateSystemPlatform();
  test::TempDir dir{"rpo win files"};
};

// The message must begin with the exact prefix naming the full path in quotes; whatever follows is
// the system's reason, required to be one non-empty line with no trailing blank.
TEST_F(Win32Files, OpeningAMissingFileNamesTheFileAndTheSystemsReason) {
  const Text path = Under(dir, u"нет такого.12F");
  try {
    platform->OpenForReading(path);
    FAIL() << "no error";
  } catch (const Exception& e) {
    // For a path P the prefix reads: Cannot open file "P". followed by one blank, and the reason
    // starts right after that blank.
    const Text prefix = u"Cannot open file \"" + path + u"\". ";
    ASSERT_EQ(e.Message().substr(0, prefix.size()), prefix) << e.what();
    const Text reason = e.Message().substr(prefix.size());
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(reason.find_first_of(u"\r\n"), Text::npos) << e.what();
    EXPECT_NE(reason.back(), u' ') << e.what();
  }
}

// A reader's share mode must refuse a second writer with a sharing violation but let another
// reader open the same file.
TEST_F(Win32Files, AFileOpenForReadingKeepsWritersOutButNotReaders) {
  const Text path = Under(dir, u"Файл с данными.12F");
  WriteBytes(path, "abc|def\r\n");
  const auto reader = platform->OpenForReading(path);
  // Nine bytes: the seven of "abc|def" and the CR and LF.
  EXPECT_EQ(reader->Size(), 9u);

  // The writer offers both read and write sharing itself, so a refusal can only come from the
  // reader's share mode.
  HANDLE writer =
      ::CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // Closes the handle only if the expectation above failed, so the file is not held open for the
  // rest of the test.
  if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
  EXPECT_EQ(ReadAll(path), "abc|def\r\n");  // another reader gets in

  char buffer[16];
  // The 16-byte buffer exceeds the nine bytes, so one Read returns the whole file and the next
  // returns 0 at the end of the file.
  EXPECT_EQ(reader->Read(buffer, sizeof buffer), 9u);
  EXPECT_EQ(std::string(buffer, 9), "abc|def\r\n");
  EXPECT_EQ(reader->Read(buffer, sizeof buffer), 0u);
}

// Creating for writing cuts an existing, longer file to nothing, and the result holds exactly the
// bytes written, with no change to line ends or to bytes above 127.
TEST_F(Win32Files, AWrittenFileHoldsExactlyTheBytes) {
  const Text path = Under(dir, u"Новый файл.12F");
  WriteBytes(path, "old content that is longer");
  auto writer = platform->CreateForWriting(path);
  writer->Write("N|ID\r\n");
  // The length 4 is passed explicitly so the bytes go in exactly as given; 6 bytes plus 4 bytes
  // make the 10 checked below.
  writer->Write(std::string("\xCF\xF0\r\n", 4));
  writer->Close();
  EXPECT_EQ(ReadAll(path), std::string("N|ID\r\n\xCF\xF0\r\n", 10));
}

// CreateForWriting makes no missing folder on the way; it throws, and its message starts with the
// quoted path.
TEST_F(Win32Files, CreatingAFileInAMissingFolderNamesTheFile) {
  const Text path = Under(dir, u"нет папки\\файл.12F");
  try {
    platform->CreateForWriting(path);
    FAIL() << "no error";
  } catch (const Exception& e) {
    // rfind from position 0 returns 0 only when the message starts with the prefix.
    EXPECT_EQ(e.Message().rfind(u"Cannot create file \"" + path + u"\". ", 0), 0u) << e.what();
  }
}

// CopyFile overwrites an existing target and returns true, but returns false and leaves the target
// alone when the target is read-only or the source is missing.
TEST_F(Win32Files, CopyOverwritesButNotAReadOnlyTarget) {
  const Text from = Under(dir, u"исходный.12F");
  const Text to = Under(dir, u"копия файла.12F");
  WriteBytes(from, "new");
  WriteBytes(to, "old old");
  EXPECT_TRUE(platform->CopyFile(from, to));
  EXPECT_EQ(ReadAll(to), "new");

  // The source changes first, so an unchanged target proves that the copy did not happen.
  WriteBytes(from, "newer");
  ::SetFileAttributesW(Wide(to), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(platform->CopyFile(from, to));
  EXPECT_EQ(ReadAll(to), "new");
  ::SetFileAttributesW(Wide(to), FILE_ATTRIBUTE_NORMAL);

  // The read-only mark was cleared just above, so this false can only come from the missing
  // source.
  EXPECT_FALSE(platform->CopyFile(Under(dir, u"нет.12F"), to));
}

// The target gets the new content and keeps its hidden mark, its folder holds nothing but the
// target afterwards, and the fresh file stays where it was with its content.
TEST_F(Win32Files, ReplaceSwapsTheContentKeepsTheMarksAndLeavesNoTemporaryFile) {
  // Neither folder is created first; WriteBytes is relied on to make the folders on its path.
  const Text fresh = Under(dir, u"work\\новый.12F");
  const Text target = Under(dir, u"Папка источника\\Источник.12F");
  WriteBytes(fresh, "new content");
  WriteBytes(target, "old");
  ::SetFileAttributesW(Wide(target), FILE_ATTRIBUTE_HIDDEN);

  EXPECT_TRUE(platform->ReplaceFile(fresh, target));
  EXPECT_EQ(ReadAll(target), "new content");
  EXPECT_NE(AttributesOf(target) & FILE_ATTRIBUTE_HIDDEN, 0u);
  // One entry in the target's folder: no temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(test::Native(Under(dir, u"Папка источника"))),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_EQ(ReadAll(fresh), "new content");
}

// With a read-only target, ReplaceFile returns no value, and the target keeps its content and its
// mark.
TEST_F(Win32Files, ReplaceRefusesAReadOnlyTargetAndLeavesItWhole) {
  const Text fresh = Under(dir, u"новый.12F");
  const Text target = Under(dir, u"Только чтение.12F");
  WriteBytes(fresh, "new");
  WriteBytes(target, "old");
  ::SetFileAttributesW(Wide(target), FILE_ATTRIBUTE_READONLY);

  EXPECT_FALSE(platform->ReplaceFile(fresh, target));
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_NE(AttributesOf(target) & FILE_ATTRIBUTE_READONLY, 0u);
  // Two entries, the fresh file and the target, so the failed replace left nothing behind; the
  // mark is cleared afterwards so the temporary folder can be removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
  ::SetFileAttributesW(Wide(target), FILE_ATTRIBUTE_NORMAL);
}

// CreateDirectory returns true only when it makes the folder: it returns false when the folder
// exists or its parent is missing, and each existence check rejects the other kind of entry.
TEST_F(Win32Files, ExistenceTellsFilesFromFolders) {
  const Text file = Under(dir, u"файл");
  const Text folder = Under(dir, u"папка");
  WriteBytes(file, "x");
  EXPECT_TRUE(platform->CreateDirectory(folder));
  EXPECT_FALSE(platform->CreateDirectory(folder));
  EXPECT_FALSE(platform->CreateDirectory(Under(dir, u"нет\\вложенной")));

  EXPECT_TRUE(platform->FileExists(file));
  EXPECT_FALSE(platform->DirectoryExists(file));
  EXPECT_TRUE(platform->DirectoryExists(folder));
  EXPECT_FALSE(platform->FileExists(folder));
  EXPECT_FALSE(platform->FileExists(Under(dir, u"нет")));
  // An empty path is not a folder.
  EXPECT_FALSE(platform->DirectoryExists(Text()));
}

// Devices have file attributes too; only a file on a disk is a file here.
TEST_F(Win32Files, OnlyAFileOnADiskIsAFile) {
  // A folder whose name looks like a record file's.
  const Text folder = Under(dir, u"Папка.12F");
  ASSERT_TRUE(platform->CreateDirectory(folder));
  // Bare device names, a device name inside the test folder, and a folder: each must fail every
  // file operation.
  for (const Text& path : {Text(u"NUL"), Text(u"CON"), Under(dir, u"NUL"), folder}) {
    SCOPED_TRACE(ToUtf8(path));
    EXPECT_FALSE(platform->FileExists(path));
    EXPECT_THROW(platform->OpenForReading(path), Exception);
    EXPECT_FALSE(platform->CopyFile(path, Under(dir, u"копия.12F")));
    // A failed copy must not create the target.
    EXPECT_EQ(AttributesOf(Under(dir, u"копия.12F")), INVALID_FILE_ATTRIBUTES);
  }
}

TEST_F(Win32Files, AbsolutePathJoinsARelativePathToTheCurrentFolderAndKeepsAFullOne) {
  // GetCurrentDirectoryW returns 0 on failure, and the test stops then.
  wchar_t current[MAX_PATH] = L"";
  ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, current), 0u);
  Text here = FromWide(current);
  // The current folder ends in a backslash only at a drive root, as in "C:\"; dropping it leaves
  // exactly one separator in the joins below.
  if (!here.empty() && here.back() == u'\\') here.pop_back();
  EXPECT_EQ(platform->AbsolutePath(u"Данные.12F"), here + u"\\Данные.12F");
  EXPECT_EQ(platform->AbsolutePath(u"-h.13F"), here + u"\\-h.13F");
  // The leading ".\" is dropped from the joined result.
  EXPECT_EQ(platform->AbsolutePath(u".\\Tmp5\\a.12F"), here + u"\\Tmp5\\a.12F");
  // An empty path stays empty instead of becoming the current folder.
  EXPECT_EQ(platform->AbsolutePath(u""), u"");
  // A full path stays exactly as given, even where the system would tidy it.
  for (const Text& full :
       {Under(dir, u"Данные.12F"), Text(u"C:\\a\\..\\b\\DATA.12F."), Text(u"\\\\server\\share\\f")}) {
    // Paths with "..", a trailing dot, or a server-and-share form all come back character for
    // character.
    EXPECT_EQ(platform->AbsolutePath(full), full);
  }
}

// ClaimDirectory gives Own for an existing folder, and NotAFolder both for a file and for a path
// that does not exist.
TEST_F(Win32Files, AFolderIsClaimedAndAFileIsNot) {
  const Text folder = Under(dir, u"Tmp1");
  ASSERT_TRUE(platform->CreateDirectory(folder));
  WriteBytes(Under(dir, u"Tmp2"), "a file");
  EXPECT_EQ(platform->ClaimDirectory(folder), FolderClaim::Own);
  EXPECT_EQ(platform->ClaimDirectory(Under(dir, u"Tmp2")), FolderClaim::NotAFolder);
  EXPECT_EQ(platform->ClaimDirectory(Under(dir, u"Tmp3")), FolderClaim::NotAFolder);
}

// Never written in place, so that no kill can tear it: the named file is a new one, another name of the
// old file keeps the old content.
TEST_F(Win32Files, AHardLinkedFileIsReplacedAndItsOtherNameKeepsTheOldContent) {
  const Text fresh = Under(dir, u"work\\новый.12F");
  const Text target = Under(dir, u"Папка источника\\Источник.12F");
  const Text other = Under(dir, u"Другая папка\\тот же файл.12F");
  WriteBytes(fresh, "new");
  WriteBytes(target, "old content, longer than the new one");
  ASSERT_TRUE(platform->CreateDirectory(Under(dir, u"Другая папка")));
  // A file system that cannot make hard links skips the test rather than failing it.
  if (!::CreateHardLinkW(Wide(other), Wide(target), nullptr)) GTEST_SKIP() << "no hard link can be made here";

  EXPECT_TRUE(platform->ReplaceFile(fresh, target));
  EXPECT_EQ(ReadAll(target), "new");
  // The other name still has the old, longer content, so the target was given a new file and not
  // rewritten in place.
  EXPECT_EQ(ReadAll(other), "old content, longer than the new one");
}

// The access list of the file, as text ("D:P(A;;FA;;;WD)..."); empty when it cannot be read.
Text AccessListOf(const Text& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL list = nullptr;
  if (::GetNamedSecurityInfoW(Wide(path), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                              &descriptor) != ERROR_SUCCESS) {
    // Any failure to read the list gives an empty Text, which the callers check against.
    return {};
  }
  wchar_t* text = nullptr;
  Text result;
  // Only the access-list part is converted, so owner or group differences cannot make two lists
  // compare unequal.
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
    result = FromWide(text);
    ::LocalFree(text);
  }
  ::LocalFree(descriptor);
  // The descriptor is freed whether or not the conversion succeeded; the text buffer is freed only
  // if it was made.
  return result;
}

// ReplaceFile must carry the target's own explicit access list over to the new content, and not
// leave the list that the fresh file got from its folder.
TEST_F(Win32Files, ReplaceKeepsAnAccessListOfTheFilesOwn) {
  const Text fresh = Under(dir, u"новый.12F");
  const Text target = Under(dir, u"Источник.12F");
  WriteBytes(fresh, "new");
  WriteBytes(target, "old");
  // Its own list, not its folder's: everyone may do anything, the users only read.
  PSECURITY_DESCRIPTOR wanted = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;WD)(A;;FR;;;BU)", SDDL_REVISION_1,
                                                                     &wanted, nullptr));
  // The descriptor is freed before the result is checked, so a failed assertion does not leak it.
  const bool set = ::SetFileSecurityW(Wide(target), DACL_SECURITY_INFORMATION, wanted);
  ::LocalFree(wanted);
  ASSERT_TRUE(set);
  const Text before = AccessListOf(target);
  ASSERT_NE(before, u"");
  // The check below means something only if the fresh file does not already carry the same list.
  ASSERT_NE(before, AccessListOf(fresh)) << "the new file would have it anyway";

  ASSERT_TRUE(platform->ReplaceFile(fresh, target));
  EXPECT_EQ(ReadAll(target), "new");
  EXPECT_EQ(AccessListOf(target), before);
}

// IdentityOf is stable for an unchanged file, and ReplaceFile returns the new target's identity,
// which differs from the old one; its size is 11, the bytes of "new content".
TEST_F(Win32Files, TheNewFilesIdentityIsReturnedAndTellsItFromTheOld) {
  const Text fresh = Under(dir, u"новый.12F");
  const Text target = Under(dir, u"Источник.12F");
  WriteBytes(fresh, "new content");
  WriteBytes(target, "old");
  const FileIdentity old = platform->IdentityOf(target);
  EXPECT_TRUE(old.exists);
  EXPECT_EQ(platform->IdentityOf(target), old);

  const auto saved = platform->ReplaceFile(fresh, target);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, platform->IdentityOf(target));
  EXPECT_NE(*saved, old);
  EXPECT_EQ(saved->size, 11u);

  // Written again with as many bytes: the time of the last write tells.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The new text is also 11 bytes long, so only the last-write time, moved on by the 20 ms pause,
  // can make the identities differ.
  WriteBytes(target, "NEW CONTENT");
  EXPECT_NE(platform->IdentityOf(target), *saved);
  // A missing file or a missing folder gives an identity with exists false instead of throwing.
  EXPECT_FALSE(platform->IdentityOf(Under(dir, u"нет.12F")).exists);
  EXPECT_FALSE(platform->IdentityOf(Under(dir, u"нет\\вложенного.12F")).exists);
}

// TakeCopy writes the copy and returns the identity of the source it opened; it returns nullopt
// when the source is missing or is a folder.
TEST_F(Win32Files, TheCopyOfTheOpenedFileComesWithItsIdentity) {
  const Text from = Under(dir, u"Исходная папка\\Данные.12F");
  const Text to = Under(dir, u"Tmp1\\Данные.12F");
  WriteBytes(from, "records");
  ASSERT_TRUE(platform->CreateDirectory(Under(dir, u"Tmp1")));
  const auto identity = platform->TakeCopy(from, to);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(*identity, platform->IdentityOf(from));
  EXPECT_EQ(ReadAll(to), "records");
  EXPECT_EQ(platform->TakeCopy(Under(dir, u"нет.12F"), to), std::nullopt);
  EXPECT_EQ(platform->TakeCopy(Under(dir, u"Tmp1"), Under(dir, u"копия.12F")), std::nullopt);
}

// The temporary file of a save is the system's to remove when the saving process dies: a save killed in
// the middle of its copy leaves nothing beside the source, before any further save.
TEST_F(Win32Files, ASaveKilledInTheMiddleLeavesNothingBesideTheSource) {
  // The saving program takes its arguments in the ANSI code page: names it can hold.
  const Text folder = Under(dir, u"source folder");
  // The names here are plain ASCII, per the comment above, so the helper program receives them
  // intact.
  const Text target = folder + u"\\DATA.12F";
  WriteBytes(target, "old");
  // The helper gets the target and this common prefix of its two inputs, prefix1 and prefix2, on a
  // command line shaped like the archiver's.
  const Text prefix = Under(dir, u"work\\new.12F.");
  // Large enough that the copy is still running when its temporary file is seen.
  WriteBytes(prefix + u"1", std::string(size_t{160} << 20, 'n'));
  // The first input, written just above, is 160 << 20 = 167,772,160 bytes; this one is only a few
  // bytes long.
  WriteBytes(prefix + u"2", "second");
  std::wstring command =
      WideString(u"\"" + FromUtf8(REPLACE_LOOP) + u"\" a -tzip -y \"" + target + u"\" \"" + prefix + u"\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION saving{};
  // CREATE_NO_WINDOW keeps a console window from opening for the helper.
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &saving));
  bool seen = false;
  // Polls up to 20000 times, sleeping 1 ms between tries, and stops as soon as a file matching
  // .rpoview-save-* shows up in the target's folder.
  for (int i = 0; i < 20000 && !seen; ++i) {
    WIN32_FIND_DATAW found{};
    const HANDLE find = ::FindFirstFileW(Wide(folder + u"\\.rpoview-save-*"), &found);
    seen = find != INVALID_HANDLE_VALUE;
    if (seen) ::FindClose(find);
    if (!seen) ::Sleep(1);
  }
  ::TerminateProcess(saving.hProcess, 1);
  ::WaitForSingleObject(saving.hProcess, INFINITE);
  ::CloseHandle(saving.hProcess);
  ::CloseHandle(saving.hThread);
  // The helper is terminated and its handles closed before this assertion, so a failure cannot
  // leave it running.
  ASSERT_TRUE(seen) << "no temporary file was seen";

  // Killed during the copy, the helper must leave the target's old content untouched.
  EXPECT_EQ(ReadAll(target), "old") << "killed during its copy";
  std::vector<Text> names;
  for (const auto& entry : std::filesystem::directory_iterator(test::Native(folder))) {
    names.push_back(FromWide(entry.path().filename().wstring()));
  }
  // Only the target remains, so the temporary file was removed without any later save.
  EXPECT_EQ(names, std::vector<Text>{u"DATA.12F"});
}

// A save that was killed leaves its temporary file; the next save in that folder removes it, unless
// the process that made it still runs.
TEST_F(Win32Files, ReplaceRemovesTemporaryFilesOfEndedSaves) {
  const Text folder = Under(dir, u"Папка");
  const Text fresh = Under(dir, u"новый.12F");
  WriteBytes(fresh, "new");
  WriteBytes(folder + u"\\Источник.12F", "old");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION running{};
  std::wstring command = L"\"" + test::Native(FromUtf8(STANDIN_7ZG)).wstring() + L"\"";
  // A minute is far more than the replace takes; a process that is terminated while Wine still starts it
  // may live on, and it then holds the test runner's output only that long.
  const test::ScopedVariable sleep(u"STANDIN_SLEEP_MS", u"60000");
  const Text started = Under(dir, u"started.log");
  const test::ScopedVariable log(u"STANDIN_LOG", started);
  ASSERT_TRUE(
      ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &running));
  // It is terminated only once it runs its own code (it has written its log).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!platform->FileExists(started) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Temporary names have the form .rpoview-save-<process id>-<number>; this one belongs to the
  // live child.
  const Text ofRunning = u".rpoview-save-" + Decimal(running.dwProcessId) + u"-0";
  // This one carries the id of the test process itself, which ReplaceFile also removes.
  const Text ofOwn = u".rpoview-save-" + Decimal(::GetCurrentProcessId()) + u"-7";
  WriteBytes(folder + u"\\" + ofRunning, "in use");
  WriteBytes(folder + u"\\" + ofOwn, "left by an earlier save of this process");
  // A save name whose id matches neither the child nor this process.
  WriteBytes(folder + u"\\.rpoview-save-4000000000-3", "left by a killed save");
  // A name without the save pattern, which must be left alone.
  WriteBytes(folder + u"\\.rpoview-other", "not ours");

  // The replace runs while the child is alive; the child is ended before the assertions so it
  // cannot outlive a failure.
  const bool replaced = platform->ReplaceFile(fresh, folder + u"\\Источник.12F").has_value();
  ::TerminateProcess(running.hProcess, 1);
  ::WaitForSingleObject(running.hProcess, INFINITE);
  ::CloseHandle(running.hProcess);
  ::CloseHandle(running.hThread);

  EXPECT_TRUE(replaced);
  std::vector<Text> names;
  for (const auto& entry : std::filesystem::directory_iterator(test::Native(folder))) {
    names.push_back(FromWide(entry.path().filename().wstring()));
  }
  std::sort(names.begin(), names.end());
  // Sorting makes the check independent of listing order: only the live child's file and the other
  // name survive, beside the target.
  EXPECT_EQ(names, (std::vector<Text>{u".rpoview-other", ofRunning, u"Источник.12F"}));
}

// ListDirectory returns hidden and system entries as well as "." and "..", each with its directory
// flag, and returns no value for a missing folder.
TEST_F(Win32Files, ListingShowsEveryEntryWithItsKind) {
  const Text folder = Under(dir, u"Список");
  WriteBytes(folder + u"\\скрытый.txt", "h");
  WriteBytes(folder + u"\\Вложенная папка\\f", "f");
  ::SetFileAttributesW(Wide(folder + u"\\скрытый.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

  const auto entries = platform->ListDirectory(folder);
  ASSERT_TRUE(entries.has_value());
  std::vector<std::pair<Text, bool>> seen;
  for (const DirEntry& e : *entries) {
    // None of these entries is a link.
    EXPECT_FALSE(e.isLink) << ToUtf8(e.name);
    seen.emplace_back(e.name, e.isDirectory);
  }
  std::sort(seen.begin(), seen.end());
  const std::vector<std::pair<Text, bool>> expected{
      {u".", true}, {u"..", true}, {u"Вложенная папка", true}, {u"скрытый.txt", false}};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(platform->ListDirectory(Under(dir, u"нет такой")).has_value());
}

// A second TryLock on the same path returns null while the first is held; dropping the first
// deletes the lock file and frees the path.
TEST_F(Win32Files, AnOwnershipLockIsExclusiveUntilReleased) {
  const Text path = Under(dir, u"Tmp1.lock");
  auto first = platform->TryLock(path);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(platform->TryLock(path), nullptr);
  first.reset();
  EXPECT_FALSE(platform->FileExists(path));  // the lock file goes with the lock
  EXPECT_NE(platform->TryLock(path), nullptr);
}

// The folder removal over the real backend: every mark cleared, everything removed.
TEST_F(Win32Files, DeleteFolderRemovesATreeWithReadOnlyHiddenAndSystemEntries) {
  // Files and a nested folder marked read-only, hidden and system; DeleteFolder must clear each
  // mark to remove them.
  const Text root = Under(dir, u"Tmp42");
  WriteBytes(root + u"\\обычный.12F", "a");
  WriteBytes(root + u"\\только чтение.txt", "b");
  WriteBytes(root + u"\\скрытый", "c");
  WriteBytes(root + u"\\системный.sys", "d");
  WriteBytes(root + u"\\вложенная\\глубже\\файл", "e");
  WriteBytes(root + u"\\вложенная\\закрытый", "f");
  ::SetFileAttributesW(Wide(root + u"\\только чтение.txt"), FILE_ATTRIBUTE_READONLY);
  ::SetFileAttributesW(Wide(root + u"\\скрытый"), FILE_ATTRIBUTE_HIDDEN);
  ::SetFileAttributesW(Wide(root + u"\\системный.sys"), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
  ::SetFileAttributesW(Wide(root + u"\\вложенная\\закрытый"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  ::SetFileAttributesW(Wide(root + u"\\вложенная"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                                                        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);

  DeleteFolder(*platform, root);
  EXPECT_EQ(AttributesOf(root), INVALID_FILE_ATTRIBUTES);
  // The test folder is empty afterwards, so the whole tree went.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 0);

  // A second call on the now missing folder must neither throw nor create anything.
  DeleteFolder(*platform, root);  // a missing folder: nothing happens
  EXPECT_EQ(AttributesOf(root), INVALID_FILE_ATTRIBUTES);
}

// A link inside the working folder is removed itself; what it points to stays whole.
TEST_F(Win32Files, DeleteFolderRemovesLinksWithoutFollowingThem) {
  // The folder link and the file link both point outside the tree being removed.
  const Text root = Under(dir, u"Tmp7");
  const Text outside = Under(dir, u"снаружи");
  WriteBytes(root + u"\\свой файл", "mine");
  WriteBytes(outside + u"\\чужой файл", "theirs");
  WriteBytes(outside + u"\\чужой.txt", "theirs too");
  ::SetFileAttributesW(Wide(outside + u"\\чужой файл"), FILE_ATTRIBUTE_READONLY);
  const Text folderLink = root + u"\\ссылка на папку";
  // Wine 8 reports success here but makes no link (and has no junctions): then there is nothing to test.
  if (!::CreateSymbolicLinkW(Wide(folderLink), Wide(outside), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
      test::AttributesOf(folderLink) == INVALID_FILE_ATTRIBUTES) {
    // When the link cannot be made, or is reported made but does not exist, the test is skipped.
    GTEST_SKIP() << "no symbolic link can be made on this system";
  }
  ASSERT_TRUE(::CreateSymbolicLinkW(Wide(root + u"\\ссылка на файл"), Wide(outside + u"\\чужой.txt"), 0));
  const auto entries = platform->ListDirectory(root);
  ASSERT_TRUE(entries.has_value());
  int links = 0;
  for (const DirEntry& e : *entries) links += e.isLink ? 1 : 0;
  // ListDirectory must flag both links, which is what lets DeleteFolder remove a link without
  // entering it.
  EXPECT_EQ(links, 2);

  DeleteFolder(*platform, root);
  EXPECT_EQ(AttributesOf(root), INVALID_FILE_ATTRIBUTES);
  // The targets keep their content and the read-only mark; the mark is cleared afterwards so the
  // temporary folder can be removed.
  EXPECT_EQ(ReadAll(outside + u"\\чужой файл"), "theirs");
  EXPECT_EQ(ReadAll(outside + u"\\чужой.txt"), "theirs too");
  EXPECT_NE(AttributesOf(outside + u"\\чужой файл") & FILE_ATTRIBUTE_READONLY, 0u);
  ::SetFileAttributesW(Wide(outside + u"\\чужой файл"), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace rpo
