#pragma once

#include "platform/text.h"

namespace rpo {

class RegistryAccess;
class UserSide;

// The Windows registration over any registry access: 100 passes, one per extension .00F to .99F, each
// writing the extension's key and then the three keys of the "RPO-File" class. The first key that
// cannot be opened or value that cannot be written stops it with the message; false then.
bool WriteFileTypeKeys(RegistryAccess& registry, const Text& programPath, UserSide& user);

}  // namespace rpo
