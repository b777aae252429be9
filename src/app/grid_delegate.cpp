/*
 * Paints record cells in the colours that the row-colour rules pick, and opens a CellEditor for
 * in-place edits. paint passes CellColoursFor the row, the result of table.CellStart(2, row, 1)
 * and whether the cell is selected. When CellColoursFor gives no colours, Qt's default painting is
 * used. createEditor remembers the editor, its cell and its text at opening, and every textEdited
 * goes straight to GridModel::SetEditText. EditorClosed puts the remembered text back when the
 * view reverts.
 */
#include "app/grid_delegate.h"

#include <QPainter>

#include "app/cell_editor.h"
#include "app/grid_model.h"
#include "app/qt_text.h"
#include "form/form_state.h"
#include "table/display_text.h"
#include "table/record_table.h"
#include "table/row_colour.h"

namespace rpo {

namespace {

// The window's colours are 0x00BBGGRR.
QColor FromTColor(uint32_t colour) {
  // Example: 0x00332211 gives red 0x11, green 0x22 and blue 0x33; the top byte is dropped.
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// The system colours do not change with the window's activation.
QColor ColourOf(CellColour colour, const FormState& state, const QPalette& palette) {
  switch (colour) {
    case CellColour::ColorR:
      return FromTColor(state.ColorR);
    case CellColour::ColorEC:
      return FromTColor(state.ColorEC);
    case CellColour::Window:
      return palette.color(QPalette::Active, QPalette::Base);
    case CellColour::WindowText:
      return palette.color(QPalette::Active, QPalette::Text);
    case CellColour::Highlight:
      return palette.color(QPalette::Active, QPalette::Highlight);
    case CellColour::HighlightText:
      return palette.color(QPalette::Active, QPalette::HighlightedText);
  }
  // Reached only for a value outside the enum, giving an invalid QColor.
  return {};
}

}  // namespace

GridDelegate::GridDelegate(GridModel& model, const FormState& state, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), state_(state) {
  // The delegate listens to its own closeEditor, so closes that the view sends also pass through
  // EditorClosed.
  connect(this, &QAbstractItemDelegate::closeEditor, this, &GridDelegate::EditorClosed);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Model row 0 is table row 1.
  const int row = index.row() + 1;  // table row 0 is the header
  const RecordTable& table = model_.table();
  const auto colours = CellColoursFor(row, table.CellStart(2, row, 1), option.state.testFlag(QStyle::State_Selected));
  if (!colours) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QColor fill = ColourOf(colours->fill, state_, option.palette);
  painter->save();
  painter->fillRect(option.rect, fill);
  painter->setPen(ColourOf(colours->text, state_, option.palette));
  painter->setFont(option.font);
  // Drawn one pixel in from the top-left on a single line, from DisplayText's bounded form rather
  // than the whole cell.
  painter->drawText(option.rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    ToQString(DisplayText(table, index.column(), row)));
  painter->restore();

  // The focus mark over the current cell is the table's own.
  if (option.state.testFlag(QStyle::State_HasFocus)) {
    QStyleOptionFocusRect focus;
    // Only the QStyleOption part is copied; the keyboard-focus flag makes styles that draw the
    // frame only after keyboard moves draw it here too.
    focus.QStyleOption::operator=(option);
    focus.state |= QStyle::State_KeyboardFocusChange;
    focus.backgroundColor = fill;
    const QStyle* style = option.widget != nullptr ? option.widget->style() : nullptr;
    if (style != nullptr) style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
  }
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                    const QModelIndex& index) const {
  auto* editor = new CellEditor(parent);
  connect(editor, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_.SetEditText(editorIndex_, text); });
  editor_ = editor;
  editorIndex_ = index;
  // Kept for a revert: the cell changes with every keystroke, so the model can no longer give the
  // text it had at opening.
  textBeforeEditing_ = index.data(Qt::EditRole).toString();
  return editor;
}

void GridDelegate::EditorClosed(QWidget* editor, EndEditHint hint) {
  if (editor != editor_) return;
  // The view sends RevertModelCache on Escape.
  if (hint == QAbstractItemDelegate::RevertModelCache) model_.SetEditText(editorIndex_, textBeforeEditing_);
  editor_.clear();
}

// An editor that exists but is hidden does not count as editing.
bool GridDelegate::Editing() const { return !editor_.isNull() && editor_->isVisible(); }

void GridDelegate::FinishEditing() {
  if (editor_.isNull() || !editor_->isVisible()) return;
  QLineEdit* editor = editor_;
  // Cleared before emitting, so EditorClosed sees a different editor and returns without
  // reverting.
  editor_.clear();
  emit commitData(editor);
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

}  // namespace rpo
