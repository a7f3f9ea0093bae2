#pragma once
// The allowed values of the settings of a measurement definition (one global record),
// the setting ids that key limits, labels and messages, and the checks of single
// settings against the record. Each check ends as the checks of SettingChecks.h do:
// correct with the fallback, append a SettingViolation, or fail. The type code given to
// a check is the definition's effective type.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "datamodel/measdef/SettingViolation.h"
#include "datamodel/measdef/WindowSetting.h"
#include "datamodel/units/Unit.h"

using MeasType = std::uint32_t;

// Ids of the settings of a measurement definition (4, 10, 24 and 50 name none).
enum MeasParamId : int {
  kMeasParamType = 1,
  kMeasParamInnerType = 2,
  kMeasParamDuration = 3,
  kMeasParamDetection = 5,
  kMeasParamDetectionOption = 6,
  kMeasParamChannel = 7,
  kMeasParamSecondChannel = 8,
  kMeasParamThirdChannel = 9,
  kMeasParamLowFrequency = 11,
  kMeasParamKloxLowFrequency = 12,
  kMeasParamEnvelopeLowFrequency = 13,
  kMeasParamEnvelopedLowFrequency = 14,  // band low frequency of the envelope spectrum
  kMeasParamHighFrequency = 15,
  kMeasParamEnvelopeHighFrequency = 16,
  kMeasParamEnvelopedRange = 17,  // range of the envelope spectrum
  kMeasParamZoom = 18,
  kMeasParamCentreFrequency = 19,
  kMeasParamKloxSampling = 20,
  kMeasParamSamples = 21,
  kMeasParamLines = 22,
  kMeasParamAveragingType = 23,
  kMeasParamAveragingMode = 25,
  kMeasParamAverages = 26,
  kMeasParamOverlap = 27,
  kMeasParamUnit = 28,
  kMeasParamOrderRange = 29,
  kMeasParamOrders = 30,
  kMeasParamOrder = 31,
  kMeasParamResolution = 32,
  kMeasParamResultType = 33,
  kMeasParamWindow = 34,
  kMeasParamWindowShift = 35,
  kMeasParamWindowLength = 36,
  kMeasParamSecondWindow = 37,
  kMeasParamSecondWindowShift = 38,
  kMeasParamSecondWindowLength = 39,
  kMeasParamTriggerControl = 40,
  kMeasParamManualEntry = 41,
  kMeasParamRevolutions = 42,
  kMeasParamOctaveFraction = 43,
  kMeasParamOctaveRange = 44,
  kMeasParamWeighting = 45,
  kMeasParamEqLevelInterval = 46,
  kMeasParamFrequency = 47,
  kMeasParamFullSpectrum = 48,
  kMeasParamUnlabelled = 49,
  kMeasParamPoles = 51,
  kMeasParamRotorBars = 52,
  kMeasParamLineFrequency = 53,
  kMeasParamSpeedFrequency = 54,
  kMeasParamThreePhase = 55,
  kMeasParamVelocityLowFrequency = 56,
  kMeasParamAccelerationLowFrequency = 57,
  kMeasParamVelocityMultiplier = 58,
  kMeasParamAccelerationMultiplier = 59,
  kMeasParamInterval = 60,
  kMeasParamBandsPerInterval = 61,
  kMeasParamSamplingFrequency = 62,
};

// Ids of the recording settings.
enum RecParamId : int {
  kRecParamSamplingFrequency = 104,
  kRecParamAcChannels = 106,
  kRecParamDcChannels = 107,
  kRecParamTriggerChannel = 108,
  kRecParamRecordingTime = 110,
  kRecParamTriggerSource = 111,
  kRecParamTriggerLevel = 112,
  kRecParamLevelTriggerChannel = 113,
  kRecParamPretrigger = 114,
};

// Value classes of attached bounds.
inline constexpr int kBoundWhole = 1;
inline constexpr int kBoundDecimal = 2;
inline constexpr int kBoundFrequency = 3;

// ---- Type predicates (type codes)

