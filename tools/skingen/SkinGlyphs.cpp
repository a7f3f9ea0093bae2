/*
 * Turns fractional coordinates inside a pixel rectangle into small pictures, so the same drawing
 * scales with whatever box the caller passes. The local helpers map fractions to device points and
 * build curves, arcs, dots and bars from them; the picture functions only combine these shapes.
 * DrawModuleGlyph picks a picture through an index table, while DrawKeySymbol compares names and
 * reuses DrawArrow inside sub-boxes. Nothing is kept between calls, but drawing order matters
 * within a picture, since later shapes cover earlier ones.
 */
#include "SkinGlyphs.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "SkinCanvas.h"

namespace skingen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A point at a fraction of the box.
POINT At(const CRect& box, double fx, double fy) {
  // Rounds to the nearest pixel: with left 10 and width 48, fx 0.5 gives 34. Fractions are not
  // clamped, so values outside 0 to 1 land outside the box. Larger fy is lower on screen.
  return POINT{box.left + static_cast<LONG>(std::lround(fx * box.Width())),
               box.top + static_cast<LONG>(std::lround(fy * box.Height()))};
}

// Both corners go through At, so two parts naming the same fraction get the same pixel edge, as
// the two rectangles at 0.72 in Mcsa do.
CRect Part(const CRect& box, double l, double t, double r, double b) {
  const POINT a = At(box, l, t);
  const POINT c = At(box, r, b);
  return CRect(a.x, a.y, c.x, c.y);
}

// Integer division with a floor of 2: a width of 48 gives 2, and 66 is the first width that gives
// 3.
int Stroke(const CRect& box) { return std::max(2, box.Width() / 22); }

// A curve y = f(x) for x from 0 to 1, in box fractions.
template <class F>
void DrawCurve(CDC& dc, const CRect& box, double x0, double x1, F f, COLORREF colour, int width) {
  // Both ends are sampled, giving 49 points and 48 straight segments. Since f returns a fraction
  // from the top, a smaller result is drawn higher.
  std::vector<POINT> points;
  for (int i = 0; i <= 48; ++i) {
    const double x = x0 + (x1 - x0) * i / 48.0;
    points.push_back(At(box, x, f(x)));
  }
  DrawPolyline(dc, points.data(), static_cast<int>(points.size()), colour, width);
}

// Angles are in degrees, starting at the right and running counterclockwise on screen, because the
// sine is subtracted from a y that grows downward. Thus 0 to 180 is the upper half. The radius
// scales with width and height separately, so a box that isn't square gives an ellipse.
void DrawArc(CDC& dc, const CRect& box, double cx, double cy, double r, double from, double to, COLORREF colour,
             int width) {
  std::vector<POINT> points;
  for (int i = 0; i <= 32; ++i) {
    const double a = (from + (to - from) * i / 32.0) * kPi / 180.0;
    points.push_back(At(box, cx + r * std::cos(a), cy - r * std::sin(a)));
  }
  DrawPolyline(dc, points.data(), static_cast<int>(points.size()), colour, width);
}

void Ring(CDC& dc, const CRect& box, double cx, double cy, double r, COLORREF colour, int width) {
  DrawArc(dc, box, cx, cy, r, 0, 360, colour, width);
}

void Dot(CDC& dc, const CRect& box, double cx, double cy, double r, COLORREF colour) {
  FillEllipse(dc, Part(box, cx - r, cy - r, cx + r, cy + r), colour, colour, 0);
}

// The bars and their gaps fill 0.1 to 0.9 and stand on 0.85. Six bars with gap 0.04 are (0.8 -
// 0.2) / 6 = 0.1 wide each. The list must not be empty, as its size is the divisor.
void Bars(CDC& dc, const CRect& box, const std::vector<double>& heights, double gap, COLORREF colour) {
  const double width = (0.8 - gap * (heights.size() - 1)) / heights.size();
  for (std::size_t i = 0; i < heights.size(); ++i) {
    const double left = 0.1 + i * (width + gap);
    FillRoundRect(dc, Part(box, left, 0.85 - heights[i], left + width, 0.85), 1, colour, colour, 0);
  }
}

void Analyzer(CDC& dc, const CRect& box, COLORREF c, COLORREF a) {
  Bars(dc, box, {0.25, 0.6, 0.35, 0.7, 0.2, 0.45}, 0.04, c);
  DrawLine(dc, At(box, 0.08, 0.88).x, At(box, 0.08, 0.88).y, At(box, 0.92, 0.88).x, At(box, 0.92, 0.88).y, a,
           Stroke(box));
}

