/*
 * Narrows the band to whole line indices through the search context's abscissa, takes the highest
 * line there and refines it against its neighbours with HanningPeakPosition. Each rejected input
 * or result gives 0.
 */
#include "analysis/peaks/SpectrumPeakFinder.h"

#include <algorithm>
#include <cmath>

#include "analysis/peaks/AbscissaForPeak.h"
#include "analysis/peaks/PeakSearchParams.h"
#include "analysis/peaks/PeakWindow.h"
#include "platform/dsp/ipps.h"

double SpectrumPeakFinder::FindPeakInBand(double low, double high) const {
  const double* v = search_.GetValues();
  const int count = search_.GetCount();
  const SignalAnalysis::AbscissaForPeak* abscissa = search_.GetAbscissa();
  if (!v || !abscissa || count <= 0 || std::isnan(low) || std::isnan(high)) return 0.0;
  const double first = abscissa->ValueAt(0);
  const double last = abscissa->ValueAt(count - 1);
  if (!(first <= last)) return 0.0;
  const double i1 = std::ceil(abscissa->IndexOf(std::clamp(low, first, last)));
  const double i2 = std::floor(abscissa->IndexOf(std::clamp(high, first, last)));
  if (!(i1 >= 0.0) || !(i2 < count) || !(i1 <= i2)) return 0.0;
  const int from = static_cast<int>(i1);
  double highest = 0.0;
  int offset = 0;
  ippsMaxIndx_64f(v + from, static_cast<int>(i2) - from + 1, &highest, &offset);
  const int m = from + offset;
  if (m <= 0 || m >= count - 1) return 0.0;
  // The band's maximum may be its edge line with a higher one just outside; that is a slope, not a
  // peak.
  if (!(v[m - 1] <= v[m] && v[m + 1] <= v[m])) return 0.0;
  return abscissa->ValueOfIndex(HanningPeakPosition(v, count, m));
}
