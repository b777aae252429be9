#include "app/main_window.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/grid_model.h"
#include "app/qt_text.h"
#include "platform/platform.h"
#include "scripted_dialogs.h"
#include "support/delegating_platform.h"

namespace {

// The program as if it lay in a folder of its own with the archiver beside it.
class ProgramBesideArchiver : public rpo::test::DelegatingPlatform {
 public:
  ProgramBesideArchiver() {
    QDir().mkpath(folder_);
    std::ofstream(QString(folder_ + QStringLiteral("/7zz")).toStdString()) << "";
  }
  rpo::Text ProgramPath() override { return rpo::FromQString(folder_ + QStringLiteral("/rpoview")); }
  // The working folders of windows that are destroyed without being closed go with the test.
  rpo::Text TempSetting() override { return rpo::FromQString(temp_.path()); }

 private:
  QString folder_ = QDir::tempPath() + QStringLiteral("/rpoview-form-test");
  QTemporaryDir temp_;
};

}  // namespace

using rpo::Panel;
using rpo::QtMainWindow;

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<rpo::Platform> platform_ = std::make_unique<ProgramBesideArchiver>();

 private slots:
  void designedLayoutWhenTheStartupStopsOnAnError();
  void sampleOpens();
  void resizingMovesOnlyTheTable();
  void startupRoadsShowTheirMessagesAndEnd();
  void searchBoxHasTheFocusWhenTheWindowOpens();
  void windowIsSizedToTheColumnsAndCentred();
  void aNarrowTableStillShowsTheChangedMark();
  void statusPanelsKeepTheirWidthsAndAreClipped_data();
  void statusPanelsKeepTheirWidthsAndAreClipped();
};

void MainWindowTest::designedLayoutWhenTheStartupStopsOnAnError() {
  const QString dir = QDir::tempPath() + QStringLiteral("/rpoview-form-test");
  QDir().mkpath(dir);
  const QString bad = dir + QStringLiteral("/bad.12F");
  {
    std::ofstream out(bad.toStdString(), std::ios::binary);
    out << "\xEF\xBB\xBF\xC0\xAF";
  }
  rpo::test::ScriptedDialogs dialogs;
  QtMainWindow form(*platform_, dialogs);
  QVERIFY(form.FormCreate({rpo::FromQString(bad)}));
  QCOMPARE(
      dialogs.errors,
      QStringList{QStringLiteral("No mapping for the Unicode character exists in the target multi-byte code page.")});
  QCOMPARE(form.size(), QSize(759, 405));
  QCOMPARE(form.StringGrid1->geometry(), QRect(0, 22, 751, 363));
  QCOMPARE(form.model().columnCount(), 1);
  QCOMPARE(form.model().rowCount(), 1);
  QCOMPARE(form.StringGrid1->columnWidth(0), 11);
  for (auto panel : {Panel::RowCount, Panel::CurrentRow, Panel::FileType, Panel::Changed, Panel::Sorting}) {
    QVERIFY(form.PanelText(panel).isEmpty());
  }
  QVERIFY(!form.SpeedButton1->isEnabled());
  QVERIFY(form.SpeedButton2->isHidden());
  QVERIFY(form.windowTitle().startsWith(QStringLiteral("Просмотровщик файлов РПО ")));
  // The program's icon: the red handle of the magnifier at its lower right, the table's blue top.
  const QImage icon = form.windowIcon().pixmap(64, 64).toImage();
  QCOMPARE(icon.pixelColor(56, 54), QColor(0xc0, 0x39, 0x2b));
  QCOMPARE(icon.pixelColor(27, 11), QColor(0x2f, 0x5d, 0x8a));
}

