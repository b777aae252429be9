#include "winapp/wait_notice.h"

#include <commctrl.h>

#include <algorithm>

#include "winapp/dialogs.h"
#include "winapp/ui_font.h"
#include "winapp/win_text.h"

namespace rpo::winapp {

namespace {

constexpr int kCancelId = IDCANCEL;

struct Notice {
  bool cancelled = false;
  HFONT font = nullptr;
};

LRESULT CALLBACK NoticeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* notice = reinterpret_cast<Notice*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == kCancelId && notice != nullptr) notice->cancelled = true;
      return 0;
    case WM_CLOSE:
      // The close button is the Cancel button; the window goes when the wait ends.
      if (notice != nullptr) notice->cancelled = true;
      return 0;
    case WM_CTLCOLORSTATIC:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND ShowNotice(HWND owner, const Text& text, Notice& notice) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = NoticeProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_WAIT);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kWaitNoticeClass;
  RegisterClassExW(&wc);  // fails harmlessly when the class is there

  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const auto scale = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
  notice.font = CreateFormFont(dpi);

  // The text decides the width: as wide as it is, within reason.
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, notice.font);
  RECT textRect{0, 0, scale(420), 0};
  DrawTextW(dc, Wide(text), static_cast<int>(text.size()), &textRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);

  const int margin = scale(12);
  const int buttonW = scale(75);
  const int buttonH = scale(23);
  const int clientW = std::max<int>(textRect.right + 2 * margin, buttonW + 2 * margin);
  const int clientH = margin + textRect.bottom + margin + buttonH + margin;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT frame{0, 0, clientW, clientH};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
  const int w = frame.right - frame.left;
  const int h = frame.bottom - frame.top;
  // Over the owner's middle, or the screen's.
  RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner != nullptr) GetWindowRect(owner, &around);
  const int x = around.left + (around.right - around.left - w) / 2;
  const int y = around.top + (around.bottom - around.top - h) / 2;

  const Text title = ApplicationTitle();
  HWND hwnd = CreateWindowExW(WS_EX_DLGMODALFRAME, kWaitNoticeClass, Wide(title), style, x, y, w, h, owner, nullptr,
                              instance, &notice);
  if (hwnd == nullptr) return nullptr;
  HWND label = CreateWindowExW(0, WC_STATICW, Wide(text), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, margin, margin,
                               clientW - 2 * margin, textRect.bottom, hwnd, nullptr, instance, nullptr);
  HWND cancel = CreateWindowExW(0, WC_BUTTONW, L"Отмена", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                                (clientW - buttonW) / 2, clientH - margin - buttonH, buttonW, buttonH, hwnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelId)), instance, nullptr);
  for (HWND child : {label, cancel}) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(notice.font), FALSE);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  SetFocus(cancel);
  UpdateWindow(hwnd);
  return hwnd;
}

}  // namespace

bool WaitWithNotice(HWND owner, const Text& notice, const std::function<bool()>& finished,
                    std::chrono::milliseconds quiet) {
  const ULONGLONG start = GetTickCount64();
  Notice state;
  HWND window = nullptr;
  bool ownerDisabled = false;
  bool quit = false;
  WPARAM quitCode = 0;
  while (!finished() && !state.cancelled) {
    if (window == nullptr && GetTickCount64() - start >= static_cast<ULONGLONG>(quiet.count())) {
      if (owner != nullptr && IsWindowEnabled(owner) != 0) {
        EnableWindow(owner, FALSE);
        ownerDisabled = true;
      }
      window = ShowNotice(owner, notice, state);
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != 0) {
      if (msg.message == WM_QUIT) {
        // The end of the program waits for the wait: it is posted again afterwards.
        quit = true;
        quitCode = msg.wParam;
        continue;
      }
      if (window != nullptr && IsDialogMessageW(window, &msg) != 0) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  // The owner first, so that it gets the activation back when the notice goes.
  if (ownerDisabled) EnableWindow(owner, TRUE);
  if (window != nullptr) DestroyWindow(window);
  if (state.font != nullptr) DeleteObject(state.font);
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  return !state.cancelled;
}

}  // namespace rpo::winapp
