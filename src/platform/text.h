#pragma once

#include <string>
#include <string_view>

namespace rpo {

// The program's text: UTF-16 code units, as the record files, the messages and the paths use them.
using Text = std::u16string;
using TextView = std::u16string_view;

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(TextView text);
// UTF-8 to UTF-16, lenient: an invalid sequence becomes U+FFFD. For paths and messages, not for record files.
Text FromUtf8(std::string_view text);

// Decimal digits of a non-negative number, without sign or leading zeros.
Text Decimal(long long value);

// Removes every leading and trailing character whose code is at most that of the blank.
Text Trim(TextView text);

// The folder part of a path: everything up to and including its last separator (any character of
// `separators`); empty when it has none.
Text FolderPart(TextView path, TextView separators);
// The file-name part of a path: everything after its last separator; the whole path when it has none.
Text FileNamePart(TextView path, TextView separators);

}  // namespace rpo
