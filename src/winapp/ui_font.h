#pragma once

#include "winapp/win.h"

namespace rpo::winapp {

// The window's font: Tahoma, 8 points, at the given pixels per inch. The caller deletes it.
HFONT CreateFormFont(int dpi);

}  // namespace rpo::winapp