bool MeasTypeIsAcSignal(MeasType type);         // all but 6, 15, 16, 18, 26
bool MeasTypeIsBinary(MeasType type);           // 18
bool MeasTypeIsDc(MeasType type);               // 15, 16
bool MeasTypeIsSpeed(MeasType type);            // 6
bool MeasTypeIsIrTemperature(MeasType type);    // 26
bool MeasTypeAllowsIntegration(MeasType type);  // 1-5, 9-11, 17, 19-22, 28, 29, 33
bool MeasTypeIsOrderBased(MeasType type);       // 9, 10, 28, 29
bool MeasTypeIsTimeDomain(MeasType type);       // 1, 2, 3, 17, 33
bool MeasTypeIsDensityInner(MeasType type);     // 1, 6, 12, 15, 17, 20, 21, 26
bool MeasTypeIsMinMaxInner(MeasType type);      // 4, 9, 13, 29
bool MeasTypeHasOrderOption(MeasType type);     // 4, 9, 10, 28, 29
bool IsNotOne(MeasType type);
bool IsNonNegative(float value);

// What a measurement unit may be related to the input units, by type.
struct UnitPermissions {
  bool integration = false;  // the unit may be an integral of an input's quantity
  bool derivation = false;   // ... or a derivative (order-based types)
  bool millivolts = false;   // units of voltage are allowed
  bool rpm = false;          // units compatible with RPM are allowed
};
UnitPermissions GetUnitPermissions(MeasType type, bool dcSpeedUnits);

// The unit fits one input unit: compatible with it under the permissions, or compatible
// with mV when mV is allowed, or with RPM when RPM is allowed.
bool UnitFitsInput(const m7100::Unit& unit, const m7100::Unit* input, const UnitPermissions& permissions);
// The unit fits every input unit; an empty list fits every unit.
bool UnitFitsInputs(const m7100::Unit& unit, const std::vector<const m7100::Unit*>& inputs,
                    const UnitPermissions& permissions);

// The lists of allowed values the record points to.
inline constexpr float kLimitSamplingFrequencies[] = {196608, 65536, 32768, 16384, 8192, 4096, 2048,
                                                      1024,   512,   256,   128,   64,   0};
inline constexpr float kLimitHighFrequencies5[] = {25600, 12800, 6400, 3200, 1600, 800, 400, 200, 100, 50, 25};
inline constexpr float kLimitHighFrequencies[] = {90000, 25600, 12800, 6400, 3200, 1600,
                                                  800,   400,   200,   100,  50,   25};
inline constexpr float kLimitShortHighFrequencies[] = {12800, 6400, 3200, 1600, 800, 400, 200, 100, 50, 25};
inline constexpr std::int32_t kLimitSampleCounts[] = {64,     128,    256,    512,     1024,    2048,
                                                      4096,   8192,   16384,  32768,   65536,   131072,
                                                      262144, 524288, 1048576, 2097152, 4194304, 8388608};
inline constexpr std::int32_t kLimitLineCounts[] = {25,     50,     100,    200,    400,     800,
                                                    1600,   3200,   6400,   12800,  25600,   51200,
                                                    102400, 204800, 409600, 819200, 1638400, 3276800};
inline constexpr float kLimitOrderCounts[] = {6.25f, 12.5f, 25, 50, 100, 200, 400, 800, 1600, 3200, 6400};
inline constexpr float kLimitKloxSamplingFrequencies[] = {8192, 4096, 2048, 1024, 512, 256, 128, 64};
inline constexpr float kLimitRanges13[] = {6400, 3200, 1600, 800, 400, 200, 100, 50, 25};
inline constexpr float kLimitSpecialLowFrequencies[] = {10, 1, 0};
inline constexpr std::int32_t kLimitEnvelopeUnitQuantities[] = {m7100::QuantityAcceleration, m7100::QuantityVoltage};
inline constexpr std::int32_t kLimitSoundUnitQuantities[] = {m7100::QuantityPressure};

