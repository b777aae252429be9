// The record table as the user meets it: colours, header clicks, search, right-click copy, editing.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app/grid_model.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "open_form.h"

namespace {

using rpo::Panel;
using rpo::QtMainWindow;
using rpo::test::OpenForm;
using rpo::test::Type;

// The identifier (column 2) of record r; the records are "r|вид r|<identifier>|Имя r".
QString Identifier(int r) {
  static const std::map<int, QString> special = {
      {2, QStringLiteral("RA123456785RU")},
      {3, QStringLiteral("EE123456785RU")},
      {4, QStringLiteral("CP123456785RU")},
      {5, QStringLiteral("ra000000001ru")},
      {6, QString()},
      {30, QStringLiteral("ЯЩИК1")},
      {120, QStringLiteral("Ra555")},
      {150, QStringLiteral("RB777")},
      {170, QStringLiteral("Ящерица")},
      {199, QStringLiteral("ZZ199")},
  };
  const auto it = special.find(r);
  return it != special.end() ? it->second : QStringLiteral("1450001234%1").arg(r, 4, 10, QLatin1Char('0'));
}

// The header and `records` records.
QStringList Records(int records = 200) {
  QStringList lines{QStringLiteral("№|Вид|ШПИ|Получатель")};
  for (int r = 1; r <= records; ++r) lines << QStringLiteral("%1|вид %1|%2|Имя %1").arg(r).arg(Identifier(r));
  return lines;
}

// Records the text of a label each time it is painted.
class PaintWatcher : public QObject {
 public:
  explicit PaintWatcher(QLabel* label) : label_(label) { label->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted << label_->text();
    return false;
  }
  QStringList painted;

 private:
  QLabel* label_;
};

}  // namespace

class TableBehaviourTest : public QObject {
  Q_OBJECT

 private slots:
  void recordRowsArePaintedByTheirIdentifier();
  void headerClickSortsWithTheNoticeAndKeepsTheCurrentCell();
  void draggingAColumnBorderDoesNotSort();
  void searchMakesTheFirstMatchCurrentAndTopRow();
  void aMatchNearTheEndStillGoesToTheTop();
  void rightClickCopiesTheCellUnderThePointer();
  void rightClickOnNoCellCopiesNothing();
  void typingAndEnterCommitAndMarkTheFileChanged();
  void editorRefusesSeparatorsLineBreaksAndNul();
  void escapeRestoresTheCellButStillMarks();
  void openingAndClosingTheEditorMarksEvenWithoutChange();
  void typingRightAfterAClickOnTheCurrentCellReplacesItsText();
  void aRightClickOrAHeaderClickClosesTheEditorFirst();
  void ctrlCCopiesTheCurrentCellWhole();
  void ctrlSPressesTheSaveButtonWhenItIsEnabled();
};

void TableBehaviourTest::recordRowsArePaintedByTheirIdentifier() {
  OpenForm f(Records());
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  QPalette palette = f.grid->palette();
  palette.setColor(QPalette::Base, QColor(255, 255, 255));
  palette.setColor(QPalette::Text, QColor(0, 0, 0));
  palette.setColor(QPalette::Highlight, QColor(10, 20, 200));
  palette.setColor(QPalette::HighlightedText, QColor(250, 250, 0));
  f.grid->setPalette(palette);
  for (int c = 0; c < 4; ++c) f.grid->setColumnWidth(c, 150);

  // A point of the cell's fill, away from its text and its edges.
  auto fillAt = [&f](int row, int col) {
    const QImage image = f.grid->viewport()->grab().toImage();
    const QRect rect = f.grid->visualRect(f.Index(row, col));
    return QColor(image.pixel(rect.right() - 4, rect.center().y()));
  };
  const QColor paleBlue(215, 235, 255);
  const QColor paleGreen(195, 255, 195);
  const QColor window(255, 255, 255);
  const QColor highlight(10, 20, 200);

  f.grid->setCurrentIndex(f.Index(1, 0));  // an ordinary record, selected
  QCOMPARE(fillAt(1, 0), highlight);
  QCOMPARE(fillAt(1, 1), window);
  QCOMPARE(fillAt(2, 1), paleBlue);  // R
  QCOMPARE(fillAt(2, 3), paleBlue);
  QCOMPARE(fillAt(3, 3), paleGreen);  // E
  QCOMPARE(fillAt(4, 0), paleGreen);  // C
  QCOMPARE(fillAt(5, 2), window);     // r in lower case
  QCOMPARE(fillAt(6, 2), window);     // no identifier

  // The selection highlight never shows on a coloured row.
  f.grid->setCurrentIndex(f.Index(2, 1));
  QCOMPARE(fillAt(2, 1), paleBlue);
  QCOMPARE(fillAt(1, 0), window);

  // The colour follows an edit of the identifier at the next repaint.
  QVERIFY(f.form->model().setData(f.Index(2, 2), QStringLiteral("EA1"), Qt::EditRole));
  QCOMPARE(fillAt(2, 1), paleGreen);
}

