#include "cli/console_user_side.h"

#include <thread>
#include <utility>

#include "cli/console.h"
#include "cli/progress.h"

namespace rpo {

ConsoleUserSide::ConsoleUserSide(Console& console, ProgressLine& line, std::function<bool()> interrupted)
    : console_(console), line_(line), interrupted_(std::move(interrupted)) {}

void ConsoleUserSide::Say(const Text& text) {
  line_.Clear();
  console_.Err(ToUtf8(text) + "\n");
  if (!messages_.empty()) messages_ += u'\n';
  messages_ += text;
}

void ConsoleUserSide::ShowMessage(const Text& text) { Say(text); }

Answer ConsoleUserSide::Ask(const Text& /*text*/, const Text& /*caption*/, Buttons /*buttons*/) { return Answer::No; }

void ConsoleUserSide::ShowError(const Text& text) { Say(ErrorDisplayText(text)); }

void ConsoleUserSide::SetPanel(Panel /*panel*/, const Text& /*text*/) {}

void ConsoleUserSide::SetSaveEnabled(bool /*enabled*/) {}

bool ConsoleUserSide::WaitWithNotice(const Text& notice, const std::function<bool()>& finished) {
  line_.Show(notice);
  bool ended = false;
  while (!(ended = finished())) {
    if (interrupted_ && interrupted_()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  line_.Clear();
  return ended;
}

void ConsoleUserSide::Pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

Text ConsoleUserSide::TakeMessages() { return std::exchange(messages_, Text()); }

}  // namespace rpo
