#pragma once

#include <vector>

#include "platform/text.h"

namespace rpo {

class Platform;

// One file to check, or an argument that names nothing to check.
struct NamedFile {
  Text name;     // as the report names it: as given, or the folder as given joined with a name found in it
  Text problem;  // why nothing is checked for it (then `name` is the argument itself)
};

// How the system names files: on Windows no shell expands wildcards, so the program does, and names
// are the same in any case.
struct FileNaming {
  bool wildcards = false;
  bool ignoreCase = false;
};

// The files that the arguments name, in order: a folder stands for its record files (*.00F … *.99F,
// not below it) in name order; where `naming.wildcards`, a name whose last part holds "*" or "?" for the
// files it matches, in name order; anything else for itself (a missing file too: the opening tells).
// A file named twice is checked once, where it is first named.
std::vector<NamedFile> ListFiles(Platform& platform, const std::vector<Text>& args, FileNaming naming);

// Whether a file name ends in .00F … .99F (F in either case).
bool IsRecordFileName(TextView name);
// Whether a name matches a pattern of "*" (any run of characters) and "?" (any one character).
bool MatchesWildcard(TextView pattern, TextView name);

}  // namespace rpo
