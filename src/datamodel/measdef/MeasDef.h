#pragma once
// The measurement definition: the type code of one measurement (1 to 46) and the settings
// it is made with. Each type has its own settings record; all records share one storage
// and only the record of the effective type is live (the inner type for the wrappers
// density, 34, and min/max, 35; the type itself otherwise). Evaluations of the coupled
// spectra (39 to 41) also hold two ordered sets of measurement ids, and the wrappers
// hold their own parameters.
//
// Every settings record starts with a size word of its own that is neither stored nor
// compared. The default values of every record are its member initialisers; the same
// values are the constant default records (kDefaultSettings<Record>) that the reader
// and the type change start from.
//
// Stored form: one chunk per definition; inside it a nested chunk of the effective
// type's settings whose fields follow the order of the record below.

#include <cstdint>
#include <set>
#include <type_traits>
#include <vector>

#include "datamodel/measdef/OrderRange.h"
#include "datamodel/measdef/WindowSetting.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "datamodel/units/Unit.h"

namespace m7100 {
class Stream;
}
class MeasDefLimits;
struct ValidationOptions;

using MeasType = std::uint32_t;

// Measurement type codes.
enum MeasTypeCode : MeasType {
  kMeasStat = 1,
  kMeasTime = 2,
  kMeasOrbit = 3,
  kMeasSpectrum = 4,
  kMeasSpectrum2 = 5,
  kMeasSpeed = 6,
  kMeasKlox = 7,
  kMeasKlox2 = 8,
  kMeasOrda = 9,
  kMeasAps = 10,
  kMeasFrf = 11,
  kMeasEnvStat = 12,
  kMeasEnvSpectrum = 13,
  kMeasEnvTime = 14,
  kMeasDc = 15,
  kMeasCenterLine = 16,
  kMeasSmax = 17,
  kMeasBinary = 18,
  kMeasOctave = 19,
  kMeasSoundLevel = 20,
  kMeasEqSoundLevel = 21,
  kMeasCepstrum = 22,
  kMeasKovan = 23,
  kMeasPhaseShift = 24,
  kMeasRecord = 25,
  kMeasIrTemperature = 26,
  kMeasUltrasound = 27,
  kMeasFilteredOrbit = 28,
  kMeasOrderSpectrum = 29,
  kMeasIrCamera = 30,
  kMeasImage = 31,
  kMeasMcsa = 32,
  kMeasComplexSmax = 33,
  kMeasDensity = 34,
  kMeasMinMax = 35,
  kMeasSeverity1 = 36,
  kMeasLongTermAvg = 37,
  kMeasIsoMach = 38,
  kMeasUnbalance = 39,
  kMeasLooseness = 40,
  kMeasMisalignment = 41,
  kMeasOther = 42,
  kMeasMedSpectrum = 43,
  kMeasBear = 44,
  kMeasSeverity2 = 45,
  kMeasSeverity3 = 46,
};

inline constexpr MeasType kFirstMeasType = kMeasStat;
inline constexpr MeasType kLastMeasType = kMeasSeverity3;
// The source word of a value entered by hand.
inline constexpr std::uint32_t kManualEntrySource = 1000;
// A measurement id that names no measurement.
inline constexpr std::uint32_t kNoMeasId = 0xFFFFFFFF;

inline constexpr bool IsKnownMeasType(MeasType type) { return type >= kFirstMeasType && type <= kLastMeasType; }

// ---- Settings records (fields in stored order after the size word)

// Type 1, overall value.
struct StatSettings {
  std::uint32_t size = sizeof(StatSettings);
  std::uint32_t detection = 0;  // 0 RMS, 1 True 0-P, 2 True P-P, 3 Crest, 4 Kurtosis, 5 AVG, 6 Scaled 0-P, 7 Scaled P-P
  float lowFrequency = 10.0f;
  float legacyHighFrequency = 0.0f;
  std::uint8_t channel = 0;
  std::int32_t sampleCount = 4096;  // or the number of triggers when trigger controlled
  std::uint8_t legacyAverages = 1;
  m7100::Unit unit = m7100::kUnitMmPerS;
  std::uint8_t triggerControl = 0;
  std::uint32_t reservedBlock = 0;
  std::uint32_t averagingType = 0;  // 0 mean, 1 maximum, 2 minimum, 3 median
  std::uint32_t averages = 1;
  float samplingFrequency = 0.0f;  // 0: the rate the upper frequency needs
  float highFrequency = 1000.0f;
};

// Type 2, time waveform.
struct TimeSettings {
  std::uint32_t size = sizeof(TimeSettings);
  float lowFrequency = 10.0f;
  float legacyHighFrequency = 0.0f;
  std::uint8_t channel = 0;
  std::int32_t sampleCount = 4096;
  std::uint8_t legacyAverages = 1;
  m7100::Unit unit = m7100::kUnitMmPerS;
  std::uint8_t triggerControl = 0;
  std::uint32_t averages = 1;
  float samplingFrequency = 0.0f;
  float highFrequency = 1000.0f;
};

// Type 3, orbit.
struct OrbitSettings {
  std::uint32_t size = sizeof(OrbitSettings);
  float legacyHighFrequency = 0.0f;
  std::uint8_t channel = 0;
  std::uint8_t secondChannel = 1;
  std::int32_t sampleCount = 4096;
  std::uint8_t legacyAverages = 1;
  m7100::Unit unit = m7100::kUnitMicrometer;
  std::uint8_t triggerControl = 0;
  float lowFrequency = 0.0f;
  std::uint32_t averages = 1;
  float samplingFrequency = 0.0f;
  float highFrequency = 1000.0f;
};

// Type 4, spectrum (a full spectrum of two channels when fullSpectrum is set).
struct SpectrumSettings {
  std::uint32_t size = sizeof(SpectrumSettings);
  float lowFrequency = 10.0f;
  float highFrequency = 1600.0f;
  std::uint8_t channel = 0;
  std::int32_t lines = 1600;
  std::uint8_t legacyAverages = 1;
  std::uint8_t overlap = 0;  // per cent
  m7100::WindowSetting window;
  m7100::Unit unit = m7100::kUnitMmPerS;
  std::uint32_t spectrumAveraging = 0;  // 0 linear, 1 maximum, 2 minimum, 3 time-synchronous
  std::uint8_t zoom = 0;
  float zoomCenter = 6400.0f;
  std::uint8_t fullSpectrum = 0;
  std::uint8_t secondChannel = 1;
  m7100::WindowSetting secondWindow;
  std::uint32_t averages = 1;
};

// Type 5, two-channel spectrum.
struct Spectrum2Settings {
  std::uint32_t size = sizeof(Spectrum2Settings);
  float lowFrequency = 10.0f;
  float highFrequency = 6400.0f;
  std::uint8_t channel = 0;
  std::uint8_t secondChannel = 1;
  std::int32_t lines = 1600;
  std::uint8_t legacyAverages = 1;
  std::uint8_t overlap = 0;
  m7100::WindowSetting window;
  m7100::Unit unit = m7100::kUnitGAcc;
  std::uint32_t averages = 1;
};

// Type 6, speed.
struct SpeedSettings {
  std::uint32_t size = sizeof(SpeedSettings);
  std::uint8_t channel = 0;  // tacho input
  std::uint8_t legacyAverages = 1;
  m7100::Unit unit = m7100::kUnitRpm;
  std::uint32_t reservedBlock = 0;
  std::uint32_t averagingType = 0;
  std::uint32_t averages = 1;
};

