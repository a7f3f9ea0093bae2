/*
 * Prints numbers as text in three ways. FormatNumberTo finds the decimal exponent of the value,
 * lets LayoutOf choose decimals and exponent form, and prints through PrintFixed; many of the
 * other functions only choose its digits and flags or convert the unit first. RoundToDigits rounds
 * the value itself before printing and serves the octave bands. The remaining functions use fixed
 * printf formats with their own rules for missing values. Digit options and unit factors are
 * fetched at the call, so a changed setting shows in the next text.
 */
#include "texts/NumberTexts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/text/NiceNumbers.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/units/Unit.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"

namespace {

// Widening a float to double is exact, so a float marker passed as a double still compares equal
// to this.
constexpr double kLargestFloat = FLT_MAX;
constexpr int kMaxFixedDecimals = 100;

// The no-value marker of either sign, the infinities and NaN.
bool IsNoValueMagnitude(double x) {
  // The negated comparison is deliberate in effect: NaN fails every comparison and so counts as no
  // value, together with the largest double and infinity. A finite value such as 1e300 remains a
  // number.
  const double a = std::fabs(x);
  return !(a < DBL_MAX) || a == kLargestFloat;
}

bool IsNoValueOrNotFinite(double x) { return m7100::IsUndefined(x) || !std::isfinite(x); }

// A value that rounds to zero at the shown decimals is zero: no "-0.000".
bool ShowsZero(const CString& text) {
  // Looks at the printed text, after rounding, so it needs no tolerance; sign, point and zeros do
  // not count as digits.
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (c >= L'1' && c <= L'9') return false;
  }
  return true;
}

// With 3 decimals, -0.0004 prints as "-0.000" and becomes "0.000", or "+0.000" with forceSign.
void PrintFixed(CString& out, double x, int decimals, bool trim, bool forceSign) {
  out.Format(forceSign ? L"%+.*f" : L"%.*f", decimals, x);
  if (!out.IsEmpty() && out[0] == L'-' && ShowsZero(out)) out = (forceSign ? L"+" : L"") + out.Mid(1);
  // Without decimals there is no point to stop the trimming, and "100" would shrink to "1".
  if (trim && decimals > 0) TrimZerosAndPoint(out);
}

// x / 10^exponent; below 10^-300 in two steps so that the power does not vanish.
double DivideByPowerOfTen(double x, int exponent) {
  if (exponent < -300) return (x * 1e300) / std::pow(10.0, exponent + 300);
  return x / std::pow(10.0, exponent);
}

// Describes how to print one number. The decimals belong to the mantissa when exponentForm is set,
// and exponent has a meaning only then.
struct NumberLayout {
  int decimals = 0;
  bool exponentForm = false;
  int exponent = 0;  // a multiple of 3
};

// e is the decimal exponent of the value and n the digit count. With n = 4, 123.4 has e = 2 and
// gets 1 decimal; 0.01234 has e = -2 and gets 5 decimals with extraDigits, else 4.
NumberLayout LayoutOf(int e, int n, bool smallExponent, bool extraDigits) {
  NumberLayout layout;
  if (e >= 0 && e <= 6) {
    layout.decimals = n - e - 1;
  } else if (e == -1) {
    layout.decimals = n;
  } else if (e == -2 || e == -3) {
    layout.decimals = extraDigits ? n - 1 - e : n;
  } else if (e > 6 || smallExponent) {
    // The remainder takes the sign of e: 0, -1 or -2 below 0.001.
    const int r = e % 3;
    layout.exponentForm = true;
    // Rounds e down to a multiple of 3, leaving one to three digits before the point. With n = 3,
    // e = 7 gives exponent 6 and 1 decimal ("12.3e+06"); e = -4 has r = -1 and gives exponent -6
    // and no decimals ("123e-06").
    layout.exponent = r >= 0 ? e - r : e - 3 - r;
    layout.decimals = n - 1 - (e - layout.exponent);
  } else {
    layout.decimals = n;
  }
  // Negative when the integer part has more digits than asked for: e = 6 with n = 3 gives -4, and
  // the integer part then prints whole.
  layout.decimals = std::max(layout.decimals, 0);
  return layout;
}

}  // namespace

