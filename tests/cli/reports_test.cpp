#include "cli/reports.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "capture_console.h"
#include "check/ansi_coverage.h"
#include "check/check_run.h"
#include "check/records.h"
#include "cli/console.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace rpo {
namespace {

// Two files read, one not; a finding of most kinds; a name that needs quoting in CSV.
class ReportsTest : public testing::Test {
 protected:
  void SetUp() override {
    run.AddFile(u"A \"1\", копия.12F", RecordSource::FromText(u"№|Дата|ШПИ\r\n"
                                                              u"1|01.01|RR473124820GB\r\n"
                                                              u"2|01.01|14001293402154\r\n"
                                                              u"3|01.01|QZ287043775IN\r\n"
                                                              u"4|01.01|\r\n"
                                                              u"5|01.01|ab\x1B[2Jc\r\n"));
    run.AddUnreadFile(u"нет.12F", u"Файл нет.12F не найден");
    run.AddFile(u"B.13F", RecordSource::FromText(u"№|Дата|ШПИ\r\n1|01.01|14001293402154|x\r\n"),
                u"Название архива не совпадает с названием файла в архиве.\nB.13F B.12F\nПроверен файл из архива.");
    run.Finish();
  }
  std::string Report(void (*write)(const CheckRun&, bool, OutputSink&)) {
    test::CaptureConsole console;
    {
      OutputSink sink(console);
      write(run, true, sink);
    }
    return console.out;
  }