class MeasDefLimits {
 public:
  // The counts first: the instrument overwrites the first three when it counts its boards.
  std::uint8_t acChannelCount = 4;
  std::uint8_t dcChannelCount = 4;
  std::uint8_t boardCount = 1;
  std::uint8_t binaryInputCount = 8;
  std::uint8_t maxOverlap = 100;  // per cent
  std::uint8_t furtherCount = 10;
  std::int32_t minTriggerCount = 1;
  std::int32_t maxTriggerCount = 16;
  std::int32_t defaultTriggerCount = 4;
  float minBandLowFrequency = 1.0f;  // Hz
  float maxBandLowFrequency = 12800.0f;
  float minVelocityLowFrequency = 1.0f;
  float maxVelocityLowFrequency = 10.0f;
  float minBandHighFrequency = 25.0f;
  float maxBandHighFrequency = 90000.0f;
  float minKloxLowFrequency = 0.0f;
  float minDemodLowFrequency = 5.0f;
  float maxDemodLowFrequency = 12800.0f;
  float minDemodHighFrequency = 25.0f;
  float maxDemodHighFrequency = 90000.0f;
  float minEnvelopedLowFrequency = 0.0f;
  float maxEnvelopedLowFrequency = 0.0f;
  double minFrequency = 0.1;
  double maxFrequency = 2000.0;
  float lowFrequencyOneIntegration = 1.0f;
  float lowFrequencyTwoIntegrations = 1.0f;
  float maxIntegratedLowFrequency = 12800.0f;
  float minCentreFrequency = 0.0f;
  float maxCentreFrequency = 90000.0f;
  // Read by the settings dialogs, not by the checks here.
  float furtherFloat1 = 10.0f;
  std::int32_t furtherInt1 = -100;
  std::int32_t furtherInt2 = 100;
  float furtherFloat2 = 0.01f;
  float furtherFloat3 = 0.1f;
  double furtherDouble = 0.5;
  float minWindowTime = 0.0f;  // ms; window lengths must be above it
  std::uint16_t minPoles = 1;  // pole pairs
  std::uint16_t maxPoles = 100;
  std::uint16_t minRotorBars = 0;
  std::uint16_t maxRotorBars = 500;
  float maxLineFrequency = 1000.0f;
  float maxSpeedFrequency = 1000.0f;
  float minOrder = 0.0f;  // orders must be above it
  float maxOrder = 6400.0f;
  std::int32_t minResolution = 4;
  std::uint32_t maxResolution = 100000;
  std::uint32_t minBandsPerInterval = 1;
  std::uint32_t maxBandsPerInterval = 10000;
  std::uint32_t minDuration = 1;  // seconds
  std::uint32_t maxDuration = 3600000;

  std::span<const float> samplingFrequenciesOffered{kLimitSamplingFrequencies, 12};
  std::span<const float> samplingFrequenciesAccepted{kLimitSamplingFrequencies};  // the offered ones and 0
  std::span<const float> highFrequencies5{kLimitHighFrequencies5};
  std::span<const float> highFrequencies29{kLimitHighFrequencies};
  std::span<const float> highFrequencies{kLimitHighFrequencies};  // types 1 to 4, 11, 17, 22, 33
  std::span<const float> shortHighFrequencies{kLimitShortHighFrequencies};
  std::span<const std::int32_t> sampleCounts{kLimitSampleCounts};
  std::span<const std::int32_t> lineCounts{kLimitLineCounts};
  std::span<const std::int32_t> lineCounts29{kLimitLineCounts, 11};
  std::span<const float> orderCounts{kLimitOrderCounts};
  std::span<const float> kloxSamplingFrequencies{kLimitKloxSamplingFrequencies};
  std::span<const float> ranges13{kLimitRanges13};
  std::span<const float> specialLowFrequencies{kLimitSpecialLowFrequencies};
  std::span<const std::int32_t> envelopeUnitQuantities{kLimitEnvelopeUnitQuantities};
  std::span<const std::int32_t> soundUnitQuantities{kLimitSoundUnitQuantities};

  // ---- Limits by type: null (or an empty list) where the type is not limited.

