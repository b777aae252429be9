#pragma once

// Pieces of the Windows platform that its tests also reach directly. Wide() and SystemReason() are in
// platform/wide.h, which the window shares.
#include "platform/text.h"
#include "platform/wide.h"

namespace rpo {

// A string value of HKEY_CURRENT_USER\Environment as stored (REG_SZ or REG_EXPAND_SZ, references not
// expanded); empty when the key or the value is missing. Throws Exception for a value of another type.
Text ReadUserEnvironmentString(const Text& name);

// The "FileVersion" string of the file's version resource, in the language and code page of the first
// pair of its translation table; empty when any of it is missing.
Text FileVersionOf(const Text& path);

}  // namespace rpo
