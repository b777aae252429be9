#pragma once

// What the grid draws of a cell and what its editor lets into one.
#include <cstddef>

#include "platform/text.h"

namespace rpo {
class RecordTable;
}

namespace rpo::winapp {

// A cell never holds "|", CR, LF or NUL: at the next read they would split the record's fields or cut
// the record short.
constexpr bool IsForbiddenInCell(char16_t c) { return c == u'|' || c == u'\r' || c == u'\n' || c == u'\0'; }

// Removes the forbidden characters from `text`; `caret`, a position in it, moves left by those removed
// before it. Returns how many were removed.
size_t RemoveForbidden(Text& text, size_t* caret = nullptr);

inline constexpr char16_t kForbiddenCharacterWarning[] = u"Символы |, перевод строки и NUL в ячейке недопустимы";

// The part of a cell that is drawn, as the table's DisplayText gives it, without a copy for a cell short
// enough to be drawn whole; `scratch` holds a cut text while the view is used.
TextView DisplayText(TextView cell, Text& scratch);
// The same for a cell of the table, decoding no more of it than is drawn.
TextView DisplayText(const RecordTable& table, int col, int row, Text& scratch);

}  // namespace rpo::winapp
