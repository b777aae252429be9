#pragma once

// Helpers of the Windows backend's tests: paths with any characters, files read and written without
// the code under test, environment variables set for the test's duration.
#include "platform/win32/windows_api.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/win32_support.h"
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

// The lines of a UTF-8 text file.
inline std::vector<Text> Lines(const Text& path) {
  std::vector<Text> lines;
  std::istringstream in(ReadAll(path));
  for (std::string line; std::getline(in, line);) lines.push_back(FromUtf8(line));
  return lines;
}

}  // namespace rpo::test
