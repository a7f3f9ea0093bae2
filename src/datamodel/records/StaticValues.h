#pragma once
// The result of a long-term average: four averaging slots (average, minimum and maximum
// of a value over a closed or running interval), the live value with its own minimum and
// maximum, and a fast-change value with its warning and danger thresholds.
//
// Three external forms: a binary chunk (264 bytes, each part a chunk of its own), JSON,
// and a text for logs. The packed 236-byte form is the old-format record of the kind.
//
// JSON cannot hold NaN or infinities as numbers; those doubles are written as the
// strings "NaN", "Infinity" and "-Infinity", and read back from them (the rule of every
// JSON file, JsonLayer.h).

#include <cstdint>
#include <iosfwd>

#include "platform/base/WinTime.h"

namespace Json {
class Value;
}
namespace m7100 {
class Stream;
}

struct StaticValuesAverage {
  static constexpr std::uint32_t kChunkSize = 49;
  static constexpr std::uint32_t kPackedSize = 45;

  std::uint8_t completed = 0;
  FILETIME begin{};
  FILETIME end{};
  std::uint32_t count = 0;
  double average = 0.0;
  double minimum;  // +infinity
  double maximum;  // -infinity

  StaticValuesAverage();

  // Completed, begin, end and count equal; average, minimum and maximum equal or both NaN.
  bool operator==(const StaticValuesAverage& other) const;
  bool operator!=(const StaticValuesAverage& other) const { return !(*this == other); }

  static std::uint32_t GetChunkSize() { return kChunkSize; }
  // The size of n slots.
  static std::uint32_t GetChunkSize(int n) { return n > 0 ? kChunkSize * static_cast<std::uint32_t>(n) : 0; }
  bool WriteChunk(m7100::Stream& stream) const;
  bool ReadChunk(m7100::Stream& stream);
  void WriteJson(Json::Value& object) const;
  bool ReadJson(const Json::Value& object);
  void ToText(std::ostream& out) const;

  void Pack(std::uint8_t* bytes) const;
  void Unpack(const std::uint8_t* bytes);
};

struct StaticValuesLive {
  static constexpr std::uint32_t kChunkSize = 36;

  FILETIME time{};
  double value;    // no value
  double minimum;  // +infinity
  double maximum;  // -infinity

  StaticValuesLive();

  bool operator==(const StaticValuesLive& other) const;
  bool operator!=(const StaticValuesLive& other) const { return !(*this == other); }

  bool WriteChunk(m7100::Stream& stream) const;
  bool ReadChunk(m7100::Stream& stream);
  void WriteJson(Json::Value& object) const;
  bool ReadJson(const Json::Value& object);
  void ToText(std::ostream& out) const;
};

struct StaticValuesFastChange {
  static constexpr std::uint32_t kChunkSize = 28;

  double value;  // no value
  double warning = 2.0;
  double danger = 4.0;

  StaticValuesFastChange();

  bool operator==(const StaticValuesFastChange& other) const;
  bool operator!=(const StaticValuesFastChange& other) const { return !(*this == other); }

  bool WriteChunk(m7100::Stream& stream) const;
  bool ReadChunk(m7100::Stream& stream);
  void WriteJson(Json::Value& object) const;
  bool ReadJson(const Json::Value& object);
  void ToText(std::ostream& out) const;
};

struct StaticValues {
  static constexpr int kAverageCount = 4;
  static constexpr std::uint32_t kChunkSize = 264;
  static constexpr std::uint32_t kPackedSize = 236;

  StaticValuesAverage averages[kAverageCount];
  StaticValuesLive live;
  StaticValuesFastChange fastChange;

  bool operator==(const StaticValues& other) const;
  bool operator!=(const StaticValues& other) const { return !(*this == other); }
  // A missing record is never equal.
  bool Equals(const StaticValues* other) const { return other && *this == *other; }

  static std::uint32_t GetChunkSize() { return kChunkSize; }
  // Stops at the first failing field (false); the stream's code says why.
  bool WriteChunk(m7100::Stream& stream) const;
  // Tolerant of shorter and longer records: a part that starts beyond the record's
  // declared end keeps its present value; a longer record is skipped to its end.
  bool ReadChunk(m7100::Stream& stream);
  void WriteJson(Json::Value& object) const;
  // Takes each member only when present and of the right type; always true.
  bool ReadJson(const Json::Value& object);
  void ToText(std::ostream& out) const;

  // The packed old-format layout (little-endian, no gaps), kPackedSize bytes.
  void Pack(std::uint8_t* bytes) const;
  void Unpack(const std::uint8_t* bytes);
};

// Members of a given key of a JSON object, one helper per field type. A double that is
// NaN or infinite is written as "NaN", "Infinity" or "-Infinity". The readers take the
// member only when present and of the right type and leave the field alone otherwise.
void JsonWriteMemberUInt(Json::Value& object, const char* key, std::uint32_t value);
void JsonWriteMemberDouble(Json::Value& object, const char* key, double value);
void JsonWriteMemberFileTime(Json::Value& object, const char* key, const FILETIME& value);
void JsonWriteMemberBool(Json::Value& object, const char* key, bool value);
bool JsonReadMemberUInt(const Json::Value& object, const char* key, std::uint32_t& value);
bool JsonReadMemberDouble(const Json::Value& object, const char* key, double& value);
bool JsonReadMemberFileTime(const Json::Value& object, const char* key, FILETIME& value);
bool JsonReadMemberBool(const Json::Value& object, const char* key, bool& value);