void TableBehaviourTest::headerClickSortsWithTheNoticeAndKeepsTheCurrentCell() {
  OpenForm f(Records());
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  const auto labels = f.form->StatusBar1->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  QCOMPARE(labels.size(), 5);
  PaintWatcher sortingPanel(labels[4]);

  std::map<QString, QString> numberOf;
  QStringList expected;
  for (int r = 1; r <= 200; ++r) {
    numberOf[Identifier(r)] = QString::number(r);
    expected << Identifier(r);
  }
  std::sort(expected.begin(), expected.end());  // QString orders by UTF-16 code units

  f.grid->setCurrentIndex(f.Index(10, 1));
  f.grid->scrollTo(f.Index(5, 1), QAbstractItemView::PositionAtTop);
  const QString rowPanel = f.form->PanelText(Panel::CurrentRow);
  QCOMPARE(f.TopRow(), 5);

  QTest::mouseClick(f.header->viewport(), Qt::LeftButton, {}, f.HeaderMiddle(2));

  QStringList sorted;
  for (int r = 1; r <= 200; ++r) {
    sorted << f.Cell(2, r);
    QCOMPARE(f.Cell(0, r), numberOf[f.Cell(2, r)]);
    QCOMPARE(f.form->model().data(f.Index(r, 2), Qt::DisplayRole).toString(), f.Cell(2, r));
  }
  QCOMPARE(sorted, expected);
  QCOMPARE(f.Cell(2, 0), QStringLiteral("ШПИ"));

  QVERIFY2(sortingPanel.painted.contains(QStringLiteral("Ждите идет сортировка...")),
           qPrintable(sortingPanel.painted.join('|')));
  QCOMPARE(f.form->PanelText(Panel::Sorting), QString());
  QVERIFY(!f.grid->testAttribute(Qt::WA_SetCursor));
  // The numbers stay: the current cell and the top row now show other records.
  QCOMPARE(f.CurrentRow(), 10);
  QCOMPARE(f.grid->currentIndex().column(), 1);
  QCOMPARE(f.TopRow(), 5);
  QCOMPARE(f.form->PanelText(Panel::CurrentRow), rowPanel);
  // The press on the header selected no column: only the current cell stays selected.
  QCOMPARE(f.grid->selectionModel()->selectedIndexes(), QModelIndexList{f.grid->currentIndex()});
  // A sort is no edit.
  QVERIFY(!f.form->SpeedButton1->isEnabled());
  QCOMPARE(f.form->PanelText(Panel::Changed), QString());

  // Clicking again changes nothing.
  QTest::mouseClick(f.header->viewport(), Qt::LeftButton, {}, f.HeaderMiddle(2));
  for (int r = 1; r <= 200; ++r) QCOMPARE(f.Cell(2, r), expected[r - 1]);
}

