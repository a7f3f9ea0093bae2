#pragma once
// A linear two-axis plot window and its renderers of two-array series (orbits, frequency
// responses, static values with alarm zones).

#include "graphs/plot/SignalWindowDynamic.h"

class CBrush;
class LimitsChecker;

class SignalWindow2D : public SignalWindowDynamic {
 public:
  SignalWindow2D();

  // The pixel of the point (a, b); false when either coordinate has no pixel.
  virtual bool MapPoint(double a, double b, POINT& pixel) const;

  void DrawPolyline(CDC* dc, CPen* pen, std::span<const double> x, std::span<const double> y, int first, int last);
  void DrawPolylineWithMarkers(CDC* dc, ThemeColourSet& style, std::span<const double> x,
                               std::span<const double> y, int first, int last, bool markers);
  void DrawFlaggedPolyline(CDC* dc, CBrush* brush, CPen* pen, std::span<const double> x, std::span<const double> y,
                           std::span<const BYTE> flags, int first, int last);
  void DrawStaticValues(CDC* dc, ThemeColourSet& style, std::span<const double> x, std::span<const double> y,
                        int first, int last, bool allMarkers, const LimitsChecker* checker,
                        std::span<const double> third);
  void DrawVector(CDC* dc, CPen* pen, double x, double y);
  void DrawDot(CDC* dc, double x, double y, int radius, CPen* pen, CBrush* brush);
  void DrawStartArrow(CDC* dc, std::span<const double> x, std::span<const double> y, int count, double rangeLow,
                      double rangeHigh, int length, CPen* pen);
  void DrawKeyMarks(CDC* dc, CPen* pen, std::span<const double> x, std::span<const double> y,
                    std::span<const BYTE> flags, int first, int last);

 protected:
  // Runs of mapped points of a two-array series: each point that maps continues the run,
  // one that does not ends it. The points land in the locator list.
  template <class OnPoint, class OnGap>
  void WalkPairs(std::span<const double> x, std::span<const double> y, int first, int last, OnPoint onPoint,
                 OnGap onGap);
};

template <class OnPoint, class OnGap>
void SignalWindow2D::WalkPairs(std::span<const double> x, std::span<const double> y, int first, int last,
                               OnPoint onPoint, OnGap onGap) {
  ClearLocated();
  const std::size_t size = x.size() < y.size() ? x.size() : y.size();
  if (!ClampRange(size, first, last)) return;
  for (int i = first; i <= last; ++i) {
    POINT p;
    if (MapPoint(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], p)) {
      AddLocated(p.x, p.y, i);
      onPoint(i, p);
    } else {
      onGap(i);
    }
  }
}
