#pragma once

#include <optional>

#include "platform/text.h"
#include "winapp/win.h"

namespace rpo::winapp {

// Empties the clipboard and puts `text` on it as CF_UNICODETEXT; an empty text is put there too.
// Throws Exception "Cannot open clipboard: " and the system's reason when another program holds it,
// and the system's reason alone when the text cannot be placed; the clipboard then keeps its content.
void SetClipboardText(HWND owner, const Text& text);

// The clipboard's text; nullopt when it holds none or cannot be opened.
std::optional<Text> ClipboardText(HWND owner);

}  // namespace rpo::winapp