// The text must contain a decimal point, or zeros of the integer part are lost. "2.500" becomes
// "2.5" and "3.000" becomes "3".
void TrimZerosAndPoint(CString& text) {
  text.TrimRight(L'0');
  text.TrimRight(L'.');
}

void FormatNumberTo(CString& out, double x, int digits, bool trim, bool smallExponent, bool extraDigits,
                    bool forceSign) {
  const int n = std::clamp(digits, 0, kMaxNumberDigits);
  // Zero and the no-value cases must leave before the logarithm, whose result could not be
  // converted to an int for zero, infinity or NaN.
  if (x == 0.0) {
    PrintFixed(out, x, trim ? 0 : std::max(n - 1, 0), trim, forceSign);
    return;
  }
  if (IsNoValueMagnitude(x)) {
    out = L"-";
    return;
  }
  // Taken from the value before rounding, so 9.996 with 3 digits is laid out with 2 decimals and
  // prints "10.00".
  const int e = static_cast<int>(std::floor(std::log10(std::fabs(x))));
  const NumberLayout layout = LayoutOf(e, n, smallExponent, extraDigits);
  if (!layout.exponentForm) {
    PrintFixed(out, x, layout.decimals, trim, forceSign);
    return;
  }
  PrintFixed(out, DivideByPowerOfTen(x, layout.exponent), layout.decimals, trim, forceSign);
  // Appended after PrintFixed has trimmed the mantissa, so the zeros of an exponent such as "e+30"
  // stay.
  out.AppendFormat(L"e%+03d", layout.exponent);
}

CString FormatNumber(double x, int digits, bool trim, bool smallExponent, bool extraDigits, bool forceSign) {
  CString out;
  FormatNumberTo(out, x, digits, trim, smallExponent, extraDigits, forceSign);
  return out;
}

CString FormatDisplayValue(double x) {
  return FormatNumber(x, GetInstrumentGlobals().precisionGraph, true, true, true, false);
}

CString FormatGraphValue(double x) {
  const InstrumentGlobals& globals = GetInstrumentGlobals();
  return FormatNumber(x, globals.precisionStatus, false, globals.smallNumVisible, false, false);
}

CString FormatPosition(const float* angle) {
  if (!angle) return L"???";
  if (!m7100::IsValidAngle(*angle)) return g_TextsSensorDlg.PositionUndef;
  return FormatNumber(*angle, GetInstrumentGlobals().precisionParams, true, true, true, false);
}

CString FormatFloat5(const float* value) {
  if (!value) return L"???";
  return FormatNumber(*value, 5, true, true, true, false);
}

CString FormatDouble4(const double* value) {
  if (!value) return L"???";
  return FormatNumber(*value, 4, true, true, true, false);
}

CString FormatRotorMass(double x) {
  // Written as a negation so that NaN is caught along with zero, negative and subnormal values.
  if (!(x >= DBL_MIN)) return L"-";
  return FormatNumber(x, 3, true, true, true, false);
}

CString FormatRotorRadius(double x) { return FormatRotorMass(x); }

CString FormatRotorSpeed(double x) {
  if (!(x >= DBL_MIN)) return g_TextsBalancerRotorDlg.sameasbalancingspeed;
  return FormatNumber(x, 3, true, true, true, false);
}

CString FormatSpeedValue(float value, float marker) {
  // Compared before the unit factor is applied, since the scaled value would no longer match the
  // marker.
  if (value == marker) return g_TextsMeasDlg.UNDEF;
  return FormatNumber(value * GetSpeedUnitCoef(), 3, true, true, true, false);
}