// Type 15, dc: the fields of the speed record with defaults of its own.
struct DcSettings {
  std::uint32_t size = sizeof(DcSettings);
  std::uint8_t channel = 0;  // DC input
  std::uint8_t legacyAverages = 1;
  m7100::Unit unit{12, 5};  // mV
  std::uint32_t reservedBlock = 0;
  std::uint32_t averagingType = 0;
  std::uint32_t averages = 1;
};

// Type 7, KLOX.
struct KloxSettings {
  std::uint32_t size = sizeof(KloxSettings);
  float filterFrequency = 500.0f;
  float kloxSampleRate = 1024.0f;  // FS
  std::uint8_t channel = 0;
  std::int32_t sampleCount = 4096;
  m7100::Unit unit = m7100::kUnitGAcc;
  std::uint32_t detector = 0;  // 0 RMS, 1 PEAK
};

// Type 8, two-channel KLOX.
struct Klox2Settings {
  std::uint32_t size = sizeof(Klox2Settings);
  float filterFrequency = 500.0f;
  float kloxSampleRate = 1024.0f;
  std::uint8_t channel = 0;
  std::uint8_t secondChannel = 1;
  std::int32_t sampleCount = 4096;
  m7100::Unit unit = m7100::kUnitGAcc;
};

// Type 9, orders.
struct OrdaSettings {
  std::uint32_t size = sizeof(OrdaSettings);
  std::uint32_t reservedCode = 3;  // the tracking word: stored, never interpreted
  std::uint8_t channel = 0;
  std::uint8_t legacyAverages = 1;
  OrderRange orderRange;
  m7100::Unit unit = m7100::kUnitGAcc;
  std::uint32_t averagingType = 0;
  std::uint32_t averages = 1;
  std::uint32_t revolutions = 4;
};

// Type 10, amplitude and phase at one order.
struct ApsSettings {
  std::uint32_t size = sizeof(ApsSettings);
  std::uint32_t reservedCode = 3;
  std::uint8_t channel = 0;
  std::uint8_t legacyAverages = 1;
  m7100::Unit unit = m7100::kUnitGAcc;
  std::uint8_t legacyRevolutionCode = 255;
  std::uint32_t averagingType = 0;
  std::uint32_t averages = 1;
  float order = 1.0f;  // tracked while fixedFrequency is 0
  std::uint32_t revolutions = 4;
  double fixedFrequency = 0.0;  // Hz; 0 follows the speed
};

// Type 11, frequency response.
struct FrfSettings {
  std::uint32_t size = sizeof(FrfSettings);
  std::uint8_t channel = 0;        // reference (excitation)
  std::uint8_t secondChannel = 1;  // response
  float highFrequency = 800.0f;
  std::int32_t lines = 800;
  std::uint8_t legacyAverages = 4;
  std::uint8_t overlap = 0;
  std::uint32_t estimator = 0;  // 0 H1, 1 H2, 2 H3, 3 PAS
  m7100::WindowSetting window;
  m7100::WindowSetting secondWindow;
  std::uint32_t averages = 1;
};

// Type 12, g-demod overall value.
struct EnvStatSettings {
  std::uint32_t size = sizeof(EnvStatSettings);
  std::uint32_t detection = 0;
  float envelopeLowFrequency = 500.0f;
  float envelopeHighFrequency = 25600.0f;
  std::uint8_t channel = 0;
  std::int32_t sampleCount = 4096;
  m7100::Unit unit = m7100::kUnitGAcc;
  std::uint8_t legacyAverages = 1;
  std::uint32_t reservedBlock = 0;
  std::uint32_t averagingType = 0;
  std::uint32_t averages = 1;
};

// Type 13, g-demod spectrum.
struct EnvSpectrumSettings {
  std::uint32_t size = sizeof(EnvSpectrumSettings);
  float envelopeLowFrequency = 500.0f;
  float envelopeHighFrequency = 25600.0f;
  float lowFrequency = 0.0f;      // band low frequency of the spectrum
  float highFrequency = 1600.0f;  // range of the spectrum
  std::uint8_t channel = 0;
  std::int32_t lines = 1600;
  m7100::WindowSetting window;
  m7100::Unit unit = m7100::kUnitGAcc;
  std::uint8_t legacyAverages = 1;
  std::uint8_t overlap = 0;
  std::uint32_t averagingType = 0;
  std::uint32_t averages = 1;
};

// Type 14, g-demod time waveform.
struct EnvTimeSettings {
  std::uint32_t size = sizeof(EnvTimeSettings);
  float envelopeLowFrequency = 500.0f;
  float envelopeHighFrequency = 25600.0f;
  std::uint8_t channel = 0;
  std::int32_t sampleCount = 4096;
  m7100::Unit unit = m7100::kUnitGAcc;
};

// Type 16, center line.
struct CenterLineSettings {
  std::uint32_t size = sizeof(CenterLineSettings);
  std::uint8_t channel = 0;
  std::uint8_t secondChannel = 1;
  std::uint8_t legacyAverages = 1;
  m7100::Unit unit = m7100::kUnitMicrometer;
  std::uint32_t averages = 1;
};

// Types 17 (Smax) and 33 (complex Smax).
struct SmaxSettings {
  std::uint32_t size = sizeof(SmaxSettings);
  float legacyHighFrequency = 0.0f;
  std::uint8_t channel = 0;
  std::uint8_t secondChannel = 1;
  std::int32_t sampleCount = 4096;
  std::uint8_t legacyAverages = 1;
  m7100::Unit unit = m7100::kUnitMicrometer;
  std::uint8_t triggerControl = 0;
  std::uint32_t reservedBlock = 0;
  std::uint32_t averagingType = 0;  // the option word of 17, the averaging mode of 33
  float lowFrequency = 0.0f;
  std::uint32_t averages = 1;
  float samplingFrequency = 0.0f;
  float highFrequency = 1000.0f;
};

// Type 18, binary input.
struct BinarySettings {
  std::uint32_t size = sizeof(BinarySettings);
  std::uint8_t channel = 0;
};

// Type 19, octave spectrum.
struct OctaveSettings {
  std::uint32_t size = sizeof(OctaveSettings);
  std::uint8_t channel = 0;
  std::uint32_t bandFraction = 0;   // 0..3: 1/1, 1/3, 1/12, 1/24
  std::uint32_t bandRange = 0;      // 0..8: selects the sample rate
  std::uint32_t weighting = 0;      // 0..4: none, A, B, C, D
  std::uint32_t averagingType = 0;  // 0..2: linear, maximum, minimum
  std::uint8_t legacyAverages = 1;
  m7100::Unit unit{20, m7100::kNoPrefix};  // Pa
  std::uint32_t averages = 1;
};

// Type 20, sound level: the fields of the octave record (bandRange unused).
struct SoundLevelSettings {
  std::uint32_t size = sizeof(SoundLevelSettings);
  std::uint8_t channel = 0;
  std::uint32_t bandFraction = 0;
  std::uint32_t bandRange = 0;
  std::uint32_t weighting = 0;
  std::uint32_t averagingType = 0;
  std::uint8_t legacyAverages = 1;
  m7100::Unit unit{20, m7100::kNoPrefix};
  std::uint32_t averages = 1;
};

