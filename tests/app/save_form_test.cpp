// The window's save button and close, wired to the save and the close decision.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/main_window.h"
#include "app/qt_text.h"
#include "scripted_dialogs.h"
#include "support/delegating_platform.h"

namespace {

// The program as if it lay in a folder of its own with the archiver beside it.
class ProgramInFolder : public rpo::test::DelegatingPlatform {
 public:
  // Reports the program's path as inside `folder` and creates an empty file named 7zz there;
  // opening the file for writing is what creates it.
  explicit ProgramInFolder(QString folder) : folder_(std::move(folder)) {
    QFile archiver(folder_ + QStringLiteral("/7zz"));
    archiver.open(QIODevice::WriteOnly);
  }
  rpo::Text ProgramPath() override { return rpo::FromQString(folder_ + QStringLiteral("/rpoview")); }

 private:
  QString folder_;
};

// A file that cannot be opened reads as an empty array, so a missing file compares unequal to any
// non-empty sample.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// The sample with the third field of its first record replaced, as the save must write it.
QByteArray WithFirstIdentifier(const QByteArray& sample, const QByteArray& identifier) {
  // Split on '\n' alone, each line but the last keeps its '\r', so the join restores the bytes.
  // lines[1] is the first record after the header, and fields[2] is its third field.
  QList<QByteArray> lines = sample.split('\n');
  QList<QByteArray> fields = lines[1].split('|');
  fields[2] = identifier;
  lines[1] = fields.join('|');
  return lines.join('\n');
}

}  // namespace

using rpo::QtMainWindow;

class SaveFormTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test function and before each data row. Each run gets a fresh temporary
  // folder with program, source and temp below it, a new copy of the sample and emptied dialog
  // records.
  void init();
  void theSaveButtonWritesTheSourceAndStaysEnabled();
  void aWorkingCopyThatCannotBeWrittenGoesToTheErrorDisplay();
  void closing_data();
  void closing();
#if defined(RPOVIEW_STANDIN) && defined(RPOVIEW_7ZZ)
  void aFailedPackingIsFoundByTheTimerAndEnablesTheSaveButton();
#endif

 private:
  // Opens a copy of the sample the way the program starts, then makes an edit.
  void OpenSampleAndEdit(QtMainWindow& form);

  // Replacing the pointer in init destroys the previous QTemporaryDir, which removes its folder.
  std::unique_ptr<QTemporaryDir> temp_;
  std::unique_ptr<rpo::Platform> platform_;
  rpo::test::ScriptedDialogs dialogs_;
  QString source_;
  QByteArray sample_;
};

void SaveFormTest::init() {
  temp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(temp_->isValid());
  QDir(temp_->path()).mkpath(QStringLiteral("program"));
  QDir(temp_->path()).mkpath(QStringLiteral("source"));
  QDir(temp_->path()).mkpath(QStringLiteral("temp"));
  // The working folder goes below our own Temp folder.
  qputenv("TMPDIR", (temp_->path() + QStringLiteral("/temp")).toUtf8());
  platform_ = std::make_unique<ProgramInFolder>(temp_->path() + QStringLiteral("/program"));
  // The dialogs are a member shared by every test, so the questions, answers and errors they
  // recorded are reset here.
  dialogs_ = rpo::test::ScriptedDialogs();
  source_ = temp_->path() + QStringLiteral("/source/DEMO.12F");
  QVERIFY(QFile::copy(QStringLiteral(RPOVIEW_SOURCE_DIR "/examples/DEMO.12F"), source_));
  sample_ = ReadAll(source_);
}

// A failing check here returns from this helper only, and the calling test goes on. The edit
// writes column 2 of row 1, the field that WithFirstIdentifier replaces, and it enables the save
// button.
void SaveFormTest::OpenSampleAndEdit(QtMainWindow& form) {
  QVERIFY(form.FormCreate({rpo::FromQString(source_)}));
  QVERIFY2(dialogs_.errors.isEmpty(), qPrintable(dialogs_.errors.join('\n')));
  QVERIFY(QFile::exists(rpo::ToQString(form.form().state().WorkFile)));
  form.show();
  form.form().StringGrid1SetEditText(2, 1, u"RA000000001RU");
  QVERIFY(form.SpeedButton1->isEnabled());
  QVERIFY(QTest::qWaitForWindowExposed(&form));
}

void SaveFormTest::theSaveButtonWritesTheSourceAndStaysEnabled() {
  QtMainWindow form(*platform_, dialogs_);
  OpenSampleAndEdit(form);

  // For a plain file the save finishes within the click, so the source is compared at once.
  QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);

  QCOMPARE(ReadAll(source_), WithFirstIdentifier(sample_, "RA000000001RU"));
  QVERIFY(form.SpeedButton1->isEnabled());
  QVERIFY(dialogs_.messages.isEmpty());
}

void SaveFormTest::aWorkingCopyThatCannotBeWrittenGoesToTheErrorDisplay() {
  QtMainWindow form(*platform_, dialogs_);
  OpenSampleAndEdit(form);
  // Without its working folder the working copy cannot be written. One error naming that file is
  // expected, the source keeps its bytes and the button stays enabled.
  QVERIFY(QDir(rpo::ToQString(form.form().state().WorkDir)).removeRecursively());

  QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);

  QCOMPARE(dialogs_.errors.size(), 1);
  QVERIFY2(dialogs_.errors[0].contains(rpo::ToQString(form.form().state().WorkFile)), qPrintable(dialogs_.errors[0]));
  QCOMPARE(ReadAll(source_), sample_);
  QVERIFY(form.SpeedButton1->isEnabled());
}

