// The program's Win32 window over the form, under Wine: its layout as designed, a record file opened
// through it, and the controls' events reaching the form (search, sort, copy, edit, close).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "form/fake_view.h"
#include "form/startup.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "table/record_table.h"
#include "winapp/clipboard.h"
#include "winapp/main_window.h"
#include "winapp/win.h"

namespace rpo::winapp {
namespace {

using test::ProgramInFolder;
using test::TempDir;

const std::string kSample = std::string(RPOVIEW_SOURCE_DIR) + "/examples/DEMO.12F";

RECT ChildRect(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::wstring PanelText(HWND bar, int panel) {
  const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel), 0));
  std::wstring text(length + 1u, L'\0');
  SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return text;
}

std::wstring Caption(HWND window) {
  wchar_t buffer[1024] = {};
  GetWindowTextW(window, buffer, 1024);
  return buffer;
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Answers the next message box with the given caption by its button, from a thread of its own: the box
// holds the test's thread in its own loop.
class BoxAnswerer {
 public:
  BoxAnswerer(std::wstring caption, int button)
      : thread_([this, caption = std::move(caption), button] {
          for (int i = 0; i < 500 && !stop_; ++i) {
            if (HWND box = FindWindowW(L"#32770", caption.c_str())) {
              text_ = [box] {
                std::wstring found;
                EnumChildWindows(
                    box,
                    [](HWND child, LPARAM out) {
                      wchar_t buffer[256] = {};
                      GetWindowTextW(child, buffer, 256);
                      if (std::wstring(buffer).find(L"Файл") == 0) *reinterpret_cast<std::wstring*>(out) = buffer;
                      return TRUE;
                    },
                    reinterpret_cast<LPARAM>(&found));
                return found;
              }();
              PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
              answered_ = true;
              return;
            }
            Sleep(10);
          }
        }) {}
  ~BoxAnswerer() {
    stop_ = true;
    thread_.join();
  }
  bool Answered() const { return answered_; }
  const std::wstring& Text() const { return text_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> answered_{false};
  std::wstring text_;
  std::thread thread_;
};

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // The program "lives" in the test folder, its archiver beside it; the working folders go there too.
    folder_.Write("7zg.exe", "");
    const std::wstring folder = folder_.path().wstring();
    platform_ = std::make_unique<ProgramInFolder>(Text(folder.begin(), folder.end()));
    window_ = std::make_unique<MainWindow>(*platform_);
    ASSERT_TRUE(window_->Create());
    hwnd_ = window_->Window();
  }
  void TearDown() override {
    window_.reset();
    Pump();
  }

  HWND Control(int id) const { return GetDlgItem(hwnd_, id); }
  HWND Grid() const { return Control(MainWindow::kStringGrid1); }
  HWND Bar() const { return Control(MainWindow::kStatusBar1); }
  HWND Editor() const { return FindWindowExW(Grid(), nullptr, WC_EDITW, nullptr); }

  // Opens a copy of the sample through the window's creation, as the program's start does.
  Text OpenSample() {
    const Text path = folder_.Write("folder with blanks/DEMO.12F", test::ReadBytes(std::filesystem::path(kSample)));
    EXPECT_TRUE(window_->FormCreate({path}));
    Pump();
    return path;
  }

  const RecordTable& Table() { return window_->form().table(); }

  TempDir folder_{"rpoview-window"};
  std::unique_ptr<ProgramInFolder> platform_;
  std::unique_ptr<MainWindow> window_;
  HWND hwnd_ = nullptr;
};

