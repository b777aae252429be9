// A run of the program as far as the save goes, for the tests of what another user's run may do:
//   save_probe <program folder> <file> <value> <report> [answers]
// The program "lives" in <program folder> (the archiver beside it, its working folders there too). It
// opens <file>, puts <value> into the first record's second cell, presses the save button, waits for a
// packing to end, and closes; questions are answered from [answers] in turn (y, n or c; then No). Every
// message, question and error goes to <report>, one a line. The exit code is 0 when the window opened.
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "fake_view.h"
#include "form/main_form.h"
#include "platform/system_path.h"

namespace {

class ScriptedView : public rpo::test::FakeView {
 public:
  rpo::Answer Ask(const rpo::Text& text, const rpo::Text& title, rpo::Buttons buttons) override {
    questions.push_back({text, title, buttons});
    const char answer = next < script.size() ? script[next++] : 'n';
    if (answer == 'y') return rpo::Answer::Yes;
    if (answer == 'c' && buttons == rpo::Buttons::YesNoCancel) return rpo::Answer::Cancel;
    return rpo::Answer::No;
  }
  std::string script;
  size_t next = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  rpo::test::ProgramInFolder platform(rpo::FromSystemPath(argv[1]));
  ScriptedView view;
  if (argc > 5) view.script = argv[5];
  rpo::TMainForm form(platform, view);
  const bool opened = form.FormCreate({rpo::FromSystemPath(argv[2])}) && form.table().RowCount() > 1;
  if (opened) {
    form.StringGrid1SetEditText(1, 1, rpo::FromSystemPath(argv[3]));
    form.SpeedButton1Click();
    for (int i = 0; view.packingTimer && i < 6000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      form.PackingTimer();
    }
    bool canClose = true;
    form.FormCloseQuery(canClose);
  }
  std::ofstream report(argv[4], std::ios::binary | std::ios::trunc);
  for (const auto& message : view.messages) report << "message: " << rpo::ToUtf8(message) << '\n';
  for (const auto& question : view.questions) report << "question: " << rpo::ToUtf8(question.text) << '\n';
  for (const auto& error : view.errors) report << "error: " << rpo::ToUtf8(error) << '\n';
  return opened ? 0 : 1;
}
