#pragma once
// The settings of a balancing job: the balancing mode (which decides the number of
// planes), display conventions, the units of every quantity, rotor data, weight positions
// and the options of the trial and correction runs. A balancer project file stores one as
// its settings chunk; the instrument keeps one among its global options.

#include <cstdint>

#include "datamodel/units/Unit.h"
#include "platform/base/WinTime.h"

namespace m7100 {
class Stream;
}

struct BalancerSettings {
  std::uint32_t mode = 4;
  // Direction of rotation: 0 clockwise, 1 counter-clockwise, 2 undefined.
  std::uint32_t rotationDirection = 2;
  std::uint32_t twoValuedOption = 0;
  // Measurement mode: 0 online meter (measures until stopped), 1 single.
  std::uint32_t setting32 = 1;
  // Detector of the amplitudes shown (1 peak, 2 peak-to-peak, 3 RMS); 0: the
  // instrument's global default.
  std::int32_t amplitudeMode = 0;
  std::uint8_t measurementByte = 0;   // resolution code: revolutions per block = 4 << code
  double nominalSpeedHz = 0.0;
  std::uint8_t fixedPositions1 = 0;   // fixed weight positions of plane 1
  // The average count of older files, which had no 32-bit one; 1 in memory after a read.
  std::uint8_t averageCountByte = 1;
  m7100::Unit amplitudeUnit = m7100::kUnitMmPerS;
  m7100::Unit speedUnit = m7100::kUnitRpm;
  m7100::Unit massUnit = m7100::kUnitGram;
  double rotorMassKg = 0.0;
  double radius1Mm = 0.0;             // radius of plane 1
  std::uint8_t keepFlags = 0;
  double qualityGrade = 0.0;          // balance quality grade G in mm/s
  std::uint8_t correctionByRemoval = 0;
  FILETIME time;
  std::uint8_t fixedPositions2 = 0;   // fixed weight positions of plane 2
  double radius2Mm = 0.0;             // radius of plane 2
  m7100::Unit rotorMassUnit = m7100::kUnitKilogram;
  m7100::Unit radiusUnit = m7100::kUnitMillimeter;
  std::uint8_t angleCounting = 0;
  double fixedSpeedHz = 0.0;
  m7100::Unit unbalanceUnit = m7100::kUnitGramMeter;
  std::uint8_t keepOption2 = 0;       // second keep option of the first trial weight
  std::uint32_t averageCount = 1;     // averages of each balancing measurement
  // The object that owns these settings; neither stored nor compared.
  void* owner = nullptr;

  // Every field back to its default, with the given owner.
  void Init(void* ownerLink);

  int PlaneCount() const { return PlaneCountOfMode(mode); }
  static int PlaneCountOfMode(std::uint32_t mode);
  bool IsBasicMode() const { return IsBasicModeNumber(mode); }
  static bool IsBasicModeNumber(std::uint32_t mode);

  // The metric or imperial unit set (the speed in RPM in both), every unit a plain table
  // unit without a user name.
  void SetDefaultUnits(bool imperial);
  // Every unit but the unbalance unit becomes the empty unit, so that units read from the
  // settings file start from nothing.
  void InitUnits();

  // Every field but the owner; doubles also equal when both are NaN.
  bool operator==(const BalancerSettings& other) const;
  bool operator!=(const BalancerSettings& other) const { return !(*this == other); }

  // The settings chunk of the balancer job file (308 bytes). Write first stamps the time
  // with the current local time. Read starts from the defaults (the owner stays), keeps
  // them for fields beyond a shorter chunk's end, reads a rotation direction above 2 and
  // an option above 1 as 0, and takes the one-byte count when the 32-bit one is below 2.
  // False with the stream's code.
  static constexpr std::uint32_t kChunkSize = 6 * 36 + 92;
  bool Write(m7100::Stream& stream);
  bool Read(m7100::Stream& stream);
};
