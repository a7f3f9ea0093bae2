/*
 * Turns dialog text into numbers in steps: read with the stream operator, check finiteness and
 * range, and assign the target last. The integer readers go through ReadNumber directly or through
 * ReadShort. The float and scaled readers build on ReadFinite, so they compute in double and
 * narrow only after the range check. No reader touches its target on a refused text.
 */
#include "dialogs/TypedNumbers.h"

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace {
template <class T>
bool ReadNumber(T& value, const CString& text) {
  std::wistringstream stream(text.str());
  // The classic locale fixes the point as decimal separator: "2,5" reads as 2 and the rest is left
  // in the stream.
  stream.imbue(std::locale::classic());
  T read{};
  stream >> read;
  if (stream.fail()) return false;
  value = read;
  return true;
}

bool ReadFinite(double& value, const CString& text) {
  double read = 0.0;
  if (!ReadNumber(read, text) || !std::isfinite(read)) return false;
  value = read;
  return true;
}

bool FitsFloat(double value) { return std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()); }

template <class Short>
bool ReadShort(Short& target, const CString& text) {
  // Read wide, then compared: "70000" is refused for both 16-bit types, and "-1" is refused for
  // the unsigned one instead of wrapping to 65535.
  long long read = 0;
  if (!ReadNumber(read, text)) return false;
  if (read < std::numeric_limits<Short>::min() || read > std::numeric_limits<Short>::max()) return false;
  target = static_cast<Short>(read);
  return true;
}

bool UsableFactor(double factor) { return std::isfinite(factor) && factor != 0.0; }
}  // namespace

bool TryParseInt(int& target, const CString& text) { return ReadNumber(target, text); }

bool TryParseDouble(double& target, const CString& text) { return ReadFinite(target, text); }

bool TryParseFloatText(float& target, const CString& text) {
  double read = 0.0;
  if (!ReadFinite(read, text) || !FitsFloat(read)) return false;
  target = static_cast<float>(read);
  return true;
}

bool TryParseScaledDoubleText(double& target, const CString& text, double unitFactor) {
  double read = 0.0;
  if (!UsableFactor(unitFactor) || !ReadFinite(read, text)) return false;
  const double scaled = read / unitFactor;
  // Finite operands can still overflow: 1e300 divided by 1e-10 is infinite and is refused here.
  if (!std::isfinite(scaled)) return false;
  target = scaled;
  return true;
}

bool TryParseScaledFloatText(float& target, const CString& text, double unitFactor) {
  double scaled = 0.0;
  // The float range is tested on the quotient, not on the typed number: 1e39 with factor 1000
  // gives 1e36 and is accepted.
  if (!TryParseScaledDoubleText(scaled, text, unitFactor) || !FitsFloat(scaled)) return false;
  target = static_cast<float>(scaled);
  return true;
}

bool TryParseShortText(std::int16_t& target, const CString& text) { return ReadShort(target, text); }

bool TryParseShortText(std::uint16_t& target, const CString& text) { return ReadShort(target, text); }
