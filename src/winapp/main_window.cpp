#include "winapp/main_window.h"

#include <algorithm>
#include <array>
#include <utility>

#include "form/form_layout.h"
#include "form/form_texts.h"
#include "form/startup.h"
#include "platform/text.h"
#include "table/record_table.h"
#include "winapp/clipboard.h"
#include "winapp/dialogs.h"
#include "winapp/dpi.h"
#include "winapp/ui_font.h"
#include "winapp/wait_notice.h"
#include "winapp/win_text.h"

namespace rpo::winapp {

namespace {

constexpr UINT_PTR kPackingTimerId = 1;
// The command code of a WM_COMMAND that an accelerator sent.
constexpr int kFromAccelerator = 1;

HMENU ControlMenu(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

}  // namespace

MainWindow::MainWindow(Platform& platform, FormOptions options) : form_(platform, *this, std::move(options)) {}

MainWindow::~MainWindow() {
  if (hwnd_ != nullptr) {
    // An open editor hands its text to the table when it goes: let it go while the table still exists.
    grid_.reset();
    DestroyWindow(hwnd_);
  }
  if (keys_ != nullptr) DestroyAcceleratorTable(keys_);
}

int MainWindow::Scale(int designed) const { return ScaleTo(designed, dpi_); }

int MainWindow::Unscale(int pixels) const { return UnscaleFrom(pixels, dpi_); }

bool MainWindow::Create() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowThunk;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  // Sized for the screen's pixels per inch until the window knows its monitor's (at its creation).
  dpi_ = WindowDpi(nullptr);
  // The system chooses the place; the start-up sizes and places the window before it is first shown
  // when it opens a file.
  constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT outer{0, 0, Scale(kDesignedClientWidth), Scale(kDesignedClientHeight)};
  AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
  CreateWindowExW(0, kClassName, Wide(kDesignedCaption), kStyle, CW_USEDEFAULT, 0, outer.right - outer.left,
                  outer.bottom - outer.top, nullptr, nullptr, instance, static_cast<WindowHandler*>(this));
  if (hwnd_ == nullptr) return false;
  ACCEL save{FCONTROL | FVIRTKEY, 'S', kSaveKeyCommand};
  keys_ = CreateAcceleratorTableW(&save, 1);
  return true;
}

bool MainWindow::TakeWindowDpi() {
  const int dpi = std::max(WindowDpi(hwnd_), 1);
  if (dpi == dpi_) return false;
  dpi_ = dpi;
  return true;
}

void MainWindow::BuildControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  auto child = [&](DWORD exStyle, const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    return CreateWindowExW(exStyle, cls, text, WS_CHILD | style, 0, 0, 0, 0, hwnd_, ControlMenu(id), instance, nullptr);
  };
  // In the form's creation order.
  Label1 = child(0, WC_STATICW, Wide(kLabel1Caption), WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, kLabel1);
  SpeedButton1 = child(0, WC_BUTTONW, L"", WS_VISIBLE | BS_OWNERDRAW, kSpeedButton1);
  MakeFlat(SpeedButton1);
  EnableWindow(SpeedButton1, FALSE);
  // Hidden for the whole run; nothing reacts to it.
  SpeedButton2 = child(0, WC_BUTTONW, L"", BS_OWNERDRAW, kSpeedButton2);
  SPIEdit = child(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, kSPIEdit);
  // No length limit (the control's own stops at 32,767 characters).
  SendMessageW(SPIEdit, EM_SETLIMITTEXT, 0, 0);
  grid_ = std::make_unique<Grid>(hwnd_, kStringGrid1, form_.table(), static_cast<GridEvents&>(*this));
  ShowWindow(grid_->Window(), SW_SHOW);
  StatusBar1 = child(0, STATUSCLASSNAMEW, nullptr, WS_VISIBLE | SBARS_SIZEGRIP, kStatusBar1);

  hints_ = std::make_unique<Hints>(hwnd_);
  hints_->Add(SpeedButton1, kSpeedButton1Hint);
  hints_->Add(SpeedButton2, kSpeedButton2Hint);
  hints_->Add(SPIEdit, kSPIEditHint);

