#pragma once
// The scene of the graph-base tests: a small live graph kind (one proportional plot pane
// with axes, grid and the buffer's first array as a line), spectrum buffers filled through
// NewData, a top window that hosts the graphs and records what they post, and the
// harness that runs the message loop, the clock and the screenshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PlotScene.h"
#include "buffers/CurveFileList.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferSpec.h"
#include "controls/keys/SoftKeyBar.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendView.h"
#include "files/ProjectItem.h"
#include "graphs/base/AxeFeedback.h"
#include "graphs/base/CGraphDynamicTimeOrbit.h"
#include "graphs/base/GraphHost.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/base/View.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/UiHarness.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

// Texts in failure messages (ASCII as is, other characters as '?').
inline void PrintTo(const CString& text, std::ostream* os) {
  *os << '"';
  for (const wchar_t c : std::wstring(text.GetString())) *os << (c < 128 ? static_cast<char>(c) : '?');
  *os << '"';
}

namespace pm::test {

// A spectrum buffer whose block duration, curve files and lock can be set by the test.
class TestBuffer : public m7100::DataBufferSpec {
 public:
  double GetBlockDuration() const override { return blockDuration; }
  void SetCurveFiles(std::unique_ptr<CurveFileList> list) { curveFileList_ = std::move(list); }
  // Whether the calling thread holds the lock (probed by releasing and taking it again).
  bool IsLockHeld() {
    if (!lock_.Unlock()) return false;
    lock_.Lock();
    return true;
  }
  double blockDuration = 0.5;
};

// A spectrum of count lines (count + 1 values) with the channel, filled with the values.
inline std::unique_ptr<TestBuffer> MakeSpectrum(int lines, std::uint8_t channel = 0, std::uint32_t id = 7) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(kMeasSpectrum);
  const float high = 1000.0f;
  def.SetHighFrequency(&high);
  def.SetLines(&lines);
  def.SetChannel(&channel);
  auto buffer = std::make_unique<TestBuffer>();
  buffer->AttachItem(item, nullptr);
  return buffer;
}

// New data of the given values (averages 1, the speed in Hz), as a processor hands it over.
inline void Feed(TestBuffer& buffer, const std::vector<double>& values, double speed = 0.0,
                 std::uint32_t status = 0, std::uint32_t averages = 1) {
  buffer.Lock();
  buffer.Allocate(static_cast<int>(values.size()));
  std::copy(values.begin(), values.end(), buffer.GetArrayA());
  MeasHeader header;
  header.valueCount = static_cast<std::uint32_t>(values.size());
  header.averages = averages;
  header.speed = speed;
  header.status = status;
  buffer.NewData(header, true, false);
  buffer.Unlock();
}

inline std::vector<double> Ramp(int n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = 1.0 + std::sin(i * 0.05) * 0.8 + i * 0.001;
  return v;
}

// The graph kind of the tests: a live graph with one plot pane and the first array drawn as
// a line. It counts its build steps and can record, for every key action, the steps it got
// and whether the buffer lock was held.
class TestGraph : public CGraphDynamicTimeOrbit {
 public:
  struct Call {
    std::string name;
    int steps;
    bool locked;
  };

  SignalWindow* GetMainSignalWindow() override { return &plot; }
  void LayoutSignalWindows(int left, int right, int top, int bottom, int) override {
    plot.SetPlotRect(RECT{left, top, right, bottom}, 1, true);
  }
  void BuildView() override {
    ++buildViews;
    const MeasDef* def = buffer_ != nullptr ? &buffer_->GetCurrentMeasDef() : nullptr;
    auto view = std::make_unique<ViewDynamics>(def, &IndexWindow());
    view->AddWindow(&plot);
    SetView(std::move(view));
    xFeedback.SetAxes(plot.GetAbscissa());
    xFeedback.SetRange(&IndexWindow(), def != nullptr && def->IsTriggerControlled());
    yFeedback.SetAxes(plot.GetOrdinate());
    for (Axe* axis : {plot.GetAbscissa(), plot.GetOrdinate()}) {
      axis->SetRangeMode(2);
      axis->SetRoundRange(false);
    }
  }
  void Recompute() override {
    ++recomputes;
    UpdateBufferMessage();
    UpdateProgressText();
    UpdateSpeedText();
    const std::span<const double> v = Values();
    if (!v.empty()) {
      const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
      plot.GetOrdinate()->SetFixedRange(*lo, *hi);
    }
  }
  void DrawData() override {
    ++draws;
    const TrendView& view = IndexWindow();
    plot.SetAbscissaRange(view.GetFirstShown(), view.GetLastShown(), false);
    CDC* dc = &m_memDC;
    plot.DrawXGridLines(dc, plot.GetPlotRect(), false);
    plot.DrawYGridLines(dc, plot.GetPlotRect(), false);
    plot.DrawXAxis(dc, plot.GetPlotRect());
    plot.DrawYAxis(dc, plot.GetPlotRect());
    const std::span<const double> v = Values();
    plot.DrawLine(dc, &curveStyles_.front()->pen, v, view.GetFirstShown(), view.GetLastShown());
    const int c = view.GetCursor();
    if (c >= 0 && static_cast<std::size_t>(c) < v.size()) {
      SetCursorTextAmplitude(plot, v[static_cast<std::size_t>(c)], L"A");
      DrawCursorText(plot);
    }
  }
  bool HasCursorModes() override { return cursorModes; }
  // The plot doubles as the time-signal pane when asked.
  bool HasEditableTimeWindow() override { return timeWindow; }
  SignalWindow* GetTimeSignalWindow() override { return timeWindow ? &plot : nullptr; }
  TrendView* GetTimeSignalRange() override { return timeWindow ? &IndexWindow() : nullptr; }

