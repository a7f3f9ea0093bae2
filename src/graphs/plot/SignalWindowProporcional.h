#pragma once
// The plot window of spectra, time waveforms and octave bands: lines, stems and plain
// bars over an index abscissa, or octave bars that each span [i, i + 1) of it, with the
// band texts of the octave axis.

#include <map>
#include <vector>

#include "graphs/axes/AxeLabel.h"
#include "graphs/plot/SignalWindow2D.h"

class SignalWindowProporcional : public SignalWindow2D {
 public:
  SignalWindowProporcional();

  void SetAbscissaRange(int first, int last, bool wholeRange) override;
  int GetBarFlag() const { return barFlag_; }

  void DrawOctaveBars(CDC* dc, std::span<const double> values, int first, int last);
  void DrawOctaveBarsFromMap(CDC* dc, const std::map<int, double>& bands, int first, int last, bool ascending);
  void DrawBandRect(CDC* dc, const RECT& rect, double value);
  void DrawSelectedBand(CDC* dc, int band, double value, int rightEnd);
  void DrawLevelSegment(CDC* dc, int x1, int x2, double value);
  void DrawLevelAndBandLines(CDC* dc, int x, double value, int rightEnd);
  double GetBarWidth() const;
  void BuildOctaveLabels(std::vector<AxeLabel>& labels, CDC* dc, std::span<const double> centres, int count,
                         int first, int last, int style);
  void DrawOctaveAxis(CDC* dc, const std::vector<AxeLabel>& labels, int rightEnd, int extraX1,
                      const CString& extraText1, int extraX2, const CString& extraText2);

 protected:
  void SetBarFlag(int on) override { barFlag_ = on; }

 private:
  // The bar from the value's pixel down to one below the ordinate's start.
  void BarAt(CDC* dc, int left, int right, double value, int minHeight);
  // One pass of the band texts at step g; false when two texts would overlap.
  bool PlaceOctaveLabels(std::vector<AxeLabel>& labels, CDC* dc, std::span<const double> centres, int count,
                         int first, int last, int style, int step);

  int barFlag_ = 0;
};
