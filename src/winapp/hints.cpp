#include "winapp/hints.h"

#include <commctrl.h>

#include "winapp/win_text.h"

namespace rpo::winapp {

Hints::Hints(HWND owner) : owner_(owner) {
  tip_ =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
}

Hints::~Hints() {
  if (tip_ != nullptr && IsWindow(tip_) != 0) DestroyWindow(tip_);
}

void Hints::Add(HWND control, const Text& text) {
  if (tip_ == nullptr) return;
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // The tooltip watches the control's mouse messages itself.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = owner_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<wchar_t*>(Wide(text));
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // A disabled control gets no mouse messages: its owner gets them over the control's place, and a
  // second tool there shows the same hint.
  tool.uFlags = TTF_SUBCLASS;
  tool.uId = areas_.size() + 1;
  tool.rect = PlaceOf(control);
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  areas_.push_back(control);
}

RECT Hints::PlaceOf(HWND control) const {
  RECT r{};
  // A hidden control has no hint (its own style: the owner may not be shown yet).
  if ((GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) == 0) return r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, owner_, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void Hints::ControlsMoved() {
  for (size_t i = 0; i < areas_.size(); ++i) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = owner_;
    tool.uId = i + 1;
    tool.rect = PlaceOf(areas_[i]);
    SendMessageW(tip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

}  // namespace rpo::winapp
