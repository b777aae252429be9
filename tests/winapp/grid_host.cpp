// A window with the grid over a record table, for driving under Wine with real clicks and keys: it
// writes what the grid reports to an event log, stores edited text in the table as the program does,
// copies a right-clicked cell to the clipboard, and measures paints. With --probe it shows one of the
// dialogs instead and logs the outcome.
//
//   grid_host.exe (--file PATH | --rows N) [--log PATH] [--size WxH] [--paint-stats] [--exit]
//   grid_host.exe --probe (message|error|ask-yesno|ask-yesnocancel|wait MS) [--log PATH]
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host_log.h"
#include "host_table.h"
#include "platform/exception.h"
#include "winapp/clipboard.h"
#include "winapp/dialogs.h"
#include "winapp/grid.h"
#include "winapp/hints.h"
#include "winapp/pictures.h"
#include "winapp/ui_font.h"
#include "winapp/wait_notice.h"
#include "winapp/win.h"

namespace rpo::winapp::test {
namespace {

constexpr wchar_t kHostClass[] = L"RpoviewGridHost";
constexpr wchar_t kCaption[] = L"rpoview grid host";
// Height of the band above the grid that holds the search box and the save button, both 21 pixels
// high; WM_SIZE places the grid below it.
constexpr int kTopStrip = 22;
constexpr int kGridId = 100;
constexpr int kSaveId = 101;
constexpr int kSearchId = 102;
constexpr UINT_PTR kPollTimer = 1;
// Ready posts this message instead of calling RunPaintStats directly, so the measurements run from
// the message loop after the window has been shown.
constexpr UINT kRunPaintStats = WM_APP + 1;

// The defaults give a 759x405 client area. rows is used only when file is empty, and waitMs only
// by the wait probe.
struct Options {
  Text file;
  int64_t rows = 0;
  Text log;
  int width = 759;
  int height = 405;
  bool paintStats = false;
  bool exitAfter = false;
  Text probe;
  int waitMs = 0;
};

// Reinterpreting the pointer works because wchar_t is 16 bits on Windows, the same size as
// char16_t.
Text Arg(const wchar_t* a) { return Text(reinterpret_cast<const char16_t*>(a)); }

// Unknown arguments, and options that lack their value, are skipped without notice. swscanf writes
// only the fields it parsed, so "--size 800" sets the width and keeps the default height.
Options ParseOptions() {
  Options o;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    const bool more = i + 1 < argc;
    if (a == L"--file" && more) {
      o.file = Arg(argv[++i]);
    } else if (a == L"--rows" && more) {
      o.rows = _wtoi64(argv[++i]);
    } else if (a == L"--log" && more) {
      o.log = Arg(argv[++i]);
    } else if (a == L"--size" && more) {
      swscanf(argv[++i], L"%dx%d", &o.width, &o.height);
    } else if (a == L"--paint-stats") {
      o.paintStats = true;
    } else if (a == L"--exit") {
      o.exitAfter = true;
    } else if (a == L"--probe" && more) {
      o.probe = Arg(argv[++i]);
      if (o.probe == u"wait" && i + 1 < argc) o.waitMs = _wtoi(argv[++i]);
    }
  }
  // CommandLineToArgvW allocates the array as a single block, which LocalFree releases.
  LocalFree(argv);
  return o;
}

// The host is both the top-level window and the grid's event sink: the grid is given *this as its
// GridEvents, so each callback runs on the window thread while the grid handles a message. Create
// loads the table before making the window, because the grid is built over that table during
// WM_CREATE.
class HostWindow final : public GridEvents {
 public:
  HostWindow(const Options& options, EventLog& log) : options_(options), log_(log) {}
  ~HostWindow() override {
    if (font_ != nullptr) DeleteObject(font_);
  }

