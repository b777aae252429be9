// The freedesktop registration, checked with the desktop's own tools: xdg-mime for the type and the
// default application, gio for starting the program from its desktop entry.
#include "shell/xdg_registration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "shell/register_file_types.h"
#include "support/test_support.h"

namespace rpo {
namespace {

namespace fs = std::filesystem;

// Every failing registration must show exactly this one message through the user side.
const Text kFailureMessage = u"Запустите программу с провами администратора.";
// The type the registration declares and the tools must report for record files.
const std::string kType = "application/x-rpo-records";

// Wraps text in single quotes for /bin/sh and turns each embedded quote into '\'' (close, escaped
// quote, reopen), so "it's" becomes 'it'\''s'. Nothing else is special inside single quotes, so
// folder names holding $, backticks or backslashes reach the tools unchanged.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a shell command line and gives its standard output without the last line break.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  // Gives a fixed non-empty text instead of output when the shell cannot be started.
  if (pipe == nullptr) return "(cannot run)";
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// command -v prints a path only when the shell finds the name, so empty output means the tool is
// missing.
bool HasTool(const std::string& name) { return !Output("command -v " + ShellQuoted(name)).empty(); }

// Sets an environment variable for the life of the object and restores it afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // getenv's result may be invalidated by the setenv below, so the old value is copied at once.
    if (const char* old = std::getenv(name)) old_ = old;
    // A null value unsets the variable, which the XdgFolders cases use for unset variables.
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Puts back the value from before, or removes the variable if there was none.
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // Copies are forbidden, so no two objects restore the same variable.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used in
  // this file do.
  const char* name_;
  std::optional<std::string> old_;
};

// Each test gets a fresh temporary folder, with data and config folders below it, and
// XDG_DATA_HOME and XDG_CONFIG_HOME point there while the test runs.
class XdgRegistration : public testing::Test {
 protected:
  void SetUp() override {
    // The tests drive the real desktop tools; a fatal failure in SetUp skips the test body, so a
    // missing tool gives one clear message.
    for (const char* tool : {"xdg-mime", "gio", "update-mime-database", "update-desktop-database"}) {
      ASSERT_TRUE(HasTool(tool)) << tool << " is missing: run scripts/install-deps.sh";
    }
  }

  // A stand-in for the program: a script that writes the arguments it was started with beside itself.
  Text MakeProgram(const std::string& folder, const std::string& name = "rpoview") const {
    const fs::path path = dir.path() / folder / name;
    // The script writes "$0.args.part" and then renames it to "$0.args", so a reader polling for
    // the .args file never sees it half written.
    dir.Write(folder + "/" + name,
              "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$0.args.part\" && mv \"$0.args.part\" \"$0.args\"\n");
    // owner_all makes the script executable by its owner.
    fs::permissions(path, fs::perms::owner_all);
    return FromUtf8(path.string());
  }

  // Passes the fixture's folders directly, without the environment lookup that RegisterFileTypes
  // does.
  bool Register(const Text& program) { return RegisterWithDesktop({data, config}, program, user); }

  // The desktop's tools see our folders, and a desktop that answers through gio.
  std::string Environment() const {
    // The assignments prefix each tool command and apply only to it. XDG_CONFIG_DIRS names a
    // folder that does not exist, so no system-wide list affects the defaults under test.
    // /usr/share still provides the system's type database.
    return "XDG_DATA_HOME=" + ShellQuoted(data.string()) + " XDG_CONFIG_HOME=" + ShellQuoted(config.string()) +
           " XDG_DATA_DIRS=/usr/share XDG_CONFIG_DIRS=/nonexistent XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local ";
  }
  std::string FileType(const std::string& path) const {
    // Standard error is discarded, so only the tool's answer is compared.
    return Output(Environment() + "xdg-mime query filetype " + ShellQuoted(path) + " 2>/dev/null");
  }
  std::string DefaultApplication() const {
    return Output(Environment() + "xdg-mime query default " + kType + " 2>/dev/null");
  }
  std::string ExecLine() const {
    const std::string entry = test::ReadBytes(data / "applications" / "rpoview.desktop");
    const size_t at = entry.find("\nExec=");
    if (at == std::string::npos) return {};
    // If no line break follows, find gives npos and the huge length makes substr take the rest of
    // the file; an entry without an Exec line gives an empty string.
    return entry.substr(at + 1, entry.find('\n', at + 1) - at - 1);
  }

