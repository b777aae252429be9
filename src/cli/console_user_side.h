#pragma once

#include <functional>

#include "platform/user_side.h"

namespace rpo {

class Console;
class ProgressLine;

// The person at the console, as the window's shared steps see them: messages go to standard error, one
// after another (and are kept for the report); nobody answers questions; a long wait shows its notice
// on the progress line, and Ctrl+C cancels it.
class ConsoleUserSide : public UserSide {
 public:
  ConsoleUserSide(Console& console, ProgressLine& line, std::function<bool()> interrupted);

  void ShowMessage(const Text& text) override;
  // No question can be answered here: the answer is No (the checker's own steps ask none).
  Answer Ask(const Text& text, const Text& caption, Buttons buttons) override;
  // As the error display shows it: with a full stop after a last character above ".".
  void ShowError(const Text& text) override;
  void SetPanel(Panel panel, const Text& text) override;
  void SetSaveEnabled(bool enabled) override;
  bool SaveEnabled() const override { return false; }
  bool WaitWithNotice(const Text& notice, const std::function<bool()>& finished) override;
  void Pause(std::chrono::milliseconds duration) override;

  // The messages shown since the last call, one a line.
  Text TakeMessages();

 private:
  void Say(const Text& text);

  Console& console_;
  ProgressLine& line_;
  std::function<bool()> interrupted_;
  Text messages_;
};

}  // namespace rpo
