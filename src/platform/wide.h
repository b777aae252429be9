#pragma once

// What the Windows code of the platform and of the window shares: the program's text as the system's
// wide functions take it, and the system's words for an error code. Windows only.
#include <string>
#include <string_view>

#include "platform/text.h"

namespace rpo {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Win32 wide functions take UTF-16 text");

// The program's text as the wide functions take it (the same code units), and back.
inline const wchar_t* Wide(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
inline std::wstring WideString(const Text& text) { return std::wstring(text.begin(), text.end()); }
inline Text FromWide(std::wstring_view text) { return Text(text.begin(), text.end()); }

// The system's description of an error code, without the trailing line break.
Text SystemReason(unsigned long error);

}  // namespace rpo
