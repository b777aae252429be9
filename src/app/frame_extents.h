#pragma once

#include <optional>

#include "form/form_view.h"

class QWidget;

namespace rpo {

// The frame that the window manager will put around `window`, asked before the window is first shown
// (EWMH _NET_REQUEST_FRAME_EXTENTS, answered in _NET_FRAME_EXTENTS). Creates the window's native window
// if it has none. Nothing where that cannot be asked: not on X11, no EWMH window manager, a manager
// that does not offer the request or does not answer in time.
std::optional<WindowFrame> RequestFrameExtents(QWidget& window);

}  // namespace rpo
