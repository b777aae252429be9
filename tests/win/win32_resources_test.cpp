// The version text read from version resources, and the program's own resources on a test program.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "win_test_support.h"

namespace rpo {
namespace {

// The expected text is empty whenever a step of the lookup fails: no FileVersion string, a
// translation naming an absent table, no version resource at all, or no file.
TEST(Win32Resources, TheFileVersionComesFromTheTableOfTheFirstTranslation) {
  struct Case {
    const char* name;
    const char* program;
    Text expected;
  };
  const Case cases[] = {
      {"table named in upper case", PROBE_VERSION_FULL, u"2.0.0.4"},
      {"no FileVersion string", PROBE_VERSION_WITHOUT_FILEVERSION, u""},
      {"translation names a missing table", PROBE_VERSION_MISSING_TABLE, u""},
      {"no version resource", PROBE_VERSION_NONE, u""},
      {"missing file", "Z:/no/such/program.exe", u""},
  };
  // The case name goes into the failure message, so a failure inside the loop names its case.
  for (const Case& c : cases) EXPECT_EQ(FileVersionOf(FromUtf8(c.program)), c.expected) << c.name;
}

TEST(Win32Resources, TheProgramsResourcesCarryVersionIconsAndManifest) {
  const Text program = FromUtf8(PROBE_PROGRAM_RESOURCES);
  EXPECT_EQ(FileVersionOf(program), FromUtf8(PROJECT_VERSION_TEXT));

  // Two icons: the program's, then the record file's ("<program>,1" in the registration).
  EXPECT_EQ(::ExtractIconExW(Wide(program), -1, nullptr, nullptr, 0), 2u);
  HICON second = nullptr;
  // Asks for one large icon at index 1; exactly one must be extracted, and its handle is destroyed
  // after the check.
  ASSERT_EQ(::ExtractIconExW(Wide(program), 1, &second, nullptr, 1), 1u);
  ASSERT_NE(second, nullptr);
  ::DestroyIcon(second);

  // Loaded as a data file, so none of the program's code runs while its resources are searched.
  HMODULE module = ::LoadLibraryExW(Wide(program), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  // Type 24 is RT_MANIFEST, and id 1 is the manifest an executable is started with.
  HRSRC manifest = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(manifest, nullptr);
  const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(module, manifest)));
  // Resource bytes carry no terminator, so the text's length is taken from the resource's size.
  const std::string text(bytes, ::SizeofResource(module, manifest));
  EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos) << text;
  ::FreeLibrary(module);
}

TEST(Win32Resources, TheRunningProgramWithoutAResourceHasNoVersion) {
  // The running test program has no version resource, so its version is the same empty text as
  // that of a missing file.
  EXPECT_EQ(CreateSystemPlatform()->FileVersion(), u"");
}

}  // namespace
}  // namespace rpo
