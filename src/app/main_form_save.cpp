// The handlers of the save button and of the window's close.
#include <QCloseEvent>
#include <QTimer>
#include <QToolButton>

#include "app/main_form.h"
#include "platform/exception.h"

namespace rpo {

namespace {

// How often a running packing is looked at, so that a failed one is reported soon after it ends.
constexpr int kPackingPollMs = 200;

}  // namespace

void TMainForm::ConnectSaveHandlers() {
  saving_ = std::make_unique<Saving>(platform_, *this, state_, table_);
  packingTimer_ = new QTimer(this);
  packingTimer_->setInterval(kPackingPollMs);
  connect(packingTimer_, &QTimer::timeout, this, [this] {
    saving_->PollPacking();
    WatchPacking();
  });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TMainForm::SpeedButton1Click() {
  // An exception must not unwind through Qt's signal delivery: it is shown here, as the default error
  // display would show it.
  try {
    saving_->SaveFile();
  } catch (const Exception& error) {
    ShowError(error.Message());
  }
  WatchPacking();
}

void TMainForm::FormCloseQuery(bool& CanClose) {
  CanClose = saving_->FormCloseQuery();
  WatchPacking();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  bool CanClose = true;
  FormCloseQuery(CanClose);
  if (CanClose) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TMainForm::WatchPacking() {
  if (!saving_->PackingPending()) {
    packingTimer_->stop();
  } else if (!packingTimer_->isActive()) {
    packingTimer_->start();
  }
}

}  // namespace rpo
