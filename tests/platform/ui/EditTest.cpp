// The edit control: typing, caret keys, selection messages, the limit in UTF-16 units,
// multi-line wrapping, notifications to the parent, colours and the blinking caret.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "platform/ui/Edit.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WndDc.h"

namespace {

// A parent that records the edit's notifications and answers its colour question.
class EditParent : public CWnd {
 public:
  std::vector<UINT> codes;
  CBrush* brush = nullptr;
  COLORREF textColour = RGB(0, 0, 0);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    codes.push_back(HIWORD(static_cast<std::uintptr_t>(wParam)));
    return TRUE;
  }
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind) override {
    if (kind == CTLCOLOR_EDIT && brush) {
      dc->SetTextColor(textColour);
      return static_cast<HBRUSH>(brush->GetSafeHandle());
    }
    return CWnd::OnCtlColor(dc, control, kind);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnPaint() override {
    CPaintDC dc(this);
  }
};

// An edit that answers the reflected colour question itself.
class OwnColourEdit : public CEdit {
 public:
  CBrush own;
 protected:
  HBRUSH CtlColor(CDC*, UINT) override { return static_cast<HBRUSH>(own.GetSafeHandle()); }
};

class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  }
  void Make(DWORD style, const CRect& rect = CRect(10, 10, 210, 40)) {
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | style, rect, &parent, 7));
    edit.SetFocus();
    ui.RunUntilIdle();
    parent.codes.clear();
  }
  CString Text() {
    CString t;
    edit.GetWindowText(t);
    return t;
  }
  std::pair<int, int> Sel() {
    DWORD s = 0;
    DWORD e = 0;
    edit.SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return {static_cast<int>(s), static_cast<int>(e)};
  }
  void Type(const std::wstring& keys) {
    for (wchar_t c : keys) ui.PostChar(c);
    ui.RunUntilIdle();
  }

  pm::UiHarness ui{640, 480};
  EditParent parent;
  CEdit edit;
};