void TableBehaviourTest::draggingAColumnBorderDoesNotSort() {
  OpenForm f(Records());
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  const int width = f.header->sectionSize(2);
  const QPoint border(f.header->sectionViewportPosition(2) + width - 1, f.header->height() / 2);
  const QPoint dropped = border + QPoint(40, 0);
  QTest::mousePress(f.header->viewport(), Qt::LeftButton, {}, border);
  QTest::mouseMove(f.header->viewport(), dropped);
  QTest::mouseRelease(f.header->viewport(), Qt::LeftButton, {}, dropped);
  QCOMPARE(f.header->sectionSize(2), width + 40);
  for (int r = 1; r <= 200; ++r) QCOMPARE(f.Cell(2, r), Identifier(r));
}

void TableBehaviourTest::searchMakesTheFirstMatchCurrentAndTopRow() {
  OpenForm f(Records());
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  f.grid->setCurrentIndex(f.Index(7, 1));
  QLineEdit* search = f.form->SPIEdit;
  search->setFocus();

  struct Step {
    const char* name;
    std::function<void()> act;
    int row;  // the current and the top row afterwards
  };
  const Step steps[] = {
      {"r finds RA", [&] { Type(search, QStringLiteral("r")); }, 2},
      {"rb finds RB further down", [&] { Type(search, QStringLiteral("b")); }, 150},
      {"deleting searches from the top again", [&] { QTest::keyClick(search, Qt::Key_Backspace); }, 2},
      {"ra5 finds Ra555", [&] { Type(search, QStringLiteral("a5")); }, 120},
      {"clearing changes nothing",
       [&] {
         QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(search, Qt::Key_Delete);
       },
       120},
      {"Cyrillic in mixed case", [&] { Type(search, QStringLiteral("яЩ")); }, 30},
      {"a further letter moves on", [&] { Type(search, QStringLiteral("Е")); }, 170},
      {"no match changes nothing", [&] { Type(search, QStringLiteral("x")); }, 170},
      {"Cyrillic look-alikes of Latin letters match nothing",
       [&] {
         QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
         Type(search, QStringLiteral("РА"));
       },
       170},
      {"a text inside an identifier matches nothing",
       [&] {
         QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
         Type(search, QStringLiteral("555"));
       },
       170},
  };
  for (const Step& step : steps) {
    step.act();
    QVERIFY2(f.CurrentRow() == step.row, step.name);
    QVERIFY2(f.TopRow() == step.row, step.name);
    QVERIFY2(f.grid->currentIndex().column() == 1, step.name);
    QVERIFY2(f.form->PanelText(Panel::CurrentRow) == QStringLiteral("Тек. строка: %1").arg(step.row + 1), step.name);
  }
  QCOMPARE(search->text(), QStringLiteral("555"));
}

void TableBehaviourTest::aMatchNearTheEndStillGoesToTheTop() {
  OpenForm f(Records());
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  QVERIFY(f.grid->viewport()->height() > 10 * f.grid->rowHeight(0));  // more than the two last rows fit
  f.form->SPIEdit->setFocus();
  Type(f.form->SPIEdit, QStringLiteral("zz"));
  QCOMPARE(f.CurrentRow(), 199);
  QCOMPARE(f.TopRow(), 199);
  QCOMPARE(f.grid->rowAt(f.grid->rowHeight(0)) + 1, 200);
  QCOMPARE(f.grid->rowAt(2 * f.grid->rowHeight(0) + 1), -1);  // nothing below the last row

  // The place holds when the window changes its size.
  f.form->resize(900, 500);
  QCOMPARE(f.TopRow(), 199);
  // The last row can be the top one too, and the table can still scroll back to its start.
  f.form->SetTopRow(200);
  QCOMPARE(f.TopRow(), 200);
  f.form->SetTopRow(1);
  QCOMPARE(f.TopRow(), 1);
}

