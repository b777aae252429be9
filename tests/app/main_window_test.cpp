#include "app/main_window.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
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

 private:
  QString folder_ = QDir::tempPath() + QStringLiteral("/rpoview-form-test");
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
  // Three narrow columns fit any screen: the window is exactly as wide as they are, plus 15.
  const QString dir = QDir::tempPath() + QStringLiteral("/rpoview-form-test");
  const QString file = dir + QStringLiteral("/narrow.12F");
  std::ofstream(file.toStdString(), std::ios::binary) << "a|b|c\r\n1|22|333\r\n";
  rpo::test::ScriptedDialogs dialogs;
  QtMainWindow form(*platform_, dialogs);
  QVERIFY(form.FormCreate({rpo::FromQString(file)}));
  // Widths 15, 16 and 18 (the last field counts 6 pixels a character).
  const int total = 16 + 17 + 19;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QCOMPARE(form.width(), total + 15);
  QCOMPARE(form.StringGrid1->width(), total);
  QCOMPARE(form.x(), screen.width() / 2 - (total + 15) / 2);
  QCOMPARE(form.y(), static_cast<int>(screen.height() / 2 - form.frameGeometry().height() / 1.5));
  QCOMPARE(form.height(), 405);
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
