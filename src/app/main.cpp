// The program's entry: the start-up in the window's creation, then the event loop. Always exits with 0.
#include <exception>
#include <vector>

#include "app/application.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "platform/exception.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  rpo::QtDialogs dialogs;
  try {
    rpo::Application app(argc, argv, dialogs);
    const auto platform = rpo::CreateSystemPlatform();
    std::vector<rpo::Text> args;
    const QStringList arguments = rpo::Application::arguments();
    // Index 0, the program name, is skipped; the rest are converted with FromQString.
    for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(rpo::FromQString(arguments[i]));

    rpo::QtMainWindow MainForm(*platform, dialogs);
    // False means start-up ended; the window is never shown and the program returns 0.
    if (!MainForm.FormCreate(args)) return 0;
    MainForm.show();
    rpo::Application::exec();
  } catch (const rpo::Exception& error) {
    // Exceptions reach here after the try block's objects are gone, so the box has no owner.
    dialogs.Error(nullptr, error.Message());
  } catch (const std::exception& error) {
    dialogs.Error(nullptr, rpo::FromUtf8(error.what()));
  } catch (...) {
    // An unknown exception reports an empty text, which Error passes through ErrorDisplayText.
    dialogs.Error(nullptr, rpo::Text());
  }
  return 0;
}
