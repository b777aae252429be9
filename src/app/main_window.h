#pragma once

#include <QEvent>
#include <QPoint>
#include <QWidget>
#include <array>
#include <vector>

#include "form/form_layout.h"
#include "form/form_view.h"
#include "form/main_form.h"

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QCloseEvent;
class QSessionManager;
class QTimer;
class QStatusBar;
class QTableView;
class QToolButton;

namespace rpo {

class Dialogs;
class GridDelegate;
class GridModel;
class Platform;

// The program's window on Qt. Its controls keep the names of the form; it only draws and forwards
// the controls' events to the form (TMainForm), which decides.
class QtMainWindow final : public QWidget, public FormView {
  Q_OBJECT

 public:
  QtMainWindow(Platform& platform, Dialogs& dialogs, FormOptions options = {}, QWidget* parent = nullptr);
  ~QtMainWindow() override;

  // The start-up; false when the program ends without the window taking input.
  bool FormCreate(const std::vector<Text>& args) { return form_.FormCreate(args); }

  TMainForm& form() { return form_; }
  GridModel& model() { return *model_; }
  QString PanelText(Panel panel) const;

  // UserSide
  void ShowMessage(const Text& text) override;
  Answer Ask(const Text& text, const Text& caption, Buttons buttons) override;
  void ShowError(const Text& text) override;
  void SetPanel(Panel panel, const Text& text) override;
  void SetSaveEnabled(bool enabled) override;
  bool SaveEnabled() const override;
  bool WaitWithNotice(const Text& notice, const std::function<bool()>& finished) override;
  void Pause(std::chrono::milliseconds duration) override;

  // FormView
  void SetCaption(const Text& caption) override;
  void ShowTable() override;
  void RefreshCells() override;
  void RefreshRow(int row) override;
  int Row() const override;
  void SetRow(int row) override;
  void SetTopRow(int row) override;
  void FinishEditing() override;
  void SetClipboardText(const Text& text) override;
  void SetBusyCursor(bool busy) override;
  void ProcessMessages() override;
  void SetPackingTimer(bool running) override;
  ScreenSize Screen() const override;
  WindowFrame Frame() override;
  void PlaceWindow(const WindowPlacement& placement) override;

  // The controls, by the names of the form.
  QLabel* Label1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QLineEdit* SPIEdit = nullptr;
  QTableView* StringGrid1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* N1 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Asks the form; the window stays open when it says so.
  void closeEvent(QCloseEvent* event) override;
  // The end of the desktop session asks the close question too, and cancels the end on Cancel.
  void CommitData(QSessionManager& manager);

 private:
  void BuildControls();
  // The table's and the search box's events, forwarded to the form (main_window_grid.cpp).
  void ConnectGrid();
  void OpenEditorOnCurrentCellClick(QEvent::Type type, QPoint pos);
  // The cell under `pos` in `source` (the table's viewport or its header's) for a right-click.
  void ContextPopup(const QWidget* source, QPoint pos);
  void SetTableWidth(int width);
  void LayoutPanels();
  // The frame as the toolkit reports it: zero until the window has been shown.
  WindowFrame ToolkitFrame() const;
  // Places the window again when its frame, once shown, differs from the one it was placed with.
  void CorrectPlacement();

  Dialogs& dialogs_;
  TMainForm form_;
  GridModel* model_ = nullptr;
  GridDelegate* gridDelegate_ = nullptr;
  bool pressedOnCurrentCell_ = false;
  std::array<QLabel*, 5> panels_{};
  QTimer* packingTimer_ = nullptr;
  // The table is anchored to all four edges: these distances are kept when the window is resized.
  // The table is anchored to all four edges; its distance to the right edge changes when the start-up
  // sizes it to its columns.
  int tableRightGap_ = kTableRightGap;
  // The frame that the window's placement was worked out with, and whether the window manager told it.
  WindowFrame placedFrame_;
  bool frameAsked_ = false;
  bool correctFrame_ = false;
};

}  // namespace rpo
