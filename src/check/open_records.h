#pragma once

#include <chrono>
#include <optional>
#include <random>

#include "check/records.h"
#include "platform/text.h"
#include "work/archiver.h"

namespace rpo {

class Platform;
class UserSide;

// Opens a file named for the check as the window opens it and reads its records: a plain record file
// directly (the window's copy would read the same bytes), a ZIP archive through the archiver beside
// the program into a working folder of its own below Temp, which is removed before this returns. A file
// that cannot be opened is told to `user` in the window's words (a message, or the reader's error for
// the error display) and gives nullopt. An archive whose file bears another name is checked all the same
// (the window would ask), with a note to `user`.
std::optional<RecordSource> OpenRecords(Platform& platform, UserSide& user, std::mt19937& random,
                                        const Text& sourceFile,
                                        std::chrono::milliseconds unpackWaitLimit = kUnpackWaitLimit);

}  // namespace rpo