TEST_F(EditTest, TypingAndCaretKeysEditWhereTheCaretIs) {
  struct Case {
    const char* name;
    std::wstring typedFirst;
    std::vector<UINT> keys;  // then these keys; VK_SHIFT and VK_CONTROL toggle the key held
    std::wstring typedAfter;
    std::wstring text;
    std::pair<int, int> sel;
  };
  const std::vector<Case> cases = {
      {"plain", L"abc", {}, L"", L"abc", {3, 3}},
      {"backspace", L"abc\b", {}, L"", L"ab", {2, 2}},
      {"left then type", L"ac", {VK_LEFT}, L"b", L"abc", {2, 2}},
      {"home then delete", L"abc", {VK_HOME, VK_DELETE}, L"", L"bc", {0, 0}},
      {"shift-left selects, typing replaces", L"abcd", {VK_SHIFT, VK_LEFT, VK_LEFT, VK_SHIFT}, L"X", L"abX", {3, 3}},
      {"shift-home selects to start", L"abcd", {VK_SHIFT, VK_HOME, VK_SHIFT}, L"", L"abcd", {0, 4}},
      {"left collapses a selection to its start", L"abcd", {VK_SHIFT, VK_LEFT, VK_LEFT, VK_SHIFT, VK_LEFT}, L"",
       L"abcd", {2, 2}},
      {"end after home", L"abc", {VK_HOME, VK_END}, L"d", L"abcd", {4, 4}},
      {"control codes type nothing", L"a\t\x01", {}, L"", L"a", {1, 1}},
      {"enter in a single line types nothing", L"a\r", {}, L"", L"a", {1, 1}},
      {"backspace at start does nothing", L"a", {VK_HOME}, L"\b", L"a", {0, 0}},
      {"control-A selects all, typing replaces it", L"abcd", {VK_HOME, VK_CONTROL, 'A', VK_CONTROL}, L"x", L"x",
       {1, 1}},
      {"A alone types its letter", L"ab", {VK_HOME, 'A'}, L"", L"aab", {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(ES_AUTOHSCROLL);
    Type(c.typedFirst);
    bool shift = false;
    bool control = false;
    for (UINT k : c.keys) {
      if (k == VK_SHIFT) {
        shift = !shift;
        if (shift) ui.PostKeyDown(VK_SHIFT); else ui.PostKeyUp(VK_SHIFT);
      } else if (k == VK_CONTROL) {
        control = !control;
        if (control) ui.PostKeyDown(VK_CONTROL); else ui.PostKeyUp(VK_CONTROL);
      } else {
        ui.PostKey(k);
      }
      ui.RunUntilIdle();
    }
    Type(c.typedAfter);
    EXPECT_EQ(Text(), CString(c.text.c_str()));
    EXPECT_EQ(Sel(), c.sel);
    edit.DestroyWindow();
  }
}

TEST_F(EditTest, SelectionMessagesAndReplace) {
  Make(ES_AUTOHSCROLL);
  edit.SetWindowText(L"hello world");
  EXPECT_EQ(Sel(), std::make_pair(0, 0));
  edit.SendMessage(EM_SETSEL, 0, -1);
  EXPECT_EQ(Sel(), std::make_pair(0, 11));
  edit.SendMessage(EM_SETSEL, 6, 11);
  edit.SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(L"there"));
  EXPECT_EQ(Text(), CString(L"hello there"));
  EXPECT_EQ(Sel(), std::make_pair(11, 11));
  // Reversed ends: the selection is the same range.
  edit.SendMessage(EM_SETSEL, 5, 0);
  EXPECT_EQ(Sel(), std::make_pair(0, 5));
  // -1 start: selection dropped, caret where it was (the moving end, 0).
  edit.SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(Sel(), std::make_pair(0, 0));
  // Out-of-range ends are clamped.
  edit.SendMessage(EM_SETSEL, 3, 500);
  EXPECT_EQ(Sel(), std::make_pair(3, 11));
  // The packed answer holds both ends.
  const auto packed = static_cast<DWORD>(edit.SendMessage(EM_GETSEL));
  EXPECT_EQ(LOWORD(packed), 3);
  EXPECT_EQ(HIWORD(packed), 11);
}

TEST_F(EditTest, LimitCountsUtf16UnitsAndKeepsPairsWhole) {
  Make(ES_AUTOHSCROLL);
  EXPECT_EQ(edit.SendMessage(EM_GETLIMITTEXT), CEdit::kDefaultLimit);
  edit.SendMessage(EM_LIMITTEXT, 4);
  EXPECT_EQ(edit.SendMessage(EM_GETLIMITTEXT), 4);
  // "ab" + U+1D11E (two units) fills 4 units; a further pair does not fit, not even half.
  Type(L"ab\U0001D11E");
  EXPECT_EQ(Text(), CString(L"ab\U0001D11E"));
  EXPECT_EQ(Sel(), std::make_pair(4, 4));
  Type(L"\U0001D11Ex");
  EXPECT_EQ(Text(), CString(L"ab\U0001D11E"));
  // One unit of room: a pair is refused whole, a plain character fits.
  Type(L"\b");
  EXPECT_EQ(Text(), CString(L"ab"));  // Backspace removes the whole pair
  Type(L"c\U0001D11E");
  EXPECT_EQ(Text(), CString(L"abc"));
  // Left over a pair moves two units; the caret never stands inside it.
  edit.SetWindowText(L"\U0001D11E");
  edit.SendMessage(EM_SETSEL, 1, 1);
  EXPECT_EQ(Sel(), std::make_pair(0, 0));
  ui.PostKey(VK_RIGHT);
  ui.RunUntilIdle();
  EXPECT_EQ(Sel(), std::make_pair(2, 2));
  // EM_REPLACESEL is cut at the limit too.
  edit.SendMessage(EM_SETSEL, 0, -1);
  edit.SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(L"123456"));
  EXPECT_EQ(Text(), CString(L"1234"));
  // 0 means the default limit.
  edit.SendMessage(EM_LIMITTEXT, 0);
  EXPECT_EQ(edit.SendMessage(EM_GETLIMITTEXT), 32767);
}

TEST_F(EditTest, ParentHearsFocusAndChangesInOrder) {
  CEdit other;
  ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(10, 100, 100, 130), &parent, 8));
  Make(ES_AUTOHSCROLL);
  edit.SetWindowText(L"");  // a set text notifies as well
  Type(L"a");
  ui.PostKey(VK_LEFT);  // a move changes nothing
  ui.RunUntilIdle();
  other.SetFocus();
  ui.RunUntilIdle();
  const std::vector<UINT> expected = {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_KILLFOCUS, EN_SETFOCUS};
  EXPECT_EQ(parent.codes, expected);
  other.DestroyWindow();
}

