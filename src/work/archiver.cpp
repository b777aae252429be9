#include "work/archiver.h"

#include "platform/platform.h"
#include "platform/user_side.h"

namespace rpo {

void RunArchiver(Platform& platform, UserSide& user, const Text& archiver, const Text& archive, const Text& folder,
                 std::chrono::milliseconds waitLimit) {
  const std::unique_ptr<ChildProcess> child = platform.StartUnpacking(archiver, archive, folder);
  if (!child) {
    user.ShowMessage(u"Чета гдето не так!!!");
    return;
  }
  if (child->Wait(waitLimit) == WaitResult::Ended) return;
  const bool ended = user.WaitWithNotice(u"Ждите, идет распаковка архива...", [&child] {
    return child->Wait(std::chrono::milliseconds(0)) == WaitResult::Ended;
  });
  if (!ended) child->Terminate();
}

}  // namespace rpo
