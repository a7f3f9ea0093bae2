// The standard and scientific calculators worked with the pointer: key sequences and both
// display lines, presses dragged off and back, backspace repeating on the replaceable clock,
// disabled keys, Escape, the keyboard's numeric keypad, fonts in a tiny window, and the
// scientific keys (angle unit, roots, powers, logarithms, memory).

#include <gtest/gtest.h>

#include "controls/keys/SoftKeyBar.h"
#include "modules/calculator/CalculatorScene.h"
#include "modules/calculator/ScienCalculatorLayer.h"
#include "settings/texts/TextsMessages.h"

namespace pm::test {
namespace {

class StdCalculatorTest : public CalculatorScene {};

// Keys are looked up by their label, so these two must match the keypad's texts exactly: the
// erase-left sign and the plus-minus sign.
constexpr const wchar_t* kBack = L"\u232B";
constexpr const wchar_t* kSign = L"\u00B1";

struct Lines {
  CString top;
  CString main;
};

// One calculator runs through the whole table, so each row depends on the keys before it. The top
// line stays empty while an expression is typed and takes the expression with its "=" once it is
// evaluated. A failed evaluation leaves ANS alone: after 42-2= gives 40, the incomplete 40/= shows
// the error, yet ANS*2= still gives 80.
TEST_F(StdCalculatorTest, KeySequencesShowBothLinesAfterEveryKey) {
  struct Case {
    const wchar_t* key;
    const wchar_t* top;
    // Null stands for the error text, which depends on the loaded language texts and so can't be
    // written in the table.
    const wchar_t* main;
  };
  const CString error = g_TextsMessages.Error.IsEmpty() ? CString(L"Error") : g_TextsMessages.Error;
  const Case cases[] = {
      {L"1", L"", L"1"},         {L"2", L"", L"12"},          {L"+", L"", L"12+"},        {L"3", L"", L"12+3"},
      {L"0", L"", L"12+30"},     {L"=", L"12+30=", L"42"},    {L"-", L"", L"42-"},        {L"2", L"", L"42-2"},
      {L"=", L"42-2=", L"40"},   {L"/", L"", L"40/"},         {L"=", L"40/=", nullptr},
      {L"C", L"", L""},          {L"ANS", L"", L"ANS"},       {L"*", L"", L"ANS*"},       {L"2", L"", L"ANS*2"},
      {L"=", L"ANS*2=", L"80"},  {kSign, L"", L"-"},          {L"5", L"", L"-5"},         {L".", L"", L"-5."},
      {L"5", L"", L"-5.5"},      {kBack, L"", L"-5."},        {L"=", L"-5.=", L"-5"},
  };
  StdCalculatorLayer layer;
  Open(layer);
  int step = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << step++ << " key " << WideToUtf8(c.key));
    TapKey(layer, c.key);
    EXPECT_EQ(layer.GetExpressionDisplay().GetText(), CString(c.top));
    EXPECT_EQ(layer.GetResultDisplay().GetText(), c.main ? CString(c.main) : error);
    // The counter was already raised in the trace line, so 6 means the sixth key, the "=" that
    // shows 42.
    if (step == 6) Shot("standard-42");
  }
}

