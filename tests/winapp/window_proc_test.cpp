// The one thunk of every window and subclass of the Win32 front, under Wine: a handler's error stops
// there, is shown by the default error display, and the window goes on.
#include "winapp/window_proc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/exception.h"
#include "winapp/dialogs.h"
#include "winapp/win.h"

namespace rpo::winapp {
namespace {

constexpr UINT kThrowOurs = WM_APP + 1;
constexpr UINT kThrowStandard = WM_APP + 2;
constexpr UINT kAnswer = WM_APP + 3;
constexpr wchar_t kClass[] = L"RpoviewThunkTest";

class Handler final : public WindowHandler {
 public:
  explicit Handler(bool subclass) : subclass_(subclass) {}
  LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case kThrowOurs:
        throw Exception(u"Нет памяти");
      case kThrowStandard:
        throw std::runtime_error("broken");
      case kAnswer:
        return 42;
      case WM_NCCREATE:
        created = true;
        break;
      case WM_NCDESTROY:
        destroyed = true;
        break;
      default:
        break;
    }
    return subclass_ ? DefSubclassProc(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  bool created = false;
  bool destroyed = false;

 private:
  bool subclass_;
};

// Reads and closes the next message box captioned with the program's title, from a thread of its own:
// the box holds the test's thread in its loop.
class ErrorBoxReader {
 public:
  ErrorBoxReader()
      : thread_([this] {
          const rpo::Text title = ApplicationTitle();
          for (int i = 0; i < 500 && !stop_; ++i) {
            if (HWND box = FindWindowW(L"#32770", reinterpret_cast<const wchar_t*>(title.c_str()))) {
              wchar_t buffer[256] = {};
              GetDlgItemTextW(box, 0xFFFF, buffer, 256);  // the box's text
              text_ = buffer;
              PostMessageW(box, WM_COMMAND, IDOK, 0);
              return;
            }
            Sleep(10);
          }
        }) {}
  ~ErrorBoxReader() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // The box's text, once the call that showed it has returned.
  std::wstring Shown() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return text_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::wstring text_;
  std::thread thread_;
};

TEST(WindowThunk, AnErrorOfAWindowOfOursIsShownAndTheWindowGoesOn) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowThunk;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassExW(&wc);
  Handler handler(false);
  const HWND hwnd = CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                    static_cast<WindowHandler*>(&handler));
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(handler.created);

  for (const auto& [msg, shown] :
       {std::pair{kThrowOurs, std::wstring(L"Нет памяти.")}, std::pair{kThrowStandard, std::wstring(L"broken.")}}) {
    ErrorBoxReader box;
    EXPECT_EQ(SendMessageW(hwnd, msg, 0, 0), 0);
    EXPECT_EQ(box.Shown(), shown);
  }
  EXPECT_EQ(SendMessageW(hwnd, kAnswer, 0, 0), 42);

  DestroyWindow(hwnd);
  EXPECT_TRUE(handler.destroyed);
  // Nothing reaches the handler once the window has gone.
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
}

TEST(WindowThunk, ASubclassHasTheSameBarrierUntilItIsTakenOff) {
  const HWND edit =
      CreateWindowExW(0, WC_EDITW, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  Handler handler(true);
  Subclass(edit, handler);
  {
    ErrorBoxReader box;
    EXPECT_EQ(SendMessageW(edit, kThrowStandard, 0, 0), 0);
    EXPECT_EQ(box.Shown(), L"broken.");
  }
  EXPECT_EQ(SendMessageW(edit, kAnswer, 0, 0), 42);
  Unsubclass(edit);
  EXPECT_EQ(SendMessageW(edit, kAnswer, 0, 0), 0);  // the EDIT's own answer

  // Subclassed again, the window's end reaches the handler and takes the subclass off.
  Subclass(edit, handler);
  DestroyWindow(edit);
  EXPECT_TRUE(handler.destroyed);
}

}  // namespace
}  // namespace rpo::winapp
