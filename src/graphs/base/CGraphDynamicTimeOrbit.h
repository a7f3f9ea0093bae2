#pragma once
// The base of the time waveform and orbit graphs: besides the single cursor it has the
// periodic cursor (a period width, with harmonic marks) and the delta cursor (a band whose
// RMS and peak are shown). The Up and Down keys change the width.

#include "graphs/base/CGraphDynamic.h"

class CGraphDynamicTimeOrbit : public CGraphDynamic {
 public:
  static constexpr int kSingleCursor = 0;
  static constexpr int kPeriodicCursor = 1;
  static constexpr int kDeltaCursor = 2;

  bool CanCursorUp() override;
  bool CanCursorDown() override;
  void CursorUp(int steps) override;
  void CursorDown(int steps) override;
  void BuildView() override {}
  // Whether the periodic and delta kinds apply to the graph.
  virtual bool HasCursorModes() { return false; }

  // The cursor marks and the readout of the cursor kind; v the values the cursor runs over.
  void DrawCursorInfo(SignalWindow& window, const double* values, double totalRms, double totalPeak,
                      const CString& quantity);

 protected:
  int GetCursorKind() const;
};
