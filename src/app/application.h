#pragma once

#include <QApplication>
#include <QTranslator>

namespace rpo {

class Dialogs;

// The application object: an error that escapes an event handler is shown by the default error
// display, and the event loop goes on. The toolkit's own texts (the buttons of the message boxes, the
// editor's menu) are in Russian, as the program's are, whatever the user's locale.
class Application final : public QApplication {
 public:
  Application(int& argc, char** argv, Dialogs& dialogs);
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  Dialogs& dialogs_;
  QTranslator translator_;
};

}  // namespace rpo
