/*
 * Makes the form's font; the negative height asks for a character height of points × dpi / 72, so
 * 8 points at 96 dpi give 11 pixels.
 */
#include "winapp/ui_font.h"

#include "form/form_layout.h"
#include "winapp/win_text.h"

namespace rpo::winapp {

HFONT CreateFormFont(int dpi) {
  return CreateFontW(-MulDiv(kFontPoints, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, Wide(kFontFamily));
}

}  // namespace rpo::winapp
