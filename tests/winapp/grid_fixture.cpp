/*
 * Builds the fixture for the grid tests. Each suite gets one parent popup and a spare edit control
 * that can take the focus; each test gets a fresh Grid over a 30-record, 5-column table. Helpers
 * drive the grid by sending mouse, key and char messages in process and then pumping the queue.
 * RecordedEvents turns what the grid reports into short text lines and stores edited text in the
 * table. The parent's procedure records command ids that arrive without a control into
 * parentCommands_, whose address it receives as the creation parameter.
 */
#include "grid_fixture.h"

#include <commctrl.h>

#include <algorithm>

#include "table/record_file.h"

namespace rpo::winapp::test {

namespace {

constexpr wchar_t kParentClass[] = L"RpoviewGridTestParent";

std::string Utf8Of(const Text& text) { return ToUtf8(text); }

// Column comes first, then row: {2, 5} gives "2,5", as in the lines the header documents.
std::string Cell(CellPos cell) { return std::to_string(cell.col) + "," + std::to_string(cell.row); }

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the first message that carries lpCreateParams; storing it in GWLP_USERDATA lets
  // later messages find parentCommands_.
  if (msg == WM_NCCREATE) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  if (msg == WM_COMMAND && lParam == 0) {
    // What the dialog manager makes of Enter and Escape (IDOK, IDCANCEL).
    auto* commands = reinterpret_cast<std::vector<UINT>*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Null for any message that arrives before WM_NCCREATE has stored the pointer, so nothing is
    // recorded then.
    if (commands != nullptr) commands->push_back(LOWORD(wParam));
  }
  // Recorded commands still go on to DefWindowProcW, so the parent behaves like any other window.
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void RecordedEvents::HeaderClicked(int col) { lines.push_back("header " + std::to_string(col)); }

void RecordedEvents::CurrentCellChanged(CellPos cell) { lines.push_back("current " + Cell(cell)); }

// The table is written first, so anything that reads back through the grid sees the new text.
// texts keeps the whole value, while the line shows only texts of up to 40 UTF-16 units; the
// 40,000-character note, for example, appears as (long).
void RecordedEvents::CellTextSet(CellPos cell, const Text& text) {
  table_.SetCell(cell.col, cell.row, text);
  texts.push_back(text);
  lines.push_back("text " + Cell(cell) + " '" + (text.size() <= 40 ? Utf8Of(text) : "(long)") + "'");
}

void RecordedEvents::ContextCell(std::optional<CellPos> cell) {
  lines.push_back(cell ? "context " + Cell(*cell) : "context none");
}

void RecordedEvents::CopyKey(CellPos cell) { lines.push_back("copy " + Cell(cell)); }

// Row 0 is the header, indexed by col, so col must lie in 0..4. Record values vary with row so
// that cells can be told apart: row 4 gives day 05 in column 1 and EE100004RU in column 2, and
// column 4 of kLongRow holds 40,000 characters.
Text GridWindowTest::Field(int col, int row) {
  if (row == 0)
    return Text(std::array<const char16_t*, 5>{u"№", u"Дата", u"ШПИ", u"Вид", u"Примечание"}[static_cast<size_t>(col)]);
  switch (col) {
    case 0:
      return Decimal(row);
    case 1:
      return u"0" + Decimal(row % 9 + 1) + u".07.2026";
    case 2:
      return (row % 3 == 0 ? u"RA" : row % 3 == 1 ? u"EE" : u"14") + Decimal(100000 + row) + u"RU";
    case 3:
      return u"Письмо";
    default:
      return row == kLongRow ? Text(40000, u'д') : u"примечание " + Decimal(row);
  }
}

// Shared by every case of the suite; SetUpTestSuite sets them and TearDownTestSuite clears them.
HWND GridWindowTest::parent_ = nullptr;
HWND GridWindowTest::other_ = nullptr;
std::vector<UINT> GridWindowTest::parentCommands_;

// Runs once per suite, before any SetUp. parentCommands_ is passed as the creation parameter so
// that ParentProc can find it, and ASSERT_NE stops the suite when no window can be made. The
// parent is 40 pixels taller than the grid, which leaves room for other_ below the grid at y =
// kGridHeight + 5.
void GridWindowTest::SetUpTestSuite() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ParentProc;
  wc.hInstance = instance;
  // A system colour index plus one is how a window class asks for that colour's brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kParentClass;
  RegisterClassExW(&wc);
  parent_ = CreateWindowExW(0, kParentClass, L"grid test", WS_POPUP | WS_CLIPCHILDREN, 40, 40, kGridWidth + 20,
                            kGridHeight + 40, nullptr, nullptr, instance, &parentCommands_);
  ASSERT_NE(parent_, nullptr) << "no window: the test needs a display";
  other_ = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, kGridHeight + 5, 100, 20, parent_,
                           nullptr, instance, nullptr);
  ShowWindow(parent_, SW_SHOW);
}

void GridWindowTest::TearDownTestSuite() {
  DestroyWindow(parent_);
  parent_ = nullptr;
  other_ = nullptr;
}

