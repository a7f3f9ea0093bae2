// The static value graphs reach the factory by their registration, and every kind shows
// something sensible (a plot, a tile or its empty state) for values that are not numbers,
// unknown views, empty and odd trends and windows, and windows of no size.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "TrendScene.h"
#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferFOrbit.h"
#include "buffers/signals/DataBufferOrda.h"
#include "buffers/signals/DataBufferPhaseShift.h"
#include "buffers/values/DataBufferGaps.h"
#include "buffers/values/DataBufferStatic.h"
#include "buffers/values/DataBufferUltrasound.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/records/RecordStatus.h"
#include "graphs/trends/CGraphStaticFOrbit.h"
#include "graphs/trends/CGraphStaticGaps.h"
#include "graphs/trends/CGraphStaticOrda.h"
#include "graphs/trends/CGraphStaticPhaseShift.h"
#include "graphs/trends/CGraphStaticUltrasound.h"
#include "graphs/trends/CGraphStaticWideband.h"
#include "graphs/window/GraphFactory.h"

namespace pm::test {
namespace {

// Checks which graph class the factory makes for each listed type code, then runs the graph kinds
// through bad values and odd trends and windows. The table from Kinds pairs a measurement type
// with a graph maker and a function that fills a buffer of that type, so both sweeps use the same
// loop body for every kind. Each combination gets a fresh buffer with its own id and a fresh
// graph, and passes when the graph shows something. Browsing state and trend span are shared
// between combinations, so the second sweep resets them each time.
template <class Kind>
bool Is(CGraph* graph) {
  return dynamic_cast<Kind*>(graph) != nullptr;
}

TEST(TrendsFactory, EachStaticCodeGivesItsClass) {
  // Create finds its classes through the registered makers, so registration has to come first;
  // ClearMakers at the end removes them again for whatever runs later.
  RegisterTrendGraphMakers();
  struct Case {
    int type;
    int inner;
    // All instantiations of Is have the same signature, so one plain function pointer type can
    // name any of the classes.
    bool (*isKind)(CGraph*);
  };
  std::vector<Case> cases;
  for (int type : {1, 6, 12, 15, 17, 20, 21, 26, 36, 37, 38, 39, 40, 41, 42, 44, 45, 46})
    cases.push_back({type, 0, &Is<CGraphStaticWideband>});
  for (int type : {9, 10, 33}) cases.push_back({type, 0, &Is<CGraphStaticOrda>});
  cases.push_back({16, 0, &Is<CGraphStaticGaps>});
  cases.push_back({24, 0, &Is<CGraphStaticPhaseShift>});
  cases.push_back({27, 0, &Is<CGraphStaticUltrasound>});
  cases.push_back({28, 0, &Is<CGraphStaticFOrbit>});
  // Code 35 is the only one tried with an inner type. That inner type, 1, is itself in the
  // wideband list above, and the result is the wideband class too.
  cases.push_back({35, 1, &Is<CGraphStaticWideband>});
  for (const Case& c : cases) {
    // The flag must not change the class, so both of its values are tried for each code.
    for (bool views : {false, true}) {
      std::unique_ptr<CGraph> graph = GraphFactory::Create(c.type, c.inner, views);
      ASSERT_NE(graph, nullptr) << c.type;
      EXPECT_TRUE(c.isKind(graph.get())) << c.type;
    }
  }
  GraphFactory::ClearMakers();
}

// One kind: its measurement type, the graph, and how a value reaches every field.
struct Kind {
  const char* name;
  MeasType type;
  std::function<std::unique_ptr<CGraphStatic>()> make;
  // Must be called with a buffer made for this entry's type, because the functions in the table
  // cast it without a check.
  std::function<void(m7100::DataBuffer&, double)> fill;
};

std::vector<Kind> Kinds() {
  // The last three entries share one graph class and differ in the buffer behind it, so that class
  // is tried with two buffer layouts.
  return {
      {"wideband", kMeasStat, [] { return std::make_unique<CGraphStaticWideband>(); },
       [](m7100::DataBuffer& b, double v) { static_cast<m7100::DataBufferStatic&>(b).SetValue(v); }},
      {"gaps", kMeasCenterLine, [] { return std::make_unique<CGraphStaticGaps>(); },
       [](m7100::DataBuffer& b, double v) {
         auto& g = static_cast<m7100::DataBufferGaps&>(b);
         g.SetGaps(v, v);
         g.SetXY(v, v);
       }},
      {"phase shift", kMeasPhaseShift, [] { return std::make_unique<CGraphStaticPhaseShift>(); },
       [](m7100::DataBuffer& b, double v) { static_cast<m7100::DataBufferPhaseShift&>(b).GetValues3() = {v, v, v}; }},
      {"ultrasound", kMeasUltrasound, [] { return std::make_unique<CGraphStaticUltrasound>(); },
       [](m7100::DataBuffer& b, double v) { static_cast<m7100::DataBufferUltrasound&>(b).GetValues2() = {v, v}; }},
      {"filtered orbit", kMeasFilteredOrbit, [] { return std::make_unique<CGraphStaticFOrbit>(); },
       [](m7100::DataBuffer& b, double v) {
         auto& f = static_cast<m7100::DataBufferFOrbit&>(b);
         // The loop runs over pointers: listing the arrays themselves would copy them and leave
         // the buffer unfilled.
         for (auto* a : {&f.GetAmplitudesA(), &f.GetAmplitudesB(), &f.GetPhasesA(), &f.GetPhasesB()}) a->fill(v);
       }},
      {"orders", kMeasOrda, [] { return std::make_unique<CGraphStaticOrda>(); },
       [](m7100::DataBuffer& b, double v) {
         auto& o = static_cast<m7100::DataBufferOrda&>(b);
         o.GetAmplitudes().fill(v);
         o.GetPhases().fill(v);
       }},
      {"amplitude and phase", kMeasAps, [] { return std::make_unique<CGraphStaticOrda>(); },
       [](m7100::DataBuffer& b, double v) { static_cast<m7100::DataBufferAps&>(b).SetAmplitudePhase(v, v); }},
      {"complex smax", kMeasComplexSmax, [] { return std::make_unique<CGraphStaticOrda>(); },
       [](m7100::DataBuffer& b, double v) { static_cast<m7100::DataBufferAps&>(b).SetAmplitudePhase(v, v); }},
  };
}

// Every view field of the settings to the view.
void SetViews(m7100::DataBuffer& buffer, std::uint32_t view) {
  // The view goes into several words, so the caller need not know which one a kind reads. Nothing
  // is redrawn here: call this before placing the graph, or call Rebuild afterwards.
  MeasEvalSettings& eval = buffer.GetItem().node.measurement.evalSettings;
  eval.words10to15[1] = 1;  // trend
  eval.words1to5[1] = view;
  eval.words1to5[2] = view;
  eval.words10to15[3] = view;
  eval.words10to15[5] = view;
}

// The graph showed a plot, a value text or the state of its buffer.
bool ShowsSomething(CGraphStatic& graph) {
  // One of the three is enough, so a kind may fall back from plot to tile to state text; only a
  // graph with none of them fails.
  return graph.IsPlotDrawn() || !graph.GetValueText().IsEmpty() || !graph.GetStateText().IsEmpty();
}

// The functions in the case table receive the fixture as a reference to this class, and the public
// using-declarations let them call the three helpers through it.
class TrendsRobustness : public TrendScene {
 public:
  // For the case table.
  using TrendScene::BrowseRecords;
  using TrendScene::Feed;
  using TrendScene::Store;
};

TEST_P(TrendsRobustness, ValuesThatAreNotNumbersInEveryFieldAndEveryView) {
  // FLT_MAX is an ordinary finite double here, about 3.4e38 against 1.8e308 for DBL_MAX, so it is
  // a case of its own beside the infinities and DBL_MAX.
  const double bad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, DBL_MAX, static_cast<double>(FLT_MAX), -DBL_MAX};
  // Incremented before use, so the first buffer gets 101. Eight kinds with six values each end at
  // 148, below the ids of the next test, which start at 201.
  std::uint32_t id = 100;
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    for (const double v : bad) {
      auto buffer = MakeBuffer(kind.type, nullptr, ++id);
      ASSERT_NE(buffer, nullptr);
      KeepLiveTrend(*buffer);
      // The second of three readings is 1.0, so the trend has one good point between two bad ones,
      // and the latest reading is bad.
      for (int s = 0; s < 3; ++s) Feed(*buffer, s, [&] { kind.fill(*buffer, s == 1 ? 1.0 : v); }, 0, v);
      // The kinds whose items keep a reference value get a bad one too.
      if (kind.type == kMeasStat || kind.type == kMeasUltrasound) WriteReference(*buffer, v, 0);
      std::unique_ptr<CGraphStatic> graph = kind.make();
      PlaceGraph(*graph, buffer.get());
      // One graph goes through all the views in turn, so changing from one view to another is
      // covered as well as each view itself.
      for (std::uint32_t view : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 99u}) {
        SetViews(*buffer, view);
        graph->Rebuild();
        EXPECT_TRUE(ShowsSomething(*graph)) << v << " view " << view;
      }
      graph->DestroyWindow();
    }
  }
}

