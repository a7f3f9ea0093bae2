// The graph window on an analyser core: a project made in the test, records saved through
// the core, the reference opened, record-time steps, the record-time text and clearing the
// newest stored record.

#include <gtest/gtest.h>

#include "../analyser/AnalyserFixture.h"
#include "GraphWindowScene.h"
#include "analyser/AnalyzerCore.h"
#include "settings/InstrumentGlobals.h"
#include "texts/DateTexts.h"

namespace pm::test {
namespace {

class GraphWindowRecords : public GraphWindowScene {
 protected:
  void SetUp() override {
    GraphWindowScene::SetUp();
    savedAsk_ = GetInstrumentGlobals().askSaveData;
  }
  void TearDown() override {
    wnd.reset();
    core_.CloseAll();
    GetInstrumentGlobals().askSaveData = savedAsk_;
    GraphWindowScene::TearDown();
  }
  // The one-point project with Rms (2) records at the times and Dc (4) records at its times.
  void MakeProject(const std::vector<std::uint32_t>& rmsTimes, const std::vector<std::uint32_t>& dcTimes) {
    folder_.SaveTree(L"Point", PointTree());
    int code = -1;
    AnalyzerCore::MessageList messages;
    ASSERT_TRUE(core_.OpenProjectByPath(folder_.Folder().c_str(), L"Point", code, messages));
    ASSERT_TRUE(core_.LoadSetById(1));
    AnalyzerCore::BufferList& actual = *core_.GetActualSetItems();
    std::vector<std::pair<std::uint32_t, m7100::DataBuffer*>> saves;
    for (std::uint32_t t : rmsTimes) saves.push_back({t, actual[0].get()});
    for (std::uint32_t t : dcTimes) saves.push_back({t, actual[2].get()});
    std::sort(saves.begin(), saves.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [t, buffer] : saves) {
      GiveValues(*buffer, Time(t));
      ASSERT_TRUE(core_.SaveActualSet());
    }
    ASSERT_TRUE(core_.OpenReferenceFromTree());
    ASSERT_TRUE(core_.LoadReferenceData());
  }
  std::uint32_t Current() const { return RecordBrowse::ToFileTime(GetRecordBrowse().current).dwLowDateTime; }
  std::vector<std::uint32_t> StoredRms() {
    std::vector<std::uint32_t> out;
    for (const FILETIME& t : folder_.RecordTimes(L"Point", PointTree()[1])) out.push_back(t.dwLowDateTime);
    return out;
  }

