#include "winapp/cell_editor.h"

#include "form/cell_text.h"
#include "form/form_layout.h"
#include "winapp/clipboard.h"
#include "winapp/win_text.h"

namespace rpo::winapp {

namespace {

constexpr UINT kWarningMilliseconds = 3000;

TOOLINFOW WarningTool(HWND grid) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = grid;
  tool.uId = 1;
  tool.lpszText = const_cast<wchar_t*>(Wide(kCellRefusedHint));
  return tool;
}

}  // namespace

CellEditor::CellEditor(Host& host) : host_(host) {}

CellEditor::~CellEditor() {
  Discard();
  if (tip_ != nullptr && IsWindow(tip_) != 0) DestroyWindow(tip_);
}

void CellEditor::Discard() {
  if (edit_ == nullptr) return;
  HWND edit = edit_;
  edit_ = nullptr;
  HideWarning();
  if (IsWindow(edit) != 0) {
    Unsubclass(edit);
    DestroyWindow(edit);
  }
}

void CellEditor::Open(CellPos cell, const RECT& rect, std::u16string_view text, HFONT font) {
  if (edit_ != nullptr) return;
  cell_ = cell;
  original_.assign(text);
  auto* const instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(host_.GridWindow(), GWLP_HINSTANCE));
  HWND edit =
      CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | ES_AUTOHSCROLL | ES_LEFT, rect.left, rect.top,
                      rect.right - rect.left, rect.bottom - rect.top, host_.GridWindow(), nullptr, instance, nullptr);
  if (edit == nullptr) return;
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
  // No limit below the cell's own: the default of 32,767 would cut a long cell.
  SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
  settingText_ = true;
  SetWindowTextW(edit, Wide(original_));
  settingText_ = false;
  SendMessageW(edit, EM_SETSEL, 0, -1);
  Subclass(edit, *this);
  edit_ = edit;
  ShowWindow(edit, SW_SHOW);
  SetFocus(edit);
}

void CellEditor::Type(wchar_t ch) {
  if (edit_ != nullptr) SendMessageW(edit_, WM_CHAR, ch, 0);
}

void CellEditor::Close(bool commit) {
  if (edit_ == nullptr) return;
  HWND edit = edit_;
  const Text text = commit ? CurrentText() : original_;
  // Forgotten first: the grid's focus handling and the editor's own focus loss must find it gone.
  edit_ = nullptr;
  HideWarning();
  if (GetFocus() == edit) SetFocus(host_.GridWindow());
  Unsubclass(edit);
  DestroyWindow(edit);
  host_.HandOver(cell_, text);
}

void CellEditor::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (edit_ == nullptr || reinterpret_cast<HWND>(lParam) != edit_ || HIWORD(wParam) != EN_CHANGE || settingText_) {
    return;
  }
  Text text = CurrentText();
  // Whatever way a forbidden character came in (the editor's own menu, say), it goes out again.
  DWORD start = 0;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  size_t caret = start;
  if (RemoveForbidden(text, &caret) > 0) {
    settingText_ = true;
    SetWindowTextW(edit_, Wide(text));
    settingText_ = false;
    SendMessageW(edit_, EM_SETSEL, caret, static_cast<LPARAM>(caret));
    ShowWarning();
  }
  host_.HandOver(cell_, text);
}

void CellEditor::OnFocusLost(HWND editor) {
  // The focus went elsewhere (the search box, another program): commit, and leave the focus there.
  if (edit_ != nullptr && editor == edit_) Close(true);
}

void CellEditor::OnWarningTimer() { HideWarning(); }

Text CellEditor::CurrentText() const { return WindowText(edit_); }

LRESULT CellEditor::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETDLGCODE: {
      // Enter and Escape are the editor's: the dialog manager would make them IDOK and IDCANCEL. Tab
      // is left to it, so that it leaves the editor.
      LRESULT code = DefSubclassProc(hwnd, msg, wParam, lParam) | DLGC_WANTARROWS | DLGC_WANTCHARS;
      const auto* message = reinterpret_cast<const MSG*>(lParam);
      if (message != nullptr && message->message == WM_KEYDOWN &&
          (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE)) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_RETURN:
          host_.EditorKeyClose(true);
          return 0;
        case VK_ESCAPE:
          host_.EditorKeyClose(false);
          return 0;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
          host_.EditorMoveKey(static_cast<UINT>(wParam));
          return 0;
        case VK_INSERT:
          if (GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0) {
            Paste();
            return 0;
          }
          break;
        default:
          break;
      }
      break;
    case WM_CHAR:
      if (wParam == 0x16) {  // Ctrl+V
        Paste();
        return 0;
      }
      // The characters of Enter and Escape come after their keys have closed the editor.
      if (wParam == 0x1B) return 0;
      if (IsForbiddenInCell(static_cast<char16_t>(wParam))) {
        // Refused: the text and its selection stay as they are.
        ShowWarning();
        return 0;
      }
      break;
    case WM_PASTE:
      Paste();
      return 0;
    case WM_KILLFOCUS:
      PostMessageW(host_.GridWindow(), kFocusLostMessage, reinterpret_cast<WPARAM>(hwnd), 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

void CellEditor::Paste() {
  if (edit_ == nullptr) return;
  std::optional<Text> text = ClipboardText(edit_);
  if (!text) return;
  // The rest of the pasted text goes in.
  if (RemoveForbidden(*text) > 0) ShowWarning();
  SendMessageW(edit_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Wide(*text)));
}

void CellEditor::ShowWarning() {
  MessageBeep(MB_ICONWARNING);
  TOOLINFOW tool = WarningTool(host_.GridWindow());
  if (tip_ == nullptr) {
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_BALLOON | TTS_NOPREFIX, 0, 0, 0, 0,
                           host_.GridWindow(), nullptr, nullptr, nullptr);
    if (tip_ == nullptr) return;
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  RECT rect{};
  if (edit_ != nullptr) GetWindowRect(edit_, &rect);
  SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(rect.left + 8, rect.bottom));
  SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  SetTimer(host_.GridWindow(), kWarningTimer, kWarningMilliseconds, nullptr);
}

void CellEditor::HideWarning() {
  KillTimer(host_.GridWindow(), kWarningTimer);
  if (tip_ == nullptr) return;
  TOOLINFOW tool = WarningTool(host_.GridWindow());
  SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace rpo::winapp