// Type 21, equivalent sound level.
struct EqSoundLevelSettings {
  std::uint32_t size = sizeof(EqSoundLevelSettings);
  std::uint8_t channel = 0;
  std::uint32_t bandFraction = 0;
  std::uint32_t weighting = 0;
  std::uint32_t averagingType = 0;
  std::uint8_t legacyAverages = 1;
  std::int32_t interval = 1;  // integration interval; a block is interval x 64 long
  m7100::Unit unit{20, m7100::kNoPrefix};
  std::uint32_t averages = 1;
};

// Type 22, cepstrum.
struct CepstrumSettings {
  std::uint32_t size = sizeof(CepstrumSettings);
  float lowFrequency = 10.0f;
  float highFrequency = 1600.0f;
  std::uint8_t channel = 0;
  std::int32_t lines = 1600;
  std::uint8_t legacyAverages = 1;
  std::uint8_t overlap = 0;
  m7100::WindowSetting window;
  m7100::Unit unit = m7100::kUnitMmPerS;
  std::uint32_t averages = 1;
};

// Type 23, KOVAN.
struct KovanSettings {
  std::uint32_t size = sizeof(KovanSettings);
  std::uint8_t channel = 0;
  std::uint32_t reservedCode = 5;  // the count word: stored and compared, never interpreted
  float velocityLowFrequency = 10.0f;        // frequency A
  float velocityMultiplier = 1.0f;           // value A
  float accelerationLowFrequency = 500.0f;   // frequency B
  float accelerationMultiplier = 1.0f;       // value B
};

// Type 24, phase shift.
struct PhaseShiftSettings {
  std::uint32_t size = sizeof(PhaseShiftSettings);
  std::uint8_t channel = 0;
  std::uint8_t secondChannel = 1;  // reference
  std::uint8_t legacyAverages = 0;
  std::uint8_t legacyRevolutionCode = 0;
  double fixedFrequency = 0.0;
  std::uint32_t averages = 1;
  float order = 1.0f;
  std::uint32_t revolutions = 4;
};

// Type 25, record.
struct RecordSettings {
  std::uint32_t size = 0;
  ChannelSetup recording;
  AcqExtraParams extra;
};

// Type 28, filtered orbit.
struct FilteredOrbitSettings {
  std::uint32_t size = sizeof(FilteredOrbitSettings);
  std::uint8_t channel = 0;
  std::uint8_t secondChannel = 1;
  std::uint8_t legacyAverages = 1;
  OrderRange orderRange;
  m7100::Unit unit = m7100::kUnitGAcc;
  std::uint32_t averagingType = 0;
  std::uint32_t averages = 1;
};

// Type 29, order spectrum (two-sided of two channels when fullSpectrum is set).
struct OrderSpectrumSettings {
  std::uint32_t size = sizeof(OrderSpectrumSettings);
  std::uint8_t channel = 0;
  std::uint8_t legacyAverages = 1;
  m7100::Unit unit = m7100::kUnitGAcc;
  std::uint32_t averagingType = 0;
  std::int32_t lines = 400;
  float maxOrder = 25.0f;
  float highFrequency = 3200.0f;
  std::uint8_t fullSpectrum = 0;
  std::uint8_t secondChannel = 1;
  std::uint32_t averages = 1;
  m7100::WindowSetting window;
};

// Types 30 and 31 hold no settings.
struct IrCameraSettings {
  std::uint32_t size = 0;
};
struct ImageSettings {
  std::uint32_t size = 0;
};

// Type 32, MCSA.
struct McsaSettings {
  std::uint32_t size = sizeof(McsaSettings);
  std::uint8_t threePhase = 1;
  std::uint8_t channel = 0;
  std::uint8_t secondChannel = 1;  // three-phase only
  std::uint8_t thirdChannel = 2;   // three-phase only
  std::int16_t polePairs = 1;
  std::int16_t rotorBars = 0;
  float lineFrequency = -1.0f;   // Hz; 0 or less: detect
  float speedFrequency = -1.0f;  // Hz; 0 or less: from the tacho
};

// Types 36, 45 and 46, severity evaluations.
struct SeveritySettings {
  std::uint32_t size = sizeof(SeveritySettings);
  double warning = 1.0;
  double danger = 2.0;
  double ref100 = 3.0;  // the source value that counts as 100 per cent
  std::uint32_t sourceId = kNoMeasId;
  double levelFactor = 1.0;
};

// Types 37 to 44, evaluations of one source measurement.
struct SourceRefSettings {
  std::uint32_t size = 0;
  std::uint32_t sourceId = kNoMeasId;
};

// The source spectra of the coupled-spectra evaluations (39 to 41).
struct CoupledSpecsSelection {
  std::uint32_t word = 0;  // neither stored nor compared
  std::set<std::uint32_t> idsA;
  std::set<std::uint32_t> idsB;
};

// Type 34.
struct DensityParams {
  std::uint32_t size = 0;
  std::uint32_t duration = 3600;     // seconds
  std::uint32_t interval = 2;        // ratio of one interval of the value axis: 2 octaves, 10 decades
  std::uint32_t bandsPerInterval = 5;
};

// Type 35.
struct MinMaxParams {
  std::uint32_t size = 0;
  std::uint32_t duration = 3600;  // seconds
};

// The constant default record of each settings and parameter record.
template <class Record>
inline constexpr Record kDefaultSettings{};

// The shared storage of the per-type records. The records are plain values, so the
// storage is copied as a whole whichever record is live.
union MeasSettings {
  MeasSettings() : stat() {}

  StatSettings stat;
  TimeSettings time;
  OrbitSettings orbit;
  SpectrumSettings spectrum;
  Spectrum2Settings spectrum2;
  SpeedSettings speed;
  KloxSettings klox;
  Klox2Settings klox2;
  OrdaSettings orda;
  ApsSettings aps;
  FrfSettings frf;
  EnvStatSettings envStat;
  EnvSpectrumSettings envSpectrum;
  EnvTimeSettings envTime;
  DcSettings dc;
  CenterLineSettings centerLine;
  SmaxSettings smax;  // 17 and 33
  BinarySettings binary;
  OctaveSettings octave;
  SoundLevelSettings soundLevel;
  EqSoundLevelSettings eqSoundLevel;
  CepstrumSettings cepstrum;
  KovanSettings kovan;
  PhaseShiftSettings phaseShift;
  RecordSettings record;
  FilteredOrbitSettings filteredOrbit;
  OrderSpectrumSettings orderSpectrum;
  IrCameraSettings irCamera;
  ImageSettings image;
  McsaSettings mcsa;
  SeveritySettings severity;    // 36, 45, 46
  SourceRefSettings sourceRef;  // 37 to 44
};

union MeasInnerParams {
  MeasInnerParams() : density{0, 0, 0, 0} {}

  DensityParams density;
  MinMaxParams minMax;
};

class MeasDef {
 public:
  // The default definition: an overall value with the defaults of its record, measured
  // (source 0), empty id sets, inner type 1 and zeroed wrapper parameters.
  MeasDef() = default;
  MeasDef(const MeasDef&) = default;
  MeasDef& operator=(const MeasDef&) = default;
  MeasDef(MeasDef&&) = default;
  MeasDef& operator=(MeasDef&&) = default;
  ~MeasDef() = default;

  // The one default definition of the program.
  static const MeasDef& Default();

