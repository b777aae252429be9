// The Windows registration's keys and values, over a recording registry.
#include "shell/registry_registration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/test_support.h"

namespace rpo {
namespace {

const Text kProgram = u"C:\\Program Files\\Почта РПО\\rpoview.exe";
const Text kFailureMessage = u"Запустите программу с провами администратора.";

// Records every call; the call with number `failAt` (from 1) fails, and so does nothing else.
class FakeRegistry : public RegistryAccess {
 public:
  explicit FakeRegistry(int failAt = 0) : failAt_(failAt) {}

  bool OpenKey(const Text& path, bool create) override {
    calls.push_back(u"open " + path + (create ? u" (create)" : u""));
    if (Fails()) return false;
    current_ = path;
    return true;
  }
  bool WriteString(const Text& name, const Text& value) override {
    calls.push_back(u"write " + current_ + u" [" + name + u"] = " + value);
    if (Fails()) return false;
    values[current_ + u"[" + name + u"]"] = value;
    return true;
  }

  std::vector<Text> calls;
  std::map<Text, Text> values;  // what stands in the registry: key[name] -> value

 private:
  bool Fails() const { return static_cast<int>(calls.size()) == failAt_; }
  int failAt_;
  Text current_ = u"(none)";
};

Text Extension(int number) {
  char name[8];
  std::snprintf(name, sizeof name, ".%02dF", number);
  return FromUtf8(name);
}

// The calls of one pass, as the registry should see them.
std::vector<Text> PassCalls(int number) {
  const Text ext = u"\\" + Extension(number);
  return {
      u"open " + ext + u" (create)",
      u"write " + ext + u" [] = RPO-File",
      u"open \\RPO-File (create)",
      u"write \\RPO-File [] = Файлы экспорта, импорта РПО",
      u"open \\RPO-File\\shell\\Open\\command (create)",
      u"write \\RPO-File\\shell\\Open\\command [] = \"C:\\Program Files\\Почта РПО\\rpoview.exe\" \"%1\"",
      u"open \\RPO-File\\DefaultIcon (create)",
      u"write \\RPO-File\\DefaultIcon [] = C:\\Program Files\\Почта РПО\\rpoview.exe,1",
  };
}

std::vector<Text> AllCalls() {
  std::vector<Text> calls;
  for (int number = 0; number < 100; ++number) {
    for (auto& call : PassCalls(number)) calls.push_back(std::move(call));
  }
  return calls;
}

TEST(RegistryRegistration, WritesHundredPassesOfFourKeysInOrder) {
  FakeRegistry registry;
  test::FakeUserSide user;

  EXPECT_TRUE(WriteFileTypeKeys(registry, kProgram, user));

  EXPECT_EQ(registry.calls, AllCalls());
  EXPECT_TRUE(user.messages.empty());
  // The extensions are .00F to .99F, every one pointing to the class, and no other key.
  std::map<Text, Text> expected;
  for (int number = 0; number < 100; ++number) expected[u"\\" + Extension(number) + u"[]"] = u"RPO-File";
  expected[u"\\RPO-File[]"] = u"Файлы экспорта, импорта РПО";
  expected[u"\\RPO-File\\shell\\Open\\command[]"] = u"\"C:\\Program Files\\Почта РПО\\rpoview.exe\" \"%1\"";
  expected[u"\\RPO-File\\DefaultIcon[]"] = u"C:\\Program Files\\Почта РПО\\rpoview.exe,1";
  EXPECT_EQ(registry.values, expected);
}

struct FailureCase {
  const char* name;
  int failAt;                // the failing call, from 1
  int extensionsRegistered;  // extensions that stand afterwards
  bool classWritten;         // whether the class keys had been written before
};

class RegistryFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(RegistryFailure, StopsAtTheFirstFailureAndKeepsWhatWasWritten) {
  const FailureCase& c = GetParam();
  FakeRegistry registry(c.failAt);
  test::FakeUserSide user;

  EXPECT_FALSE(WriteFileTypeKeys(registry, kProgram, user));

  EXPECT_EQ(user.messages, std::vector<Text>{kFailureMessage});
  // Nothing is tried after the failing call, and no value goes into another key.
  std::vector<Text> expected = AllCalls();
  expected.resize(static_cast<size_t>(c.failAt));
  EXPECT_EQ(registry.calls, expected);
  for (int number = 0; number < 100; ++number) {
    EXPECT_EQ(registry.values.count(u"\\" + Extension(number) + u"[]"), number < c.extensionsRegistered ? 1u : 0u)
        << "extension " << ToUtf8(Extension(number));
  }
  EXPECT_EQ(registry.values.count(u"\\RPO-File\\DefaultIcon[]"), c.classWritten ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryFailure,
                         testing::Values(FailureCase{"FirstKeyCannotBeCreated", 1, 0, false},
                                         FailureCase{"FirstValueCannotBeWritten", 2, 0, false},
                                         FailureCase{"IconKeyOfFirstPass", 7, 1, false},
                                         // pass 37: its extension is written, its command value fails
                                         FailureCase{"CommandValueOfPass37", 37 * 8 + 6, 38, true},
                                         FailureCase{"ExtensionKeyOfLastPass", 99 * 8 + 1, 99, true},
                                         FailureCase{"VeryLastValue", 800, 100, true}),
                         [](const testing::TestParamInfo<FailureCase>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace rpo
