/*
 * Compares, stores, loads and checks the records of a recording, and derives its block sizes and
 * times from them. RecordingSetup writes its channel flags and sensors as chunks nested in its
 * own, and each size is announced before the fields, so the ChunkSize, Write and Read of a record
 * must change together. Reading first puts the defaults in place and then overwrites them field by
 * field in the written order; a failed read leaves a mix of both. Validation sends each setting
 * through Settle, which keeps, corrects or reports it. The block arithmetic counts the AC channel
 * flags, not the stored count words.
 */
#include "datamodel/sensors/RecordingSetup.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/io/Chunk.h"
#include "core/io/Stream.h"
#include "core/log/Ret.h"
#include "core/values/FileTimes.h"

namespace {

// Ids of the recording settings named in violations.
constexpr int kSettingSampleRate = 104;
constexpr int kSettingLength = 110;
constexpr int kSettingTriggerMode = 111;
constexpr int kSettingTriggerLevel = 112;
constexpr int kSettingTriggerChannel = 113;
constexpr int kSettingPretrigger = 114;

// The last entry, 196608, is 3 * 65536 and not a power of two, so a power-of-two test could not
// replace the table.
constexpr std::int32_t kAllowedSampleRates[] = {32,   64,   128,   256,   512,   1024,  2048,
                                                4096, 8192, 16384, 32768, 65536, 196608};

constexpr std::int64_t kTicksPerSecond = 10000000;

// The outcome of one failed check: the value put right with its fallback when the
// options ask for it and the fallback passes, else the violation reported.
template <class T, class Test>
bool Settle(T& value, T fallback, Test passes, const ValidationOptions& options, SettingViolation violation) {
  if (passes(value)) return true;
  // The fallback has to pass the same test, since a limit given by the caller may rule out the
  // default too. In that case the value stays as it was and the violation is reported even with
  // correction on.
  if (options.correct && passes(fallback)) {
    value = fallback;
    return true;
  }
  // Without a list to fill, only the false result tells of the failure. A corrected value leaves
  // no entry.
  if (options.violations) options.violations->push_back(std::move(violation));
  return false;
}

// A flag is on for any nonzero byte, so a stored 2 counts as one channel, not two.
int CountOn(const BYTE* flags, int n) {
  return static_cast<int>(std::count_if(flags, flags + n, [](BYTE flag) { return flag != 0; }));
}

// The low half goes first; ReadFileTime takes the same eight bytes back as one 64-bit value and
// splits it into its low and high 32 bits.
bool WriteFileTime(m7100::Stream& stream, const FILETIME& time) {
  return stream.WriteU32(time.dwLowDateTime) && stream.WriteU32(time.dwHighDateTime);
}

// A field of a fixed width read as its raw bytes, only while inside the chunk.
bool ReadFileTime(ChunkReader& reader, FILETIME& time) {
  // Starts from the time already held, so that a read which finds the chunk ended and leaves the
  // value alone hands the same time back.
  std::uint64_t value = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  if (!reader.ReadU64(value)) return false;
  time.dwLowDateTime = static_cast<DWORD>(value);
  time.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return true;
}

// A nested chunk, read only while the outer reader stands inside its chunk.
template <class ReadNested>
bool ReadIfInside(ChunkReader& outer, ReadNested readNested) {
  // There are three outcomes: a failed position query is an error, standing at the end of the
  // chunk is a success that reads nothing, and otherwise the nested read decides.
  bool inside = false;
  if (!outer.IsInside(inside)) return false;
  return !inside || readNested();
}

}  // namespace

// ---- ChannelSetup

bool ChannelSetup::operator==(const ChannelSetup& other) const {
  return sampleRate == other.sampleRate && flagByte == other.flagByte && acCount == other.acCount &&
         dcCount == other.dcCount && tachoCount == other.tachoCount &&
         std::equal(acOn, acOn + kAcChannelSlots, other.acOn) &&
         std::equal(dcOn, dcOn + kDcChannelSlots, other.dcOn) && tachoOn == other.tachoOn &&
         tailWord == other.tailWord;
}

// The announced 34 bytes are 30 bytes of fields and 4 for the chunk itself. The counts are set
// first because the two flag runs are written with their fixed lengths whatever the counts held
// before.
bool ChannelSetup::Write(m7100::Stream& stream) {
  acCount = kAcChannelSlots;
  dcCount = kDcChannelSlots;
  tachoCount = 1;
  ChunkWriter writer;
  return writer.Begin(stream, ChunkSize()) && stream.WriteI32(sampleRate) && stream.WriteU8(flagByte) &&
         stream.WriteI32(acCount) && stream.WriteI32(dcCount) && stream.WriteI32(tachoCount) &&
         stream.Write(acOn, kAcChannelSlots) && stream.Write(dcOn, kDcChannelSlots) && stream.WriteU8(tachoOn) &&
         stream.WriteI32(tailWord) && writer.End();
}

