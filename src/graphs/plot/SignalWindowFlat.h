#pragma once
// The colour map: one row of coloured cells per trace (the ordinate is the trace axis),
// the colour of a cell its level in dB below a reference, and a colour scale with its
// own axis left of the ordinate's texts.

#include <vector>

#include "graphs/plot/PlotTrace.h"
#include "graphs/plot/SignalWindow2D.h"

class SignalWindowFlat : public SignalWindow2D {
 public:
  SignalWindowFlat();

  int GetLeftMargin() override;
  Axe& GetColourAxis() { return colourAxis_; }
  int GetColourScaleWidth() const { return colourScaleWidth_; }

  void SetTraceLocator(const PlotTraceList* traces, int first, int last);
  void DrawColourMap(CDC* dc, const PlotTraceList& traces, std::span<const double> traceValues, double reference,
                     double dynamicRange, int first, int last);
  void FillCell(CDC* dc, int x1, int x2, int y1, int y2, int colourIndex);
  // The colour index of a value: 0 at the bottom of the range, 256 at the reference;
  // values not above 0 give 0.
  static int ColourIndexOf(double value, double slope, double offset, double reference);

 private:
  void DrawColourRows(CDC* dc, const PlotTraceList& traces, std::span<const double> traceValues, double slope,
                      double offset, double reference, int first, int last);
  void DrawColourScale(CDC* dc, double dynamicRange);

  int colourScaleWidth_ = 0;
  Axe colourAxis_;
  std::vector<int> columns_;  // pixel column per index of the last draw (grown, never shrunk)
};