TEST_P(TrendsRobustness, EmptyOddAndMissingTrendsAndWindows) {
  struct Case {
    const char* name;
    // Prepares the buffer (made for the kind) and the browsing state.
    std::function<void(TrendsRobustness&, m7100::DataBuffer&, const Kind&)> prepare;
    int width = kCanvasWidth;
    int height = kCanvasHeight;
    // Runs once the graph is placed, for states that can only be set on the graph itself; when it
    // is null the step is skipped.
    std::function<void(CGraphStatic&)> after = nullptr;
  };
  const Case cases[] = {
      {"no trend", [](TrendsRobustness& t, m7100::DataBuffer& b, const Kind& k) { t.Feed(b, 0, [&] { k.fill(b, 2.0); }); }},
      {"empty trend",
       [](TrendsRobustness& t, m7100::DataBuffer& b, const Kind& k) {
         KeepLiveTrend(b);
         // The reading is fed before the trend is cleared, so the buffer has a value but no
         // points.
         t.Feed(b, 0, [&] { k.fill(b, 2.0); });
         b.ClearLiveTrend();
       }},
      {"one point, live span 0",
       [](TrendsRobustness& t, m7100::DataBuffer& b, const Kind& k) {
         // Replaces the span of 10 minutes that the loop below sets before each preparation.
         SetTrendSpanMinutes(0);
         KeepLiveTrend(b);
         t.Feed(b, 0, [&] { k.fill(b, 2.0); });
       }},
      {"overloaded header",
       [](TrendsRobustness& t, m7100::DataBuffer& b, const Kind& k) {
         KeepLiveTrend(b);
         t.Feed(b, 0, [&] { k.fill(b, 2.0); });
         // The first reading carries no overload, so a good point precedes the overloaded one.
         t.Feed(b, 1, [&] { k.fill(b, 3.0); }, m7100::OverloadBit(0) | m7100::OverloadBit(1));
       }},
      {"records all before the window",
       [](TrendsRobustness& t, m7100::DataBuffer& b, const Kind& k) {
         for (int s = 0; s < 3; ++s) t.Store(b, s, [&] { k.fill(b, 1.0 + s); });
         t.BrowseRecords(b, 0, 600, 300);
         // The records lie at 0, 1 and 2 seconds of a 600 second range, so a shown start of 400
         // leaves them all behind it.
         GetRecordBrowse().shownStart = TrendTicks(400);
       }},
      {"a record range of no length",
       [](TrendsRobustness& t, m7100::DataBuffer& b, const Kind& k) {
         t.Store(b, 10, [&] { k.fill(b, 1.0); });
         t.BrowseRecords(b, 10, 10, 10);
       }},
      {"a window that ends before it starts",
       [](TrendsRobustness& t, m7100::DataBuffer& b, const Kind& k) {
         for (int s = 0; s < 3; ++s) t.Store(b, 60.0 * s, [&] { k.fill(b, 1.0 + s); });
         t.BrowseRecords(b, 0, 120, 60);
       },
       kCanvasWidth, kCanvasHeight,
       [](CGraphStatic& g) {
         // The start, 100, lies after the end, 20. The loop below still expects the graph to
         // report a start no later than its end.
         g.SetWindow(TrendTicks(100), TrendTicks(20));
         g.Rebuild();
       }},
      {"no size",
       [](TrendsRobustness& t, m7100::DataBuffer& b, const Kind& k) {
         KeepLiveTrend(b);
         for (int s = 0; s < 3; ++s) t.Feed(b, s, [&] { k.fill(b, 1.0 + s); });
       },
       0, 0},
      {"one pixel",
       [](TrendsRobustness& t, m7100::DataBuffer& b, const Kind& k) {
         for (int s = 0; s < 3; ++s) t.Store(b, s, [&] { k.fill(b, 1.0 + s); });
         t.BrowseRecords(b, 0, 2, 1);
       },
       1, 1},
  };
  std::uint32_t id = 200;
  for (const Case& c : cases) {
    for (const Kind& kind : Kinds()) {
      SCOPED_TRACE(std::string(c.name) + " / " + kind.name);
      // An earlier case may have left a browsing range or a span of 0 behind, so both are put back
      // before the buffer is prepared.
      GetRecordBrowse() = RecordBrowse();
      SetTrendSpanMinutes(10);
      auto buffer = MakeBuffer(kind.type, nullptr, ++id);
      ASSERT_NE(buffer, nullptr);
      // Every case asks for the trend, including the one that keeps none, and the words are set
      // before the graph is first built.
      SetViews(*buffer, 1);
      c.prepare(*this, *buffer, kind);
      std::unique_ptr<CGraphStatic> graph = kind.make();
      PlaceGraph(*graph, buffer.get(), c.width, c.height);
      if (c.after) c.after(*graph);
      EXPECT_TRUE(ShowsSomething(*graph));
      EXPECT_LE(graph->GetWindowStart(), graph->GetWindowEnd());
      graph->DestroyWindow();
    }
  }
}

