#include "app/application.h"

#include <QLibraryInfo>
#include <exception>

#include "app/dialogs.h"
#include "platform/exception.h"

namespace rpo {

Application::Application(int& argc, char** argv, Dialogs& dialogs) : QApplication(argc, argv), dialogs_(dialogs) {
  // Without the translation the toolkit speaks English; the program still works.
  if (translator_.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(&translator_);
  }
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const Exception& error) {
    dialogs_.Error(activeWindow(), error.Message());
  } catch (const std::exception& error) {
    dialogs_.Error(activeWindow(), FromUtf8(error.what()));
  } catch (...) {
    dialogs_.Error(activeWindow(), Text());
  }
  return false;
}

}  // namespace rpo
