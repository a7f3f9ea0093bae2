// Views and axis feedback: which plot window takes the mouse, how a dragged or zoomed
// abscissa becomes the shown index range, and the record choice of trend views.

#include <gtest/gtest.h>

#include "GraphScene.h"
#include "graphs/plot/Pt2Cursor.h"

namespace {

using pm::test::ApplyingFeedback;
using pm::test::GraphScene;
using pm::test::HostWnd;

// A locator that always answers the same index.
class FixedLocator : public Pt2Cursor {
 public:
  FixedLocator(SignalWindow* owner, int index) : Pt2Cursor(owner), index_(index) {}
  bool FindIndex(POINT, int& index) override {
    index = index_;
    return true;
  }

 private:
  int index_;
};

// A trend of n records, one second apart.
class TrendBuffer : public pm::test::TestBuffer {
 public:
  explicit TrendBuffer(int n) : times_(static_cast<std::size_t>(n)) {
    for (int i = 0; i < n; ++i) times_[static_cast<std::size_t>(i)] = RecordBrowse::ToFileTime(1000 + i * 10000000LL);
  }
  int GetHistoryCount() const override { return static_cast<int>(times_.size()); }
  const FILETIME* GetHistoryTimes() const override { return times_.data(); }

 private:
  std::vector<FILETIME> times_;
};

class GraphViews : public GraphScene {
 protected:
  static void Pane(SignalWindowProporcional& w, const RECT& r) {
    w.SetPlotRect(r, 0, true);
    for (Axe* axis : {w.GetAbscissa(), w.GetOrdinate()}) {
      axis->SetRangeMode(2);
      axis->SetRoundRange(false);
      axis->SetFixedRange(0, 100);
    }
  }
};

TEST_F(GraphViews, FirstAddedWindowTakesTheMouseAndTheStartPointDecides) {
  SignalWindowProporcional a, b;
  Pane(a, RECT{0, 0, 400, 300});
  Pane(b, RECT{200, 0, 600, 300});
  ApplyingFeedback fa, fb;
  a.GetAbscissa()->SetFeedback(&fa);
  a.GetOrdinate()->SetFeedback(&fa);
  b.GetAbscissa()->SetFeedback(&fb);
  b.GetOrdinate()->SetFeedback(&fb);
  ViewDynamics view(nullptr, nullptr);
  view.AddWindow(&a);
  view.AddWindow(&b);

  EXPECT_TRUE(view.OnMouseWheel(300, 150, 1.2, true, true));
  EXPECT_GT(fa.calls, 0);
  EXPECT_EQ(fb.calls, 0);
  EXPECT_TRUE(view.OnMouseWheel(500, 150, 1.2, true, true));
  EXPECT_GT(fb.calls, 0);

  const int before = fa.calls + fb.calls;
  EXPECT_FALSE(view.OnButtonDown(700, 150));
  EXPECT_FALSE(view.OnDrag(700, 150, 300, 150)) << "starts outside every window";
  EXPECT_FALSE(view.OnMouseWheel(700, 150, 1.2, true, true));
  EXPECT_EQ(fa.calls + fb.calls, before);
  EXPECT_TRUE(view.OnButtonDown(300, 150));
  EXPECT_TRUE(view.OnDrag(300, 150, 320, 150));
  EXPECT_GT(fa.calls + fb.calls, before);
}

TEST_F(GraphViews, AbscissaFeedbackClampsTheIndexWindowAndMarksTheWholeRecord) {
  SignalWindowProporcional pane;
  Pane(pane, RECT{0, 0, 600, 300});
  Axe& x = *pane.GetAbscissa();
  TrendView window;
  window.Reset(100, 1.0, 0.0);
  AxeFeedbackAbscissa feedback;
  feedback.SetAxes(&x);
  feedback.SetRange(&window, true);

  feedback.OnRangeChanged(&x, 79.6, 130.2);  // width 50, beyond the data
  EXPECT_EQ(window.GetLastShown(), 99);
  EXPECT_EQ(window.GetFirstShown(), 49) << "width kept";
  EXPECT_DOUBLE_EQ(x.GetFixedMin(), 49.0);
  EXPECT_DOUBLE_EQ(x.GetFixedMax(), 99.0);
  EXPECT_FALSE(x.GetWholeRangeFlag());

  feedback.OnRangeChanged(&x, -20.0, 140.0);
  EXPECT_EQ(window.GetFirstShown(), 0);
  EXPECT_EQ(window.GetLastShown(), 99);
  EXPECT_TRUE(x.GetWholeRangeFlag()) << "a triggered record shown whole";
  feedback.OnRangeChanged(&x, 10.0, 40.0);
  EXPECT_FALSE(x.GetWholeRangeFlag()) << "cleared after a zoom in";

  // Without the trigger nothing is marked.
  feedback.SetRange(&window, false);
  feedback.OnRangeChanged(&x, 0.0, 99.0);
  EXPECT_FALSE(x.GetWholeRangeFlag());
}

TEST_F(GraphViews, FeedbackGroupsHoldTheGivenAxes) {
  Axe x, y, z;
  AxeFeedbackOrdinate group;
  group.SetAxes(&x, nullptr, &y);
  EXPECT_EQ(group.GetAxes().size(), 2u);
  group.AddAxes(nullptr, &z);
  EXPECT_EQ(group.GetAxes().size(), 3u);
  for (Axe* a : {&x, &y, &z}) {
    a->SetRangeMode(2);
    a->SetRoundRange(false);
    a->SetFixedRange(0, 100);
    a->SetPixelSpan(0, 500);
  }
  group.OnRangeChanged(&x, 20, 30);
  for (Axe* a : {&x, &y, &z}) {
    EXPECT_DOUBLE_EQ(a->GetShownMin(), 20.0);
    EXPECT_DOUBLE_EQ(a->GetShownMax(), 30.0);
  }
  group.SetAxes(&z);
  EXPECT_EQ(group.GetAxes().size(), 1u);
}

TEST_F(GraphViews, TrendClickChoosesARecordAndPostsTheChoice) {
  CWnd graphWindow;
  ASSERT_TRUE(graphWindow.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), &host, 1));
  TrendBuffer trend(5);
  SignalWindowProporcional pane;
  Pane(pane, RECT{0, 0, 600, 300});
  auto* view = new ViewTrends(&graphWindow, &trend);
  view->AddWindow(&pane);

  pane.SetPointLocator(new FixedLocator(&pane, 5));
  EXPECT_FALSE(view->OnClick(POINT{100, 100})) << "index 5 of 5 records";
  ui.RunUntilIdle();
  EXPECT_TRUE(host.posted.empty());

  pane.SetPointLocator(new FixedLocator(&pane, 3));
  // The receiver reloads the graphs, which deletes the view: posted, it runs only after
  // the click has returned.
  bool deleted = false;
  host.SetMessageHandler(0x801F, [&](WPARAM, LPARAM) {
    delete view;
    view = nullptr;
    deleted = true;
    return LRESULT{0};
  });
  EXPECT_TRUE(view->OnClick(POINT{100, 100}));
  EXPECT_FALSE(deleted);
  EXPECT_EQ(GetRecordBrowse().selected, 1000 + 3 * 10000000LL);
  ui.RunUntilIdle();
  EXPECT_TRUE(deleted);
  delete view;
}

