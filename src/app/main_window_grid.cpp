// The record table's and the search box's events, forwarded to the form, and what the form asks of the table.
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
#include "app/main_window.h"
#include "app/qt_text.h"
#include "table/record_table.h"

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

void QtMainWindow::ConnectGrid() {
  gridDelegate_ = new GridDelegate(*model_, form_.state(), StringGrid1);
  StringGrid1->setItemDelegate(gridDelegate_);

  // A header click sorts: it neither selects the column nor moves the current cell.
  QHeaderView* header = StringGrid1->horizontalHeader();
  // Every connection of the press and of dragging over sections to the table goes, however Qt made it
  // (no slot is named: a private one's name changes between versions).
  disconnect(header, &QHeaderView::sectionPressed, StringGrid1, nullptr);
  disconnect(header, &QHeaderView::sectionEntered, StringGrid1, nullptr);
  connect(header, &QHeaderView::sectionClicked, this, [this](int col) { form_.StringGrid1FixedCellClick(col); });

  connect(SPIEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { form_.SPIEditChange(FromQString(text)); });
  connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { form_.StringGrid1Click(); });

  // The editor hands its text to the cell at every change and at its close (Escape hands back the
  // text the cell had when the editor opened).
  connect(model_, &GridModel::cellTextSet, this,
          [this](int col, int row, const QString& text) { form_.StringGrid1SetEditText(col, row, FromQString(text)); });

  // The right button copies the cell under the pointer and never moves the current cell; any press
  // on the header closes an open editor first, as a press on a cell does; Enter opens the editor, and
  // Ctrl+C copies the current cell.
  auto* events = new EventFilter(
      [this, header](QObject* watched, QEvent* event) {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress) {
          const auto* keyEvent = static_cast<QKeyEvent*>(event);
          const int key = keyEvent->key();
          // Only a key meant for the table itself: an editor's keys come here too, unhandled.
          const QModelIndex current = StringGrid1->currentIndex();
          if (watched != StringGrid1 || !StringGrid1->hasFocus() || !current.isValid()) return false;
          if (keyEvent->matches(QKeySequence::Copy)) {
            // The current cell whole, as the right-click copies (the view's own copy takes the shown text).
            form_.StringGrid1CopyKey(current.column(), current.row() + 1);
            return true;
          }
          if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
          StringGrid1->edit(current);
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
          ContextPopup(static_cast<QWidget*>(watched), mouse->position().toPoint());
        }
        return true;
      },
      this);
  StringGrid1->installEventFilter(events);
  StringGrid1->viewport()->installEventFilter(events);
  header->viewport()->installEventFilter(events);
}

void QtMainWindow::OpenEditorOnCurrentCellClick(QEvent::Type type, QPoint pos) {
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

void QtMainWindow::ContextPopup(const QWidget* source, QPoint pos) {
  int col = -1;
  int row = 0;
  if (source == StringGrid1->viewport()) {
    const QModelIndex index = StringGrid1->indexAt(pos);
    if (index.isValid()) {
      col = index.column();
      row = index.row() + 1;
    }
  } else {
    col = StringGrid1->horizontalHeader()->logicalIndexAt(pos);
  }
  form_.StringGrid1ContextPopup(col, row);
}

void QtMainWindow::RefreshCells() { model_->RefreshCells(); }

void QtMainWindow::RefreshRow(int row) {
  // Only a repaint: a change signalled through the model would give an open editor its text again and
  // move its cursor.
  const QModelIndex first = model_->index(row - 1, 0);
  if (!first.isValid()) return;
  const QRect rect = StringGrid1->visualRect(first);
  StringGrid1->viewport()->update(QRect(0, rect.top(), StringGrid1->viewport()->width(), rect.height()));
}

int QtMainWindow::Row() const {
  const QModelIndex current = StringGrid1->currentIndex();
  return current.isValid() ? current.row() + 1 : 0;
}

void QtMainWindow::SetRow(int row) {
  const QModelIndex current = StringGrid1->currentIndex();
  const QModelIndex target = model_->index(row - 1, current.isValid() ? current.column() : 0);
  StringGrid1->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
}

void QtMainWindow::SetTopRow(int row) {
  const QModelIndex current = StringGrid1->currentIndex();
  StringGrid1->scrollTo(model_->index(row - 1, current.isValid() ? current.column() : 0),
                        QAbstractItemView::PositionAtTop);
}

void QtMainWindow::FinishEditing() { gridDelegate_->FinishEditing(); }

}  // namespace rpo