  struct ProjectFolder : AnalyserFolder {
    void TestBody() override {}
    using AnalyserFolder::Folder;
    using AnalyserFolder::RecordTimes;
    using AnalyserFolder::SaveTree;
  } folder_;
  AnalyzerCore core_;
  bool savedAsk_ = false;
};

TEST_F(GraphWindowRecords, StepsGoRecordByRecordAndTheTextCountsThem) {
  MakeProject({10, 20, 30}, {25});
  MakeWindow(300, &core_);
  wnd->LoadRecordGraphs(2, 0);
  RecordBrowse& browse = GetRecordBrowse();
  EXPECT_TRUE(browse.recordMode);
  EXPECT_EQ(Current(), 30u);
  // Record mode asks for the spectrum with views, a kind this scene has no maker for: the
  // spectrum gets no graph, the others load.
  ASSERT_EQ(core_.GetReferenceSetItems()->size(), 3u);
  ASSERT_EQ(wnd->GetShownList().size(), 2u);
  EXPECT_EQ(wnd->GetKeyMode(), 4);
  EXPECT_EQ(PageText(), CString(L"Graph 1 / 2"));
  EXPECT_NE(RecordText().Find(L" (3/3)"), -1);

  // The selected graph's own records: 30 -> 20 -> 10, then no earlier one.
  wnd->OnArrowUp(0);
  EXPECT_EQ(Current(), 20u);
  EXPECT_NE(RecordText().Find(L" (2/3)"), -1);
  wnd->StepRecordTimeBack(15);
  EXPECT_EQ(Current(), 10u);
  EXPECT_FALSE(wnd->CanArrowUp());
  wnd->StepRecordTimeForward(0);
  EXPECT_EQ(Current(), 20u);

  // Elapsed: the span since the range start instead of the clock time.
  browse.showElapsed = true;
  wnd->UpdateRecordTimeText();
  CString elapsed = FormatDurationUnits(10);
  elapsed += L" (2/3)";
  EXPECT_EQ(RecordText(), elapsed);
  browse.showElapsed = false;
}

TEST_F(GraphWindowRecords, WithoutASelectedGraphTheStepsWalkTheWholeReference) {
  MakeProject({10, 30}, {20});
  MakeWindow(300, &core_);
  wnd->LoadRecordGraphs(0, 0);
  // The layout selects the graph at the selected index; take that away.
  for (CGraph* g : wnd->GetShownList()) g->SetSelected(false, false);
  ASSERT_EQ(wnd->PeekSelectedGraph(), nullptr);
  EXPECT_EQ(Current(), 30u);
  wnd->StepRecordTimeBack(0);
  EXPECT_EQ(Current(), 20u);  // Dc's record lies between Rms's
  wnd->StepRecordTimeBack(0);
  EXPECT_EQ(Current(), 10u);
  wnd->StepRecordTimeForward(0);
  EXPECT_EQ(Current(), 20u);
}

TEST_F(GraphWindowRecords, ClearingTheLastDataCutsTheNewestRecordAtTheRangeEnd) {
  MakeProject({10, 20, 30}, {});
  MakeWindow(300, &core_);
  wnd->LoadRecordGraphs(2, 0);
  ASSERT_EQ(StoredRms(), (std::vector<std::uint32_t>{10, 20, 30}));
  wnd->ClearLastData();
  EXPECT_EQ(StoredRms(), (std::vector<std::uint32_t>{10, 20}));
  EXPECT_EQ(Current(), 20u);
  EXPECT_EQ(RecordBrowse::ToFileTime(GetRecordBrowse().rangeEnd).dwLowDateTime, 20u);
  EXPECT_EQ(wnd->GetGraphList()[0]->GetBuffer()->GetIndex().Count(), 2);
}

TEST_F(GraphWindowRecords, ClearingTheOnlyRecordLeavesAnEmptyRangeThatStepsDoNotWalk) {
  MakeProject({10}, {});
  MakeWindow(300, &core_);
  wnd->LoadRecordGraphs(2, 0);
  EXPECT_NE(wnd->GetKeyMode(), 4);  // one record time: nothing to browse
  wnd->ClearLastData();
  EXPECT_TRUE(StoredRms().empty());
  const RecordBrowse& browse = GetRecordBrowse();
  EXPECT_GT(browse.rangeStart, browse.rangeEnd);
  EXPECT_TRUE(RecordText().IsEmpty());
  for (int level : {0, 16, 60}) {
    wnd->StepRecordTimeForward(level);
    wnd->StepRecordTimeBack(level);
  }
  EXPECT_EQ(browse.current, 0);
}

TEST_F(GraphWindowRecords, MeasurementModeLoadsTheActualSetAndFollowsEdits) {
  MakeProject({10}, {});
  MakeWindow(300, &core_);
  wnd->LoadItemGraphs(4, 0);
  EXPECT_FALSE(GetRecordBrowse().recordMode);
  ASSERT_EQ(wnd->GetShownList().size(), 3u);
  EXPECT_EQ(wnd->GetSelectedId(), 4u);
  EXPECT_EQ(PageText(), CString(L"Graph 3 / 3"));
  wnd->DeleteSelectedMeasurement();
  ASSERT_EQ(wnd->GetShownList().size(), 2u);
  EXPECT_EQ(wnd->GetSelectedId(), 3u);  // the previous one took the place of the last
  EXPECT_EQ(core_.GetActualSetItems()->size(), 2u);
}

}  // namespace
}  // namespace pm::test
