#include "winapp/clipboard.h"

#include <cstring>

#include "platform/exception.h"
#include "platform/wide.h"

namespace rpo::winapp {

namespace {

// Another program may hold the clipboard for a moment (a clipboard manager reading what was just
// put there): a few short tries before the failure is reported.
bool OpenClipboardBriefly(HWND owner) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (::OpenClipboard(owner) != 0) return true;
    ::Sleep(20);
  }
  return false;
}

class ClipboardOpen {
 public:
  ClipboardOpen() = default;
  ~ClipboardOpen() { ::CloseClipboard(); }
  ClipboardOpen(const ClipboardOpen&) = delete;
  ClipboardOpen& operator=(const ClipboardOpen&) = delete;
};

}  // namespace

void SetClipboardText(HWND owner, const Text& text) {
  // The block is made before the clipboard is emptied, so that a failure leaves its content.
  const size_t bytes = (text.size() + 1) * sizeof(char16_t);
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block == nullptr) throw Exception(SystemReason(::GetLastError()));
  void* data = ::GlobalLock(block);
  std::memcpy(data, text.c_str(), bytes);
  ::GlobalUnlock(block);

  if (!OpenClipboardBriefly(owner)) {
    const DWORD error = ::GetLastError();
    ::GlobalFree(block);
    throw Exception(u"Cannot open clipboard: " + SystemReason(error));
  }
  const ClipboardOpen open;
  ::EmptyClipboard();
  if (::SetClipboardData(CF_UNICODETEXT, block) == nullptr) {
    const DWORD error = ::GetLastError();
    ::GlobalFree(block);
    throw Exception(SystemReason(error));
  }
}

std::optional<Text> ClipboardText(HWND owner) {
  if (::IsClipboardFormatAvailable(CF_UNICODETEXT) == 0 || !OpenClipboardBriefly(owner)) return std::nullopt;
  const ClipboardOpen open;
  HANDLE block = ::GetClipboardData(CF_UNICODETEXT);
  if (block == nullptr) return std::nullopt;
  const auto* data = static_cast<const char16_t*>(::GlobalLock(block));
  if (data == nullptr) return std::nullopt;
  // The block may be larger than its text: the text ends at its NUL or at the block's end.
  const size_t capacity = ::GlobalSize(block) / sizeof(char16_t);
  size_t length = 0;
  while (length < capacity && data[length] != u'\0') ++length;
  Text text(data, length);
  ::GlobalUnlock(block);
  return text;
}

}  // namespace rpo::winapp
