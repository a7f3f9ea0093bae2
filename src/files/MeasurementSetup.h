#pragma once
// The measurement-specific part of a project item: the definition with its view and
// evaluation settings, the state in the route, the values, the on-line parameters and
// an optional speed source of its own.

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/units/Unit.h"
#include "platform/base/WinTime.h"

namespace m7100 {
class Stream;
class SpeedSourceParam;
}  // namespace m7100

// One value of a measurement item.
struct ItemValue {
  static constexpr std::uint32_t kChunkSize = 49;
  static constexpr std::uint8_t kNoValueFlags = 1;
  static constexpr std::uint8_t kValidFlags = 3;

  std::uint32_t kindWord = 0;  // not stored, not compared
  std::uint8_t flags = kNoValueFlags;
  FILETIME time{};
  double auxiliary = 0.0;
  double value = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  std::uint32_t status = 0;

  // Bits 0 and 1 both set.
  bool HasValidFlags() const { return (flags & kValidFlags) == kValidFlags; }
  void MarkInvalid() { flags = kNoValueFlags; status = 0; }
  void Clear() { flags = 0; status = 0; }

  bool Write(m7100::Stream& stream) const;
  // Starts from the value without a value.
  bool Read(m7100::Stream& stream);
  bool operator==(const ItemValue& other) const;
  bool operator!=(const ItemValue& other) const { return !(*this == other); }
};

// The storing-regulator parameters a measurement can carry from an on-line script.
struct OnlineRegulatorParams {
  std::uint8_t allReadings = 0;
  std::uint8_t checkChanges = 0;
  std::uint32_t saveInterval = 21600;  // seconds
  std::vector<double> relativeThresholds;
  std::vector<double> absoluteThresholds;
  std::vector<double> minimumThresholds;
  std::uint8_t optionByte = 0;
  std::uint32_t secondInterval = 0;  // seconds
  std::uint32_t reserved = 0;

  // 31 + 8 per threshold.
  std::uint32_t ChunkSize() const;
  bool Write(m7100::Stream& stream) const;
  // Starts from the defaults; a list count beyond the chunk fails with 20 before
  // anything is allocated.
  bool Read(m7100::Stream& stream);
  bool operator==(const OnlineRegulatorParams& other) const;
};

