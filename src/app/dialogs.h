#pragma once

#include <QString>
#include <chrono>
#include <functional>

#include "platform/text.h"
#include "platform/user_side.h"

class QWidget;

namespace rpo {

// The modal boxes of the program, behind a seam so that widget tests can script the answers.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void Message(QWidget* owner, const Text& text) = 0;
  virtual Answer Ask(QWidget* owner, const Text& text, const Text& caption, Buttons buttons) = 0;
  virtual void Error(QWidget* owner, const Text& text) = 0;
  virtual bool Wait(QWidget* owner, const Text& notice, const std::function<bool()>& finished) = 0;
  virtual void Pause(std::chrono::milliseconds duration) = 0;
};

// The real boxes: Qt message boxes captioned with the program's title.
class QtDialogs final : public Dialogs {
 public:
  void Message(QWidget* owner, const Text& text) override;
  Answer Ask(QWidget* owner, const Text& text, const Text& caption, Buttons buttons) override;
  void Error(QWidget* owner, const Text& text) override;
  bool Wait(QWidget* owner, const Text& notice, const std::function<bool()>& finished) override;
  void Pause(std::chrono::milliseconds duration) override;
};

// The program's title: the program file's name without its extension.
QString ApplicationTitle();

}  // namespace rpo