// The stored counts are read but do not steer the reading: a count of 100 still fills only the
// four slots of each flag array.
bool ChannelSetup::Read(m7100::Stream& stream) {
  *this = ChannelSetup();
  ChunkReader reader;
  return reader.Begin(stream) && reader.ReadI32(sampleRate) && reader.ReadU8(flagByte) && reader.ReadI32(acCount) &&
         reader.ReadI32(dcCount) && reader.ReadI32(tachoCount) && reader.ReadByteRun(acOn, kAcChannelSlots) &&
         reader.ReadByteRun(dcOn, kDcChannelSlots) && reader.ReadU8(tachoOn) && reader.ReadI32(tailWord) &&
         reader.End();
}

// The reset comes before the question to the outer reader; otherwise a reused record would keep
// its old channels when the outer chunk has already ended.
bool ChannelSetup::Read(m7100::Stream& stream, ChunkReader& outer) {
  *this = ChannelSetup();
  return ReadIfInside(outer, [&] { return Read(stream); });
}

int ChannelSetup::AcChannelCount() const { return CountOn(acOn, kAcChannelSlots); }

bool ChannelSetup::AnyChannelOn() const {
  return CountOn(acOn, kAcChannelSlots) > 0 || CountOn(dcOn, kDcChannelSlots) > 0 || tachoOn != 0;
}

// With correction on this cannot fail, because the fallback of 65536 is itself in the table.
bool ChannelSetup::ValidateSampleRate(const ValidationOptions& options) {
  const auto allowed = [](std::int32_t rate) {
    return std::find(std::begin(kAllowedSampleRates), std::end(kAllowedSampleRates), rate) !=
           std::end(kAllowedSampleRates);
  };
  return Settle(sampleRate, DefaultChannelSetup().sampleRate, allowed, options,
                SettingViolation(kViolationNotAllowed, kSettingSampleRate));
}

// ---- AcqExtraParams

bool AcqExtraParams::operator==(const AcqExtraParams& other) const {
  return lengthMinutes == other.lengthMinutes && triggerMode == other.triggerMode &&
         triggerLevel == other.triggerLevel && triggerChannel == other.triggerChannel &&
         pretriggerMinutes == other.pretriggerMinutes && word21 == other.word21 && word25 == other.word25;
}

bool AcqExtraParams::Write(m7100::Stream& stream) const {
  ChunkWriter writer;
  return writer.Begin(stream, ChunkSize()) && stream.WriteFloat(lengthMinutes) && stream.WriteI32(triggerMode) &&
         stream.WriteFloat(triggerLevel) && stream.WriteU8(triggerChannel) && stream.WriteFloat(pretriggerMinutes) &&
         stream.WriteI32(word21) && stream.WriteI32(word25) && writer.End();
}

bool AcqExtraParams::Read(m7100::Stream& stream) {
  *this = AcqExtraParams();
  ChunkReader reader;
  return reader.Begin(stream) && reader.ReadFloat(lengthMinutes) && reader.ReadI32(triggerMode) &&
         reader.ReadFloat(triggerLevel) && reader.ReadU8(triggerChannel) && reader.ReadFloat(pretriggerMinutes) &&
         reader.ReadI32(word21) && reader.ReadI32(word25) && reader.End();
}

bool AcqExtraParams::Read(m7100::Stream& stream, ChunkReader& outer) {
  *this = AcqExtraParams();
  return ReadIfInside(outer, [&] { return Read(stream); });
}

std::int64_t AcqExtraParams::LengthTicks() const {
  // One minute is 60 s of 10,000,000 ticks, hence 6e8; 1.5 minutes give 900,000,000 ticks.
  const float ticks = lengthMinutes * 6e8f;
  // Beyond the 64-bit range (or NaN) the conversion would be undefined.
  if (!(std::fabs(ticks) < 9.2e18f)) return 0;
  // The bound above lies just under 2^63, about 9.22e18. Lengths beyond it give 0, the same result
  // as a length of 0.
  return static_cast<std::int64_t>(ticks);
}

