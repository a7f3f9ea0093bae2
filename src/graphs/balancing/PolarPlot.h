#pragma once
// The painter of every polar diagram of the balancing screens and report: it lays a
// circle out in a rectangle and draws, on request and in the caller's order, the grid,
// the degree ring, the magnitude scale, angle labels that keep clear of markers, segment
// wedges and numbers, icons, the rim pointer, the rotation arrow, value dots and the
// half-transparent cloud of a trend.
//
// Plain GDI calls (ellipses, pies, arcs, lines, text, metafile pictures) use the pen,
// brush and font the caller selected; the grid, ring ticks, arrows and value dots are
// anti-aliased through GDI+. A value that is absent (the no-value double or float), not a
// number or infinite is never drawn, nor is a magnitude scale without a positive finite
// maximum. Screen coordinates are clamped to +-kCoordinateLimit around the centre so that
// huge values can neither overflow an int nor upset the rasteriser.

#include <complex>
#include <utility>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDC;
class EmfPicture;

namespace Gdiplus {
class Graphics;
}

// A text of a diagram with the box it is written in.
struct PolarLabel {
  CString text;
  RECT box;
};

// What a diagram draws over its magnitude scale: texts that stay where they are, shapes
// (dots, circles, marks) and straight lines. The scale's labels keep clear of all of them.
struct PolarCover {
  std::vector<RECT> texts;
  std::vector<RECT> shapes;
  std::vector<std::pair<POINT, POINT>> lines;
};

struct PolarLayout {
  RECT rect{};
  RECT inner{};
  POINT centre{};
  int margin = 0;
  int scaleRadius = 0;
  int outerRadius = 0;
  double maxValue = 0;
  double scale = 0;  // pixels per value unit; 0 without a usable maximum

  // The rectangle less margin and extras on each side; the circle centred in what is left.
  // reducedScale puts the maximum at four fifths of the outer radius.
  void SetRect(const RECT& r, double maxValue, int margin, int leftExtra, int rightExtra, int topExtra,
               int bottomExtra, bool reducedScale);
  int GridRingCount() const { return scaleRadius < outerRadius ? 5 : 4; }
  // maxValue and scale from scaleRadius; a maximum that is not a positive finite present
  // value leaves the scale 0.
  void SetMaxValue(double value);
};

class PolarPlot : public PolarLayout {
 public:
  static constexpr int kCoordinateLimit = 1 << 22;

  PolarPlot() = default;

  bool clockwise = false;
  double zeroAngle = 0;  // radians
  double degreesPerSegment = 0;
  RECT lastBox{};

  // A present value: finite and neither the no-value double nor the no-value float.
  static bool IsPresent(double x);

  void SetClockwise(bool flag) { clockwise = flag; }
  void SetZeroAngle(double degrees);
  void SetSegmentCount(int n);

  POINT PointAt(double radius, double radians) const;
  POINT PointAtDegrees(double radius, double degrees) const;
  POINT ComplexToPoint(const std::complex<double>& z) const;

