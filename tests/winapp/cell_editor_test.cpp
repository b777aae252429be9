// The grid's in-place editor under Wine: when it opens, what it hands to the cell, what it refuses.
#include <gtest/gtest.h>

#include "grid_fixture.h"
#include "winapp/clipboard.h"

namespace rpo::winapp::test {
namespace {

using Lines = std::vector<std::string>;

class CellEditorTest : public GridWindowTest {
 protected:
  // Makes the cell current and opens its editor as a person does: a second click on it.
  void OpenBySecondClick(CellPos cell) {
    if (!(grid_->CurrentCell() == cell)) Click(cell);
    Click(cell);
    ASSERT_TRUE(grid_->Editing());
    events_.lines.clear();
    events_.texts.clear();
  }
};

TEST_F(CellEditorTest, ASecondClickOpensTheEditorWithTheWholeTextSelectedAndReportsNothingYet) {
  Click({4, kLongRow});
  EXPECT_FALSE(grid_->Editing());
  Click({4, kLongRow});
  ASSERT_TRUE(grid_->Editing());
  EXPECT_EQ(GetFocus(), grid_->EditorWindow());
  EXPECT_EQ(EditorText(), Field(4, kLongRow));  // all 40,000 characters: no limit of 32,767
  EXPECT_EQ(EditorSelection(), (std::pair<DWORD, DWORD>{0, 40000}));
  EXPECT_EQ(events_.lines, (Lines{"current 4,4"}));
}

TEST_F(CellEditorTest, ACellLongerThanAnEditsDefaultLimitTakesMoreText) {
  OpenBySecondClick({4, kLongRow});
  SendMessageW(grid_->EditorWindow(), EM_SETSEL, 40000, 40000);
  Char(L'ё');
  Key(VK_RETURN);
  EXPECT_EQ(table_.Cell(4, kLongRow), Field(4, kLongRow) + u"ё");
}

TEST_F(CellEditorTest, OpeningAndClosingChangesNoCellButHandsItsTextOverOnce) {
  OpenBySecondClick({4, kLongRow});
  Key(VK_RETURN);
  EXPECT_FALSE(grid_->Editing());
  ASSERT_EQ(events_.texts.size(), 1U);
  EXPECT_EQ(events_.texts[0], Field(4, kLongRow));
  EXPECT_EQ(table_.Cell(4, kLongRow), Field(4, kLongRow));
  EXPECT_EQ(GetFocus(), grid_->Window());
}

TEST_F(CellEditorTest, EveryChangeIsHandedOverAndEnterHandsTheTextOverOnceMore) {
  OpenBySecondClick({2, 5});
  Char(L'R');  // replaces the selected text
  Char(L'Ж');
  Key(VK_RETURN);
  EXPECT_EQ(events_.lines, (Lines{"text 2,5 'R'", "text 2,5 'RЖ'", "text 2,5 'RЖ'"}));
  EXPECT_EQ(table_.Cell(2, 5), u"RЖ");
  EXPECT_FALSE(grid_->Editing());
  EXPECT_EQ(GetFocus(), grid_->Window());
  EXPECT_EQ(parentCommands_, std::vector<UINT>{});
}

TEST_F(CellEditorTest, EscapeRestoresTheTextFromBeforeTheEditorOpened) {
  OpenBySecondClick({3, 7});
  Char(L'x');
  Key(VK_ESCAPE);
  EXPECT_EQ(events_.lines, (Lines{"text 3,7 'x'", "text 3,7 'Письмо'"}));
  EXPECT_EQ(table_.Cell(3, 7), u"Письмо");
  EXPECT_FALSE(grid_->Editing());
}

TEST_F(CellEditorTest, F2EnterTypingAndADoubleClickOpenItToo) {
  Key(VK_F2);
  EXPECT_TRUE(grid_->Editing());
  Key(VK_ESCAPE);
  Key(VK_RETURN);
  EXPECT_TRUE(grid_->Editing());
  Key(VK_ESCAPE);
  // A character typed on the grid goes into the editor in place of the cell's text.
  Char(L'Щ');
  EXPECT_TRUE(grid_->Editing());
  EXPECT_EQ(EditorText(), u"Щ");
  Key(VK_ESCAPE);
  const POINT p = Centre({3, 6});
  SendMessageW(grid_->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  SendMessageW(grid_->Window(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  SendMessageW(grid_->Window(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  Pump();
  EXPECT_TRUE(grid_->Editing());
  EXPECT_EQ(grid_->CurrentCell(), (CellPos{3, 6}));
}

TEST_F(CellEditorTest, ForbiddenCharactersAreRefusedWithAWarningAndChangeNothing) {
  OpenBySecondClick({2, 5});
  const Text before = EditorText();
  for (const wchar_t ch : {L'|', L'\r', L'\n', L'\0'}) {
    Char(ch);
    EXPECT_EQ(EditorText(), before) << static_cast<int>(ch);
    // The refused key does not replace the selection either.
    EXPECT_EQ(EditorSelection(), (std::pair<DWORD, DWORD>{0, static_cast<DWORD>(before.size())}));
  }
  EXPECT_TRUE(WarningShown());
  EXPECT_EQ(events_.lines, Lines{});
  Key(VK_RETURN);
  EXPECT_FALSE(WarningShown());
  EXPECT_EQ(table_.Cell(2, 5), before);
}

TEST_F(CellEditorTest, APasteKeepsTheRestOfItsText) {
  SetClipboardText(grid_->Window(), Text(u"a|b\r\nв\0г|", 9));
  OpenBySecondClick({3, 2});
  Char(0x16);                       // Ctrl+V
  EXPECT_EQ(EditorText(), u"abв");  // the text ends at its NUL
  EXPECT_TRUE(WarningShown());
  SendMessageW(grid_->EditorWindow(), WM_PASTE, 0, 0);  // the editor's own menu
  EXPECT_EQ(EditorText(), u"abвabв");
  Key(VK_INSERT, /*shift=*/true);
  EXPECT_EQ(EditorText(), u"abвabвabв");
  Key(VK_RETURN);
  EXPECT_EQ(table_.Cell(3, 2), u"abвabвabв");
}

TEST_F(CellEditorTest, CtrlCOnTheGridReportsTheCurrentCellAndInTheEditorCopiesItsSelection) {
  Click({2, 3});
  events_.lines.clear();
  Key('C', /*shift=*/false, /*ctrl=*/true);
  Key('C');                                 // without Ctrl it is no copy
  Key('C', /*shift=*/true, /*ctrl=*/true);  // nor with Shift
  EXPECT_EQ(events_.lines, Lines{"copy 2,3"});
  EXPECT_FALSE(grid_->Editing());

  // In the open editor the key is the editor's own: its selection goes to the clipboard.
  SetClipboardText(grid_->Window(), u"before");
  OpenBySecondClick({3, 2});
  SendMessageW(grid_->EditorWindow(), EM_SETSEL, 0, 3);
  Key('C', /*shift=*/false, /*ctrl=*/true);
  Char(0x03);  // what TranslateMessage makes of Ctrl+C
  EXPECT_EQ(ClipboardText(grid_->Window()), Text(u"Пис"));
  EXPECT_EQ(events_.lines, Lines{});
  EXPECT_TRUE(grid_->Editing());
}

TEST_F(CellEditorTest, TextSetInTheEditorAnyOtherWayLosesItsForbiddenCharacters) {
  OpenBySecondClick({3, 2});
  SendMessageW(grid_->EditorWindow(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"x|y\nz"));
  Pump();
  EXPECT_EQ(EditorText(), u"xyz");
  ASSERT_FALSE(events_.texts.empty());
  EXPECT_EQ(events_.texts.back(), u"xyz");
  EXPECT_TRUE(WarningShown());
}

TEST_F(CellEditorTest, LosingTheFocusCommitsAndLeavesTheFocusWhereItWent) {
  OpenBySecondClick({1, 3});
  Char(L'k');
  SetFocus(other_);
  Pump();
  EXPECT_FALSE(grid_->Editing());
  EXPECT_EQ(GetFocus(), other_);
  EXPECT_EQ(events_.lines, (Lines{"text 1,3 'k'", "text 1,3 'k'"}));
}

TEST_F(CellEditorTest, APressOnAnotherCellCommitsThenMoves) {
  OpenBySecondClick({1, 3});
  Char(L'q');
  Click({2, 8});
  EXPECT_EQ(events_.lines, (Lines{"text 1,3 'q'", "text 1,3 'q'", "current 2,8"}));
  EXPECT_FALSE(grid_->Editing());
  EXPECT_EQ(GetFocus(), grid_->Window());
}

TEST_F(CellEditorTest, UpAndDownEndTheEditAndMoveOn) {
  OpenBySecondClick({1, 3});
  Char(L'u');
  Key(VK_DOWN);
  EXPECT_EQ(events_.lines, (Lines{"text 1,3 'u'", "text 1,3 'u'", "current 1,4"}));
  EXPECT_FALSE(grid_->Editing());
}

TEST_F(CellEditorTest, ADialogManagerLeavesEnterAndEscapeToTheEditor) {
  // The program's message loop passes every message through IsDialogMessage, which would make Enter
  // IDOK and Escape IDCANCEL for the window.
  for (const WPARAM key : {WPARAM{VK_ESCAPE}, WPARAM{VK_RETURN}}) {
    OpenBySecondClick({2, 9});
    Char(L'z');
    MSG msg{grid_->EditorWindow(), WM_KEYDOWN, key, 1, 0, {}};
    EXPECT_NE(IsDialogMessageW(parent_, &msg), 0);
    Pump();
    EXPECT_FALSE(grid_->Editing()) << key;
    EXPECT_EQ(events_.lines.back(), key == VK_RETURN ? "text 2,9 'z'" : "text 2,9 '" + ToUtf8(Field(2, 9)) + "'");
  }
  EXPECT_EQ(parentCommands_, std::vector<UINT>{});
}

TEST_F(CellEditorTest, FinishingEditingFromTheProgramCommits) {
  OpenBySecondClick({0, 2});
  Char(L'7');
  grid_->FinishEditing();
  EXPECT_FALSE(grid_->Editing());
  EXPECT_EQ(events_.lines, (Lines{"text 0,2 '7'", "text 0,2 '7'"}));
  grid_->FinishEditing();  // nothing open: nothing handed over
  EXPECT_EQ(events_.lines.size(), 2U);
}

TEST_F(CellEditorTest, ATableChangedUnderAnOpenEditorGetsNoLastHandOver) {
  // A sort while editing: the editor's cell may hold another record now.
  OpenBySecondClick({3, 4});
  Char(L'x');
  grid_->TableChanged();
  EXPECT_FALSE(grid_->Editing());
  EXPECT_EQ(events_.lines, (Lines{"text 3,4 'x'"}));
}

TEST_F(CellEditorTest, ARowRepaintedByTheProgramLeavesTheEditorAsItIs) {
  OpenBySecondClick({3, 4});
  Char(L'y');
  grid_->RefreshRow(4);
  UpdateWindow(grid_->Window());
  EXPECT_TRUE(grid_->Editing());
  EXPECT_EQ(EditorText(), u"y");
  EXPECT_EQ(events_.lines, (Lines{"text 3,4 'y'"}));
}

TEST_F(CellEditorTest, ScrollingEndsTheEdit) {
  OpenBySecondClick({0, 2});
  SendMessageW(grid_->Window(), WM_VSCROLL, SB_LINEDOWN, 0);
  Pump();
  EXPECT_FALSE(grid_->Editing());
  EXPECT_EQ(events_.lines, (Lines{"text 0,2 '2'"}));
}

}  // namespace
}  // namespace rpo::winapp::test
