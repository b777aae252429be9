#pragma once

#include <optional>
#include <string>
#include <vector>

#include "form/form_view.h"
#include "platform/exception.h"
#include "support/delegating_platform.h"
#include "support/test_support.h"

namespace rpo::test {

// The program "lives" in a test folder of its own, with or without the archiver beside it; its
// working folders go there too.
class ProgramInFolder : public DelegatingPlatform {
 public:
  explicit ProgramInFolder(Text folder) : folder_(std::move(folder)) {}
  Text ProgramPath() override { return folder_ + Separator() + u"rpoview"; }
  Text TempSetting() override { return folder_; }
  Text FileVersion() override { return u"2.0.0.4"; }

 private:
  Text folder_;
};

// A window without a toolkit: the user side scripted as in FakeUserSide, the window's state kept in
// plain fields, and every call that changes what the user sees written to `log` in order.
class FakeView : public FakeUserSide, public FormView {
 public:
  void SetCaption(const Text& text) override { caption = text; }
  void ShowTable() override {
    log.push_back("ShowTable");
    row = 1;
    topRow = 1;
  }
  void RefreshCells() override { log.push_back("RefreshCells"); }
  void RefreshRow(int r) override { log.push_back("RefreshRow " + std::to_string(r)); }
  int Row() const override { return row; }
  void SetRow(int r) override {
    log.push_back("SetRow " + std::to_string(r));
    row = r;
  }
  void SetTopRow(int r) override {
    log.push_back("SetTopRow " + std::to_string(r));
    topRow = r;
  }
  void FinishEditing() override { log.push_back("FinishEditing"); }
  void SetClipboardText(const Text& text) override {
    if (clipboardFails) throw Exception(u"Cannot open clipboard: Access is denied");
    clipboard = text;
  }
  void SetBusyCursor(bool busy) override { log.push_back(busy ? "Busy" : "NotBusy"); }
  void ProcessMessages() override { log.push_back("ProcessMessages " + ToUtf8(panels[4])); }
  void SetPackingTimer(bool running) override { packingTimer = running; }
  ScreenSize Screen() const override { return screen; }
  WindowFrame Frame() override { return frame; }
  void PlaceWindow(const WindowPlacement& p) override { placement = p; }
  void SetPanel(Panel panel, const Text& text) override {
    FakeUserSide::SetPanel(panel, text);
    if (panel == Panel::Sorting) log.push_back("Panel4 " + ToUtf8(text));
  }

  Text caption;
  std::vector<std::string> log;
  int row = 0;
  int topRow = 0;
  std::optional<Text> clipboard;
  bool clipboardFails = false;
  bool packingTimer = false;
  ScreenSize screen{1920, 1080};
  WindowFrame frame{};
  std::optional<WindowPlacement> placement;
};

}  // namespace rpo::test
