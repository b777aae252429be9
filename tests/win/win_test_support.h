#pragma once

// Helpers of the Windows backend's tests: paths with any characters, files read and written without
// the code under test, environment variables set for the test's duration.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/win32_support.h"
#include "platform/win32/windows_api.h"
#include "support/test_support.h"

namespace rpo::test {

// `name` inside the folder, as the program's text (the name may hold any characters).
inline Text Under(const TempDir& dir, const Text& name) { return FromWide(dir.path().wstring()) + u"\\" + name; }

inline std::filesystem::path Native(const Text& path) { return std::filesystem::path(WideString(path)); }

inline void WriteBytes(const Text& path, const std::string& bytes) {
  std::filesystem::create_directories(Native(path).parent_path());
  std::ofstream out(Native(path), std::ios::binary);
  out << bytes;
}

inline std::string ReadAll(const Text& path) {
  std::ifstream in(Native(path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline DWORD AttributesOf(const Text& path) { return ::GetFileAttributesW(Wide(path)); }

// An environment variable of this process (and of the children it starts), restored at the end.
class ScopedVariable {
 public:
  ScopedVariable(const Text& name, const Text& value) : name_(name) {
    wchar_t buffer[32768];
    const DWORD n = ::GetEnvironmentVariableW(Wide(name), buffer, 32768);
    had_ = n > 0;
    old_ = FromWide(std::wstring_view(buffer, had_ ? n : 0));
    ::SetEnvironmentVariableW(Wide(name), Wide(value));
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { ::SetEnvironmentVariableW(Wide(name_), had_ ? Wide(old_) : nullptr); }

 private:
  Text name_;
  Text old_;
  bool had_ = false;
};

// HKEY_CURRENT_USER\Environment "Temp" of the test's choice; the original value comes back at the end.
class ScopedTempValue {
 public:
  ScopedTempValue() {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, L"Environment", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    DWORD size = sizeof(saved_);
    hadValue_ = ::RegQueryValueExW(key_, L"Temp", nullptr, &savedType_, saved_, &size) == ERROR_SUCCESS;
    savedSize_ = size;
  }
  ScopedTempValue(const ScopedTempValue&) = delete;
  ScopedTempValue& operator=(const ScopedTempValue&) = delete;
  ~ScopedTempValue() {
    if (hadValue_) {
      ::RegSetValueExW(key_, L"Temp", 0, savedType_, saved_, savedSize_);
    } else {
      ::RegDeleteValueW(key_, L"Temp");
    }
    ::RegCloseKey(key_);
  }
  // Stores the text with its terminating null; false on failure.
  bool Store(DWORD type, const Text& value) {
    return ::RegSetValueExW(key_, L"Temp", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
  }
  bool StoreNumber(DWORD number) {
    return ::RegSetValueExW(key_, L"Temp", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number) ==
           ERROR_SUCCESS;
  }
  void Remove() { ::RegDeleteValueW(key_, L"Temp"); }

 private:
  HKEY key_ = nullptr;
  bool hadValue_ = false;
  DWORD savedType_ = 0;
  BYTE saved_[4096];
  DWORD savedSize_ = 0;
};

// The lines of a UTF-8 text file.
inline std::vector<Text> Lines(const Text& path) {
  std::vector<Text> lines;
  std::istringstream in(ReadAll(path));
  for (std::string line; std::getline(in, line);) lines.push_back(FromUtf8(line));
  return lines;
}

}  // namespace rpo::test
