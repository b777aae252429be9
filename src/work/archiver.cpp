/*
 * Runs the archiver as a child process and turns how it ended into an UnpackResult: a silent wait
 * up to waitLimit, then a polled wait behind the user's notice, and the child is ended if the
 * notice is cancelled.
 */
#include "work/archiver.h"

#include <optional>

#include "platform/platform.h"
#include "platform/user_side.h"
#include "work/work_texts.h"

namespace rpo {

UnpackResult RunArchiver(Platform& platform, UserSide& user, const Text& archiver, const Text& archive,
                         const Text& folder, std::chrono::milliseconds waitLimit) {
  const std::unique_ptr<ChildProcess> child = platform.StartUnpacking(archiver, archive, folder);
  if (!child) {
    user.ShowMessage(kArchiverNotStartedMessage);
    return {UnpackOutcome::CannotStart, 0};
  }
  // The notice appears only when the first wait times out; it polls with a zero wait until the
  // child ends or Cancel is pressed.
  if (child->Wait(waitLimit) != WaitResult::Ended) {
    const bool ended = user.WaitWithNotice(
        kUnpackingNotice, [&child] { return child->Wait(std::chrono::milliseconds(0)) == WaitResult::Ended; });
    if (!ended) {
      // Ended and waited for: nothing writes into the working folder any more.
      child->Terminate();
      return {UnpackOutcome::Cancelled, child->ExitCode().value_or(-1)};
    }
  }
  const std::optional<int> code = child->ExitCode();
  if (code == 0) return {UnpackOutcome::Unpacked, 0};
  // A missing exit code counts as Failed with -1.
  return {UnpackOutcome::Failed, code.value_or(-1)};
}

}  // namespace rpo
