#pragma once

#include <QtGlobal>
#include <vector>

#include "platform/text.h"

namespace rpo {

// The command line's arguments after the program's name, as they came: decoded as file names are
// (FromSystemPath), so that a name in another encoding reaches the system again unchanged.
std::vector<Text> ProgramArguments(int argc, char** argv);

// False when the toolkit would need a display and none is set (no DISPLAY, no WAYLAND_DISPLAY).
bool DisplayConfigured();

// While it lives, a toolkit that cannot start (it finds no display it can use) ends the program with
// one line, "rpoview: no display", and exit status 1, instead of aborting with the toolkit's own lines.
// The toolkit's other messages are held back and passed on by Release.
class NoDisplayGuard {
 public:
  NoDisplayGuard();
  ~NoDisplayGuard();
  NoDisplayGuard(const NoDisplayGuard&) = delete;
  NoDisplayGuard& operator=(const NoDisplayGuard&) = delete;
  void Release();

 private:
  QtMessageHandler previous_ = nullptr;
};

// The line of a program that has no display, on standard error.
void ReportNoDisplay();

}  // namespace rpo
