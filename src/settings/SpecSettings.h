#pragma once
// The spectrum-evaluation settings of the whole program ([SPEC SETTINGS] of the
// settings file). One instance exists (GetSpecSettings); changed on the user-interface
// thread, read by every thread.

#include <cstdint>

struct MeasEvalSettings;

struct SpecSettings {
  // "detect": the detection of amplitudes whose own detection code is 0 (1 zero-to-peak,
  // 2 peak-to-peak, 3 RMS).
  std::int32_t detect = 3;
  // "metric x", "metric y": axis scale codes 0..2.
  std::int32_t metricX = 0;
  std::int32_t metricY = 0;
  // "use peak list": the peak list is shown beside spectra.
  bool usePeakList = false;
  // "graph lines": the line style code 0..1.
  std::int32_t graphLines = 0;

  // Copies the settings into a measurement's evaluation block: the detector into the
  // amplitude mode (capped at 3 with `limit`), the axis scales into the X and Y axis
  // types and the peak-list flag into the peaks-list byte. The block has no field of
  // its own for the graph lines, so they stay global.
  void ApplyTo(MeasEvalSettings& eval, bool limit) const;
};

SpecSettings& GetSpecSettings();

// A detection mode of 1 to 3 as it is; else the stored one when that is 1 to 3; else 3.
int PickValidMode(int stored, int mode);