// The parent hears EN_MAXTEXT whenever the limit cut or refused what was typed or replaced,
// after the change that did fit; never for text that fits whole or for a deletion.
TEST_F(EditTest, TheParentHearsWhenTheLimitCutsTheText) {
  Make(ES_AUTOHSCROLL);
  edit.SendMessage(EM_LIMITTEXT, 3);
  struct Step {
    const wchar_t* typed;
    std::vector<UINT> heard;
  };
  const std::vector<UINT> change = {EN_UPDATE, EN_CHANGE};
  const std::vector<UINT> changeAndFull = {EN_UPDATE, EN_CHANGE, EN_MAXTEXT};
  for (const Step& step : {Step{L"a", change}, Step{L"b", change}, Step{L"c", change}, Step{L"d", {EN_MAXTEXT}}, Step{L"\b", change},
                           Step{L"xy", changeAndFull}}) {
    parent.codes.clear();
    Type(step.typed);
    EXPECT_EQ(parent.codes, step.heard) << testing::PrintToString(std::wstring(step.typed));
  }
  EXPECT_EQ(Text(), CString(L"abx"));
  parent.codes.clear();
  edit.SendMessage(EM_SETSEL, 0, -1);
  edit.SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(L"12345"));
  EXPECT_EQ(parent.codes, changeAndFull);
  EXPECT_EQ(Text(), CString(L"123"));
}

TEST_F(EditTest, MultiLineWrapsAtWordsAndMovesBetweenLines) {
  Make(ES_MULTILINE | ES_AUTOVSCROLL, CRect(10, 10, 110, 200));
  edit.SetWindowText(L"one two three four five six\r\nx");
  const int lines = edit.GetLineCount();
  EXPECT_GT(lines, 2);  // the long first line is broken inside 100 px, then "x"
  // Up and Down move between shown lines; Down from the first line lands before the end.
  edit.SendMessage(EM_SETSEL, 0, 0);
  ui.PostKey(VK_DOWN);
  ui.RunUntilIdle();
  auto [s, e] = Sel();
  EXPECT_GT(s, 0);
  EXPECT_EQ(s, e);
  ui.PostKey(VK_UP);
  ui.RunUntilIdle();
  EXPECT_EQ(Sel(), std::make_pair(0, 0));
  // Enter types a line break, Backspace takes it away whole.
  edit.SendMessage(EM_SETSEL, 0, 0);
  Type(L"\r");
  EXPECT_EQ(Text().Left(2), CString(L"\r\n"));
  Type(L"\b");
  EXPECT_EQ(Text().Left(3), CString(L"one"));
  // A word wider than the control is broken inside, and nothing is lost.
  edit.SetWindowText(L"abcdefghijklmnopqrstuvwxyzabcdefghijklmnop");
  EXPECT_GT(edit.GetLineCount(), 1);
  EXPECT_EQ(Text(), CString(L"abcdefghijklmnopqrstuvwxyzabcdefghijklmnop"));
  // A single-line control never wraps and treats Up and Down as nothing.
  edit.DestroyWindow();
  Make(ES_AUTOHSCROLL, CRect(10, 10, 60, 40));
  edit.SetWindowText(L"one two three four five");
  EXPECT_EQ(edit.GetLineCount(), 1);
  edit.SendMessage(EM_SETSEL, 0, 0);
  ui.PostKey(VK_DOWN);
  ui.RunUntilIdle();
  EXPECT_EQ(Sel(), std::make_pair(0, 0));
  // Scrolling the caret to the end of a text wider than the control moves the view.
  edit.SendMessage(EM_SETSEL, 23, 23);
  edit.SendMessage(EM_SCROLLCARET);
  EXPECT_GT(edit.GetScrollOffsetX(), 0);
}

