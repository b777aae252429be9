#pragma once

#include <memory>

#include "platform/forwarding_platform.h"
#include "platform/platform.h"

namespace rpo::test {

// Owns the system's platform for the DelegatingPlatform below; a base of its own so that it is made
// before the forwarding base that refers to it.
struct OwnedSystemPlatform {
  std::unique_ptr<Platform> owned = CreateSystemPlatform();
};

// The system's platform, with every operation virtual so that a test can replace just the ones it
// needs (the program's path, the Temp setting, a failing copy ...).
class DelegatingPlatform : private OwnedSystemPlatform, public ForwardingPlatform {
 public:
  DelegatingPlatform() : ForwardingPlatform(*owned) {}
};

}  // namespace rpo::test
