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

  // Never narrower than the top strip.
  MINMAXINFO limits{};
  SendMessageW(hwnd_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  RECT narrowest{0, 0, kMinClientWidth, 405};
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