void MainWindowTest::sampleOpens() {
  const QString sample = QStringLiteral(RPOVIEW_SOURCE_DIR "/examples/DEMO.12F");
  rpo::test::ScriptedDialogs dialogs;
  QtMainWindow form(*platform_, dialogs);
  QAbstractItemModelTester tester(&form.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  QVERIFY(form.FormCreate({rpo::FromQString(sample)}));
  QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
  QCOMPARE(form.windowTitle(), QStringLiteral("Просмотровщик файлов РПО ") + rpo::ToQString(platform_->FileVersion()) +
                                   QLatin1Char(' ') + sample);
  QVERIFY(form.model().columnCount() >= 15);
  QCOMPARE(form.model().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("ШПИ"));
  const auto& table = form.form().table();
  for (int c = 0; c < table.ColCount(); ++c) QCOMPARE(form.StringGrid1->columnWidth(c), table.ColWidth(c) + 1);
  QCOMPARE(form.PanelText(Panel::RowCount), QStringLiteral("Всего строк: %1").arg(table.RowCount()));
  QCOMPARE(form.PanelText(Panel::CurrentRow), QStringLiteral("Тек. строка: 2"));
  QCOMPARE(form.PanelText(Panel::FileType), QStringLiteral("Тип файла: текст"));
}

void MainWindowTest::resizingMovesOnlyTheTable() {
  rpo::test::ScriptedDialogs dialogs;
  QtMainWindow form(*platform_, dialogs);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.resize(900, 500);
  QCOMPARE(form.StringGrid1->geometry(), QRect(0, 22, 892, 458));
  QCOMPARE(form.SPIEdit->geometry(), QRect(98, 0, 146, 21));
  QCOMPARE(form.SpeedButton1->geometry(), QRect(292, 0, 45, 21));
  QCOMPARE(form.StatusBar1->geometry(), QRect(0, 481, 900, 19));
}

void MainWindowTest::startupRoadsShowTheirMessagesAndEnd() {
  rpo::test::ScriptedDialogs dialogs;
  QtMainWindow form(*platform_, dialogs);
  QVERIFY(!form.FormCreate({u"/no/such", u"file.12F"}));
  QCOMPARE(dialogs.messages, QStringList{QStringLiteral("Файл /no/such file.12F не найден")});
  QVERIFY(dialogs.errors.isEmpty());
  QCOMPARE(form.windowTitle(), QStringLiteral("Просмотровщик файлов РПО ") + rpo::ToQString(platform_->FileVersion()) +
                                   QStringLiteral(" /no/such file.12F"));
}

void MainWindowTest::searchBoxHasTheFocusWhenTheWindowOpens() {
  const QString sample = QStringLiteral(RPOVIEW_SOURCE_DIR "/examples/DEMO.12F");
  rpo::test::ScriptedDialogs dialogs;
  QtMainWindow form(*platform_, dialogs);
  QVERIFY(form.FormCreate({rpo::FromQString(sample)}));
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QCOMPARE(QApplication::focusWidget(), form.SPIEdit);
}

void MainWindowTest::windowIsSizedToTheColumnsAndCentred() {
  // Columns of 593 pixels fit the offscreen screen (800 wide or more) and are wider than the narrowest
  // window. Its top-level windows have a frame, known only once they are shown: the window is placed
  // again by its real outer size then.
  const QString dir = QDir::tempPath() + QStringLiteral("/rpoview-form-test");
  const QString file = dir + QStringLiteral("/wide.12F");
  std::ofstream(file.toStdString(), std::ios::binary) << "a|b|c\r\n" << std::string(60, 'x') << "|1234567890|12345\r\n";
  rpo::test::ScriptedDialogs dialogs;
  QtMainWindow form(*platform_, dialogs);
  QVERIFY(form.FormCreate({rpo::FromQString(file)}));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));

  // Widths 480, 80 and 30 (the last field counts 6 pixels a character).
  const int total = 481 + 81 + 31;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect outer = form.frameGeometry();
  const int frameWidth = outer.width() - form.width();
  const int frameHeight = outer.height() - form.height();
  QVERIFY(frameWidth > 0 && frameHeight > 0);
  QVERIFY(screen.width() >= total + 15);
  QCOMPARE(outer.width(), total + 15);
  QCOMPARE(form.StringGrid1->width(), total);
  QCOMPARE(outer.x(), screen.width() / 2 - (total + 15) / 2);
  QCOMPARE(outer.y(), static_cast<int>(screen.height() / 2 - (405 + frameHeight) / 1.5));
  QCOMPARE(form.height(), 405);
}

