#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "graphs/axes/Axe.h"
#include "graphs/axes/AxeFeedbackI.h"
#include "graphs/axes/AxeRanges.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Applies what the axis reports, as the feedback of a group of one axis does.
class ApplyingFeedback : public AxeFeedbackI {
 public:
  void OnRangeChanged(Axe* axis, double newMin, double newMax) override {
    reports.push_back({newMin, newMax});
    axis->SetShownRange(newMin, newMax);
  }
  struct Range {
    double lo, hi;
  };
  std::vector<Range> reports;
};

// A linear axis with full range [lo, hi] over the pixels 0 .. 500, showing [shownLo, shownHi].
void MakeAxis(Axe& axis, double lo, double hi, double shownLo, double shownHi) {
  axis.SetPixelSpan(0, 500);
  axis.SetFixedRange(lo, hi);
  axis.SetShownRange(shownLo, shownHi);
}

void ExpectShown(const Axe& axis, double lo, double hi, const char* what) {
  EXPECT_NEAR(axis.GetShownMin(), lo, 1e-9) << what;
  EXPECT_NEAR(axis.GetShownMax(), hi, 1e-9) << what;
}

TEST(AxePanZoom, KeyboardZoomAndPan) {
  enum Op { kZoomIn, kZoomOut, kPanBack, kPanForward };
  const struct {
    const char* name;
    double fullLo, fullHi, shownLo, shownHi;
    std::vector<Op> ops;
    double lo, hi;
  } cases[] = {
      {"zoom in keeps the zero start", 0, 10, 0, 10, {kZoomIn}, 0, 5},
      {"twice", 0, 10, 0, 10, {kZoomIn, kZoomIn}, 0, 2.5},
      {"zoom in keeps the zero end", -10, 0, -10, 0, {kZoomIn}, -5, 0},
      {"and out again", -10, 0, -5, 0, {kZoomOut}, -10, 0},
      {"about the centre", 0, 10, 2, 6, {kZoomIn}, 3, 5},
      {"zoom out moved into the limits", 0, 10, 8, 10, {kZoomOut}, 6, 10},
      {"zoom out of a full view does nothing", 0, 10, 0, 10, {kZoomOut}, 0, 10},
      {"pan forward at the end does nothing", 0, 10, 6, 10, {kPanForward}, 6, 10},
      {"pan forward by a fifth", 0, 10, 4, 8, {kPanForward}, 4.8, 8.8},
      {"pan back by a fifth", 0, 10, 4, 8, {kPanBack}, 3.2, 7.2},
      {"pan back stops at the start", 0, 10, 0.5, 4.5, {kPanBack}, 0, 4},
      {"pan back at the start does nothing", 0, 10, 0, 4, {kPanBack}, 0, 4},
  };
  for (const auto& c : cases) {
    Axe axis;
    MakeAxis(axis, c.fullLo, c.fullHi, c.shownLo, c.shownHi);
    for (Op op : c.ops) {
      switch (op) {
        case kZoomIn: axis.ZoomInCentered(); break;
        case kZoomOut: axis.ZoomOutCentered(); break;
        case kPanBack: axis.PanBack(); break;
        case kPanForward: axis.PanForward(); break;
      }
    }
    ExpectShown(axis, c.lo, c.hi, c.name);
  }
  // A non-zoomable axis keeps its view.
  Axe fixed;
  MakeAxis(fixed, 0, 10, 0, 10);
  fixed.SetZoomable(false);
  EXPECT_FALSE(fixed.IsZoomable());
  fixed.ZoomInCentered();
  fixed.ZoomInAt(3);
  ExpectShown(fixed, 0, 10, "not zoomable");
}

TEST(AxePanZoom, ZoomAtAValue) {
  Axe axis;
  MakeAxis(axis, 0, 10, 0, 10);
  axis.ZoomInAt(7);
  ExpectShown(axis, 4.5, 9.5, "about 7");
  axis.ZoomOutAt(9);
  ExpectShown(axis, 0, 10, "out about 9, cut to the limits");
  // Values that are no numbers fall back to the centred zoom.
  for (double bad : {kNaN, DBL_MAX, std::numeric_limits<double>::infinity()}) {
    Axe other;
    MakeAxis(other, 0, 10, 2, 6);
    other.ZoomInAt(bad);
    ExpectShown(other, 3, 5, "centred");
  }
  // On a decibel axis the anchor is the level of the value.
  Axe db;
  db.SetScaleKind(2, false);
  db.SetPixelSpan(0, 500);
  db.SetFixedRange(1e-6, 1e6);  // -120 .. 120 dB
  ASSERT_NEAR(db.GetFullMin(), -120, 1e-9);
  ASSERT_NEAR(db.GetFullMax(), 120, 1e-9);
  db.ZoomInAt(7);
  const double level = 20 * std::log10(7.0);
  ExpectShown(db, level - 60, level + 60, "decibel anchor");
  // Keeping a value visible centres the view on it.
  Axe keep;
  MakeAxis(keep, 0, 100, 0, 10);
  keep.KeepValueVisible(50);
  ExpectShown(keep, 45, 55, "centred on 50");
  keep.KeepValueVisible(52);
  ExpectShown(keep, 45, 55, "already visible");
  keep.KeepValueVisible(99);
  ExpectShown(keep, 90, 100, "moved into the limits");
}

