#pragma once

#include <chrono>

#include "form/form_state.h"
#include "work/archiver.h"

namespace rpo {

class Platform;
class RecordTable;
class UserSide;

enum class OpenOutcome { Opened, EndProgram };

// Turns SourceFile into the table through a working copy: makes the working folder, follows the
// source's links once (SourcePath), copies the plain file there (or the archive, which the archiver then
// unpacks from that copy), keeps the identity of the file copied (SourceIdentity), reads the working
// copy into the table and fills the first three status panels. Returns EndProgram after a failure that
// ends the program (its message already shown; the working folder removed where that failure calls for
// it). Throws Exception for the errors that the start-up shows on the default error display (no working
// folder, an unreadable file).
OpenOutcome OpenRecordFile(Platform& platform, UserSide& user, FormState& state, RecordTable& table,
                           std::chrono::milliseconds unpackWaitLimit = kUnpackWaitLimit);

// Status panels 0 to 2 after a successful open.
void ShowOpenedPanels(UserSide& user, const FormState& state, const RecordTable& table);

}  // namespace rpo
