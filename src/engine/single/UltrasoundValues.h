#pragma once
// What the ultrasound chain hands its page: the band's peak, RMS and crest factor of the last averaging
// period, the first channel's flags, the scale into the sensor's unit, and the band-passed signal and the
// audible (mixed-down) signal, each handed over in stretches of 65536 samples.

#include <vector>

#include "platform/base/WinTypes.h"

struct UltrasoundValues {
  double peak = 0.0;
  double rms = 0.0;
  double crest = 0.0;  // 0 for a silent period
  BYTE overload = 0;
  BYTE icpError = 0;
  double scale = 0.001;
  std::vector<double> signal;
  std::vector<double> audio;
};
