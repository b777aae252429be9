#pragma once

#include <array>
#include <memory>
#include <vector>

#include "form/form_view.h"
#include "form/main_form.h"
#include "winapp/gdi.h"
#include "winapp/grid.h"
#include "winapp/grid_events.h"
#include "winapp/hints.h"
#include "winapp/pictures.h"
#include "winapp/win.h"
#include "winapp/window_proc.h"

namespace rpo {
class Platform;
}

namespace rpo::winapp {

// The program's window on Win32. Its controls keep the names of the form; it only draws and forwards
// the controls' events to the form (TMainForm), which decides. Sizes are the form's, designed at 96
// pixels per inch and scaled to the monitor's.
class MainWindow final : public FormView, private GridEvents, private WindowHandler {
 public:
  static constexpr wchar_t kClassName[] = L"TMainForm";
  // Control identifiers, for WM_COMMAND and for tests that look the controls up.
  enum ControlId : int { kLabel1 = 100, kSPIEdit, kSpeedButton1, kSpeedButton2, kStringGrid1, kStatusBar1 };
  // The command of the window's own keys (Ctrl+S).
  static constexpr int kSaveKeyCommand = 200;

  MainWindow(Platform& platform, FormOptions options = {});
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Builds the window and its controls, hidden; false when the system refuses to.
  bool Create();
  // The start-up; false when the program ends without the window taking input.
  bool FormCreate(const std::vector<Text>& args) { return form_.FormCreate(args); }
  // Shows the window with the search box focused.
  void Show(int showCommand);
  // The message loop, until the window is gone.
  void RunMessageLoop();
  // The window's own keys, before the dialog manager and the controls see them: Ctrl+S, wherever the
  // focus is in the window. True when `msg` was one of them and has been handled.
  bool TranslateKeys(MSG& msg);

  HWND Window() const { return hwnd_; }
  int Dpi() const { return dpi_; }
  TMainForm& form() { return form_; }
  const Text& PanelText(Panel panel) const { return panelTexts_[static_cast<size_t>(panel)]; }

  // UserSide
  void ShowMessage(const Text& text) override;
  Answer Ask(const Text& text, const Text& caption, Buttons buttons) override;
  void ShowError(const Text& text) override;
  void SetPanel(Panel panel, const Text& text) override;
  void SetSaveEnabled(bool enabled) override;
  bool SaveEnabled() const override;
  bool WaitWithNotice(const Text& notice, const std::function<bool()>& finished) override;
  void Pause(std::chrono::milliseconds duration) override;

  // FormView
  void SetCaption(const Text& caption) override;
  void ShowTable() override;
  void RefreshCells() override;
  void RefreshRow(int row) override;
  int Row() const override;
  void SetRow(int row) override;
  void SetTopRow(int row) override;
  void FinishEditing() override;
  void SetClipboardText(const Text& text) override;
  void SetBusyCursor(bool busy) override;
  void ProcessMessages() override;
  void SetPackingTimer(bool running) override;
  ScreenSize Screen() const override;
  WindowFrame Frame() override;
  void PlaceWindow(const WindowPlacement& placement) override;

 private:
  LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

  // GridEvents: the table's events, forwarded to the form.
  void HeaderClicked(int col) override;
  void CurrentCellChanged(CellPos cell) override;
  void CellTextSet(CellPos cell, const Text& text) override;
  void ContextCell(std::optional<CellPos> cell) override;
  void CopyKey(CellPos cell) override;

  void BuildControls();
  // Places the controls of the top strip and the status bar's panels for the current pixels per inch.
  void LayoutFixedControls();
  // The table and the status bar follow the client area's size.
  void LayoutToClient(int width, int height);
  void ApplyFont();
  void OnDpiChanged(int dpi, const RECT& suggested);
  // Takes the pixels per inch of the monitor the window is on; false when they were the same already.
  bool TakeWindowDpi();
  // Asks the form; true when the window may go.
  bool CloseQuery();
  void OnSearchChanged();
  void DrawChangedPanel(const DRAWITEMSTRUCT& item);

  int Scale(int designed) const;
  int Unscale(int pixels) const;

  TMainForm form_;
  HWND hwnd_ = nullptr;
  int dpi_ = 96;
  OwnedFont font_;
  HACCEL keys_ = nullptr;
  SaveButtonPictures pictures_;
  std::unique_ptr<Hints> hints_;
  std::unique_ptr<Grid> grid_;

  // The controls, by the names of the form (the grid is StringGrid1, the menu is never made: nothing
  // shows it).
  HWND Label1 = nullptr;
  HWND SPIEdit = nullptr;
  HWND SpeedButton1 = nullptr;
  HWND SpeedButton2 = nullptr;
  HWND StatusBar1 = nullptr;

  // The table is anchored to all four edges; its distance to the right edge changes when the start-up
  // sizes it to its columns.
  int tableRightGap_ = kTableRightGap;
  // The control that had the focus when the window was last deactivated.
  HWND lastFocus_ = nullptr;
  std::array<Text, 5> panelTexts_;
  bool packingTimer_ = false;
};

}  // namespace rpo::winapp