TEST_F(MainWindowTest, BeforeTheStartUpTheWindowIsLaidOutAsDesigned) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  EXPECT_EQ(client.right, 759);
  EXPECT_EQ(client.bottom, 405);
  EXPECT_EQ(Caption(hwnd_), L"Просмотровщик файлов РПО");

  const RECT search = ChildRect(hwnd_, Control(MainWindow::kSPIEdit));
  EXPECT_EQ(search.left, 98);
  EXPECT_EQ(search.top, 0);
  EXPECT_EQ(search.right - search.left, 146);
  EXPECT_EQ(search.bottom - search.top, 21);
  const RECT save = ChildRect(hwnd_, Control(MainWindow::kSpeedButton1));
  EXPECT_EQ(save.left, 292);
  EXPECT_EQ(save.right - save.left, 45);
  EXPECT_EQ(IsWindowEnabled(Control(MainWindow::kSpeedButton1)), 0);
  EXPECT_EQ(IsWindowVisible(Control(MainWindow::kSpeedButton2)), 0);
  const RECT label = ChildRect(hwnd_, Control(MainWindow::kLabel1));
  EXPECT_EQ(label.left, 8);
  EXPECT_EQ(label.top, 3);
  EXPECT_LE(label.right, 96);  // its width follows its text, never under the search box

  const RECT grid = ChildRect(hwnd_, Grid());
  EXPECT_EQ(grid.left, 0);
  EXPECT_EQ(grid.top, 22);
  EXPECT_EQ(grid.right - grid.left, 751);
  EXPECT_EQ(grid.bottom - grid.top, 363);

  // Five empty panels: 120, 120, 110, 50 and the rest of the bar.
  int edges[8] = {};
  ASSERT_EQ(SendMessageW(Bar(), SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges)), 5);
  EXPECT_EQ(edges[0], 120);
  EXPECT_EQ(edges[1], 240);
  EXPECT_EQ(edges[2], 350);
  EXPECT_EQ(edges[3], 400);
  EXPECT_EQ(edges[4], -1);
  for (int panel = 0; panel < 5; ++panel) EXPECT_EQ(PanelText(Bar(), panel), L"") << panel;
  const RECT bar = ChildRect(hwnd_, Bar());
  EXPECT_EQ(bar.bottom, 405);
  EXPECT_EQ(bar.right, 759);
}

