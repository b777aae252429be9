#include "work/working_folder.h"

#include "platform/exception.h"
#include "platform/platform.h"
#include "work/delete_folder.h"
#include "work/temp_folder.h"

namespace rpo {

namespace {

// Enough that only a Temp folder where no lock file can be made runs out of them.
constexpr int kMaxDraws = 100;

}  // namespace

void SetUpWorkingFolder(Platform& platform, FormState& state) {
  // A full path, whatever the Temp setting: the archiver runs in a folder of its own.
  state.WorkDir = platform.AbsolutePath(GetTempFolder(platform));
  const Text prefix = state.WorkDir + platform.Separator() + u"Tmp";
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    state.WorkDir = prefix + Decimal(static_cast<long long>(state.Random() % 9999));
    // Without the lock the folder might be another instance's, which removes it when it closes.
    std::unique_ptr<OwnershipLock> lock = platform.TryLock(state.WorkDir + u".lock");
    if (!lock) continue;
    if (!platform.CreateDirectory(state.WorkDir)) {
      const FolderClaim claim = platform.ClaimDirectory(state.WorkDir);
      // A link or another user's entry in a shared Temp folder could lead anywhere: the close would
      // empty what it points to.
      if (claim == FolderClaim::Foreign) continue;
      if (claim == FolderClaim::NotAFolder) break;
    }
    state.WorkDirLock = std::move(lock);
    return;
  }
  throw Exception(u"Немогу создать папку !" + state.WorkDir);
}

void RemoveWorkingFolder(Platform& platform, FormState& state) {
  if (!state.WorkDir.empty()) DeleteFolder(platform, state.WorkDir);
  state.WorkDirLock.reset();
}

}  // namespace rpo
