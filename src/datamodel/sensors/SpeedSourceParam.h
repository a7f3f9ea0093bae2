#pragma once
// Where a measurement takes the rotational speed of the machine from: one parameter
// object per kind of speed source. The objects are stored as a nested chunk (length,
// type code, the kind's payload), written to the settings as compact JSON text with a
// "type" name, compared to decide whether two measurements can share a speed source,
// and handed to the measurement engine, which builds the run-time source from them.
//
// A parameter belongs to exactly one holder; copies are made with Clone. Allocation
// failures give null, which every holder treats as "no speed source".

#include <cstdint>
#include <memory>
#include <string>

class ChunkReader;

namespace Json {
class Value;
}

namespace m7100 {

class Stream;

// Type codes of the kinds, as stored.
enum SpeedSourceType : std::uint32_t {
  kSpeedSourceCommon = 0,
  kSpeedSourceNoSpeed = 1,
  kSpeedSourceDc = 2,
  kSpeedSourceAcSignal = 3,
  kSpeedSourceAcSpectrum = 4,
  kSpeedSourceValue = 5,
  kSpeedSourceSelfDetectionInterval = 6,
  kSpeedSourceSelfDetectionValue = 7,
  kSpeedSourceSelfDetectionLineFreq = 8,
  kSpeedSourceOtherCell = 9,
};
inline constexpr std::uint32_t kSpeedSourceKindCount = 10;

class SpeedSourceParam {
 public:
  SpeedSourceParam() = default;
  virtual ~SpeedSourceParam() = default;

  // A new object of the same kind with the same values; null when allocation fails.
  virtual std::unique_ptr<SpeedSourceParam> Clone() const = 0;
  virtual std::uint32_t GetType() const = 0;
  // True for the kinds that take the speed from a data cell's own data or from another
  // cell; the engine builds no board-wide source from them.
  virtual bool IsDataCellOnly() const = 0;
  // Bytes of the kind's payload in the nested chunk (without length and type code).
  virtual std::uint32_t GetPayloadSize() const = 0;
  // The payload fields in order; false at the first failing write.
  virtual bool WriteChunk(Stream& stream) const = 0;
  // The payload fields of the current chunk; a field past the chunk's end keeps its
  // value. False with the stream's code (20 when the data end inside the chunk).
  virtual bool ReadChunk(ChunkReader& reader) = 0;
  // Missing or mistyped members leave their fields unchanged.
  virtual void ReadJson(const Json::Value& object) = 0;
  virtual void WriteJson(Json::Value& object) const = 0;
  // Same kind and every field equal (doubles: equal or both NaN).
  virtual bool Equals(const SpeedSourceParam& other) const = 0;

  // The kind of the code with its defaults; 0 and every code outside 1..9 give the
  // common kind. Null when allocation fails.
  static std::unique_ptr<SpeedSourceParam> Create(std::uint32_t type);

 protected:
  SpeedSourceParam(const SpeedSourceParam&) = default;
  SpeedSourceParam& operator=(const SpeedSourceParam&) = default;
};

// The operations every kind shares, driven by the kind's field list
// (Kind::VisitFields(self, visit) calls visit(jsonName, field) for each field in
// payload order; fields are std::uint32_t or double).
template <class Kind, std::uint32_t Code, bool CellOnly>
class SpeedSourceParamOf : public SpeedSourceParam {
 public:
  static constexpr std::uint32_t kType = Code;

  std::unique_ptr<SpeedSourceParam> Clone() const override;
  std::uint32_t GetType() const override { return Code; }
  bool IsDataCellOnly() const override { return CellOnly; }
  std::uint32_t GetPayloadSize() const override;
  bool WriteChunk(Stream& stream) const override;
  bool ReadChunk(ChunkReader& reader) override;
  void ReadJson(const Json::Value& object) override;
  void WriteJson(Json::Value& object) const override;
  bool Equals(const SpeedSourceParam& other) const override;
};

// The speed of the module.
class SpeedSourceCommonParam final : public SpeedSourceParamOf<SpeedSourceCommonParam, kSpeedSourceCommon, false> {
 public:
  template <class Self, class Visit>
  static void VisitFields(Self&, Visit&&) {}
};

class SpeedSourceNoSpeedParam final
    : public SpeedSourceParamOf<SpeedSourceNoSpeedParam, kSpeedSourceNoSpeed, false> {
 public:
  template <class Self, class Visit>
  static void VisitFields(Self&, Visit&&) {}
};

class SpeedSourceDcParam final : public SpeedSourceParamOf<SpeedSourceDcParam, kSpeedSourceDc, false> {
 public:
  std::uint32_t channel = 0;

