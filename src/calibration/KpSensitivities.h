#pragma once
// The factor that turns a board's samples of the measured input into values of the
// measured unit: the ratio of the sensor's unit to the measured unit over a fixed table of
// unit relations, divided by the sensor's sensitivity, taken from a sensitivities file (a
// table over frequency and amplitude) when the sensor names one, else the nominal one.
// Failures are error texts, never exceptions; nothing is logged here.
//
// Sensitivities file: one entry per line, "frequency;amplitude;sensitivity;" in the C
// notation; text between a number and its ";" is skipped; at least one character must
// follow the third number. A later entry of the same keys replaces an earlier one.

#include <cmath>
#include <map>
#include <string>

#include "calibration/KpConfig.h"
#include "platform/base/CString.h"

struct UnitRelationRow {
  const wchar_t* unit;
  const wchar_t* base;
  double factor;
  int order;
};

// The first row of the unit table whose unit equals the text exactly.
bool FindUnitRow(const CString& unit, UnitRelationRow& row);
// Ratio and integration order of a against b (1 and 0 when they do not relate: false).
bool GetUnitRelation(const CString& a, const CString& b, double& ratio, int& order);
// The key nearest x (of two equally near ones the smaller); 0 for an empty map.
template <class Value>
double NearestKey(const std::map<double, Value>& map, double x);

class KpSensitivities {
 public:
  using Table = std::map<double, std::map<double, double>>;
  // Bounds of a sensitivities file: lines longer than this, or more entries, are refused.
  static constexpr std::size_t kMaxLineBytes = 4096;
  static constexpr std::size_t kMaxEntries = 100000;

  KpSensitivities(const KpSensor& sensor, const CString& measuredUnit, double frequency, double amplitude);

  void CheckUnits(const KpSensor& sensor, const CString& measuredUnit, double frequency, double amplitude);
  bool Load(const KpSensor& sensor);

  double factor = 1.0;
  int order = 0;
  CString errorText;
  double frequency = 0.0;
  double amplitude = 0.0;
  double tableFrequency = 0.0;
  double tableAmplitude = 0.0;
  double sensitivity = 0.0;
  bool fromTable = false;
  Table table;
  CString fileName;
  CString unit;

 private:
  bool ParseLines(const std::string& bytes);
};

template <class Value>
double NearestKey(const std::map<double, Value>& map, double x) {
  if (map.empty()) return 0.0;
  double best = map.begin()->first;
  for (const auto& entry : map) {
    if (std::abs(entry.first - x) < std::abs(best - x)) best = entry.first;
  }
  return best;
}