TEST_F(EditTest, MultiLineScrollBarShowsTheLinesAndMovesTheView) {
  // The edit covers screen x 10..209, y 10..109; its bar x 193..209, down arrow y 93..109.
  Make(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, CRect(10, 10, 210, 110));
  std::wstring text;
  for (int i = 1; i <= 20; ++i) text += std::to_wstring(i) + (i < 20 ? L"\r\n" : L"");
  edit.SetWindowText(text.c_str());
  ASSERT_EQ(edit.GetLineCount(), 20);
  SCROLLINFO si;
  ASSERT_TRUE(edit.GetScrollInfo(SB_VERT, &si));
  const int visible = static_cast<int>(si.nPage);
  ASSERT_GT(visible, 1);
  ASSERT_LT(visible, 20);
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 19);
  EXPECT_EQ(si.nPos, 0);
  struct Step {
    const char* what;
    CPoint at;        // pressed and released there
    CPoint dragTo;    // (0, 0): no drag
    int wantTop;
  };
  const Step steps[] = {
      {"down arrow", CPoint(200, 105), CPoint(), 1},
      {"page below the thumb", CPoint(200, 88), CPoint(), 1 + visible},
      {"thumb dragged to the end", CPoint(0, 0), CPoint(200, 400), 20 - visible},
      {"up arrow", CPoint(200, 14), CPoint(), 19 - visible},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.dragTo.x) {
      // The track is y 27..92 (66 px); the thumb covers its share of it.
      const int length = std::max(8, 66 * visible / 20);
      const int thumbY = 27 + (66 - length) * edit.GetScrollPos(SB_VERT) / (20 - visible);
      ui.PressAt(CPoint(201, thumbY + length / 2));
      ui.MoveTo(step.dragTo);
      ui.ReleaseAt(step.dragTo);
    } else {
      ui.PressAt(step.at);
      ui.ReleaseAt(step.at);
    }
    ui.RunUntilIdle();
    EXPECT_EQ(edit.GetFirstVisibleLine(), step.wantTop);
    EXPECT_EQ(edit.GetScrollPos(SB_VERT), step.wantTop);
    EXPECT_EQ(Sel(), std::make_pair(0, 0));  // the caret stays where it was
  }
  // Moving the caret brings its line into view and the bar follows.
  edit.SendMessage(EM_SETSEL, 0, 0);
  edit.SendMessage(EM_SCROLLCARET);
  EXPECT_EQ(edit.GetFirstVisibleLine(), 0);
  EXPECT_EQ(edit.GetScrollPos(SB_VERT), 0);
  // A text that fits leaves nothing to scroll.
  edit.SetWindowText(L"short");
  ASSERT_TRUE(edit.GetScrollInfo(SB_VERT, &si));
  EXPECT_EQ(si.nMax, 0);
  EXPECT_EQ(si.nPos, 0);
}

TEST_F(EditTest, OnlyChangedLinesArePaintedAgainAndTheyMatchAFullRepaint) {
  Make(ES_MULTILINE | ES_AUTOVSCROLL, CRect(10, 10, 210, 290));
  std::wstring text;
  for (int i = 0; i < 60; ++i) text += L"word ";
  edit.SetWindowText(text.c_str());
  parent.SetFocus();  // no blinking caret in the pictures
  ui.RunUntilIdle();
  struct Case {
    const char* name;
    int from;
    int to;
    std::wstring typed;
  };
  for (const Case& c : {Case{"a letter", 7, 7, L"x"}, Case{"a word that rewraps the paragraph", 2, 2, L"abcdefghijkl "},
                        Case{"a line break", 30, 30, L"\r"}, Case{"backspaces", 40, 40, L"\b\b\b"},
                        Case{"lines selected and replaced by a letter", 50, 160, L"y"},
                        Case{"a space joining two words", 4, 4, L"\b"}}) {
    SCOPED_TRACE(c.name);
    edit.SendMessage(EM_SETSEL, static_cast<WPARAM>(c.from), c.to);
    ui.Capture(edit);  // the caret move painted
    for (wchar_t ch : c.typed) edit.SendMessage(WM_CHAR, ch);
    pm::Surface partial = ui.Capture(edit);
    edit.Invalidate(FALSE);
    pm::Surface full = ui.Capture(edit);
    ASSERT_EQ(partial.Width(), full.Width());
    int differing = 0;
    for (int y = 0; y < full.Height(); ++y) {
      for (int x = 0; x < full.Width(); ++x) differing += partial.PixelAt(x, y) != full.PixelAt(x, y);
    }
    EXPECT_EQ(differing, 0);
  }
}

