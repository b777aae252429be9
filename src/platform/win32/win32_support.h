#pragma once

// Pieces of the Windows platform that its tests also reach directly.
#include <string>
#include <string_view>

#include "platform/text.h"

namespace rpo {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Win32 wide functions take UTF-16 text");

// The program's text as the wide functions take it, and back.
inline const wchar_t* Wide(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline std::wstring WideString(const Text& text) { return std::wstring(text.begin(), text.end()); }
inline Text FromWide(std::wstring_view text) { return Text(text.begin(), text.end()); }

// The system's description of an error code, without the trailing line break.
Text SystemReason(unsigned long error);

// A string value of HKEY_CURRENT_USER\Environment as stored (REG_SZ or REG_EXPAND_SZ, references not
// expanded); empty when the key or the value is missing. Throws Exception for a value of another type.
Text ReadUserEnvironmentString(const Text& name);

// The "FileVersion" string of the file's version resource, in the language and code page of the first
// pair of its translation table; empty when any of it is missing.
Text FileVersionOf(const Text& path);

}  // namespace rpo
