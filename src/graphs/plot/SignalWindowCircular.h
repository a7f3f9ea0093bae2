#pragma once
// A time signal around a ring: radius values on the ordinate (mapped onto the ring between
// the inner circle r1 and the outer circle 3 r1), angles in radians counter-clockwise
// from the right.

#include "graphs/plot/SignalWindow2D.h"

class SignalWindowCircular : public SignalWindow2D {
 public:
  SignalWindowCircular();

  bool MapPoint(double radius, double angle, POINT& pixel) const override;
  void SetPlotRect(const RECT& rect, int textLines, bool withAxes) override;
  void DrawGrid(CDC* dc);
  void DrawPolyline(CDC* dc, CPen* pen, std::span<const double> radii, std::span<const double> angles, int first,
                    int last);
  void DrawRadius(CDC* dc, CPen* pen, double value, double angle);
  void DrawFlagTicks(CDC* dc, CPen* pen, std::span<const BYTE> flags, std::span<const double> angles, int first,
                     int last);

  int GetInnerRadius() const { return innerRadius_; }
  int GetOuterRadius() const { return outerRadius_; }
  int GetZeroRadius() const { return zeroRadius_; }
  POINT GetCentre() const { return POINT{centreX_, centreY_}; }

 private:
  int innerRadius_ = 0;
  int outerRadius_ = 0;
  int zeroRadius_ = 0;
  int centreX_ = 0;
  int centreY_ = 0;
};
