// HKEY_CLASSES_ROOT through the wide registry functions.
#include "platform/registry.h"
#include "platform/win32/win32_support.h"
#include "platform/win32/windows_api.h"

namespace rpo {

namespace {

// Holds at most one open key under HKEY_CLASSES_ROOT, which the destructor closes.
class ClassesRoot final : public RegistryAccess {
 public:
  ClassesRoot() = default;
  // Copying is deleted so two objects never close the same handle.
  ClassesRoot(const ClassesRoot&) = delete;
  ClassesRoot& operator=(const ClassesRoot&) = delete;
  ~ClassesRoot() override { Close(); }

  bool OpenKey(const Text& path, bool create) override {
    // The path is written from the root; the functions take it without the leading backslash.
    const Text relative = !path.empty() && path.front() == u'\\' ? path.substr(1) : path;
    HKEY key = nullptr;
    // Both branches request KEY_ALL_ACCESS, and the create branch also opens a key that already
    // exists.
    const LONG rc = create ? ::RegCreateKeyExW(HKEY_CLASSES_ROOT, Wide(relative), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                               KEY_ALL_ACCESS, nullptr, &key, nullptr)
                           : ::RegOpenKeyExW(HKEY_CLASSES_ROOT, Wide(relative), 0, KEY_ALL_ACCESS, &key);
    if (rc != ERROR_SUCCESS) return false;
    // The old key is closed only after the new one opened, so a failed OpenKey leaves the previous
    // key usable.
    Close();
    key_ = key;
    return true;
  }

  bool WriteString(const Text& name, const Text& value) override {
    if (key_ == nullptr) return false;
    // REG_SZ with its terminating null.
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    // An empty name passes nullptr, which writes the key's default value.
    return ::RegSetValueExW(key_, name.empty() ? nullptr : Wide(name), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(value.c_str()), bytes) == ERROR_SUCCESS;
  }

 private:
  void Close() {
    if (key_ != nullptr) ::RegCloseKey(key_);
    key_ = nullptr;
  }
  HKEY key_ = nullptr;
};

}  // namespace

// The returned object has no key open, and WriteString returns false until OpenKey succeeds.
std::unique_ptr<RegistryAccess> OpenClassesRoot() { return std::make_unique<ClassesRoot>(); }

}  // namespace rpo