void MainWindowTest::aNarrowTableStillShowsTheChangedMark() {
  // A header-only file: one column of 10 pixels. The window's client area is as wide as the status
  // panels up to the changed mark and the last panel's 50 pixels (450); the table widens with the
  // window, as it narrows with the screen.
  const QString file = QDir::tempPath() + QStringLiteral("/rpoview-form-test/header.12F");
  std::ofstream(file.toStdString(), std::ios::binary) << "a\r\n";
  rpo::test::ScriptedDialogs dialogs;
  QtMainWindow form(*platform_, dialogs);
  QVERIFY(form.FormCreate({rpo::FromQString(file)}));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const int frameWidth = form.frameGeometry().width() - form.width();
  QCOMPARE(form.width(), 450);
  QCOMPARE(form.StringGrid1->width(), 11 + (450 + frameWidth - 26));
  QVERIFY(form.SpeedButton1->isVisible());
  QVERIFY(form.SpeedButton1->geometry().right() < form.width() - 1);

  // The user cannot make it narrower either; the table keeps its distance to the right edge.
  const int gap = form.width() - form.StringGrid1->geometry().right();
  form.resize(120, 300);
  QCOMPARE(form.width(), 450);
  QCOMPARE(form.width() - form.StringGrid1->geometry().right(), gap);

  // The changed mark, centred in panel 3, is whole and clear of the size grip.
  form.SetPanel(Panel::Changed, u"Изменен");
  const auto panels = form.StatusBar1->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  QCOMPARE(panels.size(), 5);
  const QLabel* mark = panels[3];
  QCOMPARE(mark->text(), QStringLiteral("Изменен"));
  QVERIFY(mark->isVisible());
  QVERIFY(mark->geometry().right() < form.width());
  QVERIFY(mark->fontMetrics().horizontalAdvance(mark->text()) <= mark->contentsRect().width());
  auto* grip = form.StatusBar1->findChild<QSizeGrip*>();
  QVERIFY(grip != nullptr);
  QVERIFY(grip->geometry().left() > mark->geometry().right());
}

void MainWindowTest::statusPanelsKeepTheirWidthsAndAreClipped_data() {
  QTest::addColumn<int>("windowWidth");
  QTest::newRow("designed width") << 759;
  QTest::newRow("wide") << 1200;
  QTest::newRow("the narrowest window") << 450;
}

void MainWindowTest::statusPanelsKeepTheirWidthsAndAreClipped() {
  QFETCH(int, windowWidth);
  rpo::test::ScriptedDialogs dialogs;
  QtMainWindow form(*platform_, dialogs);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.resize(windowWidth, 405);
  QCOMPARE(form.StatusBar1->geometry(), QRect(0, 386, windowWidth, 19));

  const auto panels = form.StatusBar1->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  QCOMPARE(panels.size(), 5);
  // From the left: 120, 120, 110, 50, and the last one 50 or the rest of the bar; two pixels between.
  const int starts[] = {0, 120, 240, 350, 400};
  const int widths[] = {120, 120, 110, 50, std::max(50, windowWidth - 400)};
  for (int i = 0; i < 5; ++i) {
    const QRect r = panels[i]->geometry();
    QCOMPARE(r.left(), starts[i]);
    QCOMPARE(r.width(), widths[i] - 2);
    QVERIFY(panels[i]->isVisible());
    if (i > 0) QVERIFY(panels[i - 1]->geometry().right() < r.left());
  }
  // The size grip at the right end, above the last panel.
  auto* grip = form.StatusBar1->findChild<QSizeGrip*>();
  QVERIFY(grip != nullptr);
  QVERIFY(grip->isVisible());
  QCOMPARE(grip->geometry().right(), windowWidth - 1);
  QCOMPARE(form.StatusBar1->childAt(grip->geometry().center()), grip);
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