bool AcqExtraParams::Validate(const ValidationOptions& options, float maxPretriggerMinutes) {
  const AcqExtraParams& defaults = DefaultAcqExtraParams();
  // The results are joined with &= and not with &&, which would stop at the first failure and hide
  // the later violations.
  bool ok = true;
  ok &= Settle(lengthMinutes, defaults.lengthMinutes, [](float v) { return v >= 0.0f; }, options,
               SettingViolation(kViolationNotNegative, kSettingLength));
  // The cast folds both bounds into one comparison: -1 becomes 4294967295 and fails like 3 does.
  ok &= Settle(triggerMode, defaults.triggerMode, [](std::int32_t v) { return static_cast<std::uint32_t>(v) <= 2; },
               options, SettingViolation(kViolationNotAllowed, kSettingTriggerMode));
  ok &= Settle(pretriggerMinutes, defaults.pretriggerMinutes, [](float v) { return v >= 0.0f; }, options,
               SettingViolation(kViolationNotNegative, kSettingPretrigger));
  // A second check of the same value, because the two bounds report different kinds. It sees what
  // the first one may have corrected. With a maximum of 3, a value of 5 becomes the default 0, not
  // 3; without correction the violation carries the 3.
  ok &= Settle(pretriggerMinutes, defaults.pretriggerMinutes,
               [maxPretriggerMinutes](float v) { return v <= maxPretriggerMinutes; }, options,
               SettingViolation(kViolationAtMost, kSettingPretrigger,
                                std::make_shared<m7100::LimitValueTempl<float>>(2, maxPretriggerMinutes)));
  // Uses the mode after its own check: a mode of 7 corrected to 0 skips the level trigger's
  // settings, which have a meaning only in mode 2.
  if (triggerMode == 2) {
    ok &= Settle(triggerLevel, defaults.triggerLevel, [](float v) { return v != 0.0f; }, options,
                 SettingViolation(kViolationNotZero, kSettingTriggerLevel));
    // The channel is an unsigned byte, so the upper bound alone limits it to 0 to 3.
    ok &= Settle(triggerChannel, defaults.triggerChannel, [](BYTE v) { return v < kAcChannelSlots; }, options,
                 SettingViolation(kViolationNotAllowed, kSettingTriggerChannel));
  }
  return ok;
}

// ---- RecordingSetup

// The bias that comes with the local time is not kept: biasMinutes stays 0.
RecordingSetup::RecordingSetup() {
  LONG bias = 0;
  GetLocalFileTimeAndBias(startTime, bias);
}

// Takes the present local time as the start, unlike Read, which begins with the shared default and
// the start time fixed in it.
void RecordingSetup::Reset() { *this = RecordingSetup(); }

std::uint32_t RecordingSetup::ChunkSize() const {
  // The fixed part is 4 + 34 + 16 + 8 + 16 + 16 + 12 = 106 bytes: the chunk itself, the channels,
  // four words, the start time, the channel numbers, the gains, and the two factors with the bias.
  std::uint32_t size = 4 + ChannelSetup::ChunkSize() + 4 * 4 + 8 + 4 * kAcChannelSlots + 4 * kAcChannelSlots + 3 * 4;
  // The AC and DC sensor chunks grow with their names, so the size has to be computed anew for
  // each write.
  for (const AcSensor& sensor : acSensors) size += sensor.GetChunkSize();
  for (const DcSensor& sensor : dcSensors) size += sensor.GetChunkSize();
  return size + TachoSensor::GetChunkSize();
}

bool RecordingSetup::Write(m7100::Stream& stream) {
  ChunkWriter writer;
  if (!writer.Begin(stream, ChunkSize()) || !channels.Write(stream) || !stream.WriteI32(streamFormat) ||
      !stream.WriteI32(groupsPerBlock) || !stream.WriteI32(headBytes) || !stream.WriteI32(rateCode) ||
      !WriteFileTime(stream, startTime))
    return false;
  for (std::int32_t number : channelNumbers)
    if (!stream.WriteI32(number)) return false;
  for (const AcSensor& sensor : acSensors)
    if (!sensor.WriteChunk(stream)) return false;
  for (const DcSensor& sensor : dcSensors)
    if (!sensor.WriteChunk(stream)) return false;
  if (!tachoSensor.WriteChunk(stream)) return false;
  for (float gain : channelGains)
    if (!stream.WriteFloat(gain)) return false;
  return stream.WriteFloat(factorA) && stream.WriteFloat(factorB) && stream.WriteI32(biasMinutes) && writer.End();
}