void TableBehaviourTest::rightClickCopiesTheCellUnderThePointer() {
  OpenForm f(Records());
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  f.grid->setCurrentIndex(f.Index(1, 0));

  QTest::mouseClick(f.grid->viewport(), Qt::RightButton, {}, f.CellMiddle(3, 3));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Имя 3"));
  QTest::mouseClick(f.grid->viewport(), Qt::RightButton, {}, f.CellMiddle(2, 2));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("RA123456785RU"));
  QTest::mouseClick(f.header->viewport(), Qt::RightButton, {}, f.HeaderMiddle(2));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ШПИ"));
  QTest::mouseClick(f.grid->viewport(), Qt::RightButton, {}, f.CellMiddle(6, 2));
  QCOMPARE(QGuiApplication::clipboard()->text(), QString());

  QCOMPARE(f.grid->currentIndex(), f.Index(1, 0));
  QCOMPARE(f.form->PanelText(Panel::CurrentRow), QStringLiteral("Тек. строка: 2"));
  QVERIFY(!f.EditorOpen());
}

void TableBehaviourTest::rightClickOnNoCellCopiesNothing() {
  OpenForm f(Records(3));
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  const QString untouched = QStringLiteral("left as it was");
  QGuiApplication::clipboard()->setText(untouched);

  const int last = f.form->model().columnCount() - 1;
  const int right = f.header->sectionViewportPosition(last) + f.header->sectionSize(last) + 10;
  QVERIFY(right < f.grid->viewport()->width());
  const QPoint belowLastRow(f.CellMiddle(3, 0).x(), f.grid->visualRect(f.Index(3, 0)).bottom() + 20);
  QVERIFY(belowLastRow.y() < f.grid->viewport()->height());

  QTest::mouseClick(f.grid->viewport(), Qt::RightButton, {}, belowLastRow);
  QTest::mouseClick(f.grid->viewport(), Qt::RightButton, {}, QPoint(right, f.CellMiddle(1, 0).y()));
  QTest::mouseClick(f.header->viewport(), Qt::RightButton, {}, QPoint(right, f.header->height() / 2));
  QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, f.CellMiddle(1, 0),
                             f.grid->viewport()->mapToGlobal(f.CellMiddle(1, 0)));
  QCoreApplication::sendEvent(f.grid->viewport(), &keyboard);

  QCOMPARE(QGuiApplication::clipboard()->text(), untouched);
}

void TableBehaviourTest::typingAndEnterCommitAndMarkTheFileChanged() {
  OpenForm f(Records());
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  QVERIFY(!f.form->SpeedButton1->isEnabled());
  QCOMPARE(f.form->PanelText(Panel::Changed), QString());
  f.grid->setFocus();
  f.grid->setCurrentIndex(f.Index(4, 3));

  // Typing on the current cell opens the editor with the typed text; every change marks at once.
  Type(f.grid, QStringLiteral("Ё"));
  QVERIFY(f.EditorOpen());
  QCOMPARE(f.Editor()->text(), QStringLiteral("Ё"));
  QCOMPARE(f.form->PanelText(Panel::Changed), QStringLiteral("Изменен"));
  QVERIFY(f.form->SpeedButton1->isEnabled());
  Type(f.Editor(), QStringLiteral("ж"));
  QCOMPARE(f.Cell(3, 4), QStringLiteral("Ёж"));  // the cell follows the editor as it is typed in
  QTest::keyClick(f.Editor(), Qt::Key_Return);
  QTRY_VERIFY(!f.EditorOpen());
  QCOMPARE(f.Cell(3, 4), QStringLiteral("Ёж"));

  // F2 and Enter open the editor on the current cell too.
  f.grid->setFocus();
  QTest::keyClick(f.grid, Qt::Key_F2);
  QVERIFY(f.EditorOpen());
  QCOMPARE(f.Editor()->text(), QStringLiteral("Ёж"));
  QTest::keyClick(f.Editor(), Qt::Key_End);
  Type(f.Editor(), QStringLiteral("ик"));
  QTest::keyClick(f.Editor(), Qt::Key_Return);
  QTRY_COMPARE(f.Cell(3, 4), QStringLiteral("Ёжик"));
  f.grid->setFocus();
  QTest::keyClick(f.grid, Qt::Key_Return);
  QVERIFY(f.EditorOpen());
}

