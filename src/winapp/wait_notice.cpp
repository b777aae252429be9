#include "winapp/wait_notice.h"

#include <algorithm>

#include "form/form_layout.h"
#include "winapp/dialogs.h"
#include "winapp/dpi.h"
#include "winapp/gdi.h"
#include "winapp/ui_font.h"
#include "winapp/win_text.h"
#include "winapp/window_proc.h"

namespace rpo::winapp {

namespace {

constexpr int kCancelId = IDCANCEL;

// The notice's window: its text, a Cancel button, and whether that (or the close button) was pressed.
class Notice final : public WindowHandler {
 public:
  bool Cancelled() const { return cancelled_; }
  HWND Show(HWND owner, const Text& text);
  ~Notice() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  }

 private:
  LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_NCCREATE:
        hwnd_ = hwnd;
        break;
      case WM_NCDESTROY:
        hwnd_ = nullptr;
        break;
      case WM_COMMAND:
        if (LOWORD(wParam) == kCancelId) cancelled_ = true;
        return 0;
      case WM_CLOSE:
        // The close button is the Cancel button; the window goes when the wait ends.
        cancelled_ = true;
        return 0;
      case WM_CTLCOLORSTATIC:
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }

  HWND hwnd_ = nullptr;
  bool cancelled_ = false;
  OwnedFont font_;
};

HWND Notice::Show(HWND owner, const Text& text) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowThunk;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_WAIT);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kWaitNoticeClass;
  RegisterClassExW(&wc);  // fails harmlessly when the class is there

  // The pixels per inch of the owner's monitor, where the notice stands.
  const int dpi = WindowDpi(owner);
  const auto scale = [dpi](int pixels) { return ScaleTo(pixels, dpi); };
  font_.Reset(CreateFormFont(dpi));

  // The text decides the width: as wide as it is, within reason.
  RECT textRect{0, 0, scale(420), 0};
  {
    const WindowDc dc(nullptr);
    const SelectedObject font(dc.Get(), font_.Get());
    DrawTextW(dc.Get(), Wide(text), static_cast<int>(text.size()), &textRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  }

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
  const HWND hwnd = CreateWindowExW(WS_EX_DLGMODALFRAME, kWaitNoticeClass, Wide(title), style, x, y, w, h, owner,
                                    nullptr, instance, static_cast<WindowHandler*>(this));
  if (hwnd == nullptr) return nullptr;
  const HWND label = CreateWindowExW(0, WC_STATICW, Wide(text), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, margin,
                                     margin, clientW - 2 * margin, textRect.bottom, hwnd, nullptr, instance, nullptr);
  const HWND cancel =
      CreateWindowExW(0, WC_BUTTONW, Wide(kWaitCancelButton), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                      (clientW - buttonW) / 2, clientH - margin - buttonH, buttonW, buttonH, hwnd,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelId)), instance, nullptr);
  for (const HWND child : {label, cancel})
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  SetFocus(cancel);
  UpdateWindow(hwnd);
  return hwnd;
}

}  // namespace

bool WaitWithNotice(HWND owner, const Text& notice, const std::function<bool()>& finished,
                    std::chrono::milliseconds quiet) {
  const ULONGLONG start = GetTickCount64();
  // Whatever ends the wait (also an error of `finished`): the end of the program, when it was asked
  // for meanwhile, is asked for again; the owner is enabled again before the notice goes, so that it
  // gets the activation back.
  struct Quit {
    bool asked = false;
    WPARAM code = 0;
    ~Quit() {
      if (asked) PostQuitMessage(static_cast<int>(code));
    }
  } quit;
  Notice state;
  struct OwnerDisabled {
    HWND owner = nullptr;
    ~OwnerDisabled() {
      if (owner != nullptr) EnableWindow(owner, TRUE);
    }
  } disabled;

  HWND window = nullptr;
  while (!finished() && !state.Cancelled()) {
    if (window == nullptr && GetTickCount64() - start >= static_cast<ULONGLONG>(quiet.count())) {
      if (owner != nullptr && IsWindowEnabled(owner) != 0) {
        EnableWindow(owner, FALSE);
        disabled.owner = owner;
      }
      window = state.Show(owner, notice);
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != 0) {
      if (msg.message == WM_QUIT) {
        // The end of the program waits for the wait.
        quit.asked = true;
        quit.code = msg.wParam;
        continue;
      }
      if (window != nullptr && IsDialogMessageW(window, &msg) != 0) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return !state.Cancelled();
}

}  // namespace rpo::winapp
