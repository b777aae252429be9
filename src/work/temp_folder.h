#pragma once

#include "platform/text.h"

namespace rpo {

class Platform;

// The user's Temp folder: the configured setting with its first "%NAME%" reference expanded (a
// further one stays as written), created when missing (one level only). No separator is added or
// removed. Throws Exception "Cannot create <path> directory." when it neither exists nor can be made.
Text GetTempFolder(Platform& platform);

}  // namespace rpo
