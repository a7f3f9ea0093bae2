#pragma once
// Anti-aliased shapes for the custom-drawn windows. Each call makes its own graphics
// object (high-quality smoothing), pen or brush on the device context, draws once and
// frees them: nothing is kept between calls. Colours come as COLORREF (0x00BBGGRR);
// arrow heads are filled caps `size` pen widths long and wide (0: none).

#include "platform/base/WinTypes.h"
#include "platform/ui/Gdiplus.h"

class CDC;
class CPen;
class CBrush;

// The ARGB of the colour with the given alpha.
Gdiplus::ARGB MakeArgb(COLORREF colour, BYTE alpha);
// (x, y, width, height) of the rectangle.
Gdiplus::Rect RectToGdiplusRect(const RECT& rect);

// Angles in degrees clockwise from the x axis, as the arcs of GDI+.
void DrawArcGdiplus(CDC* dc, COLORREF colour, float width, const RECT& box, float startAngle, float sweepAngle);
void DrawArrowArc(CDC* dc, COLORREF colour, float width, const RECT& box, float startAngle, float sweepAngle,
                  int endCapSize, int startCapSize);
void DrawArrowLine(CDC* dc, COLORREF colour, float width, POINT from, POINT to, int endCapSize, int startCapSize);
void DrawLineGdiplus(CDC* dc, COLORREF colour, BYTE alpha, float width, POINT from, POINT to);
// Dashes and gaps of 4 pen widths.
void DrawDashedLine(CDC* dc, COLORREF colour, BYTE alpha, float width, POINT from, POINT to);
void DrawLineWithPen(CDC* dc, const Gdiplus::Pen& pen, POINT from, POINT to);
void DrawCircleOutline(CDC* dc, COLORREF colour, float width, POINT centre, int radius, bool dashed);
void DrawCircleGdiplus(CDC* dc, COLORREF colour, const RECT& box);
void FillCircleGdiplus(CDC* dc, COLORREF colour, BYTE alpha, const RECT& box);
// A V in the DC's text colour.
void DrawCheckMark(CDC* dc, const RECT& rect);
// A rounded rectangle outline; nothing without a DC. Radius 0 draws a plain rectangle; a
// radius above half the shorter side is taken as that half.
void DrawRoundRect(CDC* dc, const RECT& rect, COLORREF colour, int radius, int width);

// The colour of the pen selected into the DC, and of a given pen.
COLORREF GetPenColor(CDC* dc);
COLORREF GetPenColorOf(CPen* pen);
// Fills the DC's clip box with the brush, keeping the selected brush.
void FillClipBox(CDC* dc, CBrush* brush);