// The view and evaluation settings of a measurement.
struct MeasEvalSettings {
  std::uint8_t byte1 = 1;
  std::uint32_t words1to5[5] = {3, 0, 0, 0, 0};
  double doubles1and2[2] = {1.0, 1.0};
  std::uint32_t words6and7[2] = {0, 0};
  std::uint8_t byte2 = 0;  // not compared
  std::uint32_t word8 = 0;
  double double3 = 100.0;
  std::uint8_t bytes3and4[2] = {0, 0};
  std::uint32_t viewMode = 0;
  std::uint32_t secondViewMode = 0;
  std::uint8_t byte5 = 0;
  std::uint32_t word9 = 0;
  std::uint32_t amplitudeMode = 0;  // 0 not set, 1 peak, 2 peak-to-peak, 3 RMS
  std::uint8_t bytes6and7[2] = {0, 0};
  double double4 = 120.0;
  std::uint8_t viewFlags[6] = {0, 0, 0, 0, 0, 0};
  std::uint32_t words10to15[6] = {0, 0, 0, 0, 0, 0};
  std::uint32_t viewState = 0;
  std::uint8_t bytes8to18[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  m7100::Unit displayUnit;
  std::uint32_t words16and17[2] = {0, 0};
  double doubles5and6[2] = {1.0, 1.0};
  std::uint32_t words18to20[3] = {0, 2, 0};
  std::vector<std::uint32_t> list;

  // The block's mode, else the given default, else 3 (RMS).
  std::uint32_t AmplitudeMode(std::uint32_t defaultMode) const;
  bool IsViewModeTwoOrThree() const { return viewMode == 2 || viewMode == 3; }
  bool IsScaleModeOneOrTwo() const { return secondViewMode == 1 || secondViewMode == 2; }
  bool IsStateZeroOrOne() const { return viewState <= 1; }
  // A state of 2 or more goes back to 0 and gives true.
  bool TakeState();
  // View flags 1 to 5 to 0.
  void ResetViewState();
  // Which of the graph's traces the cursor reads.
  void SetPrimaryCursor(std::uint8_t trace) { bytes3and4[1] = trace; }

  // ---- Named access to the fields (the stored layout above stays as it is)
  // View choices of the graph kinds.
  std::uint32_t GetFrfView() const { return words1to5[0]; }
  void SetFrfView(std::uint32_t v) { words1to5[0] = v; }
  // The orbit view; the gap graph keeps its view here too.
  std::uint32_t GetOrbitView() const { return words1to5[1]; }
  void SetOrbitView(std::uint32_t v) { words1to5[1] = v; }
  std::uint32_t GetApsView() const { return words1to5[2]; }
  void SetApsView(std::uint32_t v) { words1to5[2] = v; }
  std::uint32_t GetRecordSpectrumView() const { return words1to5[3]; }
  void SetRecordSpectrumView(std::uint32_t v) { words1to5[3] = v; }
  // Where an amplitude axis takes its range: 0 "max" (accumulated), 1 "auto" (current),
  // 2 "user" (the user scale).
  std::uint32_t GetScaleMode() const { return words1to5[4]; }
  void SetScaleMode(std::uint32_t v) { words1to5[4] = v; }
  double GetUserScale() const { return doubles1and2[0]; }
  void SetUserScale(double v) { doubles1and2[0] = v; }
  // Axis kinds: 0 linear, 1 logarithmic, 2 decibel.
  std::uint32_t GetAxisKindX() const { return words6and7[0]; }
  void SetAxisKindX(std::uint32_t v) { words6and7[0] = v; }
  std::uint32_t GetAxisKindY() const { return words6and7[1]; }
  void SetAxisKindY(std::uint32_t v) { words6and7[1] = v; }
  std::uint32_t GetDepthAxis() const { return word8; }
  void SetDepthAxis(std::uint32_t v) { word8 = v; }
  // The span of a decibel axis in dB.
  double GetDbRange() const { return double3; }
  void SetDbRange(double v) { double3 = v; }
  std::uint8_t GetOrdersTable() const { return bytes3and4[0]; }
  void SetOrdersTable(std::uint8_t v) { bytes3and4[0] = v; }
  std::uint8_t GetPrimaryCursor() const { return bytes3and4[1]; }
  std::uint32_t GetSpectrumCursorMode() const { return viewMode; }
  void SetSpectrumCursorMode(std::uint32_t v) { viewMode = v; }
  std::uint32_t GetTimeCursorKind() const { return secondViewMode; }
  void SetTimeCursorKind(std::uint32_t v) { secondViewMode = v; }
  std::uint8_t GetBearingFaults() const { return byte5; }
  void SetBearingFaults(std::uint8_t v) { byte5 = v; }
  std::uint32_t GetDepthOrder() const { return word9; }
  void SetDepthOrder(std::uint32_t v) { word9 = v; }
  // The detection of amplitudes: the block's own, else the given default (AmplitudeMode).
  std::uint32_t GetDetection(std::uint32_t defaultMode) const { return AmplitudeMode(defaultMode); }
  void SetDetection(std::uint32_t v) { amplitudeMode = v; }
  std::uint8_t GetPeaksList() const { return bytes6and7[0]; }
  void SetPeaksList(std::uint8_t v) { bytes6and7[0] = v; }
  std::uint8_t GetStatistics() const { return bytes6and7[1]; }
  void SetStatistics(std::uint8_t v) { bytes6and7[1] = v; }
  // Period marks of the spectrum: speed harmonics, FTF, 2 x BSF, BPFO, BPFI.
  std::uint8_t GetSpeedMarks() const { return viewFlags[0]; }
  void SetSpeedMarks(std::uint8_t v) { viewFlags[0] = v; }
  std::uint8_t GetFtfMarks() const { return viewFlags[1]; }
  void SetFtfMarks(std::uint8_t v) { viewFlags[1] = v; }
  std::uint8_t GetBsf2Marks() const { return viewFlags[2]; }
  void SetBsf2Marks(std::uint8_t v) { viewFlags[2] = v; }
  std::uint8_t GetBpfoMarks() const { return viewFlags[3]; }
  void SetBpfoMarks(std::uint8_t v) { viewFlags[3] = v; }
  std::uint8_t GetBpfiMarks() const { return viewFlags[4]; }
  void SetBpfiMarks(std::uint8_t v) { viewFlags[4] = v; }
  std::uint8_t GetSynchTable() const { return viewFlags[5]; }
  void SetSynchTable(std::uint8_t v) { viewFlags[5] = v; }
  std::uint32_t GetLiveSpectrumView() const { return words10to15[0]; }
  void SetLiveSpectrumView(std::uint32_t v) { words10to15[0] = v; }
  // Value or trend display.
  std::uint32_t GetDisplayKind() const { return words10to15[1]; }
  void SetDisplayKind(std::uint32_t v) { words10to15[1] = v; }
  std::uint32_t GetGraphLines() const { return words10to15[2]; }
  void SetGraphLines(std::uint32_t v) { words10to15[2] = v; }
  std::uint32_t GetPhaseShiftView() const { return words10to15[3]; }
  void SetPhaseShiftView(std::uint32_t v) { words10to15[3] = v; }
  std::uint32_t GetTimeView() const { return words10to15[4]; }
  void SetTimeView(std::uint32_t v) { words10to15[4] = v; }
  std::uint32_t GetOrbitKind() const { return words10to15[5]; }
  void SetOrbitKind(std::uint32_t v) { words10to15[5] = v; }
  // What a spectrum shows: 0 amplitude, 1 power, 2 amplitude density, 3 power density,
  // 4 energy density.
  std::uint32_t GetFftOutput() const { return viewState; }
  void SetFftOutput(std::uint32_t v) { viewState = v; }
  // Whether order k (0 to 10) is used.
  std::uint8_t GetOrderUse(int k) const { return bytes8to18[k]; }
  void SetOrderUse(int k, std::uint8_t v) { bytes8to18[k] = v; }
  const m7100::Unit& GetGraphUnit() const { return displayUnit; }
  void SetGraphUnit(const m7100::Unit& v) { displayUnit = v; }
  // The abscissa ends: a mode and a value each (also the low and high ends of a density graph).
  std::uint32_t GetXMinMode() const { return words16and17[0]; }
  void SetXMinMode(std::uint32_t v) { words16and17[0] = v; }
  std::uint32_t GetXMaxMode() const { return words16and17[1]; }
  void SetXMaxMode(std::uint32_t v) { words16and17[1] = v; }
  double GetXMin() const { return doubles5and6[0]; }
  void SetXMin(double v) { doubles5and6[0] = v; }
  double GetXMax() const { return doubles5and6[1]; }
  void SetXMax(double v) { doubles5and6[1] = v; }
  std::uint32_t GetFrfFormat() const { return words18to20[0]; }
  void SetFrfFormat(std::uint32_t v) { words18to20[0] = v; }
  std::uint32_t GetThreeWayGraphLines() const { return words18to20[1]; }
  void SetThreeWayGraphLines(std::uint32_t v) { words18to20[1] = v; }
  std::uint32_t GetTimeAxisUnit() const { return words18to20[2]; }
  void SetTimeAxisUnit(std::uint32_t v) { words18to20[2] = v; }
  const std::vector<std::uint32_t>& GetTablePositions() const { return list; }
  void SetTablePositions(std::vector<std::uint32_t> v) { list = std::move(v); }

  // 176 + the unit chunk + 4 per list entry.
  std::uint32_t ChunkSize() const;
  bool Write(m7100::Stream& stream) const;
  bool Read(m7100::Stream& stream);
  // Every field but setting byte 2.
  bool operator==(const MeasEvalSettings& other) const;
  bool operator!=(const MeasEvalSettings& other) const { return !(*this == other); }
};

bool IsZeroOrOne(std::uint32_t number);

class MeasurementSetup {
 public:
  MeasurementSetup();
  MeasurementSetup(const MeasurementSetup& other);
  MeasurementSetup& operator=(const MeasurementSetup& other);
  ~MeasurementSetup();

