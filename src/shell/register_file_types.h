#pragma once

#include "platform/text.h"

namespace rpo {

class UserSide;

// Registers the record file types .00F to .99F with the system's shell, so that opening such a file
// starts the program at `programPath` with the file. The first failure stops it, shows the message
// and gives false; what was written before stays. One implementation per system, picked by the build.
bool RegisterFileTypes(const Text& programPath, UserSide& user);

}  // namespace rpo
