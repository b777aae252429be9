#pragma once

// The texts of the record table that reach the user: the errors of a file that cannot be read or held,
// and the current-row panel. Every one is exactly as the program has always shown it (the English
// system message of an undecodable file included): never correct them.

#include "platform/text.h"

namespace rpo {

// A byte-order-marked UTF-8 file that does not decode.
inline constexpr char16_t kNoMappingMessage[] =
    u"No mapping for the Unicode character exists in the target multi-byte code page";

// A file too large to be read.
inline Text TooLargeMessage(const Text& path) {
  return u"Файл " + path + u" слишком велик: для него не хватит памяти.";
}

// The edits of one run have filled the room kept for them.
inline constexpr char16_t kTooManyEditsMessage[] = u"Слишком много правок за один сеанс.";

// The current-row panel's text for `row`: the row's line number in the record file (the header is 1).
inline Text CurrentRowText(int row) { return u"Тек. строка: " + Decimal(static_cast<long long>(row) + 1); }

}  // namespace rpo
