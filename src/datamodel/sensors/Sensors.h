#pragma once
// The sensor behind a measured channel: AcSensor for an AC (vibration) channel, DcSensor
// for a DC channel, TachoSensor for a tacho input. Each record starts with its fixed
// size word, which its chunk form leaves out. Names are UTF-8 in a 128-byte field,
// always terminated. A float field holding the largest float has no value.
//
// Chunk forms (little-endian, after the u32 chunk length; a name is a u32 count n and n
// bytes without terminator):
//   AC     leading word u32, ICP byte, sensitivity f32, position f32, unit (36-byte
//          chunk), DC gap channel byte, name, axis u32          -> 62 + n bytes
//   DC     sensitivity f32, offset f32, position f32, unit, name, axis u32 -> 60 + n
//   Tacho  trigger level f32, old pulse count i32, pulses per rotation f64, minimum
//          speed f64, trigger edge i32                            -> 32 bytes
// Readers start from the defaults and take each field only while inside the chunk.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "datamodel/units/Unit.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

namespace m7100 {
class Stream;
}

struct Sensor;

inline constexpr float kSensorNoValue = std::numeric_limits<float>::max();
inline constexpr std::size_t kSensorNameSize = 128;
inline constexpr BYTE kNoGapChannel = 255;

struct AcSensor {
  static constexpr std::uint32_t kSize = 192;

  std::uint32_t size = kSize;
  std::uint32_t leadingWord = 0;  // stored and copied, not compared
  BYTE icp = 1;
  float sensitivity = 100.0f;       // mV per unit of the measured quantity
  float position = kSensorNoValue;  // mounting angle in degrees
  m7100::Unit unit{8, m7100::kNoPrefix};
  BYTE dcGapChannel = kNoGapChannel;  // the DC channel measuring this sensor's gap voltage
  char name[kSensorNameSize] = {};
  std::uint32_t axis = 0;  // axis of a multi-axis sensor; 0 for a single axis

  // All fields but the size and leading words; a field that holds NaN in both equals.
  bool operator==(const AcSensor& other) const;
  bool operator!=(const AcSensor& other) const { return !(*this == other); }
  // The other's sensitivity within +-10 % of this one's (bounds included), the rest equal.
  bool IsSimilar(const AcSensor& other) const;
  // The same physical sensor channel: same name and axis.
  bool IsSameSensor(const AcSensor& other) const;
  bool HasSameName(const AcSensor& other) const;

  // Takes ICP flag, sensitivity, unit and name of a list entry; the rest stays.
  void AssignFromSensor(const Sensor& entry);
  // "100 mV / g", or "name (100 mV / g)" for a named sensor.
  CString Describe() const;

  std::uint32_t GetChunkSize() const;
  bool WriteChunk(m7100::Stream& stream) const;
  // False with the stream's code (20 for data ending inside the chunk or a name running
  // past it); fields read before the failure stay, the rest keep their defaults.
  bool ReadChunk(m7100::Stream& stream);
};

struct DcSensor {
  static constexpr std::uint32_t kSize = 184;

  std::uint32_t size = kSize;
  float sensitivity = 1.0f;  // mV per unit
  float offset = 0.0f;       // mV
  float position = kSensorNoValue;
  m7100::Unit unit{12, 5};  // mV
  char name[kSensorNameSize] = {};
  std::uint32_t axis = 0;

  bool operator==(const DcSensor& other) const;
  bool operator!=(const DcSensor& other) const { return !(*this == other); }
  // Sensitivity and offset each within +-10 % of this one's (an offset of 0 matches only
  // 0), the rest equal.
  bool IsSimilar(const DcSensor& other) const;
  bool IsSameSensor(const DcSensor& other) const;

  // Takes sensitivity, offset, unit and name of a list entry.
  void AssignFromSensor(const Sensor& entry);
  // As AcSensor::Describe, followed by ", <offset> mV" when the offset is not 0.
  CString Describe() const;

  std::uint32_t GetChunkSize() const;
  bool WriteChunk(m7100::Stream& stream) const;
  bool ReadChunk(m7100::Stream& stream);
};

struct TachoSensor {
  static constexpr std::uint32_t kSize = 40;

  std::uint32_t size = kSize;
  float triggerLevel = 1.0f;  // volts
  // The pulse count of records older than the double field; always written as 1.
  std::int32_t oldPulseCount = 1;
  double pulsesPerRotation = 1.0;
  double minSpeed = 0.5;  // Hz
  std::int32_t triggerEdge = 1;

  // Trigger level, pulses per rotation, minimum speed and trigger edge.
  bool operator==(const TachoSensor& other) const;
  bool operator!=(const TachoSensor& other) const { return !(*this == other); }

  static constexpr std::uint32_t GetChunkSize() { return 32; }
  // Sets the old pulse count to 1 first.
  bool WriteChunk(m7100::Stream& stream);
  // A pulses-per-rotation value of exactly 1.0 is replaced by a positive old pulse
  // count: older records carry their pulse count in the int field.
  bool ReadChunk(m7100::Stream& stream);
};
