// The program's entry: the start-up in the window's creation, then the event loop. Exits with 0, but
// with 1 where there is no display to show the window on.
#include <exception>
#include <vector>

#include "app/application.h"
#include "app/dialogs.h"
#include "app/entry.h"
#include "app/main_window.h"
#include "platform/exception.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  // Every argument belongs to the path. The toolkit gets the program's name alone, so that none of them
  // is taken for one of its own options (-reverse, -platform, -style ...).
  const std::vector<rpo::Text> args = rpo::ProgramArguments(argc, argv);
  if (!rpo::DisplayConfigured()) {
    rpo::ReportNoDisplay();
    return 1;
  }
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};

  rpo::QtDialogs dialogs;
  try {
    rpo::NoDisplayGuard guard;
    rpo::Application app(toolkitArgc, toolkitArgv, dialogs);
    guard.Release();
    const auto platform = rpo::CreateSystemPlatform();

    rpo::QtMainWindow MainForm(*platform, dialogs);
    if (!MainForm.FormCreate(args)) return 0;
    MainForm.show();
    rpo::Application::exec();
  } catch (const rpo::Exception& error) {
    dialogs.Error(nullptr, error.Message());
  } catch (const std::exception& error) {
    dialogs.Error(nullptr, rpo::FromUtf8(error.what()));
  } catch (...) {
    dialogs.Error(nullptr, rpo::Text());
  }
  return 0;
}
