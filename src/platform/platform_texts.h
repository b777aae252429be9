#pragma once

// The texts of the system's seam that reach the user, through the default error display: files that
// cannot be opened, read, written or created, a registry value of the wrong type, an unknown code page.
// Every one is exactly as the program has always shown it, the English ones included: never correct
// them. The reasons come from the system (strerror, FormatMessage) or from here.

#include "platform/text.h"

namespace rpo {

inline Text CannotOpenFileMessage(const Text& path, const Text& reason) {
  return u"Cannot open file \"" + path + u"\". " + reason;
}
inline Text CannotReadFileMessage(const Text& path, const Text& reason) {
  return u"Cannot read file \"" + path + u"\". " + reason;
}
inline Text CannotCreateFileMessage(const Text& path, const Text& reason) {
  return u"Cannot create file \"" + path + u"\". " + reason;
}
inline Text CannotWriteFileMessage(const Text& path, const Text& reason) {
  return u"Cannot write file \"" + path + u"\". " + reason;
}

// Reasons of our own: the path names no regular file, or the copy's target is its source.
inline constexpr char16_t kNotRegularFileReason[] = u"It is not a regular file";
inline constexpr char16_t kOwnCopyReason[] = u"The file is its own copy";
// A system error that the system has no text for.
inline Text SystemErrorReason(unsigned long error) { return u"Error " + Decimal(static_cast<long long>(error)) + u"."; }

// A registry value that should hold a text holds something else.
inline Text InvalidDataTypeMessage(const Text& name) { return u"Invalid data type for '" + name + u"'"; }

// RPOVIEW_CODEPAGE names a code page the program does not know.
inline Text UnknownCodePageMessage(const Text& name) {
  return u"Неизвестная кодовая страница \"" + name + u"\" в RPOVIEW_CODEPAGE (известны windows-1251 и windows-1252)";
}

}  // namespace rpo
