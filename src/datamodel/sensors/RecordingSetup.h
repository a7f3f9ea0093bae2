#pragma once
// The records that describe what a recording acquires: ChannelSetup (channels and sample
// rate), AcqExtraParams (length and trigger) and RecordingSetup (the acquisition setup as
// really acquired: channels, block geometry, start time, sensors, gains). Each is stored
// as a chunk; readers start from the defaults, take each field only while inside the
// chunk and skip what a newer, longer chunk added.

#include <cstdint>

#include "datamodel/measdef/SettingViolation.h"
#include "datamodel/sensors/Sensors.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

namespace m7100 {
class Stream;
}

class ChunkReader;

inline constexpr int kAcChannelSlots = 4;
inline constexpr int kDcChannelSlots = 4;

// Which channels of a board are recorded at which sample rate.
struct ChannelSetup {
  std::int32_t sampleRate = 65536;  // Hz
  BYTE flagByte = 1;                // stored, copied and compared only
  std::int32_t acCount = 4;         // number of AC flags; 4 whenever written
  std::int32_t dcCount = 4;         // number of DC flags; 4 whenever written
  std::int32_t tachoCount = 1;      // number of tacho flags; 1 whenever written
  BYTE acOn[kAcChannelSlots] = {1, 0, 0, 0};
  BYTE dcOn[kDcChannelSlots] = {0, 0, 0, 0};
  BYTE tachoOn = 0;
  std::int32_t tailWord = 0;  // stored, copied and compared only

  static constexpr std::uint32_t ChunkSize() { return 34; }

  bool operator==(const ChannelSetup& other) const;
  bool operator!=(const ChannelSetup& other) const { return !(*this == other); }

  // Sets the counts to 4, 4 and 1 in the record itself, then writes the chunk.
  bool Write(m7100::Stream& stream);
  bool Read(m7100::Stream& stream);
  // As a nested chunk: when the outer reader is already at its chunk's end, nothing is
  // read and the defaults stay.
  bool Read(m7100::Stream& stream, ChunkReader& outer);

  int AcChannelCount() const;
  bool AnyChannelOn() const;

  // sampleRate must be one of 32, 64, ... 65536 (powers of two) or 196608; corrected
  // to 65536. Violation kind 1, setting 104.
  bool ValidateSampleRate(const ValidationOptions& options);
};

// How long a recording runs and what starts it.
struct AcqExtraParams {
  float lengthMinutes = 0.0f;  // 0 = no limit
  std::int32_t triggerMode = 0;  // 0 at once, 1 at a tacho pulse, 2 by the level trigger
  float triggerLevel = 1.0f;     // of the level trigger
  BYTE triggerChannel = 0;       // AC channel 0-3 of the level trigger
  float pretriggerMinutes = 0.0f;
  std::int32_t word21 = 0;  // stored, copied and compared only
  std::int32_t word25 = 0;  // stored, copied and compared only

  static constexpr std::uint32_t ChunkSize() { return 29; }

  // Floats compared as floats.
  bool operator==(const AcqExtraParams& other) const;
  bool operator!=(const AcqExtraParams& other) const { return !(*this == other); }

  bool Write(m7100::Stream& stream) const;
  bool Read(m7100::Stream& stream);
  bool Read(m7100::Stream& stream, ChunkReader& outer);

  // The length in 100-ns units (computed in float, truncated).
  std::int64_t LengthTicks() const;

  // Every check runs; true only when none reported. Settings: 110 length (kind 9), 111
  // trigger mode (kind 1), 114 pretrigger (kind 9 below 0, kind 4 with the maximum as a
  // bound above it); with trigger mode 2 also 112 level (kind 10 for 0) and 113 channel
  // (kind 1).
  bool Validate(const ValidationOptions& options, float maxPretriggerMinutes);
};

// The acquisition setup of a stream of board data as it was really acquired.
struct RecordingSetup {
  ChannelSetup channels;
  std::int32_t streamFormat = 2;
  std::int32_t groupsPerBlock = 1024;  // 8-sample groups in one data block
  std::int32_t headBytes = 16;         // bytes of the block head
  std::int32_t rateCode = 0;           // the signal source's code of its top sample rate
  FILETIME startTime;                  // local time
  std::int32_t channelNumbers[kAcChannelSlots] = {0, 1, 2, 3};
  AcSensor acSensors[kAcChannelSlots];
  DcSensor dcSensors[kDcChannelSlots];
  TachoSensor tachoSensor;
  float channelGains[kAcChannelSlots] = {1.0f, 1.0f, 1.0f, 1.0f};
  float factorA = 1.0f;
  float factorB = 1.0f;
  std::int32_t biasMinutes = 0;

  // The defaults, with the current local time as the start.
  RecordingSetup();
  void Reset();

  // 106 bytes of fixed fields and the chunks of the nine sensors.
  std::uint32_t ChunkSize() const;
  // Non-const: the nested records set their fixed count words before writing.
  bool Write(m7100::Stream& stream);
  // Starts from the program's default setup.
  bool Read(m7100::Stream& stream);

  std::int32_t GetSampleRate() const { return channels.sampleRate; }
  int AcChannelCount() const;
  int DcChannelCount() const;
  int HasTacho() const { return channels.tachoOn != 0 ? 1 : 0; }
  bool IsAcChannelOn(unsigned i) const;
  bool IsDcChannelOn(unsigned i) const;
  bool IsTachoOn(unsigned i) const;

  // Bytes of one group: 8 samples of 3 bytes per recorded AC channel and a marker byte.
  // The products are 64-bit, so that a damaged block geometry cannot overflow them.
  std::int32_t GroupBytes() const;
  std::int64_t GroupsBytes() const;
  std::int64_t BlockBytes() const;
  std::int64_t SamplesPerBlock() const;
  // In 100-ns units; 0 when the sample rate is 0.
  std::int64_t BlockDuration() const;
  // seconds * sampleRate / samples per block; 0 for a block or rate that is not positive.
  std::uint32_t BlocksForTime(std::uint32_t seconds) const;
};

// Values and bytes of one preview frame.
int PreviewFrameValues(int tacho, int dcChannels, int acChannels);
int PreviewFrameBytes(int tacho, int dcChannels, int acChannels);

// The program's single default records; the default RecordingSetup is made on first
// use (program start), and its start time stays that moment.
const ChannelSetup& DefaultChannelSetup();
const AcqExtraParams& DefaultAcqExtraParams();
const RecordingSetup& DefaultRecordingSetup();
