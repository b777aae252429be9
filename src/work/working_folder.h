#pragma once

#include <memory>
#include <random>

#include "platform/platform.h"
#include "platform/text.h"

namespace rpo {

// Makes this run's working folder, <Temp>/Tmp<n> with n the generator's next value modulo 9999 and
// <Temp> made a full path, readable by this user only, and keeps it for this instance: an exclusive
// lock on <Temp>/Tmp<n>.lock, returned to be held for the whole run. A folder whose lock another running
// instance holds is passed over and another number drawn, and so is a link or another user's entry of
// that name (or of the lock's); an existing folder of this user's that nobody holds is used with what
// it contains (and made private to this user).
// `workDir` follows each draw and keeps the last path tried. Throws the Temp folder's Exception
// (`workDir` stays empty), or `WorkDirNotMadeMessage(workDir)` when the folder cannot be made (this
// user's file of that name is in the way) or no number can be had.
std::unique_ptr<OwnershipLock> SetUpWorkingFolder(Platform& platform, std::mt19937& random, Text& workDir);

// Makes everything below `folder` readable by this user only (what the archiver unpacks gets the modes
// stored in the archive), never through a link.
void MakeContentPrivate(Platform& platform, const Text& folder);

// Removes the working folder with all it holds, then gives up its lock (the lock file goes with it).
void RemoveWorkingFolder(Platform& platform, const Text& workDir, std::unique_ptr<OwnershipLock>& lock);

}  // namespace rpo
