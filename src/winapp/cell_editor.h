#pragma once

#include <string_view>

#include "platform/text.h"
#include "winapp/grid_layout.h"
#include "winapp/win.h"
#include "winapp/window_proc.h"

namespace rpo::winapp {

// The grid's in-place editor: an EDIT control over one cell. It never lets "|", CR, LF or NUL in,
// typed or pasted, and says why in a balloon of its own (Wine shows no EM_SHOWBALLOONTIP).
class CellEditor final : private WindowHandler {
 public:
  // What the editor asks of the grid.
  class Host {
   public:
    // The editor's text for its cell: after every change, and once as it closes.
    virtual void HandOver(CellPos cell, const Text& text) = 0;
    // Enter (commit) or Escape (restore) was pressed in the editor.
    virtual void EditorKeyClose(bool commit) = 0;
    // A key that moves the current cell (Up, Down, PgUp, PgDn): the edit ends and the grid moves.
    virtual void EditorMoveKey(UINT key) = 0;
    virtual HWND GridWindow() const = 0;

   protected:
    ~Host() = default;
  };

  // Posted to the grid when the editor loses the focus; wParam: the editor's window, so that a late
  // post for an editor already closed is told apart.
  static constexpr UINT kFocusLostMessage = WM_APP + 41;
  // The grid's timer that hides the warning.
  static constexpr UINT_PTR kWarningTimer = 41;

  explicit CellEditor(Host& host);
  ~CellEditor();
  CellEditor(const CellEditor&) = delete;
  CellEditor& operator=(const CellEditor&) = delete;

  bool IsOpen() const { return edit_ != nullptr; }
  HWND Window() const { return edit_; }
  CellPos Cell() const { return cell_; }

  // Opens over `rect` (grid client pixels) with the cell's whole text, selected, and takes the focus.
  void Open(CellPos cell, const RECT& rect, std::u16string_view text, HFONT font);
  // A character typed on the grid goes on into the editor, through its filter.
  void Type(wchar_t ch);
  // Hands over once (commit: the editor's text; else the text from before it opened) and goes. The
  // focus comes back to the grid when the editor had it.
  void Close(bool commit);
  // Goes without handing anything over: the grid itself is going.
  void Discard();

  // The grid forwards these.
  void OnCommand(WPARAM wParam, LPARAM lParam);
  void OnFocusLost(HWND editor);
  void OnWarningTimer();

 private:
  // The EDIT control's messages, before its own procedure.
  LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  Text CurrentText() const;
  void Paste();
  void ShowWarning();
  void HideWarning();

  Host& host_;
  HWND edit_ = nullptr;
  HWND tip_ = nullptr;
  CellPos cell_;
  Text original_;
  bool settingText_ = false;  // our own text changes are no edits
};

}  // namespace rpo::winapp
