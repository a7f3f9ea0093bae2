#pragma once
// How the energy of a spectrum divides between the part below the running speed
// (sub-synchronous), the bands around the speed's harmonics and the rest, and the share
// of the harmonics of a second frequency; each as an RMS value and a percentage of the
// total. Values that cannot be given are the no-value marker.

#include <cstdint>

class SpectrumEnergyShares {
 public:
  // E = overallRms^2 is the total; every part is clipped to it. A speed or second
  // frequency not above 4 line spacings gives no value for its results; the half width n
  // shrinks until the bands around 1x and 2x do not overlap. With a total of 0 the
  // percentages are no value.
  void Compute(const double* values, int count, double overallRms, double start, double spacing, double speedFrequency,
               double secondFrequency, double normalisation, int halfWidth);

  bool computed = false;
  double subSynchronousRms = 0.0;
  double subSynchronousPercent = 0.0;
  double harmonicsRms = 0.0;
  double harmonicsPercent = 0.0;
  double restRms = 0.0;
  double restPercent = 0.0;
  double secondHarmonicsRms = 0.0;
  double secondHarmonicsPercent = 0.0;
};