  // Takes every plain field of other; each id set is emptied and exchanged with other's,
  // so other ends with empty sets.
  void MoveAssign(MeasDef& other);

  // ---- Type

  // The inner type for 34 and 35, the type otherwise.
  MeasType GetEffectiveMeasType() const;
  // Puts the constant default record of the type in place of the settings (nothing
  // for types without a record and unknown types).
  void LoadDefaultSettings(MeasType effectiveType);

  // Calls visit(record) with the live record of the effective type. False, without a
  // call, for types without a record (26, 27) and unknown types.
  template <class Visit>
  bool VisitSettings(Visit&& visit);
  template <class Visit>
  bool VisitSettings(Visit&& visit) const;

  // Own type stores one entered or measured value per record: 1, 6, 12, 15, 17, 20,
  // 21, 26, 36 to 42, 44 to 46.
  bool IsStaticValueType() const;
  // Such a type whose source word is 1000.
  bool IsManualEntry() const;

  // ---- Settings accessors: the setting of the effective type, null when that type
  // has none (the density and min/max parameters go by the type itself).

  std::uint32_t* GetDetectionTypePtr();  // 1, 12; none when entered by hand
  const std::uint32_t* GetDetectionTypePtrConst() const;
  float* GetLowFrequencyPtr();  // 1, 2, 3, 5, 17, 22, 33; 4 unless zoomed
  const float* GetLowFrequencyPtrConst() const;
  float* GetHighFrequencyPtr();  // 1, 2, 3, 4, 5, 11, 17, 22, 29, 33
  const float* GetHighFrequencyPtrConst() const;
  float* GetSamplingFrequencyPtr();  // 1, 2, 3, 17, 33
  const float* GetSamplingFrequencyPtrConst() const;

  // Channels by the channel count of the type: one for 1 (none when entered by hand),
  // 2, 6, 7, 9, 10, 12 to 15, 18 to 23; two for 3, 5, 8, 11, 16, 17, 24, 28, 33; 4 and
  // 29 a second one with the full-spectrum flag; 32 three, the second and third with
  // the three-phase flag; none for the others (27 included).
  std::uint8_t* GetChannelPtr();
  const std::uint8_t* GetChannelPtrConst() const;
  std::uint8_t* GetSecondChannelPtr();
  const std::uint8_t* GetSecondChannelPtrConst() const;
  std::uint8_t* GetThirdChannelPtr();
  const std::uint8_t* GetThirdChannelPtrConst() const;
  // Index 0, 1, 2: first, second, third channel; null for any other index.
  std::uint8_t* GetChannelPtrByIndex(unsigned index);
  const std::uint8_t* GetChannelPtrByIndexConst(unsigned index) const;

  std::int32_t* GetSampleCountPtr();  // 1, 2, 3, 7, 8, 12, 14, 17, 33
  const std::int32_t* GetSampleCountPtrConst() const;
  std::uint8_t* GetTriggerControlPtr();  // 1, 2, 3, 17, 33
  const std::uint8_t* GetTriggerControlPtrConst() const;
  // 1 to 6, 9 to 13, 15, 16, 17, 19 to 22, 24, 28, 29, 33
  std::uint32_t* GetAverageCountPtr();
  const std::uint32_t* GetAverageCountPtrConst() const;
  bool GetAverageCount(std::uint32_t& count) const;
  std::uint32_t* GetStaticOptionPtr();  // option word: 1, 6, 12, 15, 17
  const std::uint32_t* GetStaticOptionPtrConst() const;
  std::int32_t* GetLinesPtr();  // 4, 5, 11, 13, 22, 29
  const std::int32_t* GetLinesPtrConst() const;
  std::uint8_t* GetOverlapPtr();  // 4, 5, 11, 13, 22
  const std::uint8_t* GetOverlapPtrConst() const;

  // 4, 5, 11, 13, 22, 29; shift and length only for the transient and exponential kinds.
  m7100::WindowSetting* GetWindowPtr();
  const m7100::WindowSetting* GetWindowPtrConst() const;
  std::uint32_t* GetWindowKindPtr();
  const std::uint32_t* GetWindowKindPtrConst() const;
  float* GetWindowShiftPtr();
  const float* GetWindowShiftPtrConst() const;
  float* GetWindowLengthPtr();
  const float* GetWindowLengthPtrConst() const;
  // 4 with the full-spectrum flag, 11.
  m7100::WindowSetting* GetSecondWindowPtr();
  const m7100::WindowSetting* GetSecondWindowPtrConst() const;
  std::uint32_t* GetSecondWindowKindPtr();
  const std::uint32_t* GetSecondWindowKindPtrConst() const;
  float* GetSecondWindowShiftPtr();
  const float* GetSecondWindowShiftPtrConst() const;
  float* GetSecondWindowLengthPtr();
  const float* GetSecondWindowLengthPtrConst() const;

  std::uint32_t* GetSpectrumAveragingPtr();  // 4
  const std::uint32_t* GetSpectrumAveragingPtrConst() const;
  std::uint32_t* GetAveragingModePtr();  // 9, 10, 13, 19, 20, 21, 28, 29, 33
  const std::uint32_t* GetAveragingModePtrConst() const;
  std::uint8_t* GetNonZoomFlagPtr();  // the zoom flag: 4 while not a full spectrum
  const std::uint8_t* GetNonZoomFlagPtrConst() const;
  float* GetZoomCenterFrequencyPtr();  // 4
  const float* GetZoomCenterFrequencyPtrConst() const;
  std::uint8_t* GetFullSpectrumFlagPtr();  // 4, 29
  const std::uint8_t* GetFullSpectrumFlagPtrConst() const;
  std::uint32_t* GetFrfEstimatorPtr();  // 11
  const std::uint32_t* GetFrfEstimatorPtrConst() const;

  float* GetEnvelopeLowFrequencyPtr();  // 12, 13, 14
  const float* GetEnvelopeLowFrequencyPtrConst() const;
  float* GetEnvelopeHighFrequencyPtr();
  const float* GetEnvelopeHighFrequencyPtrConst() const;
  float* GetEnvelopeSpectrumLowFrequencyPtr();  // band low frequency of 13
  const float* GetEnvelopeSpectrumLowFrequencyPtrConst() const;
  float* GetEnvelopeSpectrumHighFrequencyPtr();  // range of 13
  const float* GetEnvelopeSpectrumHighFrequencyPtrConst() const;

  float* GetKloxFilterFrequencyPtr();  // 7, 8
  const float* GetKloxFilterFrequencyPtrConst() const;
  float* GetKloxSampleRatePtr();  // FS: 7, 8
  const float* GetKloxSampleRatePtrConst() const;
  std::uint32_t* GetKloxDetectorPtr();  // 7
  const std::uint32_t* GetKloxDetectorPtrConst() const;

  OrderRange* GetOrderRangePtr();  // 9, 28
  const OrderRange* GetOrderRangePtrConst() const;
  std::uint32_t* GetRevolutionCountPtr();  // 9, 10, 24
  const std::uint32_t* GetRevolutionCountPtrConst() const;
  double* GetFixedFrequencyPtr();  // 10, 24
  const double* GetFixedFrequencyPtrConst() const;
  float* GetOrderPtr();  // 10, 24 while the fixed frequency is 0
  const float* GetOrderPtrConst() const;
  float* GetMaxOrderPtr();  // highest order of 29
  const float* GetMaxOrderPtrConst() const;

