/*
 * Reads a window's whole text. The buffer leaves room for the terminator, and the result is cut to
 * the characters actually copied, so it is empty on failure.
 */
#pragma once

#include "platform/text.h"
#include "platform/wide.h"
#include "winapp/win.h"

namespace rpo::winapp {

// A window's or control's whole text.
inline Text WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  Text text(static_cast<size_t>(length > 0 ? length : 0) + 1, u'\0');
  const int copied = GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()), length + 1);
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return text;
}

}  // namespace rpo::winapp
