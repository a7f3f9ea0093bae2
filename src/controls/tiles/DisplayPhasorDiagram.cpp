/*
 * Draws three current phasors from one centre, each turned from the last by the measured angle
 * between them, with its label at the tip and the angle's value and arc near the centre. Angles
 * are in degrees and accumulate from the first phasor at 0. PaintPhasorDiagram changes the font,
 * text colour and background mode of the device context as it goes and restores them at the end.
 */
#include "controls/tiles/DisplayPhasorDiagram.h"

#include <algorithm>
#include <cmath>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/draw/GdiplusDrawing.h"
#include "controls/draw/TextPlacement.h"
#include "core/values/AngleMath.h"
#include "core/values/RectHelpers.h"
#include "platform/ui/Dc.h"

namespace {

constexpr int kArrowCap = 3;
constexpr int kLabelGap = 3;
constexpr double kArcInset = 10.0;  // the arc starts and ends this far from the phasors
constexpr int kCursorWord = 13;
constexpr int kGraphNotSelectedWord = 12;
constexpr const wchar_t* kSubscripts[] = {L"\u2081", L"\u2082", L"\u2083"};

// Keeps a missing angle out of the geometry: it counts as 0, so the next phasor falls on the same
// line, while AngleText shows a dash for it.
double Finite(double angle) { return std::isfinite(angle) ? angle : 0.0; }

CString AngleText(double angle, bool againstRotation) {
  if (!std::isfinite(angle)) return L"-";
  CString text;
  text.Format(L"%.1f", angle);
  return text + (againstRotation ? L"\u00B0\u1D2C\u1D3F" : L"\u00B0\u1D42\u1D3F");
}

POINT Offset(POINT centre, double radius, double angle) {
  const POINT d = PolarToPoint(radius, angle);
  return POINT{centre.x + d.x, centre.y + d.y};
}

// Draws the text beside the point, on the far side from the centre (the text lies
// outward, so the direction from it toward its point is the one toward the centre).
void PlaceLabel(CDC* dc, const CString& text, POINT point, POINT centre) {
  PlaceTextAtAngle(dc, text, point, AngleBetweenPoints(centre, point));
}

}  // namespace

DisplayPhasorDiagram::DisplayPhasorDiagram()
    : valueFont_(&GetTheme().Font(9)), labelFont_(&GetTheme().Font(3)) {}

void DisplayPhasorDiagram::SetPhaseColour(int index, COLORREF colour) {
  if (index >= 0 && index < kPhaseCount) colours_[static_cast<std::size_t>(index)] = colour;
}

void PaintPhasorDiagram(DisplayPhasorDiagram& tile, CDC* dc, double angle12, double angle23, double angle31,
                        bool againstRotation) {
  if (dc == nullptr) return;
  Theme& theme = GetTheme();
  tile.PaintFrame(dc);
  tile.ClipToInner(dc);
  CFont* previousFont = dc->SelectObject(tile.GetLabelFont());
  const int previousMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF previousColour = dc->GetTextColor();
  const CSize im = GetTextSizeInDC(dc, L"IM");
  // Used twice: as the border left free for the labels outside the tips, and as the radius of the
  // angle arcs around the centre.
  const int margin = std::max(im.cx, im.cy) + kLabelGap;

  CRect area = tile.GetInnerRect();
  area.DeflateRect(margin, margin);
  // In a tile smaller than its margins the deflated area turns inside out; the radius is then 0
  // instead of negative.
  const int side = std::max(0, std::min(area.Width(), area.Height()));
  const POINT centre = area.CenterPoint();
  const int radius = side / 2;

  const double angles[DisplayPhasorDiagram::kPhaseCount] = {angle12, angle23, angle31};
  // Angles of 118, 121 and 121 put the phasors at 0, 118 and 239. The third angle moves no phasor;
  // it only places its own value and arc.
  const double starts[DisplayPhasorDiagram::kPhaseCount] = {0.0, Finite(angle12), Finite(angle12) + Finite(angle23)};
  for (int i = 0; i < DisplayPhasorDiagram::kPhaseCount; ++i) {
    const COLORREF colour = tile.GetPhaseColour(i);
    const double start = starts[i];
    const double angle = Finite(angles[i]);
    DrawArrowLine(dc, colour, 1.0f, centre, Offset(centre, radius, start), kArrowCap, 0);

    dc->SelectObject(tile.GetLabelFont());
    dc->SetTextColor(colour);
    POINT label = Offset(centre, radius + kLabelGap, start);
    SnapPoints(label, tile.LabelPosition(i));
    PlaceLabel(dc, CString(L"I") + kSubscripts[i], label, centre);

    dc->SelectObject(tile.GetValueFont());
    dc->SetTextColor(theme.Colour(kCursorWord));
    // Half way between two phasors and just outside the arc: start 120 and angle 120 put the text
    // at 180.
    POINT value = Offset(centre, margin + kLabelGap, start + angle / 2.0);
    SnapPoints(value, tile.ValuePosition(i));
    PlaceLabel(dc, AngleText(angles[i], againstRotation), value, centre);

    // The inset is taken off both ends, so 120 degrees leave an arc of 100, and an angle of 20 or
    // less gets none.
    const double length = std::fabs(angle) - 2.0 * kArcInset;
    if (length > 0.0) {
      const int turn = RotationDirection(start, start + angle);
      const RECT box{centre.x - margin, centre.y - margin, centre.x + margin, centre.y + margin};
      // The arc helper counts clockwise, the diagram counter-clockwise.
      DrawArrowArc(dc, theme.Colour(kGraphNotSelectedWord), 1.0f, box, static_cast<float>(-(start + kArcInset * turn)),
                   static_cast<float>(-length * turn), kArrowCap, 0);
    }
  }
  dc->SetTextColor(previousColour);
  dc->SetBkMode(previousMode);
  dc->SelectObject(previousFont);
  // Needed because the context is shared: what is painted next would otherwise stay cut to this
  // tile's inner rectangle.
  Display::RemoveClip(dc);
}
