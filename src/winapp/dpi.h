#pragma once

#include "winapp/win.h"

namespace rpo::winapp {

// The pixels per inch of the monitor `hwnd` is on, where the system tells them (GetDpiForWindow, from
// Windows 10 1607 on); else, and for no window, the screen's. The program declares per-monitor
// awareness, so a window on a second monitor may have other pixels per inch than the first.
int WindowDpi(HWND hwnd);

// A size designed at 96 pixels per inch, at `dpi`, and back.
inline int ScaleTo(int designed, int dpi) { return MulDiv(designed, dpi, 96); }
inline int UnscaleFrom(int pixels, int dpi) { return MulDiv(pixels, 96, dpi); }

}  // namespace rpo::winapp
