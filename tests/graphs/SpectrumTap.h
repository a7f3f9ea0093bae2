#pragma once
// A page's spectrum given values and touched in its middle: the tap must set the graph's
// cursor and leave the keyboard focus where it was.

#include <gtest/gtest.h>

#include <cstdint>

#include "buffers/signals/DataBufferSpec.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "graphs/spectrum/CGraphSpectrum.h"
#include "platform/ui/UiHarness.h"

namespace pm::test {

// Fills every line of the spectrum with a gentle slope and tells its readers.
inline void FillSpectrumSlope(m7100::DataBufferSpec& spectrum) {
  const int lines = spectrum.GetMeasDef().GetValueCount();
  ASSERT_GT(lines, 0);
  spectrum.Lock();
  spectrum.Allocate(lines);
  for (int i = 0; i < lines; ++i) spectrum.GetArrayA()[i] = 0.1 + 0.001 * i;
  MeasHeader header;
  header.valueCount = static_cast<std::uint32_t>(lines);
  header.averages = 1;
  spectrum.NewData(header, true, false);
  spectrum.Unlock();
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

}  // namespace pm::test