  // Recording of the key actions (on when record is set).
  void CursorLeft(int steps) override { Record("CursorLeft", steps, [&] { CGraph::CursorLeft(steps); }); }
  void CursorRight(int steps) override { Record("CursorRight", steps, [&] { CGraph::CursorRight(steps); }); }
  void CursorUp(int steps) override {
    Record("CursorUp", steps, [&] { CGraphDynamicTimeOrbit::CursorUp(steps); });
  }
  void CursorDown(int steps) override {
    Record("CursorDown", steps, [&] { CGraphDynamicTimeOrbit::CursorDown(steps); });
  }
  void ZoomInX() override { Record("ZoomInX", 0, [&] { CGraph::ZoomInX(); }); }
  void ZoomOutX() override { Record("ZoomOutX", 0, [&] { CGraph::ZoomOutX(); }); }
  void ZoomInY() override { Record("ZoomInY", 0, [] {}); }
  void ZoomOutY() override { Record("ZoomOutY", 0, [] {}); }
  void PanXBack(int steps) override { Record("PanXBack", steps, [&] { CGraph::PanXBack(steps); }); }
  void PanXForward(int steps) override { Record("PanXForward", steps, [&] { CGraph::PanXForward(steps); }); }
  void PanYUp(int steps) override { Record("PanYUp", steps, [] {}); }
  void PanYDown(int steps) override { Record("PanYDown", steps, [] {}); }
  void DecreaseWindowParamA(int steps, int window) override {
    Record("DecA" + std::to_string(window), steps, [&] { CGraph::DecreaseWindowParamA(steps, window); });
  }
  void IncreaseWindowParamA(int steps, int window) override {
    Record("IncA" + std::to_string(window), steps, [&] { CGraph::IncreaseWindowParamA(steps, window); });
  }
  void DecreaseWindowParamB(int steps, int window) override {
    Record("DecB" + std::to_string(window), steps, [&] { CGraph::DecreaseWindowParamB(steps, window); });
  }
  void IncreaseWindowParamB(int steps, int window) override {
    Record("IncB" + std::to_string(window), steps, [&] { CGraph::IncreaseWindowParamB(steps, window); });
  }
  void DoExtraAction() override { Record("Extra", 0, [] {}); }

  // Predicates: the real ones, or all true / all false when forced.
  bool CanCursorLeft() override { return Gate(CGraphDynamic::CanCursorLeft()); }
  bool CanCursorRight() override { return Gate(CGraphDynamic::CanCursorRight()); }
  bool CanCursorUp() override { return Gate(CGraphDynamicTimeOrbit::CanCursorUp()); }
  bool CanCursorDown() override { return Gate(CGraphDynamicTimeOrbit::CanCursorDown()); }
  bool CanZoomInX() override { return Gate(CGraphDynamic::CanZoomInX()); }
  bool CanZoomOutX() override { return Gate(CGraphDynamic::CanZoomOutX()); }
  bool CanZoomInY() override { return Gate(false); }
  bool CanZoomOutY() override { return Gate(false); }
  bool CanPanXBack() override { return Gate(CGraphDynamic::CanPanXBack()); }
  bool CanPanXForward() override { return Gate(CGraphDynamic::CanPanXForward()); }
  bool CanPanYUp() override { return Gate(false); }
  bool CanPanYDown() override { return Gate(false); }
  bool CanDecreaseWindowParamA(int w) override { return Gate(CGraph::CanDecreaseWindowParamA(w)); }
  bool CanIncreaseWindowParamA(int w) override { return Gate(CGraph::CanIncreaseWindowParamA(w)); }
  bool CanDecreaseWindowParamB(int w) override { return Gate(CGraph::CanDecreaseWindowParamB(w)); }
  bool CanIncreaseWindowParamB(int w) override { return Gate(CGraph::CanIncreaseWindowParamB(w)); }
  bool CanShowProperties() override { return propertiesAllowed; }