TEST_F(MainWindowTest, ResizingMovesTheTableWithTheWindowAndKeepsTheTopStrip) {
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left + 100, outer.bottom - outer.top + 50,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT grid = ChildRect(hwnd_, Grid());
  EXPECT_EQ(grid.right - grid.left, 851);
  EXPECT_EQ(grid.bottom - grid.top, 413);
  EXPECT_EQ(ChildRect(hwnd_, Control(MainWindow::kSPIEdit)).left, 98);
  EXPECT_EQ(ChildRect(hwnd_, Control(MainWindow::kSpeedButton1)).left, 292);

  // Never narrower than the status panels up to the changed mark (400) and the last one's 50.
  MINMAXINFO limits{};
  SendMessageW(hwnd_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  RECT narrowest{0, 0, 450, 405};
  AdjustWindowRectEx(&narrowest, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE, 0);
  EXPECT_EQ(limits.ptMinTrackSize.x, narrowest.right - narrowest.left);
}

TEST_F(MainWindowTest, AnOpenedFileFillsTheTableAndPanelsAndPlacesTheWindow) {
  const Text path = OpenSample();
  EXPECT_EQ(Caption(hwnd_).find(L"Просмотровщик файлов РПО 2.0.0.4 "), 0u);
  EXPECT_EQ(Table().RowCount(), 301);
  EXPECT_EQ(PanelText(Bar(), 0), L"Всего строк: 301");
  EXPECT_EQ(PanelText(Bar(), 2), L"Тип файла: текст");

  // Sized to the columns and centred by the rule, with the frame the system really gives the window.
  RECT outer{};
  RECT client{};
  GetWindowRect(hwnd_, &outer);
  GetClientRect(hwnd_, &client);
  std::vector<int> widths;
  for (int c = 0; c < Table().ColCount(); ++c) widths.push_back(Table().ColWidth(c));
  const int frameWidth = (outer.right - outer.left) - client.right;
  const int frameHeight = (outer.bottom - outer.top) - client.bottom;
  const WindowPlacement expected =
      PlaceWindow(widths, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 405 + frameHeight, frameWidth);
  EXPECT_EQ(outer.left, expected.left);
  EXPECT_EQ(outer.top, expected.top);
  EXPECT_EQ(outer.right - outer.left, expected.width);
  EXPECT_EQ(client.bottom, 405);
  const RECT grid = ChildRect(hwnd_, Grid());
  EXPECT_EQ(grid.right - grid.left, expected.tableWidth);
}

TEST_F(MainWindowTest, SearchSortAndCopyGoThroughTheForm) {
  OpenSample();
  // The search box's text: the first record whose identifier begins with it becomes current and the
  // first row under the header.
  SetWindowTextW(Control(MainWindow::kSPIEdit), L"ve2");
  Pump();
  int found = 0;
  for (int row = 1; row < Table().RowCount() && found == 0; ++row) {
    if (Text(Table().Cell(2, row)).rfind(u"VE2", 0) == 0) found = row;
  }
  ASSERT_GT(found, 0);
  EXPECT_EQ(window_->Row(), found);
  EXPECT_EQ(PanelText(Bar(), 1), L"Тек. строка: " + std::to_wstring(found + 1));

  // A right-click on a cell copies it; on the header cell too.
  window_->SetTopRow(1);
  // Rows are 18 pixels and a grid line; the date column begins after the 26 pixels of column 0.
  const LPARAM firstRecordDate = MAKELPARAM(40, 19 + 9);
  SendMessageW(Grid(), WM_RBUTTONDOWN, MK_RBUTTON, firstRecordDate);
  SendMessageW(Grid(), WM_RBUTTONUP, 0, firstRecordDate);
  Pump();
  EXPECT_EQ(ClipboardText(hwnd_), Text(Table().Cell(1, 1)));

  // A header click sorts on the column: the dates come in ascending order of their text.
  const LPARAM dateHeader = MAKELPARAM(40, 5);
  SendMessageW(Grid(), WM_LBUTTONDOWN, MK_LBUTTON, dateHeader);
  SendMessageW(Grid(), WM_LBUTTONUP, 0, dateHeader);
  Pump();
  for (int row = 2; row < Table().RowCount(); ++row) {
    ASSERT_LE(Text(Table().Cell(1, row - 1)), Text(Table().Cell(1, row))) << row;
  }
  EXPECT_EQ(PanelText(Bar(), 4), L"");
  SendMessageW(Grid(), WM_RBUTTONDOWN, MK_RBUTTON, dateHeader);
  SendMessageW(Grid(), WM_RBUTTONUP, 0, dateHeader);
  Pump();
  EXPECT_EQ(ClipboardText(hwnd_), Text(u"Дата приема"));
}

TEST_F(MainWindowTest, AnEditEnablesSaveAndTheCloseAsksUntilAnswered) {
  const Text path = OpenSample();
  const std::string before = test::ReadBytes(path);
  // Typing on the current cell opens its editor; Enter hands the text over.
  SetFocus(Grid());
  SendMessageW(Grid(), WM_CHAR, L'Ж', 0);
  SendMessageW(Editor(), WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_EQ(Text(Table().Cell(0, 1)), Text(u"Ж"));
  EXPECT_NE(IsWindowEnabled(Control(MainWindow::kSpeedButton1)), 0);
  // Drawn by the window, centred.
  EXPECT_EQ(window_->PanelText(Panel::Changed), Text(u"Изменен"));

  {
    // Cancel keeps the window and the file.
    BoxAnswerer answer(L"Внемание!", IDCANCEL);
    SendMessageW(hwnd_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(answer.Text(), L"Файл изменен. Сохранить изменения?");
  }
  ASSERT_NE(IsWindow(hwnd_), 0);
  EXPECT_EQ(test::ReadBytes(path), before);
  {
    // Yes saves, and the window goes.
    BoxAnswerer answer(L"Внемание!", IDYES);
    SendMessageW(hwnd_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(answer.Answered());
  }
  EXPECT_EQ(IsWindow(hwnd_), 0);
  const std::string after = test::ReadBytes(path);
  EXPECT_EQ(after.substr(0, after.find('\n') + 1), before.substr(0, before.find('\n') + 1));
  // "Ж" in Windows-1251 where the first record's number was; the rest of the line as it was.
  EXPECT_EQ(after.substr(after.find('\n') + 1, 12), "\xC6|18.07.2026");
}

TEST_F(MainWindowTest, AnotherMonitorsPixelsPerInchScaleTheWholeLayout) {
  OpenSample();
  const auto fontHeight = [](HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
  };
  const HWND search = Control(MainWindow::kSPIEdit);
  EXPECT_EQ(fontHeight(search), -11);

  // The window moved to a monitor of 144 pixels per inch; the system suggests its new rectangle.
  RECT suggested{30, 40, 30 + 1200, 40 + 700};
  SendMessageW(hwnd_, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  Pump();
  EXPECT_EQ(window_->Dpi(), 144);
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  EXPECT_EQ(outer.left, 30);
  EXPECT_EQ(outer.top, 40);
  EXPECT_EQ(outer.right - outer.left, 1200);
  EXPECT_EQ(outer.bottom - outer.top, 700);
  // The designed places, half as large again: 98, 146 and 21 become 147, 219 and 32 (rounded).
  const RECT box = ChildRect(hwnd_, search);
  EXPECT_EQ(box.left, 147);
  EXPECT_EQ(box.right - box.left, 219);
  EXPECT_EQ(box.bottom - box.top, 32);
  EXPECT_EQ(ChildRect(hwnd_, Control(MainWindow::kSpeedButton1)).left, 438);
  EXPECT_EQ(ChildRect(hwnd_, Grid()).top, 33);
  EXPECT_EQ(fontHeight(search), -16);
  EXPECT_EQ(fontHeight(Grid()), -16);
  int edges[8] = {};
  ASSERT_EQ(SendMessageW(Bar(), SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges)), 5);
  EXPECT_EQ(edges[0], 180);
  EXPECT_EQ(edges[3], 600);
  MINMAXINFO limits{};
  SendMessageW(hwnd_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  RECT narrowest{0, 0, 675, 608};
  AdjustWindowRectEx(&narrowest, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE, 0);
  EXPECT_EQ(limits.ptMinTrackSize.x, narrowest.right - narrowest.left);
  // The table's rows: 18 pixels become 27, and the grid line; y 20 is still the header row, which at 96
  // pixels per inch ends at 19.
  const auto rightClick = [this](int y) {
    SendMessageW(Grid(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, y));
    SendMessageW(Grid(), WM_RBUTTONUP, 0, MAKELPARAM(5, y));
    Pump();
    return ClipboardText(hwnd_);
  };
  window_->SetTopRow(1);
  EXPECT_EQ(rightClick(20), Text(Table().Cell(0, 0)));
  EXPECT_EQ(rightClick(30), Text(Table().Cell(0, 1)));

  // And back to 96.
  RECT back{30, 40, 30 + 800, 40 + 460};
  SendMessageW(hwnd_, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&back));
  Pump();
  EXPECT_EQ(ChildRect(hwnd_, search).left, 98);
  EXPECT_EQ(ChildRect(hwnd_, Grid()).top, 22);
  EXPECT_EQ(fontHeight(search), -11);
}

// Presses a key with Ctrl held on the window's control `target`, through the message loop's own keys
// first and then as the control gets it.
void CtrlKey(MainWindow& window, HWND target, UINT vk) {
  BYTE keys[256];
  GetKeyboardState(keys);
  const BYTE saved = keys[VK_CONTROL];
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  MSG msg{target, WM_KEYDOWN, vk, 1, 0, {0, 0}};
  if (!window.TranslateKeys(msg)) SendMessageW(target, WM_KEYDOWN, vk, 1);
  keys[VK_CONTROL] = saved;
  SetKeyboardState(keys);
  Pump();
}

TEST_F(MainWindowTest, CtrlCCopiesTheCurrentCellAndCtrlSPressesTheEnabledSaveButton) {
  const Text path = OpenSample();
  const std::string before = test::ReadBytes(path);
  SetFocus(Grid());
  SendMessageW(Grid(), WM_KEYDOWN, VK_RIGHT, 1);
  Pump();
  CtrlKey(*window_, Grid(), 'C');
  EXPECT_EQ(ClipboardText(hwnd_), Text(Table().Cell(1, 1)));
  EXPECT_EQ(IsWindowEnabled(Control(MainWindow::kSpeedButton1)), 0);

  // The save button is off: Ctrl+S, from the search box too, saves nothing.
  CtrlKey(*window_, Control(MainWindow::kSPIEdit), 'S');
  CtrlKey(*window_, Grid(), 'S');
  EXPECT_EQ(test::ReadBytes(path), before);

  // After an edit it saves, with the editor still open as after a press of the button.
  SetFocus(Grid());
  SendMessageW(Grid(), WM_CHAR, L'Ж', 0);
  Pump();
  ASSERT_NE(Editor(), nullptr);
  CtrlKey(*window_, Editor(), 'S');
  const std::string after = test::ReadBytes(path);
  EXPECT_EQ(after.substr(after.find('\n') + 1, 3), "1|\xC6");
  EXPECT_NE(Editor(), nullptr);
}

TEST_F(MainWindowTest, TheEndOfTheSessionAsksTheCloseQuestionToo) {
  OpenSample();
  SetFocus(Grid());
  SendMessageW(Grid(), WM_CHAR, L'1', 0);
  SendMessageW(Editor(), WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  // Shown: a hidden window is never asked.
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  {
    BoxAnswerer answer(L"Внемание!", IDCANCEL);
    EXPECT_EQ(SendMessageW(hwnd_, WM_QUERYENDSESSION, 0, 0), FALSE);
    ASSERT_TRUE(answer.Answered());
  }
  {
    BoxAnswerer answer(L"Внемание!", IDNO);
    EXPECT_EQ(SendMessageW(hwnd_, WM_QUERYENDSESSION, 0, 0), TRUE);
    ASSERT_TRUE(answer.Answered());
  }
  SendMessageW(hwnd_, WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(IsWindow(hwnd_), 0);
}

}  // namespace
}  // namespace rpo::winapp
