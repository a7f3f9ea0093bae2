// Value texts and marks of a graph: cursor readouts, the value table, the cursor text
// switch, the periodic cursor readout, period and bearing marks, level colours, named
// markers, point tables and the tolerance band of the curve files with its timer.

#include <gtest/gtest.h>

#include "GraphScene.h"
#include "common/TempDir.h"
#include "datamodel/records/RecordStatus.h"
#include "controls/dialogs/CMsgDlg.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/signals/SignalSet.h"
#include "files/MeasPlaceSetup.h"
#include "files/MeasurementSetup.h"
#include "graphs/base/GraphMarks.h"
#include "platform/ui/Messages.h"
#include "texts/NumberTexts.h"

namespace {

using pm::test::Feed;
using pm::test::GraphScene;
using pm::test::MakeSpectrum;
using pm::test::Ramp;
using pm::test::SegmentLog;
using pm::test::TestBuffer;
using pm::test::TestGraph;

class GraphTexts : public GraphScene {
 protected:
  void SetUp() override {
    GraphScene::SetUp();
    buffer = MakeSpectrum(400);
    Feed(*buffer, Ramp(401), 25.0);
    Place(graph, buffer.get());
  }
  std::unique_ptr<TestBuffer> buffer;
  TestGraph graph;
};

TEST_F(GraphTexts, CursorReadoutsWithAndWithoutSpeed) {
  graph.Window().SetCursor(40);  // line spacing 2.5 Hz: 100 Hz, order 4 at 25 Hz
  const CString v = FormatGraphValue(1.5);
  graph.SetCursorTextAmplitude(graph.plot, 1.5, L"A");
  EXPECT_EQ(graph.GetCursorText(), L"f=40; ord=4; A=" + v);
  graph.SetCursorTextCoherence(graph.plot, 1.5, L"H", 0.5, graph.plot);
  EXPECT_EQ(graph.GetCursorText(), L"f=40; ord=4; H=" + v + L"; Coh=0.50");
  graph.SetCursorTextXY(graph.plot, L"x", 2.0, L"y", 1.5);
  EXPECT_EQ(graph.GetCursorText(), L"x=" + FormatGraphValue(2.0) + L"; y=" + v);

  // Without speed there is no order; undefined and non-finite values print "-".
  Feed(*buffer, Ramp(401), 0.0);
  const struct {
    double value;
    const wchar_t* shown;
  } values[] = {{m7100::UndefinedValue(), L"-"}, {std::nan(""), L"-"}, {INFINITY, L"-"}};
  graph.SetCursorTextAmplitude(graph.plot, 1.5, L"A");
  EXPECT_EQ(graph.GetCursorText(), L"f=40; A=" + v);
  for (const auto& c : values) {
    graph.SetCursorTextAmplitude(graph.plot, c.value, L"A");
    EXPECT_EQ(graph.GetCursorText(), CString(L"f=40; A=") + c.shown);
    graph.SetCursorTextFixed(graph.plot, c.value, L"A");
    EXPECT_EQ(graph.GetCursorText(), CString(L"f=40; A=") + c.shown);
    graph.SetCursorTextTimeTotals(graph.plot, 1.5, L"a", c.value, c.value);
    EXPECT_EQ(graph.GetCursorText(), L"t=40; a=" + v + L"; totRMS=-; tot0P=-");
  }
}

TEST_F(GraphTexts, ValueTableRowsAndCursorTextSwitch) {
  graph.AddValueTableRow(L"RMS", L"1.20", L"mm/s", 0);
  EXPECT_EQ(graph.GetValueTable().GetRowCount(), 1);
  EXPECT_EQ(graph.GetValueTable().GetColumnCount(), 3);
  graph.AddValueTableRow(L"0-P", L"2.00", L"mm/s", m7100::kStatusLowSpeed);
  EXPECT_EQ(graph.GetValueTable().GetRowCount(), 2);
  EXPECT_EQ(graph.GetValueTable().GetColumnCount(), 4);

  // The cursor text: drawn only with the option on.
  graph.Window().SetCursor(40);
  graph.SetCursorTextAmplitude(graph.plot, 1.5, L"A");
  CDC& dc = graph.GetMemDC();
  const RECT& pane = graph.plot.GetPaneRect();
  const RECT line{pane.left, pane.top, pane.right, pane.top + graph.plot.GetLineHeight()};
  const COLORREF background = TestGraph::BackgroundColour();
  auto inked = [&] {
    int n = 0;
    for (int y = line.top; y < line.bottom; ++y)
      for (int x = line.left; x < line.right; ++x) n += dc.GetPixel(x, y) != background;
    return n;
  };
  dc.FillSolidRect(&line, background);
  graph.cursorTextOn = false;
  graph.DrawCursorText(graph.plot);
  EXPECT_EQ(inked(), 0);
  graph.cursorTextOn = true;
  graph.DrawCursorText(graph.plot);
  EXPECT_GT(inked(), 0);
}

TEST_F(GraphTexts, PeriodicAndDeltaCursorReadouts) {
  MeasEvalSettings settings;
  settings.SetTimeCursorKind(1);
  buffer->SetMeasEvalSettings(settings);
  TrendView& view = graph.Window();
  const std::vector<double> v = Ramp(401);
  view.Reset(401, 0.001, 0.0);
  view.SetCursor(100);
  view.SetWidth(20);
  graph.DrawCursorInfo(graph.plot, v.data(), 1.0, 2.0, L"a");
  EXPECT_EQ(graph.GetCursorText().Find(L"t=100; d=20; f=50"), 0) << "1 / (20 x 1 ms)";
  EXPECT_NE(graph.GetCursorText().Find(L"totRMS="), -1);

  // A step of 0 has no frequency.
  view.Reset(401, 0.0, 0.0);
  view.SetCursor(100);
  graph.DrawCursorInfo(graph.plot, v.data(), 1.0, 2.0, L"a");
  EXPECT_NE(graph.GetCursorText().Find(L"; f=-"), -1) << "got: " << std::wstring(graph.GetCursorText().GetString()).size();

  settings.SetTimeCursorKind(2);
  buffer->SetMeasEvalSettings(settings);
  view.Reset(401, 0.001, 0.0);
  view.SetCursor(395);
  view.SetWidth(20);  // past the data: RMS and peak over what there is
  graph.DrawCursorInfo(graph.plot, v.data(), 1.0, 2.0, L"a");
  EXPECT_NE(graph.GetCursorText().Find(L"; RMS="), -1);
  EXPECT_EQ(graph.GetCursorText().Find(L"RMS=-"), -1);

  // Outside the data nothing is drawn and the text stays.
  const CString before = graph.GetCursorText();
  view.SetCursor(1000);
  graph.DrawCursorInfo(graph.plot, v.data(), 1.0, 2.0, L"a");
  EXPECT_EQ(graph.GetCursorText(), before);
}

TEST_F(GraphTexts, BearingAndPeriodMarks) {
  Bearing bearing;
  bearing.kind = Bearing::kFromList;
  bearing.entry.flags = BearingEntry::kFactorsGiven;
  bearing.entry.ftf = 0.4;
  bearing.entry.bsf = 2.3;
  bearing.entry.bpfo = 3.1;
  bearing.entry.bpfi = 4.9;
  const struct {
    const char* name;
    bool ftf, bsf2, bpfo, bpfi;
    double factor;
  } cases[] = {
      {"FTF over inner race", true, false, false, true, 0.4},
      {"twice BSF", false, true, true, true, 4.6},
      {"outer race", false, false, true, true, 3.1},
      {"inner race", false, false, false, true, 4.9},
      {"none", false, false, false, false, 0.0},
  };
  for (const auto& c : cases) {
    MeasEvalSettings s;
    s.SetFtfMarks(c.ftf);
    s.SetBsf2Marks(c.bsf2);
    s.SetBpfoMarks(c.bpfo);
    s.SetBpfiMarks(c.bpfi);
    EXPECT_DOUBLE_EQ(BearingMarkFactor(bearing, s), c.factor) << c.name;
  }

  // On a time plot (1 ms step) at 25 Hz: the marks of 2 x BSF lie half as far apart.
  graph.Window().Reset(401, 0.001, 0.0);
  graph.Window().SetShown(0, 400);
  graph.Window().SetCursor(100);
  graph.plot.SetAbscissaRange(0, 400, false);
  auto markXs = [&](double factor) {
    SegmentLog log;
    pm::SetDcSegmentSink(graph.GetMemDC(), &log);
    graph.DrawPeriodMarks(graph.plot, factor);
    pm::SetDcSegmentSink(graph.GetMemDC(), nullptr);
    std::vector<int> xs;
    for (const auto& [a, b] : log.segments)
      if (a.x == b.x && (xs.empty() || xs.back() != a.x)) xs.push_back(a.x);
    std::sort(xs.begin(), xs.end());
    return xs;
  };
  const std::vector<int> bsf = markXs(2.3), twice = markXs(4.6);
  ASSERT_GE(bsf.size(), 3u);
  ASSERT_GE(twice.size(), 3u);
  const double pitch = graph.plot.GetAbscissa()->GetDataToPixel()->Apply(1.0) -
                       graph.plot.GetAbscissa()->GetDataToPixel()->Apply(0.0);
  EXPECT_NEAR(bsf[1] - bsf[0], pitch / (25 * 2.3 * 0.001), 1.5);
  EXPECT_NEAR(twice[1] - twice[0], pitch / (25 * 4.6 * 0.001), 1.5);
  // A factor or step of 0 gives no spacing: nothing is drawn.
  EXPECT_TRUE(markXs(0.0).empty());
  EXPECT_EQ(PeriodMarkSpacing(25.0, 1.0, 0.0), 0.0);
  EXPECT_EQ(PeriodMarkSpacing(25.0, -1.0, 0.001), 0.0);
}

TEST_F(GraphTexts, LevelColoursAndNamedMarkers) {
  const COLORREF axis = TestGraph::AxisColour();
  EXPECT_EQ(LevelLineColour(0, axis), RGB(0, 180, 0));
  EXPECT_EQ(LevelLineColour(1, axis), RGB(255, 250, 10));
  EXPECT_EQ(LevelLineColour(2, axis), RGB(255, 0, 0));
  EXPECT_EQ(LevelLineColour(3, axis), axis);
  EXPECT_EQ(axis, RGB(0, 0, 0)) << "black in the light scheme";

  const Marker marker(100.0, 1.0, 6, L"own name", 0);
  EXPECT_EQ(std::wstring(marker.GetLabel()), L"fRBPF");
  buffer->GetMarkerLists()[0].Add(marker);
  CDC& dc = graph.GetMemDC();
  const RECT& plot = graph.plot.GetPlotRect();
  dc.FillSolidRect(&plot, TestGraph::BackgroundColour());
  graph.plot.SetAbscissaRange(0, 400, false);
  graph.DrawNamedMarkers(graph.plot);  // at 100 Hz = line 40
  const int x = graph.plot.GetAbscissa()->GetDataToPixel()->ApplyToPixel(40);
  int inked = 0;
  for (int y = plot.top; y < plot.bottom; ++y) inked += dc.GetPixel(x, y) != TestGraph::BackgroundColour();
  EXPECT_GT(inked, 0);
}

// Only the shown level-line sets are drawn: a hidden set keeps its levels but leaves the
// plot as it was, and shown again it is drawn.
TEST_F(GraphTexts, HiddenLevelLineSetsAreNotDrawn) {
  buffer->GetReferenceLevels()[0] = {m7100::ReferenceLevel{1.0, 0}};
  buffer->GetReferenceLevels()[1] = {m7100::ReferenceLevel{3.0, 2}};
  buffer->SetReferenceLevelsVisible(1, false);
  graph.plot.SetAbscissaRange(0, 400, false);
  graph.plot.GetOrdinate()->SetFixedRange(0, 4);
  CDC& dc = graph.GetMemDC();
  const RECT& plot = graph.plot.GetPlotRect();
  const int x = (plot.left + plot.right) / 2;
  const auto inked = [&](double v) {
    return dc.GetPixel(x, graph.plot.GetOrdinate()->GetDataToPixel()->ApplyToPixel(v)) != TestGraph::BackgroundColour();
  };
  struct Case {
    const char* name;
    bool secondShown;
  };
  for (const Case& c : {Case{"second set hidden", false}, Case{"second set shown again", true}}) {
    SCOPED_TRACE(c.name);
    buffer->SetReferenceLevelsVisible(1, c.secondShown);
    dc.FillSolidRect(&plot, TestGraph::BackgroundColour());
    graph.DrawLevelLines(graph.plot);
    EXPECT_TRUE(inked(1.0));
    EXPECT_EQ(inked(3.0), c.secondShown);
  }
  EXPECT_EQ(buffer->GetReferenceLevels().at(1).size(), 1u) << "hiding keeps the levels";
}

// The ordinate's unit is written at the plot's top left after the markers: a label that would
// lie under it goes one line lower, as one under the readout does; the others stay on the first.
TEST_F(GraphTexts, NamedMarkerLabelsGoOneLineLowerUnderTheOrdinateUnit) {
  buffer->GetMarkerLists()[0].Add(Marker(5.0, 1.0, 0, L"near", 0));    // line 2, at the left end
  buffer->GetMarkerLists()[0].Add(Marker(500.0, 1.0, 0, L"far", 0));  // line 200, mid-plot
  graph.plot.SetAbscissaRange(0, 400, false);
  const RECT& plot = graph.plot.GetPlotRect();
  const RECT unit{plot.left + 2, plot.top, plot.left + 150, plot.top + 15};
  graph.DrawNamedMarkers(graph.plot, unit);
  const std::vector<RECT>& boxes = graph.GetMarkerLabelBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_FALSE(CRect().IntersectRect(boxes[0], unit));
  EXPECT_GE(boxes[0].top, plot.top + 1) << "one line lower";
  EXPECT_EQ(boxes[1].top, plot.top) << "clear of the unit: the first line";

  graph.DrawNamedMarkers(graph.plot);  // nothing kept out: both on the first line
  EXPECT_EQ(graph.GetMarkerLabelBoxes()[0].top, plot.top);
}

TEST_F(GraphTexts, PointTables) {
  m7100::SignalSet a{L"a", nullptr}, b{L"b", nullptr};
  a.EditValues(0) = {1.0, 2.0, 3.0};
  b.EditValues(0) = {4.0, 5.0};
  graph.DrawPointTable(graph.plot, a, b);
  EXPECT_EQ(graph.GetPointTable().GetUsedRows(), 0) << "no marked points: nothing";
  buffer->GetMarkedPoints() = {0, 2};
  graph.DrawPointTable(graph.plot, a, b);
  EXPECT_EQ(graph.GetPointTable().GetUsedRows(), 3);
  EXPECT_EQ(graph.GetPointTable().GetColumnCount(), 3);
  EXPECT_EQ(graph.GetPointTable().GetCell(2, 1), FormatGraphValue(3.0));
  EXPECT_EQ(graph.GetPointTable().GetCell(2, 2), L"-") << "index outside set B";
  graph.DrawPointTableSingle(graph.plot, a);
  EXPECT_EQ(graph.GetPointTable().GetColumnCount(), 2);
}

// ---- Curve files

class GraphCurves : public GraphScene {
 protected:
  void SetUp() override {
    GraphScene::SetUp();
    buffer = MakeSpectrum(400);
    Feed(*buffer, Ramp(401));
    set.EditValues(0) = Ramp(401);
  }
  std::wstring File(const char* name, const std::string& text) {
    pm::test::WriteFileBytes(dir.File(name), text);
    return dir.WFile(std::wstring(name, name + std::strlen(name)));
  }
  static CString BoxCaption() {
    auto* box = dynamic_cast<CMsgDlg*>(CWnd::GetFocus());
    CString text;
    if (box) box->CaptionLabel().GetWindowText(text);
    return text;
  }

