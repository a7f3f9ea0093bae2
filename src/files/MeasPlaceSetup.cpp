/*
 * Stores the settings shared by a measuring place as nested chunks, each opened with its size, and
 * works out bearing fault factors from the geometry. Writing starts from ChunkSize, because the
 * size is handed over before the contents, and then sends the fields in a fixed order. Reading
 * starts from defaults and takes the same order, passing over nested parts once the outer chunk is
 * used up. Copying clones the speed source, and assignment swaps with such a copy. A new field
 * therefore has to enter the copy constructor, Swap, ChunkSize, Write and Read together.
 */
#include "files/MeasPlaceSetup.h"

#include <cmath>
#include <utility>

#include "core/io/Chunk.h"
#include "core/io/Stream.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/sensors/SpeedSourceParam.h"

namespace {

// Length word, the three counts, options, selections, place value, settling
// prolongation, the empty speed-source chunk, two bytes and two words.
constexpr std::uint32_t kSetupFixedBytes = 4 + 3 * 4 + MeasPlaceOptions::kChunkSize + 4 * 6 + 8 + 4 + 4 + 2 + 8;
// The length word and the two bytes, channel and group: 4 + 1 + 1.
constexpr std::uint32_t kChannelIdChunk = 6;
constexpr std::uint32_t kBearingHead = 4 + 1 + 1;

// A failed position query and a used-up chunk both give false, so callers skip the nested part in
// either case. ReadNested below keeps the two apart.
bool Inside(ChunkReader& reader) {
  bool inside = false;
  return reader.IsInside(inside) && inside;
}

}  // namespace

// ---- Options

bool MeasPlaceOptions::Write(m7100::Stream& s) const {
  ChunkWriter writer(s);
  // The chain stops at the first failed write. The fields and the length word add up to the 55
  // bytes of kChunkSize, so a field added here must raise that constant and appear at the same
  // place in Read.
  return writer.Begin(kChunkSize) && s.WriteU32(triggerMode) && s.WriteU32(trigger) && s.WriteI32(preTrigger) &&
         s.WriteFloat(thresholdLevel) && s.WriteU8(thresholdChannel) && s.WriteU32(runUpMode) &&
         s.WriteFloat(runUpSpeed) && s.WriteFloat(runUpTime) && s.WriteU32(spareWord) && s.WriteFloat(spareFactor) &&
         s.WriteU8(useAmplitudeTacho) && s.WriteFloat(amplitudeTachoHysteresis) && s.WriteFloat(runUpMinSpeed) &&
         s.WriteFloat(runUpMaxSpeed) && s.WriteU8(negativeAveraging) && writer.End();
}

bool MeasPlaceOptions::Read(m7100::Stream& s) {
  *this = MeasPlaceOptions();
  ChunkReader r(s);
  // Same order as Write. If one read fails, the fields after it keep the defaults set above.
  return r.Begin() && r.ReadU32(triggerMode) && r.ReadU32(trigger) && r.ReadI32(preTrigger) &&
         r.ReadFloat(thresholdLevel) && r.ReadU8(thresholdChannel) && r.ReadU32(runUpMode) &&
         r.ReadFloat(runUpSpeed) && r.ReadFloat(runUpTime) && r.ReadU32(spareWord) && r.ReadFloat(spareFactor) &&
         r.ReadU8(useAmplitudeTacho) && r.ReadFloat(amplitudeTachoHysteresis) && r.ReadFloat(runUpMinSpeed) &&
         r.ReadFloat(runUpMaxSpeed) && r.ReadU8(negativeAveraging) && r.End();
}

bool MeasPlaceOptions::operator==(const MeasPlaceOptions& o) const {
  // Floats are compared exactly, without a tolerance.
  return triggerMode == o.triggerMode && trigger == o.trigger && preTrigger == o.preTrigger &&
         thresholdLevel == o.thresholdLevel && thresholdChannel == o.thresholdChannel && runUpMode == o.runUpMode &&
         runUpSpeed == o.runUpSpeed && runUpTime == o.runUpTime && useAmplitudeTacho == o.useAmplitudeTacho &&
         amplitudeTachoHysteresis == o.amplitudeTachoHysteresis && runUpMinSpeed == o.runUpMinSpeed &&
         runUpMaxSpeed == o.runUpMaxSpeed && negativeAveraging == o.negativeAveraging;
}

// ---- Channel selection

bool ChannelId::Write(m7100::Stream& s) const {
  ChunkWriter writer(s);
  return writer.Begin(kChannelIdChunk) && s.WriteU8(channel) && s.WriteU8(group) && writer.End();
}

