/*
 * Drives the waveform animation's settings dialog: which models it offers, how directions get
 * their default channels, how typed numbers are checked and how unreadable model files are
 * handled. Each test fills the dialog through FillModelChoices and then asks it directly; only the
 * first also runs it modally, with scripted keys. The steps are queued before the call that
 * consumes them, because that call returns only when the dialog or message box has closed.
 */
#include <gtest/gtest.h>

#include "WavAnimationScene.h"
#include "core/MainLogCapture.h"
#include "zepview/AnimationWnd.h"

namespace pm::test {
namespace {

class WavAnimationSettings : public WavAnimationScene {
 protected:
  static void WriteModel(const std::string& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // dialog reads it.
    std::ofstream(Models() / file) << text;
  }
  // A model of n directions on one vertex, numbered from 1.
  static MeshModel ModelOf(int directions) {
    MeshModel model;
    model.vertices.push_back({"1", 0.0, 0.0, 0.0});
    model.vertices.push_back({"2", 1.0, 0.0, 0.0});
    model.edges.push_back({"1", "2"});
    for (int i = 0; i < directions; ++i) model.dirs.push_back({i + 1, "1", 0.0, 0.0});
    return model;
  }
  std::vector<std::string> SubmenuRows(WavAnimationDialog& dialog) {
    std::vector<std::string> rows;
    // With no submenu open the result is an empty list, so a script step that comes too early
    // fails a comparison instead of crashing.
    if (dialog.GetSubmenu() == nullptr) return rows;
    for (UINT i = 0; i < dialog.GetSubmenu()->GetCellCount(); ++i) {
      CString text;
      dialog.GetSubmenu()->GetRowText(i, text);
      rows.push_back(Narrow(text));
    }
    return rows;
  }
};

TEST_F(WavAnimationSettings, ModelFilesAreListedByExactExtensionAndAGoneCurrentModelComesFirst) {
  WriteModel("Capital.MODEL", "{}");
  WriteModel("notes.txt", "{}");
  WriteModel("Pump.model.bak", "{}");
  WavAnimationDialog dialog;
  dialog.FillModelChoices(MeasurementSetup(), L"Gone", ModelOf(2), AnimationParameters{}, true);
  EXPECT_EQ(dialog.GetModelList(), (std::vector<std::wstring>{L"Frame"}));
  // -1 means that the chosen model has no entry in the file list; its name and its two directions
  // still come from the arguments.
  EXPECT_EQ(dialog.GetChosenIndex(), -1);
  EXPECT_EQ(dialog.GetChosenModelName(), L"Gone");
  // The gone model is still the previewed and chosen one, with its directions.
  EXPECT_EQ(dialog.GetPreviewAnimation().GetName(), L"Gone");
  ASSERT_NE(dialog.GetPreviewWindow(), nullptr);
  EXPECT_TRUE(dialog.GetPreviewWindow()->IsWindowVisible());
  EXPECT_EQ(dialog.GetChannelMap(), (std::map<std::uint32_t, int>{{1, 0}, {2, 1}}));

  std::vector<std::string> choices;
  std::vector<std::string> rows;
  // These rows are overwritten by the same call after the choice, so the checks below see the
  // dialog with "Frame" taken.
  ui.ScriptCall([&] { rows = DialogRows(dialog); });
  ui.ScriptKey(VK_RETURN);
  ui.ScriptCall([&] { choices = SubmenuRows(dialog); });
  // Down to "Frame": the preview follows the highlight before anything is taken.
  ui.ScriptKey(VK_DOWN);
  ui.ScriptCall([&] {
    // The shown index follows the highlight while the chosen one stays at -1 until Return.
    EXPECT_EQ(dialog.GetShownIndex(), 0);
    EXPECT_EQ(dialog.GetPreviewAnimation().GetName(), L"Frame");
    EXPECT_EQ(dialog.GetChosenIndex(), -1);
    Shot("dialog-browsing");
  });
  ui.ScriptKey(VK_RETURN);
  ui.ScriptCall([&] { rows = DialogRows(dialog); });
  ui.ScriptKey(VK_LEFT);
  ASSERT_TRUE(dialog.DoModal(false));
  // The submenu has one row more than the model list: "Gone" stands in row 0, so "Frame" is row 1
  // there but index 0 in the list.
  EXPECT_EQ(choices, (std::vector<std::string>{"Gone", "Frame"}));
  EXPECT_EQ(dialog.GetChosenModelName(), L"Frame");
  EXPECT_EQ(dialog.GetPreviewModel().dirs.size(), 4u);
  EXPECT_EQ(dialog.GetChannelMap(), (std::map<std::uint32_t, int>{{1, 0}, {2, 1}, {3, 2}, {4, 3}}));
  ASSERT_GE(rows.size(), 7u);
  EXPECT_EQ(rows[0], "Model=Frame");
  // Row 0 is the model and rows 1 to 4 are its directions. Channels are shown from 1 but stored
  // from 0, so direction 4 reads 4 here and 3 in the map.
  EXPECT_EQ(rows[4], "Channel for direction 4=4");
  EXPECT_EQ(rows[rows.size() - 3], "Vibration Scale[%]=50");
  EXPECT_EQ(rows[rows.size() - 2], "Playback Speed[%]=10");
}

TEST_F(WavAnimationSettings, DefaultChannelsFollowTheInputsOfAllBoards) {
  // Two boards of four AC inputs each.
  GetInstrument().InitCnt(2, 2);
  ASSERT_EQ(GetInstrument().GetAcChannelCount(), 8);
  WavAnimationDialog dialog;
  dialog.FillModelChoices(MeasurementSetup(), L"Ten", ModelOf(10), AnimationParameters{}, false);
  std::map<std::uint32_t, int> expected;
  // Eight inputs serve directions 1 to 8 as channels 0 to 7; directions 9 and 10 find none left
  // and get 255.
  for (int i = 0; i < 10; ++i) expected[static_cast<std::uint32_t>(i + 1)] = i < 8 ? i : 255;
  EXPECT_EQ(dialog.GetChannelMap(), expected);
  GetInstrument().InitCnt(1, 1);
  // The map is worked out again for the smaller instrument: with four inputs, direction 4 keeps
  // channel 3 and direction 5 falls to 255.
  dialog.ResetChannelMap();
  EXPECT_EQ(dialog.GetChannelMap().at(4), 3);
  EXPECT_EQ(dialog.GetChannelMap().at(5), 255);
}

TEST_F(WavAnimationSettings, TypedParametersAreCheckedAndRefusalsKeepTheValue) {
  WavAnimationDialog dialog;
  dialog.FillModelChoices(MeasurementSetup(), L"Frame", MeshModel(), AnimationParameters{}, false);
  // Both limits are inclusive, so 0 and 1000 pass while -1 and 1000.5 are refused. The cases hold
  // plain pointers to these lists, which must therefore outlive the loop.
  const m7100::ConstraintList scale{std::make_shared<m7100::WeakMin<double>>(0.0),
                                    std::make_shared<m7100::WeakMax<double>>(1000.0)};
  const m7100::ConstraintList speed{std::make_shared<m7100::WeakMin<double>>(-1000.0),
                                    std::make_shared<m7100::WeakMax<double>>(1000.0)};
  struct Case {
    const wchar_t* text;
    const m7100::ConstraintList* checkers;
    bool taken;
    double result;  // the value after the call (it starts at 7)
    bool told;      // a message names the row
  } cases[] = {
      {L"0", &scale, true, 0.0, false},       {L"1000", &scale, true, 1000.0, false},
      {L"1000.5", &scale, false, 7.0, true},  {L"-1", &scale, false, 7.0, true},
      {L"-1000", &speed, true, -1000.0, false}, {L"12x", &scale, true, 12.0, false},
      {L"", &scale, false, 7.0, false},       {L"x", &scale, false, 7.0, false},
      {L"1e400", &scale, false, 7.0, false},  {L"nan", &scale, false, 7.0, false},
      {L"inf", &speed, false, 7.0, false},    {L" 25", &speed, true, 25.0, false},
  };
  // A leading number is enough, so "12x" gives 12. Text without a finite number returns false and
  // leaves the 7 alone, but only a number out of range is expected to bring up a message.
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(CString(c.text)));
    seen.clear();
    if (c.told) {
      // Queued ahead because ParseRowValue opens the box itself: the first step records it in
      // seen, the Return closes it.
      ReadOpen();
      ui.ScriptKey(VK_RETURN);
    }
    double value = 7.0;
    EXPECT_EQ(dialog.ParseRowValue(value, CString(c.text), *c.checkers, L"Vibration Scale[%]"), c.taken);
    EXPECT_EQ(value, c.result);
    if (c.told) {
      ASSERT_EQ(seen.size(), 1u);
      // A range refusal comes under the "Error" caption, as a text that is no number does.
      EXPECT_EQ(seen[0].rfind("box Error|Vibration Scale[%]:", 0), 0u) << seen[0];
    }
    // A step left over would mean that the expected box never opened, and it would run into the
    // next case.
    EXPECT_EQ(ui.ScriptLeft(), 0u);
  }
}

