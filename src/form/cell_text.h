#pragma once

// What a cell may hold. The form stores an edit only through this rule, and both cell editors apply it
// as the user types or pastes, so that no road puts a field or line break into a record.
#include <cstddef>

#include "platform/text.h"

namespace rpo {

// A cell never holds "|", CR, LF or NUL: at the next read they would split the record's fields or cut
// the record short.
constexpr bool IsForbiddenInCell(char16_t c) { return c == u'|' || c == u'\r' || c == u'\n' || c == u'\0'; }

// Removes the forbidden characters from `text`; `caret`, a position in it, moves left by those removed
// before it. Returns how many were removed.
size_t RemoveForbidden(Text& text, size_t* caret = nullptr);

}  // namespace rpo