  std::span<const double> Values() {
    auto* spec = dynamic_cast<m7100::DataBufferSpec*>(buffer_);
    if (spec == nullptr || !spec->HasData()) return {};
    const int n = std::min<int>(static_cast<int>(spec->GetHeader().valueCount),
                                static_cast<int>(spec->GetSpectrumValueCount()));
    return {spec->GetArrayA(), static_cast<std::size_t>(std::max(n, 0))};
  }
  TrendView& Window() { return IndexWindow(); }
  using CGraph::OnLButtonDown;
  using CGraph::OnTimer;

  SignalWindowProporcional plot;
  AxeFeedbackAbscissa xFeedback;
  AxeFeedbackOrdinate yFeedback;
  int buildViews = 0;
  int recomputes = 0;
  int draws = 0;
  bool cursorModes = false;
  bool timeWindow = false;
  bool propertiesAllowed = true;
  // 0 the real predicates, 1 all true, -1 all false.
  int forcePredicates = 0;
  bool record = false;
  std::vector<Call> calls;

 private:
  bool Gate(bool real) const { return forcePredicates == 0 ? real : forcePredicates > 0; }
  template <class F>
  void Record(const std::string& name, int steps, F real) {
    if (!record) {
      real();
      return;
    }
    auto* test = dynamic_cast<TestBuffer*>(buffer_);
    calls.push_back({name, steps, test != nullptr && test->IsLockHeld()});
  }
};

// The window that holds the graphs: it records the messages they post, in order, and
// answers the run-up question when asked to.
class HostWnd : public CWnd {
 public:
  bool MakeTop(const RECT& rect) {
    if (!CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, rect, nullptr, 0)) return false;
    for (UINT m : {0x8001u, 0x8003u, 0x801Fu, 0x8020u}) {
      SetMessageHandler(m, [this, m](WPARAM w, LPARAM l) {
        posted.push_back({m, w, l});
        return LRESULT{0};
      });
    }
    return true;
  }
  struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Posted> posted;
};

class HostWithRunUp : public HostWnd, public GraphHost {
 public:
  bool IsRunUpTask() const override { return runUp; }
  bool runUp = true;
};

// Theme, texts, harness and one host window for every test of a fixture.
class GraphScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_TextCatalogue.RegisterAll(); }
  static void TearDownTestSuite() { g_TextCatalogue.ResetAll(); }

  void SetUp() override {
    theme_ = std::make_unique<ThemeScope>(Scheme());
    savedBrowse_ = GetRecordBrowse();
    ASSERT_TRUE(host.MakeTop(CRect(0, 0, 700, 460)));
    pm::SetMainWindow(&host);
    SoftKeyRepeatCount = 0;
  }
  void TearDown() override {
    pm::SetMainWindow(nullptr);
    host.DestroyWindow();
    GetRecordBrowse() = savedBrowse_;
    SoftKeyRepeatCount = 0;
    theme_.reset();
  }
  virtual int Scheme() const { return 1; }

  // A graph for the buffer, placed at 640 x 400 as graph index 0.
  void Place(TestGraph& graph, m7100::DataBuffer* buffer, int index = 0) {
    ASSERT_TRUE(graph.CreateForBuffer(&host, buffer));
    graph.PlaceAndShow(CRect(0, 0, kCanvasWidth, kCanvasHeight), index);
    ui.RunUntilIdle();
  }
  COLORREF At(TestGraph& graph, int x, int y) { return ui.Capture(graph).ColorAt(x, y); }
  void Screenshot(TestGraph& graph, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "graphbase";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(graph, (dir / (name + ".png")).wstring()));
  }

  pm::UiHarness ui{1024, 768};
  HostWnd host;

 private:
  std::unique_ptr<ThemeScope> theme_;
  RecordBrowse savedBrowse_;
};

}  // namespace pm::test
