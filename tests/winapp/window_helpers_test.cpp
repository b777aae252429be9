// The wait notice, the clipboard and the hints under Wine.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/exception.h"
#include "winapp/clipboard.h"
#include "winapp/hints.h"
#include "winapp/wait_notice.h"
#include "winapp/win.h"

namespace rpo::winapp {
namespace {

// Looks the notice up by its window class alone, so it finds a notice of any owner; a null result
// means no notice exists at the moment of the poll.
HWND FindNotice() { return FindWindowW(kWaitNoticeClass, nullptr); }

// A shown window to own the notice, one for the suite: under Wine without a window manager, a shown
// top-level window takes two seconds to go.
class WaitNotice : public testing::Test {
 protected:
  // The owner is created once and shared, so each test must leave it enabled again; every test
  // below checks that after its wait.
  static void SetUpTestSuite() {
    owner_ = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  }
  static void TearDownTestSuite() { DestroyWindow(owner_); }
  static HWND owner_;
};

HWND WaitNotice::owner_ = nullptr;

// The condition turns true on the third poll, so the wait ends before any notice is due; the flag
// records whether any of those polls saw one.
TEST_F(WaitNotice, AShortWaitShowsNothing) {
  int polls = 0;
  bool noticeSeen = false;
  EXPECT_TRUE(WaitWithNotice(owner_, u"Ждите, идет распаковка архива...", [&] {
    // Once set, the flag stays true even if a later poll finds no notice.
    noticeSeen = noticeSeen || FindNotice() != nullptr;
    return ++polls == 3;
  }));
  EXPECT_FALSE(noticeSeen);
  EXPECT_NE(IsWindowEnabled(owner_), 0);
}

// The condition holds only after 800 ms, long enough for the notice to appear; its state is read
// on the first poll that finds it, while the wait is still running.
TEST_F(WaitNotice, ALongWaitShowsTheNoticeAndDisablesTheOwnerUntilItEnds) {
  const ULONGLONG start = GetTickCount64();
  HWND notice = nullptr;
  bool ownerDisabled = false;
  std::wstring text;
  EXPECT_TRUE(WaitWithNotice(owner_, u"Ждите, идет упаковка архива...", [&] {
    if (notice == nullptr && (notice = FindNotice()) != nullptr) {
      ownerDisabled = IsWindowEnabled(owner_) == 0;
      // The notice's text is in one of its children.
      EnumChildWindows(
          notice,
          [](HWND child, LPARAM out) {
            wchar_t buffer[128] = {};
            GetWindowTextW(child, buffer, 128);
            // Only a child whose text starts with the marker is copied, so other children such as
            // the button are skipped; returning TRUE lets the enumeration go on to the last child.
            if (std::wstring(buffer).find(L"Ждите") == 0) *reinterpret_cast<std::wstring*>(out) = buffer;
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&text));
    }
    return GetTickCount64() - start >= 800;
  }));
  EXPECT_NE(notice, nullptr);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_EQ(text, L"Ждите, идет упаковка архива...");
  // Once the wait has returned, the notice must be gone and the owner enabled again.
  EXPECT_EQ(FindNotice(), nullptr);
  EXPECT_NE(IsWindowEnabled(owner_), 0);
}

// The condition never turns true, so only the notice's button can end the wait, and it must end it
// at once: at most one poll may follow the click.
TEST_F(WaitNotice, CancelEndsTheWaitWithFalse) {
  int pollsAfterCancel = 0;
  bool cancelled = false;
  EXPECT_FALSE(WaitWithNotice(owner_, u"Ждите, идет распаковка архива...", [&] {
    if (cancelled) ++pollsAfterCancel;
    // The button is clicked only once, on the first poll that finds the notice.
    if (HWND notice = FindNotice(); notice != nullptr && !cancelled) {
      // The notice's button, pressed.
      SendMessageW(GetDlgItem(notice, IDCANCEL), BM_CLICK, 0, 0);
      cancelled = true;
    }
    return false;  // never ends by itself
  }));
  EXPECT_TRUE(cancelled);
  EXPECT_LE(pollsAfterCancel, 1);
  EXPECT_NE(IsWindowEnabled(owner_), 0);
}

// A WM_QUIT posted during the wait must not end it early: the wait still runs to the fifth poll,
// and the quit message with its code 3 is left in the queue for afterwards.
TEST_F(WaitNotice, AnEndOfTheProgramDuringTheWaitComesAfterIt) {
  int polls = 0;
  EXPECT_TRUE(WaitWithNotice(nullptr, u"Ждите...", [&] {
    if (polls == 0) PostQuitMessage(3);
    return ++polls == 5;
  }));
  MSG msg;
  // PM_REMOVE takes the quit message out, so it cannot reach later tests.
  ASSERT_NE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), 0);
  EXPECT_EQ(msg.wParam, 3U);
}