  // DC count for 15 and 16, binary inputs for 18, AC count for the other types of 1 to
  // 33 but 6, 19 to 21, 25 to 27, 30, 31.
  const std::uint8_t* GetChannelCount(MeasType type) const;
  const float* GetMinBandLowFrequency(MeasType type) const;  // 1-4, 17, 22, 33
  const float* GetMaxBandLowFrequency(MeasType type) const;  // the same and 7, 8
  const float* GetMinKloxLowFrequency(MeasType type) const;  // 7, 8
  const float* GetMinBandHighFrequency(MeasType type) const;  // 1, 2, 3, 17, 33
  const float* GetMaxBandHighFrequency(MeasType type) const;
  const float* GetMinDemodLowFrequency(MeasType type) const;  // 12-14, as the next five
  const float* GetMaxDemodLowFrequency(MeasType type) const;
  const float* GetMinDemodHighFrequency(MeasType type) const;
  const float* GetMaxDemodHighFrequency(MeasType type) const;
  const float* GetMinEnvelopedLowFrequency(MeasType type) const;
  const float* GetMaxEnvelopedLowFrequency(MeasType type) const;
  const std::uint8_t* GetMaxOverlap(MeasType type) const;  // 4, 5, 11, 22
  std::span<const float> GetHighFrequencyList(MeasType type) const;
  std::span<const std::int32_t> GetLineCountList(MeasType type) const;
  std::span<const std::int32_t> GetSampleCountList(MeasType type) const;
  std::span<const float> GetKloxSamplingList(MeasType type) const;
  std::span<const float> GetSpecialLowFrequencyList(MeasType type) const;
  std::span<const std::int32_t> GetUnitQuantityList(MeasType type) const;

  // ---- Checks of single settings (setting ids in brackets)

