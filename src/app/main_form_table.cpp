// The handlers of the record table and the search box.
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTableView>
#include <functional>

#include "app/grid_delegate.h"
#include "app/grid_model.h"
#include "app/main_form.h"
#include "app/qt_text.h"
#include "table/search.h"
#include "table/sort.h"

namespace rpo {

namespace {

class EventFilter final : public QObject {
 public:
  EventFilter(std::function<bool(QObject*, QEvent*)> filter, QObject* parent)
      : QObject(parent), filter_(std::move(filter)) {}
  bool eventFilter(QObject* watched, QEvent* event) override { return filter_(watched, event); }

 private:
  std::function<bool(QObject*, QEvent*)> filter_;
};

}  // namespace

void TMainForm::ConnectTableHandlers() {
  gridDelegate_ = new GridDelegate(*model_, state_, StringGrid1);
  StringGrid1->setItemDelegate(gridDelegate_);

  // A header click sorts: it neither selects the column nor moves the current cell.
  QHeaderView* header = StringGrid1->horizontalHeader();
  disconnect(header, SIGNAL(sectionPressed(int)), StringGrid1, SLOT(selectColumn(int)));
  disconnect(header, SIGNAL(sectionEntered(int)), StringGrid1, SLOT(_q_selectColumn(int)));
  connect(header, &QHeaderView::sectionClicked, this, &TMainForm::StringGrid1FixedCellClick);

  connect(SPIEdit, &QLineEdit::textChanged, this, &TMainForm::SPIEditChange);
  connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TMainForm::StringGrid1Click);

  // The editor hands its text to the cell at every change and at its close; a close without a
  // hand-over (Escape) counts as well.
  connect(model_, &GridModel::cellTextSet, this, &TMainForm::StringGrid1SetEditText);
  connect(gridDelegate_, &QAbstractItemDelegate::closeEditor, this, &TMainForm::StringGrid1SetEditText);

  // The right button copies the cell under the pointer and never moves the current cell; any press
  // on the header closes an open editor first, as a press on a cell does; Enter opens the editor.
  auto* events = new EventFilter(
      [this, header](QObject* watched, QEvent* event) {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress) {
          const int key = static_cast<QKeyEvent*>(event)->key();
          // Only a key meant for the table itself: an editor's Enter comes here too, unhandled.
          if (watched != StringGrid1 || !StringGrid1->hasFocus() || (key != Qt::Key_Return && key != Qt::Key_Enter) ||
              !StringGrid1->currentIndex().isValid()) {
            return false;
          }
          StringGrid1->edit(StringGrid1->currentIndex());
          return true;
        }
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick) {
          return false;
        }
        if (watched != StringGrid1->viewport() && watched != header->viewport()) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == StringGrid1->viewport() && mouse->button() == Qt::LeftButton) {
          OpenEditorOnCurrentCellClick(type, mouse->position().toPoint());
        }
        if (type == QEvent::MouseButtonPress && (watched == header->viewport() || mouse->button() == Qt::RightButton)) {
          gridDelegate_->FinishEditing();
        }
        if (mouse->button() != Qt::RightButton) return false;
        if (type == QEvent::MouseButtonPress) {
          StringGrid1ContextPopup(static_cast<QWidget*>(watched), mouse->position().toPoint());
        }
        return true;
      },
      this);
  StringGrid1->installEventFilter(events);
  StringGrid1->viewport()->installEventFilter(events);
  header->viewport()->installEventFilter(events);
}

void TMainForm::OpenEditorOnCurrentCellClick(QEvent::Type type, QPoint pos) {
  // A click on the cell that is already current opens its editor at once, its text selected, so that
  // what is typed right after the click goes into the cell (the view's own delayed opening would
  // swallow it).
  const QModelIndex current = StringGrid1->currentIndex();
  const bool onCurrent = current.isValid() && StringGrid1->indexAt(pos) == current;
  if (type == QEvent::MouseButtonPress) {
    pressedOnCurrentCell_ = onCurrent && !gridDelegate_->Editing();
  } else if (type == QEvent::MouseButtonRelease) {
    if (pressedOnCurrentCell_ && onCurrent && !gridDelegate_->Editing()) {
      StringGrid1->edit(current);
      if (auto* editor = StringGrid1->viewport()->findChild<QLineEdit*>()) editor->selectAll();
    }
    pressedOnCurrentCell_ = false;
  }
}

void TMainForm::StringGrid1FixedCellClick(int col) {
  gridDelegate_->FinishEditing();
  SetPanel(Panel::Sorting, u"Ждите идет сортировка...");
  // The notice must be on the screen before the sort holds the thread.
  StatusBar1->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  StringGrid1->setCursor(Qt::WaitCursor);
  SortByColumn(table_, col);
  StringGrid1->unsetCursor();
  SetPanel(Panel::Sorting, u"");
  model_->RefreshCells();
}

void TMainForm::SPIEditChange() {
  const int row = FindRecord(table_, FromQString(SPIEdit->text()), platform_);
  if (row == 0) return;
  const QModelIndex current = StringGrid1->currentIndex();
  const QModelIndex target = model_->index(row - 1, current.isValid() ? current.column() : 0);
  // The found record becomes the current row (in the same column, the selection shrunk to it) unless
  // it is already; either way it is then scrolled to the top.
  if (!current.isValid() || current.row() != target.row()) {
    StringGrid1->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
  }
  StringGrid1->scrollTo(target, QAbstractItemView::PositionAtTop);
}

void TMainForm::StringGrid1Click() {
  const QModelIndex current = StringGrid1->currentIndex();
  if (current.isValid()) SetPanel(Panel::CurrentRow, CurrentRowText(current.row() + 1));
}

bool TMainForm::StringGrid1ContextPopup(const QWidget* source, QPoint pos) {
  int col = -1;
  int row = 0;
  if (source == StringGrid1->viewport()) {
    const QModelIndex index = StringGrid1->indexAt(pos);
    if (!index.isValid()) return false;
    col = index.column();
    row = index.row() + 1;
  } else {
    col = StringGrid1->horizontalHeader()->logicalIndexAt(pos);
    if (col < 0) return false;
  }
  QGuiApplication::clipboard()->setText(ToQString(table_.Cell(col, row)));
  return true;
}

void TMainForm::StringGrid1SetEditText() {
  SetPanel(Panel::Changed, u"Изменен");
  SetSaveEnabled(true);
}

}  // namespace rpo