TEST_P(TrendsRobustness, SensorsTenDegreesApartLocateNothing) {
  auto gaps = MakeBuffer(kMeasCenterLine);
  auto& dc = gaps->GetLiveDcDescriptors();
  // Two sensor positions are needed; the list is only ever lengthened, so longer ones keep their
  // size.
  if (dc.size() < 2) dc.resize(2);
  dc[0].position = 0.0f;
  dc[1].position = 10.0f;
  gaps->GetItem().node.measurement.evalSettings.words10to15[1] = 1;
  KeepLiveTrend(*gaps);
  for (int s = 0; s < 3; ++s) Feed(*gaps, s, [&] {
    auto& g = static_cast<m7100::DataBufferGaps&>(*gaps);
    // The gaps themselves are valid, running from 1.0 to 3.0 beside a constant 2.0, so there is
    // still a curve to plot when the position is undefined.
    g.SetGaps(1.0 + s, 2.0);
    g.SetXY(DBL_MAX, DBL_MAX);  // what the processor leaves when the sensors cannot locate
  });
  CGraphStaticGaps graph;
  PlaceGraph(graph, gaps.get());
  EXPECT_TRUE(graph.IsPlotDrawn());
  EXPECT_TRUE(m7100::IsUndefined(graph.GetMarker(CGraphStaticGaps::kX)));
  EXPECT_NE(graph.GetCursorText().Find(L"X=-"), -1);
}

INSTANTIATE_TEST_SUITE_P(Schemes, TrendsRobustness, ::testing::Values(0, 1));

}  // namespace
}  // namespace pm::test
