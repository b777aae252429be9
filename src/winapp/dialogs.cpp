/*
 * Derives the window title from the running program's file name and shows message boxes under it;
 * a question's box result is mapped to an Answer, so Cancel or a box that failed never reads as
 * Yes.
 */
#include "winapp/dialogs.h"

#include <vector>

#include "winapp/win_text.h"

namespace rpo::winapp {

Text TitleFromProgramPath(TextView path) {
  const size_t slash = path.find_last_of(u"\\/");
  TextView name = slash == TextView::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind(u'.');
  // The dot > 0 test keeps a name whose only dot comes first, such as ".rpo", whole rather than
  // empty; "rpoview.exe" gives "rpoview".
  if (dot != TextView::npos && dot > 0) name = name.substr(0, dot);
  return Text(name);
}

Text ApplicationTitle() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return u"rpoview";
    // GetModuleFileNameW returns the buffer's size when the path was cut, so a result below the
    // size means the whole path fit; otherwise the buffer doubles and the call repeats.
    if (n < buffer.size()) return TitleFromProgramPath(TextView(reinterpret_cast<const char16_t*>(buffer.data()), n));
    buffer.resize(buffer.size() * 2);
  }
}

HWND DialogOwner(HWND mainWindow) {
  return mainWindow != nullptr && IsWindowVisible(mainWindow) != 0 ? mainWindow : nullptr;
}

void ShowMessage(HWND owner, const Text& text) {
  const Text title = ApplicationTitle();
  MessageBoxW(owner, Wide(text), Wide(title), MB_OK);
}

Answer AnswerFor(int messageBoxResult, Buttons buttons) {
  switch (messageBoxResult) {
    case IDYES:
      return Answer::Yes;
    case IDNO:
      return Answer::No;
    default:
      return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
  }
}

Answer Ask(HWND owner, const Text& text, const Text& caption, Buttons buttons) {
  const UINT type = buttons == Buttons::YesNoCancel ? MB_YESNOCANCEL : MB_YESNO;
  return AnswerFor(MessageBoxW(owner, Wide(text), Wide(caption), type), buttons);
}

void ShowError(HWND owner, const Text& text) {
  const Text title = ApplicationTitle();
  MessageBoxW(owner, Wide(text), Wide(title), MB_OK | MB_ICONERROR);
}

void Pause(std::chrono::milliseconds duration) { Sleep(static_cast<DWORD>(duration.count())); }

}  // namespace rpo::winapp
