#pragma once
// The base of every processor that turns a board's samples into the contents of one data buffer. The module
// of the board drives it block by block: StartMeasurement for the processors it starts, SetBlockContext for
// all, ProcessBlock per sample position (or ProcessRun per run of positions without an event), UpdateProgress
// once per block. A result goes into the buffer only under the buffer's lock, and the on-line cell is sent after
// the lock is released.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "analysis/filters/TriggerGate.h"
#include "datamodel/records/MeasHeader.h"
#include "engine/ProcessorSetup.h"
#include "platform/base/CString.h"

namespace m7100 {
class DataBuffer;
class DataBufferStatic;
class IDataBufferById;
struct Unit;
struct WindowSetting;
}
class MeasDef;
struct AcSensor;
struct DcSensor;
namespace SignalAnalysis {
class AvgStat;
class CoupledSpecs;
class Proc;
class SpeedSource;
}
class TimeWindow;
struct SeveritySettings;
class ChannelStreamManager;
class StreamPair;
class OnlineCell;
class OnlineInterface;
class OnlineLogger;
class ProcessorModul;
struct ModulBlockStatus;

// Status bits of a result header that the base sets.
inline constexpr std::uint32_t kStatusAborted = 0x8000;
inline constexpr std::uint32_t kStatusSourceFinished = 0x10000;

class DataProcessor {
 public:
  DataProcessor();
  virtual ~DataProcessor();
  DataProcessor(const DataProcessor&) = delete;
  DataProcessor& operator=(const DataProcessor&) = delete;