void Route(CDC& dc, const CRect& box, COLORREF c, COLORREF a) {
  const POINT path[] = {At(box, 0.15, 0.8), At(box, 0.4, 0.55), At(box, 0.3, 0.3), At(box, 0.7, 0.25),
                        At(box, 0.85, 0.6)};
  DrawPolyline(dc, path, 5, c, Stroke(box));
  // These repeat three of the five path points; moving one in the path means moving it here too.
  for (const auto& f : {std::pair{0.15, 0.8}, std::pair{0.3, 0.3}, std::pair{0.85, 0.6}}) Dot(dc, box, f.first, f.second, 0.08, a);
}

void Runup(CDC& dc, const CRect& box, COLORREF c, COLORREF a) {
  DrawLine(dc, At(box, 0.12, 0.1).x, At(box, 0.12, 0.1).y, At(box, 0.12, 0.88).x, At(box, 0.12, 0.88).y, a, Stroke(box));
  DrawLine(dc, At(box, 0.12, 0.88).x, At(box, 0.12, 0.88).y, At(box, 0.9, 0.88).x, At(box, 0.9, 0.88).y, a, Stroke(box));
  // The parabola starts at 0.85 and, because 0.73 squared is about 0.53, climbs to about 0.15 at
  // the right end.
  DrawCurve(dc, box, 0.15, 0.88, [](double x) { return 0.85 - 0.7 * (x - 0.15) * (x - 0.15) / 0.53; }, c,
            Stroke(box) + 1);
}

void Recorder(CDC& dc, const CRect& box, COLORREF c, COLORREF /*a*/) {
  // The slower sine shapes the swing of the faster one. The product stays within 1, so y stays
  // between 0.38 and 0.82, below the dot, which ends at 0.34.
  DrawCurve(dc, box, 0.08, 0.92, [](double x) { return 0.6 + 0.22 * std::sin(x * 26) * std::sin(x * 3.5); }, c,
            Stroke(box));
  Dot(dc, box, 0.78, 0.22, 0.12, RGB(220, 40, 40));
}

void Balancer(CDC& dc, const CRect& box, COLORREF c, COLORREF a) {
  Ring(dc, box, 0.5, 0.5, 0.36, c, Stroke(box) + 1);
  Dot(dc, box, 0.5, 0.5, 0.07, c);
  Dot(dc, box, 0.74, 0.28, 0.09, a);
}

void AdvBalancer(CDC& dc, const CRect& box, COLORREF c, COLORREF a) {
  DrawLine(dc, At(box, 0.05, 0.5).x, At(box, 0.05, 0.5).y, At(box, 0.95, 0.5).x, At(box, 0.95, 0.5).y, c, Stroke(box));
  FillRoundRect(dc, Part(box, 0.22, 0.15, 0.34, 0.85), 2, c, c, 0);
  FillRoundRect(dc, Part(box, 0.66, 0.15, 0.78, 0.85), 2, c, c, 0);
  Dot(dc, box, 0.28, 0.2, 0.07, a);
  Dot(dc, box, 0.72, 0.8, 0.07, a);
}

void Kovan(CDC& dc, const CRect& box, COLORREF c, COLORREF a) {
  DrawArc(dc, box, 0.5, 0.7, 0.4, 0, 180, c, Stroke(box) + 1);
  DrawLine(dc, At(box, 0.5, 0.7).x, At(box, 0.5, 0.7).y, At(box, 0.75, 0.42).x, At(box, 0.75, 0.42).y, a,
           Stroke(box) + 1);
  Dot(dc, box, 0.5, 0.7, 0.07, c);
}

void Stethoscope(CDC& dc, const CRect& box, COLORREF c, COLORREF a) {
  DrawArc(dc, box, 0.4, 0.3, 0.22, 180, 360, c, Stroke(box));
  DrawCurve(dc, box, 0.4, 0.72, [](double x) { return 0.52 + 0.25 * std::sin((x - 0.4) * 4.9); }, c, Stroke(box));
  Dot(dc, box, 0.76, 0.6, 0.11, a);
}

void Gliss(CDC& dc, const CRect& box, COLORREF c, COLORREF /*a*/) {
  const POINT top[] = {At(box, 0.5, 0.1), At(box, 0.26, 0.58), At(box, 0.74, 0.58)};
  FillPolygon(dc, top, 3, c);
  // At y 0.58 the circle is about 0.242 wide on each side, just over the triangle's 0.24, so it
  // hides the base corners and the outline becomes a drop.
  Dot(dc, box, 0.5, 0.62, 0.245, c);
}

void Octave(CDC& dc, const CRect& box, COLORREF c, COLORREF /*a*/) {
  Bars(dc, box, {0.2, 0.32, 0.45, 0.6, 0.7, 0.5, 0.3}, 0.03, c);
}

