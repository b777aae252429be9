#include "form/main_form.h"

#include <exception>
#include <utility>

#include "form/cell_text.h"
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

// Runs `done` when the scope is left, also by an error.
template <typename Done>
class ScopeExit {
 public:
  explicit ScopeExit(Done done) : done_(std::move(done)) {}
  ~ScopeExit() { done_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Done done_;
};

}  // namespace

TMainForm::TMainForm(Platform& platform, FormView& view, FormOptions options)
    : platform_(platform), view_(view), options_(std::move(options)), saving_(platform, view, state_, table_) {
  if (!options_.registerFileTypes) {
    options_.registerFileTypes = [this] { return RegisterFileTypes(platform_.ProgramPath(), view_); };
  }
  if (!options_.clockSeconds) options_.clockSeconds = SystemClockSeconds;
  if (!options_.sortByColumn) options_.sortByColumn = SortByColumn;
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
  if (!opened_) return;
  const ScreenSize screen = view_.Screen();
  if (screen.width <= 0 || screen.height <= 0) return;
  const WindowFrame frame = view_.Frame();
  std::vector<int> widths;
  widths.reserve(static_cast<size_t>(table_.ColCount()));
  for (int c = 0; c < table_.ColCount(); ++c) widths.push_back(table_.ColWidth(c));
  view_.PlaceWindow(PlaceWindow(widths, screen.width, screen.height, kDesignedClientHeight + frame.top + frame.bottom,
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
    // Whether the sort ends or fails half-way, the cursor and the notice go, and the rows are shown as
    // they now stand.
    const ScopeExit done([this] {
      view_.SetBusyCursor(false);
      view_.SetPanel(Panel::Sorting, u"");
      view_.RefreshCells();
    });
    options_.sortByColumn(table_, col);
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
    // Whatever a front hands over, a cell never takes a field or line break.
    Text kept(text);
    RemoveForbidden(kept);
    if (table_.Cell(col, row) != kept) {
      table_.SetCell(col, row, kept);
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

void TMainForm::StringGrid1CopyKey(int col, int row) { StringGrid1ContextPopup(col, row); }

void TMainForm::SaveKey() {
  if (view_.SaveEnabled()) SpeedButton1Click();
}

void TMainForm::FormCloseQuery(bool& CanClose) {
  if (closeDecided_) {
    CanClose = true;
    return;
  }
  // An error that escapes the decision keeps the window, as the save's own failures do.
  Handle([&] {
    CanClose = false;
    CanClose = saving_.FormCloseQuery();
  });
  WatchPacking();
}

bool TMainForm::SessionEndQuery() {
  if (closeDecided_) return true;
  bool CanClose = true;
  FormCloseQuery(CanClose);
  closeDecided_ = CanClose;
  return CanClose;
}

bool TMainForm::CloseAsks() const { return !closeDecided_ && view_.SaveEnabled(); }

void TMainForm::PackingTimer() {
  Handle([&] { saving_.PollPacking(); });
  WatchPacking();
}

void TMainForm::WatchPacking() { view_.SetPackingTimer(saving_.PackingPending()); }

}  // namespace rpo
