// The list box: rows measured and aligned in both interface styles, placement inside its limits,
// values bound to memory, lookups by text and id, check marks and the repaint of one row.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/ListScene.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/lists/MyListBox.h"
#include "controls/lists/MySelectDlg.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"

namespace pm::test {
namespace {

constexpr int kListId = 9;

class ListBoxTest : public ListScene {
 protected:
  explicit ListBoxTest(int style = 2) : ListScene(style) {}
  void TearDown() override {
    list.reset();
    ListScene::TearDown();
  }
  // A list over limits (owner coordinates) left 0, right 600, top 0, bottom 500 at the place.
  void Open(int preferredLeft = 10, int rightAnchor = 590, int preferredTop = 10, int bottomAnchor = 490) {
    list->CreateIn(0, 600, 0, 500, preferredLeft, rightAnchor, preferredTop, bottomAnchor, &owner, nullptr, kListId, 0);
    ASSERT_TRUE(list->GetSafeHwnd());
  }
  CRect Placed() {
    CRect r;
    list->GetWindowRect(&r);
    owner.ScreenToClient(&r);
    return r;
  }
  std::unique_ptr<MyListBox> list = std::make_unique<MyListBox>();
};

class ClassicListBoxTest : public ListBoxTest {
 protected:
  ClassicListBoxTest() : ListBoxTest(0) {}
};

TEST_F(ClassicListBoxTest, ARowWithAValueShowsItsLabelWithAColon) {
  Open();
  list->AddItem(L"Gain", L"10", 1, nullptr, nullptr, 0);
  list->AddItem(L"Title", L"", 2, nullptr, nullptr, 0);
  EXPECT_EQ(list->GetRow(0)->displayText, CString(L"Gain:"));
  EXPECT_EQ(list->GetRow(1)->displayText, CString(L"Title"));
  EXPECT_EQ(list->GetRowContext().labelColumnWidth, 0);  // no aligned columns in the classic look
  EXPECT_EQ(list->GetCurText(), CString(L"Gain"));
  list->UpdateScroll(false);
  list->ShowWindow(SW_SHOW);
  Screenshot("list-style0");
}

TEST_F(ListBoxTest, LabelsAndValuesLineUpInTwoColumns) {
  Open();
  list->AddItem(L"Gain", L"10", 1, nullptr, nullptr, 0);
  list->AddItem(L"A much longer label of a setting", L"Automatic", 2, nullptr, nullptr, 0);
  list->AddItem(L"Unit", L"mm/s", 3, nullptr, nullptr, 0, CString(), L"velocity");
  const ListRowContext& ctx = list->GetRowContext();
  EXPECT_EQ(list->GetRow(0)->displayText, CString(L"Gain"));
  const int widest = std::max({list->GetRow(0)->labelColumnWidth, list->GetRow(1)->labelColumnWidth,
                               list->GetRow(2)->labelColumnWidth});
  EXPECT_EQ(ctx.labelColumnWidth, std::max(widest, 600 / 4));
  EXPECT_GE(ctx.valueColumnWidth, 600 / 4);
  for (UINT i = 0; i < 3; ++i) EXPECT_EQ(list->GetCell(i)->preferredWidth, ctx.labelColumnWidth + 12 + ctx.valueColumnWidth);
  list->SelectCell(1, true);
  list->UpdateScroll(false);
  list->ShowWindow(SW_SHOW);
  Screenshot("list-style2");
}

// The widest label of a list without values keeps the room of its indent after its last letter
// too: "Save settings as new profile" does not touch the column's right edge.
TEST_F(ListBoxTest, TheWidestLabelKeepsItsIndentBeforeTheRightEdge) {
  Open();
  const CString longest = L"Save settings as new profile";
  list->AddItem(longest, L"", 1, nullptr, nullptr, 0);
  list->AddItem(L"Factory", L"", 2, nullptr, nullptr, 0);
  list->SelectCell(0, true);
  list->UpdateScroll(false);
  list->ShowWindow(SW_SHOW);
  const ListRowContext& ctx = list->GetRowContext();
  const int indent = MyCellBox::TextIndent();
  const int textEnd = 12 + indent + GetTextSizeInFont(ctx.mainFont, longest).cx;  // marker, indent, text
  EXPECT_GE(Placed().Width() - textEnd, indent);
  Screenshot("list-widest-label");
}

// A limit at the right end of a row ("t = 4 revs") leaves the value on the line of the other
// rows' values; only a second text under the value lifts it.
TEST_F(ListBoxTest, AValueBesideARightTextStaysOnTheLineOfTheOthers) {
  Open();
  list->AddItem(L"Avg", L"speed / 4", 1, nullptr, nullptr, 0);
  list->AddItem(L"Resolution", L"speed / 4", 2, nullptr, nullptr, 0, CString(), CString(), 0, true,
                L"t = 4 revs");
  list->UpdateScroll(false);
  list->ShowWindow(SW_SHOW);
  ui.RunUntilIdle();
  const Surface picture = ui.Capture(*list);
  const int valueLeft = list->GetRowContext().labelColumnWidth + 12;
  // The first dark pixel row of the value text, from the row's top.
  auto inkTop = [&](UINT row) {
    const RECT cell = list->GetCellRect(row);
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left + valueLeft; x < cell.left + valueLeft + 60; ++x) {
        const COLORREF c = picture.ColorAt(x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) return y - static_cast<int>(cell.top);
      }
    return -1;
  };
  ASSERT_GE(inkTop(0), 0);
  EXPECT_NEAR(inkTop(1), inkTop(0), 1);
  Screenshot("list-right-text");
}

TEST_F(ListBoxTest, AnOverLongLabelIsWrappedWithinTheRange) {
  list->CreateIn(0, 200, 0, 500, 0, 200, 0, 500, &owner, nullptr, kListId, 0);
  list->AddItem(L"A label far too long for a narrow list of settings", L"", 1, nullptr, nullptr, 0);
  const MyListBoxCell& row = *list->GetRow(0);
  EXPECT_EQ(row.lineBreak, 1);
  EXPECT_LE(row.labelColumnWidth, 200);
  EXPECT_GT(row.preferredHeight, MyCellBox::RowHeight());
}

// A label too long for its row (a project name of 100 characters) is cut to the room the
// list's values leave: the note beside every row stays inside the window, whichever row holds
// the long name, in both looks. A long name of words wraps in that room, one of a single word
// ends in "...".
void CheckLongLabelsLeaveTheValuesInSight(MyListBox& list, const std::function<CRect()>& placed) {
  const CString word(std::wstring(100, L'W').c_str());
  const CString words = L"Compressor station of the northern pipeline with its cooling water pumps and motors";
  const struct {
    const wchar_t* label;
    const wchar_t* note;
  } rows[] = {{L"Line", L"L1"}, {word, L"L2"}, {L"Plant", L"S"}, {words, L"L1"}, {word, L""}};
  UINT id = 1;
  for (const auto& row : rows) {
    static_cast<MySelectDlg&>(list).AddOption(row.label, id++, CString(), row.note, L"(N)");
  }
  list.UpdateScroll(false);
  list.ShowWindow(SW_SHOW);
  const ListRowContext& ctx = list.GetRowContext();
  const int window = placed().Width() - (GetInstrumentGlobals().interfaceStyle >= 2 ? 0 : 2) - MyCellBox::ScrollBarWidth();
  for (UINT i = 0; i < list.GetCellCount(); ++i) {
    const MyListBoxCell& cell = *list.GetRow(i);
    SCOPED_TRACE(i);
    EXPECT_LE(cell.preferredWidth, window) << "the row runs out of the window";
    int widest = 0;
    CString lines = cell.displayText;
    for (int start = 0; start <= lines.GetLength();) {
      const int end = lines.Find(L'\n', start) < 0 ? lines.GetLength() : lines.Find(L'\n', start);
      widest = std::max(widest, static_cast<int>(GetTextSizeInFont(ctx.emphasisFont, lines.Mid(start, end - start)).cx));
      start = end + 1;
    }
    // The label stays in its column: in the new look the values' column starts after it.
    if (ctx.labelColumnWidth > 0) {
      EXPECT_LE(MyCellBox::TextIndent() + widest, ctx.labelColumnWidth);
      EXPECT_LE(ctx.labelColumnWidth + 12 + ctx.valueColumnWidth, window);
    } else {
      EXPECT_LE(MyCellBox::TextIndent() + widest + cell.valueColumnWidth + 12, window);
    }
  }
  EXPECT_EQ(list.GetRow(1)->displayText.Right(3), CString(L"..."));
  EXPECT_EQ(list.GetRow(1)->GetText(), word) << "the row keeps its whole name";
  EXPECT_EQ(list.GetRow(3)->lineBreak, 1);
  EXPECT_EQ(list.GetRow(3)->displayText.Find(L"..."), -1);
}

TEST_F(ListBoxTest, ALabelTooLongForItsRowIsCutBeforeTheNotes) {
  list = std::make_unique<MySelectDlg>();
  Open();
  CheckLongLabelsLeaveTheValuesInSight(*list, [this] { return Placed(); });
  Screenshot("list-long-label-style2");
}

TEST_F(ClassicListBoxTest, ALabelTooLongForItsRowIsCutBeforeTheNotes) {
  list = std::make_unique<MySelectDlg>();
  Open();
  CheckLongLabelsLeaveTheValuesInSight(*list, [this] { return Placed(); });
  Screenshot("list-long-label-style0");
}

TEST_F(ListBoxTest, UpdateScrollPlacesTheWindowInsideItsLimits) {
  const int rh = MyCellBox::RowHeight();
  // An empty list: one row high and as wide as "Empty" needs.
  list->SetDefaultColumnWidth(0);
  Open();
  list->UpdateScroll(true);
  const int emptyWidth = GetTextSizeInFont(&GetTheme().Font(1), g_TextsCommon.Empty).cx + MyCellBox::Gap() +
                         MyCellBox::TextIndent() + MyCellBox::ScrollBarWidth();
  EXPECT_EQ(Placed(), CRect(10, 10, 10 + emptyWidth, 10 + rh));

  struct Case {
    const char* name;
    int rows, fixedWidth;
    int preferredLeft, rightAnchor, preferredTop, bottomAnchor;
    CRect expected;
  };
  // Rows of a fixed width: the new style adds the 12-pixel marker, the scroll bar sits left.
  const int w200 = MyCellBox::ScrollBarWidth() + 212;
  const int w300 = MyCellBox::ScrollBarWidth() + 312;
  // A list taller than its room never shows a row cut by its bottom edge.
  const int wholeRows = 500 / rh * rh;
  ASSERT_NE(wholeRows, 500) << "the case needs a range that is no whole number of rows";
  for (const Case& c : {
           Case{"fits at its place", 3, 200, 10, 590, 20, 490, CRect(10, 20, 10 + w200, 20 + 3 * rh)},
           Case{"too low: ends at the bottom anchor", 3, 200, 10, 590, 480, 300, CRect(10, 300 - 3 * rh, 10 + w200, 300)},
           Case{"taller than the range: fills it with whole rows", 100, 200, 10, 590, 20, 300,
                CRect(10, 0, 10 + w200, wholeRows)},
           Case{"too wide: ends at the right anchor", 3, 300, 400, 350, 20, 490, CRect(350 - w300, 20, 350, 20 + 3 * rh)},
           Case{"wider than the range: fills it", 3, 700, 400, 350, 20, 490, CRect(0, 20, 600, 20 + 3 * rh)},
       }) {
    SCOPED_TRACE(c.name);
    list = std::make_unique<MyListBox>();
    list->SetDefaultColumnWidth(0);
    list->SetFixedWidth(c.fixedWidth);
    Open(c.preferredLeft, c.rightAnchor, c.preferredTop, c.bottomAnchor);
    for (int i = 0; i < c.rows; ++i) list->AddCommandItem(L"Row", static_cast<UINT>(i));
    list->UpdateScroll(true);
    EXPECT_EQ(Placed(), c.expected);
  }
  // The tall one scrolls.
  list = std::make_unique<MyListBox>();
  Open();
  for (int i = 0; i < 100; ++i) list->AddCommandItem(L"Row", static_cast<UINT>(i));
  list->UpdateScroll(true);
  list->SelectLast();
  EXPECT_EQ(list->GetScrollOffset(), 100 * rh - wholeRows);
  // The new style fills the page's height unless the content height is kept, in whole rows
  // when the rows do not all fit; a short list keeps the whole height.
  list->UpdateScroll(false);
  EXPECT_EQ(Placed().Height(), wholeRows);
  list = std::make_unique<MyListBox>();
  Open();
  for (int i = 0; i < 3; ++i) list->AddCommandItem(L"Row", static_cast<UINT>(i));
  list->UpdateScroll(false);
  EXPECT_EQ(Placed().Height(), 500);
}

// The classic frame: the last row of a list that fits keeps room above the border, and a second
// text stands under its value instead of across it.
TEST_F(ClassicListBoxTest, TheLastRowAndATwoLineValueKeepClearOfWhatIsBelow) {
  Open();
  for (int i = 0; i < 10; ++i) list->AddCommandItem(L"Setting", static_cast<UINT>(i));
  list->AddItem(L"Range[Hz]", L"1600", 20, nullptr, nullptr, 0, CString(), L"fs = 4096 Hz");
  list->UpdateScroll(true);
  list->ShowWindow(SW_SHOW);
  ui.RunUntilIdle();
  CRect client;
  list->GetClientRect(&client);
  const RECT last = list->GetCellRect(10);
  EXPECT_GE(client.bottom - last.bottom, MyCellBox::RowHeight() / 6) << "the last row ends on the border";

  // The value column of the two-line row: its ink forms two bands with a blank pixel row between.
  const Surface picture = ui.Capture(*list);
  const int right = static_cast<int>(last.right) - MyCellBox::Gap();
  std::vector<bool> inked;
  for (int y = last.top; y < last.bottom; ++y) {
    bool any = false;
    for (int x = right - 80; x < right && !any; ++x) {
      const COLORREF c = picture.ColorAt(x, y);
      any = GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
    }
    inked.push_back(any);
  }
  int bands = 0;
  for (std::size_t i = 0; i < inked.size(); ++i)
    if (inked[i] && (i == 0 || !inked[i - 1])) ++bands;
  EXPECT_EQ(bands, 2) << "the value and its second line run into each other";
  Screenshot("list-style0-two-lines");
}

TEST_F(ClassicListBoxTest, ATallListShowsWholeRowsInsideItsBorder) {
  const int rh = MyCellBox::RowHeight();
  Open();
  for (int i = 0; i < 100; ++i) list->AddCommandItem(L"Row", static_cast<UINT>(i));
  list->UpdateScroll(true);
  EXPECT_EQ(Placed().Height(), (500 - 2) / rh * rh + 2);
}

TEST_F(ListBoxTest, LimitsTheWrongWayRoundGiveNoNegativeSize) {
  list->CreateIn(300, 100, 400, 200, 300, 100, 400, 200, &owner, nullptr, kListId, 0);
  list->AddCommandItem(L"Row", 1);
  list->UpdateScroll(true);
  const CRect r = Placed();
  EXPECT_GE(r.Width(), 0);
  EXPECT_GE(r.Height(), 0);
  list->UpdateScroll(false);
  EXPECT_EQ(Placed().Height(), 0);
}

TEST_F(ListBoxTest, ValuesBoundToMemoryAndTheirEditBuffers) {
  std::int32_t gain = 0x01020304;
  double level = 2.5;
  Open();
  list->AddItem(L"Gain", L"4", 1, &gain, &gain, sizeof gain);
  list->AddItem(L"Level", L"2.5", 2, &level, &level, sizeof level);
  list->AddCommandItem(L"Save", 3);
  gain = 7;  // the row keeps the bytes it was made with
  EXPECT_EQ(list->GetCurrentValuePtr(), &gain);
  EXPECT_EQ(list->GetItemValueSize(1), sizeof level);
  EXPECT_EQ(list->GetItemValueText(1), CString(L"2.5"));
  EXPECT_EQ(list->GetItemEditBuffer(2), nullptr);
  EXPECT_EQ(list->GetItemValuePtr(3), nullptr);
  EXPECT_EQ(list->GetItemValueSize(99), 0u);
  EXPECT_EQ(list->GetItemValueText(static_cast<UINT>(-1)), CString());

  std::int32_t out = -1;
  list->CopyCurrentValue(&out, 2);  // too short: nothing
  EXPECT_EQ(out, -1);
  list->CopyCurrentValue(nullptr, 4);
  list->CopyCurrentValue(&out, 0);
  EXPECT_EQ(out, -1);
  list->CopyCurrentValue(&out, sizeof out);
  EXPECT_EQ(out, 0x01020304);
  std::uint64_t wide = 0;
  list->SelectCell(2, true);  // no buffer: nothing to copy
  list->CopyCurrentValue(&wide, sizeof wide);
  EXPECT_EQ(wide, 0u);
  const std::uint64_t tag = 0x1122334455667788ull;
  list->AddItem(L"Tagged", L"", 4, nullptr, nullptr, 0, CString(), CString(), 0, true, CString(), CString(), &tag);
  EXPECT_EQ(list->GetItemTag(3), tag);
  EXPECT_EQ(list->GetItemTag(0), 0u);
}

TEST_F(ListBoxTest, LookupsByTextAndId) {
  Open();
  for (const wchar_t* t : {L"6204", L"6205", L"6305", L"NU 206"}) list->AddCommandItem(t, 10);
  list->AddCommandItem(L"6205", 11);
  struct Find {
    const wchar_t* text;
    bool found;
    UINT row;
  };
  list->SelectCell(2, true);
  for (const Find& f : {Find{L"62", true, 0}, Find{L"63", true, 2}, Find{L"nu", true, 3}, Find{L"7", false, 3},
                        Find{L"62051", false, 3}, Find{L"", true, 0}}) {
    EXPECT_EQ(list->FindText(f.text), f.found) << ::testing::PrintToString(std::wstring(f.text));
    EXPECT_EQ(list->GetCurIndex(), f.row) << ::testing::PrintToString(std::wstring(f.text));
  }
  EXPECT_EQ(list->FindRowByText(L"6205"), 1);
  EXPECT_EQ(list->FindRowByText(L"6206"), -1);
  EXPECT_EQ(list->FindRowByText(L"nu 206"), -1);  // exact
  EXPECT_TRUE(list->SelectByTextAndId(L"6205", 11));
  EXPECT_EQ(list->GetCurIndex(), 4u);
  EXPECT_FALSE(list->SelectByTextAndId(L"6204", 11));
  EXPECT_EQ(list->GetCurIndex(), 4u);
  list->SelectByText(L"missing");
  EXPECT_EQ(list->GetCurIndex(), 0u);
  EXPECT_FALSE(list->SelectById(99));
  EXPECT_TRUE(list->SelectById(11));
  CString text;
  list->GetRowText(2, text);
  EXPECT_EQ(text, CString(L"6305"));
  list->GetRowText(77, text);  // out of range: unchanged
  EXPECT_EQ(text, CString(L"6305"));
}

TEST_F(ListBoxTest, SelectNextAfterIdSkipsToRowZeroWhereTheNextCannotBeTaken) {
  Open();
  list->AddCommandItem(L"a", 1);
  list->AddCommandItem(L"b", 2);
  list->AddCommandItem(L"c", 3, false);
  list->AddCommandItem(L"d", 4);
  struct Case {
    UINT id;
    UINT expected;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 0}, Case{4, 0}, Case{99, 0}}) {
    list->SelectCell(3, false);
    list->SelectNextAfterId(c.id);
    EXPECT_EQ(list->GetCurIndex(), c.expected) << c.id;
  }
  list->SelectFirstEnabled();
  EXPECT_EQ(list->GetCurIndex(), 0u);
}

