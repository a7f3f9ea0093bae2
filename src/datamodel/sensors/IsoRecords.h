#pragma once
// Small records that project items and measured data share: the ISO machine class with
// its velocity zone boundaries, the trend point a data buffer hands to its owner, the
// channel selection, the complex vector series of the balancing screens, and the two
// units of a frequency-response view.

#include <complex>
#include <cstdint>
#include <vector>

#include "datamodel/units/Unit.h"
#include "platform/base/WinTime.h"

namespace m7100 {
class Stream;
}

// Machine group and foundation of a channel; the one-byte code holds the group in bits
// 0 to 5 and the flexible flag in bit 6.
struct IsoMachineClass {
  std::uint8_t group = 0;     // 1 to 4; 0 not set
  std::uint8_t flexible = 0;  // 1 flexible foundation, anything else rigid

  // From the code byte; a group of 5 or more becomes 0. True when the group bits were
  // below 5.
  bool Set(std::uint8_t code);
  bool IsValid() const;
  // Zone boundaries in mm/s (velocity, RMS). They do not check the group: a group other
  // than 1 and 3 gets the boundaries of groups 2 and 4.
  double LimitAB() const;
  double LimitBC() const;
  double LimitCD() const;
};

// One point of a value history (in memory only). A single-value data buffer fills
// value1 with its value and value2 and value3 with its second and third value (or the
// point's minimum and maximum); any of them is the largest double when there is none.
struct TrendPoint {
  static constexpr std::uint32_t kFilled = 3;

  std::uint32_t kind = 0;  // kFilled once Set filled it
  FILETIME time{};
  std::uint64_t recordIndex = 0;  // the data record the point comes from
  double speed = 0.0;             // the machine's speed of the record; 0 or less: none
  double value1 = 0.0;
  double value2 = 0.0;
  double value3 = 0.0;
  std::int32_t status = 0;  // the record's status flags

  void Set(const FILETIME& pointTime, std::uint64_t index, double pointSpeed, double first, double second,
           double third, std::int32_t statusFlags);
};

// A channel selection.
struct ChannelId {
  std::uint8_t channel = 0;
  std::uint8_t group = 0;

  // Group shifted left by 6, or-ed with the channel; bits above 7 are lost.
  std::uint8_t Code() const;
  bool Equals(const ChannelId& other) const { return channel == other.channel && group == other.group; }
  bool operator==(const ChannelId& other) const { return Equals(other); }
  // The stored form of a measuring place's channel (MeasPlaceSetup.cpp).
  bool Write(m7100::Stream& stream) const;
  bool Read(m7100::Stream& stream);
};

// The vector series the balancing screens and report draw: one list of complex points
// per sensor, with the unit and amplitude detector of their magnitudes.
class ComplexSeries {
 public:
  using Point = std::complex<double>;

  ComplexSeries() = default;

  // count empty series; returns the detector.
  int Reset(std::uint32_t count, const m7100::Unit& unit, int detector);
  // An index at or above the count is ignored.
  void Append(std::uint32_t index, const Point& point);
  void Clear();
  // The largest |point| over all series; 0 without points.
  double MaxMagnitude() const;

  std::uint32_t GetCount() const { return static_cast<std::uint32_t>(series_.size()); }
  const std::vector<Point>& GetSeries(std::uint32_t index) const { return series_.at(index); }
  const m7100::Unit& GetUnit() const { return unit_; }
  int GetDetector() const { return detector_; }

 private:
  std::vector<std::vector<Point>> series_;
  m7100::Unit unit_;
  int detector_ = 0;
};

// The four units a frequency-response view chooses from.
struct FrfUnitSource {
  m7100::Unit units[4];
};

struct FrfUnits {
  m7100::Unit numerator;
  m7100::Unit denominator;
};

// Codes 1, 2, 3: the first unit over the second, third or fourth; codes 4, 5, 6: the
// second, third or fourth over the first; any other code (or no source) the defaults.
FrfUnits SelectFrfUnits(int code, const m7100::Unit& defaultNumerator, const m7100::Unit& defaultDenominator,
                        const FrfUnitSource* source);
