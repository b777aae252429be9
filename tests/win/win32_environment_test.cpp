// The Temp setting from the registry, the expansion of a reference, the program's path, short paths.
#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/platform.h"
#include "win_test_support.h"
#include "work/temp_folder.h"

namespace rpo {
namespace {

using test::Under;

// Each test writes the Temp registry value through ScopedTempValue, then reads it back through the
// system platform.
class TempValue : public testing::Test {
 protected:
  // ASSERT stops the test if the registry write fails, so the checks never read a stale value.
  void Store(DWORD type, const Text& value) { ASSERT_TRUE(temp.Store(type, value)); }

  test::ScopedTempValue temp;
  std::unique_ptr<Platform> platform = CreateSystemPlatform();
};

// TempSetting returns the stored string unchanged for both string types. A reference stays
// unexpanded, a trailing separator stays, and empty stays empty.
TEST_F(TempValue, StringValuesAreReadAsStoredWithoutExpansion) {
  const test::ScopedVariable a(u"RPO_TEST_A", u"C:\\Users\\u");
  struct Case {
    const char* name;
    DWORD type;
    Text stored;
  };
  const Case cases[] = {
      {"plain REG_SZ", REG_SZ, u"D:\\Temp"},
      {"REG_SZ with a reference", REG_SZ, u"%RPO_TEST_A%\\Temp"},
      {"REG_EXPAND_SZ with a reference", REG_EXPAND_SZ, u"%RPO_TEST_A%\\Temp"},
      {"REG_EXPAND_SZ with two references", REG_EXPAND_SZ, u"%RPO_TEST_A%\\%RPO_TEST_B%"},
      {"Cyrillic and a trailing separator", REG_SZ, u"C:\\Временные файлы\\"},
      {"empty", REG_SZ, u""},
  };
  for (const Case& c : cases) {
    Store(c.type, c.stored);
    EXPECT_EQ(platform->TempSetting(), c.stored) << c.name;
  }
}

// A missing value reads as "", but a number stored under the name is an error rather than an empty
// setting.
TEST_F(TempValue, AMissingValueIsEmptyAndAValueOfAnotherTypeIsAnError) {
  temp.Remove();
  EXPECT_EQ(platform->TempSetting(), u"");
  ASSERT_TRUE(temp.StoreNumber(42));
  EXPECT_THROW(platform->TempSetting(), Exception);
}

// The Temp folder logic over the real registry and environment.
TEST_F(TempValue, TheTempFolderExpandsTheFirstReferenceOnly) {
  // The base folder name has a Cyrillic part and is created first, because the expected paths lie
  // under it.
  test::TempDir dir{"rpo win temp"};
  const Text base = Under(dir, u"Пользователь");
  ASSERT_TRUE(platform->CreateDirectory(base));
  const test::ScopedVariable a(u"RPO_TEST_A", base);
  struct Case {
    const char* name;
    DWORD type;
    Text stored;
    Text expected;
  };
  // Only the first %...% reference is expanded. Text before it is dropped, text after it is kept,
  // and a second reference stays as written. Each expected folder must also exist after
  // GetTempFolder.
  const Case cases[] = {
      {"REG_EXPAND_SZ", REG_EXPAND_SZ, u"%RPO_TEST_A%\\Temp", base + u"\\Temp"},
      {"REG_SZ", REG_SZ, u"%RPO_TEST_A%\\Temp2", base + u"\\Temp2"},
      {"second reference stays", REG_EXPAND_SZ, u"%RPO_TEST_A%\\%RPO_TEST_B%", base + u"\\%RPO_TEST_B%"},
      {"beginning dropped", REG_SZ, u"D:\\x\\%RPO_TEST_A%\\y", base + u"\\y"},
      {"reference alone", REG_SZ, u"%RPO_TEST_A%", base},
      {"no reference", REG_SZ, base + u"\\Прямо", base + u"\\Прямо"},
  };
  for (const Case& c : cases) {
    Store(c.type, c.stored);
    EXPECT_EQ(GetTempFolder(*platform), c.expected) << c.name;
    EXPECT_TRUE(platform->DirectoryExists(c.expected)) << c.name;
  }
}

// With no value the folder name is empty, so the message has two blanks where the name would
// stand.
TEST_F(TempValue, AMissingValueCannotBeCreated) {
  temp.Remove();
  try {
    GetTempFolder(*platform);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Cannot create  directory.");
  }
}

// A defined reference is replaced by the whole value, even the 303-unit one. An undefined name or
// "%%" comes back exactly as given.
TEST(Win32Environment, AReferenceExpandsWholeOrStaysAsWritten) {
  const auto platform = CreateSystemPlatform();
  const Text longValue = u"C:\\" + Text(300, u'д');
  const test::ScopedVariable a(u"RPO_TEST_A", u"C:\\Users\\Пользователь");
  const test::ScopedVariable b(u"RPO_TEST_LONG", longValue);
  EXPECT_EQ(platform->ExpandReference(u"%RPO_TEST_A%"), u"C:\\Users\\Пользователь");
  EXPECT_EQ(platform->ExpandReference(u"%RPO_TEST_LONG%"), longValue);  // longer than 255: used whole
  EXPECT_EQ(platform->ExpandReference(u"%RPO_TEST_UNDEFINED%"), u"%RPO_TEST_UNDEFINED%");
  EXPECT_EQ(platform->ExpandReference(u"%%"), u"%%");
}

// The program path ends in the test executable's name and points to an existing file.
TEST(Win32Environment, TheProgramKnowsItsOwnPathAndArchiver) {
  const auto platform = CreateSystemPlatform();
  const Text path = platform->ProgramPath();
  const Text name = u"\\win32_tests.exe";
  ASSERT_GE(path.size(), name.size());
  EXPECT_EQ(path.substr(path.size() - name.size()), name);
  EXPECT_TRUE(platform->FileExists(path));
  EXPECT_EQ(platform->ArchiverFileName(), u"7zg.exe");
  EXPECT_EQ(platform->Separator(), u'\\');
}

// The short path must fit in 259 units and read the same bytes. A file that does not exist, or an
// empty path, gives "".
TEST(Win32Environment, AShortPathLeadsToTheSameFileOrIsEmpty) {
  const auto platform = CreateSystemPlatform();
  test::TempDir dir{"rpo win short"};
  const Text path = Under(dir, u"Очень длинное имя папки\\Файл с длинным именем.12F");
  test::WriteBytes(path, "content");
  const Text shortPath = platform->ShortPath(path);
  ASSERT_FALSE(shortPath.empty());
  EXPECT_LE(shortPath.size(), 259u);
  EXPECT_EQ(test::ReadAll(shortPath), "content");

  EXPECT_EQ(platform->ShortPath(Under(dir, u"нет такого.12F")), u"");
  EXPECT_EQ(platform->ShortPath(Text()), u"");
}

// PhysicalMemory is in bytes, while the installed figure is in kilobytes, hence the division. The
// test only requires a value between half of it and all of it.
TEST(Win32Environment, PhysicalMemoryIsAtMostWhatIsInstalled) {
  ULONGLONG installedKilobytes = 0;
  ASSERT_TRUE(::GetPhysicallyInstalledSystemMemory(&installedKilobytes));
  const uint64_t memory = CreateSystemPlatform()->PhysicalMemory();
  EXPECT_LE(memory / 1024, installedKilobytes);
  EXPECT_GE(memory / 1024, installedKilobytes / 2);
}

}  // namespace
}  // namespace rpo
