// The in-place editor of a record cell: editing inside a value, long cells, refused characters.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <functional>
#include <vector>

#include "open_form.h"

using rpo::test::OpenForm;
using rpo::test::Type;

namespace {

// Three columns and a few records; column 2 holds the identifier that colours the row.
QStringList Lines() {
  // Row 0 is the header, records are rows 1 to 4, so row 4 column 2 holds 14500012340004.
  return {QStringLiteral("Дата|Вид|ШПИ"), QStringLiteral("18.07.2026|простое|14500012340001"),
          QStringLiteral("01.01.2026|заказное|RA111"), QStringLiteral("02.02.2026|ценное|ABCDEF"),
          QStringLiteral("03.03.2026|заказное|14500012340004")};
}

// Clicks `key` `times` times with the given modifiers.
void Keys(QWidget* widget, Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  for (int i = 0; i < times; ++i) QTest::keyClick(widget, key, modifiers);
}

// A point of the cell's fill, away from its text and its edges.
QColor FillAt(const OpenForm& f, int row, int col) {
  const QImage image = f.grid->viewport()->grab().toImage();
  const QRect rect = f.grid->visualRect(f.Index(row, col));
  return QColor(image.pixel(rect.right() - 4, rect.center().y()));
}

}  // namespace

// QTest runs each private slot as a test; each builds its own OpenForm, so no edit carries into
// the next.
class CellEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void editingInsideAValueKeepsTheCursorAndUndo();
  void theRowsColourFollowsAnEditOfTheIdentifierAsItIsTyped();
  void aLongCellKeepsItsLengthThroughTheEditor();
  void aRefusedKeyChangesNothing();
  void aPasteKeepsTheRestOfItsText();
};

void CellEditorTest::editingInsideAValueKeepsTheCursorAndUndo() {
  struct Case {
    const char* name;
    int row, col;
    std::function<void(QLineEdit*)> keys;
    QString text;  // the editor's text afterwards, also the cell's after Return
    int cursor;
  };
  // In the first case End puts the cursor at 10, five Lefts at 5 (after 07), Backspace removes the
  // 7 leaving 4, and typing 8 gives 18.08.2026 with the cursor at 5.
  const std::vector<Case> cases = {
      {"one digit of a date corrected", 1, 0,
       [](QLineEdit* e) {
         Keys(e, Qt::Key_End);
         Keys(e, Qt::Key_Left, 5);
         Keys(e, Qt::Key_Backspace);
         Type(e, QStringLiteral("8"));
       },
       QStringLiteral("18.08.2026"), 5},
      {"typed at the start", 2, 2,
       [](QLineEdit* e) {
         Keys(e, Qt::Key_Home);
         Type(e, QStringLiteral("XYZ"));
       },
       QStringLiteral("XYZRA111"), 3},
      {"Delete inside, then Cyrillic", 3, 2,
       [](QLineEdit* e) {
         Keys(e, Qt::Key_Home);
         Keys(e, Qt::Key_Right, 2);
         Keys(e, Qt::Key_Delete, 2);
         Type(e, QStringLiteral("жз"));
       },
       QStringLiteral("ABжзEF"), 4},
      {"Undo takes back the last edit", 3, 2,
       [](QLineEdit* e) {
         // End then three Lefts give 3; Backspace deletes C leaving 2, and Ctrl+Z restores it with
         // the cursor back at 3.
         Keys(e, Qt::Key_End);
         Keys(e, Qt::Key_Left, 3);
         Keys(e, Qt::Key_Backspace);
         Keys(e, Qt::Key_Z, 1, Qt::ControlModifier);
       },
       QStringLiteral("ABCDEF"), 3},
      {"Undo and Redo inside a word", 2, 1,
       [](QLineEdit* e) {
         // The hyphen goes in at 3, after зак; undo then redo bring back зак-азное with the cursor
         // after it.
         Keys(e, Qt::Key_Home);
         Keys(e, Qt::Key_Right, 3);
         Type(e, QStringLiteral("-"));
         Keys(e, Qt::Key_Z, 1, Qt::ControlModifier);
         Keys(e, Qt::Key_Z, 1, Qt::ControlModifier | Qt::ShiftModifier);
       },
       QStringLiteral("зак-азное"), 4},
  };
  for (const Case& c : cases) {
    // A fresh form per case: cases 3 and 4 both start from ABCDEF at row 3, column 2.
    OpenForm f(Lines());
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    QLineEdit* editor = f.OpenEditor(c.row, c.col);
    QVERIFY2(editor != nullptr, c.name);
    c.keys(editor);
    QVERIFY2(editor->text() == c.text, qPrintable(QStringLiteral("%1: editor shows %2").arg(c.name, editor->text())));
    QVERIFY2(editor->cursorPosition() == c.cursor, c.name);
    // Cell takes the column first, unlike Index and OpenEditor, which take the row first.
    QVERIFY2(f.Cell(c.col, c.row) == c.text, c.name);  // the cell follows while the editor is open
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY2(!f.EditorOpen(), c.name);
    QVERIFY2(f.Cell(c.col, c.row) == c.text,
             qPrintable(QStringLiteral("%1: cell holds %2").arg(c.name, f.Cell(c.col, c.row))));
    QVERIFY2(f.form->model().data(f.Index(c.row, c.col), Qt::EditRole).toString() == c.text, c.name);
    // An edit must leave SpeedButton1 enabled.
    QVERIFY2(f.form->SpeedButton1->isEnabled(), c.name);
  }
}

