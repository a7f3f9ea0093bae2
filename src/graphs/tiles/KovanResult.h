#pragma once
// The result of a KOVAN measurement as the display needs it: the two overall values with
// their units, six condition levels, the four fault shares and the severity text. Every
// read answers "no data" (empty or "-" texts, zeros) while the buffer is missing or holds
// no valid result.

#include <array>

#include "datamodel/units/Unit.h"
#include "platform/base/CString.h"

namespace m7100 {
class DataBufferKovan;
}

class KovanResult {
 public:
  static constexpr int kLevelCount = 6;
  static constexpr int kMaxLevel = 20;

  void SetBuffer(m7100::DataBufferKovan* buffer) { buffer_ = buffer; }
  // Factors from the units the buffer holds its two values in (g and mm/s) to these.
  void SetUnits(const m7100::Unit& first, const m7100::Unit& second);

  CString GetFirstValueText() const;
  CString GetSecondValueText() const;
  // Machine, bearing, unbalance, misalignment, looseness, other: 0 to 20.
  std::array<int, kLevelCount> GetLevels() const;
  // Unbalance, misalignment, looseness, other in per cent; all 0 without energy or when an
  // energy is no number.
  std::array<double, 4> GetValues() const;
  CString GetSeverityText() const;
  // The ISO evaluation of the velocity value, as the result's header carries it: the
  // boundary exceeded ("over" value unit), the machine group, the zone (0 none, 1 to 4
  // A to D) and the speed in Hz.
  CString GetLimitText() const;
  CString GetName() const;
  int GetStateCode() const;
  double GetIndexValue() const;

  // The level of one condition byte.
  static int LevelOf(int byte);

 private:
  bool HasData() const;
  CString ValueText(double value, double factor, const CString& unit) const;

  m7100::DataBufferKovan* buffer_ = nullptr;
  double factors_[2] = {1.0, 1.0};
  CString unitTexts_[2];
};