// Only the lines a change reaches are broken again: after every edit the control's lines
// are those of a control given the whole text afresh.
TEST_F(EditTest, LinesAfterEditsAreThoseOfTheWholeTextBrokenAfresh) {
  Make(ES_MULTILINE | ES_AUTOVSCROLL, CRect(10, 10, 130, 290));
  CEdit fresh;
  ASSERT_TRUE(fresh.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, CRect(200, 10, 320, 290), &parent, 8));
  const auto linesOf = [](CEdit& e) {
    std::vector<int> starts;
    for (int i = 0; i < e.GetLineCount(); ++i) starts.push_back(static_cast<int>(e.SendMessage(EM_LINEINDEX, i)));
    return starts;
  };
  edit.SetWindowText(L"one two three four five six seven\r\n\r\nabcdefghijklmnopqrstuvwxyzabcdefghij tail\r\n");
  // Letters, spaces, line breaks and backspaces typed at places drawn from a fixed seed, and
  // now and then a selection replaced.
  const std::wstring keys = L"aaaaaaiiiiWWW      \r\b\b\b\b\b\b";
  std::mt19937 random(95);
  for (int step = 0; step < 400; ++step) {
    const int length = edit.GetWindowTextLength();
    const int at = std::uniform_int_distribution<int>(0, length)(random);
    const int to = random() % 8 == 0 ? std::min(length, at + static_cast<int>(random() % 40)) : at;
    edit.SendMessage(EM_SETSEL, static_cast<WPARAM>(at), to);
    const wchar_t key = keys[random() % keys.size()];
    edit.SendMessage(WM_CHAR, key);
    CString text;
    edit.GetWindowText(text);
    fresh.SetWindowText(text);
    ASSERT_EQ(linesOf(edit), linesOf(fresh)) << "step " << step << ": '" << static_cast<char>(key) << "' at " << at
                                             << ".." << to;
  }
}

TEST_F(EditTest, ColoursComeFromTheParentElseTheControlItself) {
  CBrush yellow;
  yellow.CreateSolidBrush(RGB(255, 255, 0));
  parent.brush = &yellow;
  Make(ES_AUTOHSCROLL);
  pm::Surface shot = ui.Capture(edit);
  EXPECT_EQ(shot.PixelAt(190, 25), 0xFFFFFF00u);
  edit.DestroyWindow();

  parent.brush = nullptr;
  OwnColourEdit own;
  own.own.CreateSolidBrush(RGB(0, 0, 255));
  ASSERT_TRUE(own.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 40), &parent, 9));
  pm::Surface shot2 = ui.Capture(own);
  EXPECT_EQ(shot2.PixelAt(190, 25), 0xFF0000FFu);
}

TEST_F(EditTest, CaretBlinksEvery530MsWhileFocused) {
  Make(ES_AUTOHSCROLL);
  EXPECT_TRUE(edit.IsCaretShown());
  ui.AdvanceClock(529);
  EXPECT_TRUE(edit.IsCaretShown());
  ui.AdvanceClock(1);
  EXPECT_FALSE(edit.IsCaretShown());
  ui.AdvanceClock(530);
  EXPECT_TRUE(edit.IsCaretShown());
  // Typing shows it again at once and starts the interval anew.
  ui.AdvanceClock(530);
  EXPECT_FALSE(edit.IsCaretShown());
  Type(L"a");
  EXPECT_TRUE(edit.IsCaretShown());
  parent.SetFocus();
  ui.RunUntilIdle();
  EXPECT_FALSE(edit.IsCaretShown());
  ui.AdvanceClock(2000);
  EXPECT_FALSE(edit.IsCaretShown());
}

TEST_F(EditTest, ClickPutsTheCaretAndDragSelects) {
  Make(ES_AUTOHSCROLL);
  edit.SetWindowText(L"abcdefgh");
  parent.SetFocus();
  ui.RunUntilIdle();
  // A click at the far left takes the focus and puts the caret before the first character.
  ui.Tap({12, 25});
  ui.RunUntilIdle();
  EXPECT_EQ(CWnd::GetFocus(), &edit);
  EXPECT_EQ(Sel(), std::make_pair(0, 0));
  // Dragging to the right end selects everything.
  ui.PressAt({12, 25});
  ui.MoveTo({205, 25});
  ui.ReleaseAt({205, 25});
  ui.RunUntilIdle();
  EXPECT_EQ(Sel(), std::make_pair(0, 8));
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

}  // namespace
