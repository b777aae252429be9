#pragma once

// Every window and subclass of the front receives its messages through one thunk, which finds the
// object that handles them and holds the exception barrier: no exception may cross the system's code,
// which knows nothing of C++ unwinding. What escapes a handler is shown by the default error display
// over the handler's top-level window, the window goes on, and the message is answered with 0.
#include "winapp/win.h"

namespace rpo::winapp {

class WindowHandler {
 public:
  // Every message of the window from WM_NCCREATE to WM_NCDESTROY. A window class's handler ends with
  // DefWindowProcW, a subclass's with DefSubclassProc.
  virtual LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;

 protected:
  ~WindowHandler() = default;
};

// The window procedure of a window class of ours. CreateWindowExW's last argument is the window's
// WindowHandler; it handles every message from WM_NCCREATE on, and none after WM_NCDESTROY.
LRESULT CALLBACK WindowThunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Hands the messages of a window of another class (an EDIT, a BUTTON) to `handler`, until Unsubclass
// or the window's WM_NCDESTROY.
void Subclass(HWND hwnd, WindowHandler& handler);
void Unsubclass(HWND hwnd);

}  // namespace rpo::winapp
