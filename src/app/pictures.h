#pragma once

#include <QIcon>

namespace rpo {

// The save button's picture: a floppy disk, in colour while enabled and grey while disabled.
QIcon SaveButtonIcon();
// The picture of the copy item of the (never shown) menu.
QIcon CopyMenuIcon();
// The program's window icon: a table of records under a magnifying glass (as resources/icons/rpoview.svg).
QIcon ProgramIcon();

}  // namespace rpo
