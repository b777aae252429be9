#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rpo {

// POSIX only (the freedesktop registration calls the desktop's database tools).
// Runs the program `argv[0]`, looked up in PATH, with standard input and output on /dev/null, and
// waits for it to end. Its exit status (-1 when a signal ended it or it could not be started);
// nullopt when PATH holds no such program.
std::optional<int> RunTool(const std::vector<std::string>& argv);

}  // namespace rpo
