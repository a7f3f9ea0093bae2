// The parameter list over the alarm limits of a spectrum measurement with user limits: rows from
// the parameters, choices, named entries, typed values refused with a message box.

#include <gtest/gtest.h>

#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "common/JsonText.h"
#include "controls/ListScene.h"
#include "controls/MemCanvas.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/lists/ParamsDlg.h"
#include "core/MainLogCapture.h"
#include "datamodel/measdef/MeasDef.h"
#include "platform/ui/Messages.h"
#include "settings/TextCatalogue.h"
#include "settings/params/AlarmLevels.h"
#include "settings/params/LimitsSetup.h"

namespace pm::test {
namespace {

using m7100::Ex::LimitsSetup;

// Only the unit is set; the other fields keep the defaults of MeasDef. The last test of this suite
// builds its acceleration twin the same way.
MeasDef VelocityRms() {
  MeasDef d;
  d.settings.stat.unit = m7100::kUnitMmPerS;
  return d;
}

// A dialog under test gets a pointer to setup_, so what it saves can be read back through
// Limits(). Each test has its own fixture object, and so starts again from the limits 2 and 6.
class ParamsDlgTest : public ListScene {
 protected:
  ParamsDlgTest()
      : setup_(MakeEntry(), m7100::Ex::MakeDefaultAlarmLevels(), VelocityRms(), nullptr) {}
  // Two limits split the scale into three zones, hence three alarm ids for two values: a limit
  // added or deleted must bring or take one zone with it. The function is static because the
  // constructor calls it before setup_ exists.
  static Json::Value MakeEntry() {
    return ParseJson(R"({"type": "user", "lim_unit": {"id": 5, "prefix": 5, "user": ""},
                         "lim_vals": [2, 6], "alarm_ids": [1, 2, 3]})");
  }
  // DoModal does not return until the dialog closes, so the steps are queued first and then run
  // from inside its message loop. The last step has to close the dialog. If it closed too early,
  // steps would be left over and the ScriptLeft check would fail. The result is that of DoModal:
  // true after VK_LEFT in the tests that look at it.
  bool Run(ParamsDlg& dialog, const std::vector<std::function<void()>>& steps) {
    for (const auto& step : steps) ui.ScriptCall(step);
    const bool saved = dialog.DoModal(false);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    return saved;
  }
  // Gives back a step that posts the key when its turn comes, not now. The key is captured by
  // value because the argument is gone by the time the step runs.
  std::function<void()> Key(UINT key) {
    return [this, key] { ui.PostKey(key); };
  }
  // Edited limits come back as floating-point text such as "[2.0,4.0]". The tests that expect no
  // change therefore compare with the text read before the run, not with a literal.
  std::string Limits() { return CompactJson(setup_.GetSettings()["lim_vals"]); }
  LimitsSetup setup_;
};

TEST_F(ParamsDlgTest, RowsAreTheParametersWithTheirTexts) {
  ParamsDlg dialog(&setup_, 0);
  std::vector<CString> labels;
  std::vector<CString> values;
  const auto params = setup_.GetParams(false);
  // The cells are read in a step because they have to be read while the dialog is open. The
  // comparison follows after the run, on the copied texts.
  Run(dialog, {[&] {
                 for (UINT i = 0; i < dialog.GetCellCount(); ++i) {
                   CString label;
                   dialog.GetRowText(i, label);
                   labels.push_back(label);
                   values.push_back(dialog.GetItemValueText(i));
                 }
                 Screenshot("params-list");
               },
               Key(VK_ESCAPE)});
  // This has to stop the test on a mismatch, since the loop below indexes both vectors by the
  // parameter count.
  ASSERT_EQ(labels.size(), params.size() + 1);  // and "Save"
  for (std::size_t i = 0; i < params.size(); ++i) {
    EXPECT_EQ(labels[i], params[i]->GetLabel()) << i;
    EXPECT_EQ(values[i], params[i]->ToText(params[i]->GetValue(setup_.GetSettings()))) << i;
  }
}

// Three times down goes from row 0 to row 3, and Return opens its choices. The step selects the
// last one, the second Return takes it, and Left closes the dialog with saving. Of the limits 2
// and 6 the first is deleted, which leaves [6.0].
TEST_F(ParamsDlgTest, ANamedEntryRunsAndTheRowsFollow) {
  ParamsDlg dialog(&setup_, 0);
  UINT rowsBefore = 0;
  UINT rowsAfter = 0;
  std::vector<CString> choiceTexts;
  // Row 3 is the first limit; its choices end with the named entry that deletes it.
  const bool saved = Run(dialog, {[&] { rowsBefore = dialog.GetCellCount(); }, Key(VK_DOWN), Key(VK_DOWN),
                                  Key(VK_DOWN), Key(VK_RETURN),
                                  [&] {
                                    // The submenu exists by now because the Return of the step
                                    // before opened it; a step placed earlier would dereference a
                                    // null pointer.
                                    ModalParamSubmenu& menu = *dialog.GetSubmenu();
                                    for (UINT i = 0; i < menu.GetCellCount(); ++i) choiceTexts.push_back(menu.GetItemValueText(i));
                                    menu.SelectCell(menu.GetCellCount() - 1, true);
                                  },
                                  Key(VK_RETURN), [&] { rowsAfter = dialog.GetCellCount(); }, Key(VK_LEFT)});
  EXPECT_TRUE(saved);
  ASSERT_FALSE(choiceTexts.empty());
  EXPECT_EQ(Limits(), "[6.0]");
  // The 2 is added to the smaller count instead of comparing a difference, as UINT would wrap
  // around if the rows had grown.
  EXPECT_EQ(rowsAfter + 2, rowsBefore);  // one limit and one zone fewer
}

TEST_F(ParamsDlgTest, ATypedValueTheParameterRefusesIsShownAndChangesNothing) {
  ParamsDlg dialog(&setup_, 0);
  bool boxShown = false;
  const std::string before = Limits();
  CString rowText;
  // Created before the run so that it catches the line written when the dialog opens.
  pm::test::MainLogCapture log;
  // The box runs inside the first step; the next two steps see it and close it.
  Run(dialog, {[&] {
                 // CheckValue counts its ids from 1 and GetItemValueText counts rows from 0, so id
                 // 6 and row 5 are the same limit. The call returns only when the message box is
                 // closed, so the next line reads the row after the refusal.
                 dialog.CheckValue(L"abc", 6);  // the second limit
                 rowText = dialog.GetItemValueText(5);
               },
               [&] { boxShown = dynamic_cast<CMsgDlg*>(CWnd::GetFocus()) != nullptr; }, Key(VK_RETURN),
               Key(VK_ESCAPE)});
  EXPECT_TRUE(boxShown);
  EXPECT_EQ(Limits(), before);
  EXPECT_EQ(rowText, CString(L"6"));
  // The log tells what the user went through.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Settings opened", "Box \"Error\" opened", "Box \"Error\" closed",
                                                    "Settings closed"}));
  // An exception of any other kind is shown the same way, and a typed value it takes is kept.
  ParamsDlg second(&setup_, 0);
  // The fixture's limits are still 2 and 6 here, because the refused text changed nothing. Typing
  // 4 at id 6 replaces the 6, and Left saves.
  Run(second, {[&] { second.CheckValue(L"4", 6); }, Key(VK_LEFT)});
  EXPECT_EQ(Limits(), "[2.0,4.0]");
}

