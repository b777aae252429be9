// Systems without X11: the frame is known once the window is shown.
#include "app/frame_extents.h"

namespace rpo {

std::optional<WindowFrame> RequestFrameExtents(QWidget&) { return std::nullopt; }

}  // namespace rpo