  std::uint32_t* GetOctaveFractionPtr();  // 19
  const std::uint32_t* GetOctaveFractionPtrConst() const;
  std::uint32_t* GetOctaveRangePtr();  // 19
  const std::uint32_t* GetOctaveRangePtrConst() const;
  std::uint32_t* GetWeightingPtr();  // 19, 20, 21
  const std::uint32_t* GetWeightingPtrConst() const;
  std::int32_t* GetEqLevelIntervalPtr();  // 21
  const std::int32_t* GetEqLevelIntervalPtrConst() const;

  float* GetKovanFrequencyAPtr();  // 23
  const float* GetKovanFrequencyAPtrConst() const;
  float* GetKovanValueAPtr();
  const float* GetKovanValueAPtrConst() const;
  float* GetKovanFrequencyBPtr();
  const float* GetKovanFrequencyBPtrConst() const;
  float* GetKovanValueBPtr();
  const float* GetKovanValueBPtrConst() const;

  std::uint8_t* GetMcsaThreePhasePtr();  // 32
  const std::uint8_t* GetMcsaThreePhasePtrConst() const;
  std::int16_t* GetMcsaPolePairsPtr();
  const std::int16_t* GetMcsaPolePairsPtrConst() const;
  std::int16_t* GetMcsaCountBPtr();  // rotor bars
  const std::int16_t* GetMcsaCountBPtrConst() const;
  float* GetMcsaSupplyFrequencyPtr();
  const float* GetMcsaSupplyFrequencyPtrConst() const;
  float* GetMcsaSpeedPtr();
  const float* GetMcsaSpeedPtrConst() const;

  double* GetWarningLevelPtr();  // parameters 1, 2, 3: 36 only
  const double* GetWarningLevelPtrConst() const;
  double* GetDangerLevelPtr();
  const double* GetDangerLevelPtrConst() const;
  double* GetRef100Ptr();
  const double* GetRef100PtrConst() const;
  std::uint32_t* GetSourceIdPtr();  // 36 to 46
  const std::uint32_t* GetSourceIdPtrConst() const;
  // The source id as a list of one; empty for other types.
  std::vector<std::uint32_t> GetSourceIds() const;

  // Own type 34 or 35.
  std::uint32_t* GetDensityDurationPtr();
  const std::uint32_t* GetDensityDurationPtrConst() const;
  // Seconds; 0 for other types.
  std::uint32_t GetDensityDuration() const;
  // In 100-ns units; 0 for other types.
  std::uint64_t GetDensityDurationFileTime() const;
  // Own type 34.
  std::uint32_t* GetDensityIntervalPtr();
  const std::uint32_t* GetDensityIntervalPtrConst() const;
  bool GetDensityInterval(std::uint32_t& interval) const;
  std::uint32_t* GetDensityBandsPerIntervalPtr();
  const std::uint32_t* GetDensityBandsPerIntervalPtrConst() const;
  bool GetDensityBandsPerInterval(std::uint32_t& bands) const;

  // The unit field of the effective type.
  m7100::Unit* GetUnit();
  const m7100::Unit* GetUnitConst() const;
  // False, with unit untouched, when the type has no unit.
  bool CopyUnitTo(m7100::Unit& unit) const;
  // The unit of the inner measurement of a density definition; null otherwise.
  const m7100::Unit* GetDensityUnit() const;
  // The unit of the stored values: per cent for 34, 36, 45 and 46, else the unit of
  // the measurement (null when it has none).
  const m7100::Unit* GetValueUnit() const;
  // The unit, or the undefined unit when the type has none.
  m7100::Unit GetUnitOrDefault() const;

  // 1 one value (static value types), 2 a value pair (10, 16, 27, 33), 3 (24), else 0;
  // by the type itself.
  int GetValueKind() const;

  // ---- Stored form

  // Writes the definition chunk. Fills the legacy fields first and leaves them in the
  // definition: the average byte (averages up to 255), the legacy upper frequency, the
  // revolution code and the empty reserved blocks. Range codes out of range are
  // written as 0 and kept in memory. False with the stream's code: 7 for an unknown
  // effective type, 20 for a chunk that did not come out at its size.
  bool Write(m7100::Stream& stream);
  // The size of the chunk Write makes; 0 for an unknown effective type.
  std::uint32_t ChunkSize() const;
  // Replaces the definition by the one stored at the stream's position, starting from
  // the default definition. False with the stream's code: 7 for an unknown effective
  // type (or 34 or 35 as inner type), 20 for data ending inside a chunk or a chunk read
  // past its end, 25 for a bad nested length. After a failure the definition is partly
  // read and is to be discarded.
  bool Read(m7100::Stream& stream);

  // The legacy upper frequency older versions read: the high frequency when the
  // sampling frequency is 0 or the rate of the high frequency's band, else 0.
  static float LegacyBandWord(float samplingFrequency, float highFrequency);

  // ---- Fields

  std::uint32_t size = sizeof(MeasDef);  // never stored, never compared
  MeasType type = kMeasStat;
  std::uint32_t source = 0;  // kManualEntrySource: entered by hand
  MeasSettings settings;
  CoupledSpecsSelection coupledSpecs;  // 39 to 41
  MeasType innerType = kMeasStat;      // 34 and 35
  MeasInnerParams innerParams;         // 34 and 35

  // ==== Behaviour: type change, rates, derived quantities, setters, type tests and
  // comparisons (MeasDefTypes.cpp, MeasDefRates.cpp, MeasDefCompare.cpp).

  // ---- Type change (MeasDefTypes.cpp)

  // Turns the definition into one of type t (ownType set) or changes the inner type of
  // a density or min/max definition (ownType clear): loads the defaults of t and carries
  // over every setting the user had chosen that t also has. Nothing changes when the
  // code already is t. The available units are those the channel's sensor delivers; the
  // unit system picks the default unit where a type chooses one. False, without a
  // change, for a code outside 1 to 46 and for 34 or 35 as inner type.
  bool SetType(MeasType t, const std::vector<m7100::Unit>& availableUnits = {}, bool ownType = true,
               int unitSystem = m7100::SystemMetric);
  // Spectrum averaging code to common averaging mode: 0 and 3 give 0, 1 gives 1, 2 gives
  // 2, any other code 3.
  static std::uint32_t AveragingModeFromSpectrum(std::uint32_t code);
  // Common averaging mode to spectrum code: 0, 1, 2 stay, any other mode gives 4.
  static std::uint32_t SpectrumAveragingFromMode(std::uint32_t mode);

  // ---- Setters (MeasDefTypes.cpp). Each stores the value as given (no range check) and
  // answers true; false, changing nothing, when the effective type has no such setting
  // or no value (null) is given.

