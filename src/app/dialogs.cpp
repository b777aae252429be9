/*
 * Implements the program's modal boxes with Qt message and progress dialogs. Each box is captioned
 * by ApplicationTitle, except that Ask takes its own caption. Message and Error block until Ok is
 * pressed, and Ask maps the pressed button back to an Answer. Wait polls the caller's completion
 * check, first silently and then behind an application-modal progress box whose Cancel ends the
 * wait early. Pause blocks the calling thread without running events.
 */
#include "app/dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include "app/qt_text.h"
#include "form/form_layout.h"

namespace rpo {

QString ApplicationTitle() {
  const QString path = QCoreApplication::applicationFilePath();
  // When Qt cannot tell the path, the fixed name is used; completeBaseName drops only the last
  // suffix, so "rpoview.bin" gives "rpoview".
  return path.isEmpty() ? QStringLiteral("rpoview") : QFileInfo(path).completeBaseName();
}

void QtDialogs::Message(QWidget* owner, const Text& text) {
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), ToQString(text), QMessageBox::Ok, owner);
  box.exec();
}

Answer QtDialogs::Ask(QWidget* owner, const Text& text, const Text& caption, Buttons buttons) {
  const bool withCancel = buttons == Buttons::YesNoCancel;
  QMessageBox box(
      QMessageBox::NoIcon, ToQString(caption), ToQString(text),
      withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Yes | QMessageBox::No,
      owner);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    // Escape or closing the box returns the escape button's code; without Cancel any other result
    // reads as No.
    default:
      return withCancel ? Answer::Cancel : Answer::No;
  }
}

void QtDialogs::Error(QWidget* owner, const Text& text) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ToQString(ErrorDisplayText(text)), QMessageBox::Ok, owner);
  box.exec();
}

bool QtDialogs::Wait(QWidget* owner, const Text& notice, const std::function<bool()>& finished) {
  // A short wait shows nothing; a long one shows the notice with Cancel.
  QElapsedTimer timer;
  timer.start();
  // The first stretch polls every 5 ms without running events, so a quick finish never flashes the
  // box.
  while (timer.elapsed() < kWaitNoticeDelay.count()) {
    if (finished()) return true;
    QThread::msleep(5);
  }
  QProgressDialog dialog(ToQString(notice), ToQString(kWaitCancelButton), 0, 0, owner);
  dialog.setWindowTitle(ApplicationTitle());
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setMinimumDuration(0);
  dialog.show();
  while (!finished()) {
    // Events run for up to 20 ms a round so the box paints and its Cancel can be pressed; finished
    // is checked first in each round.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (dialog.wasCanceled()) return false;
    QThread::msleep(5);
  }
  return true;
}

void QtDialogs::Pause(std::chrono::milliseconds duration) {
  QThread::msleep(static_cast<unsigned long>(duration.count()));
}

}  // namespace rpo
