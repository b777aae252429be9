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
  state.WorkDir = GetTempFolder(platform);
  const Text prefix = state.WorkDir + platform.Separator() + u"Tmp";
  std::unique_ptr<OwnershipLock> lock;
  for (int draw = 0; draw < kMaxDraws && !lock; ++draw) {
    const Text number = Decimal(state.Random() % 9999);
    state.WorkDir = prefix + number;
    lock = platform.TryLock(prefix + number + u".lock");
  }
  // Without the lock the folder might be another instance's, which removes it when it closes.
  if (!lock || (!platform.DirectoryExists(state.WorkDir) && !platform.CreateDirectory(state.WorkDir))) {
    throw Exception(u"Немогу создать папку !" + state.WorkDir);
  }
  state.WorkDirLock = std::move(lock);
}

void RemoveWorkingFolder(Platform& platform, FormState& state) {
  if (!state.WorkDir.empty()) DeleteFolder(platform, state.WorkDir);
  state.WorkDirLock.reset();
}

}  // namespace rpo
