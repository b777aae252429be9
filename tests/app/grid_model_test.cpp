// The grid's model shows a bounded start of a long cell and hands the editor the whole of it.
#include "app/grid_model.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include "app/qt_text.h"
#include "table/record_file.h"
#include "table/record_table.h"

class GridModelTest : public QObject {
  Q_OBJECT

 private slots:
  void longCellsAreShownCutAndEditedWhole();
};

// The header's second field and the record's second field are both 100,000 characters long. The
// shown text keeps the first 4096 and adds an ellipsis, while EditRole returns all of them.
void GridModelTest::longCellsAreShownCutAndEditedWhole() {
  const QString longText(100'000, QLatin1Char('x'));
  rpo::RecordTable table;
  // The header record gives the column titles and is not a row, so model row 0 is the record
  // 1|…|z.
  table.Fill(rpo::RecordFile::Cut(rpo::FromQString(QStringLiteral("h|") + longText + QStringLiteral("|c\r\n1|") +
                                                   longText + QStringLiteral("|z"))));
  rpo::GridModel model(table);
  // The tester checks the model's invariants and reports a breach as a test failure.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

  const QString shown = QString(4096, QLatin1Char('x')) + QChar(0x2026);
  QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), shown);
  QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), shown);
  QCOMPARE(model.data(model.index(0, 1), Qt::EditRole).toString(), longText);
  QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("1"));
  QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("c"));
}

QTEST_MAIN(GridModelTest)
#include "grid_model_test.moc"