  bool Create(HINSTANCE instance) {
    try {
      if (!options_.file.empty()) {
        LoadRecordFile(table_, options_.file);
      } else {
        // At least one record is generated, so "--rows 0", a non-numeric count or no --rows at all
        // still gives a table.
        GenerateRecords(table_, std::max<int64_t>(options_.rows, 1));
      }
    } catch (const Exception& e) {
      // On a load failure no window is made; the caller treats false as exit code 1.
      log_.Line(u"load-error " + e.Message());
      return false;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kHostClass;
    RegisterClassExW(&wc);
    // AdjustWindowRectEx turns the wanted client size into the outer size of an overlapped window
    // without a menu, so --size sets the client area.
    RECT r{0, 0, options_.width, options_.height};
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    hwnd_ = CreateWindowExW(0, kHostClass, kCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, instance, this);
    return hwnd_ != nullptr;
  }

  HWND Window() const { return hwnd_; }

  // --- GridEvents ----------------------------------------------------------------------------------
  void HeaderClicked(int col) override { log_.Line(u"header-click col=" + Decimal(col)); }
  void CurrentCellChanged(CellPos cell) override {
    log_.Line(u"current col=" + Decimal(cell.col) + u" row=" + Decimal(cell.row));
  }
  void CellTextSet(CellPos cell, const Text& text) override {
    // As the program does: the table takes the text, and the file counts as changed.
    table_.SetCell(cell.col, cell.row, text);
    log_.Line(u"cell-text col=" + Decimal(cell.col) + u" row=" + Decimal(cell.row) + u" text='" + text + u"'");
    // Only the first edit after a save enables the button, so "save-enabled 1" is logged once per
    // run of changes.
    if (IsWindowEnabled(save_) == 0) {
      EnableWindow(save_, TRUE);
      log_.Line(u"save-enabled 1");
    }
  }
  void CopyKey(CellPos cell) override {
    log_.Line(u"copy-key col=" + Decimal(cell.col) + u" row=" + Decimal(cell.row));
    // The copy key is handled like a right-click: after its own line, ContextCell logs the cell
    // and copies it.
    ContextCell(cell);
  }
  void ContextCell(std::optional<CellPos> cell) override {
    if (!cell) {
      log_.Line(u"context none");
      return;
    }
    log_.Line(u"context col=" + Decimal(cell->col) + u" row=" + Decimal(cell->row));
    const Text text(table_.Cell(cell->col, cell->row));
    try {
      SetClipboardText(hwnd_, text);
      log_.Line(u"copied text='" + text + u"'");
    } catch (const Exception& e) {
      log_.Line(u"copy-error " + e.Message());
    }
  }

 private:
  // Messages that arrive before WM_NCCREATE find no pointer and go to DefWindowProcW. From
  // WM_NCCREATE on, the HostWindow passed to CreateWindowExW is stored in GWLP_USERDATA and
  // handles every message. hwnd_ is set here, before CreateWindowExW returns, because OnCreate
  // needs it during WM_CREATE.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
      self = static_cast<HostWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      self->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    return self != nullptr ? self->Handle(msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
  }

  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
      case WM_CREATE:
        OnCreate();
        return 0;
      case WM_SIZE:
        if (grid_) {
          // The grid fills the client area below the strip, and its height is held at zero when
          // the client is shorter than the strip: a 15-pixel client gives 0 rather than -7.
          MoveWindow(grid_->Window(), 0, kTopStrip, LOWORD(lParam), std::max(HIWORD(lParam) - kTopStrip, 0), TRUE);
        }
        return 0;
      case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // The save button is the only control handled here; FALSE tells the system that nothing
        // else was drawn.
        if (item->CtlID != kSaveId) return FALSE;
        DrawFlatButton(*item, pictures_);
        return TRUE;
      }
      case WM_COMMAND:
        if (LOWORD(wParam) == kSaveId && HIWORD(wParam) == BN_CLICKED) {
          // FinishEditing runs first, so an open editor is closed before the save is logged and
          // the button is disabled again.
          grid_->FinishEditing();
          log_.Line(u"save-click");
          EnableWindow(save_, FALSE);
          log_.Line(u"save-enabled 0");
        }
        return 0;
      case WM_TIMER:
        if (wParam == kPollTimer) Poll();
        return 0;
      case kRunPaintStats:
        RunPaintStats();
        return 0;
      case WM_SETFOCUS:
        // Focus given to the host passes straight to the grid, so keys reach the grid once the
        // window is activated.
        if (grid_) SetFocus(grid_->Window());
        return 0;
      case WM_CLOSE:
        // Editing is finished before the window goes, as with the save button; DestroyWindow then
        // leads to WM_DESTROY.
        grid_->FinishEditing();
        DestroyWindow(hwnd_);
        return 0;
      case WM_DESTROY:
        // The timer stops and the grid is released while the host window still exists. "exit" is
        // the last line of a normal run, and PostQuitMessage ends the loop in wWinMain.
        KillTimer(hwnd_, kPollTimer);
        grid_.reset();
        log_.Line(u"exit");
        PostQuitMessage(0);
        return 0;
      default:
        break;
    }
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
  }

  // The font's size follows the screen's vertical DPI, read from a screen DC that is released at
  // once. The search box and the save button sit at fixed pixel positions in the strip. Only the
  // search box and the grid get the font, since the save button draws itself, and the save button
  // stays disabled until the first edit. The 50 ms poll timer starts last, once the grid exists.
  void OnCreate() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    font_ = CreateFormFont(dpi);
    // The program's top strip, in its places: the search box and the flat save button.
    search_ =
        CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 98, 0,
                        146, 21, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSearchId)), instance, nullptr);
    save_ = CreateWindowExW(0, WC_BUTTONW, L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 292, 0, 45, 21, hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSaveId)), instance, nullptr);
    MakeFlat(save_);
    EnableWindow(save_, FALSE);
    hints_ = std::make_unique<Hints>(hwnd_);
    hints_->Add(search_, u"Введите ШПИ для поиска");
    hints_->Add(save_, u"Сохранить");
    grid_ = std::make_unique<Grid>(hwnd_, kGridId, table_, *this);
    for (HWND control : {search_, grid_->Window()}) {
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    grid_->SetColumnWidths();
    ShowWindow(grid_->Window(), SW_SHOW);
    SetTimer(hwnd_, kPollTimer, 50, nullptr);
  }

  // What the grid shows, logged when it changes: the top row, the column widths and the editor.
  void Poll() {
    if (!grid_) return;
    if (grid_->TopRow() != lastTop_) {
      lastTop_ = grid_->TopRow();
      log_.Line(u"top row=" + Decimal(lastTop_));
    }
    // New columns start at -1, which marks a width not yet seen. A first reading is stored without
    // logging, and only later changes are logged: a column first seen at 120 logs nothing, and
    // widening it to 150 logs "span col=c width=150".
    spans_.resize(static_cast<size_t>(table_.ColCount()), -1);
    for (int c = 0; c < table_.ColCount(); ++c) {
      const int64_t span = grid_->ColumnSpan(c);
      if (spans_[static_cast<size_t>(c)] != span) {
        if (spans_[static_cast<size_t>(c)] >= 0) {
          log_.Line(u"span col=" + Decimal(c) + u" width=" + Decimal(span));
        }
        spans_[static_cast<size_t>(c)] = span;
      }
    }
    // The editor's opening and closing are logged only on a change, together with the current cell
    // at that moment.
    if (grid_->Editing() != editing_) {
      editing_ = grid_->Editing();
      const CellPos cell = grid_->CurrentCell();
      log_.Line(editing_ ? u"editor open col=" + Decimal(cell.col) + u" row=" + Decimal(cell.row)
                         : Text(u"editor closed"));
    }
  }

 public:
  // Called once, after the window is shown. Because lastTop_ starts at -1, this first Poll logs
  // the top row and stores the spans silently, so the widths appear here in a single "columns"
  // line. "ready" marks the point from which input can be sent.
  void Ready() {
    Poll();
    Text columns;
    for (int c = 0; c < table_.ColCount(); ++c) columns += u" " + Decimal(grid_->ColumnSpan(c));
    log_.Line(u"columns" + columns);
    log_.Line(u"ready rows=" + Decimal(table_.RowCount()) + u" cols=" + Decimal(table_.ColCount()));
    if (options_.paintStats) PostMessageW(hwnd_, kRunPaintStats, 0, 0);
  }

 private:
  // Maximises the window, then repaints the whole grid 100 times at each of three tops: the first
  // record, the middle, and 40 rows before the last (at least 1). Two averages are kept: the
  // grid's own WM_PAINT time from LastPaint, and the wall time of InvalidateRect plus
  // UpdateWindow. With 1001 rows, last is 1000 and the tops are 1, 500 and 960.
  void RunPaintStats() {
    ShowWindow(hwnd_, SW_MAXIMIZE);
    UpdateWindow(hwnd_);
    RECT client{};
    GetClientRect(grid_->Window(), &client);
    log_.Line(u"paint-stats grid " + Decimal(client.right) + u"x" + Decimal(client.bottom));
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const int last = table_.RowCount() - 1;
    for (const int top : {1, last / 2, std::max(last - 40, 1)}) {
      grid_->ScrollRowToTop(top);
      UpdateWindow(grid_->Window());
      constexpr int kRuns = 100;
      double inside = 0;
      double insideMax = 0;
      double outside = 0;
      for (int i = 0; i < kRuns; ++i) {
        LARGE_INTEGER t0;
        LARGE_INTEGER t1;
        QueryPerformanceCounter(&t0);
        InvalidateRect(grid_->Window(), nullptr, FALSE);
        UpdateWindow(grid_->Window());
        QueryPerformanceCounter(&t1);
        // Counter ticks become milliseconds: 30,000 ticks at a frequency of 10,000,000 give 3 ms.
        outside += static_cast<double>(t1.QuadPart - t0.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
        inside += grid_->LastPaint().milliseconds;
        insideMax = std::max(insideMax, grid_->LastPaint().milliseconds);
      }
      wchar_t line[200];
      swprintf(line, 200,
               L"paint top=%d rows=%d cells=%d: WM_PAINT avg %.2f ms, max %.2f ms; with the request avg %.2f ms",
               grid_->TopRow(), grid_->LastPaint().rows, grid_->LastPaint().cells, inside / kRuns, insideMax,
               outside / kRuns);
      log_.Line(Arg(line));
    }
    // One row's scroll, as the scroll bar's arrow does it.
    grid_->ScrollRowToTop(1000);
    UpdateWindow(grid_->Window());
    LARGE_INTEGER t0;
    LARGE_INTEGER t1;
    QueryPerformanceCounter(&t0);
    // A hundred single-row scrolls, each painted at once, are timed together and divided by 100.
    for (int i = 0; i < 100; ++i) {
      SendMessageW(grid_->Window(), WM_VSCROLL, SB_LINEDOWN, 0);
      UpdateWindow(grid_->Window());
    }
    QueryPerformanceCounter(&t1);
    wchar_t line[200];
    swprintf(line, 200, L"scroll one row: avg %.2f ms",
             static_cast<double>(t1.QuadPart - t0.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart) / 100);
    log_.Line(Arg(line));
    log_.Line(u"paint-stats done");
    // --exit ends the host only after the paint statistics, through the same WM_CLOSE path a user
    // would take.
    if (options_.exitAfter) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  }

  // Both are references, so the Options and the EventLog must outlive the host, as they do in
  // wWinMain and RunProbe.
  const Options& options_;
  EventLog& log_;
  RecordTable table_;
  std::unique_ptr<Grid> grid_;
  std::unique_ptr<Hints> hints_;
  SaveButtonPictures pictures_;
  HWND hwnd_ = nullptr;
  HWND search_ = nullptr;
  HWND save_ = nullptr;
  HFONT font_ = nullptr;
  int lastTop_ = -1;
  std::vector<int64_t> spans_;
  bool editing_ = false;
};

