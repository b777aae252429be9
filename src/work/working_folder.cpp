#include "work/working_folder.h"

#include "platform/exception.h"
#include "platform/platform.h"
#include "work/delete_folder.h"
#include "work/temp_folder.h"
#include "work/work_texts.h"

namespace rpo {

namespace {

// Enough that only a Temp folder where no lock file can be made runs out of them.
constexpr int kMaxDraws = 100;

}  // namespace

std::unique_ptr<OwnershipLock> SetUpWorkingFolder(Platform& platform, std::mt19937& random, Text& workDir) {
  // A full path, whatever the Temp setting: the archiver runs in a folder of its own.
  workDir = platform.AbsolutePath(GetTempFolder(platform));
  const Text prefix = workDir + platform.Separator() + u"Tmp";
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    workDir = prefix + Decimal(static_cast<long long>(random() % 9999));
    // Without the lock the folder might be another instance's, which removes it when it closes.
    std::unique_ptr<OwnershipLock> lock = platform.TryLock(workDir + u".lock");
    if (!lock) continue;
    if (!platform.CreateDirectory(workDir)) {
      const FolderClaim claim = platform.ClaimDirectory(workDir);
      // A link or another user's entry in a shared Temp folder could lead anywhere: the close would
      // empty what it points to.
      if (claim == FolderClaim::Foreign) continue;
      if (claim == FolderClaim::NotAFolder) break;
    }
    return lock;
  }
  throw Exception(WorkDirNotMadeMessage(workDir));
}

void MakeContentPrivate(Platform& platform, const Text& folder) {
  const auto entries = platform.ListDirectory(folder);
  if (!entries) return;
  for (const DirEntry& entry : *entries) {
    if (entry.isLink || entry.name == u"." || entry.name == u"..") continue;
    const Text path = folder + platform.Separator() + entry.name;
    platform.MakePrivate(path, entry.isDirectory);
    if (entry.isDirectory) MakeContentPrivate(platform, path);
  }
}

void RemoveWorkingFolder(Platform& platform, const Text& workDir, std::unique_ptr<OwnershipLock>& lock) {
  if (!workDir.empty()) DeleteFolder(platform, workDir);
  lock.reset();
}

}  // namespace rpo
