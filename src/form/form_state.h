#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "platform/platform.h"
#include "platform/text.h"

namespace rpo {

// The main window's own state that the start-up, the opening and the save share.
struct FormState {
  Text SourceFile;  // the path named on the command line, as named (the caption and messages show it)
  // SourceFile as a full path with its links followed, once, at the open: the file copied at the open,
  // and the only place a save writes to (never through a link that appears there later).
  Text SourcePath;
  Text WorkDir;   // this run's working folder, no trailing separator
  Text WorkFile;  // the working copy that is shown and saved
  // An archive's own copy in the working folder: unpacked at the open, packed into by each save, and put
  // in place of the source once its packing has been checked. Empty for a plain file.
  Text ArchiveCopy;
  // What SourcePath held when it was opened or last saved by this run: a save that finds anything else
  // there (changed, replaced, removed) asks before it replaces it.
  FileIdentity SourceIdentity;
  Text ArchiverPath;  // the archiver beside the program
  Text FileVersion;   // the program's version text, for the caption
  bool IsArchive = false;
  uint32_t ColorEC = 0;  // 0x00BBGGRR
  uint32_t ColorR = 0;   // 0x00BBGGRR
  // Seeded from the clock at start-up; the working folder's number is drawn from it.
  std::mt19937 Random;
  // Held for the whole run: another instance never takes a working folder whose lock is held.
  std::unique_ptr<OwnershipLock> WorkDirLock;
};

}  // namespace rpo
