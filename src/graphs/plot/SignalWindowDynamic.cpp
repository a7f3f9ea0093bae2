/*
 * Keeps the abscissa and ordinate in step with the plot rectangle and passes zooms and drags on to
 * them. The layout comes first, because the axis spans and the pointer areas for zooming are taken
 * from the rectangles it leaves.
 */
#include "graphs/plot/SignalWindowDynamic.h"

#include <cstdlib>

#include "platform/ui/Dc.h"
#include "settings/InstrumentGlobals.h"

SignalWindowDynamic::~SignalWindowDynamic() = default;

void SignalWindowDynamic::ZoomAt(int x, int y, double factor, bool zoomX, bool zoomY) {
  if (!zoomBoth_) {
    // Over the ordinate's texts only the ordinate zooms, in the lowest tenth of the pane
    // (over the abscissa's texts) only the abscissa.
    if (x < plotRect_.left) {
      if (zoomY) ordinate_.ZoomAtPixel(y, factor);
      return;
    }
    // In a pane from 0 to 400 this is y above 360. The left strip is tested earlier, so the corner
    // belongs to the ordinate.
    if (y > paneRect_.bottom - (paneRect_.bottom - paneRect_.top) / 10) {
      if (zoomX) abscissa_.ZoomAtPixel(x, factor);
      return;
    }
  }
  if (zoomX) abscissa_.ZoomAtPixel(x, factor);
  if (zoomY) ordinate_.ZoomAtPixel(y, factor);
}

void SignalWindowDynamic::DragTo(int startX, int startY, int currentX, int currentY) {
  abscissa_.DragBy(startX, currentX);
  ordinate_.DragBy(startY, currentY);
}

void SignalWindowDynamic::BeginDrag() {
  abscissa_.BeginDrag();
  ordinate_.BeginDrag();
}

void SignalWindowDynamic::SetPlotRect(const RECT& rect, int textLines, bool withAxes) {
  Layout(rect, textLines, withAxes);
  abscissa_.SetPixelSpan(plotRect_.left, plotRect_.right);
  // Bottom comes first so that larger values lie higher on the screen.
  ordinate_.SetPixelSpan(plotRect_.bottom, plotRect_.top);
}

void SignalWindowDynamic::SetPlotRectEqualScale(const RECT& rect, int textLines, bool withAxes) {
  zoomBoth_ = true;
  // The qualified call bypasses overrides, so a derived window's own SetPlotRect does not run
  // here.
  SignalWindowDynamic::SetPlotRect(rect, textLines, withAxes);
  // Absolute lengths are needed because the ordinate's span runs upwards and is negative.
  const int x = std::abs(abscissa_.GetPixelEnd() - abscissa_.GetPixelStart());
  const int y = std::abs(ordinate_.GetPixelEnd() - ordinate_.GetPixelStart());
  double fx = 1.0, fy = 1.0;
  // A plot without width or height has no scale to match.
  if (x > 0 && y > 0) {
    if (x >= y) {
      // The longer axis gets the larger factor: 600 by 300 pixels gives fx 2 and fy 1.
      fx = static_cast<double>(x) / y;
    } else {
      fy = static_cast<double>(y) / x;
    }
  }
  abscissa_.SetMarginFactor(fx);
  ordinate_.SetMarginFactor(fy);
}

void SignalWindowDynamic::UnclipAndResetOffsets(CDC* dc) {
  // A null region removes the clipping entirely.
  dc->SelectClipRgn(nullptr);
  abscissa_.SetPixelOrigin(0);
  ordinate_.SetPixelOrigin(0);
}

void SignalWindowDynamic::SetPhaseOrdinate() {
  // Only setting 1 selects 0 to 360; any other value gives -180 to 180.
  const bool zeroTo360 = GetInstrumentGlobals().phaseRange == 1;
  ordinate_.SetTickStyle(1);
  ordinate_.SetPhaseWrap(zeroTo360);
  ordinate_.SetRangeMode(2);
  if (zeroTo360) {
    ordinate_.SetFixedRange(0, 360);
  } else {
    ordinate_.SetFixedRange(-180, 180);
  }
}
