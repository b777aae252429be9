#pragma once

#include <QApplication>

namespace rpo {

class Dialogs;

// The application object: an error that escapes an event handler is shown by the default error
// display, and the event loop goes on.
class Application final : public QApplication {
 public:
  Application(int& argc, char** argv, Dialogs& dialogs);
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  Dialogs& dialogs_;
};

}  // namespace rpo