  // Hooks of the spectrum and evaluation families; the base asks for nothing and offers nothing.
  virtual void RequestExtraResults() {}
  virtual void RequestSpeedResults() {}
  // The base drops the given share.
  virtual void SetCoupledSpecs(std::shared_ptr<SignalAnalysis::CoupledSpecs> specs) { specs.reset(); }
  virtual std::set<std::uint32_t> GetExtraResultSources() const { return {}; }
  virtual std::set<std::uint32_t> GetSpeedResultSources() const { return {}; }
  virtual bool HasCoupledSpecs() const { return false; }
  // Whether this processor takes its speed from the other one's buffer: its speed source is the "other
  // cell" kind naming that buffer, or it was given the speed source of that buffer. Ids only.
  virtual bool UsesSpeedOf(const DataProcessor& other) const;
  // Only a processor that detects speed itself keeps listeners; the base logs the unexpected call.
  virtual void AddSpeedSelfDetectionListener(DataProcessor* listener);
  virtual bool UsesAcChannel(int channel) const;
  virtual bool UsesDcChannel(int channel) const;
  // Whether the processor reads anything its board makes of the tacho input: the speed per sample (the speed a
  // result records, a speed source, orders, revolutions), the marks a record keeps, the trigger bytes. A board
  // whose processors read none of it leaves its tacho undecoded, so only what is known to read none says no.
  bool ReadsTacho() const;
  // The processor's own reading of the tacho, apart from the speed every result may record and its speed
  // source; a kind that reads its trigger bytes only through a gate that a free run keeps open reads none.
  virtual bool ReadsTachoItself() const { return true; }
  virtual void StartMeasurement(ProcessorModul* modul);
  virtual void ProcessBlock() {}
  // The run path: the module hands a processor the positions up to its next event in one call. How many
  // positions from the present one this processor takes as one run, at most limit; 0 when the present position
  // holds an event (a sample that fills a record, a trigger byte the gate looks at, a result), which then takes
  // ProcessBlock. A type without a run implementation keeps the per-sample path.
  virtual bool HasRunPath() const { return false; }
  virtual std::uint32_t GetRunLength(std::uint32_t limit) const {
    (void)limit;
    return 0;
  }
  // count positions as count calls of ProcessBlock would take them; count is at most what GetRunLength gave.
  virtual void ProcessRun(std::uint32_t count) { (void)count; }
  // At an event of the run path: whether PrepareEvent has work ahead of this position's ProcessBlock.
  // PrepareEvent runs without the module's data lock (a page may read the buffers meanwhile), so it touches
  // nothing but this processor's own working state and the streams, and leaves whatever ProcessBlock then
  // does, and its results, as they would be without it; ProcessBlock follows at the same position.
  virtual bool CanPrepareEvent() const { return false; }
  virtual void PrepareEvent() {}
  virtual void SetBlockContext(const ModulBlockStatus& status);
  virtual void Abort(bool sourceFinished);
  virtual void UpdateProgress();
  virtual void Stop();
  virtual void FreeBuffers() = 0;
  virtual bool IsDone() const { return done_ != 0; }
  virtual bool IsCompleted() const;
  virtual bool IsFinished() const;
  virtual bool IsIgnored() const { return ignored_ != 0; }
  virtual bool IsTriggered() const { return IsDone() || !gate_.IsOpen(); }
  virtual bool IsRecorder() const { return false; }
  // A pre-trigger ring that exists and is not yet full.
  virtual bool IsFillingPretrigger() const { return false; }
  // The processor detects the speed itself.
  virtual bool HasEvaluator() const { return false; }
  virtual std::uint64_t GetProgressPosition() const { return 0; }
  virtual const DataProcessor* GetProgressSource() const { return this; }
  // Seconds the input runs before the first block can count (filters that must settle first); the progress
  // position counts them until the first result.
  virtual double GetSettlingSeconds() const { return 0.0; }
  virtual bool HasOwnInput() const { return true; }
  virtual bool CanExportTxt() const { return false; }
  virtual bool Prepare(int argument) = 0;
  virtual void Restart() = 0;
  // Keeps the typed buffer and checks it; false fails the set-up.
  virtual bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                                  std::vector<CString>* warnings) = 0;
  virtual bool ResolveSources(m7100::IDataBufferById* buffers) {
    (void)buffers;
    return true;
  }
  virtual void OnModulAttached(ProcessorModul* modul) { (void)modul; }
  virtual void InitSpeedContext() {}
  virtual void CreateLimits() {}
  virtual int GetOnlineValueCount() const { return 0; }
  virtual void ComputeOverall() {}
  // The reference levels of a severity evaluation, which a long-term average takes as its limits; null for
  // other processors.
  virtual const SeveritySettings* GetEvaluationParams() const { return nullptr; }
  // The output buffer's threshold value; 0.0 where the buffer keeps none.
  virtual double GetBufferValue() const { return 0.0; }

  // Decides whether the buffer's measurement can run on the present boards: status 0 and true, or the
  // first failed check's status (2 ranges or dependencies, 3 channels, 4 calibration, 5 sensor
  // positions, 6 trigger rules, 10 refused buffer) with a text per problem in errors. Without checkRanges the
  // definition is one the program fixes (an inner measurement of a compound), not held to the ranges a user
  // may set.
  bool Setup(const ProcessorSetupContext& context, m7100::DataBuffer* buffer, m7100::IDataBufferById* buffers,
             std::uint32_t& status, std::vector<CString>& errors, std::vector<CString>* warnings,
             std::shared_ptr<InitConditions> conditions, bool checkRanges = true);
  // Sensor unit to target: the sensor's own conversion, else millivolt times the sensitivity; the order
  // must be one the definition allows.
  bool GetAcCalibration(const m7100::Unit& target, const AcSensor& sensor, double& factor, double& offset,
                        int& order, bool allowIntegrated, bool allowDerived) const;
  // A DC sensitivity of 0 or not finite fails: it would give an infinite factor.
  bool GetDcCalibration(const m7100::Unit& target, const DcSensor& sensor, double& factor, double& offset) const;

  void SetModul(ProcessorModul* modul) {
    modul_ = modul;
    OnModulAttached(modul);
  }
  void SetSpeedSource(std::uint32_t bufferId, std::shared_ptr<SignalAnalysis::SpeedSource> source);
  // Binds the processor to its buffer without the board checks: the set-up's last steps (header, value
  // count, analysis rate, progress by time).
  void BindOutput(m7100::DataBuffer* buffer, std::uint32_t valueCount, double analysisRate);
  // The buffer's final flag cleared, its channel descriptors taken from the stream manager's channel
  // description (the board's sensors without one), the orientation of a pair of probes, the signal units;
  // then the children and Prepare. False without an output buffer or with too many values.
  bool PrepareAll(ChannelStreamManager* streams, int argument);
  bool CheckDuration();
  void UpdateStatusWord();
  void PublishResult(m7100::DataBuffer* buffer, std::uint32_t status);
  void PublishStatus(m7100::DataBuffer* buffer, std::uint32_t bits);
  bool StopIfBufferRequests();
  void AddChild(DataProcessor* child) { children_.push_back(child); }
  // A parent that restarts its children opens their gates when its own is open.
  void OpenTriggerGate(std::uint8_t flag) { gate_.OpenOnFlag(flag); }
  // Procedures run over a spectrum just before it is published, in the order added; not owned.
  void AddProc(SignalAnalysis::Proc* proc) { procs_.push_back(proc); }
  void RunProcs();
  // The listener's header speed from its speed source at its module's block index, else from its module's
  // speed table; 0 without either, and 0 when the listener's measuring place records no speed.
  static void RefreshListenerSpeed(DataProcessor& listener);
  // The most values one result may hold: more fail the set-up or the preparation instead of the allocation.
  static constexpr std::uint32_t kMaxValueCount = 1u << 24;
  static bool IsValueCountAllowed(std::uint32_t count) { return count <= kMaxValueCount; }

  // The text export file: created anew in folder, "%03d_%05d.txt" (selected record + 1, buffer id) when a
  // record is selected, else "%05d.txt".
  bool ExportTxt(const CString& folder, int selectedRecord = -1);
  // The buffer's values, one "%-32.6g" line each, from the start of the export file.
  void WriteTxtValues(const double* values, std::uint32_t count);
  // The definition's overlap in percent for the acquisition mode the module runs with (0 where overlap does
  // not apply), at most 99.
  int GetOverlapPercent() const;
  // 3200 at the board's top rate, else an eighth of the rate's frequency range.
  static double FmaxForRate(int sampleRate);
  // On-line value kind 1: the largest value; else the root of the sum of squares over the window's
  // bandwidth factor of the definition.
  std::pair<double, double> ComputeOverallValue(const double* values, int count) const;
  void SetOnlineValueKind(int kind) { onlineValueKind_ = kind; }
  static void FormatAssertion(std::vector<CString>& messages, const CString& text, const char* sourceFile,
                              int line);

  const MeasHeader& GetHeader() const { return header_; }
  MeasHeader& GetHeader() { return header_; }
  m7100::DataBuffer* GetOutputBuffer() const { return buffer_; }
  // The board the set-up found: the definition's own, or for an evaluation its source's.
  struct BoardConfig* GetBoard() const { return board_; }
  std::uint32_t GetValueCount() const { return valueCount_; }
  double GetProgressSeconds() const { return progressSeconds_; }
  // The rounded seconds shown by the progress display: the buffer's, written under its lock.
  int GetShownProgressSeconds() const;
  bool IsBlockHold() const { return blockHold_ != 0; }
  bool IsStopped() const { return stopped_ != 0; }
  void SetDurationLimit(std::int64_t limit100ns) { durationLimit_ = limit100ns; }
  void SetMinimumAverages(std::uint32_t count) { minimumAverages_ = count; }
  void SetBlockDuration(double seconds);
  // Progress shown by time, in the processor and the buffer, when the analysis rate is above 0.
  void EnableTimeProgress();
  // Read-outs of the measurement count-down.
  std::uint32_t GetAveragesDone() const { return header_.averages; }
  double GetBlockDuration() const;
  double GetBufferOverlap() const;
  // The buffer's duration for the board's settings, with the settling before the first block.
  double GetMeasurementDuration() const;
  // The time window of a window setting for records of length samples; the start of the gate and of
  // the exponential decay counts from the header's pre-trigger samples.
  void InitWindow(TimeWindow& window, const m7100::WindowSetting& setting, int length, double samplePeriod) const;
  // With two probes: whether the second lies at a positive angle from the first, within (-180, 180].
  bool IsOrientationPositive() const { return orientation_ != 0; }
  double GetSpeedPreset() const { return speedPreset_; }
  double GetBoardMeasTime() const { return boardMeasTime_; }
  bool HasPlaceSpeed() const { return placeSpeed_; }
  void SetMeasType(int type) { measType_ = type; }
  void SetPlaceSpeedFlag(bool on) { placeSpeed_ = on; }
  void SetOnlineCell(OnlineCell* cell, OnlineLogger* logger);
  // With on-line mode on (an interface): the buffer's on-line value list sized for this processor and a cell
  // from the interface, whose logger the processor then uses. Without an interface no cell.
  void CreateOnlineCell(OnlineInterface* onlineInterface);

  std::vector<std::uint8_t> acChannels;
  std::vector<std::uint8_t> dcChannels;
  std::vector<std::uint8_t> speedChannels;
  std::vector<int> acOrders;
  std::vector<double> acFactors;
  std::vector<double> acOffsets;
  std::vector<double> speedFactors;
  std::vector<double> speedOffsets;
  // The DC channels measuring the gaps of the first two AC inputs (-1: none), with their calibration.
  std::vector<int> gapInputs{-1, -1};
  std::vector<double> gapFactors{1.0, 1.0};
  std::vector<double> gapOffsets{0.0, 0.0};
  std::vector<double> dcFactors;
  std::vector<double> dcOffsets;

 protected:
  double CurrentSpeed() const;
  // The angle-counting option as the phases are computed with it (never in a module that counts no angles),
  // from the set-up's globals.
  bool AnglesCounting() const;
  // When the live setting in the buffer's definition differs from the copy: the copy takes it (under the
  // buffer's lock) and the window is rebuilt. True when it was rebuilt.
  bool UpdateWindowIfChanged(TimeWindow& window, m7100::WindowSetting& copy, const m7100::WindowSetting* live,
                             int length, double samplePeriod);
  // The header's start times and block index from the module.
  void TakeStartTime();
  // Whether a gate starts open: the module has no trigger or the buffer asks for free run.
  bool StartsFreeRunning() const;
  // The definition's measuring time (100 ns units, 0 for none) as the duration limit, with at least one more
  // average than the header holds; the limit.
  std::int64_t LimitDurationByDefinition();
  // The revolutions a trigger-controlled record spans: the definition's sample count within the instrument's
  // trigger-count limits (1 to 16 without limits).
  int RevolutionsByDefinition() const;
  // After a result that is not done: a new trigger for the next average when the stream manager asks.
  void RearmForNextAverage();
  // After a record that is not done: a new trigger for the next record where the stream manager ignores overlap.
  void RearmUnlessOverlapping();
  // Ends a result written under the buffer's lock: a finished one gets its on-line values before the lock is
  // released and its cell is sent after.
  void UnlockResult(m7100::DataBuffer& buffer, bool done);
  // After a result: a finished measurement starts over, an unfinished one waits for its next average.
  void ContinueAfterResult(bool done);
  // The averager of single values the buffer's definition asks for (count, static option and the given kind),
  // floating where the instrument averages so.
  std::unique_ptr<SignalAnalysis::AvgStat> CreateValueAverager(const std::uint32_t* kind = nullptr) const;
  // One new value averaged into a single-value buffer: published under the buffer's lock with raw for the
  // buffer's minimum and maximum, a finished result exported as text and sent on-line, then the restart or the
  // next average.
  void PublishAveragedValue(m7100::DataBufferStatic& output, SignalAnalysis::AvgStat& averager, double raw);
  // The stream of the first two AC channels at the definition's sample rate, each with its own integration
  // order, from the definition's low frequency to its high one (bandLimited) or unlimited; false without two
  // channels, a stream manager or the stream.
  bool RequestChannelPair(StreamPair*& stream, bool bandLimited);
  // A child processor set up on its buffer with this processor's context and conditions; a fixed definition
  // (the program's own) skips the ranges of user settings.
  bool SetupChild(DataProcessor& child, m7100::DataBuffer* buffer, std::uint32_t& status,
                  std::vector<CString>& errors, std::vector<CString>* warnings, bool fixedDefinition = false);
  // A child bound to its buffer without the board checks: attached, the buffer allocated for count values, bound
  // at the analysis rate; false when the child refuses the buffer.
  static bool BindChildBuffer(DataProcessor& child, m7100::DataBuffer& buffer, std::uint32_t count,
                              double analysisRate);
  // The same with the value count (at least 1) and the analysis rate of the buffer's definition.
  static bool BindChildByDefinition(DataProcessor& child, m7100::DataBuffer& buffer);
  // The child for this processor's input i: its AC channel, factor and order (channel i, factor 1 and order 0
  // where this processor has none), bound to count values, counting angles as this processor does.
  bool BindInputChild(DataProcessor& child, int input, m7100::DataBuffer& buffer, std::uint32_t count);
  // The first on-line value of the buffer, where it keeps one.
  static void SetOnlineValue(m7100::DataBuffer& buffer, std::pair<double, double> value);
  // The on-line pair of an amplitude and a phase (degrees): their complex value, or, when either has no value,
  // the no-value mark in both halves (a reader testing either sees it; the magnitude is no finite number).
  static std::pair<double, double> PolarOnlineValue(double amplitude, double phaseDegrees);
  void CopyChannelDescriptors();
  // The buffer's own state for a new round (final flag, descriptors, units, transforms), under its lock.
  void PrepareBuffer();
  void ApplyBlockStatus(const ModulBlockStatus& status);
  void ApplyDurationEnd();
  bool ChildrenDone() const;
  bool CheckChannels(const MeasDef* def, std::vector<CString>& errors);
  bool CheckCalibration(const MeasDef& def, std::vector<CString>& errors);
  bool CheckSensorPositions(const MeasDef& def, std::vector<CString>& errors);
  bool CheckTriggerRules(const MeasDef& def, std::vector<CString>& errors) const;
  // True without a gap input too; false when the linked DC channel does not describe the same sensor.
  bool LookupGapInput(const MeasDef& def, std::size_t input, int& gap, double& factor, double& offset) const;
  void FindGapInputs(const MeasDef& def, std::vector<CString>* warnings);

  ProcessorSetupContext context_;
  std::shared_ptr<InitConditions> conditions_;
  struct BoardConfig* board_ = nullptr;

  m7100::DataBuffer* buffer_ = nullptr;
  ProcessorModul* modul_ = nullptr;
  ChannelStreamManager* streams_ = nullptr;
  std::shared_ptr<SignalAnalysis::SpeedSource> speedSource_;
  std::uint32_t speedSourceId_ = 0;
  OnlineCell* onlineCell_ = nullptr;
  std::unique_ptr<OnlineCell> ownedCell_;
  OnlineLogger* onlineLogger_ = nullptr;
  std::vector<DataProcessor*> children_;
  std::vector<SignalAnalysis::Proc*> procs_;
  TriggerGate gate_;
  MeasHeader header_;
  std::uint32_t overloadBits_ = 0;
  std::uint32_t faultBits_ = 0;
  std::uint32_t dcFaultBits_ = 0;
  std::uint8_t blockHold_ = 0;
  std::uint8_t done_ = 1;
  std::uint8_t stopped_ = 0;
  std::uint8_t ignored_ = 0;
  std::uint8_t firstRecord_ = 0;
  std::uint32_t valueCount_ = 0;
  double analysisRate_ = 0.0;
  double blockDuration_ = 0.0;
  double progressSeconds_ = 0.0;
  bool progressByTime_ = false;
  bool sawFullBlock_ = false;
  std::int64_t durationLimit_ = 0;
  std::uint32_t minimumAverages_ = 0;
  int measType_ = 0;
  bool placeSpeed_ = false;
  double speedPreset_ = 0.0;
  double boardMeasTime_ = 0.0;
  std::uint8_t orientation_ = 0;
  int onlineValueKind_ = 0;
  std::FILE* exportFile_ = nullptr;
};