TEST_F(StdCalculatorTest, APressDraggedOffAddsNothingAndBackOnAddsTheKey) {
  StdCalculatorLayer layer;
  Open(layer);
  const CPoint seven = KeyPoint(layer, L"7");
  const CPoint eight = KeyPoint(layer, L"8");
  ui.PressAt(seven);
  ui.RunUntilIdle();
  // The pressed key is an index, with -1 for none.
  EXPECT_GE(layer.GetPressedKey(), 0);
  // The pointer is now over another key with the button still down; that key must not become
  // pressed in its place.
  ui.MoveTo(eight);
  ui.RunUntilIdle();
  EXPECT_EQ(layer.GetPressedKey(), -1);  // shown released
  ui.ReleaseAt(eight);
  ui.RunUntilIdle();
  // Neither the 7 where the press began nor the 8 where it ended was typed.
  EXPECT_EQ(layer.GetResultDisplay().GetText(), CString());
  // Off and back on before the release.
  ui.PressAt(seven);
  ui.RunUntilIdle();
  ui.MoveTo(eight);
  ui.RunUntilIdle();
  ui.MoveTo(seven);
  ui.RunUntilIdle();
  EXPECT_GE(layer.GetPressedKey(), 0);
  ui.ReleaseAt(seven);
  ui.RunUntilIdle();
  EXPECT_EQ(layer.GetResultDisplay().GetText(), CString(L"7"));
  // The press captures the pointer to follow it off the key; a capture left behind would keep
  // other windows from getting the mouse.
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// The clock moves by hand, with a check 1 ms before and right at the first two repeats. Nine
// digits become 8 at the press, 7 at 500 ms, 6 at 590 ms and 5 at 680 ms.
TEST_F(StdCalculatorTest, HeldBackspaceDeletesAtOnceThenAfter500AndEvery90Ms) {
  StdCalculatorLayer layer;
  Open(layer);
  TapKeys(layer, {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"});
  ASSERT_EQ(layer.GetResultDisplay().GetText(), CString(L"123456789"));
  const CPoint back = KeyPoint(layer, kBack);
  ui.PressAt(back);
  ui.RunUntilIdle();
  EXPECT_EQ(layer.GetResultDisplay().GetText().GetLength(), 8);  // at 0 ms
  ui.AdvanceClock(499);
  EXPECT_EQ(layer.GetResultDisplay().GetText().GetLength(), 8);
  ui.AdvanceClock(1);  // 500 ms
  EXPECT_EQ(layer.GetResultDisplay().GetText().GetLength(), 7);
  ui.AdvanceClock(89);
  EXPECT_EQ(layer.GetResultDisplay().GetText().GetLength(), 7);
  ui.AdvanceClock(1);  // 590 ms
  EXPECT_EQ(layer.GetResultDisplay().GetText().GetLength(), 6);
  ui.AdvanceClock(90);  // 680 ms
  EXPECT_EQ(layer.GetResultDisplay().GetText().GetLength(), 5);
  ui.ReleaseAt(back);
  ui.RunUntilIdle();
  // A second would be time for eleven more repeats, enough to empty the five digits left.
  ui.AdvanceClock(1000);  // released: no more deletes, the timer dies at its next tick
  EXPECT_EQ(layer.GetResultDisplay().GetText(), CString(L"12345"));
}

TEST_F(StdCalculatorTest, ClosingWhileBackspaceRepeatsStopsTheTimer) {
  // Held by pointer so that the object can be freed while the test goes on and the clock runs past
  // several repeat times.
  auto layer = std::make_unique<StdCalculatorLayer>();
  Open(*layer);
  TapKeys(*layer, {L"1", L"2", L"3"});
  ui.PressAt(KeyPoint(*layer, kBack));
  ui.RunUntilIdle();
  // No release comes before this: the window goes while the key is still held, so it must end both
  // the repeat and the capture by itself.
  layer->DestroyWindow();
  layer.reset();
  ui.AdvanceClock(2000);  // a timer outliving its window would reach freed memory here
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(StdCalculatorTest, NumericKeypadMinusSubtractsAndTheSignKeyStartsANegativeNumber) {
  StdCalculatorLayer layer;
  Open(layer);
  SoftKeyBar& bar = GetSoftKeyBar();
  // The layer stands in a bare window here rather than in its dialog, so the test binds the
  // layer's keys to the bar itself.
  layer.SetupSoftKeys(bar);
  // The keyboard's keys as the main window hands them to the bar.
  for (UINT key : std::initializer_list<UINT>{(VK_NUMPAD0 + 5), VK_ADD, (VK_NUMPAD0 + 3), VK_RETURN}) EXPECT_TRUE(bar.HandleKey(key, 0)) << key;
  ASSERT_EQ(layer.GetResultDisplay().GetText(), CString(L"8"));
  // After a result the keypad's minus carries on from it, so 8 becomes 8-2.
  EXPECT_TRUE(bar.HandleKey(VK_SUBTRACT, 0));
  EXPECT_TRUE(bar.HandleKey((VK_NUMPAD0 + 2), 0));
  EXPECT_EQ(layer.GetResultDisplay().GetText(), CString(L"8-2"));
  EXPECT_TRUE(bar.HandleKey(VK_BACK, 0));
  EXPECT_EQ(layer.GetResultDisplay().GetText(), CString(L"8-"));
  TapKey(layer, L"C");
  TapKey(layer, L"=");  // a result shown again
  // With a result showing, the sign key begins a new number instead of subtracting from it: this
  // key and 2 give -2, where minus and 2 gave 8-2 above.
  TapKey(layer, kSign);
  TapKey(layer, L"2");
  EXPECT_EQ(layer.GetResultDisplay().GetText(), CString(L"-2"));
}

// The digits of the keyboard's top row type as the keypad's do, in both calculators.
TEST_F(StdCalculatorTest, TheTopRowDigitsTypeAsTheKeypadDigits) {
  StdCalculatorLayer standard;
  ScienCalculatorLayer scientific;
  // The cast gives both list elements one type; with two different pointer types the braced list
  // would not compile.
  for (StdCalculatorLayer* layer : {&standard, static_cast<StdCalculatorLayer*>(&scientific)}) {
    Open(*layer);
    SoftKeyBar& bar = GetSoftKeyBar();
    layer->SetupSoftKeys(bar);
    // The virtual-key codes of the top row equal the characters '0' to '9'. The keypad's plus and
    // 3 are mixed in to show that both sets of digits build one expression.
    for (UINT key : std::initializer_list<UINT>{'1', '2', VK_ADD, VK_NUMPAD0 + 3, '0', '9', '8', '7', '6', '5', '4'}) {
      EXPECT_TRUE(bar.HandleKey(key, 0)) << key;
    }
    EXPECT_EQ(layer->GetResultDisplay().GetText(), CString(L"12+30987654"));
    EXPECT_TRUE(bar.HandleKey(VK_RETURN, 0));
    EXPECT_EQ(layer->GetResultDisplay().GetText(), CString(L"30987666"));
    // Both layers use the same bar and page, so the first window goes before the second one binds
    // its keys.
    layer->DestroyWindow();
  }
}

TEST_F(StdCalculatorTest, EscapeClearsAnExpressionAndClosesOnAnEmptyOne) {
  StdCalculatorLayer layer;
  // Set to 0 by the last step only, which proves that the dialog was still running after the first
  // Escape.
  int ended = -1;
  const int result = RunDialog(layer, {[&] { TapKey(layer, L"7"); },
                                       [&] {
                                         EXPECT_EQ(layer.GetResultDisplay().GetText(), CString(L"7"));
                                         // A posted key is handled after this step returns, so its
                                         // effect is checked in the next one.
                                         ui.PostKey(VK_ESCAPE);
                                       },
                                       [&] {
                                         EXPECT_EQ(layer.GetResultDisplay().GetText(), CString());
                                         EXPECT_TRUE(OpenDialog()->IsModal());
                                         ended = 0;
                                         ui.PostKey(VK_ESCAPE);
                                       }});
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(result, MyDialog::kCancel);
}

TEST_F(StdCalculatorTest, ATinyWindowStillGetsFonts) {
  StdCalculatorLayer layer;
  // Shared among all the keys, 60 x 40 pixels leave hardly any room for a label; a font must still
  // be chosen rather than none.
  Open(layer, 60, 40);
  for (const auto& key : layer.GetKeys()) {
    EXPECT_NE(key->GetFont(), nullptr) << WideToUtf8(key->GetText().GetString());
  }
  EXPECT_NE(layer.GetResultDisplay().GetStyle().font, nullptr);
}

class ScienCalculatorTest : public CalculatorScene {};

// The same 90 is read in the current unit: 90 degrees give 1, 90 radians 0.8939966636, and 90
// grads, which are 81 degrees, 0.9876883406. Results show at most ten significant digits here.
TEST_F(ScienCalculatorTest, SineOf90InEachAngleUnitWithTheKeyCyclingItsLabel) {
  ScienCalculatorLayer layer;
  Open(layer);
  const struct {
    const wchar_t* label;
    const wchar_t* result;
  } units[] = {{L"DEG", L"1"}, {L"RAD", L"0.8939966636"}, {L"GRAD", L"0.9876883406"}};
  for (const auto& unit : units) {
    SCOPED_TRACE(WideToUtf8(unit.label));
    // Fatal on a mismatch, because the angle key is tapped by this label at the end of the round.
    ASSERT_EQ(layer.GetAngleKey()->GetText(), CString(unit.label));
    TapKeys(layer, {L"sin", L"9", L"0", L"="});
    EXPECT_EQ(layer.GetResultDisplay().GetText(), CString(unit.result));
    TapKey(layer, unit.label);  // the angle key
  }
  // The third tap wraps from GRAD back to DEG.
  EXPECT_EQ(layer.GetAngleKey()->GetText(), CString(L"DEG"));
}

// The root takes its index first, so 3, root, 8 is the cube root of 8. The square and cube keys
// act on the number before them: 2 squared plus 2 cubed is 4 + 8 = 12. "log" has base 10, hence 3
// for 1000.
TEST_F(ScienCalculatorTest, RootsPowersAndLogarithms) {
  struct Case {
    std::vector<const wchar_t*> keys;
    // Null where only the result is checked.
    const wchar_t* shown;  // the expression as the top line shows it
    const wchar_t* result;
  };
  const Case cases[] = {
      {{L"3", L"\u02E3\u221A", L"8"}, L"3\u02E3\u221A8=", L"2"},
      {{L"2", L"x\u207B\u00B9"}, L"2\u207B\u00B9=", L"0.5"},
      {{L"e\u02E3", L"1"}, nullptr, L"2.718281828"},
      {{L"log", L"1", L"0", L"0", L"0"}, nullptr, L"3"},
      {{L"ln", L"e"}, nullptr, L"1"},
      {{L"2", L"x\u00B2", L"+", L"2", L"x\u00B3"}, nullptr, L"12"},
      {{L"10\u02E3", L"3"}, nullptr, L"1000"},
  };
  ScienCalculatorLayer layer;
  Open(layer);
  for (const Case& c : cases) {
    // Starts each case from an empty expression, so the previous result can't run into it.
    TapKey(layer, L"C");
    for (const wchar_t* key : c.keys) TapKey(layer, key);
    TapKey(layer, L"=");
    SCOPED_TRACE(WideToUtf8(layer.GetExpressionDisplay().GetText().GetString()));
    if (c.shown) {
      EXPECT_EQ(layer.GetExpressionDisplay().GetText(), CString(c.shown));
    }
    EXPECT_EQ(layer.GetResultDisplay().GetText(), CString(c.result));
  }
}

TEST_F(ScienCalculatorTest, MemoryKeysAndTheMemoryLine) {
  ScienCalculatorLayer layer;
  Open(layer);
  KeypadButton* ms = layer.FindKey(L"MS");
  KeypadButton* mr = layer.FindKey(L"MR");
  KeypadButton* mc = layer.FindKey(L"MC");
  // Fatal when a key is missing, since the three pointers are used unchecked from here on.
  ASSERT_TRUE(ms && mr && mc);
  EXPECT_FALSE(ms->IsEnabled());
  EXPECT_FALSE(mr->IsEnabled());
  EXPECT_FALSE(mc->IsEnabled());
  // A disabled key is skipped by the hit test: pressing it does nothing.
  TapKey(layer, L"MS");
  EXPECT_EQ(layer.GetPressedKey(), -1);
  // MS needs a result to store, so it becomes enabled once 6*7= has given 42.
  TapKeys(layer, {L"6", L"*", L"7", L"="});
  EXPECT_TRUE(ms->IsEnabled());
  Shot("scientific-result");
  TapKey(layer, L"MS");
  // Storing turns MS off again, while MR and MC come on because there is now something to recall
  // or clear.
  EXPECT_FALSE(ms->IsEnabled());
  EXPECT_TRUE(mr->IsEnabled());
  EXPECT_TRUE(mc->IsEnabled());
  EXPECT_EQ(layer.GetMemoryDisplay().GetText(), CString(L"M = 42"));
  // C empties the expression but not the memory: MR still brings back 42, and adding 1 gives 43.
  TapKeys(layer, {L"C", L"MR", L"+", L"1", L"="});
  EXPECT_EQ(layer.GetResultDisplay().GetText(), CString(L"43"));
  Shot("scientific-memory");
  TapKey(layer, L"MC");
  EXPECT_EQ(layer.GetMemoryDisplay().GetText(), CString());
  EXPECT_FALSE(mr->IsEnabled());
  EXPECT_FALSE(mc->IsEnabled());
}

TEST_F(ScienCalculatorTest, FortyEightKeysAndAFittingFontAtEverySize) {
  // The full page and a small window; every key needs a real width and a font at both.
  for (const CSize size : {CSize(CRect(PageArea).Width(), CRect(PageArea).Height()), CSize(320, 240)}) {
    ScienCalculatorLayer layer;
    Open(layer, size.cx, size.cy);
    EXPECT_EQ(layer.GetKeys().size(), 48u);
    for (const auto& key : layer.GetKeys()) {
      const CRect r(key->GetRect());
      EXPECT_GT(r.Width(), 0);
      EXPECT_NE(key->GetFont(), nullptr);
    }
    TapKeys(layer, {L"sin", L"3", L"0", L"="});
    Shot(size.cx == 320 ? "scientific-320x240" : "scientific-page");
    layer.DestroyWindow();
  }
}

}  // namespace
}  // namespace pm::test
