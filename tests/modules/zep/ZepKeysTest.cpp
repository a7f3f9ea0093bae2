// The ZEP page's keys in both interface modes: the function buttons by arrow mode and view,
// the soft keys of the view-key layer and of the page's states, Esc by mode, a typed
// direction number, and keys pressed while one of the page's boxes waits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/entry/CTextEditDlg.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/MyStaticDisplay.h"
#include "ZepPageScene.h"

namespace {

using zeptest::ZepPageScene;
namespace fs = std::filesystem;

// These three helpers read the panel and label objects instead of asking the page, so they show
// what the page has last put there. Buttons 10 and 11 are Left and Right, 13 is Down, 14 is Up and
// 12 the start key; label group 1 belongs to Left/Right, group 2 to Up/Down.
std::string ShownText(int button) { return zeptest::Utf8(GetStandardPanel().GetEntry(button, 0).ShownText()); }
bool ButtonOn(int button) { return GetStandardPanel().GetEntry(button, 0).enabled != 0; }
std::string KeyLabel(int group) { return zeptest::Utf8(GetButtonLabel(group, 0).GetStoredText()); }

// Button mode: style 1 at its own screen size.
class ZepButtons : public ZepPageScene {
 protected:
  ZepButtons() : ZepPageScene(1, 1140, 800) {}
  // Creates the project, then enters the page with its name so that it opens. A failed ASSERT
  // leaves only this helper, not the test that called it. After this the tests call key handlers
  // and check the buttons without asking for another update.
  void OpenPump(MeasType type = kMeasAps) {
    MakeProject("pump", type);
    Enter(CString(L"pump"));
    ASSERT_NE(Page().GetModelView(), nullptr);
    Page().UpdateSoftKeys();
  }
};

class ZepSoftKeys : public ZepPageScene {
 protected:
  void OpenPump(MeasType type = kMeasAps) {
    MakeProject("pump", type);
    Enter(CString(L"pump"));
    ASSERT_NE(Page().GetModelView(), nullptr);
    Page().UpdateSoftKeys();
  }
};

TEST_F(ZepButtons, TheArrowButtonsAndTheirLabelsFollowTheArrowMode) {
  OpenPump();
  struct Case {
    int mode;
    const char* leftRightLabel;
    const char* upDownLabel;
    bool leftRight;
  };
  // The rows must stand in mode order, as each pass ends by pressing the button that moves on to
  // the next mode. Left and Right are enabled exactly where they have a label. In mode 4 both
  // labels are empty, and Up and Down carry their own texts instead.
  const Case cases[] = {{0, "Direction", "Point", true},
                        {1, "", "Zoom", false},
                        {2, "Move", "Move", true},
                        {3, "Rotate", "Rotate", true},
                        {4, "", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(Page().GetArrowMode(), c.mode);
    EXPECT_EQ(KeyLabel(1), c.leftRightLabel);
    EXPECT_EQ(KeyLabel(2), c.upDownLabel);
    EXPECT_EQ(ButtonOn(10), c.leftRight);
    EXPECT_EQ(ButtonOn(11), c.leftRight);
    EXPECT_TRUE(ButtonOn(13));
    EXPECT_TRUE(ButtonOn(14));
    // The keys that do not depend on the mode.
    EXPECT_EQ(ShownText(12), "START");
    EXPECT_EQ(ShownText(2), "Close\nProject");
    EXPECT_EQ(ShownText(0), "Fit");
    EXPECT_EQ(ShownText(1), "Arrow\nMode");
    EXPECT_EQ(ShownText(3), "Start\nAnimation");
    EXPECT_EQ(ShownText(4), "Enter\nDirection");
    EXPECT_EQ(ShownText(5), "View");
    EXPECT_EQ(ShownText(7), "ZEP\nSettings");
    EXPECT_EQ(ShownText(9), "Close\nProject");
    for (int button : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12}) EXPECT_TRUE(ButtonOn(button)) << button;
    if (c.mode == 4) {
      EXPECT_EQ(ShownText(14), "Blink\nOn");
      EXPECT_EQ(ShownText(13), "Hide\nOn");
      Shot("buttons-mode4");
    }
    Page().OnGraphKey1();  // the "Arrow Mode" button
  }
  EXPECT_EQ(Page().GetArrowMode(), 0);

  // In mode 4 Up and Down flip blinking and hiding, and the buttons say so.
  for (int i = 0; i < 4; ++i) Page().OnGraphKey1();
  Page().OnArrowKey(VK_UP);
  Page().OnArrowKey(VK_DOWN);
  // The text names what the next press does, so it reads Off once the view reports the state as
  // on.
  EXPECT_EQ(ShownText(14), "Blink\nOff");
  EXPECT_EQ(ShownText(13), "Hide\nOff");
  EXPECT_TRUE(View().GetBlinkUnmeasured());
  EXPECT_TRUE(View().GetSelectUnmeasuredOnly());
}

TEST_F(ZepButtons, AnotherHighlightedNameTurnsStartIntoOkAndStopsTheDirectionButtons) {
  OpenPump();
  Page().OnArrowKey(VK_DOWN);  // in button mode Down highlights the next name
  ASSERT_TRUE(View().SelectedNameDiffers());
  EXPECT_EQ(ShownText(12), "OK");
  EXPECT_TRUE(ButtonOn(12));
  // While the highlighted name is not the selected one, Left and Right are off and lose their
  // label; Up and Down keep theirs, so another name can still be highlighted.
  EXPECT_FALSE(ButtonOn(10));
  EXPECT_FALSE(ButtonOn(11));
  EXPECT_EQ(KeyLabel(1), "");
  EXPECT_EQ(KeyLabel(2), "Point");
  Shot("buttons-ok");
  // Here the start key takes the highlighted name instead of measuring: the selection becomes 3
  // and the buttons return to their normal state.
  EXPECT_FALSE(Page().OnStartKey());
  EXPECT_EQ(View().GetSelectedPoint(), 3);  // B's only direction
  EXPECT_EQ(ShownText(12), "START");
  EXPECT_TRUE(ButtonOn(10));
}

TEST_F(ZepButtons, WithTheGraphActiveEscFlipsTheSwitchAndTheButtonsFollowTheBlock) {
  OpenPump();
  Page().SetLayout(2);
  Page().UpdateSoftKeys();
  EXPECT_EQ(ShownText(12), "START");
  EXPECT_EQ(ShownText(2), "180°\nOn");
  EXPECT_EQ(ShownText(3), "Save");
  // The switch and saving need a measured block: both buttons are off until Measured supplies one,
  // and then come on without another UpdateSoftKeys.
  EXPECT_FALSE(ButtonOn(2));
  EXPECT_FALSE(ButtonOn(3));
  Measured(2.0, 30.0);
  EXPECT_TRUE(ButtonOn(2));
  EXPECT_TRUE(ButtonOn(3));
  EXPECT_TRUE(Page().OnStopKey());
  EXPECT_TRUE(Page().IsPhaseShiftOn());
  EXPECT_NE(Page().GetModelView(), nullptr) << "Esc on the graph keeps the project open";
  EXPECT_EQ(ShownText(2), "180°\nOff");
  EXPECT_EQ(ShownText(3), "Save\n180°");
  Shot("buttons-graph-180");
  Page().OnGraphKey2();  // the "Save" button stores
  // Storing also leaves the graph layout and turns the 180° switch off; the data is kept under id
  // 1.
  EXPECT_EQ(Page().GetLayout(), 1);
  EXPECT_FALSE(Page().IsPhaseShiftOn());
  EXPECT_EQ(Page().GetProject().GetIdsWithData(), (std::set<std::uint32_t>{1}));
}

TEST_F(ZepButtons, WithoutAProjectTheSettingsButtonIsOffAndTheLastButtonLeavesThePage) {
  MakeProject("pump", kMeasAps);
  Enter();
  ASSERT_NE(Page().GetListWindow(), nullptr);
  Page().UpdateSoftKeys();
  EXPECT_FALSE(ButtonOn(7));
  EXPECT_EQ(ShownText(9), "Main\nScreen");
  EXPECT_TRUE(ButtonOn(6));
  EXPECT_TRUE(ButtonOn(8));
  EXPECT_TRUE(Page().OpenToolsMenu()) << "without a project nothing opens";
  EXPECT_EQ(Page().GetModelView(), nullptr);
}

TEST_F(ZepSoftKeys, TheViewLayerBindsFivePairsThatMoveTheView) {
  OpenPump();
  // Key 5 changes its meaning with this press: inside the layer it raises the elevation by 0.1.
  SoftKey(5);  // "Zoom" opens the view-key layer
  ASSERT_EQ(Page().GetViewMode(), 1);
  // Pair n covers keys 2n and 2n+1, which undo each other, such as 1.5 and 1/1.5 for the scale.
  // The labels repeat because the first Move and Rotate change shiftY and elevation, the second
  // shiftX and azimuth.
  const char* labels[] = {"Zoom", "Move", "Rotate", "Move", "Rotate"};
  for (int pair = 0; pair < 5; ++pair)
    EXPECT_EQ(zeptest::Utf8(GetSoftKeyBar().GetLabelText(pair)), labels[pair]) << pair;
  Shot("softkeys-view-layer");

  struct Case {
    int key;
    double scale, shiftX, shiftY, azimuth, elevation;  // the change the key makes (scale: factor)
  };
  const Case cases[] = {{0, 1.5, 0, 0, 0, 0},  {1, 1 / 1.5, 0, 0, 0, 0}, {2, 1, 0, -10, 0, 0},
                        {3, 1, 0, 10, 0, 0},   {4, 1, 0, 0, 0, -0.1},   {5, 1, 0, 0, 0, 0.1},
                        {6, 1, -10, 0, 0, 0},  {7, 1, 10, 0, 0, 0},     {8, 1, 0, 0, 0.1, 0},
                        {9, 1, 0, 0, -0.1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(KeyEnabled(c.key));
    // The changes add up from case to case, so each one is measured against the values read just
    // before its press.
    const double scale = View().GetScale();
    const double x = View().GetShiftX();
    const double y = View().GetShiftY();
    const double a = View().GetAzimuth();
    const double e = View().GetElevation();
    SoftKey(c.key);
    EXPECT_NEAR(View().GetScale(), scale * c.scale, 1e-9 * scale);
    EXPECT_NEAR(View().GetShiftX() - x, c.shiftX, 1e-9);
    EXPECT_NEAR(View().GetShiftY() - y, c.shiftY, 1e-9);
    EXPECT_NEAR(View().GetAzimuth() - a, c.azimuth, 1e-9);
    EXPECT_NEAR(View().GetElevation() - e, c.elevation, 1e-9);
  }
  // A held pan key goes faster with the bar's repeat count.
  const double y = View().GetShiftY();
  // At a count of 10 the step is 50 instead of 10, five times as far. The count goes back to 0
  // right after the press so that later presses step normally.
  SoftKeyRepeatCount = 10;
  SoftKey(3);
  SoftKeyRepeatCount = 0;
  EXPECT_NEAR(View().GetShiftY() - y, 50.0, 1e-9);
}

TEST_F(ZepSoftKeys, WithoutAProjectTheSettingsKeyIsOffAndEscInSoftKeyModeClosesTheProject) {
  // With a second project in the list, the check of the highlighted row can tell whether it is the
  // project just closed.
  MakeProject("fan", kMeasAps);
  OpenPump();
  Page().SetLayout(2);
  Measured(1.0, 10.0);
  Page().UpdateSoftKeys();
  // The state is the same as in the button-mode test, graph active with a block, but here Esc goes
  // straight to closing the project.
  EXPECT_TRUE(Page().OnStopKey());
  EXPECT_FALSE(Page().IsPhaseShiftOn()) << "soft-key mode has its own 180° key";
  EXPECT_EQ(Page().GetModelView(), nullptr);
  MySelectDlg* list = Page().GetListWindow();
  ASSERT_NE(list, nullptr);
  CString selected;
  list->GetRowText(list->GetCurIndex(), selected);
  EXPECT_EQ(zeptest::Utf8(selected), "pump");
  Page().UpdateSoftKeys();
  EXPECT_FALSE(KeyEnabled(8));
  EXPECT_TRUE(KeyEnabled(9));
  EXPECT_EQ(Page().GetViewMode(), 0);
  Shot("softkeys-list");
}

TEST_F(ZepSoftKeys, ATypedDirectionNumberSelectsItsDirectionOrNothing) {
  // A model with a direction 0, which a negative number selects.
  MeshModel model = zeptest::PumpModel();
  // Id 0 gives a typed 0 a direction to select: the range includes 0, while -5 is refused.
  model.dirs.push_back({0, "C", 0.0, 1.0});
  MakeProject("pump", kMeasAps);
  // Written after MakeProject and before Enter, so that the page opens the project with this
  // model.
  zeptest::WriteJsonFile(root_ / "pump" / "mesh", model);
  Enter(CString(L"pump"));
  ASSERT_NE(Page().GetModelView(), nullptr);
  // The cases run on one page and build on each other, so their order matters: 3 is selected first
  // and survives 77, 99 and -5; 0 is selected next and survives the 2 that is left with Escape;
  // the following 2 survives 2x and abc.
  struct Case {
    const wchar_t* typed;
    UINT closeKey;
    int selected;
    const char* box;  // the refusal's box, empty for none
  };
  // A text that is no number is refused with the invalid-value box, a number beyond the
  // model's directions with the limit it broke; the selection stays.
  const Case cases[] = {{L"3", VK_RETURN, 3, ""},
                        {L"77", VK_RETURN, 3, "Error|Direction number: must be less or equal to 4"},
                        {L"99", VK_RETURN, 3, "Error|Direction number: must be less or equal to 4"},
                        {L"-5", VK_RETURN, 3, "Error|Direction number: must be greater or equal to 0"},
                        {L"0", VK_RETURN, 0, ""},
                        {L"2", VK_ESCAPE, 0, ""},
                        {L"2", VK_RETURN, 2, ""},
                        {L"2x", VK_RETURN, 2, "Error|Direction number: invalid value"},
                        {L"abc", VK_RETURN, 2, "Error|Direction number: invalid value"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(zeptest::Utf8(c.typed));
    std::string title;
    std::string box;
    // Everything for the dialog is queued before SoftKey(2) opens it, as that call returns only
    // once the dialog is closed. The entry is found by its type among the child windows; if there
    // is none, title stays empty and the check below fails.
    ui.ScriptCall([&] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
        if (auto* entry = dynamic_cast<CTextEditDlg*>(w)) {
          title = "open";
          entry->Edit().SetWindowText(c.typed);
        }
    });
    ui.ScriptKey(c.closeKey);
    // A refusal needs one more step to read the box and a Return to close it. No key follows for
    // the entry itself, so it must be gone by then too.
    if (*c.box != '\0') {
      ui.ScriptCall([&] {
        for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
          if (auto* shown = dynamic_cast<CMsgDlg*>(w)) {
            box = zeptest::Utf8(shown->CaptionLabel().GetStoredText()) + "|" +
                  zeptest::Utf8(shown->TextLabel().GetStoredText());
          }
        Shot("direction-refused");
      });
      ui.ScriptKey(VK_RETURN);
    }
    SoftKey(2);  // "Enter Direction"
    EXPECT_EQ(title, "open");
    EXPECT_EQ(box, c.box);
    // Steps left in the queue would mean that a window closed too early or never came.
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    EXPECT_EQ(View().GetSelectedPoint(), c.selected);
    EXPECT_EQ(Page().GetProject().GetSettings().currentPoint, static_cast<std::uint32_t>(c.selected));
  }
}

TEST_F(ZepSoftKeys, KeysPressedWhileABoxWaitsGoToTheBox) {
  OpenPump(kMeasFrf);
  ASSERT_EQ(View().GetSelectedPoint(), 1);  // the reference direction
  std::vector<std::string> seen;
  // These keys are queued before the box exists and run while it waits. Had Right reached the
  // page, the selection could have moved away from 1, which is checked below. The Escape queued
  // last closes the box, and no measurement starts.
  for (UINT key : {static_cast<UINT>(VK_RIGHT), static_cast<UINT>(VK_F7), static_cast<UINT>(VK_UP)}) ui.ScriptKey(key);
  ui.ScriptCall([&] { Shot("reference-box"); });
  AnswerBox(VK_ESCAPE, seen);
  EXPECT_TRUE(Page().OnStartKey());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("Reference direction selected."), std::string::npos) << seen[0];
  EXPECT_EQ(View().GetSelectedPoint(), 1) << "the Right key went to the box";
  EXPECT_FALSE(Page().IsMeasuring());
  EXPECT_EQ(Page().GetLayout(), 0);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

}  // namespace
