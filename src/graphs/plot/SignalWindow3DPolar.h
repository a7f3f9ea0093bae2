#pragma once
// The 3-D window of order analysis: vectors of amplitude and phase in depth layers, with
// a polar grid per layer. Both axes keep one data unit equally long.

#include "graphs/plot/SignalWindow3D.h"

class SignalWindow3DPolar : public SignalWindow3D {
 public:
  SignalWindow3DPolar();

  void SetPlotRect(const RECT& rect, int textLines, bool withAxes) override;
  void DrawVector(CDC* dc, CPen* pen, double x, double y, double depth);
  void DrawPolarGrid(CDC* dc, double depth);
};