void BumpTest(CDC& dc, const CRect& box, COLORREF c, COLORREF a) {
  DrawLine(dc, At(box, 0.15, 0.1).x, At(box, 0.15, 0.1).y, At(box, 0.15, 0.5).x, At(box, 0.15, 0.5).y, a,
           Stroke(box) + 1);
  // The cosine starts at 1, putting the first point at 0.12; the exponential then shrinks the
  // swing around 0.5 to under 0.02 at the right end.
  DrawCurve(dc, box, 0.15, 0.92, [](double x) { return 0.5 - 0.38 * std::exp(-(x - 0.15) * 4) * std::cos((x - 0.15) * 30); },
            c, Stroke(box));
}

void Zep(CDC& dc, const CRect& box, COLORREF c, COLORREF a) {
  Ring(dc, box, 0.5, 0.5, 0.38, c, Stroke(box));
  Ring(dc, box, 0.5, 0.5, 0.2, c, Stroke(box));
  DrawLine(dc, At(box, 0.5, 0.5).x, At(box, 0.5, 0.5).y, At(box, 0.82, 0.3).x, At(box, 0.82, 0.3).y, a, Stroke(box) + 1);
}

void Ultrasound(CDC& dc, const CRect& box, COLORREF c, COLORREF a) {
  Dot(dc, box, 0.2, 0.5, 0.09, a);
  for (const double r : {0.22, 0.42, 0.62}) DrawArc(dc, box, 0.2, 0.5, r, -45, 45, c, Stroke(box));
}

void Thermo(CDC& dc, const CRect& box, COLORREF c, COLORREF /*a*/) {
  FillRoundRect(dc, Part(box, 0.41, 0.08, 0.59, 0.7), 6, RGB(255, 255, 255), c, Stroke(box));
  // Covers the tube's lower end; the column drawn next reaches into it, so the two join without a
  // gap.
  Dot(dc, box, 0.5, 0.74, 0.16, RGB(220, 40, 40));
  FillRoundRect(dc, Part(box, 0.46, 0.35, 0.54, 0.7), 2, RGB(220, 40, 40), RGB(220, 40, 40), 0);
}

void Camera(CDC& dc, const CRect& box, COLORREF c, COLORREF a) {
  FillRoundRect(dc, Part(box, 0.3, 0.18, 0.55, 0.3), 2, c, c, 0);
  FillRoundRect(dc, Part(box, 0.1, 0.28, 0.9, 0.82), 6, c, c, 0);
  Dot(dc, box, 0.5, 0.55, 0.19, RGB(255, 255, 255));
  Dot(dc, box, 0.5, 0.55, 0.12, a);
}

void Galery(CDC& dc, const CRect& box, COLORREF c, COLORREF a) {
  // The first corner is repeated at the end to close the outline.
  const POINT frame[] = {At(box, 0.1, 0.15), At(box, 0.9, 0.15), At(box, 0.9, 0.85), At(box, 0.1, 0.85),
                         At(box, 0.1, 0.15)};
  DrawPolyline(dc, frame, 5, c, Stroke(box));
  const POINT hills[] = {At(box, 0.15, 0.8), At(box, 0.4, 0.45), At(box, 0.55, 0.62), At(box, 0.68, 0.5),
                         At(box, 0.85, 0.8)};
  FillPolygon(dc, hills, 5, c);
  Dot(dc, box, 0.72, 0.3, 0.07, a);
}

void Mcsa(CDC& dc, const CRect& box, COLORREF c, COLORREF a) {
  FillRoundRect(dc, Part(box, 0.15, 0.45, 0.72, 0.88), 4, c, c, 0);
  FillRoundRect(dc, Part(box, 0.72, 0.6, 0.9, 0.72), 1, c, c, 0);
  DrawCurve(dc, box, 0.1, 0.9, [](double x) { return 0.22 + 0.12 * std::sin(x * 4 * kPi); }, a, Stroke(box));
}

void WavAnimation(CDC& dc, const CRect& box, COLORREF c, COLORREF a) {
  DrawCurve(dc, box, 0.08, 0.8, [](double x) { return 0.5 + 0.3 * std::sin((x - 0.08) * 2.5 * kPi); }, c,
            Stroke(box) + 1);
  const POINT head[] = {At(box, 0.8, 0.35), At(box, 0.95, 0.5), At(box, 0.8, 0.65)};
  FillPolygon(dc, head, 3, a);
}

}  // namespace

