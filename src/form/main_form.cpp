#include "form/main_form.h"

#include <exception>

#include "form/form_texts.h"
#include "platform/exception.h"
#include "platform/platform.h"
#include "shell/register_file_types.h"
#include "table/search.h"
#include "table/sort.h"
#include "table/table_texts.h"

namespace rpo {

namespace {

long long SystemClockSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

TMainForm::TMainForm(Platform& platform, FormView& view, FormOptions options)
    : platform_(platform), view_(view), options_(std::move(options)), saving_(platform, view, state_, table_) {
  if (!options_.registerFileTypes) {
    options_.registerFileTypes = [this] { return RegisterFileTypes(platform_.ProgramPath(), view_); };
  }
  if (!options_.clockSeconds) options_.clockSeconds = SystemClockSeconds;
}

TMainForm::~TMainForm() = default;

bool TMainForm::FormCreate(const std::vector<Text>& args) {
  const StartupServices services{platform_, view_, options_.registerFileTypes, options_.clockSeconds,
                                 options_.unpackWaitLimit};
  const StartupResult result = RunStartup(services, args, state_, table_);
  view_.SetCaption(result.caption);
  if (result.outcome == StartupOutcome::Opened) {
    opened_ = true;
    view_.ShowTable();
    PlaceOnScreen();
  }
  return result.outcome != StartupOutcome::End;
}

void TMainForm::PlaceOnScreen() {
  const ScreenSize screen = view_.Screen();
  if (screen.width <= 0 || screen.height <= 0) return;
  const WindowFrame frame = view_.Frame();
  std::vector<int> widths;
  widths.reserve(static_cast<size_t>(table_.ColCount()));
  for (int c = 0; c < table_.ColCount(); ++c) widths.push_back(table_.ColWidth(c));
  view_.PlaceWindow(PlaceWindow(widths, screen.width, screen.height, kClientHeight + frame.top + frame.bottom,
                                frame.left + frame.right));
}

void TMainForm::Handle(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const Exception& error) {
    view_.ShowError(error.Message());
  } catch (const std::exception& error) {
    view_.ShowError(FromUtf8(error.what()));
  }
}

void TMainForm::StringGrid1FixedCellClick(int col) {
  Handle([&] {
    view_.FinishEditing();
    view_.SetPanel(Panel::Sorting, kSortingPanel);
    // The notice must be on the screen before the sort holds the thread.
    view_.ProcessMessages();
    view_.SetBusyCursor(true);
    SortByColumn(table_, col);
    view_.SetBusyCursor(false);
    view_.SetPanel(Panel::Sorting, u"");
    view_.RefreshCells();
  });
}

void TMainForm::SPIEditChange(TextView text) {
  Handle([&] {
    const int row = FindRecord(table_, text, platform_);
    if (row == 0) return;
    // The found record becomes the current row unless it is already; either way it goes to the top.
    if (view_.Row() != row) view_.SetRow(row);
    view_.SetTopRow(row);
  });
}

void TMainForm::StringGrid1Click() {
  Handle([&] {
    const int row = view_.Row();
    if (row > 0) view_.SetPanel(Panel::CurrentRow, CurrentRowText(row));
  });
}

void TMainForm::StringGrid1ContextPopup(int col, int row) {
  Handle([&] {
    if (col < 0 || row < 0) return;
    view_.SetClipboardText(Text(table_.Cell(col, row)));
  });
}

void TMainForm::StringGrid1SetEditText(int col, int row, TextView text) {
  Handle([&] {
    if (!opened_ || col < 0 || row <= 0) return;
    if (table_.Cell(col, row) != text) {
      table_.SetCell(col, row, text);
      // The row's colour follows its identifier.
      view_.RefreshRow(row);
    }
    view_.SetPanel(Panel::Changed, kChangedPanel);
    view_.SetSaveEnabled(true);
  });
}

void TMainForm::SpeedButton1Click() {
  Handle([&] { saving_.SaveFile(); });
  WatchPacking();
}

void TMainForm::FormCloseQuery(bool& CanClose) {
  // An error that escapes the decision keeps the window, as the save's own failures do.
  Handle([&] {
    CanClose = false;
    CanClose = saving_.FormCloseQuery();
  });
  WatchPacking();
}

void TMainForm::PackingTimer() {
  Handle([&] { saving_.PollPacking(); });
  WatchPacking();
}

void TMainForm::WatchPacking() { view_.SetPackingTimer(saving_.PackingPending()); }

}  // namespace rpo