// Copying the shared default also resets the sensors, so those that a short chunk does not reach
// hold default values and not the ones of an earlier read.
bool RecordingSetup::Read(m7100::Stream& stream) {
  *this = DefaultRecordingSetup();
  ChunkReader reader;
  if (!reader.Begin(stream) || !channels.Read(stream, reader) || !reader.ReadI32(streamFormat) ||
      !reader.ReadI32(groupsPerBlock) || !reader.ReadI32(headBytes) || !reader.ReadI32(rateCode) ||
      !ReadFileTime(reader, startTime))
    return false;
  for (std::int32_t& number : channelNumbers)
    if (!reader.ReadI32(number)) return false;
  for (AcSensor& sensor : acSensors)
    if (!ReadIfInside(reader, [&] { return sensor.ReadChunk(stream); })) return false;
  for (DcSensor& sensor : dcSensors)
    if (!ReadIfInside(reader, [&] { return sensor.ReadChunk(stream); })) return false;
  if (!ReadIfInside(reader, [&] { return tachoSensor.ReadChunk(stream); })) return false;
  for (float& gain : channelGains)
    if (!reader.ReadFloat(gain)) return false;
  return reader.ReadFloat(factorA) && reader.ReadFloat(factorB) && reader.ReadI32(biasMinutes) && reader.End();
}

int RecordingSetup::AcChannelCount() const { return CountOn(channels.acOn, kAcChannelSlots); }

int RecordingSetup::DcChannelCount() const { return CountOn(channels.dcOn, kDcChannelSlots); }

// The index is unsigned, so a negative one passed in turns into a large number and is answered
// with false.
bool RecordingSetup::IsAcChannelOn(unsigned i) const { return i < kAcChannelSlots && channels.acOn[i] != 0; }

bool RecordingSetup::IsDcChannelOn(unsigned i) const { return i < kDcChannelSlots && channels.dcOn[i] != 0; }

bool RecordingSetup::IsTachoOn(unsigned i) const { return i == 0 && channels.tachoOn != 0; }

// DC channels and the tacho add no bytes. One AC channel gives 8 * 3 + 1 = 25 bytes, two give 49.
std::int32_t RecordingSetup::GroupBytes() const { return AcChannelCount() * 24 + 1; }

// The cast comes before the product; cast afterwards, the product would already have overflowed in
// 32 bits. One channel and 1024 groups give 25600 bytes, and BlockBytes adds the 16 of the head.
std::int64_t RecordingSetup::GroupsBytes() const {
  return static_cast<std::int64_t>(GroupBytes()) * groupsPerBlock;
}

std::int64_t RecordingSetup::BlockBytes() const { return GroupsBytes() + headBytes; }

std::int64_t RecordingSetup::SamplesPerBlock() const { return static_cast<std::int64_t>(groupsPerBlock) * 8; }

std::int64_t RecordingSetup::BlockDuration() const {
  if (channels.sampleRate == 0) return 0;
  // Multiplies before dividing, since 8192 / 65536 alone would be 0 in integers: 8192 * 10000000 /
  // 65536 = 1250000 ticks, an eighth of a second.
  return SamplesPerBlock() * kTicksPerSecond / channels.sampleRate;
}

std::uint32_t RecordingSetup::BlocksForTime(std::uint32_t seconds) const {
  const std::int64_t samplesPerBlock = SamplesPerBlock();
  if (samplesPerBlock <= 0 || channels.sampleRate <= 0) return 0;
  // Rounds down, so a block that is only partly filled is not counted: 10 s at 65536 Hz with 8192
  // samples per block give 80 blocks.
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(seconds) * channels.sampleRate / samplesPerBlock);
}

// ---- Frames and defaults

int PreviewFrameValues(int tacho, int dcChannels, int acChannels) { return tacho + 2 * acChannels + dcChannels; }

// A value takes 4 bytes and an AC channel has two values: a tacho, one DC and two AC channels make
// 1 + 4 + 1 = 6 values, or 24 bytes.
int PreviewFrameBytes(int tacho, int dcChannels, int acChannels) {
  return 4 * PreviewFrameValues(tacho, dcChannels, acChannels);
}

const ChannelSetup& DefaultChannelSetup() {
  static const ChannelSetup defaults;
  return defaults;
}

const AcqExtraParams& DefaultAcqExtraParams() {
  static const AcqExtraParams defaults;
  return defaults;
}

// Being local, the record is built at the first call, so a static object elsewhere can use it
// during its own construction.
const RecordingSetup& DefaultRecordingSetup() {
  static const RecordingSetup defaults;
  return defaults;
}
