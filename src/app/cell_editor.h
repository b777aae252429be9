#pragma once

#include <QLineEdit>
#include <QString>

namespace rpo {

// The in-place editor of a record cell. A cell never holds "|", CR, LF or NUL: on the next read they
// would split the record's fields or cut the record. A key that would type one changes nothing, a
// paste keeps the rest of its text, and the editor says why. It takes a cell of any length.
class CellEditor final : public QLineEdit {
  Q_OBJECT

 public:
  explicit CellEditor(QWidget* parent = nullptr);

  // The text without the characters a cell cannot hold.
  static QString WithoutRefused(const QString& text);
  // Shows why a character was refused, under the editor.
  void ShowRefusal();
  // Pastes the clipboard's text without the refused characters; one that holds nothing else changes
  // nothing.
  void PasteAllowed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace rpo
