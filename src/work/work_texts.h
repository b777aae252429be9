#pragma once

// The texts of the working copy's steps that reach the user: the archiver's start and wait, and the
// folders that cannot be made. Every one is exactly as the program has always shown it, misspellings
// included ("Чета гдето", "Немогу", the blank before "!" in "папку !", the English text of a Temp folder
// that cannot be made): never correct them.

#include "platform/text.h"

namespace rpo {

// The archiver could not be started.
inline constexpr char16_t kArchiverNotStartedMessage[] = u"Чета гдето не так!!!";
// The notice while an unpacking takes longer than its wait limit.
inline constexpr char16_t kUnpackingNotice[] = u"Ждите, идет распаковка архива...";

// The Temp folder is missing and cannot be made.
inline Text TempFolderNotMadeMessage(const Text& folder) { return u"Cannot create " + folder + u" directory."; }
// No working folder below Temp can be had.
inline Text WorkDirNotMadeMessage(const Text& workDir) { return u"Немогу создать папку !" + workDir; }

}  // namespace rpo
