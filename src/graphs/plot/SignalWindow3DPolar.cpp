/*
 * Draws vectors and polar grids in the depth layers of the oblique view. SetPlotRect first
 * balances the margins of the two axes, so that circles of the grid fit the data on both. The
 * drawing methods then move the axes into the layer of their depth and leave them there.
 */
#include "graphs/plot/SignalWindow3DPolar.h"

#include <cstdlib>

#include "controls/Theme.h"
#include "core/values/ValueFunctions.h"
#include "graphs/axes/AxeTextMeasure.h"
#include "platform/ui/Dc.h"

SignalWindow3DPolar::SignalWindow3DPolar() { zoomBoth_ = true; }

void SignalWindow3DPolar::SetPlotRect(const RECT& rect, int textLines, bool withAxes) {
  SignalWindow3D::SetPlotRect(rect, textLines, withAxes);
  const int x = std::abs(abscissa_.GetPixelEnd() - abscissa_.GetPixelStart());
  const int y = std::abs(ordinate_.GetPixelEnd() - ordinate_.GetPixelStart());
  // Also keeps the divisions below from dividing by zero.
  if (x <= 0 || y <= 0) return;
  // The axis with the longer span gets the ratio as its margin factor: 400 by 200 pixels give the
  // abscissa 2.0.
  if (x < y) {
    ordinate_.SetMarginFactor(static_cast<double>(y) / x);
  } else {
    abscissa_.SetMarginFactor(static_cast<double>(x) / y);
  }
}

void SignalWindow3DPolar::DrawVector(CDC* dc, CPen* pen, double x, double y, double depth) {
  // Tested before SetDepth, so an undefined vector does not move the axes.
  if (m7100::IsUndefined(x) || m7100::IsUndefined(y)) return;
  SetDepth(depth);
  POINT origin, tip;
  if (!MapPointInLayer(0.0, 0.0, origin) || !MapPointInLayer(x, y, tip)) return;
  CPen* old = dc->SelectObject(pen);
  dc->MoveTo(origin);
  dc->LineTo(tip);
  dc->SelectObject(old);
}

void SignalWindow3DPolar::DrawPolarGrid(CDC* dc, double depth) {
  SetDepthPixel(0);
  // Zero is measured in the front plane because the label pixels do not contain the layer's shift.
  // Taken in the layer, the radii would be wrong by that shift.
  const int z0 = PixelOn(abscissa_, 0.0);
  SetDepth(depth);
  POINT centre;
  if (!MapPointInLayer(0.0, 0.0, centre)) return;
  Theme& theme = GetTheme();
  CPen* pen = dc->SelectObject(&theme.graphPens[5]);
  // A filled ellipse would cover the smaller circles and the curves.
  CGdiObject* brush = dc->SelectStockObject(HOLLOW_BRUSH);
  CFont* font = dc->SelectObject(&theme.Font(Theme::kAxisFont));
  const int mode = dc->SetBkMode(TRANSPARENT);
  const int ox = abscissa_.GetPixelOrigin(), oy = ordinate_.GetPixelOrigin();
  dc->MoveTo(centre.x, frontPlane_.top + oy);
  dc->LineTo(centre.x, frontPlane_.bottom + oy);
  dc->MoveTo(frontPlane_.left + ox, centre.y);
  dc->LineTo(frontPlane_.right + ox, centre.y);
  // Lays out the labels that the loop reads, so it has to run with the axis font already selected.
  abscissa_.Draw(DcTextMeasure(dc));
  for (const AxeLabel& label : abscissa_.GetLabels().GetLabels()) {
    // With zero at pixel 200 a label at 260 gives a radius of 60. Labels at or left of zero give
    // no circle.
    const int r = label.pixel - z0;
    if (r > 0) dc->Ellipse(centre.x - r, centre.y - r, centre.x + r, centre.y + r);
  }
  dc->SetBkMode(mode);
  dc->SelectObject(font);
  dc->SelectObject(brush);
  dc->SelectObject(pen);
}
