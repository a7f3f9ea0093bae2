/*
 * Holds the working parts of several small, independent records: a machine class with its
 * vibration zone limits, a trend point, a packed channel number, series of complex points and the
 * choice of a unit pair. They share no state.
 */
#include "datamodel/sensors/IsoRecords.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint8_t kGroupBits = 0x3F;
constexpr std::uint8_t kFlexibleBit = 0x40;
constexpr std::uint8_t kGroupCount = 5;  // groups 1 to 4 and 0 for "not set"

// Velocity zone boundaries A/B, B/C, C/D in mm/s.
struct ZoneLimits {
  double ab;
  double bc;
  double cd;
};

constexpr ZoneLimits kGroups13Rigid{2.3, 4.5, 7.1};
constexpr ZoneLimits kGroups13Flexible{3.5, 7.1, 11.0};
constexpr ZoneLimits kGroups24Rigid{1.4, 2.8, 4.5};
constexpr ZoneLimits kGroups24Flexible{2.3, 4.5, 7.1};

// Any group other than 1 and 3, even the unset 0, gets the limits of groups 2 and 4, so IsValid
// has to be asked separately.
const ZoneLimits& Limits(const IsoMachineClass& machine) {
  const bool flexible = machine.flexible == 1;
  if (machine.group == 1 || machine.group == 3) return flexible ? kGroups13Flexible : kGroups13Rigid;
  return flexible ? kGroups24Flexible : kGroups24Rigid;
}

}  // namespace

// Code 0x42 gives group 2, flexible. Code 0x47 holds group 7, which is stored as 0 with a false
// result, though the flexible flag is still taken. Code 0 returns true but leaves the class not
// valid.
bool IsoMachineClass::Set(std::uint8_t code) {
  const std::uint8_t bits = code & kGroupBits;
  group = bits < kGroupCount ? bits : 0;
  flexible = (code & kFlexibleBit) ? 1 : 0;
  return bits < kGroupCount;
}

bool IsoMachineClass::IsValid() const { return group >= 1 && group <= 4; }

double IsoMachineClass::LimitAB() const { return Limits(*this).ab; }

double IsoMachineClass::LimitBC() const { return Limits(*this).bc; }

double IsoMachineClass::LimitCD() const { return Limits(*this).cd; }

void TrendPoint::Set(const FILETIME& pointTime, std::uint64_t index, double pointSpeed, double first, double second,
                     double third, std::int32_t statusFlags) {
  kind = kFilled;
  time = pointTime;
  recordIndex = index;
  speed = pointSpeed;
  value1 = first;
  value2 = second;
  value3 = third;
  status = statusFlags;
}

// The group sits above the six channel bits: group 1, channel 3 gives 64 + 3 = 67. A channel over
// 63 would run into the group.
std::uint8_t ChannelId::Code() const { return static_cast<std::uint8_t>((group << 6) | channel); }

int ComplexSeries::Reset(std::uint32_t count, const m7100::Unit& unit, int detector) {
  // Swapping with a new vector drops the old points and frees their memory too.
  std::vector<std::vector<Point>>(count).swap(series_);
  unit_ = unit;
  detector_ = detector;
  return detector;
}

void ComplexSeries::Append(std::uint32_t index, const Point& point) {
  if (index < series_.size()) series_[index].push_back(point);
}

void ComplexSeries::Clear() { std::vector<std::vector<Point>>().swap(series_); }

double ComplexSeries::MaxMagnitude() const {
  double largest = 0.0;
  // A NaN magnitude never replaces the largest, because its comparison is false; without points
  // the result is 0.
  for (const std::vector<Point>& series : series_)
    for (const Point& point : series) largest = std::max(largest, std::hypot(point.real(), point.imag()));
  return largest;
}

FrfUnits SelectFrfUnits(int code, const m7100::Unit& defaultNumerator, const m7100::Unit& defaultDenominator,
                        const FrfUnitSource* source) {
  if (!source || code < 1 || code > 6) return FrfUnits{defaultNumerator, defaultDenominator};
  const m7100::Unit& first = source->units[0];
  // Codes 1 to 3 put the first unit over unit 1 to 3; codes 4 to 6 turn the pair round, so 5 gives
  // unit 2 over the first.
  if (code <= 3) return FrfUnits{first, source->units[code]};
  return FrfUnits{source->units[code - 3], first};
}
