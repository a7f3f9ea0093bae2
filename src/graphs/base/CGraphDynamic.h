#pragma once
// The base of every graph of an indexed series (time waveforms, spectra, orbits, frequency
// responses, octaves, cepstra, densities): the abscissa is a window over the indexes of the
// buffer, the cursor is an index, and both live in the buffer's index window, so that
// every graph of one buffer shares one cursor and one shown range. The header texts keep
// the window fitted to the record length of the definition.

#include "graphs/base/CGraph.h"

class SignalWindow;
namespace m7100 {
struct WindowSetting;
}

class CGraphDynamic : public CGraph {
 public:
  bool CanCursorRight() override;
  bool CanCursorLeft() override;
  bool CanZoomInX() override;
  bool CanZoomOutX() override;
  bool CanPanXBack() override;
  bool CanPanXForward() override;
  void BuildHeaderTexts() override;

  // Fits the index window again when the record length of the definition changed.
  void SyncIndexWindow();
  // The time scale of the window's abscissa: ms up to 5 s blocks, else s, none without.
  void SetTimeAxisScale(SignalWindow& window);
  void SetAxisScaleFor(SignalWindow& window, double step, CString& unitText);
  // The outline of the analysis time window (transient or exponential) on a time plot.
  void DrawTimeWindowMark(SignalWindow& window, const m7100::WindowSetting* setting, int endIndex);
};

// Doubles the range [first, last] about the centre and fits it into [lowest, highest].
void ZoomOutIndexRange(int& first, int& last, int centre, int lowest, int highest);