  ApplyFont();
  LayoutFixedControls();
  RECT client{};
  GetClientRect(hwnd_, &client);
  LayoutToClient(client.right, client.bottom);
  lastFocus_ = SPIEdit;
}

void MainWindow::ApplyFont() {
  OwnedFont font(CreateFormFont(dpi_));
  for (HWND control : {Label1, SPIEdit, SpeedButton1, SpeedButton2, grid_->Window(), StatusBar1}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
  }
  // The controls have the new font: the old one may go.
  font_ = std::move(font);
}

void MainWindow::LayoutFixedControls() {
  auto place = [&](HWND control, const ControlPlace& r) {
    MoveWindow(control, Scale(r.left), Scale(r.top), Scale(r.width), Scale(r.height), TRUE);
  };
  // The label's width follows its text, up to the search box: a font wider than the designed one is
  // cut there rather than drawn under the box.
  ControlPlace label = kLabel1Place;
  if (const WindowDc dc(Label1); dc) {
    const SelectedObject font(dc.Get(), font_.Get());
    const Text text = WindowText(Label1);
    SIZE size{};
    if (GetTextExtentPoint32W(dc.Get(), Wide(text), static_cast<int>(text.size()), &size) != 0) {
      label.width = std::min(Unscale(size.cx), kSPIEditPlace.left - 2 - label.left);
    }
  }
  place(Label1, label);
  place(SPIEdit, kSPIEditPlace);
  place(SpeedButton1, kSpeedButton1Place);
  place(SpeedButton2, kSpeedButton2Place);
  if (hints_ != nullptr) hints_->ControlsMoved();
  grid_->SetDpi(dpi_);
}

void MainWindow::LayoutToClient(int width, int height) {
  if (grid_ == nullptr) return;
  const int top = Scale(kStringGrid1Place.top);
  MoveWindow(grid_->Window(), 0, top, std::max(width - Scale(tableRightGap_), 0),
             std::max(height - top - Scale(kTableBottomGap), 0), TRUE);
  // The bar puts itself at the bottom edge, full width; its panels keep their widths from the left
  // and the last one takes the rest (-1: to the bar's end).
  SendMessageW(StatusBar1, WM_SIZE, 0, 0);
  const auto panels = StatusPanels(Unscale(width));
  std::array<int, kPanelWidths.size()> edges{};
  for (size_t i = 0; i < edges.size(); ++i) edges[i] = Scale(panels[i].left + panels[i].width);
  edges.back() = -1;
  SendMessageW(StatusBar1, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void MainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  dpi_ = std::max(dpi, 1);
  ApplyFont();
  LayoutFixedControls();
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::Show(int showCommand) {
  ShowWindow(hwnd_, showCommand);
  UpdateWindow(hwnd_);
  // The search box, first in the tab order, has the keyboard focus when the window opens.
  lastFocus_ = SPIEdit;
  SetFocus(SPIEdit);
}

void MainWindow::RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (TranslateKeys(msg)) continue;
    // The dialog manager moves the focus with Tab; the grid and its editor keep Enter and Escape.
    if (hwnd_ != nullptr && IsDialogMessageW(hwnd_, &msg) != 0) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool MainWindow::TranslateKeys(MSG& msg) {
  if (hwnd_ == nullptr || keys_ == nullptr || (msg.hwnd != hwnd_ && IsChild(hwnd_, msg.hwnd) == 0)) return false;
  return TranslateAcceleratorW(hwnd_, keys_, &msg) != 0;
}

LRESULT MainWindow::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) hwnd_ = hwnd;
  if (msg == WM_NCDESTROY) {
    hwnd_ = nullptr;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  return Handle(msg, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      // The monitor the system put the window on may have other pixels per inch than the screen's.
      const bool otherDpi = TakeWindowDpi();
      BuildControls();
      if (otherDpi) {
        RECT outer{0, 0, Scale(kDesignedClientWidth), Scale(kDesignedClientHeight)};
        AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE, 0);
        SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) LayoutToClient(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_GETMINMAXINFO: {
      RECT outer{0, 0, Scale(kMinClientWidth), Scale(kDesignedClientHeight)};
      AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE, 0);
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize.x = outer.right - outer.left;
      return 0;
    }
    case WM_DPICHANGED:
      // The window moved to a monitor of other pixels per inch; the system suggests its new rectangle.
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID == kSpeedButton1) {
        DrawFlatButton(*item, pictures_);
      } else if (item->CtlID == kStatusBar1 && item->itemID == static_cast<UINT>(Panel::Changed)) {
        DrawChangedPanel(*item);
      } else {
        return FALSE;
      }
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      // The label on the window's own face colour.
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == kSPIEdit && code == EN_CHANGE) {
        OnSearchChanged();
      } else if (id == kSpeedButton1 && code == BN_CLICKED && IsWindowEnabled(SpeedButton1) != 0) {
        form_.SpeedButton1Click();
      } else if (id == kSaveKeyCommand && code == kFromAccelerator) {
        form_.SaveKey();
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam == kPackingTimerId) form_.PackingTimer();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd_, focus) != 0) lastFocus_ = focus;
      }
      return DefWindowProcW(hwnd_, msg, wParam, lParam);
    case WM_SETFOCUS:
      // The control that had the focus gets it back; the grid hands it on to an open editor.
      if (lastFocus_ != nullptr && IsWindow(lastFocus_) != 0) {
        SetFocus(lastFocus_ == grid_->EditorWindow() || GetParent(lastFocus_) == grid_->Window() ? grid_->Window()
                                                                                                 : lastFocus_);
      }
      return 0;
    case WM_CLOSE:
      if (CloseQuery()) DestroyWindow(hwnd_);
      return 0;
    case WM_QUERYENDSESSION:
      // The end of the session asks the close question too; Cancel keeps the session. A hidden window
      // is never asked.
      if (IsWindowVisible(hwnd_) == 0) return TRUE;
      grid_->FinishEditing();
      return form_.SessionEndQuery() ? TRUE : FALSE;
    case WM_ENDSESSION:
      // The close decision has run (the working folder is gone): the window goes, whether the session
      // ends now or was kept by another program.
      if (form_.CloseDecided()) DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd_, kPackingTimerId);
      grid_.reset();
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

