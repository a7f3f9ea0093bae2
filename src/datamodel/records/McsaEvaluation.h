#pragma once
// The characteristic frequencies of an induction motor that the motor-current analysis
// derives from the line frequency and the speed: synchronous speed, slip, pole-pass
// frequency and its sidebands around the line frequency, the rotor-bar frequency and
// its line-frequency sidebands, and the spectrum range and resolution they need.
// All frequencies in Hz.

#include <cstdint>

namespace m7100 {

struct McsaEvaluation {
  // Flags.
  bool lineFrequencyInvalid = true;
  bool speedMissing = false;
  // Speed at or above synchronous speed, or a slip too small to resolve.
  bool speedTooHigh = false;

  // Results, in their stored order.
  double lineFrequency = 0.0;
  double speed = 0.0;
  double synchronousSpeed = 0.0;
  double slipFrequency = 0.0;
  double polePassFrequency = 0.0;
  double lowerSideband = 0.0;
  double upperSideband = 0.0;
  double barFrequency = 0.0;
  double barMinusLine = 0.0;
  double barMinus3Line = 0.0;
  double barPlusLine = 0.0;
  double barPlus3Line = 0.0;
  double mainWindowStart = 0.0;
  double mainWindowEnd = 0.0;
  double harmonicWindowEnd = 0.0;
  double rotorBarWindowStart = 0.0;
  double rotorBarWindowEnd = 0.0;

  // The line width the main spectrum must resolve.
  double resolution = 1.0;

  bool AnyFlag() const { return lineFrequencyInvalid || speedMissing || speedTooHigh; }
  // The range the main spectrum must show.
  double NeededRange() const;
};

// Flags, frequencies and resolution (windows are left to the caller, who knows the
// spectra's ranges). Pole pairs of 0 or less cannot give a synchronous speed and are
// treated like an invalid line frequency.
McsaEvaluation EvaluateMcsaFrequencies(double lineFrequency, double speed, int polePairs, int rotorBars,
                                       double maxLineFrequency);

// The first tabled upper frequency (12.5 to 25600 Hz, doubling) at least the needed
// range; false, with the frequency left alone, when none is.
bool ChooseMcsaHighFrequency(double neededRange, float& highFrequency);
// The first line count 25 * 2^k (up to 3276800) whose line width range / lines is at
// most the resolution; false, with the lines left alone, when none is.
bool ChooseMcsaLines(double range, double resolution, std::int32_t& lines);

}  // namespace m7100
