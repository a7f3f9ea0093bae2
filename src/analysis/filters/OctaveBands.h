#pragma once
// Centre frequencies and frequency weightings of the fractional-octave bands, and the overall level of a set
// of band levels.

// Index of the first band-pass table of n bands per octave; -1 for an n other than 1, 3, 12, 24.
int OctaveBandTableStart(int bandsPerOctave);

// The count centres in the bank's band order (ascending), the top octave's at 65536 Hz halved once per octave
// that the rate lies below. False, nothing written, for n other than 1, 3, 12, 24 or a count that is no
// whole multiple of n.
bool FillOctaveBandCentres(int sampleRate, int bandsPerOctave, double* destination, int count);
// Gains of weighting 1 (A), 2 (B), 3 (C), 4 (D) at the band centres; 1 for any other type.
bool FillBandWeighting(int type, int sampleRate, int bandsPerOctave, double* gains, int count);
// The gain of a weighting at frequency f (Hz).
double WeightingGain(int type, double f);
// plain = sqrt(sum x^2); weighted = sqrt(sum (w x)^2), 0 without weights.
void SumSquaresWeighted(const double* levels, const double* weights, int count, double& plain, double& weighted);
