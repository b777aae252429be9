#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/console.h"

namespace rpo {

namespace {

HANDLE Handle(StandardStream stream) {
  return ::GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

void WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto n = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
    if (::WriteFile(handle, bytes.data(), n, &written, nullptr) == 0 || written == 0) return;
    bytes.remove_prefix(written);
  }
}

}  // namespace

bool IsTerminal(StandardStream stream) { return IsConsole(Handle(stream)); }

void WriteStandard(StandardStream stream, std::string_view utf8) {
  const HANDLE handle = Handle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || utf8.empty()) return;
  if (IsConsole(handle)) {
    // The console shows UTF-16 whatever its code page (866 on a Russian system).
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
    for (size_t done = 0; done < wide.size();) {
      DWORD written = 0;
      const auto n = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 8192));
      if (::WriteConsoleW(handle, wide.data() + done, n, &written, nullptr) == 0 || written == 0) return;
      done += written;
    }
    return;
  }
  // Files and pipes: UTF-8 with the system's line ends.
  std::string bytes;
  bytes.reserve(utf8.size() + utf8.size() / 32);
  for (const char c : utf8) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  WriteAll(handle, bytes);
}

}  // namespace rpo