void GridWindowTest::SetUp() {
  Text text;
  // The text is built in the record file's own form: five '|'-separated fields per line and CRLF
  // line ends. Row 0 is the header, so rows 0..kRecords make 31 lines.
  for (int row = 0; row <= kRecords; ++row) {
    for (int col = 0; col < 5; ++col) text += (col > 0 ? u"|" : u"") + Field(col, row);
    text += u"\r\n";
  }
  table_.Fill(RecordFile::Cut(std::move(text)));
  parentCommands_.clear();
  // 1 is the grid's control id.
  grid_ = std::make_unique<Grid>(parent_, 1, table_, events_);
  grid_->SetColumnWidths();
  MoveWindow(grid_->Window(), 0, 0, kGridWidth, kGridHeight, FALSE);
  ShowWindow(grid_->Window(), SW_SHOW);
  // The parent is made foreground and active so the grid can take the keyboard focus; Key and Char
  // send to GetFocus(), so they reach the grid only if this worked.
  SetForegroundWindow(parent_);
  SetActiveWindow(parent_);
  SetFocus(grid_->Window());
  UpdateWindow(parent_);
  // The grid handles the messages its creation and focus produced; the lines they recorded are
  // then dropped, so each test sees only its own events.
  Pump();
  events_.lines.clear();
}

// The grid goes before the shared parent. Pumping afterwards empties the queue, so the next test
// starts with none of its messages.
void GridWindowTest::TearDown() {
  grid_.reset();
  Pump();
}

// Dispatches everything queued for this thread and returns once the queue is empty; it does not
// wait for further messages.
void GridWindowTest::Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

POINT GridWindowTest::Centre(CellPos cell) const {
  // The middle of the cell's visible part: a column may be far wider than the window.
  RECT client{};
  GetClientRect(grid_->Window(), &client);
  const RECT r = grid_->CellRect(cell);
  // Only the part of the cell inside the client counts. For example, a cell from x -200 to 5000 in
  // a 560-wide client gives x = (0 + 560) / 2 = 280.
  return POINT{(std::max(r.left, 0L) + std::min(r.right, client.right)) / 2, (r.top + r.bottom) / 2};
}

void GridWindowTest::Press(UINT down, UINT up, POINT p, WPARAM keys) {
  // Any message other than WM_RBUTTONDOWN is treated as the left button. The down message carries
  // the button's flag plus the given keys, such as MK_SHIFT; the up message carries only the keys,
  // because the button is released by then. Both are sent synchronously, and Pump then runs
  // whatever they posted.
  const WPARAM button = down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON;
  SendMessageW(grid_->Window(), down, button | keys, MAKELPARAM(p.x, p.y));
  SendMessageW(grid_->Window(), up, keys, MAKELPARAM(p.x, p.y));
  Pump();
}

void GridWindowTest::RightClick(POINT p) {
  // The system sends the context menu message at the release (DefWindowProc's WM_RBUTTONUP).
  Press(WM_RBUTTONDOWN, WM_RBUTTONUP, p);
}

// A WM_KEYDOWN message carries no modifier state, so Shift and Ctrl are set in the thread's
// keyboard state, where GetKeyState finds them; 0x80 is the high bit that marks a key as down. The
// earlier states come back before Pump, so posted follow-up messages see the old modifiers.
void GridWindowTest::Key(UINT vk, bool shift, bool ctrl) {
  BYTE keys[256];
  GetKeyboardState(keys);
  const BYTE savedShift = keys[VK_SHIFT];
  const BYTE savedCtrl = keys[VK_CONTROL];
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  SetKeyboardState(keys);
  // An lParam of 1 is a repeat count of one with the other key flags clear.
  SendMessageW(GetFocus(), WM_KEYDOWN, vk, 1);
  keys[VK_SHIFT] = savedShift;
  keys[VK_CONTROL] = savedCtrl;
  SetKeyboardState(keys);
  Pump();
}

void GridWindowTest::Char(wchar_t ch) {
  SendMessageW(GetFocus(), WM_CHAR, ch, 1);
  Pump();
}

// GetWindowTextLengthW may report more than is copied, so the string is cut to the count
// GetWindowTextW returns; the extra element leaves room for its terminator. The wchar_t units then
// become char16_t one by one.
Text GridWindowTest::EditorText() const {
  const HWND edit = grid_->EditorWindow();
  const int length = GetWindowTextLengthW(edit);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), length + 1)));
  return Text(text.begin(), text.end());
}

std::pair<DWORD, DWORD> GridWindowTest::EditorSelection() const {
  DWORD start = 0;
  DWORD end = 0;
  // EM_GETSEL writes the selection's start and end character positions through the two pointers.
  SendMessageW(grid_->EditorWindow(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

// Any visible tooltip-class window of this thread counts as a warning. The callback always returns
// TRUE, so every window of the thread is checked.
bool GridWindowTest::WarningShown() const {
  bool shown = false;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM found) {
        wchar_t name[64] = {};
        GetClassNameW(hwnd, name, 64);
        if (std::wstring(name) == TOOLTIPS_CLASSW && IsWindowVisible(hwnd) != 0) *reinterpret_cast<bool*>(found) = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&shown));
  return shown;
}

}  // namespace rpo::winapp::test
