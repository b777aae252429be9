#pragma once

#include "platform/text.h"

namespace rpo {

class Platform;

// Removes a folder with everything below it: hidden, system and read-only entries too (their marks
// cleared first), nested folders by the same procedure. A link (symbolic link, junction, other
// reparse point) inside is removed itself; what it points to is never touched, and a `folder` that is
// itself a link is never emptied. Failures are ignored: what cannot be removed stays, and a missing
// folder does nothing.
void DeleteFolder(Platform& platform, const Text& folder);

}  // namespace rpo
