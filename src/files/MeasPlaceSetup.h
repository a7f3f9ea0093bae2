#pragma once
// What all measurements of one measuring place share: sensors, trigger and run-up
// options, channel selections, a bearing per AC channel position, the speed source and
// the multiplexer timing. Also the measurement settings record of each board.

#include <cstdint>
#include <limits>
#include <memory>

#include "core/instrument/BearingEntry.h"
#include "datamodel/sensors/IsoRecords.h"
#include "datamodel/sensors/Sensors.h"

namespace m7100 {
class Stream;
class SpeedSourceParam;
}  // namespace m7100

struct MeasPlaceOptions {
  static constexpr std::uint32_t kChunkSize = 55;

  // The values of the three trigger words, as the trigger settings offer them.
  // trigger ("trig"): where the trigger comes from.
  enum TriggerSource : std::uint32_t {
    kFreerun = 0, kExternal = 1, kManual = 2, kAmplitude = 3, kTacho = 4, kManualSequential = 5
  };
  // triggerMode ("TrigMode"): the analyser's single measurement or one after another.
  enum TriggerMode : std::uint32_t { kSingle = 0, kRetrig = 1 };
  // runUpMode ("RunupMode"): what starts the next reading of a run-up.
  enum RunupMode : std::uint32_t {
    kRunupAsap = 0, kRunupManual = 1, kRunupSpeed = 2, kRunupTime = 3, kRunupTimeOrSpeed = 4, kRunupAsapAll = 5
  };

  std::uint32_t triggerMode = 1;
  std::uint32_t trigger = 0;
  std::int32_t preTrigger = 0;
  float thresholdLevel = 1.0f;
  std::uint8_t thresholdChannel = 0;
  std::uint32_t runUpMode = 3;
  float runUpSpeed = 1.0f;
  float runUpTime = 1.0f;
  std::uint32_t spareWord = 0;   // kept only in projects, not compared
  float spareFactor = 1.0f;      // kept only in projects, not compared
  std::uint8_t useAmplitudeTacho = 0;
  float amplitudeTachoHysteresis = 1.0f;
  float runUpMinSpeed = 0.0f;                                    // Hz
  float runUpMaxSpeed = std::numeric_limits<float>::max();       // Hz; the largest float is no value
  std::uint8_t negativeAveraging = 0;

  bool Write(m7100::Stream& stream) const;
  bool Read(m7100::Stream& stream);
  // Every field but the spare word and the spare factor.
  bool operator==(const MeasPlaceOptions& other) const;
};


// One bearing of the setup and how it was chosen.
struct Bearing {
  enum Kind : std::uint8_t { kFromList = 0, kGeometry = 1, kDefault = 2 };
  // The degree-to-radian factor the factor formulas use.
  static constexpr double kRadiansPerDegree = 0.017453292519943295;

  std::uint8_t kind = kDefault;
  std::uint8_t outerRingRotates = 0;
  BearingEntry entry = DefaultEntry();

  // All zero except n = d = D = 1.
  static BearingEntry DefaultEntry();

  // 86 + 2 x the stored name length.
  std::uint32_t ChunkSize() const;
  bool Write(m7100::Stream& stream) const;
  // Starts from the default bearing.
  bool Read(m7100::Stream& stream);

  // A named entry: kind 0 and a copy of it; otherwise the default.
  void SetFromEntry(const BearingEntry* listEntry);
  // An entry's geometry with the factors, kind and flags cleared (the name stays);
  // without an entry the default.
  void SetGeometry(const BearingEntry* listEntry);
  void SetDefault();
  bool SameKind(const Bearing& other) const { return kind == other.kind; }
  // Where the fault frequencies come from: kDefault when the entry holds no number at all
  // (nothing to compute them from), else the stored kind.
  std::uint8_t GetFrequencySource() const;
  // Same kind and, for a bearing from the list, the same name.
  bool SameBearing(const Bearing& other) const;

  // Multiples of the shaft speed: the stored factors when the entry gives them, else
  // computed from the geometry. A zero diameter is guarded: the factor that would divide
  // by it gives 0.
  double Ftf() const;
  double Bsf() const;
  double Bpfo() const;
  double Bpfi() const;

  bool operator==(const Bearing& other) const;
  bool operator!=(const Bearing& other) const { return !(*this == other); }

 private:
  // d / D x cos(a); false when D is 0.
  bool RatioCos(double& value) const;
};

class MeasPlaceSetup {
 public:
  static constexpr int kAcChannels = 4;
  static constexpr int kDcChannels = 4;
  static constexpr int kSelections = 4;
  static constexpr int kBearings = 4;

  MeasPlaceSetup();
  MeasPlaceSetup(const MeasPlaceSetup& other);
  MeasPlaceSetup& operator=(const MeasPlaceSetup& other);
  ~MeasPlaceSetup();

  // Takes the contents of copy, which leaves with the old ones.
  void Assign(MeasPlaceSetup copy);
  void Swap(MeasPlaceSetup& other) noexcept;

  // Sensor and bearing chunks + 121, or + 125 + the payload with a speed source.
  std::uint32_t ChunkSize() const;
  // Sets the counts to 4, 4 and 1 first.
  bool Write(m7100::Stream& stream);
  // Starts from a fresh setup; always four AC, four DC, one tacho, four selections and
  // four bearings, each only while inside the chunk.
  bool Read(m7100::Stream& stream);

  // Counts are not compared, nor the spare fields of the options.
  bool operator==(const MeasPlaceSetup& other) const;
  bool operator!=(const MeasPlaceSetup& other) const { return !(*this == other); }

  std::uint32_t acCount = kAcChannels;
  AcSensor ac[kAcChannels];
  std::uint32_t dcCount = kDcChannels;
  DcSensor dc[kDcChannels];
  std::uint32_t tachoCount = 1;
  TachoSensor tacho;
  MeasPlaceOptions options;
  ChannelId selections[kSelections];
  Bearing bearings[kBearings];
  double placeValue = 0.0;
  std::uint32_t settlingProlongation = 0;
  std::unique_ptr<m7100::SpeedSourceParam> speedSource;
  std::uint8_t saveStreamSpeed = 1;
  std::uint8_t routeTriggerMode = 0;
  std::uint32_t mpxInterval = 0;       // seconds
  std::uint32_t mpxTriggerTimeout = 10;  // seconds
};