bool MainWindow::CloseQuery() {
  grid_->FinishEditing();
  bool CanClose = true;
  form_.FormCloseQuery(CanClose);
  return CanClose;
}

void MainWindow::OnSearchChanged() { form_.SPIEditChange(WindowText(SPIEdit)); }

// --- GridEvents ----------------------------------------------------------------------------------------

void MainWindow::HeaderClicked(int col) { form_.StringGrid1FixedCellClick(col); }

void MainWindow::CurrentCellChanged(CellPos /*cell*/) { form_.StringGrid1Click(); }

void MainWindow::CellTextSet(CellPos cell, const Text& text) { form_.StringGrid1SetEditText(cell.col, cell.row, text); }

void MainWindow::CopyKey(CellPos cell) { form_.StringGrid1CopyKey(cell.col, cell.row); }

void MainWindow::ContextCell(std::optional<CellPos> cell) {
  if (cell) {
    form_.StringGrid1ContextPopup(cell->col, cell->row);
  } else {
    form_.StringGrid1ContextPopup(-1, 0);
  }
}

// --- UserSide ------------------------------------------------------------------------------------------

void MainWindow::ShowMessage(const Text& text) { winapp::ShowMessage(DialogOwner(hwnd_), text); }

Answer MainWindow::Ask(const Text& text, const Text& caption, Buttons buttons) {
  return winapp::Ask(DialogOwner(hwnd_), text, caption, buttons);
}

void MainWindow::ShowError(const Text& text) { winapp::ShowError(DialogOwner(hwnd_), ErrorDisplayText(text)); }

void MainWindow::SetPanel(Panel panel, const Text& text) {
  panelTexts_[static_cast<size_t>(panel)] = text;
  if (panel == Panel::Changed) {
    // Centred in its narrow panel by the window itself: the bar's own centring (a tab before the
    // text) cuts the first letter in some fonts.
    SendMessageW(StatusBar1, SB_SETTEXTW, static_cast<WPARAM>(panel) | SBT_OWNERDRAW, 0);
    InvalidateRect(StatusBar1, nullptr, FALSE);
    return;
  }
  SendMessageW(StatusBar1, SB_SETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(Wide(text)));
}

