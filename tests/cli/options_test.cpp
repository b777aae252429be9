#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace rpo {
namespace {

struct Case {
  const char* name;
  std::vector<Text> args;
  ReportFormat format;
  bool help;
  bool version;
  std::vector<Text> files;
  Text error;
};

class ParseOptionsTest : public testing::TestWithParam<Case> {};

TEST_P(ParseOptionsTest, ReadsTheCommandLine) {
  const Case& c = GetParam();
  const Options o = ParseOptions(c.args);
  EXPECT_EQ(o.error, c.error);
  if (!c.error.empty()) return;
  EXPECT_EQ(o.format, c.format);
  EXPECT_EQ(o.help, c.help);
  EXPECT_EQ(o.version, c.version);
  EXPECT_EQ(o.files, c.files);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseOptionsTest,
    testing::Values(
        Case{"FilesAlone", {u"a.12F", u"b.13F"}, ReportFormat::Human, false, false, {u"a.12F", u"b.13F"}, u""},
        Case{"Csv", {u"--format=csv", u"a.12F"}, ReportFormat::Csv, false, false, {u"a.12F"}, u""},
        Case{"JsonAfterTheFiles", {u"a.12F", u"--format=json"}, ReportFormat::Json, false, false, {u"a.12F"}, u""},
        Case{"FormatAsTwoArguments", {u"--format", u"csv", u"a.12F"}, ReportFormat::Csv, false, false, {u"a.12F"}, u""},
        Case{"TextByName", {u"--format=text", u"a.12F"}, ReportFormat::Human, false, false, {u"a.12F"}, u""},
        Case{"Help", {u"--help"}, ReportFormat::Human, true, false, {}, u""},
        Case{"ShortHelp", {u"-h"}, ReportFormat::Human, true, false, {}, u""},
        Case{"Version", {u"--version"}, ReportFormat::Human, false, true, {}, u""},
        Case{"NamesAfterTheDashes",
             {u"--", u"--help", u"-x.12F"},
             ReportFormat::Human,
             false,
             false,
             {u"--help", u"-x.12F"},
             u""},
        Case{"ALoneDashIsAName", {u"-"}, ReportFormat::Human, false, false, {u"-"}, u""},
        Case{"NamesWithBlanksAndCyrillic",
             {u"Папка с файлами/Файл 1.12F"},
             ReportFormat::Human,
             false,
             false,
             {u"Папка с файлами/Файл 1.12F"},
             u""},
        Case{"NoFiles", {}, ReportFormat::Human, false, false, {}, u"rpocheck: не названо ни одного файла"},
        Case{"OnlyAFormat",
             {u"--format=csv"},
             ReportFormat::Human,
             false,
             false,
             {},
             u"rpocheck: не названо ни одного файла"},
        Case{"UnknownOption",
             {u"--fromat=csv", u"a.12F"},
             ReportFormat::Human,
             false,
             false,
             {},
             u"rpocheck: неизвестный параметр --fromat=csv"},
        Case{"UnknownFormat",
             {u"--format=xml", u"a.12F"},
             ReportFormat::Human,
             false,
             false,
             {},
             u"rpocheck: неизвестный формат xml (бывают text, csv, json)"},
        Case{"FormatWithoutAName",
             {u"a.12F", u"--format"},
             ReportFormat::Human,
             false,
             false,
             {},
             u"rpocheck: неизвестный параметр --format"}),
    [](const testing::TestParamInfo<Case>& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace rpo
