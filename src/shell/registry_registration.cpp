#include "shell/registry_registration.h"

#include "platform/registry.h"
#include "platform/user_side.h"
#include "shell/shell_texts.h"

namespace rpo {

namespace {

// "\.00F" to "\.99F", from the root: the number always with two digits.
Text ExtensionKey(int number) {
  return Text{u'\\', u'.', static_cast<char16_t>(u'0' + number / 10), static_cast<char16_t>(u'0' + number % 10), u'F'};
}

}  // namespace

bool WriteFileTypeKeys(RegistryAccess& registry, const Text& programPath, UserSide& user) {
  const Text command = u"\"" + programPath + u"\" \"%1\"";
  const Text icon = programPath + u",1";  // the record file's icon is the second in the program's file
  const auto write = [&registry](const Text& key, const Text& value) {
    return registry.OpenKey(key, true) && registry.WriteString(Text(), value);
  };
  for (int number = 0; number < 100; ++number) {
    // The class keys are written again in every pass: a failure leaves the earlier passes whole.
    if (!write(ExtensionKey(number), u"RPO-File") || !write(u"\\RPO-File", kFileTypeDescription) ||
        !write(u"\\RPO-File\\shell\\Open\\command", command) || !write(u"\\RPO-File\\DefaultIcon", icon)) {
      user.ShowMessage(kRegistrationFailed);
      return false;
    }
  }
  return true;
}

}  // namespace rpo
