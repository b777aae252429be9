#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class QLineEdit;

namespace rpo {

class GridModel;
struct FormState;

// Paints the record cells of StringGrid1 and makes their in-place editors.
// An editor hands its text to the cell at every change, as it is typed; Escape gives the cell back
// the text it had when the editor opened.
class GridDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  GridDelegate(GridModel& model, const FormState& state, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Hands an open editor's text to its cell and closes it, as any mouse press on the table does.
  void FinishEditing();
  bool Editing() const;

 private:
  void EditorClosed(QWidget* editor, EndEditHint hint);

  GridModel& model_;
  const FormState& state_;
  // The open editor, its cell and the cell's text when it opened.
  mutable QPointer<QLineEdit> editor_;
  mutable QPersistentModelIndex editorIndex_;
  mutable QString textBeforeEditing_;
};

}  // namespace rpo
