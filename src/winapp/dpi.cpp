#include "winapp/dpi.h"

#include <algorithm>

#include "winapp/gdi.h"

namespace rpo::winapp {

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);

// Looked up rather than imported, so that the program still starts on systems older than the call.
GetDpiForWindowFunction GetDpiForWindowIfAny() {
  static const auto function = [] {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const FARPROC found = user32 != nullptr ? GetProcAddress(user32, "GetDpiForWindow") : nullptr;
    return reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(found));
  }();
  return function;
}

}  // namespace

int WindowDpi(HWND hwnd) {
  if (hwnd != nullptr) {
    if (const auto function = GetDpiForWindowIfAny()) {
      const UINT dpi = function(hwnd);
      if (dpi > 0) return static_cast<int>(dpi);
    }
  }
  const WindowDc screen(nullptr);
  return screen ? std::max(GetDeviceCaps(screen.Get(), LOGPIXELSY), 1) : 96;
}

}  // namespace rpo::winapp
