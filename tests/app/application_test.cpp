// An error that escapes an event handler reaches the default error display and the loop goes on.
#include "app/application.h"

#include <QEvent>
#include <QTest>

#include "platform/exception.h"
#include "scripted_dialogs.h"

namespace {

class Throwing final : public QObject {
 public:
  bool event(QEvent* e) override {
    // Only User events throw; every other event takes QObject's usual path.
    if (e->type() == QEvent::User) throw rpo::Exception(u"Cannot open clipboard: занято");
    return QObject::event(e);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform lets the application start without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  rpo::test::ScriptedDialogs dialogs;
  rpo::Application app(argc, argv, dialogs);
  Throwing target;
  QEvent first(QEvent::User);
  rpo::Application::sendEvent(&target, &first);
  // A second event after the first throw shows that events are still delivered.
  QEvent second(QEvent::User);
  rpo::Application::sendEvent(&target, &second);
  // The display ends each message with a period.
  const QStringList expected{QStringLiteral("Cannot open clipboard: занято."),
                             QStringLiteral("Cannot open clipboard: занято.")};
  if (dialogs.errors != expected) {
    qCritical("unexpected error display: %s", qPrintable(dialogs.errors.join(QStringLiteral(" / "))));
    return 1;
  }
  return 0;
}