void TableBehaviourTest::editorRefusesSeparatorsLineBreaksAndNul() {
  OpenForm f(Records());
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  f.grid->setFocus();
  f.grid->setCurrentIndex(f.Index(1, 3));
  QTest::keyClick(f.grid, Qt::Key_F2);
  QLineEdit* editor = f.Editor();
  QVERIFY(editor != nullptr);
  QTest::keyClick(editor, Qt::Key_End);

  QTest::keyClick(editor, '|');
  QCOMPARE(editor->text(), QStringLiteral("Имя 1"));
  QVERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), QStringLiteral("Символы |, перевод строки и NUL в ячейке недопустимы"));

  QGuiApplication::clipboard()->setText(QStringLiteral("a|b\r\nc\nd\re"));
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(editor->text(), QStringLiteral("Имя 1abcde"));
  QCOMPARE(editor->cursorPosition(), editor->text().size());
  editor->insert(QStringLiteral("f") + QChar(u'\0') + QStringLiteral("g"));
  QCOMPARE(editor->text(), QStringLiteral("Имя 1abcdefg"));
  Type(editor, QStringLiteral("h"));
  QCOMPARE(editor->text(), QStringLiteral("Имя 1abcdefgh"));

  QTest::keyClick(editor, Qt::Key_Return);
  QTRY_COMPARE(f.Cell(3, 1), QStringLiteral("Имя 1abcdefgh"));
}

void TableBehaviourTest::escapeRestoresTheCellButStillMarks() {
  OpenForm f(Records());
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  f.grid->setFocus();
  f.grid->setCurrentIndex(f.Index(2, 2));
  QTest::keyClick(f.grid, Qt::Key_F2);
  QVERIFY(f.EditorOpen());
  QTest::keyClick(f.Editor(), Qt::Key_Escape);
  QTRY_VERIFY(!f.EditorOpen());
  QCOMPARE(f.Cell(2, 2), QStringLiteral("RA123456785RU"));
  QCOMPARE(f.form->PanelText(Panel::Changed), QStringLiteral("Изменен"));
  QVERIFY(f.form->SpeedButton1->isEnabled());

  Type(f.grid, QStringLiteral("Z"));
  QCOMPARE(f.Editor()->text(), QStringLiteral("Z"));
  QTest::keyClick(f.Editor(), Qt::Key_Escape);
  QTRY_VERIFY(!f.EditorOpen());
  QCOMPARE(f.Cell(2, 2), QStringLiteral("RA123456785RU"));
}

void TableBehaviourTest::openingAndClosingTheEditorMarksEvenWithoutChange() {
  OpenForm f(Records());
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  f.grid->setCurrentIndex(f.Index(3, 1));

  // A click on the current cell opens its editor at once; a click on another cell closes it.
  QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, f.CellMiddle(3, 1));
  QVERIFY(f.EditorOpen());
  QCOMPARE(f.form->PanelText(Panel::Changed), QString());
  QVERIFY(!f.form->SpeedButton1->isEnabled());
  QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, f.CellMiddle(5, 1));
  QTRY_VERIFY(!f.EditorOpen());
  QCOMPARE(f.CurrentRow(), 5);
  QCOMPARE(f.Cell(1, 3), QStringLiteral("вид 3"));
  QCOMPARE(f.form->PanelText(Panel::Changed), QStringLiteral("Изменен"));
  QVERIFY(f.form->SpeedButton1->isEnabled());
}