TEST_F(ParamsDlgTest, AddingALimitByTypingShowsItsRow) {
  ParamsDlg dialog(&setup_, 0);
  UINT rowsBefore = 0;
  UINT rowsAfter = 0;
  const bool saved = Run(dialog, {[&] {
                                    rowsBefore = dialog.GetCellCount();
                                    // Ids count from 1, so "Save" has the id rowsBefore and the
                                    // add row the one before it.
                                    dialog.CheckValue(L"4", rowsBefore - 1);  // the add row, before "Save"
                                    // The list is rebuilt before the rows are counted again, so
                                    // that the count includes the new limit and its zone.
                                    dialog.RefreshList(false);
                                    rowsAfter = dialog.GetCellCount();
                                  },
                                  Key(VK_LEFT)});
  EXPECT_TRUE(saved);
  // The new limit is put in its place by value, between 2 and 6, though it was typed in the row
  // after them.
  EXPECT_EQ(Limits(), "[2.0,4.0,6.0]");
  EXPECT_EQ(rowsAfter, rowsBefore + 2);
}

TEST_F(ParamsDlgTest, IdsOutOfRangeAreIgnored) {
  ParamsDlg dialog(&setup_, 0);
  const std::string before = Limits();
  Run(dialog, {[&] {
                 // Id 0 lies just below the first valid id, 500 far beyond the last row.
                 dialog.CheckValue(L"3", 0);
                 dialog.CheckValue(L"3", 500);
                 dialog.FillChoices(500);
               },
               Key(VK_ESCAPE)});
  EXPECT_EQ(Limits(), before);
}