TEST(AxePanZoom, WheelZoomKeepsTheValueUnderThePointer) {
  Axe axis;
  ApplyingFeedback feedback;
  axis.SetFeedback(&feedback);
  axis.SetPixelSpan(0, 500);
  axis.SetFixedRange(0, 100);
  const Transform* before = axis.GetDisplayToPixel();
  const double under = before->ApplyInverse(150);
  axis.ZoomAtPixel(150, 1.2);
  ASSERT_EQ(feedback.reports.size(), 1u);
  EXPECT_NEAR(axis.GetShownMax() - axis.GetShownMin(), 100 / 1.2, 1e-9);
  EXPECT_NEAR(axis.GetDisplayToPixel()->ApplyInverse(150), under, 1e-9);
  axis.ZoomAtPixel(400, 1.2);
  const double under2 = axis.GetDisplayToPixel()->ApplyInverse(400);
  axis.ZoomAtPixel(400, 5.0 / 6.0);
  EXPECT_NEAR(axis.GetDisplayToPixel()->ApplyInverse(400), under2, 1e-9);
  // An upward ordinate zooms the same way.
  Axe ordinate;
  ordinate.SetFeedback(&feedback);
  ordinate.SetPixelSpan(300, 0);
  ordinate.SetFixedRange(-1, 1);
  const double underY = ordinate.GetDisplayToPixel()->ApplyInverse(75);
  ordinate.ZoomAtPixel(75, 1.2);
  EXPECT_NEAR(ordinate.GetDisplayToPixel()->ApplyInverse(75), underY, 1e-9);
}

TEST(AxePanZoom, DragMovesByTheDraggedSpan) {
  Axe axis;
  ApplyingFeedback feedback;
  axis.SetFeedback(&feedback);
  axis.SetPixelSpan(0, 500);
  axis.SetFixedRange(0, 100);
  axis.SetShownRange(20, 70);  // 10 pixels per unit
  axis.BeginDrag();
  axis.DragBy(300, 250);  // the pointer moved 50 pixels left: the view moves 5 units up
  ExpectShown(axis, 25, 75, "dragged");
  axis.DragBy(300, 200);  // from the same start: the drag is measured from BeginDrag
  ExpectShown(axis, 30, 80, "dragged further");
  axis.DragBy(300, -1000);  // past the end: kept inside the full range
  ExpectShown(axis, 50, 100, "at the end");
  // Without feedback nothing moves.
  Axe alone;
  MakeAxis(alone, 0, 100, 20, 70);
  alone.BeginDrag();
  alone.DragBy(300, 250);
  alone.ZoomAtPixel(100, 1.2);
  ExpectShown(alone, 20, 70, "no feedback");
  // A zero-width axis has no values under its pixels: nothing is reported.
  Axe flat;
  flat.SetFeedback(&feedback);
  flat.SetPixelSpan(100, 100);
  flat.SetFixedRange(0, 10);
  const size_t reported = feedback.reports.size();
  flat.BeginDrag();
  flat.DragBy(100, 50);
  flat.ZoomAtPixel(100, 1.2);
  EXPECT_EQ(feedback.reports.size(), reported);
  ExpectShown(flat, 0, 10, "zero width");
}

TEST(AxePanZoom, RangeFunctions) {
  const struct {
    const char* name;
    void (*f)(double&, double&, double&, double&, double&);
    double lo, hi, c, lo2, hi2;
  } cases[] = {
      {"zoom in about a value", ZoomInRange, 0, 10, 5, 2.5, 7.5},
      {"zoom in at the lower limit", ZoomInRange, 0, 10, 0, 0, 5},
      {"zoom out", ZoomOutRange, 2, 4, 3, 1, 5},
      {"zoom out wider than the limits", ZoomOutRange, 0, 8, 4, 0, 10},
      {"keep a visible value", KeepValueInRange, 2, 4, 3, 2, 4},
      {"keep a value outside", KeepValueInRange, 2, 4, 7, 6, 8},
      // A range far wider than the limits: the halved range still covers the whole
      // limits, so the zoom would not narrow the view and the range stays as it was.
      {"zoom that would not narrow", ZoomInRange, -50, 50, 0, -50, 50},
  };
  for (const auto& c : cases) {
    double lo = c.lo, hi = c.hi, anchor = c.c, a = 0, b = 10;
    c.f(lo, hi, anchor, a, b);
    EXPECT_NEAR(lo, c.lo2, 1e-12) << c.name;
    EXPECT_NEAR(hi, c.hi2, 1e-12) << c.name;
  }
}

}  // namespace
