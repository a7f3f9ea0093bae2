#pragma once
// The base of every plot window with axes: an abscissa and an ordinate, wheel zoom about
// the pointer (over the ordinate's texts only the ordinate, in the lowest tenth of the
// pane only the abscissa, unless the window zooms both always) and drags of both axes.

#include "graphs/axes/Axe.h"
#include "graphs/plot/SignalWindow.h"

class SignalWindowDynamic : public SignalWindow {
 public:
  SignalWindowDynamic() = default;
  ~SignalWindowDynamic() override;

  void ZoomAt(int x, int y, double factor, bool zoomX, bool zoomY) override;
  void DragTo(int startX, int startY, int currentX, int currentY) override;
  void BeginDrag() override;
  Axe* GetAbscissa() override { return &abscissa_; }
  Axe* GetOrdinate() override { return &ordinate_; }

  // Layout, then the abscissa spans plot left .. right and the ordinate plot bottom .. top.
  virtual void SetPlotRect(const RECT& rect, int textLines, bool withAxes);
  // The same with margin factors that make one data unit equally long on both axes.
  void SetPlotRectEqualScale(const RECT& rect, int textLines, bool withAxes);
  void UnclipAndResetOffsets(CDC* dc);
  // The ordinate for phase angles in the configured phase range.
  void SetPhaseOrdinate();

 protected:
  Axe abscissa_;
  Axe ordinate_;
};
