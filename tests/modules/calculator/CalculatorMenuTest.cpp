// The calculator's menu and dialog: the seven tools in two columns, every opening building a
// tool afresh, the keys of both key modes, and the one font size of a tool's displays.

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "controls/keys/BtnWindows.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/CMyButton.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/lists/MyTextCell.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "modules/calculator/CalculatorMenuDialog.h"
#include "modules/calculator/CalculatorScene.h"
#include "modules/calculator/ScienCalculatorLayer.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsModules.h"

namespace pm::test {
namespace {

class CalculatorMenuTest : public CalculatorScene {};

TEST_F(CalculatorMenuTest, SevenToolsInTwoColumnsUnderTheirHeadings) {
  CalculatorMenuDialog menu;
  std::vector<std::tuple<UINT, int, int, bool>> places;
  std::vector<CString> texts;
  ui.ScriptCall([&] {
    const MyCellBox& box = menu.GetBox();
    for (UINT i = 0; i < box.GetCellCount(); ++i) {
      const MyCell& c = *box.GetCell(i);
      places.emplace_back(c.id, c.firstColumn, c.firstRow, c.canTakeFocus != 0);
      texts.push_back(c.GetText());
    }
    Shot("menu");
  });
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(menu.DoModal(), MyDialog::kCancel);
  const TextsCalculator& t = g_TextsCalculator;
  const std::vector<std::tuple<UINT, int, int, bool>> want = {
      {0, 0, 0, false}, {1, 0, 1, true}, {2, 0, 2, true}, {3, 0, 3, true}, {0, 1, 0, false},
      {5, 1, 1, true},  {6, 1, 2, true}, {7, 1, 3, true}, {8, 1, 4, true}};
  EXPECT_EQ(places, want);
  EXPECT_EQ(texts, (std::vector<CString>{t.CALCULATOR, t.StandardCalculator, t.ScientificCalculator, t.UnitsConverter,
                                         t.VIBRATIONCALCULATOR, t.VibrationUnitsConverter, t.BearingsCalculator,
                                         t.BeltFrequencyCalculator, t.GearboxCalculator}));
  EXPECT_EQ(menu.MakeTool(4), nullptr);
  EXPECT_EQ(menu.MakeTool(9), nullptr);
  // (The units converter, id 3, would read and write the data folder's file: its own tests
  // give it a file of theirs.)
  for (UINT id : {1u, 2u, 5u, 6u, 7u, 8u}) EXPECT_NE(menu.MakeTool(id), nullptr) << id;
}

TEST_F(CalculatorMenuTest, TheScientificCalculatorStartsAfreshAtEveryOpening) {
  CalculatorMenuDialog menu;
  std::vector<std::pair<CString, CString>> seen;  // angle key, memory line at the opening
  auto inspect = [&] {
    auto* layer = dynamic_cast<ScienCalculatorLayer*>(CWnd::GetFocus());  // the tool has the focus
    ASSERT_NE(layer, nullptr);
    seen.emplace_back(layer->GetAngleKey()->GetText(), layer->GetMemoryDisplay().GetText());
    // Change both before leaving: RAD and a stored 7.
    TapKey(*layer, L"DEG");
    TapKeys(*layer, {L"7", L"=", L"MS"});
    EXPECT_EQ(layer->GetMemoryDisplay().GetText(), CString(L"M = 7"));
  };
  // Down to "Scientific Calculator", Enter, look, Esc twice (clear, close); again; Esc leaves.
  for (int round = 0; round < 2; ++round) {
    if (round == 0) ui.ScriptKey(VK_DOWN);
    ui.ScriptKey(VK_RETURN);
    ui.ScriptCall(inspect);
    ui.ScriptKey(VK_ESCAPE);
    ui.ScriptKey(VK_ESCAPE);
  }
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_EQ(menu.DoModal(), MyDialog::kCancel);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& [angle, memory] : seen) {
    EXPECT_EQ(angle, CString(L"DEG"));
    EXPECT_EQ(memory, CString());
  }
}

TEST_F(CalculatorMenuTest, SoftKeysOfTheDialogAndTheLayersOwnInTheirPlace) {
  SoftKeyBar& bar = GetSoftKeyBar();
  // A tool without bindings of its own: Esc, Enter and Home of the dialog; Esc through the
  // layer, which runs the dialog's cancel.
  {
    StdCalculatorLayer standard;
    Ftion* enter = nullptr;
    Ftion* home = nullptr;
    Ftion* escape = nullptr;
    RunDialog(standard, {[&] {
                           enter = bar.GetKeyCallback(15);
                           home = bar.GetKeyCallback(18);
                           escape = bar.GetKeyCallback(10);
                           EXPECT_NE(standard.GetSavedEscape(), nullptr);
                           EXPECT_NE(escape, standard.GetSavedEscape());
                           Shot("standard-empty");
                           bar.HandleKey((VK_NUMPAD0 + 4), 0);
                         },
                         [&] {
                           EXPECT_EQ(standard.GetResultDisplay().GetText(), CString(L"4"));
                           // The standard calculator's own Enter: equals, the dialog stays.
                           EXPECT_TRUE(bar.HandleKey(VK_RETURN, 0));
                           EXPECT_EQ(standard.GetExpressionDisplay().GetText(), CString(L"4="));
                           EXPECT_TRUE(OpenDialog()->IsModal());
                           Shot("standard-filled");
                           ui.PostKey(VK_ESCAPE);
                         },
                         [&] { ui.PostKey(VK_ESCAPE); }});
    ASSERT_NE(enter, nullptr);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(escape, nullptr);
  }
  // A tool that binds nothing but Esc keeps the dialog's Enter: it ends the dialog with 1.
  {
    struct Plain : CalculatorLayer {};
    Plain plain;
    EXPECT_EQ(RunDialog(plain, {[&] { EXPECT_TRUE(bar.HandleKey(VK_RETURN, 0)); }}), MyDialog::kOk);
  }
  // Home ends with 2 and asks the page to put its keys back.
  {
    int restores = 0;
    main.SetMessageHandler(SoftKeyBar::kRestoreKeysMessage, [&](WPARAM, LPARAM) -> LRESULT {
      ++restores;
      return 0;
    });
    StdCalculatorLayer standard;
    EXPECT_EQ(RunDialog(standard, {[&] { bar.GetKeyCallback(18)->Invoke(); }}), MyDialog::kCancel);
    ui.RunUntilIdle();
    EXPECT_EQ(restores, 1);
  }
}

class ButtonCalculatorMenuTest : public ButtonCalculatorScene {};

TEST_F(ButtonCalculatorMenuTest, WithTheFunctionButtonsOnlyCancelIsOfferedAndKeysReachNoKeypad) {
  StdCalculatorLayer standard;
  CString cancelText, shownText;
  int cancelEnabled = 0;
  bool shownEnabled = false;
  const int result = RunDialog(standard, {[&] {
                                            const ButtonPanelEntry& e = GetActivePanel().GetEntry(2, 0);
                                            cancelText = e.textRef ? *e.textRef : e.text;
                                            cancelEnabled = e.enabled;
                                            // What the button window itself shows, not only what the panel holds.
                                            CMyButton& button = GetBtnWindows().Button(2);
                                            shownText = button.GetEntry().ShownText();
                                            shownEnabled = button.IsWindowEnabled() != FALSE;
                                            Shot("standard-buttons");
                                            for (UINT key : std::initializer_list<UINT>{(VK_NUMPAD0 + 7), VK_ADD, (VK_NUMPAD0 + 1)})
                                              ui.PostKey(key);
                                          },
                                          [&] {
                                            EXPECT_EQ(standard.GetResultDisplay().GetText(), CString());
                                            EXPECT_EQ(standard.GetSavedEscape(), nullptr);
                                            ui.PostKey(VK_ESCAPE);
                                          }});
  EXPECT_EQ(cancelText, g_TextsButtons.Cancel);
  EXPECT_NE(cancelEnabled, 0);
  EXPECT_EQ(shownText, g_TextsButtons.Cancel);
  EXPECT_TRUE(shownEnabled);
  EXPECT_NE(result, -1);
}

// Displays of very different lengths end in one size: the largest at which all fit.
TEST_F(CalculatorMenuTest, AlignedDisplaysShareTheLargestFontAtWhichAllFit) {
  struct Layer : CalculatorLayer {
    smart::Display displays[3];
    int OnCreate(LPCREATESTRUCT create) override {
      if (CalculatorLayer::OnCreate(create) == -1) return -1;
      const wchar_t* texts[] = {L"1", L"12345678", L"0.000123456"};
      GridLayout grid(GridLines::MakeEven(100, 0, 0, 1), GridLines::MakeEven(60, 0, 0, 3));
      for (int i = 0; i < 3; ++i) {
        displays[i].Create(this, CRect(0, 0, 0, 0), DisplayStyle(), texts[i]);
        Place(&displays[i], grid.GetCell(0, i));
      }
      return 0;
    }
  };
  Layer layer;
  Open(layer, 400, 300);
  CFont* common = layer.displays[0].GetStyle().font;
  ASSERT_NE(common, nullptr);
  for (const auto& d : layer.displays) EXPECT_EQ(d.GetStyle().font, common);
  // The longest text fits in that font and not in the next larger one of the bold ladder.
  int index = -1;
  for (int i = 0; i < kFontTableSize; ++i)
    if (NormalFontTable()[static_cast<std::size_t>(i)] == common) index = i;
  ASSERT_GE(index, 0);
  CRect content;
  const_cast<smart::Display&>(layer.displays[2]).GetContentRect(content);
  CClientDC dc(&layer);
  EXPECT_EQ(FindFittingFontIndex(BoldFontTable(), dc, content.Width(), content.Height(), L"0.000123456", 29), index);
  Shot("align-displays");
}

}  // namespace
}  // namespace pm::test
