#pragma once

#include <vector>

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

  // The control's hint (the tooltip keeps a copy), shown whether the control is enabled or not, but
  // not while it is hidden.
  void Add(HWND control, const Text& text);
  // The controls were moved or sized: the hints of disabled ones follow them.
  void ControlsMoved();

 private:
  RECT PlaceOf(HWND control) const;

  HWND owner_;
  HWND tip_ = nullptr;
  std::vector<HWND> areas_;  // the controls whose places have a tool of the owner's (ids from 1)
};

}  // namespace rpo::winapp