  bool SetAverageCount(const std::uint32_t* value);
  bool SetChannel(const std::uint8_t* value);
  bool SetSecondChannel(const std::uint8_t* value);
  bool SetThirdChannel(const std::uint8_t* value);
  bool SetLowFrequency(const float* value);
  bool SetHighFrequency(const float* value);
  bool SetSamplingFrequency(const float* value);
  bool SetLines(const std::int32_t* value);
  bool SetSampleCount(const std::int32_t* value);
  bool SetOverlap(const std::uint8_t* value);
  bool SetTriggerControl(const std::uint8_t* value);
  bool SetStaticOption(const std::uint32_t* value);
  // The unit becomes the default unit of the effective type for those units.
  bool SetUnitFromList(const std::vector<m7100::Unit>& availableUnits, int unitSystem);
  bool SetUnit(const m7100::Unit* value);
  bool SetWindow(const m7100::WindowSetting* value);
  bool SetSecondWindow(const m7100::WindowSetting* value);
  bool SetSpectrumAveraging(const std::uint32_t* value);
  bool SetFullSpectrumFlag(const std::uint8_t* value);
  bool SetZoomFlag(const std::uint8_t* value);  // only while not a full spectrum
  bool SetZoomCenterFrequency(const float* value);
  bool SetAveragingMode(const std::uint32_t* value);
  bool SetDetectionType(const std::uint32_t* value);  // not when entered by hand
  bool SetFrfEstimator(const std::uint32_t* value);
  bool SetEnvelopeLowFrequency(const float* value);
  bool SetEnvelopeHighFrequency(const float* value);
  bool SetEnvelopeSpectrumLowFrequency(const float* value);
  bool SetEnvelopeSpectrumHighFrequency(const float* value);
  bool SetKloxFilterFrequency(const float* value);
  bool SetKloxSampleRate(const float* value);
  bool SetKloxDetector(const std::uint32_t* value);
  bool SetOrderRange(const OrderRange* value);
  bool SetFixedFrequency(const double* value);
  bool SetOctaveFraction(const std::uint32_t* value);
  bool SetOctaveRange(const std::uint32_t* value);
  bool SetWeighting(const std::uint32_t* value);
  bool SetEqLevelInterval(const std::int32_t* value);
  bool SetKovanFrequencyA(const float* value);
  bool SetKovanFrequencyB(const float* value);
  bool SetKovanValueA(const float* value);
  bool SetKovanValueB(const float* value);
  bool SetWarningLevel(const double* value);  // parameters 1, 2, 3: 36 only
  bool SetDangerLevel(const double* value);
  bool SetRef100(const double* value);
  bool SetSourceId(const std::uint32_t* value);
  bool SetDensityDuration(const std::uint32_t* value);  // own type 34 or 35
  bool SetDensityInterval(const std::uint32_t* value);  // own type 34
  bool SetDensityBandsPerInterval(const std::uint32_t* value);

  // ---- Type tests (MeasDefTypes.cpp), on the effective type unless marked "own type"

  bool IsAcSignal() const;
  bool IsDc() const;
  bool IsSpeed() const;
  bool IsBinary() const;
  bool IsIrTemperature() const;
  bool IsKovan() const;
  bool IsCepstrum() const;
  bool IsOrderSpectrum() const;
  bool IsEnvelopeType() const;
  bool IsSpectrumOrEnvelopeSpectrum() const;
  bool IsTimeOrOrbitOrForbit() const;  // own type 2, 3 or 28
  bool IsFullSpectrum() const;
  bool GetZoomFlag() const;  // a spectrum with the zoom flag and not a full spectrum
  bool HasSecondChannel() const;
  bool IsValueType() const;        // own type stores one value per record
  bool IsScalarValueType() const;  // own type 1, 6, 12, 15, 17, 20, 21
  bool IsDirectInputType() const;
  bool IsNotSpeedOrEnvelope() const;
  bool AllowsDerivedUnit() const;
  bool AllowsIntegratedUnit() const;
  // Whether a signal integrated integrationOrder times (1 or 2) may be measured in this
  // band: its lower edge (the start of a zoomed band, else the low frequency) must reach
  // the limit of that order. Other orders, and types without a lower band edge, pass.
  bool IsBandAboveLimit(const MeasDefLimits& limits, int integrationOrder) const;
  bool HasBandSetting() const;
  bool HasDecimation() const;
  bool IsBandUnset() const;
  bool HasValidLowFrequency() const;
  bool HasNonZeroHighFrequency() const;
  bool IsHighFrequencyUnset() const;
  bool IsDimensionlessDetection() const;
  // Own type 1, detection RMS, Scaled 0-P or Scaled P-P, band exactly 10 to 1000 Hz, a
  // velocity unit.
  bool IsIsoVelocityStat() const;
  // The standard severity test of an overall value (own type 1, detection 0, 6 or 7):
  // velocity with low frequency at most 10 and high frequency exactly 1000, or
  // acceleration with low frequency at least 500 and high frequency at least 16000.
  bool IsIsoSeverityStat() const;
  bool IsOctaveWeighted() const;
  bool IsTriggerControlled() const;
  bool CanUseTrigger() const;
  bool IsOverlapApplicable(int processingMode) const;
  bool HasFixedFrequency() const;
  bool HasZeroFixedFrequency() const;
  // 10 and 24 with fixed frequency exactly 0; 28, 9 and 29 (which always follow the
  // speed) always.
  bool HasZeroTrackingFrequency() const;
  // As HasZeroTrackingFrequency, and speed (6) too.
  bool HasZeroOrderFrequency() const;
  bool IsMcsaSupplyFrequencyAuto() const;
  bool IsMcsaSpeedAuto() const;
  // Whether innerCandidate may be the inner type: own type 34 the density inner types,
  // own type 35 the min/max inner types, else false.
  bool GetSeverityDefaultsArg(MeasType innerCandidate) const;
  static bool AlwaysTrue() { return true; }

  // ---- Sample rates and bands (MeasDefRates.cpp)

  static int GetBaseSampleRate() { return 65536; }
  int GetBaseSampleRateConst() const { return 65536; }
  // The rate of the band range of an octave definition (range 0 for other types); 65536
  // for a range outside 0 to 8.
  int GetOctaveSampleRate() const;
  // The default number of octave bands, 11.
  static int GetOctaveBandCount() { return 11; }
  int GetOctaveBandCountConst() const { return 11; }
  // Bands per octave of the band fraction: 1 -> 3, 2 -> 12, 3 -> 24, else 1 (octave,
  // sound level and equivalent sound level respectively; 1 for other types).
  int GetOctaveBandsPerOctave() const;
  int GetLevelBandsPerOctave() const;
  int GetEqLevelBandsPerOctave() const;

  int GetSampleRate() const;
  void GetAcquisitionSampleRate(int& lowRate, int& highRate) const;
  void GetAnalysisSampleRate(int& lowRate, int& highRate) const;
  int GetDecimation() const;
  // Integer of 2 x band times factor, at most 819200.
  static int LimitSampleRate(double band, int factor);
  double GetHighFrequency() const;
  double GetLowFrequency() const;
  double GetZoomCenterFrequency() const;
  double GetSpectrumStartFrequency() const;
  double GetStartFrequency() const;
  int GetOrdspecLinesPerOrder() const;
  // The upper-band choices of the settings dialogs, in list order.
  std::vector<float> GetRangeChoices() const;
  // The lower-band choices: 1, 2, 10 for an integration order 1 or 2, else by type.
  std::vector<float> GetSecondaryChoices(int integrationOrder) const;
  bool NeedsFullSampleRate() const;
  // Keeps the sampling frequency consistent with the high frequency after one of them
  // changed (rate: the sample rate before the change).
  void FixSamplingFrequency(int rate);
  // Lowers the high frequency to the band the sampling frequency allows; a sampling
  // frequency above 196608 Hz has no band and leaves it as it is.
  void ClampHighFrequency();
  // Whether the measurement works above 25600 Hz or is of a type that always counts:
  // true when entered by hand and for 6, 7, 8, 15, 16, 18, 27; 1, 2, 3, 11, 17, 33 and an
  // unzoomed spectrum by their high frequency; a record at 196608 Hz.
  bool IsHighBandOrSpecialType() const;
  // The same for one input channel: with anyChannel clear the band test of 1, 2, 4 and
  // 14 holds only on the definition's channel, that of 3, 11, 17, 33 never, and a record
  // at 196608 Hz counts only for its single AC input that is on, which in trigger mode 2
  // must be the trigger input. With anyChannel set as the first form, and 14 by its
  // envelope band.
  bool IsHighBandOrSpecialTypeOn(std::uint8_t channel, bool anyChannel) const;

