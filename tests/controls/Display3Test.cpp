// Label-value-unit rows and their groups: label and unit texts, the line text, the value
// column's least width, kept selections, fonts stepped down to fit with a blank before each
// unit, chained groups.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "controls/DialogScene.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/Display3.h"
#include "controls/entry/Display3Group.h"

namespace {

using pm::test::DialogScene;

class Rows : public DialogScene {
 protected:
  void SetUp() override {
    DialogScene::SetUp();
    white.CreateSolidBrush(RGB(255, 255, 255));
    grey.CreateSolidBrush(RGB(236, 233, 216));
  }
  std::unique_ptr<Display3> Row(Display3Group* group, const wchar_t* label, int left, int right, int top,
                                int height = 40) {
    auto row = std::make_unique<Display3>();
    row->Create(group, &page, &GetTheme().Font(4), &GetTheme().Font(4), RGB(0, 0, 0), &white, &grey, CString(label));
    row->PlaceFromTop(left, right, top, height);
    return row;
  }
  void Shot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "text-entry";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  CBrush white;
  CBrush grey;
};

TEST_F(Rows, TextsOfARow) {
  Display3Group group;
  auto row = Row(&group, L"Speed:", 20, 600, 20);
  struct Case {
    const wchar_t* label;
    bool trim;
    const wchar_t* text;
  };
  for (const Case& c : {Case{L"Speed:", true, L"Speed"}, Case{L"a::", true, L"a"}, Case{L"a:b", true, L"a:b"},
                        Case{L"Speed:", false, L"Speed:"}, Case{L"", true, L""}}) {
    row->SetLabel(CString(c.label));
    EXPECT_EQ(row->GetLabelText(c.trim), CString(c.text)) << c.label;
  }
  row->SetUnit(CString());
  EXPECT_EQ(GetWindowTextOf(&row->Unit()), CString());
  row->SetTexts(CString(L"Speed:"), CString(L"1480"), CString(L"rpm"));
  EXPECT_EQ(GetWindowTextOf(&row->Unit()), CString(L"[rpm]"));
  EXPECT_EQ(row->GetLineText(true), CString(L"Speed 1480 [rpm]"));
  row->Clear();
  EXPECT_EQ(row->GetLineText(false), CString(L"  "));
}

TEST_F(Rows, ValueColumnIsSixDigitsWideAndKeepsItsSelection) {
  Display3Group group;
  auto row = Row(&group, L"Speed:", 20, 900, 20);
  row->SetTexts(CString(L"Speed:"), CString(L"12"), CString(L"rpm"));
  group.Layout();
  const int eight = GetTextSizeInFont(row->Value().GetFont(), CString(L"8")).cx;
  EXPECT_EQ(GetClientWidth(&row->Value()), 6 * eight);
  // Without the flag the column is the text's own width plus one digit.
  row->SetWideValue(false);
  group.Layout();
  EXPECT_LT(GetClientWidth(&row->Value()), 6 * eight);
  EXPECT_EQ(GetClientWidth(&row->Value()), GetWindowTextWidth(&row->Value(), Display3::kValueMargin) + eight);
  // The same value again leaves caret and selection.
  row->Value().SendMessage(EM_SETSEL, 1, 2);
  row->SetValue(CString(L"12"));
  DWORD s = 0;
  DWORD e = 0;
  row->Value().SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  EXPECT_EQ(std::make_pair(s, e), std::make_pair(DWORD{1}, DWORD{2}));
}

TEST_F(Rows, FontsStepDownUntilTheRowsFitAndStayAtTheSmallest) {
  Display3Group group;
  auto a = Row(&group, L"Speed:", 20, 220, 20, 60);
  auto b = Row(&group, L"Overall vibration:", 20, 220, 90, 60);
  a->SetTexts(CString(L"Speed:"), CString(L"1480"), CString(L"rpm"));
  b->SetTexts(CString(L"Overall vibration:"), CString(L"12.5"), CString(L"mm/s"));
  group.Layout();
  const int fitted = group.GetFontIndex();
  EXPECT_LT(fitted, Display3Group::kLargestFont);
  // Both rows share the column edge and fit their 200 pixels; a blank stands between the
  // value and its unit ("1480 [rpm]").
  for (Display3* row : {a.get(), b.get()}) {
    const CRect value = GetWindowRectOf(&row->Value());
    const CRect unit = GetWindowRectOf(&row->Unit());
    const int blank = GetTextSizeInFont(row->Unit().GetFont(), CString(L" ")).cx;
    ASSERT_GT(blank, 0);
    EXPECT_EQ(value.right, 20 + group.GetWidest());
    EXPECT_EQ(unit.left, value.right + blank);
    EXPECT_LE(unit.right, 220);
  }
  EXPECT_EQ(a->Label().GetFont(), GetThemeObjectClamped(NormalFontTable(), fitted));
  Shot("rows-group");
  // Wider rows later never step the fonts up again.
  a->PlaceFromTop(20, 1000, 20, 60);
  b->PlaceFromTop(20, 1000, 90, 60);
  group.Layout();
  EXPECT_EQ(group.GetFontIndex(), fitted);
  // Rows too narrow for anything end at font 0, placed all the same.
  a->PlaceFromTop(20, 30, 20, 60);
  b->PlaceFromTop(20, 30, 90, 60);
  group.Layout();
  EXPECT_EQ(group.GetFontIndex(), 0);
  EXPECT_EQ(GetWindowRectOf(&a->Label()).left, 20);
}

TEST_F(Rows, AChainedGroupStartsAtTheFirstGroupsUnits) {
  Display3Group first;
  Display3Group second;
  auto a = Row(&first, L"Speed:", 20, 520, 20);
  auto b = Row(&second, L"Phase:", 0, 1000, 20);
  first.SetNext(&second);
  second.SetLeftColumn({a.get()});
  b->SetTexts(CString(L"Phase:"), CString(L"45"), CString(L"deg"));
  a->SetTexts(CString(L"Speed:"), CString(L"1480"), CString(L"rpm"));
  first.LayoutChain();
  const int edge = GetWindowRectOf(&a->Unit()).right;
  EXPECT_EQ(b->GetLeft(), edge);
  // A longer unit in the first group moves the second group along.
  a->SetUnit(CString(L"revolutions per minute"));
  EXPECT_GT(GetWindowRectOf(&a->Unit()).right, edge);
  EXPECT_EQ(b->GetLeft(), GetWindowRectOf(&a->Unit()).right);
  EXPECT_EQ(GetWindowRectOf(&b->Label()).left, b->GetLeft());
  Shot("rows-chained");
  // A chain that loops back is laid out once around, not for ever.
  second.SetNext(&first);
  first.LayoutChain();
  SUCCEED();
}

}  // namespace
