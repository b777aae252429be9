// The Windows program's entry: the start-up in the window's creation, then the message loop. Exits
// with 0 whatever happened; an error that escapes everything else is shown by the default error display.
#include <exception>
#include <vector>

#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "platform/user_side.h"
#include "winapp/dialogs.h"
#include "winapp/main_window.h"
#include "winapp/win.h"

namespace {

// Every argument of the command line after the program's name, as the system splits them.
std::vector<rpo::Text> ProgramArguments() {
  std::vector<rpo::Text> args;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) return args;
  for (int i = 1; i < argc; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  LocalFree(argv);
  return args;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*hInstance*/, HINSTANCE /*hPrevInstance*/, PWSTR /*lpCmdLine*/, int nShowCmd) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  try {
    const auto platform = rpo::CreateSystemPlatform();
    rpo::winapp::MainWindow MainForm(*platform);
    if (!MainForm.Create()) {
      rpo::winapp::ShowError(nullptr, rpo::ErrorDisplayText(u"Cannot create the window"));
      return 0;
    }
    if (!MainForm.FormCreate(ProgramArguments())) return 0;
    MainForm.Show(nShowCmd);
    MainForm.RunMessageLoop();
  } catch (const rpo::Exception& error) {
    rpo::winapp::ShowError(nullptr, rpo::ErrorDisplayText(error.Message()));
  } catch (const std::exception& error) {
    rpo::winapp::ShowError(nullptr, rpo::ErrorDisplayText(rpo::FromUtf8(error.what())));
  }
  return 0;
}
