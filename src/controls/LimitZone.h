#pragma once
// What a limits checker tells about a value: the zone it falls into, drawn in the pen of
// the zone's alarm level, with the text of the zone's interval, a description and a
// letter (the ISO zones A to D).

#include "platform/base/CString.h"

class PenBrush;

struct LimitZone {
  // No zone: no pen, empty texts, a blank letter.
  LimitZone() = default;
  // The band text from the bounds: "> lower, < upper", "> lower" or "< upper" for the
  // finite ones (a bound at -DBL_MAX or DBL_MAX is none), empty when neither is; numbers
  // with three significant digits.
  LimitZone(const PenBrush* zonePen, double lower, double upper, const CString& zoneDescription,
            wchar_t zoneLetter);

  const PenBrush* pen = nullptr;  // held by an AlarmPens cache; null for no zone
  CString bandText;
  CString description;
  wchar_t letter = L' ';
};

// A limit line across a plot: the limit and the pen of the zone that begins at it.
struct LimitLine {
  double value = 0.0;
  const PenBrush* pen = nullptr;
};