  std::unique_ptr<Platform> platform = CreateSystemPlatform();
  AnsiCoverage ansi{*platform};
  CheckRun run{ansi};
};

TEST_F(ReportsTest, TheTextReportListsEachFileWithItsFindingsAndCounts) {
  EXPECT_EQ(Report(WriteTextReport),
            "A \"1\", копия.12F: 5 записей\n"
            "  строка 2: RR473124820GB — неверная контрольная цифра: стоит 0, а должна быть 9\n"
            "  строка 3: 14001293402154 — повтор ШПИ: встречается 2 раза, ещё: B.13F, строка 2\n"
            "  строка 4: QZ287043775IN — предупреждение: служебные буквы QZ вне известных диапазонов\n"
            "  строка 5: (пусто) — нет ШПИ: третье поле записи пусто\n"
            "  строка 6: ab\\x1B[2Jc — неверный ШПИ: длина 7, а в международном ШПИ 13 знаков\n"
            "  Международные: 2 (Q 1, R 1); внутренние: 1; пустые: 1; неверные: 1.\n"
            "  С лишними полями: 0; со знаками вне кодовой страницы: 0.\n"
            "\n"
            "нет.12F: файл не прочитан\n"
            "\n"
            "B.13F: 1 запись\n"
            "  строка 2: 14001293402154 — повтор ШПИ: встречается 2 раза, ещё: A \"1\", копия.12F, строка 3\n"
            "  строка 2: 14001293402154 — лишние поля: полей 4, в заголовке 3: лишние при сохранении пропадут\n"
            "  Международные: 0; внутренние: 1; пустые: 0; неверные: 0.\n"
            "  С лишними полями: 1; со знаками вне кодовой страницы: 0.\n"
            "\n"
            "Итого: файлов 2, записей 6, замечаний 7 (из них предупреждений 1), не прочитано файлов 1.\n");
}

TEST_F(ReportsTest, TheCsvReportHasALineAFindingQuotedWhereNeeded) {
  EXPECT_EQ(Report(WriteCsvReport),
            "file,line,identifier,kind,detail\n"
            "\"A \"\"1\"\", копия.12F\",2,RR473124820GB,check-digit,\"стоит 0, а должна быть 9\"\n"
            "\"A \"\"1\"\", копия.12F\",3,14001293402154,duplicate,\"встречается 2 раза, ещё: B.13F, строка 2\"\n"
            "\"A \"\"1\"\", копия.12F\",4,QZ287043775IN,service,служебные буквы QZ вне известных диапазонов\n"
            "\"A \"\"1\"\", копия.12F\",5,,empty,третье поле записи пусто\n"
            "\"A \"\"1\"\", копия.12F\",6,ab\x1B[2Jc,format,\"длина 7, а в международном ШПИ 13 знаков\"\n"
            "B.13F,2,14001293402154,duplicate,\"встречается 2 раза, ещё: A \"\"1\"\", копия.12F, строка 3\"\n"
            "B.13F,2,14001293402154,extra-fields,\"полей 4, в заголовке 3: лишние при сохранении пропадут\"\n");
}

TEST_F(ReportsTest, TheJsonReportHoldsTheFilesAndTheFindings) {
  EXPECT_EQ(
      Report([](const CheckRun& r, bool, OutputSink& out) { WriteJsonReport(r, out); }),
      "{\n"
      "  \"files\": [\n"
      "    {\"file\": \"A \\\"1\\\", копия.12F\", \"read\": true, \"records\": 5, \"counts\": {\"international\": 2, "
      "\"byFirstLetter\": {\"Q\": 1, \"R\": 1}, \"domestic\": 1, \"empty\": 1, \"other\": 1, \"extraFields\": 0, "
      "\"notAnsi\": 0}},\n"
      "    {\"file\": \"нет.12F\", \"read\": false, \"error\": \"Файл нет.12F не найден\"},\n"
      "    {\"file\": \"B.13F\", \"read\": true, \"records\": 1, \"counts\": {\"international\": 0, "
      "\"byFirstLetter\": {}, \"domestic\": 1, \"empty\": 0, \"other\": 0, \"extraFields\": 1, \"notAnsi\": 0}, "
      "\"note\": \"Название архива не совпадает с названием файла в архиве.\\nB.13F B.12F\\nПроверен файл из "
      "архива.\"}\n"
      "  ],\n"
      "  \"findings\": [\n"
      "    {\"file\": \"A \\\"1\\\", копия.12F\", \"line\": 2, \"identifier\": \"RR473124820GB\", \"kind\": "
      "\"check-digit\", \"warning\": false, \"detail\": \"стоит 0, а должна быть 9\"},\n"
      "    {\"file\": \"A \\\"1\\\", копия.12F\", \"line\": 3, \"identifier\": \"14001293402154\", \"kind\": "
      "\"duplicate\", \"warning\": false, \"detail\": \"встречается 2 раза, ещё: B.13F, строка 2\"},\n"
      "    {\"file\": \"A \\\"1\\\", копия.12F\", \"line\": 4, \"identifier\": \"QZ287043775IN\", \"kind\": "
      "\"service\", \"warning\": true, \"detail\": \"служебные буквы QZ вне известных диапазонов\"},\n"
      "    {\"file\": \"A \\\"1\\\", копия.12F\", \"line\": 5, \"identifier\": \"\", \"kind\": \"empty\", "
      "\"warning\": false, \"detail\": \"третье поле записи пусто\"},\n"
      "    {\"file\": \"A \\\"1\\\", копия.12F\", \"line\": 6, \"identifier\": \"ab\\u001b[2Jc\", \"kind\": "
      "\"format\", \"warning\": false, \"detail\": \"длина 7, а в международном ШПИ 13 знаков\"},\n"
      "    {\"file\": \"B.13F\", \"line\": 2, \"identifier\": \"14001293402154\", \"kind\": \"duplicate\", "
      "\"warning\": false, \"detail\": \"встречается 2 раза, ещё: A \\\"1\\\", копия.12F, строка 3\"},\n"
      "    {\"file\": \"B.13F\", \"line\": 2, \"identifier\": \"14001293402154\", \"kind\": \"extra-fields\", "
      "\"warning\": false, \"detail\": \"полей 4, в заголовке 3: лишние при сохранении пропадут\"}\n"
      "  ]\n"
      "}\n");
}

TEST(EmptyReports, HaveTheirFrameAndTotals) {
  const std::unique_ptr<Platform> platform = CreateSystemPlatform();
  const AnsiCoverage ansi(*platform);
  CheckRun run(ansi);
  run.AddFile(u"A.12F", RecordSource::FromText(u"№|Дата|ШПИ\r\n1|01.01|RR473124829GB\r\n"));
  run.Finish();
  test::CaptureConsole console;
  {
    OutputSink sink(console);
    WriteTextReport(run, false, sink);
    WriteCsvReport(run, false, sink);
    WriteJsonReport(run, sink);
  }
  EXPECT_EQ(console.out,
            "A.12F: 1 запись\n"
            "  Замечаний нет.\n"
            "  Международные: 1 (R 1); внутренние: 0; пустые: 0; неверные: 0.\n"
            "  С лишними полями: 0; со знаками вне кодовой страницы: 0.\n"
            "\n"
            "Итого: файлов 1, записей 1, замечаний 0.\n"
            "file,line,identifier,kind,detail\n"
            "{\n"
            "  \"files\": [\n"
            "    {\"file\": \"A.12F\", \"read\": true, \"records\": 1, \"counts\": {\"international\": 1, "
            "\"byFirstLetter\": {\"R\": 1}, \"domestic\": 0, \"empty\": 0, \"other\": 0, \"extraFields\": 0, "
            "\"notAnsi\": 0}}\n"
            "  ],\n"
            "  \"findings\": []\n"
            "}\n");
}

}  // namespace
}  // namespace rpo
