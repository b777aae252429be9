// What the Windows window costs on a big record file, under Wine or on Windows: the start-up that opens
// the file, search keystrokes and header clicks, each up to the repainted window. Prints one line a
// measurement. Google Benchmark has no build for this target, so the clock is read here directly; the
// Linux figures of the same operations below the window are the benchmarks BM_Load, BM_Sort and
// BM_SearchMiss.
//
//   window_timing.exe FILE    (7zg.exe must lie beside it, as beside the program)
#include "winapp/win.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "table/record_file.h"
#include "table/record_table.h"
#include "winapp/main_window.h"

namespace {

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Report(const char* what, double milliseconds) {
  std::printf("%-44s %9.1f ms\n", what, milliseconds);
  std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: window_timing.exe FILE\n", stderr);
    return 2;
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  const auto platform = rpo::CreateSystemPlatform();
  const rpo::Text file(reinterpret_cast<const char16_t*>(argv[1]));
  {
    // The open's parts below the window, as the benchmarks BM_Copy, BM_Load and BM_Open take them.
    const rpo::Text copy = file + u".timing-copy";
    double t = Now();
    const bool copied = platform->CopyFile(file, copy);
    Report("copy of the file (CopyFileW)", Now() - t);
    if (copied) {
      t = Now();
      const rpo::RecordFile read = rpo::ReadRecordFile(*platform, copy);
      Report("read and cut", Now() - t);
      t = Now();
      rpo::RecordTable table;
      table.Fill(read);
      Report("fill", Now() - t);
      platform->DeleteFile(copy);
    }
  }
  rpo::winapp::MainWindow window(*platform);
  if (!window.Create()) return 1;

  double t0 = Now();
  if (!window.FormCreate({file})) {
    std::fputs("the file did not open\n", stderr);
    return 1;
  }
  window.Show(SW_SHOWNOACTIVATE);
  Pump();
  Report("start-up and first paint", Now() - t0);
  std::printf("records: %d\n", window.form().table().RowCount() - 1);

  const HWND search = GetDlgItem(window.Window(), rpo::winapp::MainWindow::kSPIEdit);
  const HWND grid = GetDlgItem(window.Window(), rpo::winapp::MainWindow::kStringGrid1);
  // Keystroke by keystroke, as typed: a prefix that is found at once, one found far down, one never found.
  for (const wchar_t* typed : {L"r", L"ra", L"ra9", L"zz", L"zzz", L"9999999999999"}) {
    t0 = Now();
    SetWindowTextW(search, typed);  // EN_CHANGE reaches the form before this returns
    UpdateWindow(window.Window());
    Pump();
    const std::string label = "search keystroke, box holds \"" + std::string(typed, typed + wcslen(typed)) + "\"";
    Report(label.c_str(), Now() - t0);
  }
  // Header clicks in the middle of a column's header cell: on the identifiers, on the dates, and on the
  // identifiers again.
  const rpo::RecordTable& table = window.form().table();
  auto middle = [&](int col) {
    int x = 0;
    for (int c = 0; c < col; ++c) x += table.ColWidth(c) + 1;
    return x + table.ColWidth(col) / 2;
  };
  for (const int col : {2, 1, 2}) {
    const int x = middle(col);
    t0 = Now();
    SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 9));
    SendMessageW(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, 9));
    UpdateWindow(window.Window());
    Pump();
    Report(col == 1 ? "header click, sort on column 1" : "header click, sort on column 2", Now() - t0);
  }
  DestroyWindow(window.Window());
  Pump();
  return 0;
}
