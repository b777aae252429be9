#pragma once

#include <QEvent>
#include <QPoint>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "platform/user_side.h"
#include "save/saving.h"
#include "startup/startup.h"
#include "table/record_table.h"
#include "work/form_state.h"

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QCloseEvent;
class QTimer;
class QStatusBar;
class QTableView;
class QToolButton;

namespace rpo {

class Dialogs;
class GridDelegate;
class GridModel;
class Platform;

// The program's one window. Its controls keep the names of the form; the behaviour lives in the
// toolkit-free libraries, and the handlers here wire it to the widgets.
class TMainForm final : public QWidget, public UserSide {
  Q_OBJECT

 public:
  TMainForm(Platform& platform, Dialogs& dialogs, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The start-up sequence; false when the program ends without the window taking input.
  bool FormCreate(const std::vector<Text>& args, std::function<bool()> registerFileTypes);

  // The save button's click and the close decision (main_form_save.cpp).
  void SpeedButton1Click();
  void FormCloseQuery(bool& CanClose);

  // UserSide
  void ShowMessage(const Text& text) override;
  Answer Ask(const Text& text, const Text& caption, Buttons buttons) override;
  void ShowError(const Text& text) override;
  void SetPanel(Panel panel, const Text& text) override;
  void SetSaveEnabled(bool enabled) override;
  bool SaveEnabled() const override;
  bool WaitWithNotice(const Text& notice, const std::function<bool()>& finished) override;
  void Pause(std::chrono::milliseconds duration) override;

  FormState& state() { return state_; }
  RecordTable& table() { return table_; }
  GridModel& model() { return *model_; }
  QString PanelText(Panel panel) const;

  // The controls, by the names of the form.
  QLabel* Label1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QLineEdit* SPIEdit = nullptr;
  QTableView* StringGrid1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* N1 = nullptr;

  static constexpr int kClientWidth = 759;
  static constexpr int kClientHeight = 405;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Runs FormCloseQuery; the window stays open when it says so.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  // The table's and the search box's handlers (main_form_table.cpp).
  void ConnectTableHandlers();
  void StringGrid1FixedCellClick(int col);
  void OpenEditorOnCurrentCellClick(QEvent::Type type, QPoint pos);
  void SPIEditChange();
  void StringGrid1Click();
  // Copies the text of the cell under `pos` (in `source`: the table's viewport or its header's);
  // false when the point lies on no cell.
  bool StringGrid1ContextPopup(const QWidget* source, QPoint pos);
  void StringGrid1SetEditText();
  // The save button's and the close's handlers (main_form_save.cpp).
  void ConnectSaveHandlers();
  // Keeps the timer that looks at a running packing going exactly while there is one.
  void WatchPacking();
  // Shows the table's columns and widths after the fill.
  void ShowTable();
  // Sizes the window to the columns and centres it on the screen.
  void PlaceOnScreen();
  void SetTableWidth(int width);

  Platform& platform_;
  Dialogs& dialogs_;
  FormState state_;
  RecordTable table_;
  GridModel* model_ = nullptr;
  GridDelegate* gridDelegate_ = nullptr;
  bool pressedOnCurrentCell_ = false;
  std::array<QLabel*, 5> panels_{};
  std::unique_ptr<Saving> saving_;
  QTimer* packingTimer_ = nullptr;
  // The table is anchored to all four edges: these distances are kept when the window is resized.
  int tableRightGap_ = kClientWidth - 751;
  int tableBottomGap_ = kClientHeight - (22 + 363);
};

}  // namespace rpo
