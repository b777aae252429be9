#pragma once

// The texts of the file types' registration that reach the user: its failure, and the names the
// system's shell shows for the record files and the program. Every one is exactly as the program has
// always shown it, misspellings included ("провами"): never correct them.

#include "platform/text.h"

namespace rpo {

// The message of a failed registration.
inline constexpr char16_t kRegistrationFailed[] = u"Запустите программу с провами администратора.";

// The record files' type, as the shell describes it (the registry class's value, the MIME comment).
inline constexpr char16_t kFileTypeDescription[] = u"Файлы экспорта, импорта РПО";

// The program's name in its desktop entry: the words of the window's caption.
inline constexpr char16_t kDesktopProgramName[] = u"Просмотровщик файлов РПО";

}  // namespace rpo
