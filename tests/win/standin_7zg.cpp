// The archiver's stand-in on Windows, for what the real one cannot show: the command line exactly as it
// arrived, a run that hangs, an exit code of our choice. Driven by the environment:
//   STANDIN_LOG       append each argument (as the C runtime split them) on its own line, then "--"
//   STANDIN_RAW_LOG   append the raw command line, "cwd=" and the current folder, then each argument as
//                     CommandLineToArgvW splits it, then "--"
//   STANDIN_SLEEP_MS  sleep this many milliseconds first
//   STANDIN_UNPACK    on "x", copy this file into the folder given with -o, under its own name
//   STANDIN_EXIT      exit with this code (default 0)
// All files are written in UTF-8.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n - 1) : 0, '\0');  // n counts the closing NUL
  if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring Setting(const wchar_t* name) {
  wchar_t buffer[32768];
  const DWORD n = ::GetEnvironmentVariableW(name, buffer, 32768);
  return n > 0 && n < 32768 ? std::wstring(buffer, n) : std::wstring();
}

void Append(const std::wstring& file, const std::string& text) {
  HANDLE h = ::CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(h);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (const std::wstring log = Setting(L"STANDIN_LOG"); !log.empty()) {
    std::string text;
    for (int i = 1; i < argc; ++i) text += Utf8(argv[i]) + "\n";
    Append(log, text + "--\n");
  }
  if (const std::wstring log = Setting(L"STANDIN_RAW_LOG"); !log.empty()) {
    std::string text = Utf8(::GetCommandLineW()) + "\n";
    wchar_t folder[MAX_PATH] = L"";
    ::GetCurrentDirectoryW(MAX_PATH, folder);
    text += "cwd=" + Utf8(folder) + "\n";
    int count = 0;
    if (wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
      for (int i = 1; i < count; ++i) text += Utf8(args[i]) + "\n";
      ::LocalFree(args);
    }
    Append(log, text + "--\n");
  }
  if (const std::wstring sleep = Setting(L"STANDIN_SLEEP_MS"); !sleep.empty()) {
    ::Sleep(static_cast<DWORD>(std::wcstoul(sleep.c_str(), nullptr, 10)));
  }
  if (const std::wstring unpack = Setting(L"STANDIN_UNPACK");
      !unpack.empty() && argc > 1 && argv[1] == std::wstring(L"x")) {
    for (int i = 2; i < argc; ++i) {
      const std::wstring arg = argv[i];
      if (arg.rfind(L"-o", 0) != 0) continue;
      const size_t slash = unpack.find_last_of(L"\\/");
      const std::wstring target = arg.substr(2) + L"\\" + unpack.substr(slash == std::wstring::npos ? 0 : slash + 1);
      if (!::CopyFileW(unpack.c_str(), target.c_str(), FALSE)) return 2;
    }
  }
  const std::wstring code = Setting(L"STANDIN_EXIT");
  return code.empty() ? 0 : static_cast<int>(std::wcstol(code.c_str(), nullptr, 10));
}