// Only an enabled save button leads to the question. An answer of -1 scripts no answer and expects
// no question, and each question comes with one pause of 1000 ms.
void SaveFormTest::closing_data() {
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<int>("answer");  // -1: no question
  QTest::addColumn<bool>("closes");
  QTest::addColumn<bool>("saved");
  QTest::addColumn<int>("pauses");
  QTest::newRow("disabled") << false << -1 << true << false << 0;
  QTest::newRow("Yes") << true << static_cast<int>(rpo::Answer::Yes) << true << true << 1;
  QTest::newRow("No") << true << static_cast<int>(rpo::Answer::No) << true << false << 1;
  QTest::newRow("Cancel") << true << static_cast<int>(rpo::Answer::Cancel) << false << false << 1;
}

void SaveFormTest::closing() {
  QFETCH(bool, enabled);
  QFETCH(int, answer);
  QFETCH(bool, closes);
  QFETCH(bool, saved);
  QFETCH(int, pauses);
  QtMainWindow form(*platform_, dialogs_);
  OpenSampleAndEdit(form);
  form.SpeedButton1->setEnabled(enabled);
  // Ask takes answers from the front of the queue. With none queued it returns Cancel, which keeps
  // the window open.
  if (answer >= 0) dialogs_.answers = {static_cast<rpo::Answer>(answer)};
  const QString workDir = rpo::ToQString(form.form().state().WorkDir);

  // close returns whether the window actually closed, and the working folder is removed only when
  // it did.
  QCOMPARE(form.close(), closes);

  QCOMPARE(form.isVisible(), !closes);
  QCOMPARE(dialogs_.questions,
           answer >= 0 ? QStringList{QStringLiteral("Внемание!|Файл изменен. Сохранить изменения?")} : QStringList{});
  QCOMPARE(static_cast<int>(dialogs_.pauses.size()), pauses);
  for (const auto pause : dialogs_.pauses) QCOMPARE(pause.count(), 1000);
  QCOMPARE(QDir(workDir).exists(), !closes);
  QCOMPARE(ReadAll(source_), saved ? WithFirstIdentifier(sample_, "RA000000001RU") : sample_);
  QCOMPARE(form.SpeedButton1->isEnabled(), enabled);
}

#if defined(RPOVIEW_STANDIN) && defined(RPOVIEW_7ZZ)
// Built only when both RPOVIEW_STANDIN and RPOVIEW_7ZZ are defined at build time.
void SaveFormTest::aFailedPackingIsFoundByTheTimerAndEnablesTheSaveButton() {
  // The archiver beside the program is the stand-in: it hands the unpacking to the real 7zz, then
  // fails the packing.
  const QString archiver = temp_->path() + QStringLiteral("/program/7zz");
  QFile::remove(archiver);
  // A link to the program at RPOVIEW_STANDIN takes the place of the empty 7zz.
  QVERIFY(QFile::link(QStringLiteral(RPOVIEW_STANDIN), archiver));
  const QString archive = temp_->path() + QStringLiteral("/source/DEMO.13F");
  QVERIFY(QFile::copy(QStringLiteral(RPOVIEW_SOURCE_DIR "/examples/DEMO.13F"), archive));
  const QByteArray archiveBytes = ReadAll(archive);
  qputenv("STANDIN_REAL", QByteArray(RPOVIEW_7ZZ));
  QtMainWindow form(*platform_, dialogs_);
  QVERIFY(form.FormCreate({rpo::FromQString(archive)}));
  QVERIFY2(dialogs_.errors.isEmpty(), qPrintable(dialogs_.errors.join('\n')));
  QVERIFY(form.form().state().IsArchive);
  form.show();
  form.form().StringGrid1SetEditText(2, 1, u"RA000000001RU");
  // The environment is changed between opening and saving, so the unpacking and the packing see
  // different settings.
  qunsetenv("STANDIN_REAL");
  qputenv("STANDIN_EXIT", "3");

  QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
  // Right after the click the button is disabled and no message has appeared. QTRY_VERIFY keeps
  // processing events until the timer finds the failed packing, up to its default timeout.
  QVERIFY(!form.SpeedButton1->isEnabled());
  QVERIFY(dialogs_.messages.isEmpty());
  QTRY_VERIFY(form.SpeedButton1->isEnabled());
  qunsetenv("STANDIN_EXIT");

  QCOMPARE(dialogs_.messages,
           QStringList{QStringLiteral("Не удалось упаковать файл ") + rpo::ToQString(form.form().state().WorkFile) +
                       QStringLiteral(" в архив ") + archive + QStringLiteral(". Изменения не сохранены.")});
  // The archive keeps its original bytes after the failed packing.
  QCOMPARE(ReadAll(archive), archiveBytes);
}
#endif

// QTEST_MAIN creates a QApplication, which the shown windows need.
QTEST_MAIN(SaveFormTest)
#include "save_form_test.moc"
