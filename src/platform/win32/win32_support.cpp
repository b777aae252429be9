/*
 * Wraps three Win32 lookups: turning a system error code into message text, reading a string value
 * from the current user's environment key, and fetching a file's "FileVersion" string from its
 * version resource. Each function frees what it obtains from the API, the FormatMessageW buffer or
 * the registry handle, before returning. A missing item comes back as an empty Text; only a
 * wrongly typed environment value throws.
 */
#include "platform/win32/win32_support.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "platform/exception.h"
#include "platform/platform_texts.h"
#include "platform/win32/windows_api.h"

namespace rpo {

Text SystemReason(unsigned long error) {
  wchar_t* message = nullptr;
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  // FormatMessageW allocates the buffer itself. When no system text exists, SystemErrorReason
  // supplies the reason instead.
  if (n == 0 || message == nullptr) return SystemErrorReason(error);
  Text reason = Trim(FromWide(std::wstring_view(message, n)));
  ::LocalFree(message);
  return reason;
}

Text ReadUserEnvironmentString(const Text& name) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  DWORD type = 0;
  DWORD size = 0;
  std::vector<wchar_t> data;
  // This first query only learns the value's size. A missing value fails here and yields empty.
  LONG rc = ::RegQueryValueExW(key, Wide(name), nullptr, &type, nullptr, &size);
  while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
    // One extra zero unit is kept past what the API may fill, e.g. 10 bytes gives 6 units with 10
    // bytes offered. The loop retries when ERROR_MORE_DATA reports a value grown between calls.
    data.assign(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
    rc = ::RegQueryValueExW(key, Wide(name), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    if (rc == ERROR_SUCCESS) break;
  }
  ::RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    throw Exception(InvalidDataTypeMessage(name));
  }
  // The stored text may or may not end in a null; it ends at the first one.
  const size_t units = size / sizeof(wchar_t);
  return FromWide(std::wstring_view(data.data(), wcsnlen(data.data(), units)));
}

Text FileVersionOf(const Text& path) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(Wide(path), &ignored);
  if (size == 0) return {};
  std::vector<unsigned char> info(size);
  if (!::GetFileVersionInfoW(Wide(path), 0, size, info.data())) return {};
  void* block = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &block, &length) || block == nullptr ||
      length < 2 * sizeof(WORD)) {
    return {};
  }
  const auto* pair = static_cast<const WORD*>(block);
  wchar_t key[9];
  // Eight hex digits plus the null fill key exactly; language 0x0409 with code page 0x04b0 gives
  // "040904b0".
  std::swprintf(key, 9, L"%04x%04x", pair[0], pair[1]);
  const std::wstring stringPath = L"\\StringFileInfo\\" + std::wstring(key) + L"\\FileVersion";
  if (!::VerQueryValueW(info.data(), stringPath.c_str(), &block, &length) || block == nullptr) return {};
  const auto* text = static_cast<const wchar_t*>(block);
  // For string values the length counts characters, so wcsnlen never reads past the block.
  return FromWide(std::wstring_view(text, wcsnlen(text, length)));
}

}  // namespace rpo
