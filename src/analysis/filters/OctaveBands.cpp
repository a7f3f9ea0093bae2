/*
 * Computes the centre frequencies of a band bank and turns them into linear amplitude gains of a
 * frequency weighting. Both fill functions write to the caller's array and keep no state; the
 * weighting one first has the centres written there, then replaces each with its gain. A separate
 * sum folds band levels into one overall level.
 */
#include "analysis/filters/OctaveBands.h"

#include <cmath>
#include <vector>

#include "platform/dsp/ipps.h"

namespace {

double RoundToTenth(double x) { return std::round(x * 10.0) / 10.0; }

// Top-octave centres at 65536 Hz, highest first.
std::vector<double> TopOctaveCentres(int n) {
  if (n == 1) return {16000.0};
  if (n == 3) return {20158.7, 16000.0, 12699.2};
  std::vector<double> centres;
  // The centres are evenly spaced in pitch around 16000 Hz: for n = 12 the exponent runs from
  // 5.5/12 down to -5.5/12, so no band sits on 16000 itself.
  for (int k = 0; k < n; ++k) centres.push_back(RoundToTenth(16000.0 * std::pow(2.0, (n / 2.0 - 0.5 - k) / n)));
  return centres;
}

// Raises a linear gain by offsetDb; a gain of 0 has the logarithm -infinity and comes back as 0.
double Db(double gain, double offsetDb) { return std::pow(10.0, (20.0 * std::log10(gain) + offsetDb) / 20.0); }

}  // namespace

// Each set of tables follows the smaller ones: 1 + 3 = 4, then 4 + 12 = 16.
int OctaveBandTableStart(int bandsPerOctave) {
  switch (bandsPerOctave) {
    case 1:
      return 0;
    case 3:
      return 1;
    case 12:
      return 4;
    case 24:
      return 16;
    default:
      return -1;
  }
}

bool FillOctaveBandCentres(int sampleRate, int bandsPerOctave, double* destination, int count) {
  const int n = bandsPerOctave;
  if (!destination || OctaveBandTableStart(n) < 0 || count <= 0 || count % n != 0) return false;
  std::vector<double> centres = TopOctaveCentres(n);
  // 20000 Hz doubles to 40000 and 80000, so the centres are halved twice.
  for (long long fs = sampleRate; fs > 0 && fs < 65536; fs *= 2)
    for (double& c : centres) c /= 2.0;
  // Filled from the back, since centres runs from high to low while the destination ascends.
  for (int index = count - 1; index >= 0;) {
    for (int k = 0; k < n && index >= 0; ++k) destination[index--] = centres[k];
    ippsDivC_64f_I(2.0, centres.data(), n);
  }
  return true;
}

double WeightingGain(int type, double f) {
  const double f2 = f * f;
  switch (type) {
    case 1:
      return Db(1.4884e8 * f2 * f2 /
                    ((f2 + 424.36) * std::sqrt((f2 + 11599.29) * (f2 + 544496.41)) * (f2 + 1.4884e8)),
                2.0);
    case 2:
      return Db(1.4884e8 * f2 * f / ((f2 + 424.36) * std::sqrt(f2 + 25122.25) * (f2 + 1.4884e8)), 0.17);
    case 3:
      return Db(1.4884e8 * f2 / ((f2 + 424.36) * (f2 + 1.4884e8)), 0.06);
    case 4: {
      const double h = ((1037918.48 - f2) * (1037918.48 - f2) + 1080768.16 * f2) /
                       ((9837328.0 - f2) * (9837328.0 - f2) + 11723776.0 * f2);
      return f / 6.8966888496476e-5 * std::sqrt(h / ((f2 + 79919.29) * (f2 + 1345600.0)));
    }
    default:
      return 1.0;
  }
}

bool FillBandWeighting(int type, int sampleRate, int bandsPerOctave, double* gains, int count) {
  if (!gains || count <= 0) return false;
  // No centres are needed here, so rate and bands per octave go unchecked.
  if (type < 1 || type > 4) return ippsSet_64f(1.0, gains, count) == ippStsNoErr;
  if (!FillOctaveBandCentres(sampleRate, bandsPerOctave, gains, count)) return false;
  for (int i = 0; i < count; ++i) gains[i] = WeightingGain(type, gains[i]);
  return true;
}

void SumSquaresWeighted(const double* levels, const double* weights, int count, double& plain, double& weighted) {
  double sum = 0.0;
  double weightedSum = 0.0;
  for (int i = 0; levels && i < count; ++i) {
    sum += levels[i] * levels[i];
    if (weights) weightedSum += weights[i] * levels[i] * weights[i] * levels[i];
  }
  plain = std::sqrt(sum);
  weighted = weights ? std::sqrt(weightedSum) : 0.0;
}
