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
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <chrono>

#include "app/dialogs.h"
#include "app/grid_delegate.h"
#include "app/grid_model.h"
#include "app/pictures.h"
#include "app/qt_text.h"
#include "platform/exception.h"
#include "platform/platform.h"

namespace rpo {

namespace {

// How often a running packing is looked at, so that a failed one is reported soon after it ends.
constexpr int kPackingPollMs = 200;

}  // namespace

QtMainWindow::QtMainWindow(Platform& platform, Dialogs& dialogs, FormOptions options, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), form_(platform, *this, std::move(options)) {
  setWindowTitle(ToQString(kDesignedCaption));
  setWindowIcon(ProgramIcon());
  // The form's font, or the closest a Linux desktop has: Tahoma's metrics are near Liberation Sans'.
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPointSize(8);
  setFont(font);
  resize(TMainForm::kClientWidth, TMainForm::kClientHeight);
  BuildControls();
}

QtMainWindow::~QtMainWindow() {
  // An open editor hands its text to the table when it goes: let it go while the table still exists.
  hide();
}

void QtMainWindow::BuildControls() {
  Label1 = new QLabel(QStringLiteral("ШПИ для поиска"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 3, 84, 13);
  Label1->adjustSize();  // the label's width follows its text

  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setGeometry(292, 0, 45, 21);
  SpeedButton1->setIcon(SaveButtonIcon());
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setToolTip(QStringLiteral("Сохранить"));
  SpeedButton1->setEnabled(false);
  SpeedButton1->setFocusPolicy(Qt::NoFocus);

  SpeedButton2 = new QToolButton(this);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  SpeedButton2->setGeometry(244, 0, 23, 22);
  SpeedButton2->setToolTip(QStringLiteral("Отобрать записи"));
  SpeedButton2->setFocusPolicy(Qt::NoFocus);
  SpeedButton2->hide();

  SPIEdit = new QLineEdit(this);
  SPIEdit->setObjectName(QStringLiteral("SPIEdit"));
  SPIEdit->setGeometry(98, 0, 146, 21);
  SPIEdit->setToolTip(QStringLiteral("Введите ШПИ для поиска"));

  StringGrid1 = new QTableView(this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setGeometry(0, 22, 751, 363);
  StringGrid1->setFrameShape(QFrame::NoFrame);
  model_ = new GridModel(form_.table(), this);
  StringGrid1->setModel(model_);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->verticalHeader()->setMinimumSectionSize(1);
  // A row is 18 pixels and its grid line one more.
  StringGrid1->verticalHeader()->setDefaultSectionSize(18 + 1);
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
  StatusBar1->setGeometry(0, 386, TMainForm::kClientWidth, 19);
  StatusBar1->setSizeGripEnabled(true);
  const int widths[] = {120, 120, 110, 50, 50};
  for (size_t i = 0; i < panels_.size(); ++i) {
    auto* panel = new QLabel(StatusBar1);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAlignment((i == 3 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    // A panel has its designed width, and grows when its text would not fit in it.
    panel->setMinimumWidth(widths[i]);
    StatusBar1->addWidget(panel, i + 1 < panels_.size() ? 0 : 1);
    panels_[i] = panel;
  }

  // The menu of the form is attached to nothing and never shown.
  PopupMenu1 = new QMenu(this);
  N1 = PopupMenu1->addAction(CopyMenuIcon(), QStringLiteral("&Копировать"));

  setTabOrder(SPIEdit, StringGrid1);
  SPIEdit->setFocus();

  packingTimer_ = new QTimer(this);
  packingTimer_->setInterval(kPackingPollMs);
  connect(packingTimer_, &QTimer::timeout, this, [this] { form_.PackingTimer(); });
  // The button takes clicks only while it is enabled.
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { form_.SpeedButton1Click(); });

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
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

void QtMainWindow::PlaceWindow(const WindowPlacement& placement) {
  const WindowFrame frame = Frame();
  resize(placement.width - frame.left - frame.right, height());
  SetTableWidth(placement.tableWidth);
  move(placement.left, placement.top);
}

void QtMainWindow::SetTableWidth(int width) {
  StringGrid1->resize(width, StringGrid1->height());
  tableRightGap_ = this->width() - (StringGrid1->x() + width);
}

void QtMainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = event->size().width();
  const int h = event->size().height();
  StringGrid1->setGeometry(0, 22, w - tableRightGap_, h - 22 - tableBottomGap_);
  StatusBar1->setGeometry(0, h - 19, w, 19);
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
