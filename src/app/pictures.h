#pragma once

#include <QIcon>

namespace rpo {

// The save button's picture: a floppy disk, in colour while enabled and grey while disabled.
QIcon SaveButtonIcon();
// The picture of the copy item of the (never shown) menu.
QIcon CopyMenuIcon();

}  // namespace rpo