bool ChannelId::Read(m7100::Stream& s) {
  *this = ChannelId();
  ChunkReader r(s);
  return r.Begin() && r.ReadU8(channel) && r.ReadU8(group) && r.End();
}

// ---- Bearing

BearingEntry Bearing::DefaultEntry() {
  // With d = D = 1 and a zero angle the ratio used below is 1. While the inner ring turns, Ftf,
  // Bsf and Bpfo are then 0 and Bpfi is (1 + 1) x 0.5 = 1.
  BearingEntry entry;
  entry.ballCount = 1.0;
  entry.ballDiameter = 1.0;
  entry.pitchDiameter = 1.0;
  return entry;
}

// Varies with the length of the entry's name, so it has to be taken after the last change to the
// entry and before writing.
std::uint32_t Bearing::ChunkSize() const { return kBearingHead + entry.BlockSize(); }

bool Bearing::Write(m7100::Stream& s) const {
  ChunkWriter writer(s);
  return writer.Begin(ChunkSize()) && s.WriteU8(kind) && s.WriteU8(outerRingRotates) && entry.Write(s) &&
         writer.End();
}

bool Bearing::Read(m7100::Stream& s) {
  SetDefault();
  // SetDefault leaves the ring flag alone, so it is cleared separately; otherwise the value from
  // before the read could remain.
  outerRingRotates = 0;
  ChunkReader r(s);
  if (!r.Begin() || !r.ReadU8(kind) || !r.ReadU8(outerRingRotates)) return false;
  // When the chunk ends after the two bytes, the default entry stays beside the kind just read.
  if (Inside(r) && !entry.Read(s)) return false;
  return r.End();
}

void Bearing::SetFromEntry(const BearingEntry* listEntry) {
  // An entry without a name cannot be told apart by SameBearing, so it is treated like no entry.
  // The ring flag keeps its value here and in the other two setters.
  if (listEntry == nullptr || listEntry->name.IsEmpty()) {
    SetDefault();
    return;
  }
  kind = kFromList;
  entry = *listEntry;
}

void Bearing::SetGeometry(const BearingEntry* listEntry) {
  if (listEntry == nullptr) {
    SetDefault();
    return;
  }
  kind = kGeometry;
  entry.ballCount = listEntry->ballCount;
  entry.ballDiameter = listEntry->ballDiameter;
  entry.pitchDiameter = listEntry->pitchDiameter;
  entry.contactAngle = listEntry->contactAngle;
  // The old factors belong to another choice of bearing. Clearing flags below also removes
  // kFactorsGiven, without which Ftf and the others would return these zeros instead of computing
  // from the geometry.
  entry.ftf = entry.bsf = entry.bpfo = entry.bpfi = 0.0;
  entry.identifier = 0;
  entry.flags = 0;
}

void Bearing::SetDefault() {
  kind = kDefault;
  entry = DefaultEntry();
}

std::uint8_t Bearing::GetFrequencySource() const {
  // One nonzero number is enough to return the stored kind. A list bearing whose numbers are all 0
  // reports kDefault although its kind remains kFromList.
  for (const double* value : entry.Doubles()) {
    if (*value != 0.0) return kind;
  }
  return kDefault;
}

bool Bearing::SameBearing(const Bearing& other) const {
  if (kind != other.kind) return false;
  // Two bearings given by geometry count as the same even with different dimensions, and the ring
  // flag is ignored. Use operator== for an exact comparison.
  return kind != kFromList || entry.name == other.entry.name;
}

bool Bearing::RatioCos(double& value) const {
  // On false the value is left unwritten. The contact angle is in degrees: d = 10, D = 50 and an
  // angle of 0 give 10 / 50 x 1 = 0.2.
  if (entry.pitchDiameter == 0.0) return false;
  value = entry.ballDiameter / entry.pitchDiameter * std::cos(entry.contactAngle * kRadiansPerDegree);
  return true;
}

double Bearing::Ftf() const {
  if (entry.flags & BearingEntry::kFactorsGiven) return entry.ftf;
  double rc = 0.0;
  if (!RatioCos(rc)) return 0.0;
  // Only a flag of exactly 1 means a turning outer ring. For a ratio of 0.2 the factor is 0.8 x
  // 0.5 = 0.4, or 1.2 x 0.5 = 0.6 with the outer ring turning.
  return (outerRingRotates == 1 ? 1.0 + rc : 1.0 - rc) * 0.5;
}

double Bearing::Bsf() const {
  if (entry.flags & BearingEntry::kFactorsGiven) return entry.bsf;
  double rc = 0.0;
  // The ball diameter is a divisor here too, so it needs its own check besides the one in
  // RatioCos. With d = 10 and D = 50 the result is 2.5 x (1 - 0.04) = 2.4.
  if (!RatioCos(rc) || entry.ballDiameter == 0.0) return 0.0;
  return (entry.pitchDiameter * 0.5 / entry.ballDiameter) * (1.0 - rc * rc);
}