void DrawModuleGlyph(CDC& dc, int module, const CRect& box, COLORREF colour, COLORREF accent) {
  using Glyph = void (*)(CDC&, const CRect&, COLORREF, COLORREF);
  // The position in this table is the module number, so its order must match Skin::kModuleNames;
  // inserting an entry shifts all later ones.
  static const Glyph glyphs[] = {Analyzer, Route,  Runup,  Recorder,   Balancer, AdvBalancer,
                                 Kovan,    Stethoscope, Gliss, Octave, BumpTest, Zep,
                                 Ultrasound, Thermo, Camera, Galery,  Mcsa,     WavAnimation};
  // A negative or too large index draws nothing.
  if (module >= 0 && module < static_cast<int>(std::size(glyphs))) glyphs[module](dc, box, colour, accent);
}

void DrawArrow(CDC& dc, const CRect& box, char direction, COLORREF colour) {
  POINT head[3];
  switch (direction) {
    case 'U': head[0] = At(box, 0.5, 0.2); head[1] = At(box, 0.85, 0.75); head[2] = At(box, 0.15, 0.75); break;
    case 'D': head[0] = At(box, 0.5, 0.8); head[1] = At(box, 0.15, 0.25); head[2] = At(box, 0.85, 0.25); break;
    case 'L': head[0] = At(box, 0.2, 0.5); head[1] = At(box, 0.75, 0.15); head[2] = At(box, 0.75, 0.85); break;
    // Any character other than 'U', 'D' or 'L', lowercase ones included, points right.
    default: head[0] = At(box, 0.8, 0.5); head[1] = At(box, 0.25, 0.85); head[2] = At(box, 0.25, 0.15); break;
  }
  FillPolygon(dc, head, 3, colour);
}

// Names must match exactly, including case, and symbol must not be null because it goes to strcmp.
// An unknown name draws nothing.
void DrawKeySymbol(CDC& dc, const CRect& box, const char* symbol, COLORREF colour, COLORREF accent) {
  const int w = Stroke(box) + 1;
  if (std::strcmp(symbol, "return") == 0) {
    const POINT bend[] = {At(box, 0.8, 0.2), At(box, 0.8, 0.6), At(box, 0.3, 0.6)};
    DrawPolyline(dc, bend, 3, colour, w);
    // The head's base falls at 0.1 + 0.75 * 0.3 = 0.325 and its middle at 0.6, so the line ending
    // at 0.3 runs slightly into it.
    DrawArrow(dc, Part(box, 0.1, 0.4, 0.4, 0.8), 'L', colour);
  } else if (std::strcmp(symbol, "backspace") == 0) {
    DrawLine(dc, At(box, 0.35, 0.5).x, At(box, 0.35, 0.5).y, At(box, 0.88, 0.5).x, At(box, 0.88, 0.5).y, colour, w);
    DrawArrow(dc, Part(box, 0.08, 0.3, 0.45, 0.7), 'L', colour);
  } else if (std::strcmp(symbol, "tab") == 0) {
    DrawLine(dc, At(box, 0.1, 0.5).x, At(box, 0.1, 0.5).y, At(box, 0.65, 0.5).x, At(box, 0.65, 0.5).y, colour, w);
    DrawArrow(dc, Part(box, 0.5, 0.3, 0.85, 0.7), 'R', colour);
    DrawLine(dc, At(box, 0.88, 0.25).x, At(box, 0.88, 0.25).y, At(box, 0.88, 0.75).x, At(box, 0.88, 0.75).y, colour, w);
  } else if (std::strcmp(symbol, "home") == 0) {
    const POINT roof[] = {At(box, 0.5, 0.12), At(box, 0.9, 0.5), At(box, 0.1, 0.5)};
    FillPolygon(dc, roof, 3, colour);
    FillRoundRect(dc, Part(box, 0.22, 0.48, 0.78, 0.88), 1, colour, colour, 0);
  } else if (std::strcmp(symbol, "escape") == 0) {
    DrawCentredText(dc, box, L"Esc", std::max(8, box.Height() * 2 / 5), colour, true);
  } else if (std::strcmp(symbol, "start") == 0) {
    DrawArrow(dc, Part(box, 0.25, 0.15, 0.85, 0.85), 'R', accent);
  } else if (std::strcmp(symbol, "stop") == 0) {
    FillRoundRect(dc, Part(box, 0.27, 0.27, 0.73, 0.73), 2, accent, accent, 0);
  } else if (std::strcmp(symbol, "poweroff") == 0) {
    // Sweeps 300 degrees through the bottom, leaving a 60 degree gap at the top for the line. The
    // end is 420 rather than 60, which would sweep back across the top instead.
    DrawArc(dc, box, 0.5, 0.55, 0.28, 120, 420, accent, w + 1);
    DrawLine(dc, At(box, 0.5, 0.12).x, At(box, 0.5, 0.12).y, At(box, 0.5, 0.5).x, At(box, 0.5, 0.5).y, accent, w + 1);
  }
}

}  // namespace skingen
