// The registration of the record file types, written into the registry and read back.
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "shell/register_file_types.h"
#include "win_test_support.h"

namespace rpo {
namespace {

// The REG_SZ value of a key below HKEY_CLASSES_ROOT; "<missing>" when there is none.
Text ClassesValue(const Text& key, const Text& name = Text()) {
  // The buffer holds 1024 wide characters and RegGetValueW takes its size in bytes, so size starts
  // at 2048; a longer value makes the call fail and reads as "<missing>".
  wchar_t buffer[1024];
  DWORD size = sizeof buffer;
  DWORD type = 0;
  // An empty name is passed as a null name, which reads the key's default value; RRF_RT_ANY
  // accepts every type, so a value of the wrong type is reported by its type and not as missing.
  if (::RegGetValueW(HKEY_CLASSES_ROOT, Wide(key), name.empty() ? nullptr : Wide(name), RRF_RT_ANY, &type, buffer,
                     &size) != ERROR_SUCCESS) {
    return u"<missing>";
  }
  // A non-string value comes back as "<type N>" with its decimal type number, so the failed
  // expectation shows what was stored.
  if (type != REG_SZ) return u"<type " + Decimal(type) + u">";
  return FromWide(buffer);
}

void RemoveKeys() {
  for (int n = 0; n < 100; ++n) {
    // Builds ".NNF" with two decimal digits: n = 7 gives ".07F" and n = 57 gives ".57F", so all
    // hundred keys from .00F to .99F are deleted, whether they exist or not.
    const Text key = Text{u'.', char16_t(u'0' + n / 10), char16_t(u'0' + n % 10), u'F'};
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, Wide(key));
  }
  ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"RPO-File");
}

class Win32Registration : public testing::Test {
 protected:
  // Clearing before each test means keys left by an earlier run cannot satisfy a check; clearing
  // after means the test's keys do not stay in the system.
  void SetUp() override { RemoveKeys(); }
  void TearDown() override { RemoveKeys(); }
};

TEST_F(Win32Registration, WritesTheExtensionsTheClassItsCommandAndItsIcon) {
  const Text program = u"C:\\Program Files\\Просмотр РПО\\rpoview.exe";
  test::FakeUserSide user;
  ASSERT_TRUE(RegisterFileTypes(program, user));
  EXPECT_TRUE(user.messages.empty());

  for (const Text key : {u".00F", u".01F", u".12F", u".57F", u".99F"}) {
    EXPECT_EQ(ClassesValue(key), u"RPO-File") << ToUtf8(key);
  }
  EXPECT_EQ(ClassesValue(u".100F"), u"<missing>");
  EXPECT_EQ(ClassesValue(u".0F"), u"<missing>");
  EXPECT_EQ(ClassesValue(u"RPO-File"), u"Файлы экспорта, импорта РПО");
  EXPECT_EQ(ClassesValue(u"RPO-File\\shell\\Open\\command"),
            u"\"C:\\Program Files\\Просмотр РПО\\rpoview.exe\" \"%1\"");
  // ",1" selects the program's icon of index 1; the resources test checks that this second icon
  // exists.
  EXPECT_EQ(ClassesValue(u"RPO-File\\DefaultIcon"), u"C:\\Program Files\\Просмотр РПО\\rpoview.exe,1");
}

TEST_F(Win32Registration, TheAccessOpensOnlyExistingKeysUnlessToldToCreate) {
  const auto registry = OpenClassesRoot();
  ASSERT_NE(registry, nullptr);
  // Without the create flag a missing key is not opened; the same call with true then creates it.
  EXPECT_FALSE(registry->OpenKey(u"\\RPO-File\\DefaultIcon", false));
  ASSERT_TRUE(registry->OpenKey(u"\\RPO-File\\DefaultIcon", true));
  // An empty name writes the key's default value, which ClassesValue reads with no name.
  EXPECT_TRUE(registry->WriteString(u"", u"x.exe,1"));
  EXPECT_TRUE(registry->WriteString(u"Имя", u"значение"));
  ASSERT_TRUE(registry->OpenKey(u"\\RPO-File", false));
  EXPECT_TRUE(registry->WriteString(u"", u"класс"));
  EXPECT_EQ(ClassesValue(u"RPO-File\\DefaultIcon"), u"x.exe,1");
  EXPECT_EQ(ClassesValue(u"RPO-File\\DefaultIcon", u"Имя"), u"значение");
  EXPECT_EQ(ClassesValue(u"RPO-File"), u"класс");

  // The stored value ends in exactly one null.
  DWORD size = 0;
  ASSERT_EQ(::RegGetValueW(HKEY_CLASSES_ROOT, L"RPO-File", nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size),
            ERROR_SUCCESS);
  // "класс" is five UTF-16 units, so five characters plus one terminator make 6 × 2 = 12 bytes.
  EXPECT_EQ(size, (5u + 1u) * sizeof(wchar_t));
}

}  // namespace
}  // namespace rpo
