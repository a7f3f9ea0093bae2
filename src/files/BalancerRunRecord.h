#pragma once
// One sensor of one balancing run: what was measured or entered, the influence
// coefficient a trial run gives, the correction weight a result run gives, the error
// and warning bits of the calculation, and the user's split angles and fixed positions.
// Stored as a 271-byte chunk in the balancer job file; doubles hold the no-value marker
// (m7100::UndefinedValue) where nothing was measured or entered.

#include <cstdint>
#include <vector>

#include "datamodel/units/Unit.h"
#include "platform/base/WinTime.h"

namespace m7100 {
class Stream;
}

// The trend of the measured vectors of a run record, kept beside it for the balancing
// screens; never stored, never compared.
struct BalancerRunTrend {
  std::vector<double> amplitudes;   // one per trend point, in the unit below
  std::vector<double> phases;       // degrees
  std::vector<double> frequencies;  // rotation frequency, Hz
  m7100::Unit unit;
  std::vector<double> displayAmplitudes;  // in the settings' vibration unit and amplitude mode
  std::vector<double> displayPhases;      // shifted likewise, in (-180, 180]
  double displayMaximum = 0.0;            // largest defined display amplitude, 0 for none
};

struct BalancerRunRecord {
  // Status bits of the calculation; any bit flags the record.
  static constexpr std::uint8_t kMissingInput = 0x01;    // a vector or coefficient needed is missing
  static constexpr std::uint8_t kSpeedOffNominal = 0x02;  // speed outside nominal +- 5 %
  static constexpr std::uint8_t kNoTrialWeight = 0x04;
  static constexpr std::uint8_t kWeakEffect = 0x08;       // status: below 1 %; warnings: below 20 %
  static constexpr std::uint8_t kNoSpeed = 0x10;
  static constexpr std::uint8_t kSingular = 0x20;         // coefficient or determinant too small
  static constexpr std::uint8_t kNoPhase = 0x40;
  static constexpr std::uint8_t kNoAmplitude = 0x80;

  static constexpr std::uint32_t kCoefficientChunkSize = 36 + 24;
  static constexpr std::uint32_t kChunkSize = 4 * 36 + 127;
  // The size a record chunk had before the coefficient chunk was added.
  static constexpr std::uint32_t kChunkSizeWithoutCoefficient = 193;

  std::uint8_t status = 0;
  std::uint8_t warnings = 0;
  std::uint8_t entered = 0;  // 1: typed in by the user
  FILETIME time{};
  std::uint32_t laterCorrection = 0;
  std::uint32_t runKind = 0;  // 1 initial, 2 trial, 3 first correction, else correction number - 1
  std::uint32_t detector = 3;
  std::uint8_t sensorIndex = 0;
  std::uint8_t channel = 0;
  m7100::Unit amplitudeUnit = m7100::kUnitMmPerS;
  m7100::Unit speedUnit = m7100::kUnitRpm;
  m7100::Unit massUnit = m7100::kUnitGram;
  double amplitude;
  double phase;
  double speed;
  // Initial run: the trial weight of the plane of this sensor's index; result runs: the
  // correction weight of that plane.
  double weightMass;
  double weightAngle;
  double extra1;
  double extra2;
  // Trial runs: the influence coefficient, mm/s RMS per kg.
  double coefficientMagnitude;
  double coefficientAngle;
  m7100::Unit coefficientUnit = m7100::kUnitMmPerS;
  std::uint32_t coefficientDetector = 3;
  double splitAngle1;
  double splitAngle2;
  std::uint8_t position1 = 0;
  std::uint8_t position2 = 0;

  BalancerRunTrend extras;

  BalancerRunRecord();

  // Status, warnings, values, coefficient, split angles and positions back to nothing;
  // with all also the extras. Units, time, entered flag, kinds and channel stay.
  void Reset(bool all);
  void ClearCoefficient();
  void SetStoredCoefficient(double magnitude, double angle);
  void GetStoredCoefficient(double& magnitude, double& angle) const;
  // Weight, split angles and positions.
  void ClearWeight();
  // Warning bits become status bits (the weight is then cleared); nothing without warnings.
  void PromoteWarnings();

  bool IsFlagged() const { return status != 0; }
  // Amplitude, phase or speed holds a value.
  bool HasAnyVectorValue() const;
  // Amplitude above 0, a phase, speed above 0.
  bool HasVector() const;
  // Magnitude above 0 and an angle.
  bool HasCoefficient() const;
  // Mass and angle.
  bool HasWeight() const;

  // Status, warnings, entered, time, kinds, detector, sensor, channel and positions
  // exactly; the three units; the measured, weight, coefficient and split values with
  // NaN equal to NaN. Extras, the coefficient's unit and detector are not compared.
  bool operator==(const BalancerRunRecord& other) const;
  bool operator!=(const BalancerRunRecord& other) const { return !(*this == other); }

  // The 271-byte chunk. Read starts from the defaults, keeps them for fields beyond a
  // shorter chunk's end (a chunk ending before the coefficient keeps its defaults) and
  // fails with the stream's code (20 for data ending inside a field).
  bool Write(m7100::Stream& stream) const;
  bool Read(m7100::Stream& stream);
};

// A number that is a value: finite and not the no-value marker. NaN and infinities,
// which a damaged file or a broken sensor can bring, count as no value in balancing.
bool IsBalancerValue(double x);