  // ---- Derived quantities and channel lists (MeasDefRates.cpp)

  // Channel numbers; a record (25) numbers them board x 4 + input. Each clears the list.
  void GetAcChannels(std::vector<std::uint8_t>& channels) const;
  void GetDcChannels(std::vector<std::uint8_t>& channels) const;
  void GetSpeedChannels(std::vector<std::uint8_t>& channels) const;
  void GetAcChannels(std::set<std::uint8_t>& channels) const;
  void GetDcChannels(std::set<std::uint8_t>& channels) const;
  void GetSpeedChannels(std::set<std::uint8_t>& channels) const;
  void GetSpeedChannelsInto(std::vector<std::uint8_t>& channels) const;
  int GetChannelCount() const;
  // The board a record (25) is set up for, whatever inputs are on; -1 for other types.
  int GetRecordBoard() const;

  double GetBlockDuration() const;  // seconds
  double GetSamplePeriod() const;   // seconds
  double GetSamplePeriodMs() const;
  double GetAbscissaStep() const;
  int GetValueCount() const;
  double GetMeasurementDuration(int processingMode) const;
  int GetOverlapForMode(int processingMode) const;
  std::uint32_t GetAveragingMode() const;
  bool IsAveraged() const;
  bool IsAveragedBlocks() const;
  double GetTrackedOrder() const;
  std::uint32_t GetRevolutionCount() const;
  int GetEqLevelBlockLength() const;
  static int GetOctaveBlockLength() { return 8; }
  static int GetLevelBlockLength() { return 64; }
  // The sample count, or for a type with lines the block size they need; false when
  // the type has neither.
  bool GetSampleCount(std::int32_t& count) const;
  double GetWindowBandwidthFactor() const;
  // Above 25600 Hz: 1, 2, 3, 4, 11, 17, 33 by the high frequency (a zoomed spectrum too),
  // 12 to 14 by the envelope band, a record above 65536 Hz, ultrasound always; never
  // when entered by hand.
  bool IsHighBand() const;
  // An unzoomed spectrum with the time-synchronous averaging code 3.
  bool IsTimeSynchronous() const;

  // ---- Comparisons (MeasDefCompare.cpp)

  // Full equality: type, source, the wrapper's inner type and parameters, and the
  // settings of the effective type field by field (floats exactly, doubles with NaN equal
  // to NaN; legacy and reserved fields left out).
  bool operator==(const MeasDef& other) const;
  // The same measurement settings apart from the inputs used.
  bool SettingsEqual(const MeasDef& other) const;
  // Type, source, the wrapper's inner type and parameters, and every setting of the
  // effective type equal (as in full equality, the coupled spectra's id sets left out):
  // data measured under one of them is data of the other.
  bool HasSameSettings(const MeasDef& other) const;
  // Whether data measured under a can be kept together with data measured under b.
  static bool IsCompatible(const MeasDef& a, const MeasDef& b);

  // ---- Validation (MeasDefValidate.cpp)

  // Checks every setting of the effective type against the limits; with the options'
  // correct flag wrong values take the type's defaults in place, else each problem is
  // appended to the options' list. True when all is valid (or was put right). A value
  // entered by hand is valid unchecked; without options the result is false; without
  // limits a violation of kind 0 is reported. A wrong inner type is replaced (correcting)
  // but still makes the result false; an unknown type becomes the default definition
  // (correcting, true) or is reported for setting 1.
  bool Validate(const ValidationOptions* options, const MeasDefLimits* limits);
  // The unit alone: valid for a type without a unit; false without options; kind 0
  // without limits.
  bool ValidateUnit(const ValidationOptions* options, const MeasDefLimits* limits);
};

// ==== Free functions of the definition's behaviour (MeasDefTypes.cpp, MeasDefRates.cpp,
// MeasDefCompare.cpp).

// The default unit of a type: displacement for 3, 16, 17, 33 (um, mil in the imperial
// system), the definitions' speed unit for 6, g for 12 to 14, Pa for 20 and 21, else a
// velocity (mm/s, ips in the imperial system). When the list of available units is not
// empty and lacks it, the first available unit of the same quantity, else the first
// available unit.
m7100::Unit MeasTypeDefaultUnit(MeasType type, const std::vector<m7100::Unit>& availableUnits, int unitSystem);

// Block length in samples on the record alone: Leq interval x 65536; octave 8 x 2^(bands
// of its range - 1); level 65536.
std::int64_t GetBlockLength(const EqSoundLevelSettings& record);
std::int64_t GetBlockLength(const OctaveSettings& record);
std::int64_t GetBlockLength(const SoundLevelSettings& record);

// Equality of one settings record, as the definition's equality compares it (floats
// exactly, doubles with NaN equal to NaN, legacy and reserved fields as the definition's
// rules say). The operators give the same result.
bool MeasSettingsEqual(const StatSettings& a, const StatSettings& b);
bool MeasSettingsEqual(const TimeSettings& a, const TimeSettings& b);
bool MeasSettingsEqual(const OrbitSettings& a, const OrbitSettings& b);
bool MeasSettingsEqual(const SpectrumSettings& a, const SpectrumSettings& b);
bool MeasSettingsEqual(const Spectrum2Settings& a, const Spectrum2Settings& b);
bool MeasSettingsEqual(const SpeedSettings& a, const SpeedSettings& b);
bool MeasSettingsEqual(const DcSettings& a, const DcSettings& b);
bool MeasSettingsEqual(const KloxSettings& a, const KloxSettings& b);
bool MeasSettingsEqual(const Klox2Settings& a, const Klox2Settings& b);
bool MeasSettingsEqual(const OrdaSettings& a, const OrdaSettings& b);
bool MeasSettingsEqual(const ApsSettings& a, const ApsSettings& b);
bool MeasSettingsEqual(const FrfSettings& a, const FrfSettings& b);
bool MeasSettingsEqual(const EnvStatSettings& a, const EnvStatSettings& b);
bool MeasSettingsEqual(const EnvSpectrumSettings& a, const EnvSpectrumSettings& b);
bool MeasSettingsEqual(const EnvTimeSettings& a, const EnvTimeSettings& b);
bool MeasSettingsEqual(const CenterLineSettings& a, const CenterLineSettings& b);
bool MeasSettingsEqual(const SmaxSettings& a, const SmaxSettings& b);
bool MeasSettingsEqual(const BinarySettings& a, const BinarySettings& b);
bool MeasSettingsEqual(const OctaveSettings& a, const OctaveSettings& b);
bool MeasSettingsEqual(const SoundLevelSettings& a, const SoundLevelSettings& b);
bool MeasSettingsEqual(const EqSoundLevelSettings& a, const EqSoundLevelSettings& b);
bool MeasSettingsEqual(const CepstrumSettings& a, const CepstrumSettings& b);
bool MeasSettingsEqual(const KovanSettings& a, const KovanSettings& b);
bool MeasSettingsEqual(const PhaseShiftSettings& a, const PhaseShiftSettings& b);
bool MeasSettingsEqual(const RecordSettings& a, const RecordSettings& b);
bool MeasSettingsEqual(const FilteredOrbitSettings& a, const FilteredOrbitSettings& b);
bool MeasSettingsEqual(const OrderSpectrumSettings& a, const OrderSpectrumSettings& b);
bool MeasSettingsEqual(const IrCameraSettings& a, const IrCameraSettings& b);
bool MeasSettingsEqual(const ImageSettings& a, const ImageSettings& b);
bool MeasSettingsEqual(const McsaSettings& a, const McsaSettings& b);
bool MeasSettingsEqual(const SeveritySettings& a, const SeveritySettings& b);
bool MeasSettingsEqual(const SourceRefSettings& a, const SourceRefSettings& b);
// The two id sets (the word is not compared).
bool MeasSettingsEqual(const CoupledSpecsSelection& a, const CoupledSpecsSelection& b);