void MainWindow::DrawChangedPanel(const DRAWITEMSTRUCT& item) {
  const Text& text = panelTexts_[static_cast<size_t>(Panel::Changed)];
  RECT r = item.rcItem;
  // The bar's device context as it was, whatever happens here.
  const SavedDcState saved(item.hDC);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
  SelectObject(item.hDC, font_.Get());
  DrawTextW(item.hDC, Wide(text), static_cast<int>(text.size()), &r,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void MainWindow::SetSaveEnabled(bool enabled) {
  EnableWindow(SpeedButton1, enabled ? TRUE : FALSE);
  InvalidateRect(SpeedButton1, nullptr, TRUE);
}

bool MainWindow::SaveEnabled() const { return IsWindowEnabled(SpeedButton1) != 0; }

bool MainWindow::WaitWithNotice(const Text& notice, const std::function<bool()>& finished) {
  return winapp::WaitWithNotice(DialogOwner(hwnd_), notice, finished);
}

void MainWindow::Pause(std::chrono::milliseconds duration) { winapp::Pause(duration); }

// --- FormView ------------------------------------------------------------------------------------------

void MainWindow::SetCaption(const Text& caption) { SetWindowTextW(hwnd_, Wide(caption)); }

void MainWindow::ShowTable() {
  // The record colours are the form's state (the start-up set them).
  grid_->SetRecordColours(form_.state().ColorR, form_.state().ColorEC);
  grid_->TableChanged();
  grid_->SetColumnWidths();
  grid_->SetCurrentCell({0, 1});
}

void MainWindow::RefreshCells() { grid_->TableChanged(); }

void MainWindow::RefreshRow(int row) { grid_->RefreshRow(row); }

int MainWindow::Row() const { return grid_->CurrentCell().row; }

void MainWindow::SetRow(int row) { grid_->SetCurrentCell({grid_->CurrentCell().col, row}); }

void MainWindow::SetTopRow(int row) { grid_->ScrollRowToTop(row); }

void MainWindow::FinishEditing() { grid_->FinishEditing(); }

void MainWindow::SetClipboardText(const Text& text) { winapp::SetClipboardText(hwnd_, text); }

void MainWindow::SetBusyCursor(bool busy) { grid_->SetBusy(busy); }

void MainWindow::ProcessMessages() {
  // What waits to be painted (a status text) is painted now, before a long step holds the thread.
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void MainWindow::SetPackingTimer(bool running) {
  if (running == packingTimer_) return;
  packingTimer_ = running;
  if (running) {
    SetTimer(hwnd_, kPackingTimerId, static_cast<UINT>(kPackingPoll.count()), nullptr);
  } else {
    KillTimer(hwnd_, kPackingTimerId);
  }
}

ScreenSize MainWindow::Screen() const {
  return {Unscale(GetSystemMetrics(SM_CXSCREEN)), Unscale(GetSystemMetrics(SM_CYSCREEN))};
}

WindowFrame MainWindow::Frame() {
  // The frame the system puts around the client area, from the window's real outer rectangle.
  RECT outer{};
  RECT client{};
  GetWindowRect(hwnd_, &outer);
  GetClientRect(hwnd_, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd_, &origin);
  return {Unscale(origin.x - outer.left), Unscale(origin.y - outer.top), Unscale(outer.right - origin.x - client.right),
          Unscale(outer.bottom - origin.y - client.bottom)};
}

void MainWindow::PlaceWindow(const WindowPlacement& placement) {
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  SetWindowPos(hwnd_, nullptr, Scale(placement.left), Scale(placement.top), Scale(placement.width),
               outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The table gets its width and keeps its distance to the right edge from then on.
  RECT client{};
  GetClientRect(hwnd_, &client);
  tableRightGap_ = Unscale(client.right) - placement.tableWidth;
  LayoutToClient(client.right, client.bottom);
}

}  // namespace rpo::winapp
