#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "form/form_layout.h"
#include "form/form_state.h"
#include "form/form_view.h"
#include "form/saving.h"
#include "form/startup.h"
#include "platform/text.h"
#include "table/record_table.h"

namespace rpo {

class Platform;

// What a run needs besides the platform and the window; tests replace them.
struct FormOptions {
  // The registration of the record file types (the road without a file); the system's when empty.
  std::function<bool()> registerFileTypes;
  // Seconds since the epoch, for the generator's seed; the system clock when empty.
  std::function<long long()> clockSeconds;
  std::chrono::milliseconds unpackWaitLimit = kUnpackWaitLimit;
  // The header click's sort; SortByColumn when empty.
  std::function<void(RecordTable&, int)> sortByColumn;
};

// The program's one window, without a toolkit: its state, its table and every handler's logic. A
// front draws the window (FormView) and forwards each event to the handler of the same name. An
// error that escapes a handler is shown by the default error display and the window goes on.
class TMainForm {
 public:
  TMainForm(Platform& platform, FormView& view, FormOptions options = {});
  ~TMainForm();
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // The start-up sequence, run before the window is first shown; false when the program ends without
  // the window taking input.
  bool FormCreate(const std::vector<Text>& args);

  // A click on the header cell of `col`: the sort, with its notice.
  void StringGrid1FixedCellClick(int col);
  // The search box's text changed.
  void SPIEditChange(TextView text);
  // The current row changed.
  void StringGrid1Click();
  // A right-click on the cell (col, row); col < 0 when the pointer is on no cell.
  void StringGrid1ContextPopup(int col, int row);
  // The cell editor handed its text to (col, row): after each change and at its close.
  void StringGrid1SetEditText(int col, int row, TextView text);
  // The save button, pressed while it is enabled.
  void SpeedButton1Click();
  // The window is asked whether it may close (its close button, or the end of the desktop session).
  void FormCloseQuery(bool& CanClose);
  // The timer that runs while a packing does.
  void PackingTimer();

  // Keys the fronts add, which change nothing of the above. Ctrl+C on the table (not in an open cell
  // editor): the cell (col, row), the current one, goes to the clipboard as a right-click puts it there.
  void StringGrid1CopyKey(int col, int row);
  // Ctrl+S: the save button is pressed, when it is enabled.
  void SaveKey();

  // The end of the desktop session asks whether the window may go: the close decision, as at the close
  // button. A positive one is kept, and the window then goes without a second question (FormCloseQuery
  // gives CanClose at once). True when the session may end.
  bool SessionEndQuery();
  // The end of the session has had its positive close decision: the working folder is gone.
  bool CloseDecided() const { return closeDecided_; }
  // The close decision would ask the user (there are unsaved changes), so a session manager's leave to
  // interact is needed first.
  bool CloseAsks() const;

  // Sizes and places the window by the rule, with the screen and the frame the view reports. The
  // start-up does it after a successful open; a front calls it again when the frame it placed the
  // window with turns out to differ from the one the window got.
  void PlaceOnScreen();

  const FormState& state() const { return state_; }
  const RecordTable& table() const { return table_; }

 private:
  // Runs a handler; an error that escapes it goes to the default error display.
  void Handle(const std::function<void()>& handler);
  void WatchPacking();

  Platform& platform_;
  FormView& view_;
  FormOptions options_;
  FormState state_;
  RecordTable table_;
  Saving saving_;
  // A record file is in the table. Until then an edit is no change: an empty table that the start-up
  // could not fill must never be saved over the file it could not read.
  bool opened_ = false;
  bool closeDecided_ = false;
};

}  // namespace rpo
