#pragma once

#include <string_view>

namespace rpo {

// The standard output and error of a console program.
enum class StandardStream { Output, Error };

// Whether the stream is a terminal (on Windows: a console window) rather than a file or a pipe.
bool IsTerminal(StandardStream stream);

// Writes UTF-8 text to the stream. A Windows console gets it as UTF-16 (whatever its code page), a file
// or a pipe gets the UTF-8 bytes (on Windows with CR LF line ends).
void WriteStandard(StandardStream stream, std::string_view utf8);

}  // namespace rpo