  pm::test::TempDir dir;
  std::unique_ptr<TestBuffer> buffer;
  m7100::SignalSet set{L"curve", nullptr};
  TestGraph graph;
};

TEST_F(GraphCurves, FileNameShownFor2000MsOnceAndStepsOnReload) {
  const std::wstring wide = File("wide band.csv", "x;low;high\n0;-1;3\n1000;-1;3\n");
  const std::wstring narrow = File("narrow.csv", "x;low;high\n0;0.9;1.1\n1000;0.9;1.1\n");
  buffer->SetCurveFiles(std::make_unique<CurveFileList>(std::vector<std::wstring>{wide, narrow}, &set, 2.5, 401));
  Place(graph, buffer.get());
  EXPECT_EQ(graph.GetHeaderErrorText(), L"wide band.csv");
  Screenshot(graph, "curve-file-name");
  const int builds = graph.buildViews;
  ui.AdvanceClock(1999);
  EXPECT_EQ(graph.GetHeaderErrorText(), L"wide band.csv");
  ui.AdvanceClock(2);
  EXPECT_EQ(graph.GetHeaderErrorText(), L"");
  EXPECT_EQ(graph.buildViews, builds + 1) << "rebuilt when the name goes";
  ui.AdvanceClock(10000);
  EXPECT_EQ(graph.buildViews, builds + 1) << "the timer fires once";

  // The band of the first file holds every point: two band lines, no message.
  graph.plot.GetOrdinate()->SetFixedRange(-2, 4);
  graph.DrawCurveBands(graph.plot, set);
  EXPECT_EQ(graph.GetBufferMessage(), L"");
  const int x = (graph.plot.GetPlotRect().left + graph.plot.GetPlotRect().right) / 2;
  const auto y = [&](double v) { return graph.plot.GetOrdinate()->GetDataToPixel()->ApplyToPixel(v); };
  EXPECT_NE(graph.GetMemDC().GetPixel(x, y(-1.0)), TestGraph::BackgroundColour());
  EXPECT_NE(graph.GetMemDC().GetPixel(x, y(3.0)), TestGraph::BackgroundColour());

  // Reload from source (soft key 26): the next file, its name shown again.
  graph.GetKeyCallback(25).Invoke();
  EXPECT_EQ(graph.GetHeaderErrorText(), L"narrow.csv");
  graph.DrawCurveBands(graph.plot, set);
  EXPECT_EQ(graph.GetBufferMessage(), L"Borders crossed");
  EXPECT_EQ(graph.GetMessageColour(), TestGraph::WarningColour());
  graph.DrawCurveBands(graph.plot, set);
  EXPECT_EQ(graph.GetBufferMessage(), L"Borders crossed") << "checked once";
  Screenshot(graph, "curve-band-crossed");
}

TEST_F(GraphCurves, FailingFileShowsOneMessagePerAttempt) {
  const std::wstring missing = dir.WFile(L"missing.csv");
  buffer->SetCurveFiles(std::make_unique<CurveFileList>(std::vector<std::wstring>{missing}, &set, 2.5, 401));
  std::vector<CString> captions;
  for (int i = 0; i < 2; ++i) {
    ui.ScriptCall([&] { captions.push_back(BoxCaption()); });
    ui.ScriptKey(VK_RETURN);
  }
  ASSERT_TRUE(graph.CreateForBuffer(&host, buffer.get()));
  EXPECT_EQ(captions.size(), 1u);
  graph.ReloadFromSource();
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_NE(captions[0].Find(L"missing.csv"), -1);
  EXPECT_EQ(graph.GetHeaderErrorText(), L"");
  EXPECT_FALSE(buffer->GetCurveFileList()->IsLoaded());
  // Without a loaded band nothing is drawn and no message is added.
  graph.DrawCurveBands(graph.plot, set);
  EXPECT_EQ(graph.GetBufferMessage(), L"");
}

TEST_F(GraphCurves, GraphDestroyedWithItsTimerPending) {
  const std::wstring wide = File("band.csv", "x;low;high\n0;-1;3\n");
  buffer->SetCurveFiles(std::make_unique<CurveFileList>(std::vector<std::wstring>{wide}, &set, 2.5, 401));
  auto doomed = std::make_unique<TestGraph>();
  ASSERT_TRUE(doomed->CreateForBuffer(&host, buffer.get()));
  doomed->PlaceAndShow(CRect(0, 0, 640, 400), 0);
  doomed->PostMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
  doomed.reset();
  ui.AdvanceClock(3000);
  ui.RunUntilIdle();
  // The queued click was dropped with the window: it would have asked to select the graph.
  EXPECT_TRUE(host.posted.empty());
}

TEST_F(GraphTexts, TriggerMarkAndPretriggerShift) {
  // A triggered record whose trigger lies 50 samples in.
  buffer->Lock();
  buffer->GetLiveHeader().proc20 = 1;
  buffer->GetLiveHeader().proc25 = 50;
  buffer->Unlock();
  graph.plot.SetAbscissaRange(0, 400, false);
  CDC& dc = graph.GetMemDC();
  const RECT& plot = graph.plot.GetPlotRect();
  const COLORREF background = TestGraph::BackgroundColour();
  auto inkedColumn = [&](int index) {
    const int x = graph.plot.GetAbscissa()->GetDataToPixel()->ApplyToPixel(index);
    int n = 0;
    for (int y = plot.top; y < plot.top + 12; ++y) n += dc.GetPixel(x, y) != background;
    return n;
  };
  dc.FillSolidRect(&plot, background);
  graph.Window().SetShown(0, 400);
  graph.DrawTriggerMark(graph.plot, graph.Window());
  EXPECT_GT(inkedColumn(50), 0);
  dc.FillSolidRect(&plot, background);
  graph.Window().SetShown(100, 400);
  graph.DrawTriggerMark(graph.plot, graph.Window());
  EXPECT_EQ(inkedColumn(50), 0) << "outside the shown range";

  CGraph::CursorRecord record;
  graph.ApplyPretriggerOffset(graph.plot, record, 0, 30);
  EXPECT_DOUBLE_EQ(graph.plot.GetAbscissa()->GetOffset(), -50.0);
  EXPECT_EQ(record.position, 30) << "clamped into [low, high]";
  EXPECT_EQ(record.lastOffset, 50);
  record.position = 7;
  graph.ApplyPretriggerOffset(graph.plot, record, 0, 30);
  EXPECT_EQ(record.position, 7) << "the same offset leaves the position";
  buffer->Lock();
  buffer->GetLiveHeader().proc20 = 0;
  buffer->Unlock();
  graph.ApplyPretriggerOffset(graph.plot, record, 0, 30);
  EXPECT_DOUBLE_EQ(graph.plot.GetAbscissa()->GetOffset(), 0.0);
  EXPECT_EQ(record.position, 0);
}

}  // namespace
