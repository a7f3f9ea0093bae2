// The choice among detected speeds: the candidates found in a spectrum of three tones, the
// manual-entry row, the graph right of the list with its cursor on the current candidate's line,
// and what Enter returns.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineSpectrumRig.h"
#include "SpectrumScene.h"
#include "buffers/signals/DataBufferSpec.h"
#include "analysis/peaks/SpectrumPeakList.h"
#include "controls/ListScene.h"
#include "graphs/spectrum/DlgSelectSpeed.h"
#include "platform/ui/Messages.h"

namespace pm::test {
namespace {

// The spectrum of the demonstration board carrying three tones, measured through the engine:
// 25 Hz (line 50), 60.5 Hz (line 121) and 112 Hz (line 224) in lines of 0.5 Hz.
std::unique_ptr<m7100::DataBuffer> ThreeTones() {
  EngineSpectrumRig rig;
  rig.UseDemoTones({{25.0, 1.0}, {60.5, 0.6}, {112.0, 0.3}});
  auto buffer = rig.MakeBuffer();
  rig.Run(*buffer, nullptr);
  EXPECT_TRUE(buffer->IsFinal());
  return buffer;
}

class SelectSpeedDialog : public ListScene {
 protected:
  void SetUp() override {
    ListScene::SetUp();
    buffer = ThreeTones();
    ASSERT_TRUE(buffer->HasData());
    step = buffer->GetCurrentMeasDef().GetAbscissaStep();
    auto& spec = static_cast<m7100::DataBufferSpec&>(*buffer);
    SpectrumPeakList(spec.GetArrayA(), static_cast<int>(spec.GetSpectrumValueCount()), step).FindPeaks(candidates, 5);
  }
  void Shot(const std::string& name) {
    ui.RunUntilIdle();
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "spectrum-graphs";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  int Cursor() { return buffer->GetView().GetCursor(); }

  std::unique_ptr<m7100::DataBuffer> buffer;
  double step = 0.0;
  std::vector<double> candidates;
  SpeedToStr format{3, true, false};
};

TEST_F(SelectSpeedDialog, TheCursorFollowsTheCandidatesAndEnterReturnsTheChosenIndex) {
  ASSERT_EQ(step, 0.5);
  ASSERT_EQ(candidates.size(), 3u);
  std::vector<int> lines;
  for (double c : candidates) lines.push_back(static_cast<int>(std::lround(c / step)));
  EXPECT_EQ(lines, (std::vector<int>{50, 121, 224}));

  DlgSelectSpeed dialog(candidates.cbegin(), candidates.cend(), format, L"Speed entry required [Hz]", buffer.get());
  int rows = 0;
  CRect list;
  CRect graph;
  std::vector<int> cursors;
  ui.ScriptCall([&] {
    rows = static_cast<int>(dialog.GetList().GetCellCount());
    dialog.GetList().GetWindowRect(&list);
    dialog.GetGraph().GetWindowRect(&graph);
    cursors.push_back(Cursor());
    Shot("select-speed-first");
  });
  ui.ScriptKey(VK_DOWN);
  ui.ScriptCall([&] {
    ui.RunUntilIdle();
    cursors.push_back(Cursor());
    Shot("select-speed-second");
  });
  ui.ScriptKey(VK_DOWN);
  ui.ScriptCall([&] {
    ui.RunUntilIdle();
    cursors.push_back(Cursor());
  });
  // The manual-entry row leaves the cursor where the last candidate put it.
  ui.ScriptKey(VK_DOWN);
  ui.ScriptCall([&] {
    ui.RunUntilIdle();
    cursors.push_back(Cursor());
  });
  ui.ScriptKey(VK_UP);
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.selectedIndex, 2);
  EXPECT_FALSE(dialog.IsManualEntry());
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(cursors, (std::vector<int>{50, 121, 224, 224}));
  // The graph stands right of the list, from its top, inside the dialog.
  EXPECT_EQ(graph.left, list.right + 3);
  EXPECT_EQ(graph.top, list.top);
  EXPECT_GT(graph.Width(), 200);
  EXPECT_GT(graph.Height(), 200);
}

// A click on the graph moves the cursor; the row of the nearest candidate becomes current and
// the cursor stands on its line, so that Enter takes what the graph shows.
TEST_F(SelectSpeedDialog, AClickOnTheGraphMakesTheNearestCandidatesRowCurrent) {
  DlgSelectSpeed dialog(candidates.cbegin(), candidates.cend(), format, L"Speed entry required [Hz]", buffer.get());
  std::vector<int> rows;
  std::vector<int> cursors;
  auto tapAt = [&](double fraction) {
    ui.ScriptCall([&, fraction] {
      CRect graph;
      dialog.GetGraph().GetWindowRect(&graph);
      ui.Tap(POINT{graph.left + static_cast<int>(graph.Width() * fraction), graph.top + graph.Height() / 2});
      ui.RunUntilIdle();
      rows.push_back(static_cast<int>(dialog.GetList().GetCurIndex()));
      cursors.push_back(Cursor());
    });
  };
  tapAt(0.93);
  ui.ScriptCall([&] { Shot("select-speed-clicked"); });
  tapAt(0.12);
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(rows, (std::vector<int>{2, 0}));
  EXPECT_EQ(cursors, (std::vector<int>{224, 50}));
  EXPECT_EQ(dialog.selectedIndex, 0);
}

TEST_F(SelectSpeedDialog, TheReadoutNamesTheCandidatesFrequencyAndManualEntryGivesTheCount) {
  DlgSelectSpeed dialog(candidates.cbegin(), candidates.cend(), format, L"Speed entry required [Hz]", buffer.get());
  dialog.selectedIndex = 1;
  CString readout;
  ui.ScriptCall([&] { readout = dialog.GetGraph().GetCursorText(); });
  ui.ScriptKey(VK_DOWN);
  ui.ScriptKey(VK_DOWN);
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_TRUE(std::wstring(readout.GetString()).rfind(L"f=60.5; ", 0) == 0) << Ascii(readout);
  EXPECT_EQ(dialog.selectedIndex, 3);
  EXPECT_TRUE(dialog.IsManualEntry());
}

TEST_F(SelectSpeedDialog, WithoutASpectrumOrCandidatesTheListStillWorks) {
  struct Case {
    const char* name;
    bool withBuffer;
    bool withCandidates;
  };
  for (const Case& c : {Case{"no buffer", false, true}, Case{"no candidates", true, false}}) {
    SCOPED_TRACE(c.name);
    const std::vector<double> none;
    const std::vector<double>& offered = c.withCandidates ? candidates : none;
    DlgSelectSpeed dialog(offered.cbegin(), offered.cend(), format, L"Line frequency entry required [Hz]",
                          c.withBuffer ? buffer.get() : nullptr);
    int rows = 0;
    ui.ScriptCall([&] { rows = static_cast<int>(dialog.GetList().GetCellCount()); });
    ui.ScriptKey(VK_DOWN);
    ui.ScriptKey(VK_RETURN);
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(rows, static_cast<int>(offered.size()) + 1);
    EXPECT_EQ(dialog.IsManualEntry(), !c.withCandidates) << dialog.selectedIndex;
  }
}

}  // namespace
}  // namespace pm::test
