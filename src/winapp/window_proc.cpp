#include "winapp/window_proc.h"

#include <exception>

#include "platform/exception.h"
#include "platform/text.h"
#include "platform/user_side.h"
#include "winapp/dialogs.h"

namespace rpo::winapp {

namespace {

constexpr UINT_PTR kSubclassId = 0x5250;  // one subclass of ours a window

// The default error display, owned by the window's top-level window while that is shown.
void ShowEscaped(HWND hwnd, const Text& message) noexcept {
  try {
    const HWND top = hwnd != nullptr && IsWindow(hwnd) != 0 ? GetAncestor(hwnd, GA_ROOT) : nullptr;
    ShowError(DialogOwner(top), ErrorDisplayText(message));
  } catch (...) {  // NOLINT(bugprone-empty-catch): nothing is left to show a failure of the display with
  }
}

// The barrier: the handler's answer, or 0 after its error has been shown.
LRESULT Dispatch(WindowHandler& handler, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    return handler.OnMessage(hwnd, msg, wParam, lParam);
  } catch (const Exception& error) {
    ShowEscaped(hwnd, error.Message());
  } catch (const std::exception& error) {
    ShowEscaped(hwnd, FromUtf8(error.what()));
  } catch (...) {
    // Only the program's Exception and the standard library's errors are thrown: anything else is a
    // fault, and stops here rather than unwinding through the system.
    std::terminate();
  }
  return 0;
}

LRESULT CALLBACK SubclassThunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/, DWORD_PTR data) {
  auto* handler = reinterpret_cast<WindowHandler*>(data);  // NOLINT(performance-no-int-to-ptr)
  const LRESULT result = Dispatch(*handler, hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, SubclassThunk, kSubclassId);
  return result;
}

}  // namespace

LRESULT CALLBACK WindowThunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* handler = reinterpret_cast<WindowHandler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    handler = static_cast<WindowHandler*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler));
  }
  if (handler == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  const LRESULT result = Dispatch(*handler, hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  return result;
}

void Subclass(HWND hwnd, WindowHandler& handler) {
  SetWindowSubclass(hwnd, SubclassThunk, kSubclassId, reinterpret_cast<DWORD_PTR>(&handler));
}

void Unsubclass(HWND hwnd) { RemoveWindowSubclass(hwnd, SubclassThunk, kSubclassId); }

}  // namespace rpo::winapp
