#pragma once

#include <string>
#include <string_view>

#include "platform/text.h"

namespace rpo {

// File names where the system takes them as bytes (Linux): a name need not be UTF-8 (a cp1251 name, an
// archive entry named in CP866). UTF-8 decodes as usual; every byte that is not part of well-formed
// UTF-8 becomes a lone surrogate U+DC80..U+DCFF (its byte 0x80..0xFF), and ToSystemPath turns those
// back into their bytes, so that every name makes the trip to the program's text and back unchanged.
// A lone surrogate outside that range (never made here) is written as U+FFFD.
Text FromSystemPath(std::string_view bytes);
std::string ToSystemPath(TextView path);

}  // namespace rpo
