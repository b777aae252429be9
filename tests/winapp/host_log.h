#pragma once

#include "platform/text.h"
#include "winapp/win.h"

namespace rpo::winapp::test {

// The host's event log: one UTF-8 line an event, written through at once, so that a script reading
// the file sees each event as it happens. Without a path it writes nothing.
class EventLog {
 public:
  explicit EventLog(const Text& path) {
    if (path.empty()) return;
    file_ = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~EventLog() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  void Line(const Text& line) {
    if (file_ == INVALID_HANDLE_VALUE) return;
    std::string bytes = ToUtf8(line);
    bytes.push_back('\n');
    DWORD written = 0;
    WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

}  // namespace rpo::winapp::test