template <class Record>
concept MeasSettingsRecord = requires(const Record& a) { MeasSettingsEqual(a, a); };
template <MeasSettingsRecord Record>
bool operator==(const Record& a, const Record& b) {
  return MeasSettingsEqual(a, b);
}

// Compatibility of two records of one type, on the records alone: equal, or equal in the
// fields that shape the data (the rules of MeasDef::IsCompatible). Records of types
// that are always compatible answer true.
bool MeasSettingsCompatible(const StatSettings& a, const StatSettings& b);
bool MeasSettingsCompatible(const TimeSettings& a, const TimeSettings& b);
bool MeasSettingsCompatible(const OrbitSettings& a, const OrbitSettings& b);
bool MeasSettingsCompatible(const SpectrumSettings& a, const SpectrumSettings& b);
bool MeasSettingsCompatible(const Spectrum2Settings& a, const Spectrum2Settings& b);
bool MeasSettingsCompatible(const SpeedSettings& a, const SpeedSettings& b);
bool MeasSettingsCompatible(const DcSettings& a, const DcSettings& b);
bool MeasSettingsCompatible(const KloxSettings& a, const KloxSettings& b);
bool MeasSettingsCompatible(const Klox2Settings& a, const Klox2Settings& b);
bool MeasSettingsCompatible(const OrdaSettings& a, const OrdaSettings& b);
bool MeasSettingsCompatible(const ApsSettings& a, const ApsSettings& b);
bool MeasSettingsCompatible(const FrfSettings& a, const FrfSettings& b);
bool MeasSettingsCompatible(const EnvStatSettings& a, const EnvStatSettings& b);
bool MeasSettingsCompatible(const EnvSpectrumSettings& a, const EnvSpectrumSettings& b);
bool MeasSettingsCompatible(const EnvTimeSettings& a, const EnvTimeSettings& b);
bool MeasSettingsCompatible(const CenterLineSettings& a, const CenterLineSettings& b);
bool MeasSettingsCompatible(const SmaxSettings& a, const SmaxSettings& b);
bool MeasSettingsCompatible(const BinarySettings& a, const BinarySettings& b);
bool MeasSettingsCompatible(const OctaveSettings& a, const OctaveSettings& b);
bool MeasSettingsCompatible(const SoundLevelSettings& a, const SoundLevelSettings& b);
bool MeasSettingsCompatible(const EqSoundLevelSettings& a, const EqSoundLevelSettings& b);
bool MeasSettingsCompatible(const CepstrumSettings& a, const CepstrumSettings& b);
bool MeasSettingsCompatible(const KovanSettings& a, const KovanSettings& b);
bool MeasSettingsCompatible(const PhaseShiftSettings& a, const PhaseShiftSettings& b);
bool MeasSettingsCompatible(const RecordSettings& a, const RecordSettings& b);
bool MeasSettingsCompatible(const FilteredOrbitSettings& a, const FilteredOrbitSettings& b);
bool MeasSettingsCompatible(const OrderSpectrumSettings& a, const OrderSpectrumSettings& b);
bool MeasSettingsCompatible(const IrCameraSettings& a, const IrCameraSettings& b);
bool MeasSettingsCompatible(const ImageSettings& a, const ImageSettings& b);
bool MeasSettingsCompatible(const McsaSettings& a, const McsaSettings& b);
bool MeasSettingsCompatible(const SeveritySettings& a, const SeveritySettings& b);
bool MeasSettingsCompatible(const SourceRefSettings& a, const SourceRefSettings& b);

// ---- Template definitions

template <class Visit>
bool MeasDef::VisitSettings(Visit&& visit) {
  MeasSettings& s = settings;
  switch (GetEffectiveMeasType()) {
    case kMeasStat: visit(s.stat); return true;
    case kMeasTime: visit(s.time); return true;
    case kMeasOrbit: visit(s.orbit); return true;
    case kMeasSpectrum: visit(s.spectrum); return true;
    case kMeasSpectrum2: visit(s.spectrum2); return true;
    case kMeasSpeed: visit(s.speed); return true;
    case kMeasKlox: visit(s.klox); return true;
    case kMeasKlox2: visit(s.klox2); return true;
    case kMeasOrda: visit(s.orda); return true;
    case kMeasAps: visit(s.aps); return true;
    case kMeasFrf: visit(s.frf); return true;
    case kMeasEnvStat: visit(s.envStat); return true;
    case kMeasEnvSpectrum: visit(s.envSpectrum); return true;
    case kMeasEnvTime: visit(s.envTime); return true;
    case kMeasDc: visit(s.dc); return true;
    case kMeasCenterLine: visit(s.centerLine); return true;
    case kMeasSmax:
    case kMeasComplexSmax: visit(s.smax); return true;
    case kMeasBinary: visit(s.binary); return true;
    case kMeasOctave: visit(s.octave); return true;
    case kMeasSoundLevel: visit(s.soundLevel); return true;
    case kMeasEqSoundLevel: visit(s.eqSoundLevel); return true;
    case kMeasCepstrum: visit(s.cepstrum); return true;
    case kMeasKovan: visit(s.kovan); return true;
    case kMeasPhaseShift: visit(s.phaseShift); return true;
    case kMeasRecord: visit(s.record); return true;
    case kMeasFilteredOrbit: visit(s.filteredOrbit); return true;
    case kMeasOrderSpectrum: visit(s.orderSpectrum); return true;
    case kMeasIrCamera: visit(s.irCamera); return true;
    case kMeasImage: visit(s.image); return true;
    case kMeasMcsa: visit(s.mcsa); return true;
    case kMeasSeverity1:
    case kMeasSeverity2:
    case kMeasSeverity3: visit(s.severity); return true;
    case kMeasLongTermAvg:
    case kMeasIsoMach:
    case kMeasUnbalance:
    case kMeasLooseness:
    case kMeasMisalignment:
    case kMeasOther:
    case kMeasMedSpectrum:
    case kMeasBear: visit(s.sourceRef); return true;
    default: return false;
  }
}

template <class Visit>
bool MeasDef::VisitSettings(Visit&& visit) const {
  return const_cast<MeasDef*>(this)->VisitSettings(
      [&visit](auto& record) { visit(static_cast<const std::remove_reference_t<decltype(record)>&>(record)); });
}