CString FormatFrequencyNumber(double x, int digits, bool trim) {
  return FormatNumber(x * GetFrequencyUnitCoef(), digits, trim, true, true, false);
}

CString RoundToDigits(double x, int digits) {
  if (x == 0.0) return L"0";
  if (IsNoValueMagnitude(x)) return L"-";
  // k is the number of decimals to keep, negative left of the point. For 1234 and 3 digits it is 3
  // - 4 = -1: the scale is 0.1, 123.4 rounds to 123, and dividing gives 1230.
  const int k = std::clamp(digits, 0, kMaxNumberDigits) - static_cast<int>(std::ceil(std::log10(std::fabs(x))));
  double v;
  if (k > 300) {
    // The scale itself would overflow: scale in two steps.
    const double s = std::pow(10.0, k - 300);
    v = std::round(x * 1e300 * s) / s / 1e300;
  } else {
    const double s = std::pow(10.0, k);
    v = std::round(x * s) / s;
  }
  CString out;
  // Six decimals at most: 1.234e-7 comes out as "0" whatever the digit count. The point is there
  // for the trimming that follows.
  out.Format(L"%f", v);
  TrimZerosAndPoint(out);
  return out;
}

CString FormatOctaveBandValue(double x) {
  CString out = RoundToDigits(x, 3);
  // Decides by the first character of the rounded text: 63.1 becomes "63", while 315 keeps three
  // digits. Values below 1 start with '0' and keep three digits too, and "-" sorts below '4' and
  // passes through.
  if (!out.IsEmpty() && out[0] > L'4') out = RoundToDigits(x, 2);
  return out;
}

CString FormatOctaveValue(double x, int mode) {
  if ((mode & 1) == 0) return FormatOctaveBandValue(x);
  if (IsNoValueMagnitude(x)) return L"-";
  CString out;
  FormatDoubleTrimmed(out, RoundToRenardSeries(x, mode));
  return out;
}

CString FormatFixedDigits(double x, int decimals, bool trim) {
  // A trimmed text asked for with no decimals still shows one if it is not zero: 2.46 gives "2.5"
  // and 2.96 gives "3".
  if (trim && decimals <= 0) decimals = 1;
  // printf treats a negative precision as if none were given and would print six decimals.
  decimals = std::clamp(decimals, 0, kMaxFixedDecimals);
  CString out;
  PrintFixed(out, x, decimals, trim, false);
  return out;
}

CString FormatHalfStep(float x) {
  CString out;
  // A fraction other than one half is rounded to one decimal, so 2.04 prints "2.0" and not "2".
  out.Format(std::trunc(x) != x ? L"%.1f" : L"%.0f", x);
  return out;
}

CString FormatGainFactor(double x) {
  CString out;
  out.Format(L"%.3f", x);
  TrimZerosAndPoint(out);
  out += L'x';
  return out;
}

CString FormatValueRange2(double x) {
  CString out;
  // The format is chosen before rounding: 0.996 prints "1.00" and 1.0 prints "1".
  out.Format(x < 1.0 ? L"%.2f" : L"%.0f", x);
  return out;
}

CString FormatFixed2(double x) {
  if (IsNoValueOrNotFinite(x)) return L"-";
  CString out;
  out.Format(L"%.2f", x);
  return out;
}

CString FormatFixed3(double x) {
  // The negated comparison catches NaN, the largest float and everything above it; isinf adds
  // negative infinity, which is smaller than the limit.
  if (!(x < kLargestFloat) || std::isinf(x)) return L"-";
  CString out;
  out.Format(L"%.3f", x);
  TrimZerosAndPoint(out);
  return out;
}

CString FormatFixed4(double x) {
  if (!(x < kLargestFloat) || std::isinf(x)) return L"-";
  CString out;
  out.Format(L"%.4f", x);
  TrimZerosAndPoint(out);
  return out;
}
