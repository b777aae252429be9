// The registration on Windows: the keys under HKEY_CLASSES_ROOT.
#include <memory>

#include "platform/registry.h"
#include "platform/user_side.h"
#include "shell/register_file_types.h"
#include "shell/registry_registration.h"
#include "shell/shell_texts.h"

namespace rpo {

bool RegisterFileTypes(const Text& programPath, UserSide& user) {
  // The access belongs to this registration: released, with its open key, on every way out.
  const std::unique_ptr<RegistryAccess> registry = OpenClassesRoot();
  if (!registry) {
    user.ShowMessage(kRegistrationFailed);
    return false;
  }
  return WriteFileTypeKeys(*registry, programPath, user);
}

}  // namespace rpo
