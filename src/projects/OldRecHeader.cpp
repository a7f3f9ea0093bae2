/*
 * Turns the header of an old one-file recording into a current RecorderHeader. One table of byte
 * offsets per version lets a single routine, Convert, serve the three entry points, which differ
 * only in the table they pass. Convert starts from the default header, copies the stored fields
 * over it, sets some others to fixed values and hands the result over only at the end. The
 * functions keep no state between calls.
 */
#include "projects/OldRecHeader.h"

#include <algorithm>
#include <bit>

#include "projects/OldUnit.h"

namespace {

// Where the fields of one old header version lie; those up to the angle words share
// their offsets between versions 3 and 4, version 4 adding 600 bytes before the rest.
struct OldRecLayout {
  std::size_t headerBytes;
  std::size_t acOn;
  std::size_t tachoOn;
  std::size_t length;
  std::size_t triggerMode;
  std::size_t triggerLevel;
  std::size_t triggerChannel;
  std::size_t pretrigger;
  std::size_t acBlocks;
  std::size_t tacho;
  std::size_t angles;
  std::size_t gains;
  std::size_t factorA;
  std::size_t factorB;
  std::size_t format;
  std::size_t startTime;  // 0: none stored
};

// Only in startTime does 0 mean absent: format is 0 here too, and is read from the first four
// bytes. Four channel blocks of 21 bytes fill 62 to 145, so the tacho double follows at 146.
constexpr OldRecLayout kLayoutA{kOldRecHeaderBytesA, 40, 44, 45, 49, 53, 57, 58, 62, 146, 204, 8, 24, 32, 0, 0};
constexpr OldRecLayout kLayoutB{kOldRecHeaderBytesB, 8, 12, 13, 17, 21, 25, 26, 272, 356, 414, 480, 496, 504, 472, 512};

// Works on a copy, so kLayoutB stays as it is; gains, for example, move from 480 to 1080. A layout
// without a start time must not pass through here: its 0 would become 600 and Convert would read a
// time there.
constexpr OldRecLayout ShiftedForVersion4(OldRecLayout layout) {
  constexpr std::size_t kShift = 600;
  layout.headerBytes = kOldRecHeaderBytesC;
  layout.gains += kShift;
  layout.factorA += kShift;
  layout.factorB += kShift;
  layout.format += kShift;
  layout.startTime += kShift;
  return layout;
}
constexpr OldRecLayout kLayoutC = ShiftedForVersion4(kLayoutB);

// The word is put together from single bytes, so offsets such as 45 need no alignment.
float FloatAt(const unsigned char* bytes) { return std::bit_cast<float>(OldU32At(bytes)); }

std::uint64_t U64At(const unsigned char* bytes) {
  return OldU32At(bytes) | (static_cast<std::uint64_t>(OldU32At(bytes + 4)) << 32);
}

double DoubleAt(const unsigned char* bytes) { return std::bit_cast<double>(U64At(bytes)); }

bool Convert(const unsigned char* bytes, std::size_t count, const OldRecLayout& layout, RecorderHeader& header) {
  // This is the one length check, so each field of a layout must end within that layout's
  // headerBytes.
  if (bytes == nullptr || count < layout.headerBytes) return false;
  RecorderHeader converted = DefaultRecorderHeader();
  RecordingSetup& setup = converted.recordingSetup;
  ChannelSetup& channels = setup.channels;
  channels.acCount = kAcChannelSlots;
  for (int i = 0; i < kAcChannelSlots; ++i) {
    channels.acOn[i] = bytes[layout.acOn + i];
    // Blocks and angles lie in separate arrays: in version 2, channel 2 has its block at 104 and
    // its angle at 212.
    setup.acSensors[i] =
        ConvertOldAcChannel(bytes + layout.acBlocks + kOldAcChannelBytes * i, OldU32At(bytes + layout.angles + 4 * i));
    setup.channelGains[i] = FloatAt(bytes + layout.gains + 4 * i);
  }
  channels.flagByte = 0;
  channels.sampleRate = 65536;
  channels.dcCount = kDcChannelSlots;
  channels.tachoCount = 1;
  channels.tachoOn = bytes[layout.tachoOn];
  setup.tachoSensor = ConvertOldTacho(DoubleAt(bytes + layout.tacho));

  // The old boards delivered their channels in this order.
  const std::int32_t numbers[kAcChannelSlots] = {0, 2, 1, 3};
  std::copy(numbers, numbers + kAcChannelSlots, setup.channelNumbers);
  setup.streamFormat = static_cast<std::int32_t>(OldU32At(bytes + layout.format));
  setup.groupsPerBlock = 1024;
  setup.headBytes = 16;
  setup.rateCode = 9;
  setup.factorA = static_cast<float>(DoubleAt(bytes + layout.factorA));
  setup.factorB = static_cast<float>(DoubleAt(bytes + layout.factorB));

  AcqExtraParams& trigger = converted.triggerAtStart;
  trigger.lengthMinutes = FloatAt(bytes + layout.length);
  trigger.triggerMode = static_cast<std::int32_t>(OldU32At(bytes + layout.triggerMode));
  trigger.triggerLevel = FloatAt(bytes + layout.triggerLevel);
  trigger.triggerChannel = bytes[layout.triggerChannel];
  trigger.pretriggerMinutes = FloatAt(bytes + layout.pretrigger);
  // Copied only after the last trigger field is set, so that both records hold the same values.
  converted.trigger = trigger;
  converted.requestedChannels = channels;

  if (layout.startTime != 0) {
    setup.startTime.dwLowDateTime = OldU32At(bytes + layout.startTime);
    setup.startTime.dwHighDateTime = OldU32At(bytes + layout.startTime + 4);
  } else {
    // Version 2 stored no angles that are used: the sensors stood at right angles in pairs.
    const float positions[kAcChannelSlots] = {0.0f, 90.0f, 0.0f, 90.0f};
    // Must come after the channel loop, which has already stored the header's angle words as
    // positions.
    for (int i = 0; i < kAcChannelSlots; ++i) setup.acSensors[i].position = positions[i];
  }
  setup.biasMinutes = 0;
  header = converted;
  return true;
}

}  // namespace

bool ConvertOldRecHeaderA(const unsigned char* bytes, std::size_t count, RecorderHeader& header) {
  return Convert(bytes, count, kLayoutA, header);
}

bool ConvertOldRecHeaderB(const unsigned char* bytes, std::size_t count, RecorderHeader& header) {
  return Convert(bytes, count, kLayoutB, header);
}

bool ConvertOldRecHeaderC(const unsigned char* bytes, std::size_t count, RecorderHeader& header) {
  return Convert(bytes, count, kLayoutC, header);
}

// Bytes 17 to 20 of the block are not read.
AcSensor ConvertOldAcChannel(const unsigned char* block, std::uint32_t angleWord) {
  AcSensor sensor;
  sensor.leadingWord = OldU32At(block);
  sensor.icp = block[4];
  sensor.sensitivity = FloatAt(block + 5);
  sensor.unit = m7100::Unit(OldU32At(block + 9), OldU32At(block + 13));
  sensor.position = std::bit_cast<float>(angleWord);
  return sensor;
}

TachoSensor ConvertOldTacho(double level) {
  TachoSensor sensor;
  sensor.triggerLevel = static_cast<float>(level);
  return sensor;
}