TEST_F(WavAnimationSettings, AModelFileThatCannotBeReadIsToldOnceAndCountsAsEmpty) {
  // This text ends in the middle of an object; the next one is complete but lacks the comma
  // between its two members.
  WriteModel("Broken.model", "{\"vertices\": [ {\"id\": 1, ");
  WriteModel("Wrong.model", "{\"vertices\": [1, 2] \"edges\": []}");
  WavAnimationDialog dialog;
  dialog.FillModelChoices(MeasurementSetup(), L"", MeshModel(), AnimationParameters{}, false);
  ASSERT_EQ(dialog.GetModelList().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const std::wstring name = dialog.GetModelList()[static_cast<std::size_t>(i)];
    // The scene's own "Frame" is readable; it is skipped by name, so the test doesn't depend on
    // the list's order.
    if (name == L"Frame") continue;
    SCOPED_TRACE(Narrow(CString(name.c_str())));
    // A new capture for each file makes the count start at 0.
    MainLogCapture log;
    auto told = [&] {
      int n = 0;
      for (const std::string& line : log.Lines()) n += line.find("Message box: Error while loading model") != std::string::npos;
      return n;
    };
    EXPECT_TRUE(dialog.LoadModel(i).vertices.empty());
    EXPECT_EQ(told(), 1);
    // Read once: no second message.
    EXPECT_TRUE(dialog.LoadModel(i).dirs.empty());
    EXPECT_EQ(told(), 1);
    // A model without content hides the preview window instead of leaving an earlier picture in
    // it.
    dialog.ShowModelPreview(i);
    EXPECT_FALSE(dialog.GetPreviewWindow()->IsWindowVisible());
  }
}

}  // namespace
}  // namespace pm::test
