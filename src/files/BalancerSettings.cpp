/*
 * Compares the settings of a job and stores them as one chunk. Write stamps the time and puts
 * out-of-range options to 0 in the file only. Read restores the defaults first, fills the fields
 * in the order Write used, and then corrects the options and settles which of the two stored
 * average counts applies.
 */
#include "files/BalancerSettings.h"

#include <algorithm>
#include <cmath>

#include "core/io/Chunk.h"
#include "core/io/Stream.h"
#include "core/values/FileTimes.h"

namespace {

bool SameDouble(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::uint64_t FileTimeBits(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void SetFileTimeBits(FILETIME& time, std::uint64_t bits) {
  time.dwLowDateTime = static_cast<DWORD>(bits & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(bits >> 32);
}

}  // namespace

// The assignment also clears owner, which is why it is set afterwards. The empty braces zero time,
// the one field without a default in the class.
void BalancerSettings::Init(void* ownerLink) {
  *this = BalancerSettings{};
  owner = ownerLink;
}

// Modes 0, 1 and 4 use one plane; every other number, including an unknown one, counts as two.
int BalancerSettings::PlaneCountOfMode(std::uint32_t mode) { return mode == 0 || mode == 1 || mode == 4 ? 1 : 2; }

bool BalancerSettings::IsBasicModeNumber(std::uint32_t mode) { return mode == 0 || mode == 1 || mode == 6; }

// Only the units change; stored values such as rotorMassKg and radius1Mm are not converted.
void BalancerSettings::SetDefaultUnits(bool imperial) {
  using namespace m7100;
  amplitudeUnit = imperial ? kUnitInPerS : kUnitMmPerS;
  speedUnit = kUnitRpm;
  massUnit = imperial ? kUnitOunce : kUnitGram;
  rotorMassUnit = imperial ? kUnitPound : kUnitKilogram;
  radiusUnit = imperial ? kUnitInch : kUnitMillimeter;
  unbalanceUnit = imperial ? kUnitOunceMeter : kUnitGramMeter;
}

void BalancerSettings::InitUnits() {
  amplitudeUnit = speedUnit = massUnit = rotorMassUnit = radiusUnit = m7100::kUnitUndefined;
}

bool BalancerSettings::operator==(const BalancerSettings& o) const {
  return mode == o.mode && rotationDirection == o.rotationDirection && twoValuedOption == o.twoValuedOption &&
         setting32 == o.setting32 && amplitudeMode == o.amplitudeMode && measurementByte == o.measurementByte &&
         SameDouble(nominalSpeedHz, o.nominalSpeedHz) && fixedPositions1 == o.fixedPositions1 &&
         averageCountByte == o.averageCountByte && amplitudeUnit == o.amplitudeUnit && speedUnit == o.speedUnit &&
         massUnit == o.massUnit && SameDouble(rotorMassKg, o.rotorMassKg) && SameDouble(radius1Mm, o.radius1Mm) &&
         keepFlags == o.keepFlags && SameDouble(qualityGrade, o.qualityGrade) &&
         correctionByRemoval == o.correctionByRemoval && CompareFileTime(&time, &o.time) == 0 &&
         fixedPositions2 == o.fixedPositions2 && SameDouble(radius2Mm, o.radius2Mm) &&
         rotorMassUnit == o.rotorMassUnit && radiusUnit == o.radiusUnit && angleCounting == o.angleCounting &&
         SameDouble(fixedSpeedHz, o.fixedSpeedHz) && unbalanceUnit == o.unbalanceUnit &&
         keepOption2 == o.keepOption2 && averageCount == o.averageCount;
}

// Not const because of the time stamp: a copy taken before the call can compare unequal
// afterwards.
bool BalancerSettings::Write(m7100::Stream& s) {
  time = GetLocalFileTime();
  // The 308 bytes are 4 for the length, six units of 36 and 88 of plain fields; a changed field
  // means a changed kChunkSize.
  ChunkWriter writer;
  // The count goes out twice: 300 becomes 255 in the byte and stays 300 in the 32-bit field at the
  // end.
  return writer.Begin(s, kChunkSize) && s.WriteU32(mode) && s.WriteU32(rotationDirection > 2 ? 0 : rotationDirection) &&
         s.WriteU32(twoValuedOption > 1 ? 0 : twoValuedOption) && s.WriteU32(setting32) && s.WriteI32(amplitudeMode) &&
         s.WriteU8(measurementByte) && s.WriteDouble(nominalSpeedHz) && s.WriteU8(fixedPositions1) &&
         s.WriteU8(static_cast<std::uint8_t>(std::min<std::uint32_t>(averageCount, 255))) &&
         amplitudeUnit.WriteChunk(s) && speedUnit.WriteChunk(s) && massUnit.WriteChunk(s) &&
         s.WriteDouble(rotorMassKg) && s.WriteDouble(radius1Mm) && s.WriteU8(keepFlags) &&
         s.WriteDouble(qualityGrade) && s.WriteU8(correctionByRemoval) && s.WriteU64(FileTimeBits(time)) &&
         s.WriteU8(fixedPositions2) && s.WriteDouble(radius2Mm) && rotorMassUnit.WriteChunk(s) &&
         radiusUnit.WriteChunk(s) && s.WriteU8(angleCounting) && s.WriteDouble(fixedSpeedHz) &&
         unbalanceUnit.WriteChunk(s) && s.WriteU8(keepOption2) && s.WriteU32(averageCount) && writer.End();
}

bool BalancerSettings::Read(m7100::Stream& s) {
  // The owner is passed by value, so it survives the reset that Init makes.
  Init(owner);
  std::uint64_t timeBits = 0;
  ChunkReader r;
  const bool ok =
      r.Begin(s) && r.ReadU32(mode) && r.ReadU32(rotationDirection) && r.ReadU32(twoValuedOption) &&
      r.ReadU32(setting32) && r.ReadI32(amplitudeMode) && r.ReadU8(measurementByte) && r.ReadDouble(nominalSpeedHz) &&
      r.ReadU8(fixedPositions1) && r.ReadU8(averageCountByte) && r.ReadUnit(amplitudeUnit) && r.ReadUnit(speedUnit) &&
      r.ReadUnit(massUnit) && r.ReadDouble(rotorMassKg) && r.ReadDouble(radius1Mm) && r.ReadU8(keepFlags) &&
      r.ReadDouble(qualityGrade) && r.ReadU8(correctionByRemoval) && r.ReadU64(timeBits) && r.ReadU8(fixedPositions2) &&
      r.ReadDouble(radius2Mm) && r.ReadUnit(rotorMassUnit) && r.ReadUnit(radiusUnit) && r.ReadU8(angleCounting) &&
      r.ReadDouble(fixedSpeedHz) && r.ReadUnit(unbalanceUnit) && r.ReadU8(keepOption2) && r.ReadU32(averageCount) &&
      r.End();
  // After a failure the fields read so far stay changed and time is zero.
  if (!ok) return false;
  SetFileTimeBits(time, timeBits);
  // A 3 from the file becomes 0, clockwise, and not the default 2.
  if (rotationDirection > 2) rotationDirection = 0;
  if (twoValuedOption > 1) twoValuedOption = 0;
  // Files from before the 32-bit count keep theirs in the byte; in memory only the
  // 32-bit count is used, so the byte is 1 whichever way the count came.
  if (averageCount < 2) averageCount = averageCountByte;
  // Must follow the fallback above, which needs the byte: a file with 8 in the byte and no 32-bit
  // count gives 8. The byte is compared by operator==, so one fixed value keeps equal settings
  // equal.
  averageCountByte = 1;
  return true;
}
