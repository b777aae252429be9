#pragma once

#include "platform/text.h"
#include "winapp/win.h"

namespace rpo::winapp {

// The hints of a window's controls: one tooltip window that shows a control's text while the mouse
// rests on it, whatever the window's state.
class Hints {
 public:
  explicit Hints(HWND owner);
  ~Hints();
  Hints(const Hints&) = delete;
  Hints& operator=(const Hints&) = delete;

  void Add(HWND control, const Text& text);

 private:
  HWND owner_;
  HWND tip_ = nullptr;
};

}  // namespace rpo::winapp
