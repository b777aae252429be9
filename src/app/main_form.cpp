/*
 * Builds the main window by hand at the designed pixel geometry: a search label and edit, a save
 * button that starts disabled, a hidden second button, the record grid over a GridModel on table_,
 * and a status bar of panels. FormCreate runs the start-up logic with this form as its user side.
 * When a file was opened, it loads the grid and places the window on the primary screen. Messages,
 * questions, errors and waits go through Dialogs, owned by this window only while it is visible.
 * resizeEvent keeps the grid's right and bottom gaps and pins the status bar to the bottom.
 */
#include "app/main_form.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <chrono>

#include "app/dialogs.h"
#include "app/grid_model.h"
#include "app/pictures.h"
#include "app/qt_text.h"
#include "platform/platform.h"

namespace rpo {

TMainForm::TMainForm(Platform& platform, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), platform_(platform), dialogs_(dialogs) {
  setWindowTitle(ToQString(kDesignedCaption));
  setWindowIcon(ProgramIcon());
  // The form's font, or the closest a Linux desktop has: Tahoma's metrics are near Liberation Sans'.
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPointSize(8);
  setFont(font);
  // The controls below are placed in absolute pixels within this designed client size.
  resize(kClientWidth, kClientHeight);
  BuildControls();
}

TMainForm::~TMainForm() {
  // An open editor hands its text to the table when it goes: let it go while the table still exists.
  hide();
}

void TMainForm::BuildControls() {
  Label1 = new QLabel(QStringLiteral("ШПИ для поиска"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 3, 84, 13);
  // The width set just above is replaced by the text's own width.
  Label1->adjustSize();  // the label's width follows its text

  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setGeometry(292, 0, 45, 21);
  SpeedButton1->setIcon(SaveButtonIcon());
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setToolTip(QStringLiteral("Сохранить"));
  // Starts disabled; SetSaveEnabled switches it.
  SpeedButton1->setEnabled(false);
  // Without focus, Tab moves only between SPIEdit and the grid.
  SpeedButton1->setFocusPolicy(Qt::NoFocus);

  SpeedButton2 = new QToolButton(this);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  SpeedButton2->setGeometry(244, 0, 23, 22);
  SpeedButton2->setToolTip(QStringLiteral("Отобрать записи"));
  SpeedButton2->setFocusPolicy(Qt::NoFocus);
  // Made and set up but kept hidden.
  SpeedButton2->hide();

  SPIEdit = new QLineEdit(this);
  SPIEdit->setObjectName(QStringLiteral("SPIEdit"));
  SPIEdit->setGeometry(98, 0, 146, 21);
  SPIEdit->setToolTip(QStringLiteral("Введите ШПИ для поиска"));

  StringGrid1 = new QTableView(this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setGeometry(0, 22, 751, 363);
  StringGrid1->setFrameShape(QFrame::NoFrame);
  // GridModel reads table_ by reference and stores nothing itself.
  model_ = new GridModel(table_, this);
  StringGrid1->setModel(model_);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->verticalHeader()->setMinimumSectionSize(1);
  // A row is 18 pixels and its grid line one more.
  StringGrid1->verticalHeader()->setDefaultSectionSize(18 + 1);
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid1->horizontalHeader()->setMinimumSectionSize(1);
  // The extra pixel is the grid line, as with rows; ShowTable later sets each column from
  // table_.ColWidth.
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
  // Typing in a cell opens its editor, but only while GridModel's flags make cells editable.
  StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
  // Tab leaves the grid instead of moving between its cells.
  StringGrid1->setTabKeyNavigation(false);
  StringGrid1->setWordWrap(false);
  StringGrid1->setContextMenuPolicy(Qt::NoContextMenu);
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  StringGrid1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Per-item vertical scrolling keeps a whole row at the top.
  StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  StringGrid1->setColumnWidth(0, RecordTable::kDefaultColWidth + 1);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setGeometry(0, 386, kClientWidth, 19);
  StatusBar1->setSizeGripEnabled(true);
  // The designed panel widths, read by the same index as panels_; panels_ must have no more
  // entries than this array.
  const int widths[] = {120, 120, 110, 50, 50};
  for (size_t i = 0; i < panels_.size(); ++i) {
    auto* panel = new QLabel(StatusBar1);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    // Panel 3 is centred and the rest left-aligned.
    panel->setAlignment((i == 3 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    // A panel has its designed width, and grows when its text would not fit in it.
    panel->setMinimumWidth(widths[i]);
    // Only the last panel has stretch 1, so it takes the bar's spare width.
    StatusBar1->addWidget(panel, i + 1 < panels_.size() ? 0 : 1);
    panels_[i] = panel;
  }

  // The menu of the form is attached to nothing and never shown.
  PopupMenu1 = new QMenu(this);
  N1 = PopupMenu1->addAction(CopyMenuIcon(), QStringLiteral("&Копировать"));

  // SPIEdit holds the first focus, and Tab goes from it to the grid.
  setTabOrder(SPIEdit, StringGrid1);
  SPIEdit->setFocus();

  // Connected only after every control it uses exists.
  ConnectTableHandlers();
  ConnectSaveHandlers();
}

bool TMainForm::FormCreate(const std::vector<Text>& args, std::function<bool()> registerFileTypes) {
  StartupServices services{platform_, *this, std::move(registerFileTypes), [] {
                             // The clock gives whole seconds since the Unix epoch.
                             return static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                                               std::chrono::system_clock::now().time_since_epoch())
                                                               .count());
                           }};
  const StartupResult result = rpo::FormCreate(services, args, state_, table_);
  setWindowTitle(ToQString(result.caption));
  // Only an opened file fills the grid and places the window; otherwise the designed size stays.
  if (result.outcome == StartupOutcome::Opened) {
    ShowTable();
    PlaceOnScreen();
  }
  // Any outcome but End lets main show the window.
  return result.outcome != StartupOutcome::End;
}

void TMainForm::ShowTable() {
  model_->Reload();
  for (int c = 0; c < table_.ColCount(); ++c) StringGrid1->setColumnWidth(c, table_.ColWidth(c) + 1);
  // The first record cell becomes current so that keys start there; a table with no records gets
  // no current cell.
  if (model_->rowCount() > 0) StringGrid1->setCurrentIndex(model_->index(0, 0));
}

void TMainForm::PlaceOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The frame's thickness: for example, an outer 800x600 around a 790x570 client gives 10x30.
  const QSize frame = frameGeometry().size() - geometry().size();
  std::vector<int> widths;
  for (int c = 0; c < table_.ColCount(); ++c) widths.push_back(table_.ColWidth(c));
  const WindowPlacement place =
      PlaceWindow(widths, screen->geometry().width(), screen->geometry().height(), height() + frame.height());
  resize(place.width - frame.width(), height());
  SetTableWidth(place.tableWidth);
  move(place.left, place.top);
}

void TMainForm::SetTableWidth(int width) {
  StringGrid1->resize(width, StringGrid1->height());
  // Kept for resizeEvent: a form 800 wide with the grid at x 0 and width 760 gives a gap of 40.
  tableRightGap_ = this->width() - (StringGrid1->x() + width);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = event->size().width();
  const int h = event->size().height();
  // Top 22 leaves room for the search row; the right and bottom edges follow the form less the
  // kept gaps.
  StringGrid1->setGeometry(0, 22, w - tableRightGap_, h - 22 - tableBottomGap_);
  // A 19-pixel status bar pinned to the form's bottom.
  StatusBar1->setGeometry(0, h - 19, w, 19);
}

// A hidden form owns no box, so boxes during start-up open top-level.
void TMainForm::ShowMessage(const Text& text) { dialogs_.Message(isVisible() ? this : nullptr, text); }

Answer TMainForm::Ask(const Text& text, const Text& caption, Buttons buttons) {
  return dialogs_.Ask(isVisible() ? this : nullptr, text, caption, buttons);
}

void TMainForm::ShowError(const Text& text) { dialogs_.Error(isVisible() ? this : nullptr, text); }

void TMainForm::SetPanel(Panel panel, const Text& text) {
  // The Panel value is the index into panels_.
  panels_[static_cast<size_t>(panel)]->setText(ToQString(text));
}

QString TMainForm::PanelText(Panel panel) const { return panels_[static_cast<size_t>(panel)]->text(); }

void TMainForm::SetSaveEnabled(bool enabled) { SpeedButton1->setEnabled(enabled); }

bool TMainForm::SaveEnabled() const { return SpeedButton1->isEnabled(); }

bool TMainForm::WaitWithNotice(const Text& notice, const std::function<bool()>& finished) {
  return dialogs_.Wait(isVisible() ? this : nullptr, notice, finished);
}

// Goes through Dialogs so that tests can script the pause.
void TMainForm::Pause(std::chrono::milliseconds duration) { dialogs_.Pause(duration); }

}  // namespace rpo
