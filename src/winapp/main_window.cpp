#include "winapp/main_window.h"

#include <algorithm>

#include "form/form_texts.h"
#include "form/startup.h"
#include "platform/exception.h"
#include "platform/text.h"
#include "table/record_table.h"
#include "winapp/clipboard.h"
#include "winapp/dialogs.h"
#include "winapp/ui_font.h"
#include "winapp/wait_notice.h"
#include "winapp/win_text.h"

namespace rpo::winapp {

namespace {

// How often a running packing is looked at, so that a failed one is reported soon after it ends.
constexpr UINT kPackingPollMs = 200;
constexpr UINT_PTR kPackingTimerId = 1;

// The form's places, in client pixels at 96 pixels per inch.
constexpr RECT kLabel1Place{8, 3, 8 + 84, 3 + 13};
constexpr RECT kSPIEditPlace{98, 0, 98 + 146, 0 + 21};
constexpr RECT kSpeedButton1Place{292, 0, 292 + 45, 0 + 21};
constexpr RECT kSpeedButton2Place{244, 0, 244 + 23, 0 + 22};
constexpr int kGridTop = 22;
// The status bar's panels: their widths from the left; the last takes the rest of the bar.
constexpr int kPanelWidths[] = {120, 120, 110, 50};

HMENU ControlMenu(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

}  // namespace

MainWindow::MainWindow(Platform& platform, FormOptions options) : form_(platform, *this, std::move(options)) {}

MainWindow::~MainWindow() {
  if (hwnd_ != nullptr) {
    // An open editor hands its text to the table when it goes: let it go while the table still exists.
    grid_.reset();
    DestroyWindow(hwnd_);
  }
  if (font_ != nullptr) DeleteObject(font_);
}

int MainWindow::Scale(int designed) const { return MulDiv(designed, dpi_, 96); }

int MainWindow::Unscale(int pixels) const { return MulDiv(pixels, 96, dpi_); }

bool MainWindow::Create() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  const HDC screen = GetDC(nullptr);
  dpi_ = std::max(GetDeviceCaps(screen, LOGPIXELSY), 1);
  ReleaseDC(nullptr, screen);

  // The system chooses the place; the start-up sizes and places the window before it is first shown
  // when it opens a file.
  constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT outer{0, 0, Scale(TMainForm::kClientWidth), Scale(TMainForm::kClientHeight)};
  AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
  const Text caption(kDesignedCaption);
  CreateWindowExW(0, kClassName, Wide(caption), kStyle, CW_USEDEFAULT, 0, outer.right - outer.left,
                  outer.bottom - outer.top, nullptr, nullptr, instance, this);
  return hwnd_ != nullptr;
}

void MainWindow::BuildControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  auto child = [&](DWORD exStyle, const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    return CreateWindowExW(exStyle, cls, text, WS_CHILD | style, 0, 0, 0, 0, hwnd_, ControlMenu(id), instance, nullptr);
  };
  // In the form's creation order.
  Label1 = child(0, WC_STATICW, L"ШПИ для поиска", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, kLabel1);
  SpeedButton1 = child(0, WC_BUTTONW, L"", WS_VISIBLE | BS_OWNERDRAW, kSpeedButton1);
  MakeFlat(SpeedButton1);
  EnableWindow(SpeedButton1, FALSE);
  // Hidden for the whole run; nothing reacts to it.
  SpeedButton2 = child(0, WC_BUTTONW, L"", BS_OWNERDRAW, kSpeedButton2);
  SPIEdit = child(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, kSPIEdit);
  // No length limit (the control's own stops at 32,767 characters).
  SendMessageW(SPIEdit, EM_SETLIMITTEXT, 0, 0);
  grid_ = std::make_unique<Grid>(hwnd_, kStringGrid1, form_.table(), static_cast<GridEvents&>(*this));
  grid_->SetRecordColours(kColorR, kColorEC);
  ShowWindow(grid_->Window(), SW_SHOW);
  StatusBar1 = child(0, STATUSCLASSNAMEW, nullptr, WS_VISIBLE | SBARS_SIZEGRIP, kStatusBar1);

  hints_ = std::make_unique<Hints>(hwnd_);
  hints_->Add(SpeedButton1, u"Сохранить");
  hints_->Add(SpeedButton2, u"Отобрать записи");
  hints_->Add(SPIEdit, u"Введите ШПИ для поиска");

  ApplyFont();
  LayoutFixedControls();
  RECT client{};
  GetClientRect(hwnd_, &client);
  LayoutToClient(client.right, client.bottom);
  lastFocus_ = SPIEdit;
}