  // Frame of the live polar graph: lays itself out, grid, quadrant labels, and the title
  // in the largest bold ladder font that fits (only with a maximum above 0).
  void DrawAxisLabels(CDC* dc, const RECT& r, double maxValue, const CString& title, bool fullCircle);
  void DrawPolarGrid(CDC* dc) const;
  void DrawDegreeRing(CDC* dc) const;
  // A scale label whose box overlaps one of avoid is left out (as angle labels are).
  void DrawMagnitudeScale(CDC* dc, const std::vector<RECT>& avoid = {}) const;
  // Scale labels as given (from MagnitudeScaleLabels, perhaps moved), written as the scale is.
  void DrawScaleLabels(CDC* dc, const std::vector<PolarLabel>& labels) const;
  // What the ring, the scale, the angle labels and the segment numbers write (in the DC's
  // current font; the ring and the scale draw in the small theme font).
  std::vector<PolarLabel> DegreeRingLabels(CDC* dc) const;
  std::vector<PolarLabel> MagnitudeScaleLabels(CDC* dc, const std::vector<RECT>& avoid = {}) const;
  // The scale's labels clear of what covers the diagram: a label on one of the texts where it
  // stands is left out; one that a shape or line would cover moves beside the same ring
  // crossing (right or left of the axis, above or under the ring, slid outwards by up to a
  // quarter of the scale radius), where nothing of the cover nor another label is; with no
  // such place it is left out too.
  std::vector<PolarLabel> ScaleLabelsClearOf(CDC* dc, const PolarCover& cover) const;
  // The boxes the degree ring writes its labels in (measured in the small theme font).
  std::vector<RECT> DegreeRingBoxes(CDC* dc) const;
  std::vector<PolarLabel> AngleScaleLabels(CDC* dc, int radius, int step, const std::vector<RECT>& avoid) const;
  std::vector<PolarLabel> SegmentNumberLabels(CDC* dc, int radius, int step, const std::vector<RECT>& avoid) const;
  void DrawTitle(CDC* dc, const CString& text) const;
  void DrawAngleScale(CDC* dc, int radius, int step, const std::vector<RECT>& avoid) const;
  void DrawSegments(CDC* dc, int radius, int n);
  void DrawSegmentNumbers(CDC* dc, int radius, int step, const std::vector<RECT>& avoid) const;
  void DrawSegmentIcon(CDC* dc, int radius, int segment, EmfPicture* icon, int halfSize);
  void DrawIconAt(CDC* dc, int radius, double degrees, EmfPicture* icon, int halfSize);
  void DrawCircle(CDC* dc, int radius) const;
  void DrawCircleSmooth(CDC* dc, int radius, float width) const;
  void DrawArc(CDC* dc, int radius, double start, double end) const;
  void DrawSector(CDC* dc, int radius, double start, double end) const;
  void DrawRadialTick(CDC* dc, int radius, double degrees, int halfLength) const;
  void DrawCross(CDC* dc, int radius, double degrees, int halfSize) const;
  void DrawRimPointer(CDC* dc, int radius, int length, double degrees, RECT& out) const;
  void DrawRotationArrow(CDC* dc, int radius, int type) const;
  void DrawArrowArcAt(CDC* dc, int radius, float screenAngle, float sweep, bool headAtEnd) const;
  void DrawDirectionArrowTop(CDC* dc, bool headAtEnd) const;

  void DrawValueDot(Gdiplus::Graphics& target, double amplitude, double degrees) const;
  void DrawValueCloud(Gdiplus::Graphics& target, const std::vector<double>& amplitudes,
                      const std::vector<double>& degrees) const;
  void FillDotAt(Gdiplus::Graphics& target, const std::complex<double>& z, COLORREF colour, double opacity,
                 int halfSize) const;

  RECT LabelBox(CDC* dc, int radius, double degrees, const CString& text) const;
  RECT LabelBoxOnCircle(CDC* dc, int radius, double degrees, const CString& text) const;
  void DrawTextInside(CDC* dc, int radius, double degrees, const CString& text);
  void DrawTextOnCircle(CDC* dc, int radius, double degrees, const CString& text);
  void DrawTextOutside(CDC* dc, int radius, double degrees, const CString& text);

 private:
  // The box of the text's extent centred on the point at that radius and angle.
  RECT TextBoxAt(CDC* dc, double radius, double degrees, const CString& text) const;
  void DrawTextBox(CDC* dc, const RECT& box, const CString& text);
  // The value's point when the value is present and the scale usable.
  bool ValuePoint(double amplitude, double degrees, POINT& point) const;
  int HalfDiagonal(CDC* dc, const CString& text) const;
};

// Width a caller reserves for angle labels: the diagonal of "-360°" in the DC's font.
int MeasureAngleLabelWidth(CDC* dc);
// True when the rectangle overlaps one of the list by at least one pixel (shared edges
// do not overlap).
bool IntersectsAnyRect(const RECT& r, const std::vector<RECT>& list);
// Whether the straight line from a to b passes through the box, pixel by pixel as drawn.
bool LineMeetsRect(POINT a, POINT b, const RECT& box);