  template <class Self, class Visit>
  static void VisitFields(Self& self, Visit&& visit) {
    visit("dc channel", self.channel);
  }
};

// A tacho signal on an AC channel.
class SpeedSourceAcSignalParam final
    : public SpeedSourceParamOf<SpeedSourceAcSignalParam, kSpeedSourceAcSignal, false> {
 public:
  std::uint32_t channel = 0;

  template <class Self, class Visit>
  static void VisitFields(Self& self, Visit&& visit) {
    visit("ac channel", self.channel);
  }
};

// A peak in the spectrum of an AC channel.
class SpeedSourceAcSpectrumParam final
    : public SpeedSourceParamOf<SpeedSourceAcSpectrumParam, kSpeedSourceAcSpectrum, false> {
 public:
  std::uint32_t channel = 0;
  double minSpeed = 0.0;
  double maxSpeed = 1.7976931348623157e308;
  double minPeakRms = 0.0;  // the smallest peak that counts

  template <class Self, class Visit>
  static void VisitFields(Self& self, Visit&& visit) {
    visit("ac channel", self.channel);
    visit("min speed", self.minSpeed);
    visit("max speed", self.maxSpeed);
    visit("min peak rms", self.minPeakRms);
  }
};

// A fixed speed.
class SpeedSourceValueParam final : public SpeedSourceParamOf<SpeedSourceValueParam, kSpeedSourceValue, false> {
 public:
  double value = 0.0;

  template <class Self, class Visit>
  static void VisitFields(Self& self, Visit&& visit) {
    visit("value", self.value);
  }
};

// Self-detection within a speed interval.
class SpeedSourceSelfDetectionIntervalParam final
    : public SpeedSourceParamOf<SpeedSourceSelfDetectionIntervalParam, kSpeedSourceSelfDetectionInterval, true> {
 public:
  double minSpeed = 0.0;
  double maxSpeed = 1.7976931348623157e308;
  double minPeakRms = 0.0;

  template <class Self, class Visit>
  static void VisitFields(Self& self, Visit&& visit) {
    visit("min speed", self.minSpeed);
    visit("max speed", self.maxSpeed);
    visit("min peak rms", self.minPeakRms);
  }
};

// Self-detection near an expected speed.
class SpeedSourceSelfDetectionValueParam final
    : public SpeedSourceParamOf<SpeedSourceSelfDetectionValueParam, kSpeedSourceSelfDetectionValue, true> {
 public:
  double value = 0.0;
  double minPeakRms = 0.0;

  template <class Self, class Visit>
  static void VisitFields(Self& self, Visit&& visit) {
    visit("value", self.value);
    visit("min peak rms", self.minPeakRms);
  }
};

// Self-detection from the line frequency.
class SpeedSourceSelfDetectionLineFreqParam final
    : public SpeedSourceParamOf<SpeedSourceSelfDetectionLineFreqParam, kSpeedSourceSelfDetectionLineFreq, true> {
 public:
  std::uint32_t lineFreqChannel = 0;  // the AC channel that carries the line frequency
  double minPeakRms = 0.0;
  double gearCoef = 1.0;

  template <class Self, class Visit>
  static void VisitFields(Self& self, Visit&& visit) {
    visit("value", self.lineFreqChannel);
    visit("min peak rms", self.minPeakRms);
    visit("gear coef", self.gearCoef);
  }
};

// The speed measured by another cell.
class SpeedSourceOtherCellParam final
    : public SpeedSourceParamOf<SpeedSourceOtherCellParam, kSpeedSourceOtherCell, true> {
 public:
  std::uint32_t sourceId = 0;
  double gearCoef = 1.0;

  template <class Self, class Visit>
  static void VisitFields(Self& self, Visit&& visit) {
    visit("source id", self.sourceId);
    visit("gear coef", self.gearCoef);
  }
};

// The "type" name of a kind ("common", "no speed", ...); null for a code without one.
const char* SpeedSourceTypeName(std::uint32_t type);

// The JSON object of a parameter: "type" (the kind's name, "???" for a code without
// one) and the kind's members.
void SpeedSourceParamToJson(const SpeedSourceParam& param, Json::Value& object);
// The kind named by the object's "type" (the first name equal to it, in code order),
// filled from the object's members; null when "type" is missing or names no kind.
std::unique_ptr<SpeedSourceParam> SpeedSourceParamFromJson(const Json::Value& object);

}  // namespace m7100

// The parameter as compact JSON text; an absent parameter gives empty text.
std::string SerializeSpeedSourceParam(const m7100::SpeedSourceParam* param);
// Reads such text. False, with param untouched, when the text is not JSON; otherwise
// true and param is the kind named by "type", or null when it names none.
bool DeserializeSpeedSourceParam(const std::string& text, std::unique_ptr<m7100::SpeedSourceParam>& param);

// The nested chunk of an owned parameter inside its holder's chunk: length 4 without a
// parameter, else 8 + payload, then the type code and the payload.
std::uint32_t SpeedSourceChunkSize(const m7100::SpeedSourceParam* param);
bool WriteSpeedSource(m7100::Stream& stream, const m7100::SpeedSourceParam* param);
// The old parameter is dropped first. An empty chunk (length 4, or 0 as the chunk layer
// allows) leaves none; a type code of no kind gives the common kind, which consumes the
// chunk. Any other length below 8 (no room for the type code) and the data ending
// inside the chunk fail with 20.
bool ReadSpeedSource(m7100::Stream& stream, std::unique_ptr<m7100::SpeedSourceParam>& param);
