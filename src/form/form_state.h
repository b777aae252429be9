#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "platform/platform.h"
#include "platform/text.h"

namespace rpo {

// The main window's own state that the start-up, the opening and the save share.
struct FormState {
  Text SourceFile;    // the path named on the command line, as named (the caption and messages show it)
  Text SourcePath;    // SourceFile as a full path: what the archiver, the copy and the replace are given
  Text WorkDir;       // this run's working folder, no trailing separator
  Text WorkFile;      // the working copy that is shown and saved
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