void CellEditorTest::theRowsColourFollowsAnEditOfTheIdentifierAsItIsTyped() {
  OpenForm f(Lines());
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  // A white base gives the unmarked fill a known colour to compare with.
  QPalette palette = f.grid->palette();
  palette.setColor(QPalette::Base, QColor(255, 255, 255));
  f.grid->setPalette(palette);
  const QColor paleBlue(215, 235, 255);
  const QColor paleGreen(195, 255, 195);
  QCOMPARE(FillAt(f, 4, 1), QColor(255, 255, 255));

  QLineEdit* editor = f.OpenEditor(4, 2);
  QVERIFY(editor != nullptr);
  Keys(editor, Qt::Key_Home);
  // R14500012340004 turns the row pale blue while the editor is still open.
  Type(editor, QStringLiteral("R"));
  QTRY_COMPARE(FillAt(f, 4, 1), paleBlue);
  Keys(editor, Qt::Key_Home);
  Keys(editor, Qt::Key_Delete);
  Type(editor, QStringLiteral("E"));
  // Replacing the R with E gives pale green, checked on column 0, away from the edited cell.
  QTRY_COMPARE(FillAt(f, 4, 0), paleGreen);
  QCOMPARE(editor->text(), QStringLiteral("E14500012340004"));
  QCOMPARE(editor->cursorPosition(), 1);
}

void CellEditorTest::aLongCellKeepsItsLengthThroughTheEditor() {
  // Longer than a line edit takes by default (32,767).
  QString longValue;
  // Digits 0 to 9 repeated until 40,000 characters.
  for (int i = 0; longValue.size() < 40'000; ++i) longValue += QString::number(i % 10);
  QStringList lines = Lines();
  // The second record's column 1 gets the long value.
  lines[2] = QStringLiteral("01.01.2026|%1|RA111").arg(longValue);
  OpenForm f(lines);
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  QCOMPARE(f.Cell(1, 2).size(), 40'000);

  QLineEdit* editor = f.OpenEditor(2, 1);
  QVERIFY(editor != nullptr);
  QCOMPARE(editor->text().size(), 40'000);
  QTest::keyClick(editor, Qt::Key_Return);
  QTRY_VERIFY(!f.EditorOpen());
  QCOMPARE(f.Cell(1, 2), longValue);

  // A second edit appends one character, giving 40,001.
  editor = f.OpenEditor(2, 1);
  Keys(editor, Qt::Key_End);
  Type(editor, QStringLiteral("+"));
  QTest::keyClick(editor, Qt::Key_Return);
  QTRY_VERIFY(!f.EditorOpen());
  QCOMPARE(f.Cell(1, 2), longValue + QStringLiteral("+"));
}

void CellEditorTest::aRefusedKeyChangesNothing() {
  OpenForm f(Lines());
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  // Typed on the table itself, the key opens the editor, which would take it in place of the text.
  f.grid->setFocus();
  f.grid->setCurrentIndex(f.Index(3, 2));
  // The refused | opens the editor but is not inserted, so the text stays ABCDEF.
  Type(f.grid, QStringLiteral("|"));
  QVERIFY(f.EditorOpen());
  QCOMPARE(f.Editor()->text(), QStringLiteral("ABCDEF"));
  QTest::keyClick(f.Editor(), Qt::Key_Return);
  QTRY_VERIFY(!f.EditorOpen());
  QCOMPARE(f.Cell(2, 3), QStringLiteral("ABCDEF"));

  // A click on the current cell opens its editor with the whole text selected.
  f.grid->setCurrentIndex(f.Index(2, 2));
  QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, f.CellMiddle(2, 2));
  QLineEdit* editor = f.Editor();
  QVERIFY(editor != nullptr);
  QCOMPARE(editor->selectedText(), QStringLiteral("RA111"));

  // A refused key keeps the text and the selection, shows the tooltip and adds no undo step.
  Type(editor, QStringLiteral("|"));
  QCOMPARE(editor->text(), QStringLiteral("RA111"));
  QCOMPARE(editor->selectedText(), QStringLiteral("RA111"));
  QVERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), QStringLiteral("Символы |, перевод строки и NUL в ячейке недопустимы"));
  QVERIFY(!editor->isUndoAvailable());

  // The same inside the text, also among other characters of one key event or an input method's text.
  Keys(editor, Qt::Key_Home);
  // The cursor stands after RA, at 2.
  Keys(editor, Qt::Key_Right, 2);
  Type(editor, QStringLiteral("|"));
  QCOMPARE(editor->text(), QStringLiteral("RA111"));
  QCOMPARE(editor->cursorPosition(), 2);
  // One key event carrying x|y inserts only x and y: RAxy111, cursor 4.
  QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("x|y"), Qt::NoModifier);
  QCOMPARE(editor->text(), QStringLiteral("RAxy111"));
  QInputMethodEvent composed;
  // The commit |z\n adds only z, giving RAxyz111 with the cursor at 5.
  composed.setCommitString(QStringLiteral("|z\n"));
  QCoreApplication::sendEvent(editor, &composed);
  QCOMPARE(editor->text(), QStringLiteral("RAxyz111"));
  QCOMPARE(editor->cursorPosition(), 5);

  QTest::keyClick(editor, Qt::Key_Return);
  QTRY_VERIFY(!f.EditorOpen());
  QCOMPARE(f.Cell(2, 2), QStringLiteral("RAxyz111"));
}