// An empty text must read back as an empty Text, not as nullopt.
TEST(Clipboard, HoldsTheTextGivenEmptyTextAndCyrillicIncluded) {
  for (const Text& text : {Text(u"RA123456785RU"), Text(u"Ёлка — щётка"), Text()}) {
    SetClipboardText(nullptr, text);
    EXPECT_EQ(ClipboardText(nullptr), std::optional<Text>(text));
  }
}

// A second thread opens the clipboard and holds it until released; the main thread spins until
// `holding` is set, so the write below always meets a held clipboard.
TEST(Clipboard, HeldByAnotherItCannotBeOpenedAndKeepsItsText) {
  SetClipboardText(nullptr, u"before");
  std::atomic<bool> holding = false;
  std::atomic<bool> release = false;
  std::thread other([&] {
    // The clipboard is held by a window (Wine tells two holders apart by their windows).
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (OpenClipboard(window) != 0) {
      holding = true;
      while (!release) Sleep(5);
      CloseClipboard();
    }
    DestroyWindow(window);
  });
  while (!holding) Sleep(5);
  try {
    SetClipboardText(nullptr, u"after");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    const Text prefix = u"Cannot open clipboard: ";
    EXPECT_EQ(e.Message().substr(0, prefix.size()), prefix);
    EXPECT_GT(e.Message().size(), prefix.size());  // the system's reason follows
  }
  // The holder closes the clipboard and is joined before the read, so the read meets a free
  // clipboard that still has the earlier text.
  release = true;
  other.join();
  EXPECT_EQ(ClipboardText(nullptr), std::optional<Text>(u"before"));
}

// The hint a tooltip would show at a point of the owner's client area, where no child takes the mouse.
std::wstring HintAt(HWND tip, HWND owner, POINT p) {
  wchar_t text[80] = {};
  TTHITTESTINFOW hit{};
  hit.hwnd = owner;
  hit.pt = p;
  hit.ti.cbSize = sizeof hit.ti;
  hit.ti.lpszText = text;
  // TTM_HITTESTW returns zero when no tool covers the point, which is read as no hint.
  if (SendMessageW(tip, TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit)) == 0) return L"";
  // The text is written into `text` through the pointer set in hit.ti, at most 80 characters.
  SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&hit.ti));
  return text;
}

// The disabled button spans x 100..140 and the hidden one 200..240, so (110, 10) and (210, 10)
// fall inside each of them.
TEST(Hints, ADisabledControlKeepsItsHintAHiddenOneHasNone) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const HWND owner =
      CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr, instance, nullptr);
  const HWND disabled = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_DISABLED, 100, 0, 40, 20, owner,
                                        nullptr, instance, nullptr);
  const HWND hidden = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD, 200, 0, 40, 20, owner, nullptr, instance, nullptr);
  {
    Hints hints(owner);
    hints.Add(disabled, u"Сохранить");
    hints.Add(hidden, u"Отобрать записи");
    // Takes the first top-level window of the tooltip class as the one the Hints object made.
    const HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(HintAt(tip, owner, {110, 10}), L"Сохранить");
    EXPECT_EQ(HintAt(tip, owner, {210, 10}), L"");

    // The place follows the control.
    MoveWindow(disabled, 20, 0, 40, 20, FALSE);
    // After the move the button spans x 20..60: the new point (30, 10) must give the hint, and the
    // old point (110, 10) none.
    hints.ControlsMoved();
    EXPECT_EQ(HintAt(tip, owner, {30, 10}), L"Сохранить");
    EXPECT_EQ(HintAt(tip, owner, {110, 10}), L"");
  }
  // The Hints object has already gone at the end of the block, so the owner is destroyed last.
  DestroyWindow(owner);
}

}  // namespace
}  // namespace rpo::winapp
