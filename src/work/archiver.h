#pragma once

#include <chrono>

#include "platform/text.h"

namespace rpo {

class Platform;
class UserSide;

// How long the unpacking may take before the wait notice appears.
inline constexpr std::chrono::milliseconds kUnpackWaitLimit{5000};

// How an unpacking ended. Only Unpacked leaves a whole copy: every other outcome may leave an empty,
// cut or corrupt file behind (a password-protected entry, a full disk, a CRC error, a cancelled run),
// which must never be shown or saved back.
enum class UnpackOutcome {
  Unpacked,     // the archiver ended with exit code 0
  CannotStart,  // the archiver could not be started (already reported to the user)
  Failed,       // the archiver ended with another exit code
  Cancelled,    // the user pressed Cancel on the wait notice; the archiver has been ended
};

struct UnpackResult {
  UnpackOutcome outcome = UnpackOutcome::CannotStart;
  int exitCode = 0;  // the archiver's exit code where it ended by itself
};

// Unpacks `archive` into `folder` with the archiver and waits for it to end, so that nothing is read
// while the archiver still writes. Beyond `waitLimit` the wait goes on behind a notice whose Cancel
// ends the archiver (and waits for its end). A start that fails is reported (`kArchiverNotStartedMessage`).
// The archiver never waits for input: a password it would ask for fails the run.
UnpackResult RunArchiver(Platform& platform, UserSide& user, const Text& archiver, const Text& archive,
                         const Text& folder, std::chrono::milliseconds waitLimit = kUnpackWaitLimit);

}  // namespace rpo