void CellEditorTest::aPasteKeepsTheRestOfItsText() {
  OpenForm f(Lines());
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  QLineEdit* editor = f.OpenEditor(3, 2);
  QVERIFY(editor != nullptr);
  editor->selectAll();

  // Nothing but refused characters: the selection stays.
  QGuiApplication::clipboard()->setText(QStringLiteral("|\r\n"));
  // The clipboard holds only |, CR and LF, so the paste changes nothing and leaves ABCDEF
  // selected.
  Keys(editor, Qt::Key_V, 1, Qt::ControlModifier);
  QCOMPARE(editor->text(), QStringLiteral("ABCDEF"));
  QCOMPARE(editor->selectedText(), QStringLiteral("ABCDEF"));
  QVERIFY(QToolTip::isVisible());

  // The rest of a paste replaces the selection; Shift+Insert pastes too.
  QGuiApplication::clipboard()->setText(QStringLiteral("a|b\r\nc"));
  // a|b\r\nc keeps a, b and c, which replace the whole selection.
  Keys(editor, Qt::Key_V, 1, Qt::ControlModifier);
  QCOMPARE(editor->text(), QStringLiteral("abc"));
  QGuiApplication::clipboard()->setText(QStringLiteral("|d"));
  // Shift+Insert puts d at the cursor, after abc.
  Keys(editor, Qt::Key_Insert, 1, Qt::ShiftModifier);
  QCOMPARE(editor->text(), QStringLiteral("abcd"));
  // What comes in by other ways (here the line edit's own insert) loses the refused characters too.
  editor->insert(QStringLiteral("e") + QChar(u'\0') + QStringLiteral("f"));
  // The NUL between e and f is dropped.
  QCOMPARE(editor->text(), QStringLiteral("abcdef"));
  // A paste without refused characters is the line edit's own.
  QGuiApplication::clipboard()->setText(QStringLiteral("Ж"));
  Keys(editor, Qt::Key_Home);
  // From Home, Ж goes in before abcdef.
  Keys(editor, Qt::Key_V, 1, Qt::ControlModifier);
  QCOMPARE(editor->text(), QStringLiteral("Жabcdef"));

  QTest::keyClick(editor, Qt::Key_Return);
  // Column 2 of row 3, the cell the editor was opened on.
  QTRY_COMPARE(f.Cell(2, 3), QStringLiteral("Жabcdef"));
}

QTEST_MAIN(CellEditorTest)
#include "cell_editor_test.moc"
