#pragma once

#include "work/form_state.h"

namespace rpo {

class Platform;

// Makes this run's working folder, <Temp>/Tmp<n> with n the generator's next value modulo 9999, and
// keeps it for this instance: an exclusive lock on <Temp>/Tmp<n>.lock, held in `state` for the whole
// run. A folder whose lock another running instance holds is passed over and another number drawn; an
// existing folder that nobody holds is used with what it contains.
// Throws the Temp folder's Exception (WorkDir stays empty), or "Немогу создать папку !" + WorkDir when
// the folder cannot be made or no number can be had.
void SetUpWorkingFolder(Platform& platform, FormState& state);

// Removes the working folder with all it holds, then gives up its lock. The lock file stays: another
// instance may already have it open, and deleting it would let two instances hold "the" lock at once.
void RemoveWorkingFolder(Platform& platform, FormState& state);

}  // namespace rpo