Text AnswerName(Answer answer) {
  switch (answer) {
    case Answer::Yes:
      return u"Yes";
    case Answer::No:
      return u"No";
    case Answer::Cancel:
      return u"Cancel";
  }
  // Reached only for a value outside the three enumerators.
  return u"?";
}

// One dialog, with the host window behind it where the dialog has an owner.
int RunProbe(const Options& options, EventLog& log, HINSTANCE instance) {
  const Text& probe = options.probe;
  // The message, error and question probes show their dialog without an owner and build no host;
  // only the wait probe makes a 10-row host to act as the owner.
  if (probe == u"message") {
    ShowMessage(nullptr, u"Файл C:\\нет такого.12F не найден");
    log.Line(u"message closed");
  } else if (probe == u"error") {
    ShowError(nullptr, u"Немогу создать папку !C:\\Temp\\Tmp1.");
    log.Line(u"error closed");
  } else if (probe == u"ask-yesno" || probe == u"ask-yesnocancel") {
    const Buttons buttons = probe == u"ask-yesno" ? Buttons::YesNo : Buttons::YesNoCancel;
    log.Line(u"answer " + AnswerName(Ask(nullptr, u"Файл изменен. Сохранить изменения?", u"Внемание!", buttons)));
  } else if (probe == u"wait") {
    Options hostOptions = options;
    hostOptions.rows = 10;
    HostWindow host(hostOptions, log);
    if (!host.Create(instance)) return 1;
    ShowWindow(host.Window(), SW_SHOW);
    UpdateWindow(host.Window());
    const ULONGLONG start = GetTickCount64();
    bool ownerDisabled = false;
    // The callback runs while the notice is up. It records whether the host was ever disabled at a
    // call, and returns true once waitMs milliseconds have passed since start; done is false when
    // the wait ended another way.
    const bool done = WaitWithNotice(DialogOwner(host.Window()), u"Ждите, идет упаковка архива...", [&] {
      if (IsWindowEnabled(host.Window()) == 0) ownerDisabled = true;
      return GetTickCount64() - start >= static_cast<ULONGLONG>(options.waitMs);
    });
    log.Line(Text(done ? u"wait finished" : u"wait cancelled") + u" owner-disabled=" + (ownerDisabled ? u"1" : u"0") +
             u" owner-enabled-after=" + (IsWindowEnabled(host.Window()) != 0 ? u"1" : u"0"));
    DestroyWindow(host.Window());
  } else {
    log.Line(u"unknown probe " + probe);
    // Exit codes: 0 when the probe ran, 1 when the wait probe's host could not be made, 2 for an
    // unknown probe name.
    return 2;
  }
  return 0;
}

}  // namespace
}  // namespace rpo::winapp::test

// The options are parsed and the log opened first, so probe runs and host runs share both. The
// common-control classes are registered before any window is made.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  using namespace rpo::winapp::test;
  const Options options = ParseOptions();
  EventLog log(options.log);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  // Probes return without reaching the host window or this loop; the wait probe runs its own
  // window inside RunProbe.
  if (!options.probe.empty()) return RunProbe(options, log, instance);

  HostWindow host(options, log);
  if (!host.Create(instance)) return 1;
  ShowWindow(host.Window(), show);
  UpdateWindow(host.Window());
  // Ready runs after the window is shown, so its first poll sees the shown layout.
  host.Ready();
  MSG msg;
  // GetMessageW returns -1 on error, and the > 0 test ends the loop then as well as on WM_QUIT.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // As in the program's window: the dialog manager moves the focus with Tab, and must leave Enter
    // and Escape to the grid and its editor.
    if (IsDialogMessageW(host.Window(), &msg) != 0) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