void TableBehaviourTest::typingRightAfterAClickOnTheCurrentCellReplacesItsText() {
  OpenForm f(Records());
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  f.grid->setCurrentIndex(f.Index(3, 1));
  f.form->SPIEdit->setFocus();
  QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, f.CellMiddle(3, 1));
  Type(f.grid->viewport()->findChild<QLineEdit*>(), QStringLiteral("Ы2"));
  QCOMPARE(f.Cell(1, 3), QStringLiteral("Ы2"));
  QVERIFY(f.form->SpeedButton1->isEnabled());
}

void TableBehaviourTest::aRightClickOrAHeaderClickClosesTheEditorFirst() {
  OpenForm f(Records());
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  f.grid->setFocus();
  f.grid->setCurrentIndex(f.Index(4, 3));
  Type(f.grid, QStringLiteral("Ж"));
  QVERIFY(f.EditorOpen());
  QTest::mouseClick(f.grid->viewport(), Qt::RightButton, {}, f.CellMiddle(2, 2));
  QTRY_VERIFY(!f.EditorOpen());
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("RA123456785RU"));
  QCOMPARE(f.Cell(3, 4), QStringLiteral("Ж"));
  QCOMPARE(f.grid->currentIndex(), f.Index(4, 3));

  // The sort works on the edited text: "Я" sorts after every "Имя ...".
  f.grid->setFocus();
  Type(f.grid, QStringLiteral("Я"));
  QVERIFY(f.EditorOpen());
  QTest::mouseClick(f.header->viewport(), Qt::LeftButton, {}, f.HeaderMiddle(3));
  QTRY_VERIFY(!f.EditorOpen());
  QCOMPARE(f.Cell(3, 200), QStringLiteral("Я"));
  QCOMPARE(f.Cell(3, 4), QStringLiteral("Имя 101"));  // after Имя 1, Имя 10, Имя 100
}

void TableBehaviourTest::ctrlCCopiesTheCurrentCellWhole() {
  // A cell longer than what is shown of it: the view's own copy would take the cut text.
  QStringList lines = Records(3);
  const QString longName = QString(5000, QLatin1Char('x'));
  lines[2] = QStringLiteral("2|вид 2|RA123456785RU|") + longName;
  OpenForm f(lines);
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  f.grid->setFocus();
  f.grid->setCurrentIndex(f.Index(2, 3));

  QTest::keyClick(f.grid, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), longName);
  QVERIFY(!f.EditorOpen());
  QVERIFY(!f.form->SpeedButton1->isEnabled());
  f.grid->setCurrentIndex(f.Index(3, 2));
  QTest::keyClick(f.grid, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("EE123456785RU"));

  // Inside an open editor the key is the editor's: it copies the editor's selection.
  QLineEdit* editor = f.OpenEditor(1, 1);
  QVERIFY(editor != nullptr);
  editor->setSelection(0, 3);  // "вид" of "вид 1"
  QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("вид"));
  QVERIFY(f.EditorOpen());
}

void TableBehaviourTest::ctrlSPressesTheSaveButtonWhenItIsEnabled() {
  OpenForm f(Records(3));
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
  const std::string path = (f.dir.path() + QStringLiteral("/DATA.12F")).toStdString();
  const auto read = [&path] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = read();

  // Disabled: the key does nothing.
  f.grid->setFocus();
  QTest::keyClick(f.grid, Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(read(), before);

  // After an edit the key saves, with the editor still open, as the button would.
  QLineEdit* editor = f.OpenEditor(2, 1);
  QVERIFY(editor != nullptr);
  QTest::keyClicks(editor, QStringLiteral("X1"));
  QVERIFY(f.form->SpeedButton1->isEnabled());
  QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
  const std::string after = read();
  QVERIFY2(after.find("\r\n2|X1|RA123456785RU|") != std::string::npos, after.c_str());
  // Written in the code page, not as the UTF-8 it was read in.
  QVERIFY(after.rfind("\xB9|", 0) == 0);
  QVERIFY(f.EditorOpen());
}

QTEST_MAIN(TableBehaviourTest)
#include "table_behaviour_test.moc"