double Bearing::Bpfo() const {
  if (entry.flags & BearingEntry::kFactorsGiven) return entry.bpfo;
  double rc = 0.0;
  if (!RatioCos(rc)) return 0.0;
  // Eight balls and a ratio of 0.2 give 0.8 x 4 = 3.2. The computed Bpfo and Bpfi add up to the
  // ball count.
  return (1.0 - rc) * (entry.ballCount * 0.5);
}

double Bearing::Bpfi() const {
  if (entry.flags & BearingEntry::kFactorsGiven) return entry.bpfi;
  double rc = 0.0;
  if (!RatioCos(rc)) return 0.0;
  // The same eight balls give 1.2 x 4 = 4.8.
  return (1.0 + rc) * (entry.ballCount * 0.5);
}

bool Bearing::operator==(const Bearing& other) const {
  return kind == other.kind && outerRingRotates == other.outerRingRotates && entry == other.entry;
}

// ---- Setup

MeasPlaceSetup::MeasPlaceSetup() = default;

// Written out because the speed source is held by a unique_ptr: the copy gets its own clone, or
// none when the original has none.
MeasPlaceSetup::MeasPlaceSetup(const MeasPlaceSetup& o)
    : acCount(o.acCount),
      dcCount(o.dcCount),
      tachoCount(o.tachoCount),
      tacho(o.tacho),
      options(o.options),
      placeValue(o.placeValue),
      settlingProlongation(o.settlingProlongation),
      speedSource(o.speedSource ? o.speedSource->Clone() : nullptr),
      saveStreamSpeed(o.saveStreamSpeed),
      routeTriggerMode(o.routeTriggerMode),
      mpxInterval(o.mpxInterval),
      mpxTriggerTimeout(o.mpxTriggerTimeout) {
  for (int i = 0; i < kAcChannels; ++i) ac[i] = o.ac[i];
  for (int i = 0; i < kDcChannels; ++i) dc[i] = o.dc[i];
  for (int i = 0; i < kSelections; ++i) selections[i] = o.selections[i];
  for (int i = 0; i < kBearings; ++i) bearings[i] = o.bearings[i];
}

MeasPlaceSetup& MeasPlaceSetup::operator=(const MeasPlaceSetup& other) {
  // The argument of Assign is passed by value, so the copy is complete before this object changes.
  // If copying throws, the old contents remain.
  if (this != &other) Assign(other);
  return *this;
}

MeasPlaceSetup::~MeasPlaceSetup() = default;

void MeasPlaceSetup::Assign(MeasPlaceSetup copy) { Swap(copy); }

// Assignment and the reset in Read both pass through here; a member left out would silently keep
// its old value.
void MeasPlaceSetup::Swap(MeasPlaceSetup& o) noexcept {
  using std::swap;
  swap(acCount, o.acCount);
  swap(ac, o.ac);
  swap(dcCount, o.dcCount);
  swap(dc, o.dc);
  swap(tachoCount, o.tachoCount);
  swap(tacho, o.tacho);
  swap(options, o.options);
  swap(selections, o.selections);
  swap(bearings, o.bearings);
  swap(placeValue, o.placeValue);
  swap(settlingProlongation, o.settlingProlongation);
  swap(speedSource, o.speedSource);
  swap(saveStreamSpeed, o.saveStreamSpeed);
  swap(routeTriggerMode, o.routeTriggerMode);
  swap(mpxInterval, o.mpxInterval);
  swap(mpxTriggerTimeout, o.mpxTriggerTimeout);
}

std::uint32_t MeasPlaceSetup::ChunkSize() const {
  // The fixed bytes already count 4 for an empty speed-source chunk, and SpeedSourceChunkSize
  // counts the whole chunk, so those 4 are taken off first.
  std::uint32_t size = kSetupFixedBytes - 4 + SpeedSourceChunkSize(speedSource.get());
  for (const AcSensor& sensor : ac) size += sensor.GetChunkSize();
  for (const DcSensor& sensor : dc) size += sensor.GetChunkSize();
  size += TachoSensor::GetChunkSize();
  for (const Bearing& bearing : bearings) size += bearing.ChunkSize();
  return size;
}