TEST_F(ListBoxTest, CheckedIdsFallBackToTheCurrentRow) {
  Open();
  std::vector<UINT> ids;
  int first = 5;
  list->GetCheckedIds(ids, first);
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(first, -1);
  for (UINT i = 0; i < 5; ++i) list->AddCommandItem(CString(std::to_wstring(i).c_str()), 20 + i);
  list->SelectCell(2, true);
  list->GetCheckedIds(ids, first);
  EXPECT_EQ(ids, std::vector<UINT>{22});
  EXPECT_EQ(first, 2);
  list->GetCell(1)->checkMark = 1;
  list->GetCell(4)->checkMark = 1;
  ids.clear();
  list->GetCheckedIds(ids, first);
  EXPECT_EQ(ids, (std::vector<UINT>{21, 24}));
  EXPECT_EQ(first, 1);
  std::vector<std::wstring> texts;
  list->GetCheckedTexts(texts, first);
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"1", L"4"}));
  list->UncheckId(21);
  EXPECT_EQ(list->GetCell(1)->checkMark, 0);
  list->ClearCurrent();
  list->UncheckId(24);
  ids.clear();
  list->GetCheckedIds(ids, first);
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(first, -1);
}

TEST_F(ListBoxTest, SetItemRightTextRepaintsOnlyThatRow) {
  Open();
  for (const wchar_t* t : {L"Record 1", L"Record 2", L"Record 3"}) list->AddCommandItem(t, 1);
  list->UpdateScroll(true);
  list->ShowWindow(SW_SHOW);
  ui.RunUntilIdle();
  list->SetItemRightText(L"Record 2", L"12 MB");
  EXPECT_EQ(list->GetRow(1)->rightText, CString(L"12 MB"));
  CRect update;
  ASSERT_TRUE(list->GetUpdateRect(&update));
  EXPECT_EQ(update, CRect(list->GetCellRect(1)));
  ui.RunUntilIdle();
  list->SetItemRightText(L"Record 9", L"x");
  EXPECT_FALSE(list->GetUpdateRect(&update));
}

}  // namespace
}  // namespace pm::test