  bool CheckDuration(std::uint32_t* value, const std::uint32_t* fallback, const ValidationOptions& options) const;  // 3
  bool CheckDetection(std::uint32_t* value, const std::uint32_t* fallback,
                      const ValidationOptions& options) const;  // 5: 0 .. 7
  // 7 and 8: an index at or above the type's channel count is invalid (kind 1), A and B
  // equal is kind 7; only the last problem found is reported. Either channel may be
  // absent (null); the equality test needs both.
  bool CheckChannels(MeasType type, std::uint8_t* a, std::uint8_t* b, const std::uint8_t* fallbackA,
                     const std::uint8_t* fallbackB, const ValidationOptions& options) const;
  // 7, 8, 9; correcting sets the channels 0, 1 and 2.
  bool CheckThreeChannels(MeasType type, std::uint8_t* a, std::uint8_t* b, std::uint8_t* c,
                          const ValidationOptions& options) const;
  bool CheckLowFrequency(MeasType type, float* value, const float* fallback,
                         const ValidationOptions& options) const;  // 11
  bool CheckKloxLowFrequency(MeasType type, float* value, const float* fallback,
                             const ValidationOptions& options) const;  // 12
  bool CheckDemodLowFrequency(MeasType type, float* value, const float* fallback,
                              const ValidationOptions& options) const;  // 13
  bool CheckEnvelopedLowFrequency(MeasType type, float* value, const float* fallback,
                                  const ValidationOptions& options) const;  // 14
  // 15. For 1, 2, 3, 17, 33 a value of 0 passes unless the companion is given and 0;
  // with wideBand set 76800 .. 90000 Hz passes for every type.
  bool CheckHighFrequency(MeasType type, float* value, const float* fallback, const ValidationOptions& options,
                          bool wideBand, const float* companion) const;
  bool CheckShortHighFrequency(float* value, const float* fallback, const ValidationOptions& options) const;  // 15
  bool CheckDemodHighFrequency(MeasType type, float* value, const float* fallback,
                               const ValidationOptions& options) const;  // 16
  bool CheckRange13(MeasType type, float* value, const float* fallback,
                    const ValidationOptions& options) const;  // 17
  bool CheckCentreFrequency(float* value, const float* fallback, const ValidationOptions& options) const;  // 19
  bool CheckKloxSampling(MeasType type, float* value, const float* fallback,
                         const ValidationOptions& options) const;  // 20
  // 21: trigger-controlled the trigger count range (the fallback is then the record's
  // default trigger count); else the sample-count list of the type or a count above 0.
  bool CheckSamples(MeasType type, std::int32_t* value, const std::int32_t* fallback,
                    const ValidationOptions& options, bool triggerControlled) const;
  bool CheckLines(MeasType type, std::int32_t* value, const std::int32_t* fallback,
                  const ValidationOptions& options) const;  // 22
  bool CheckOverlap(MeasType type, std::uint8_t* value, const std::uint8_t* fallback,
                    const ValidationOptions& options) const;  // 27
  // 28: replaced by the type's default unit when correcting.
  bool CheckUnit(MeasType type, m7100::Unit* unit, const ValidationOptions& options) const;
  bool CheckOrders(float* value, const float* fallback, const ValidationOptions& options) const;  // 30
  // 31: above the minimum order (kind 2), at most the maximum (kind 4).
  bool CheckOrder(float* value, const float* fallback, const ValidationOptions& options) const;
  bool CheckResolution(std::uint32_t* value, const std::uint32_t* fallback,
                       const ValidationOptions& options) const;  // 32
  bool CheckResultType(std::uint32_t* value, const std::uint32_t* fallback,
                       const ValidationOptions& options) const;  // 33: 0 .. 3
  // 34 to 36: the first window of a block of blockLength samples at sampleRate Hz.
  bool CheckWindow(const ValidationOptions& options, m7100::WindowSetting* window, int blockLength,
                   int sampleRate) const;
  // 37 to 39: the second window.
  bool CheckWindow2(const ValidationOptions& options, m7100::WindowSetting* window, int blockLength,
                    int sampleRate) const;
  // A length above the minimum window time passes; correcting makes it half the block
  // duration and the shift half of that; reporting gives kind 2 for lengthSetting.
  bool CheckWindowLength(const ValidationOptions& options, m7100::WindowSetting& window, int blockLength,
                         int sampleRate, int lengthSetting) const;
  bool CheckFrequency(double* value, const double* fallback, const ValidationOptions& options) const;  // 47
  bool CheckPoles(std::uint16_t* value, const std::uint16_t* fallback,
                  const ValidationOptions& options) const;  // 51 (pole pairs)
  bool CheckRotorBars(std::uint16_t* value, const std::uint16_t* fallback,
                      const ValidationOptions& options) const;  // 52
  bool CheckLineFrequency(float* value, const float* fallback, const ValidationOptions& options) const;  // 53
  bool CheckSpeedFrequency(float* value, const float* fallback, const ValidationOptions& options) const;  // 54
  bool CheckVelocityLowFrequency(float* value, const float* fallback,
                                 const ValidationOptions& options) const;  // 56
  bool CheckAccelerationLowFrequency(float* value, const float* fallback,
                                     const ValidationOptions& options) const;  // 57
  bool CheckVelocityMultiplier(float* value, const float* fallback,
                               const ValidationOptions& options) const;  // 58
  bool CheckAccelerationMultiplier(float* value, const float* fallback,
                                   const ValidationOptions& options) const;  // 59
  bool CheckBandsPerInterval(std::uint32_t* value, const std::uint32_t* fallback,
                             const ValidationOptions& options) const;  // 61
  // 62: for type 1 a sampling frequency other than 0 with a high frequency other than 0
  // is invalid (correcting sets 0); otherwise it must be one of the accepted rates.
  bool CheckSamplingFrequency(MeasType type, float* value, const float* highFrequency, const float* fallback,
                              const ValidationOptions& options) const;
  static bool AcceptAny() { return true; }

  // ---- Units and frequencies

  // With integration from an input unit to the measurement unit, raises the low
  // frequency to the minimum of that integration order and lowers it to the integrated
  // maximum (types that allow integration only).
  void ClampLowFrequencyForIntegration(MeasType type, float* lowFrequency, const m7100::Unit* unit,
                                       const std::vector<const m7100::Unit*>& inputUnits) const;
  // RPM for 6; g for 12 to 14; Pa for 20, 21; mil or um for 3, 16, 17, 33; in/s or mm/s
  // for the others. When that one does not fit the input units: the first input unit
  // if it fits, else mV if it fits, else the first choice.
  m7100::Unit GetDefaultUnit(MeasType type, const ValidationOptions& options) const;
  // The unit test of CheckUnit without reporting.
  bool IsUnitAllowed(MeasType type, const m7100::Unit& unit, const ValidationOptions& options) const;
};

// The one record of the program.
extern MeasDefLimits g_MeasDefLimits;

namespace m7100 {

// The unit test of MeasDefLimits::CheckUnit against the global record.
bool IsAmplitudeUnitAllowed(MeasType type, const Unit& unit, const ValidationOptions& options);

}  // namespace m7100