bool MeasPlaceSetup::Write(m7100::Stream& s) {
  // Read stores whatever counts the stream held. They are set back to the array sizes because the
  // loops below write whole arrays, which is also why this method is not const.
  acCount = kAcChannels;
  dcCount = kDcChannels;
  tachoCount = 1;
  ChunkWriter writer(s);
  if (!writer.Begin(ChunkSize()) || !s.WriteU32(acCount)) return false;
  for (const AcSensor& sensor : ac) {
    if (!sensor.WriteChunk(s)) return false;
  }
  if (!s.WriteU32(dcCount)) return false;
  for (const DcSensor& sensor : dc) {
    if (!sensor.WriteChunk(s)) return false;
  }
  if (!s.WriteU32(tachoCount) || !tacho.WriteChunk(s) || !options.Write(s)) return false;
  for (const ChannelId& selection : selections) {
    if (!selection.Write(s)) return false;
  }
  for (const Bearing& bearing : bearings) {
    if (!bearing.Write(s)) return false;
  }
  return s.WriteDouble(placeValue) && s.WriteU32(settlingProlongation) && WriteSpeedSource(s, speedSource.get()) &&
         s.WriteU8(saveStreamSpeed) && s.WriteU8(routeTriggerMode) && s.WriteU32(mpxInterval) &&
         s.WriteU32(mpxTriggerTimeout) && writer.End();
}

namespace {

// Reads a nested record only while the reader stands inside its chunk.
template <class Record>
bool ReadNested(ChunkReader& reader, m7100::Stream& stream, Record& record) {
  // A failed query is an error here, while a used-up chunk is a success that leaves the record at
  // its default.
  bool inside = false;
  if (!reader.IsInside(inside)) return false;
  return !inside || record.ReadChunk(stream);
}

// The same rule for records whose method is called Read instead of ReadChunk.
template <class Record>
bool ReadNestedPlain(ChunkReader& reader, m7100::Stream& stream, Record& record) {
  bool inside = false;
  if (!reader.IsInside(inside)) return false;
  return !inside || record.Read(stream);
}

}  // namespace

bool MeasPlaceSetup::Read(m7100::Stream& s) {
  // Also drops an old speed source, which would otherwise survive when the chunk ends before that
  // part. After a failed read the setup is left partly filled.
  Assign(MeasPlaceSetup());
  ChunkReader r(s);
  // The count is kept as a field but does not steer the loop, which runs over the fixed array; the
  // DC and tacho counts are handled alike.
  if (!r.Begin() || !r.ReadU32(acCount)) return false;
  for (AcSensor& sensor : ac) {
    if (!ReadNested(r, s, sensor)) return false;
  }
  if (!r.ReadU32(dcCount)) return false;
  for (DcSensor& sensor : dc) {
    if (!ReadNested(r, s, sensor)) return false;
  }
  if (!r.ReadU32(tachoCount) || !ReadNested(r, s, tacho) || !ReadNestedPlain(r, s, options)) return false;
  for (ChannelId& selection : selections) {
    if (!ReadNestedPlain(r, s, selection)) return false;
  }
  for (Bearing& bearing : bearings) {
    if (!ReadNestedPlain(r, s, bearing)) return false;
  }
  if (!r.ReadDouble(placeValue) || !r.ReadU32(settlingProlongation)) return false;
  if (Inside(r) && !ReadSpeedSource(s, speedSource)) return false;
  return r.ReadU8(saveStreamSpeed) && r.ReadU8(routeTriggerMode) && r.ReadU32(mpxInterval) &&
         r.ReadU32(mpxTriggerTimeout) && r.End();
}

bool MeasPlaceSetup::operator==(const MeasPlaceSetup& o) const {
  for (int i = 0; i < kAcChannels; ++i) {
    if (ac[i] != o.ac[i]) return false;
  }
  for (int i = 0; i < kDcChannels; ++i) {
    if (dc[i] != o.dc[i]) return false;
  }
  if (tacho != o.tacho || !(options == o.options)) return false;
  for (int i = 0; i < kSelections; ++i) {
    if (!(selections[i] == o.selections[i])) return false;
  }
  for (int i = 0; i < kBearings; ++i) {
    if (bearings[i] != o.bearings[i]) return false;
  }
  // A place value that is NaN on both sides counts as equal, so a copy still compares equal to its
  // original.
  if (!EqualOrBothNaN(placeValue, o.placeValue) || settlingProlongation != o.settlingProlongation) return false;
  // Both must have a source or both lack one before the other side's pointer is followed.
  if (static_cast<bool>(speedSource) != static_cast<bool>(o.speedSource)) return false;
  if (speedSource && !speedSource->Equals(*o.speedSource)) return false;
  return saveStreamSpeed == o.saveStreamSpeed && routeTriggerMode == o.routeTriggerMode &&
         mpxInterval == o.mpxInterval && mpxTriggerTimeout == o.mpxTriggerTimeout;
}
