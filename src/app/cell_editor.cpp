#include "app/cell_editor.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QToolTip>
#include <QValidator>
#include <algorithm>
#include <limits>

#include "app/qt_text.h"
#include "form/cell_text.h"
#include "form/form_layout.h"

namespace rpo {

namespace {

// The last guard, for what reaches the text by other ways (a drop, the selection's middle-click paste):
// removes the refused characters and keeps the rest, the cursor where it was among them.
class CellTextValidator final : public QValidator {
 public:
  explicit CellTextValidator(CellEditor* editor) : QValidator(editor), editor_(editor) {}

  State validate(QString& input, int& pos) const override {
    if (std::none_of(input.cbegin(), input.cend(), [](QChar c) { return IsForbiddenInCell(c.unicode()); })) {
      return Acceptable;
    }
    Text text = FromQString(input);
    size_t caret = static_cast<size_t>(std::max(pos, 0));
    if (RemoveForbidden(text, &caret) == 0) return Acceptable;
    input = ToQString(text);
    pos = static_cast<int>(caret);
    editor_->ShowRefusal();
    return Acceptable;
  }

 private:
  CellEditor* editor_;
};

}  // namespace

CellEditor::CellEditor(QWidget* parent) : QLineEdit(parent) {
  setFrame(style()->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, this) != 0);
  // A line edit cuts its text at 32,767 characters unless told otherwise; a cell has no limit of its own.
  setMaxLength(std::numeric_limits<int>::max());
  setValidator(new CellTextValidator(this));
}

QString CellEditor::WithoutRefused(const QString& text) {
  Text kept = FromQString(text);
  RemoveForbidden(kept);
  return ToQString(kept);
}

void CellEditor::ShowRefusal() {
  QToolTip::showText(mapToGlobal(QPoint(0, height())), ToQString(kCellRefusedHint), this);
}

void CellEditor::PasteAllowed() {
  const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
  const QString kept = WithoutRefused(text);
  if (kept.size() == text.size()) {
    paste();
    return;
  }
  ShowRefusal();
  if (!kept.isEmpty() && !isReadOnly()) insert(kept);
}

void CellEditor::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    PasteAllowed();
    event->accept();
    return;
  }
  // A key that types text is filtered before the line edit takes it, so that a refused character
  // never replaces the selection.
  const QString text = event->text();
  if (!text.isEmpty() && text.front().isPrint() && WithoutRefused(text).size() != text.size()) {
    const QString kept = WithoutRefused(text);
    ShowRefusal();
    if (!kept.isEmpty()) insert(kept);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CellEditor::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  const QString kept = WithoutRefused(commit);
  if (kept.size() != commit.size()) {
    ShowRefusal();
    event->setCommitString(kept, event->replacementStart(), event->replacementLength());
  }
  QLineEdit::inputMethodEvent(event);
}

void CellEditor::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The menu's Paste goes through the same filter as the keyboard's.
  if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
    disconnect(paste, &QAction::triggered, nullptr, nullptr);
    connect(paste, &QAction::triggered, this, &CellEditor::PasteAllowed);
  }
  menu->popup(event->globalPos());
}

}  // namespace rpo
