#pragma once

#include <chrono>

#include "platform/text.h"

namespace rpo {

class Platform;
class UserSide;

// How long the unpacking may take before the wait notice appears.
inline constexpr std::chrono::milliseconds kUnpackWaitLimit{5000};

// Unpacks `archive` into `folder` with the archiver and waits for it to end, so that nothing is read
// while the archiver still writes. Beyond `waitLimit` the wait goes on behind a notice whose Cancel
// ends the archiver. A start that fails is reported; the caller goes on in every case.
void RunArchiver(Platform& platform, UserSide& user, const Text& archiver, const Text& archive, const Text& folder,
                 std::chrono::milliseconds waitLimit = kUnpackWaitLimit);

}  // namespace rpo
