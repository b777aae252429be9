// The registration on the freedesktop desktops (Linux and the like).
#include "shell/register_file_types.h"
#include "shell/xdg_registration.h"

namespace rpo {

bool RegisterFileTypes(const Text& programPath, UserSide& user) {
  return RegisterWithDesktop(XdgFoldersFromEnvironment(), programPath, user);
}

}  // namespace rpo
