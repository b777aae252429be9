#pragma once

#include <chrono>
#include <functional>

#include "form/form_layout.h"
#include "platform/text.h"
#include "winapp/win.h"

namespace rpo::winapp {

// Waits until `finished` returns true, the messages pumped meanwhile. When that takes longer than
// `quiet`, a small window shows `notice` with a Cancel button, the owner disabled while it stands.
// Returns false when Cancel was pressed first (or the notice was closed).
bool WaitWithNotice(HWND owner, const Text& notice, const std::function<bool()>& finished,
                    std::chrono::milliseconds quiet = kWaitNoticeDelay);

// The notice's window, found by its class (tests drive it).
inline constexpr wchar_t kWaitNoticeClass[] = L"RpoviewWaitNotice";

}  // namespace rpo::winapp
