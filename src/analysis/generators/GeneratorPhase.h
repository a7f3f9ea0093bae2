#pragma once
// The running phase of the periodic generators: start angles, steps and the advance by
// one sample.

inline constexpr double kGeneratorTwoPi = 6.283185307179586;

// A phase in degrees brought into [0, 360) and turned into radians; the no-value marker
// is converted as it is.
double NormalisedPhaseRadians(double degrees);

// Radians per sample of the frequency at the rate.
double PhaseStep(double frequency, double rate);

// One step on; a phase then above 2 pi loses 2 pi once (a step above 2 pi is not folded
// further).
inline void AdvancePhase(double& phase, double step) {
  phase += step;
  if (phase > kGeneratorTwoPi) phase -= kGeneratorTwoPi;
}
