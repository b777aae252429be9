#pragma once

#include <memory>

#include "platform/text.h"

namespace rpo {

// The registry below HKEY_CLASSES_ROOT, as far as the file-type registration needs it. One key is
// open at a time; destroying the object closes it.
class RegistryAccess {
 public:
  virtual ~RegistryAccess() = default;
  // Opens the key at `path`, written from the root with a leading backslash ("\RPO-File"), with full
  // access; creates it when it is missing and `create` is set. On success it becomes the open key and
  // the key open before is closed. False on failure.
  virtual bool OpenKey(const Text& path, bool create) = 0;
  // Writes a REG_SZ value into the open key; the empty name is the key's default value. False on failure.
  virtual bool WriteString(const Text& name, const Text& value) = 0;
};

// HKEY_CLASSES_ROOT of this machine. Implemented by the Windows backend only.
std::unique_ptr<RegistryAccess> OpenClassesRoot();

}  // namespace rpo
