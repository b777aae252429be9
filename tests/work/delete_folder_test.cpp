/*
 * Tests DeleteFolder, which removes a folder and everything under it through a Platform object.
 * The first fixture works on a real temporary tree with Cyrillic names through DelegatingPlatform.
 * It checks that read-only and locked-down entries go, that a missing path is left alone, and that
 * links are removed without touching what they lead to. ListedFolders touches no disk and records
 * each listing, clearing and removal, so the expected call lists pin down the order DeleteFolder
 * keeps: clear before removing, children before their parent, and no listing of a link.
 */
#include "work/delete_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/delegating_platform.h"
#include "support/test_support.h"

namespace rpo {
namespace {

namespace fs = std::filesystem;

class DeleteFolderTest : public testing::Test {
 protected:
  // The folder sits one level below the temporary directory, so a test can check that the parent
  // survives the removal.
  fs::path Folder() const { return dir.path() / "Рабочая папка"; }
  Text FolderText() const { return FromUtf8(Folder().string()); }

  // The directory name holds a space and Cyrillic letters, so every path passed as Text must keep
  // both intact.
  test::TempDir dir{"rpo delete тест"};
  test::DelegatingPlatform platform;
};

TEST_F(DeleteFolderTest, RemovesReadOnlyHiddenAndNestedEntries) {
  dir.Write("Рабочая папка/A.12F", "a");
  dir.Write("Рабочая папка/.скрытый", "h");
  dir.Write("Рабочая папка/только чтение.txt", "r");
  dir.Write("Рабочая папка/вложенная/.hidden dir/deep.txt", "d");
  dir.Write("Рабочая папка/вложенная/закрытая/x.txt", "x");
  // This file is readable only by its owner, and DeleteFolder must still remove it.
  fs::permissions(Folder() / "только чтение.txt", fs::perms::owner_read);
  // A folder without write or search permission cannot be emptied until its marks are cleared.
  fs::permissions(Folder() / "вложенная" / "закрытая", fs::perms::owner_read);

  // DeleteFolder returns nothing, so success is judged only by what is left on disk.
  DeleteFolder(platform, FolderText());
  EXPECT_FALSE(fs::exists(Folder()));
  EXPECT_TRUE(fs::exists(dir.path()));
}

TEST_F(DeleteFolderTest, MissingFolderDoesNothing) {
  // A path that never existed must neither throw, which would fail the test, nor be created.
  DeleteFolder(platform, FromUtf8((dir.path() / "нет такой").string()));
  EXPECT_FALSE(fs::exists(dir.path() / "нет такой"));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(DeleteFolderTest, LinksAreRemovedNotFollowed) {
  dir.Write("снаружи/ценный.txt", "keep");
  dir.Write("снаружи файл.txt", "keep too");
  fs::create_directories(Folder() / "вложенная");
  // There is a folder link at the top and one nested, a file link, and a dangling link whose
  // target never exists.
  fs::create_directory_symlink(dir.path() / "снаружи", Folder() / "ссылка на папку");
  fs::create_directory_symlink(dir.path() / "снаружи", Folder() / "вложенная" / "ещё ссылка");
  fs::create_symlink(dir.path() / "снаружи файл.txt", Folder() / "ссылка на файл");
  fs::create_symlink(dir.path() / "никуда", Folder() / "висячая ссылка");

  DeleteFolder(platform, FolderText());
  // symlink_status is used so that a dangling link left in place would still count as existing,
  // where plain exists would follow it and say no.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Folder())));
  EXPECT_EQ(test::ReadBytes(dir.path() / "снаружи" / "ценный.txt"), "keep");
  EXPECT_EQ(test::ReadBytes(dir.path() / "снаружи файл.txt"), "keep too");
}

// The working folder itself swapped for a link: what the link leads to is never emptied.
TEST_F(DeleteFolderTest, AFolderThatIsALinkIsNotEmptied) {
  dir.Write("снаружи/ценный.txt", "keep");
  // Folder() is itself the link here, so emptying it through the link would reach the valuable
  // file.
  fs::create_directory_symlink(dir.path() / "снаружи", Folder());

  DeleteFolder(platform, FolderText());
  EXPECT_EQ(test::ReadBytes(dir.path() / "снаружи" / "ценный.txt"), "keep");
}

// A folder as Windows lists it, where a link to a folder (a directory symbolic link, a junction) is
// both a folder and a link and goes only with a folder removal. Nothing here touches the disk: every
// call is recorded.
class ListedFolders : public test::DelegatingPlatform {
 public:
  // Any path not in the map lists as nothing, and each listing is recorded, so a descent into a
  // link would show up as an extra "list" call.
  std::optional<std::vector<DirEntry>> ListDirectory(const Text& path) override {
    calls.push_back("list " + ToUtf8(path));
    const auto it = folders.find(path);
    if (it == folders.end()) return std::nullopt;
    return it->second;
  }
  // The flag is recorded so the test sees whether DeleteFolder treated an entry as a folder or a
  // file.
  void ClearAttributes(const Text& path, bool isDirectory) override {
    calls.push_back(std::string(isDirectory ? "clear folder " : "clear file ") + ToUtf8(path));
  }
  bool DeleteFile(const Text& path) override {
    calls.push_back("delete file " + ToUtf8(path));
    return true;
  }
  // Every removal reports success unless a subclass overrides it, as Refusing does.
  bool RemoveDirectory(const Text& path) override {
    calls.push_back("remove folder " + ToUtf8(path));
    return true;
  }
  // With a backslash separator, entries are joined as "C:\W\folder link".
  char16_t Separator() const override { return u'\\'; }

  // The key is the folder path; in each entry, the second and third fields mark a folder and a
  // link, as the entries below use them.
  std::map<Text, std::vector<DirEntry>> folders;
  std::vector<std::string> calls;
};

TEST(DeleteFolderListed, ALinkToAFolderGoesByAFolderRemovalAndIsNeverListed) {
  ListedFolders platform;
  // "." and ".." are listed as Windows lists them, and the expected calls name neither, so
  // DeleteFolder must skip both.
  platform.folders[u"C:\\W"] = {{u".", true, false},
                                {u"..", true, false},
                                {u"folder link", true, true},
                                {u"file link", false, true},
                                {u"A.12F", false, false}};
  DeleteFolder(platform, u"C:\\W");
  // The folder link is cleared as a folder and removed by RemoveDirectory but never listed, while
  // the file link goes by DeleteFile, and "C:\W" is removed last.
  EXPECT_EQ(platform.calls, (std::vector<std::string>{
                                "list C:\\W",
                                "clear folder C:\\W\\folder link",
                                "remove folder C:\\W\\folder link",
                                "clear file C:\\W\\file link",
                                "delete file C:\\W\\file link",
                                "clear file C:\\W\\A.12F",
                                "delete file C:\\W\\A.12F",
                                "remove folder C:\\W",
                            }));
}

// Where the system refuses a folder removal of the link (a link that is no folder to it), the plain
// file removal follows.
TEST(DeleteFolderListed, ALinkToAFolderThatNoFolderRemovalTakesGoesAsAFile) {
  class Refusing : public ListedFolders {
   public:
    // The call is still recorded, but any path containing "link" is refused.
    bool RemoveDirectory(const Text& path) override {
      ListedFolders::RemoveDirectory(path);
      return path.find(u"link") == Text::npos;
    }
  } platform;
  platform.folders[u"C:\\W"] = {{u"folder link", true, true}};
  DeleteFolder(platform, u"C:\\W");
  // After the refused folder removal, DeleteFile is tried on the same path, and the parent's
  // removal still follows.
  EXPECT_EQ(platform.calls, (std::vector<std::string>{
                                "list C:\\W",
                                "clear folder C:\\W\\folder link",
                                "remove folder C:\\W\\folder link",
                                "delete file C:\\W\\folder link",
                                "remove folder C:\\W",
                            }));
}

}  // namespace
}  // namespace rpo
