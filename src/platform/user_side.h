#pragma once

#include <chrono>
#include <functional>

#include "platform/text.h"

namespace rpo {

enum class Answer { Yes, No, Cancel };
enum class Buttons { YesNo, YesNoCancel };

// The status bar's panels, counted from 0.
enum class Panel { RowCount = 0, CurrentRow = 1, FileType = 2, Changed = 3, Sorting = 4 };

// What the program's logic needs of the person in front of it. Each front's window implements it (Qt on
// Linux, Win32 on Windows); tests use a scripted fake with recorded messages and queued answers.
class UserSide {
 public:
  virtual ~UserSide() = default;

  // The plain message box: the text, one OK button, the program's title as caption.
  virtual void ShowMessage(const Text& text) = 0;
  // A question with its own caption and no icon; Escape and the close button give Cancel (No for Yes/No).
  virtual Answer Ask(const Text& text, const Text& caption, Buttons buttons) = 0;
  // The default error display: error icon, the program's title, the text after ErrorDisplayText.
  virtual void ShowError(const Text& text) = 0;

  virtual void SetPanel(Panel panel, const Text& text) = 0;
  virtual void SetSaveEnabled(bool enabled) = 0;
  virtual bool SaveEnabled() const = 0;

  // Waits until `finished` returns true, showing `notice` with a Cancel button while it takes longer
  // than a moment. Returns false when the user pressed Cancel first.
  virtual bool WaitWithNotice(const Text& notice, const std::function<bool()>& finished) = 0;
  // Blocks for the given time (the pause after the close question).
  virtual void Pause(std::chrono::milliseconds duration) = 0;
};

// The text that the default error display shows: a full stop is added when the text's last character
// has a code above that of ".".
inline Text ErrorDisplayText(const Text& text) {
  if (!text.empty() && text.back() > u'.') return text + u'.';
  return text;
}

}  // namespace rpo