  // Members are initialised in declaration order: data and config need dir, and the two variables
  // below need data and config.
  test::TempDir dir{"rpoview-xdg"};
  fs::path data = dir.path() / "data";
  fs::path config = dir.path() / "config";
  // The folders are the user's own for the tools that the registration runs, too.
  ScopedVariable dataHome{"XDG_DATA_HOME", data.c_str()};
  ScopedVariable configHome{"XDG_CONFIG_HOME", config.c_str()};
  test::FakeUserSide user;
};

TEST_F(XdgRegistration, TheDesktopKnowsTheTypeByItsHundredGlobs) {
  ASSERT_TRUE(Register(MakeProgram("bin")));
  EXPECT_TRUE(user.messages.empty());

  struct Case {
    const char* name;
    bool ours;
  };
  // Globs match in either case, as extensions do on Windows.
  const Case cases[] = {{"x.00F", true},   {"x.57F", true}, {"x.99F", true},  {"x.12f", true},
                        {"x.100F", false}, {"x.1F", false}, {"x.57G", false}, {"x00F", false}};
  for (const Case& c : cases) {
    // Every case has the same content, so only the file name decides the type.
    const Text file = dir.Write(std::string("records/") + c.name, "Header|A|B\r\n1|2|R123\r\n");
    const std::string type = FileType(ToUtf8(file));
    if (c.ours) {
      EXPECT_EQ(type, kType) << c.name;
    } else {
      EXPECT_NE(type, kType) << c.name;
      // A name that is not ours must still get some type from the system database, which shows the
      // query really ran.
      EXPECT_FALSE(type.empty()) << c.name;
    }
  }
  // A packed record file is ours too, whatever its content says.
  const Text packed = dir.Write("records/packed.31F", std::string("PK\x03\x04\x14\0\0\0", 8) + "data");
  EXPECT_EQ(FileType(ToUtf8(packed)), kType);

  // Exactly the globs *.00F to *.99F, two digits each.
  const std::string package = test::ReadBytes(data / "mime" / "packages" / "rpoview.xml");
  std::set<std::string> globs;
  for (size_t at = package.find("pattern=\""); at != std::string::npos; at = package.find("pattern=\"", at + 1)) {
    const size_t start = at + 9;
    // 9 is the length of pattern=" , so start points at the first character of the glob.
    globs.insert(package.substr(start, package.find('"', start) - start));
  }
  std::set<std::string> expected;
  for (int number = 0; number < 100; ++number) {
    char glob[8];
    // %02d pads to two digits: 0 gives "*.00F" and 57 gives "*.57F", 100 globs in all.
    std::snprintf(glob, sizeof glob, "*.%02dF", number);
    expected.insert(glob);
  }
  EXPECT_EQ(globs, expected);

  // The database made from the package carries the description and the icon.
  const std::string made = test::ReadBytes(data / "mime" / "application" / "x-rpo-records.xml");
  EXPECT_NE(made.find("<comment>Файлы экспорта, импорта РПО</comment>"), std::string::npos) << made;
  EXPECT_NE(made.find("<icon name=\"application-x-rpo-records\"/>"), std::string::npos) << made;
}

TEST_F(XdgRegistration, InstallsBothIconsIntoTheTheme) {
  ASSERT_TRUE(Register(MakeProgram("bin")));

  const fs::path icons = fs::path(RPOVIEW_SOURCE_DIR) / "resources" / "icons";
  const fs::path theme = data / "icons" / "hicolor" / "scalable";
  // Both icons are compared byte for byte with the source tree: the application icon under apps,
  // and the type icon under mimetypes, named after the type with '/' replaced by '-'.
  EXPECT_EQ(test::ReadBytes(theme / "apps" / "rpoview.svg"), test::ReadBytes(icons / "rpoview.svg"));
  EXPECT_EQ(test::ReadBytes(theme / "mimetypes" / "application-x-rpo-records.svg"),
            test::ReadBytes(icons / "rpo-records.svg"));
  const std::string entry = test::ReadBytes(data / "applications" / "rpoview.desktop");
  EXPECT_NE(entry.find("\nIcon=rpoview\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nMimeType=application/x-rpo-records;\n"), std::string::npos) << entry;
}

TEST_F(XdgRegistration, BecomesTheDefaultAndKeepsTheOtherDefaults) {
  // Another application claims the type and is its default so far.
  dir.Write("data/applications/other.desktop",
            "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\nMimeType=application/x-rpo-records;\n");
  // The list already has another group and other defaults, one of them without a final ';', and
  // all of these must survive untouched.
  dir.Write("config/mimeapps.list",
            "[Added Associations]\ntext/plain=gedit.desktop;\n\n"
            "[Default Applications]\ntext/html=firefox.desktop\napplication/x-rpo-records=other.desktop;\n"
            "image/png=viewer.desktop;\n");

  ASSERT_TRUE(Register(MakeProgram("bin")));

  // xdg-mime now reports our entry, although other.desktop still claims the type.
  EXPECT_EQ(DefaultApplication(), "rpoview.desktop");
  // Our line goes first in the Default Applications group and replaces the other application's
  // line for the type.
  EXPECT_EQ(test::ReadBytes(config / "mimeapps.list"),
            "[Added Associations]\ntext/plain=gedit.desktop;\n\n"
            "[Default Applications]\napplication/x-rpo-records=rpoview.desktop;\ntext/html=firefox.desktop\n"
            "image/png=viewer.desktop;\n");
}

TEST_F(XdgRegistration, WithoutAnyMimeappsListTheDefaultIsOurs) {
  ASSERT_TRUE(Register(MakeProgram("bin")));

  EXPECT_EQ(DefaultApplication(), "rpoview.desktop");
  // With no list, registration creates one that holds only our default.
  EXPECT_EQ(test::ReadBytes(config / "mimeapps.list"),
            "[Default Applications]\napplication/x-rpo-records=rpoview.desktop;\n");
}

// The program's folder as it may be named; the desktop entry must start that very program.
class ExecFromEntry : public XdgRegistration,
                      public testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(ExecFromEntry, StartsTheProgramWithTheFile) {
  // The program name holds a blank, and the folder comes from the parameter, so Exec quoting is
  // tested with gio itself.
  const Text program = MakeProgram(GetParam().second, "rpo view");
  const Text record = dir.Write("records dir/X 1.12F", "Header|A|B\r\n");
  ASSERT_TRUE(Register(program));

  // gio splits Exec as the desktop entry rules say, and starts what it names.
  const std::string launch = "gio launch " + ShellQuoted((data / "applications" / "rpoview.desktop").string()) + " " +
                             ShellQuoted(ToUtf8(record));
  // A non-zero result means gio failed; the Exec line is printed to help find the cause.
  ASSERT_EQ(std::system((Environment() + launch + " 2>&1").c_str()), 0) << ExecLine();
  const fs::path args = test::NativePath(program + u".args");
  // The program may still be running when gio returns, so this polls up to 400 × 25 ms, ten
  // seconds, for the args file.
  for (int tries = 0; tries < 400 && !fs::exists(args); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // Exactly two lines are expected: the program path as the script saw it, and the record as one
  // argument, blanks included.
  EXPECT_EQ(test::ReadBytes(args), ToUtf8(program) + "\n" + ToUtf8(record) + "\n") << ExecLine();
}

// The first element of each pair names the instance; the second is the folder.
INSTANTIATE_TEST_SUITE_P(Folders, ExecFromEntry,
                         testing::Values(std::pair{"Plain", "bin"}, std::pair{"Blank", "my programs"},
                                         std::pair{"Quotes", "it's \"here\""},
                                         std::pair{"ShellCharacters", "$HOME `x` (a;b) & c|d*?#~<>"},
                                         std::pair{"Backslash", "a\\b\\\\c"}),
                         [](const auto& testCase) { return std::string(testCase.param.first); });

// The program's path in Exec: in double quotes where it holds a reserved character, with '"', '`',
// '$' and '\' escaped inside them, '%' doubled, and every '\' doubled again as in any string value.
// (GLib refuses an entry whose program path holds a '%': it looks for the path before undoing "%%".)
TEST_F(XdgRegistration, ExecLineFollowsTheQuotingRules) {
  struct Case {
    const char* folder;
    bool quoted;
    const char* expected;  // what follows the temporary folder's path
  };
  const Case cases[] = {
      {"bin", false, "/bin/rpoview %f"},
      {"my programs", true, "/my programs/rpoview\" %f"},
      {"100%", false, "/100%%/rpoview %f"},
      {"a$b\\c\"d`e", true, "/a\\\\$b\\\\\\\\c\\\\\"d\\\\`e/rpoview\" %f"},
  };
  for (const Case& c : cases) {
    // Each registration rewrites the same entry, so each case reads only its own Exec line.
    ASSERT_TRUE(Register(MakeProgram(c.folder)));
    EXPECT_EQ(ExecLine(), std::string("Exec=") + (c.quoted ? "\"" : "") + dir.path().string() + c.expected) << c.folder;
  }
}

TEST_F(XdgRegistration, RegistersAgainAndFollowsAMovedProgram) {
  const Text first = MakeProgram("old place");
  ASSERT_TRUE(Register(first));
  // Registering twice with the same program must also succeed.
  ASSERT_TRUE(Register(first));
  EXPECT_EQ(ExecLine(), "Exec=\"" + ToUtf8(first) + "\" %f");

  const Text moved = MakeProgram("new place");
  ASSERT_TRUE(Register(moved));
  EXPECT_EQ(ExecLine(), "Exec=\"" + ToUtf8(moved) + "\" %f");
  // After the move, the list still holds exactly one default line for the type.
  EXPECT_EQ(test::ReadBytes(config / "mimeapps.list"),
            "[Default Applications]\napplication/x-rpo-records=rpoview.desktop;\n");
  EXPECT_TRUE(user.messages.empty());
  EXPECT_EQ(DefaultApplication(), "rpoview.desktop");
}

TEST_F(XdgRegistration, MissingToolsAreNoFailure) {
  const Text program = MakeProgram("bin");
  // PATH names a folder that does not exist, so none of the tools can run. MakeProgram came first,
  // and the old PATH returns when the test ends.
  const ScopedVariable path("PATH", (dir.path() / "no tools here").c_str());
  EXPECT_TRUE(Register(program));
  EXPECT_TRUE(user.messages.empty());
  EXPECT_TRUE(fs::exists(data / "mime" / "packages" / "rpoview.xml"));
  // No mime.cache exists because update-mime-database never ran, yet registration still counts as
  // a success.
  EXPECT_FALSE(fs::exists(data / "mime" / "mime.cache"));
}

TEST_F(XdgRegistration, AFailingToolIsAFailure) {
  const Text program = MakeProgram("bin");
  // Only this script, which exits with status 1, is on PATH; its failing status must turn into
  // false and the one message.
  dir.Write("tools/update-mime-database", "#!/bin/sh\nexit 1\n");
  fs::permissions(dir.path() / "tools" / "update-mime-database", fs::perms::owner_all);
  const ScopedVariable path("PATH", (dir.path() / "tools").c_str());
  EXPECT_FALSE(Register(program));
  EXPECT_EQ(user.messages, std::vector<Text>{kFailureMessage});
}

struct FailureCase {
  const char* name;
  // The path is relative to the temporary folder; a trailing '/' makes a non-empty folder stand
  // where the registration wants to write a file.
  const char* blocker;  // a regular file made where the registration needs a folder or a file of its own
  // True moves the data folder below the blocking file, so it can never be created.
  bool dataBelowBlocker;
  bool configBelowBlocker;
};

class XdgFailure : public XdgRegistration, public testing::WithParamInterface<FailureCase> {};

TEST_P(XdgFailure, ShowsTheMessageAndGivesFalse) {
  const FailureCase& c = GetParam();
  const Text program = MakeProgram("bin");
  if (std::string(c.blocker).ends_with("/")) {
    fs::create_directories(dir.path() / c.blocker / "inside");
  } else {
    dir.Write(c.blocker, "a file, not a folder");
  }
  // This changes only what Register passes; the environment variables still name the fixture's
  // first folders.
  if (c.dataBelowBlocker) data = dir.path() / c.blocker / "data";
  if (c.configBelowBlocker) config = dir.path() / c.blocker / "config";

  EXPECT_FALSE(Register(program));
  EXPECT_EQ(user.messages, std::vector<Text>{kFailureMessage});
}

INSTANTIATE_TEST_SUITE_P(Cases, XdgFailure,
                         testing::Values(FailureCase{"DataFolderCannotBeMade", "plain file", true, false},
                                         FailureCase{"ConfigFolderCannotBeMade", "plain file", false, true},
                                         FailureCase{"MimePackageIsAFolder", "data/mime/packages/rpoview.xml/", false,
                                                     false},
                                         FailureCase{"MimeappsListIsAFolder", "config/mimeapps.list/", false, false}),
                         [](const testing::TestParamInfo<FailureCase>& testCase) { return testCase.param.name; });

TEST_F(XdgRegistration, AFailureLeavesWhatWasWritten) {
  const Text program = MakeProgram("bin");
  dir.Write("blocker", "a file");
  // The config folder cannot be made, yet the desktop entry written before that stays: a failure
  // undoes nothing.
  config = dir.path() / "blocker" / "config";
  EXPECT_FALSE(Register(program));
  EXPECT_TRUE(fs::exists(data / "applications" / "rpoview.desktop"));
}

TEST_F(XdgRegistration, TheProgramsRegistrationUsesTheEnvironmentsFolders) {
  const fs::path otherData = dir.path() / "other data";
  const fs::path otherConfig = dir.path() / "other config";
  // These locals are destroyed before the fixture's members, so the fixture's values come back
  // first and its own variables then restore the original environment.
  const ScopedVariable otherDataHome("XDG_DATA_HOME", otherData.c_str());
  const ScopedVariable otherConfigHome("XDG_CONFIG_HOME", otherConfig.c_str());

  ASSERT_TRUE(RegisterFileTypes(MakeProgram("bin"), user));

  EXPECT_TRUE(fs::exists(otherData / "applications" / "rpoview.desktop"));
  // mime.cache shows that update-mime-database ran on the folders taken from the environment.
  EXPECT_TRUE(fs::exists(otherData / "mime" / "mime.cache"));
  EXPECT_EQ(test::ReadBytes(otherConfig / "mimeapps.list"),
            "[Default Applications]\napplication/x-rpo-records=rpoview.desktop;\n");
  // The fixture's data folder was never even created.
  EXPECT_FALSE(fs::exists(data));
}

// The names a file manager shows, in UTF-8 as the files need them.
TEST(DesktopDataFiles, NameTheProgramAndTheTypeInRussian) {
  std::string entry;
  std::string package;
  // DesktopDataFiles gives each file's path, relative to the data folder, and its content without
  // writing anything; a file that is not found leaves its string empty, so its check fails.
  for (const DesktopDataFile& file : DesktopDataFiles("/usr/bin/rpoview")) {
    if (file.path == fs::path("applications") / "rpoview.desktop") entry = file.content;
    if (file.path == fs::path("mime") / "packages" / "rpoview.xml") package = file.content;
  }
  EXPECT_NE(entry.find("\nName=Просмотровщик файлов РПО\n"), std::string::npos) << entry;
  EXPECT_NE(package.find("\n    <comment>Файлы экспорта, импорта РПО</comment>\n"), std::string::npos) << package;
}

TEST(XdgFolders, FromTheEnvironment) {
  struct Case {
    const char* name;
    const char* dataHome;
    const char* configHome;
    const char* home;
    const char* expectedData;
    const char* expectedConfig;
  };
  // Absolute values are used as given; unset, empty or relative ones fall back to HOME's
  // subfolders; without HOME both come out as empty paths.
  const Case cases[] = {
      {"Set", "/x/data", "/y/config", "/home/u", "/x/data", "/y/config"},
      {"Unset", nullptr, nullptr, "/home/u", "/home/u/.local/share", "/home/u/.config"},
      {"Empty", "", "", "/home/u", "/home/u/.local/share", "/home/u/.config"},
      {"Relative", "data", "./config", "/home/u", "/home/u/.local/share", "/home/u/.config"},
      {"NoHome", nullptr, nullptr, nullptr, "", ""},
  };
  for (const Case& c : cases) {
    // The variables are set anew and restored in each iteration, so the cases do not affect one
    // another.
    const ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
    const ScopedVariable configHome("XDG_CONFIG_HOME", c.configHome);
    const ScopedVariable home("HOME", c.home);
    const XdgFolders folders = XdgFoldersFromEnvironment();
    EXPECT_EQ(folders.dataHome.string(), c.expectedData) << c.name;
    EXPECT_EQ(folders.configHome.string(), c.expectedConfig) << c.name;
  }
}

TEST(XdgRegistrationWithoutHome, FailsWithTheMessage) {
  test::FakeUserSide user;
  // Empty folders, as the NoHome case gives, must make registration fail with the message.
  EXPECT_FALSE(RegisterWithDesktop({}, u"/usr/bin/rpoview", user));
  EXPECT_EQ(user.messages, std::vector<Text>{kFailureMessage});
}

TEST(SetDefaultApplication, MergesIntoAnExistingList) {
  struct Case {
    const char* name;
    const char* existing;
    const char* expected;
  };
  // Our line always goes first in the Default Applications group. A missing group is added at the
  // end after one blank line, with a final line break added first if needed. Old lines for the
  // type, even with blanks around '=', are removed. Lines for a/bc, commented lines and the type's
  // lines in other groups stay.
  const Case cases[] = {
      {"Empty", "", "[Default Applications]\na/b=our.desktop;\n"},
      {"OtherGroupsOnly", "[Added Associations]\nx/y=z.desktop;\n",
       "[Added Associations]\nx/y=z.desktop;\n\n[Default Applications]\na/b=our.desktop;\n"},
      {"NoFinalLineBreak", "[Added Associations]\nx/y=z.desktop;",
       "[Added Associations]\nx/y=z.desktop;\n\n[Default Applications]\na/b=our.desktop;\n"},
      {"EndsWithABlankLine", "[Removed Associations]\nx/y=z.desktop;\n\n",
       "[Removed Associations]\nx/y=z.desktop;\n\n[Default Applications]\na/b=our.desktop;\n"},
      {"OtherDefaultsKept", "# mine\n[Default Applications]\nx/y=z.desktop\n\n[Added Associations]\na/b=o.desktop;\n",
       "# mine\n[Default Applications]\na/b=our.desktop;\nx/y=z.desktop\n\n[Added Associations]\na/b=o.desktop;\n"},
      {"OldDefaultReplaced", "[Default Applications]\na/b=old.desktop;\na/bc=k.desktop;\n a/b = older.desktop\n",
       "[Default Applications]\na/b=our.desktop;\na/bc=k.desktop;\n"},
      {"CommentedLineKept", "[Default Applications]\n#a/b=old.desktop;\n",
       "[Default Applications]\na/b=our.desktop;\n#a/b=old.desktop;\n"},
  };
  for (const Case& c : cases) {
    // The function works on text alone: it takes the existing list, the type and the entry name,
    // and returns the new list.
    EXPECT_EQ(SetDefaultApplication(c.existing, "a/b", "our.desktop"), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace rpo
