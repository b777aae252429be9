#include "app/main_window.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <optional>

#include "app/dialogs.h"
#include "app/frame_extents.h"
#include "app/grid_delegate.h"
#include "app/grid_model.h"
#include "app/grid_view.h"
#include "app/pictures.h"
#include "app/qt_text.h"
#include "form/form_layout.h"
#include "form/form_texts.h"
#include "platform/exception.h"
#include "platform/platform.h"

namespace rpo {

namespace {

void Place(QWidget* control, const ControlPlace& place) {
  control->setGeometry(place.left, place.top, place.width, place.height);
}

}  // namespace

QtMainWindow::QtMainWindow(Platform& platform, Dialogs& dialogs, FormOptions options, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), form_(platform, *this, std::move(options)) {
  setWindowTitle(ToQString(kDesignedCaption));
  setWindowIcon(ProgramIcon());
  // The form's font, or the closest a Linux desktop has: Tahoma's metrics are near Liberation Sans'.
  QFont font;
  font.setFamilies({ToQString(kFontFamily), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPointSize(kFontPoints);
  setFont(font);
  resize(kDesignedClientWidth, kDesignedClientHeight);
  setMinimumWidth(kMinClientWidth);
  BuildControls();
}

QtMainWindow::~QtMainWindow() {
  // An open editor hands its text to the table when it goes: let it go while the table still exists.
  hide();
}

void QtMainWindow::BuildControls() {
  Label1 = new QLabel(ToQString(kLabel1Caption), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Place(Label1, kLabel1Place);
  Label1->adjustSize();  // the label's width follows its text

  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  Place(SpeedButton1, kSpeedButton1Place);
  SpeedButton1->setIcon(SaveButtonIcon());
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setToolTip(ToQString(kSpeedButton1Hint));
  SpeedButton1->setEnabled(false);
  SpeedButton1->setFocusPolicy(Qt::NoFocus);

  SpeedButton2 = new QToolButton(this);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  Place(SpeedButton2, kSpeedButton2Place);
  SpeedButton2->setToolTip(ToQString(kSpeedButton2Hint));
  SpeedButton2->setFocusPolicy(Qt::NoFocus);
  SpeedButton2->hide();

  SPIEdit = new QLineEdit(this);
  SPIEdit->setObjectName(QStringLiteral("SPIEdit"));
  Place(SPIEdit, kSPIEditPlace);
  SPIEdit->setToolTip(ToQString(kSPIEditHint));

  StringGrid1 = new GridView(this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  Place(StringGrid1, kStringGrid1Place);
  StringGrid1->setFrameShape(QFrame::NoFrame);
  model_ = new GridModel(form_.table(), this);
  StringGrid1->setModel(model_);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->verticalHeader()->setMinimumSectionSize(1);
  // A row and its grid line.
  StringGrid1->verticalHeader()->setDefaultSectionSize(kDefaultRowHeight + 1);
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid1->horizontalHeader()->setMinimumSectionSize(1);
  StringGrid1->horizontalHeader()->setDefaultSectionSize(RecordTable::kDefaultColWidth + 1);
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  StringGrid1->horizontalHeader()->setSectionsClickable(true);
  StringGrid1->horizontalHeader()->setSectionsMovable(false);
  StringGrid1->horizontalHeader()->setHighlightSections(false);
  StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  StringGrid1->horizontalHeader()->setStretchLastSection(false);
  StringGrid1->setShowGrid(true);
  StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
  StringGrid1->setTabKeyNavigation(false);
  StringGrid1->setWordWrap(false);
  StringGrid1->setContextMenuPolicy(Qt::NoContextMenu);
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  StringGrid1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  StringGrid1->setColumnWidth(0, RecordTable::kDefaultColWidth + 1);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  Place(StatusBar1, kStatusBar1Place);
  StatusBar1->setSizeGripEnabled(true);
  for (QLabel*& panel : panels_) {
    panel = new QLabel(StatusBar1);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
  }
  // The grip stays on top of the last panel, which reaches the bar's right end.
  if (auto* grip = StatusBar1->findChild<QSizeGrip*>()) grip->raise();
  LayoutPanels();

  // The menu of the form is attached to nothing and never shown.
  PopupMenu1 = new QMenu(this);
  N1 = PopupMenu1->addAction(CopyMenuIcon(), ToQString(kN1Caption));

  setTabOrder(SPIEdit, StringGrid1);
  SPIEdit->setFocus();

  packingTimer_ = new QTimer(this);
  packingTimer_->setInterval(kPackingPoll);
  connect(packingTimer_, &QTimer::timeout, this, [this] { form_.PackingTimer(); });
  // The button takes clicks only while it is enabled.
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { form_.SpeedButton1Click(); });
  // Ctrl+S presses the save button (which is not in the tab order), anywhere in the window.
  auto* save = new QShortcut(QKeySequence::Save, this);
  save->setContext(Qt::WindowShortcut);
  connect(save, &QShortcut::activated, this, [this] { form_.SaveKey(); });
  connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &QtMainWindow::CommitData, Qt::DirectConnection);
  connect(
      qGuiApp, &QGuiApplication::saveStateRequest, this,
      [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); }, Qt::DirectConnection);

  ConnectGrid();
}

void QtMainWindow::SetCaption(const Text& caption) { setWindowTitle(ToQString(caption)); }

void QtMainWindow::ShowTable() {
  model_->Reload();
  const RecordTable& table = form_.table();
  for (int c = 0; c < table.ColCount(); ++c) StringGrid1->setColumnWidth(c, table.ColWidth(c) + 1);
  if (model_->rowCount() > 0) StringGrid1->setCurrentIndex(model_->index(0, 0));
  // Cells can be edited once a record file is in the table.
  model_->SetEditable(true);
}

ScreenSize QtMainWindow::Screen() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  return {screen->geometry().width(), screen->geometry().height()};
}

WindowFrame QtMainWindow::Frame() {
  // Before the first show the toolkit knows no frame yet: the window manager is asked for it.
  std::optional<WindowFrame> frame;
  if (!isVisible()) frame = RequestFrameExtents(*this);
  frameAsked_ = frame.has_value();
  placedFrame_ = frame ? *frame : ToolkitFrame();
  return placedFrame_;
}

WindowFrame QtMainWindow::ToolkitFrame() const {
  const QWindow* window = windowHandle();
  if (window == nullptr) return {};
  const QMargins margins = window->frameMargins();
  return {margins.left(), margins.top(), margins.right(), margins.bottom()};
}

void QtMainWindow::PlaceWindow(const WindowPlacement& placement) {
  // The client area's place and size; the window manager puts the frame around it.
  const WindowFrame& frame = placedFrame_;
  setGeometry(placement.left + frame.left, placement.top + frame.top, placement.width - frame.left - frame.right,
              height());
  SetTableWidth(placement.tableWidth);
  // A frame the window manager did not tell in advance is looked at once the window is on the screen.
  correctFrame_ = !frameAsked_ && !isVisible();
}

bool QtMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (correctFrame_ && watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    correctFrame_ = false;
    windowHandle()->removeEventFilter(this);
    CorrectPlacement();
  }
  return QWidget::eventFilter(watched, event);
}

void QtMainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (correctFrame_ && windowHandle() != nullptr) windowHandle()->installEventFilter(this);
}

void QtMainWindow::CorrectPlacement() {
  const WindowFrame frame = ToolkitFrame();
  if (frame.left == placedFrame_.left && frame.top == placedFrame_.top && frame.right == placedFrame_.right &&
      frame.bottom == placedFrame_.bottom) {
    return;
  }
  // Placed again, before the first paint, by the same rule with the frame the window really has.
  form_.PlaceOnScreen();
}

void QtMainWindow::SetTableWidth(int width) {
  StringGrid1->resize(width, StringGrid1->height());
  tableRightGap_ = this->width() - (StringGrid1->x() + width);
}

void QtMainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = event->size().width();
  const int h = event->size().height();
  const int top = kStringGrid1Place.top;
  StringGrid1->setGeometry(0, top, w - tableRightGap_, h - top - kTableBottomGap);
  StatusBar1->setGeometry(0, h - kStatusBar1Place.height, w, kStatusBar1Place.height);
  LayoutPanels();
}

void QtMainWindow::LayoutPanels() {
  // The panels keep their widths from the left, whatever the bar's width: a narrow window clips them
  // at its edge rather than drawing them over each other.
  const int height = StatusBar1->height();
  const auto places = StatusPanels(StatusBar1->width());
  for (size_t i = 0; i < panels_.size(); ++i) {
    // Two pixels between panels, as the bar's own would have.
    panels_[i]->setGeometry(places[i].left, 2, places[i].width - 2, height - 2);
    panels_[i]->setAlignment((places[i].centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
  }
}

void QtMainWindow::ShowMessage(const Text& text) { dialogs_.Message(isVisible() ? this : nullptr, text); }

Answer QtMainWindow::Ask(const Text& text, const Text& caption, Buttons buttons) {
  return dialogs_.Ask(isVisible() ? this : nullptr, text, caption, buttons);
}

void QtMainWindow::ShowError(const Text& text) { dialogs_.Error(isVisible() ? this : nullptr, text); }

void QtMainWindow::SetPanel(Panel panel, const Text& text) {
  panels_[static_cast<size_t>(panel)]->setText(ToQString(text));
}

QString QtMainWindow::PanelText(Panel panel) const { return panels_[static_cast<size_t>(panel)]->text(); }

void QtMainWindow::SetSaveEnabled(bool enabled) { SpeedButton1->setEnabled(enabled); }

bool QtMainWindow::SaveEnabled() const { return SpeedButton1->isEnabled(); }

bool QtMainWindow::WaitWithNotice(const Text& notice, const std::function<bool()>& finished) {
  return dialogs_.Wait(isVisible() ? this : nullptr, notice, finished);
}

void QtMainWindow::Pause(std::chrono::milliseconds duration) { dialogs_.Pause(duration); }

void QtMainWindow::SetBusyCursor(bool busy) {
  if (busy) {
    StringGrid1->setCursor(Qt::WaitCursor);
  } else {
    StringGrid1->unsetCursor();
  }
}

void QtMainWindow::ProcessMessages() {
  StatusBar1->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtMainWindow::SetPackingTimer(bool running) {
  if (!running) {
    packingTimer_->stop();
  } else if (!packingTimer_->isActive()) {
    packingTimer_->start();
  }
}

void QtMainWindow::SetClipboardText(const Text& text) { QGuiApplication::clipboard()->setText(ToQString(text)); }

void QtMainWindow::CommitData(QSessionManager& manager) {
  // The program is started with a file: a session that brings it back would start it without one.
  manager.setRestartHint(QSessionManager::RestartNever);
  if (!isVisible() || form_.CloseDecided()) return;
  // The question needs the session manager's leave; without it nothing is decided here, and the window
  // asks when the session closes it.
  const bool ask = form_.CloseAsks();
  if (ask && !manager.allowsInteraction()) return;
  if (!form_.SessionEndQuery()) {
    manager.cancel();
    return;
  }
  if (ask) manager.release();
  // Decided as at the close button: the window goes once the session manager has had the answer.
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
  bool CanClose = true;
  form_.FormCloseQuery(CanClose);
  if (CanClose) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace rpo