void MainWindow::ApplyFont() {
  HFONT font = CreateFormFont(dpi_);
  for (HWND control : {Label1, SPIEdit, SpeedButton1, SpeedButton2, grid_->Window(), StatusBar1}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
}

void MainWindow::LayoutFixedControls() {
  auto place = [&](HWND control, const RECT& r) {
    MoveWindow(control, Scale(r.left), Scale(r.top), Scale(r.right - r.left), Scale(r.bottom - r.top), TRUE);
  };
  // The label's width follows its text, up to the search box: a font wider than the designed one is
  // cut there rather than drawn under the box.
  RECT label = kLabel1Place;
  if (const HDC dc = GetDC(Label1)) {
    const HGDIOBJ old = SelectObject(dc, font_);
    const Text text = WindowText(Label1);
    SIZE size{};
    if (GetTextExtentPoint32W(dc, Wide(text), static_cast<int>(text.size()), &size) != 0) {
      label.right = std::min(label.left + Unscale(size.cx), kSPIEditPlace.left - 2);
    }
    SelectObject(dc, old);
    ReleaseDC(Label1, dc);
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
  const int top = Scale(kGridTop);
  MoveWindow(grid_->Window(), 0, top, std::max(width - Scale(tableRightGap_), 0),
             std::max(height - top - Scale(tableBottomGap_), 0), TRUE);
  // The bar puts itself at the bottom edge, full width; its panels keep their widths from the left
  // and the last one takes the rest.
  SendMessageW(StatusBar1, WM_SIZE, 0, 0);
  int edges[std::size(kPanelWidths) + 1];
  int x = 0;
  for (size_t i = 0; i < std::size(kPanelWidths); ++i) {
    x += Scale(kPanelWidths[i]);
    edges[i] = x;
  }
  edges[std::size(kPanelWidths)] = -1;
  SendMessageW(StatusBar1, SB_SETPARTS, std::size(edges), reinterpret_cast<LPARAM>(edges));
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

void MainWindow::RunMessageLoop(HWND window) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The dialog manager moves the focus with Tab; the grid and its editor keep Enter and Escape.
    if (window != nullptr && IsWindow(window) != 0 && IsDialogMessageW(window, &msg) != 0) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  // No exception may cross the system's code: what the form's handlers do not catch themselves is
  // shown by the default error display, and the window goes on.
  try {
    return self->Handle(msg, wParam, lParam);
  } catch (const Exception& error) {
    self->ShowError(error.Message());
  } catch (const std::exception& error) {
    self->ShowError(FromUtf8(error.what()));
  }
  return 0;
}

LRESULT MainWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      BuildControls();
      return 0;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) LayoutToClient(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_GETMINMAXINFO: {
      // Narrower, the top strip would hide the save button.
      RECT outer{0, 0, Scale(kMinClientWidth), Scale(TMainForm::kClientHeight)};
      AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE, 0);
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize.x = outer.right - outer.left;
      return 0;
    }
    case 0x02E0: {  // WM_DPICHANGED: the window moved to a monitor of other pixels per inch
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    }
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
      if (closeDecided_ || CloseQuery()) DestroyWindow(hwnd_);
      return 0;
    case WM_QUERYENDSESSION:
      // The end of the session asks the close question too; Cancel keeps the session.
      if (IsWindowVisible(hwnd_) == 0 || closeDecided_) return TRUE;
      closeDecided_ = CloseQuery();
      return closeDecided_ ? TRUE : FALSE;
    case WM_ENDSESSION:
      // The close decision has run (the working folder is gone): the window goes, whether the session
      // ends now or was kept by another program.
      if (closeDecided_) DestroyWindow(hwnd_);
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

void MainWindow::CurrentCellChanged(CellPos) { form_.StringGrid1Click(); }

void MainWindow::CellTextSet(CellPos cell, const Text& text) { form_.StringGrid1SetEditText(cell.col, cell.row, text); }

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
  const int oldMode = SetBkMode(item.hDC, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
  const HGDIOBJ oldFont = SelectObject(item.hDC, font_);
  DrawTextW(item.hDC, Wide(text), static_cast<int>(text.size()), &r,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(item.hDC, oldFont);
  SetTextColor(item.hDC, oldColour);
  SetBkMode(item.hDC, oldMode);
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
    SetTimer(hwnd_, kPackingTimerId, kPackingPollMs, nullptr);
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
