#include "work/delete_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/delegating_platform.h"
#include "support/test_support.h"

namespace rpo {
namespace {

namespace fs = std::filesystem;

class DeleteFolderTest : public testing::Test {
 protected:
  fs::path Folder() const { return dir.path() / "Рабочая папка"; }
  Text FolderText() const { return FromUtf8(Folder().string()); }

  test::TempDir dir{"rpo delete тест"};
  test::DelegatingPlatform platform;
};

TEST_F(DeleteFolderTest, RemovesReadOnlyHiddenAndNestedEntries) {
  dir.Write("Рабочая папка/A.12F", "a");
  dir.Write("Рабочая папка/.скрытый", "h");
  dir.Write("Рабочая папка/только чтение.txt", "r");
  dir.Write("Рабочая папка/вложенная/.hidden dir/deep.txt", "d");
  dir.Write("Рабочая папка/вложенная/закрытая/x.txt", "x");
  fs::permissions(Folder() / "только чтение.txt", fs::perms::owner_read);
  // A folder without write or search permission cannot be emptied until its marks are cleared.
  fs::permissions(Folder() / "вложенная" / "закрытая", fs::perms::owner_read);

  DeleteFolder(platform, FolderText());
  EXPECT_FALSE(fs::exists(Folder()));
  EXPECT_TRUE(fs::exists(dir.path()));
}

TEST_F(DeleteFolderTest, MissingFolderDoesNothing) {
  DeleteFolder(platform, FromUtf8((dir.path() / "нет такой").string()));
  EXPECT_FALSE(fs::exists(dir.path() / "нет такой"));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(DeleteFolderTest, LinksAreRemovedNotFollowed) {
  dir.Write("снаружи/ценный.txt", "keep");
  dir.Write("снаружи файл.txt", "keep too");
  fs::create_directories(Folder() / "вложенная");
  fs::create_directory_symlink(dir.path() / "снаружи", Folder() / "ссылка на папку");
  fs::create_directory_symlink(dir.path() / "снаружи", Folder() / "вложенная" / "ещё ссылка");
  fs::create_symlink(dir.path() / "снаружи файл.txt", Folder() / "ссылка на файл");
  fs::create_symlink(dir.path() / "никуда", Folder() / "висячая ссылка");

  DeleteFolder(platform, FolderText());
  EXPECT_FALSE(fs::exists(fs::symlink_status(Folder())));
  EXPECT_EQ(test::ReadBytes(dir.path() / "снаружи" / "ценный.txt"), "keep");
  EXPECT_EQ(test::ReadBytes(dir.path() / "снаружи файл.txt"), "keep too");
}

// The working folder itself swapped for a link: what the link leads to is never emptied.
TEST_F(DeleteFolderTest, AFolderThatIsALinkIsNotEmptied) {
  dir.Write("снаружи/ценный.txt", "keep");
  fs::create_directory_symlink(dir.path() / "снаружи", Folder());

  DeleteFolder(platform, FolderText());
  EXPECT_EQ(test::ReadBytes(dir.path() / "снаружи" / "ценный.txt"), "keep");
}

}  // namespace
}  // namespace rpo
