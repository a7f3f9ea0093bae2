/*
 * Holds one run's values, clears and tests them in groups, and stores them as a chunk with a
 * second chunk for the coefficient nested inside. Absent numbers carry the undefined marker, which
 * the clearing methods set and the tests look for. Write and Read go through the fields in the
 * same order, and that order is the file format, so a field added to one must be added to the
 * other at the same place.
 */
#include "files/BalancerRunRecord.h"

#include <cmath>

#include "core/io/Chunk.h"
#include "core/io/Stream.h"
#include "core/values/ValueFunctions.h"

namespace {

std::uint64_t FileTimeBits(const FILETIME& time) {
  // The cast comes first because shifting a 32-bit DWORD by 32 is undefined.
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

bool IsBalancerValue(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

// The doubles have no initializers in the class, so each must be set here; a new double left out
// would hold garbage.
BalancerRunRecord::BalancerRunRecord() {
  const double none = m7100::UndefinedValue();
  amplitude = phase = speed = weightMass = weightAngle = extra1 = extra2 = none;
  coefficientMagnitude = coefficientAngle = splitAngle1 = splitAngle2 = none;
}

// Unlike in a fresh record, extra1 and extra2 keep their values, as do the coefficient's unit and
// detector.
void BalancerRunRecord::Reset(bool all) {
  const double none = m7100::UndefinedValue();
  status = warnings = 0;
  amplitude = phase = speed = weightMass = weightAngle = none;
  coefficientMagnitude = coefficientAngle = splitAngle1 = splitAngle2 = none;
  position1 = position2 = 0;
  if (all) extras = BalancerRunTrend{};
}

void BalancerRunRecord::ClearCoefficient() {
  coefficientMagnitude = coefficientAngle = m7100::UndefinedValue();
  coefficientUnit = m7100::kUnitMmPerS;
  coefficientDetector = 3;
}

void BalancerRunRecord::SetStoredCoefficient(double magnitude, double angle) {
  coefficientMagnitude = magnitude;
  coefficientAngle = angle;
  coefficientUnit = m7100::kUnitMmPerS;
  coefficientDetector = 3;
}

void BalancerRunRecord::GetStoredCoefficient(double& magnitude, double& angle) const {
  magnitude = coefficientMagnitude;
  angle = coefficientAngle;
}

void BalancerRunRecord::ClearWeight() {
  weightMass = weightAngle = splitAngle1 = splitAngle2 = m7100::UndefinedValue();
  position1 = position2 = 0;
}

// Merges rather than replaces: status 0x01 with warnings 0x08 becomes 0x09. The warnings are
// emptied, so a second call returns early and leaves a weight set in between alone.
void BalancerRunRecord::PromoteWarnings() {
  if (warnings == 0) return;
  status |= warnings;
  warnings = 0;
  ClearWeight();
}

bool BalancerRunRecord::HasAnyVectorValue() const {
  return IsBalancerValue(amplitude) || IsBalancerValue(phase) || IsBalancerValue(speed);
}

// Stricter than HasAnyVectorValue, which one number satisfies: an amplitude or speed of 0 fails
// here, while a phase of 0 is a valid angle.
bool BalancerRunRecord::HasVector() const {
  return IsBalancerValue(amplitude) && amplitude > 0.0 && IsBalancerValue(phase) && IsBalancerValue(speed) &&
         speed > 0.0;
}

bool BalancerRunRecord::HasCoefficient() const {
  return IsBalancerValue(coefficientMagnitude) && coefficientMagnitude > 0.0 && IsBalancerValue(coefficientAngle);
}

bool BalancerRunRecord::HasWeight() const { return IsBalancerValue(weightMass) && IsBalancerValue(weightAngle); }

// Plain == would make a record with a NaN unequal to its own copy, hence EqualOrBothNaN for the
// doubles.
bool BalancerRunRecord::operator==(const BalancerRunRecord& o) const {
  return status == o.status && warnings == o.warnings && entered == o.entered &&
         CompareFileTime(&time, &o.time) == 0 && laterCorrection == o.laterCorrection && runKind == o.runKind &&
         detector == o.detector && sensorIndex == o.sensorIndex && channel == o.channel &&
         position1 == o.position1 && position2 == o.position2 && amplitudeUnit == o.amplitudeUnit &&
         speedUnit == o.speedUnit && massUnit == o.massUnit && EqualOrBothNaN(amplitude, o.amplitude) &&
         EqualOrBothNaN(phase, o.phase) && EqualOrBothNaN(speed, o.speed) &&
         EqualOrBothNaN(weightMass, o.weightMass) && EqualOrBothNaN(weightAngle, o.weightAngle) &&
         EqualOrBothNaN(coefficientMagnitude, o.coefficientMagnitude) &&
         EqualOrBothNaN(coefficientAngle, o.coefficientAngle) && EqualOrBothNaN(splitAngle1, o.splitAngle1) &&
         EqualOrBothNaN(splitAngle2, o.splitAngle2);
}

// The && chain stops at the first failed write. The coefficient chunk takes 60 bytes: 4 for its
// length, 36 for the unit, 16 for two doubles and 4 for the detector. Begin is given the sizes
// beforehand, so a changed field means a changed constant.
bool BalancerRunRecord::Write(m7100::Stream& s) const {
  ChunkWriter record;
  ChunkWriter coefficient;
  return record.Begin(s, kChunkSize) && s.WriteU8(status) && s.WriteU8(warnings) && s.WriteU8(entered) &&
         s.WriteU64(FileTimeBits(time)) && s.WriteU32(laterCorrection) && s.WriteU32(runKind) &&
         s.WriteU32(detector) && s.WriteU8(sensorIndex) && s.WriteU8(channel) && amplitudeUnit.WriteChunk(s) &&
         speedUnit.WriteChunk(s) && massUnit.WriteChunk(s) && s.WriteDouble(amplitude) && s.WriteDouble(phase) &&
         s.WriteDouble(speed) && s.WriteDouble(weightMass) && s.WriteDouble(weightAngle) && s.WriteDouble(extra1) &&
         s.WriteDouble(extra2) && coefficient.Begin(s, kCoefficientChunkSize) &&
         s.WriteDouble(coefficientMagnitude) && s.WriteDouble(coefficientAngle) && coefficientUnit.WriteChunk(s) &&
         s.WriteU32(coefficientDetector) && coefficient.End() && s.WriteDouble(splitAngle1) &&
         s.WriteDouble(splitAngle2) && s.WriteU8(position1) && s.WriteU8(position2) && record.End();
}

bool BalancerRunRecord::Read(m7100::Stream& s) {
  *this = BalancerRunRecord();
  std::uint64_t timeBits = 0;
  ChunkReader r;
  if (!r.Begin(s) || !r.ReadU8(status) || !r.ReadU8(warnings) || !r.ReadU8(entered) || !r.ReadU64(timeBits) ||
      !r.ReadU32(laterCorrection) || !r.ReadU32(runKind) || !r.ReadU32(detector) || !r.ReadU8(sensorIndex) ||
      !r.ReadU8(channel) || !r.ReadUnit(amplitudeUnit) || !r.ReadUnit(speedUnit) || !r.ReadUnit(massUnit) ||
      !r.ReadDouble(amplitude) || !r.ReadDouble(phase) || !r.ReadDouble(speed) || !r.ReadDouble(weightMass) ||
      !r.ReadDouble(weightAngle) || !r.ReadDouble(extra1) || !r.ReadDouble(extra2)) {
    return false;
  }
  time.dwLowDateTime = static_cast<DWORD>(timeBits & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(timeBits >> 32);
  bool inside = false;
  // A 193-byte chunk ends right after extra2, so nothing is nested here and the coefficient keeps
  // its defaults.
  if (!r.IsInside(inside)) return false;
  if (inside) {
    // The outer chunk claims the nested one: data ending inside it is a damaged file.
    ClearCoefficient();
    ChunkReader c;
    const bool ok = c.Begin(s) && c.ReadDouble(coefficientMagnitude) && c.ReadDouble(coefficientAngle) &&
                    c.ReadUnit(coefficientUnit) && c.ReadU32(coefficientDetector) && c.End();
    if (!ok) {
      // Eof becomes a size error, so a caller can tell damage from a file that simply ended; other
      // codes stay.
      if (s.GetError() == m7100::Eof) s.SetError(m7100::StructSizeError);
      return false;
    }
  }
  return r.ReadDouble(splitAngle1) && r.ReadDouble(splitAngle2) && r.ReadU8(position1) && r.ReadU8(position2) &&
         r.End();
}
