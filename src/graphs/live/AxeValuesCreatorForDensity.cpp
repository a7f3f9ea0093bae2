/*
 * Makes the tick labels of a density axis from the boundaries of the classes that have counts.
 * CreateLabels repeats TryLabels with growing precision until neighbouring texts differ, and the
 * precision that worked stays readable afterwards. Axis positions are boundary indices; only the
 * texts show the real values.
 */
#include "graphs/live/AxeValuesCreatorForDensity.h"

#include <cmath>

#include "analysis/transforms/Transform.h"
#include "graphs/axes/Axe.h"
#include "graphs/axes/AxeTextMeasure.h"
#include "texts/NumberTexts.h"

AxeValuesCreatorForDensity::AxeValuesCreatorForDensity(double logStep,
                                                       const std::map<std::int32_t, std::uint32_t>* counts,
                                                       bool positive)
    : logStep_(logStep), counts_(counts), positive_(positive) {}

// With a step of 0.1, boundary 10 is 10^1 = 10, or -10 in the negative pane.
double AxeValuesCreatorForDensity::BoundaryValue(int i) const {
  const double v = std::pow(10.0, i * logStep_);
  return positive_ ? v : -v;
}

void AxeValuesCreatorForDensity::CreateLabels(std::vector<AxeLabel>& out, const AxeTextMeasure& measure,
                                              const Axe& axis, double lo, double hi) {
  // More digits until neighbouring boundaries read differently; at the last precision
  // equal texts are accepted.
  for (precision_ = kFirstPrecision; precision_ <= kLastPrecision; ++precision_) {
    // A failed pass leaves labels of the lower precision behind.
    out.clear();
    if (TryLabels(out, measure, axis, lo, hi)) return;
  }
  precision_ = kLastPrecision;
}

bool AxeValuesCreatorForDensity::TryLabels(std::vector<AxeLabel>& out, const AxeTextMeasure& measure,
                                           const Axe& axis, double lo, double hi) {
  if (counts_ == nullptr || axis.GetDataToPixel() == nullptr) return true;
  const double a = std::min(lo, hi);
  const double b = std::max(lo, hi);
  const int gap = measure.Measure(L"   ").cx;
  bool haveLast = false;
  long long lastBoundary = 0;
  CString previousText;
  bool havePrevious = false;
  bool haveKept = false;
  int edge = 0;
  for (const auto& [k, count] : *counts_) {
    (void)count;
    // Class k lies between boundaries k and k + 1. Neighbouring classes share one, which the test
    // against lastBoundary skips; the map's ascending order makes that enough.
    for (long long i : {static_cast<long long>(k), static_cast<long long>(k) + 1}) {
      if (i < a || i > b || (haveLast && i == lastBoundary)) continue;
      haveLast = true;
      lastBoundary = i;
      CString text = FormatNumber(BoundaryValue(static_cast<int>(i)), precision_, false, false, false, false);
      // Compared before the spacing test, so a boundary that gets no label can still call for more
      // digits.
      if (havePrevious && text == previousText) {
        if (precision_ < kLastPrecision) return false;
      }
      previousText = text;
      havePrevious = true;
      int x = 0;
      if (!axis.GetDataToPixel()->MapToPixel(static_cast<double>(i), x)) continue;
      const int width = measure.Measure(text).cx;
      const int e = x - width / 2;
      if (haveKept) {
        // Labels run rightwards in the positive pane and leftwards in the mirrored one, so the gap
        // is tested on the side facing the last label kept.
        if (positive_ ? e < edge + gap : e > edge - gap) continue;
      }
      haveKept = true;
      edge = positive_ ? e + width : e - width;
      out.push_back(AxeLabel{text, e, x, i == 0});
    }
  }
  return true;
}
