#include "core/text/NiceNumbers.h"

#include <cmath>

namespace {

// The R80 series of ISO 3 with the rounded values the standard publishes.
constexpr int kR80Count = 80;
constexpr double kR80[kR80Count] = {
    1.00, 1.03, 1.06, 1.09, 1.12, 1.15, 1.18, 1.22, 1.25, 1.28, 1.32, 1.36, 1.40, 1.45, 1.50, 1.55,
    1.60, 1.65, 1.70, 1.75, 1.80, 1.85, 1.90, 1.95, 2.00, 2.06, 2.12, 2.18, 2.24, 2.30, 2.36, 2.43,
    2.50, 2.58, 2.65, 2.72, 2.80, 2.90, 3.00, 3.07, 3.15, 3.25, 3.35, 3.45, 3.55, 3.65, 3.75, 3.87,
    4.00, 4.12, 4.25, 4.37, 4.50, 4.62, 4.75, 4.87, 5.00, 5.15, 5.30, 5.45, 5.60, 5.80, 6.00, 6.15,
    6.30, 6.50, 6.70, 6.90, 7.10, 7.30, 7.50, 7.75, 8.00, 8.25, 8.50, 8.75, 9.00, 9.25, 9.50, 9.75,
};

int SeriesStep(int bandsPerOctave) {
  if (bandsPerOctave <= 2) return 8;
  // Above 24 bands the step would be 0 and the walk would never move on.
  return bandsPerOctave > 24 ? 1 : 24 / bandsPerOctave;
}

}  // namespace

double RoundToRenardSeries(double x, int bandsPerOctave) {
  if (!(x > 0.0) || !std::isfinite(x)) return x;
  double p = std::pow(10.0, std::floor(std::log10(x)));
  double m = x / p;
  // log10 may land one power off next to a power of ten.
  if (m < 1.0) {
    p /= 10.0;
    m = x / p;
  } else if (m >= 10.0) {
    p *= 10.0;
    m = x / p;
  }
  const int step = SeriesStep(bandsPerOctave);
  double low = kR80[kR80Count - step];
  double high = 10.0;
  for (int i = 0; i + step < kR80Count; i += step) {
    if (kR80[i] <= m && m <= kR80[i + step]) {
      low = kR80[i];
      high = kR80[i + step];
      break;
    }
  }
  return p * (m - low < high - m ? low : high);
}

void FormatDoubleTrimmed(CString& out, double x) {
  out.Format(L"%.4f", x);
  TrimTrailingChar(out, L'0');
  TrimTrailingChar(out, L'.');
}

void TrimTrailingChar(CString& text, wchar_t c) { text.TrimRight(c); }