  void Assign(MeasurementSetup copy);
  void Swap(MeasurementSetup& other) noexcept;

  // The kept value when it has valid flags, else the previous value, else no value.
  ItemValue GetShownValue() const;
  // A valid, defined value becomes the previous value; anything else drops it.
  void KeepAsPrevious(const ItemValue& value);
  void KeepAsPreviousInBuffer(const ItemValue& value) { KeepAsPrevious(value); }
  void ClearMeasuredState();
  void DropKeptValue() { keptValue.reset(); }
  void DropPreviousValue() { previousValue.reset(); }

  std::uint32_t ChunkSize() const;
  // Fills the definition's legacy fields (as the definition's writer does).
  bool Write(m7100::Stream& stream);
  bool Read(m7100::Stream& stream);

  bool operator==(const MeasurementSetup& other) const;
  bool operator!=(const MeasurementSetup& other) const { return !(*this == other); }

  std::uint8_t valid = 1;
  std::uint8_t stateFlags = 0;  // bit 0 measured, bit 1 second state flag
  MeasDef definition;
  MeasEvalSettings evalSettings;
  std::uint32_t reserved1 = 0;
  std::uint32_t conditionId = 0;
  ItemValue currentValue;
  std::uint8_t delayAfterMinimumFlag = 0;
  std::uint32_t delayAfterMinimum = 0;  // seconds
  std::uint32_t reserved2 = 0;
  std::uint8_t regulatorFlag = 0;
  OnlineRegulatorParams regulator;
  std::unique_ptr<ItemValue> keptValue;
  std::unique_ptr<ItemValue> previousValue;
  std::unique_ptr<m7100::SpeedSourceParam> speedSource;
  double processingValue = -std::numeric_limits<double>::infinity();
  std::uint32_t linkedMeasurementId = 0;
  std::uint8_t onlineOutput = 1;
  std::uint32_t speedConditionId = 0;
};
