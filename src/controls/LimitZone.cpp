/*
 * Builds the interval text of a zone from its two bounds, leaving out a bound that stands for no
 * limit.
 */
#include "controls/LimitZone.h"

#include <cfloat>

#include "texts/NumberTexts.h"

namespace {

// Three significant digits for small limits too: 0.0123, not 0.012.
CString BoundText(double x) { return FormatNumber(x, 3, true, true, true, false); }

}  // namespace

LimitZone::LimitZone(const PenBrush* zonePen, double lower, double upper, const CString& zoneDescription,
                     wchar_t zoneLetter)
    : pen(zonePen), description(zoneDescription), letter(zoneLetter) {
  // The strict comparisons also treat infinities as no bound. The bounds -DBL_MAX and 4.5 give
  // only the "<" form, and 4.5 and DBL_MAX only the ">" form.
  const bool hasLower = lower > -DBL_MAX;
  const bool hasUpper = upper < DBL_MAX;
  if (hasLower && hasUpper) {
    bandText.Format(L"> %s, < %s", BoundText(lower), BoundText(upper));
  } else if (hasLower) {
    bandText.Format(L"> %s", BoundText(lower));
  } else if (hasUpper) {
    bandText.Format(L"< %s", BoundText(upper));
  }
}