TEST_F(GraphViews, LiveClickSetsTheCursorAndTheShownRange) {
  auto buffer = pm::test::MakeSpectrum(400);
  pm::test::Feed(*buffer, pm::test::Ramp(401));
  TrendView& window = buffer->GetView();
  window.Reset(401, 1.0, 0.0);
  window.SetShown(0, 100);
  SignalWindowProporcional a, b;
  Pane(a, RECT{0, 0, 300, 300});
  Pane(b, RECT{300, 0, 600, 300});
  ViewDynamics view(&buffer->GetMeasDef(), &window);
  view.AddWindow(&a);
  view.AddWindow(&b);
  EXPECT_FALSE(view.OnClick(POINT{10, 10})) << "no window finds an index";
  b.SetPointLocator(new FixedLocator(&b, 250));
  EXPECT_TRUE(view.OnClick(POINT{10, 10}));
  EXPECT_EQ(window.GetCursor(), 250);
  EXPECT_LE(window.GetFirstShown(), 250);
  EXPECT_GE(window.GetLastShown(), 250);
  EXPECT_DOUBLE_EQ(a.GetAbscissa()->GetFixedMin(), window.GetFirstShown());
  EXPECT_DOUBLE_EQ(b.GetAbscissa()->GetFixedMax(), window.GetLastShown());
}

}  // namespace