// An acceleration value over 10 Hz to 1 kHz is no severity statistic, so the limit types of the
// standards are offered but drawn in the disabled colour and can be neither selected nor clicked.
TEST_F(ParamsDlgTest, AnInvalidChoiceIsDrawnDisabledAndCannotBeTaken) {
  MeasDef acceleration;
  acceleration.settings.stat.unit = m7100::kUnitMPerS2;
  // The fixture's setup_ measures a velocity, for which the choices would be judged differently,
  // so this test needs a setup of its own with the same limits.
  LimitsSetup setup(MakeEntry(), m7100::Ex::MakeDefaultAlarmLevels(), acceleration, nullptr);
  ParamsDlg dialog(&setup, 0);
  const auto typeRow = setup.GetParams(false).front();
  // Read before the dialog opens; menu cell i is later matched with choices[i] by index alone.
  const std::vector<Json::Value> choices = typeRow->GetAllowedValues();
  const std::string typeBefore = CompactJson(typeRow->GetValue(setup.GetSettings()));
  std::vector<bool> focusable;
  std::vector<int> blackPixels;
  std::vector<int> textPixels;
  std::vector<bool> selectable;
  UINT currentBefore = 0;
  // Starts at a value other than that of currentBefore, so the comparison at the end fails if the
  // step never ran.
  UINT currentAfterClick = 1000;
  bool submenuStaysOpen = false;
  // Draws the cell alone into a canvas of its own size and takes the top right pixel as
  // background. A pixel that differs from it counts as text, a pure black one also as text in the
  // normal colour. A disabled cell thus has text pixels but no black ones.
  auto countPixels = [](MyCell& cell, const RECT& r, int& black, int& text) {
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    MemCanvas canvas(w, h);
    cell.Draw(canvas.dc, RECT{0, 0, w, h}, false);
    const COLORREF background = canvas.At(w - 1, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        black += canvas.At(x, y) == RGB(0, 0, 0);
        text += canvas.At(x, y) != background;
      }
  };
  Run(dialog, {Key(VK_RETURN),  // the type row's choices
               [&] {
                 ModalParamSubmenu& menu = *dialog.GetSubmenu();
                 currentBefore = menu.GetCurIndex();
                 for (UINT i = 0; i < choices.size(); ++i) {
                   MyCell& cell = *menu.GetCell(i);
                   focusable.push_back(cell.canTakeFocus != 0);
                   int black = 0;
                   int text = 0;
                   countPixels(cell, menu.GetCellRect(i), black, text);
                   blackPixels.push_back(black);
                   textPixels.push_back(text);
                   if (!cell.canTakeFocus) {
                     selectable.push_back(menu.SelectCell(i, true));
                     const RECT r = menu.GetCellRect(i);
                     // A point 20 pixels from the cell's left edge at half its height, in the
                     // client coordinates that the mouse messages expect.
                     const LPARAM at = MAKELPARAM(r.left + 20, (r.top + r.bottom) / 2);
                     // A single click and then a double click, since either could take a choice.
                     // SendMessage returns after the handling, so the index read after the loop
                     // already shows any effect.
                     menu.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
                     menu.SendMessage(WM_LBUTTONUP, 0, at);
                     menu.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
                     menu.SendMessage(WM_LBUTTONUP, 0, at);
                   }
                 }
                 currentAfterClick = menu.GetCurIndex();
               },
               [&] { submenuStaysOpen = dialog.GetSubmenu() != nullptr; },
               Key(VK_LEFT), Key(VK_ESCAPE)});
  ASSERT_EQ(focusable.size(), choices.size());
  int invalid = 0;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    SCOPED_TRACE(CompactJson(choices[i]));
    // The parameter itself decides what is valid; the cell must agree with it both in focus and in
    // colour.
    const bool valid = typeRow->IsValid(choices[i]);
    invalid += valid ? 0 : 1;
    EXPECT_EQ(focusable[i], valid);
    EXPECT_GT(textPixels[i], 0);  // its text is drawn either way
    if (valid) {
      EXPECT_GT(blackPixels[i], 0);
    } else {
      EXPECT_EQ(blackPixels[i], 0);  // in the disabled colour, not the text colour
    }
  }
  // Without at least one invalid choice the checks for disabled cells would pass without having
  // tested anything.
  ASSERT_GT(invalid, 0);
  // One false for each invalid choice; the length also shows that exactly those cells were tried.
  EXPECT_EQ(selectable, std::vector<bool>(static_cast<std::size_t>(invalid), false));
  EXPECT_EQ(currentAfterClick, currentBefore);
  EXPECT_TRUE(submenuStaysOpen);  // the click took nothing, not even the current choice
  EXPECT_EQ(CompactJson(typeRow->GetValue(setup.GetSettings())), typeBefore);
}

}  // namespace
}  // namespace pm::test
