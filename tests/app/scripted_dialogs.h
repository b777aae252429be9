#pragma once

#include <QStringList>
#include <deque>

#include "app/dialogs.h"

namespace rpo::test {

// Dialogs for widget tests: every box is recorded instead of shown, answers come from a queue.
class ScriptedDialogs final : public Dialogs {
 public:
  void Message(QWidget*, const Text& text) override { messages << ToQ(text); }
  Answer Ask(QWidget*, const Text& text, const Text& caption, Buttons buttons) override;
  void Error(QWidget*, const Text& text) override { errors << ToQ(ErrorDisplayText(text)); }
  bool Wait(QWidget*, const Text& notice, const std::function<bool()>& finished) override;
  void Pause(std::chrono::milliseconds duration) override { pauses.push_back(duration); }

  QStringList messages;
  QStringList questions;  // caption + "|" + text
  QStringList errors;     // as the default error display shows them
  std::deque<Answer> answers;
  std::vector<std::chrono::milliseconds> pauses;

 private:
  static QString ToQ(const Text& text);
};

}  // namespace rpo::test
