#pragma once
// A page's spectrum given values and touched: a tap must set the graph's cursor on the
// frequency under the finger and leave the keyboard focus where it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "buffers/signals/DataBufferSpec.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/records/TrendView.h"
#include "graphs/plot/SignalWindow.h"
#include "graphs/spectrum/CGraphSpectrum.h"
#include "platform/ui/UiHarness.h"

namespace pm::test {

// Fills every line of the spectrum with the value at its frequency and tells its readers.
inline void FillSpectrum(m7100::DataBufferSpec& spectrum, const std::function<double(double hertz)>& valueAt) {
  const int lines = spectrum.GetMeasDef().GetValueCount();
  ASSERT_GT(lines, 0);
  const double step = spectrum.GetMeasDef().GetAbscissaStep();
  spectrum.Lock();
  spectrum.Allocate(lines);
  for (int i = 0; i < lines; ++i) spectrum.GetArrayA()[i] = valueAt(i * step);
  MeasHeader header;
  header.valueCount = static_cast<std::uint32_t>(lines);
  header.averages = 1;
  spectrum.NewData(header, true, false);
  spectrum.Unlock();
}

// A gentle slope over the lines.
inline void FillSpectrumSlope(m7100::DataBufferSpec& spectrum) {
  const double step = spectrum.GetMeasDef().GetAbscissaStep();
  FillSpectrum(spectrum, [step](double hertz) { return 0.1 + 0.001 * hertz / step; });
}

inline void ExpectATapSetsTheCursorAndKeepsTheKeys(pm::UiHarness& ui, CGraphSpectrum& graph) {
  int moved = 0;
  graph.AddCursorListener([&moved](CGraph*) { ++moved; });
  CRect area;
  graph.GetWindowRect(&area);
  const HWND focus = ::GetFocus();
  ui.Tap(area.CenterPoint());
  ui.RunUntilIdle();
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(::GetFocus(), focus) << "the tap leaves the keys where they were";
}

// Taps the shown spectrum at each frequency, high in the plot, in its middle, near its foot
// and on the frequency labels under it: the cursor reads the tapped frequency, to one line or
// one pixel's worth, whatever peaks stand beside the tapped column.
inline void ExpectTapsReadTheTappedFrequencies(pm::UiHarness& ui, CGraphSpectrum& graph, m7100::DataBuffer& buffer,
                                               std::initializer_list<double> frequencies) {
  const TrendView& view = buffer.GetView();
  const double start = view.GetAxisStart();
  const double step = view.GetAxisStep();
  ASSERT_GT(step, 0.0);
  const SignalWindow& pane = graph.GetAmplitudePane();
  const RECT plot = pane.GetPlotRect();
  ASSERT_GT(plot.right, plot.left);
  const double shown = (view.GetLastShown() - view.GetFirstShown()) * step;
  const double tolerance = std::max(step, shown / (plot.right - plot.left)) + 1e-9;
  const int heights[] = {static_cast<int>(plot.top) + 4, static_cast<int>(plot.top + plot.bottom) / 2,
                         static_cast<int>(plot.bottom) - 4, static_cast<int>(plot.bottom) + 8};
  for (const double hertz : frequencies) {
    const int x = SignalWindow::PixelOn(*pane.GetAbscissa(), (hertz - start) / step);
    for (const int y : heights) {
      buffer.GetView().SetCursor(0);
      ui.AdvanceClock(1000);  // no double click
      CPoint tap(x, y);
      graph.ClientToScreen(&tap);
      ui.Tap(tap);
      ui.RunUntilIdle();
      EXPECT_NEAR(start + step * view.GetCursor(), hertz, tolerance)
          << "tap at " << hertz << " Hz, " << y - plot.top << " px below the plot's top";
    }
  }
}

}  // namespace pm::test
