#pragma once

#include "work/form_state.h"

namespace rpo {

class Platform;
class RecordTable;
class UserSide;

enum class OpenOutcome { Opened, EndProgram };

// Turns SourceFile into the table: reads it, fills the table and the first three status panels.
// Returns EndProgram after a failure that ends the program (its message already shown).
// Throws Exception for the errors that the start-up shows on the default error display.
OpenOutcome OpenRecordFile(Platform& platform, UserSide& user, FormState& state, RecordTable& table);

// Status panels 0 to 2 after a successful open.
void ShowOpenedPanels(UserSide& user, const FormState& state, const RecordTable& table);

}  // namespace rpo
