/*
 * Runs the measurement of one board: it owns the processors, checks them against what the board
 * can deliver, and feeds them block by block from the device's loop through the hooks it registers
 * there. Set-up goes through OpenBoard, AddProcessor and EndInitialisation; then Start runs the
 * loop, whose hooks prepare the processors, let the filters settle and step through the measured
 * blocks. For a measured block, OnFinished first decides whether results are complete and restarts
 * processors, then steps the samples, and finally checks whether the position has ended. The
 * control lock keeps a page's stop apart from the loop's work and the data lock guards the result
 * buffers; where both are needed, the control lock is taken first.
 */
#include "engine/HwModul.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>
#include <thread>

#include "analysis/McaParams.h"
#include "analysis/peaks/SpeedCheckSpectrum.h"
#include "boards/Instrument.h"
#include "buffers/CoupledSpecs.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "core/log/Logger.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendRing.h"
#include "datamodel/records/TrendTimer.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "engine/DataProcessor.h"
#include "engine/EngineState.h"
#include "engine/MeasCountDown.h"
#include "engine/MeasEngine.h"
#include "engine/ModulRate.h"
#include "engine/ProcessorFactory.h"
#include "engine/ReplayPacing.h"
#include "files/ProjectItem.h"
#include "settings/InstrumentGlobals.h"
#include "settings/RunupGlobals.h"
#include "settings/SettingsStore.h"

namespace {

// Done with its final result, whether or not the page has taken that result yet: the page's poll
// clears the buffer's "new data" flag, and taking a result must not make the module measure a
// finished processor over again.
bool HasFinalResult(const DataProcessor& processor) {
  // A completed processor counts even without an output buffer; otherwise being done is not
  // enough, because the buffer must also hold its final result.
  if (processor.IsCompleted()) return true;
  const m7100::DataBuffer* buffer = processor.GetOutputBuffer();
  return processor.IsDone() && buffer != nullptr && buffer->IsFinal();
}

// FILETIME counts in steps of 100 ns.
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr int kWaitStepMs = 100;
// Sample positions stepped in one call of the stepper.
constexpr int kSlicePositions = 1024;

// The page the main window has open is the run-up module's: its results complete only inside its speed window.
bool IsRunUpModule() { return GetCurrentModule() == RunupGlobals::kRunupModule; }

void SleepStep() { std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs)); }

// The data lock as the stepper holds it. A page's lock-all that waits is let in, and the loop takes the lock
// again only once that page has it: the lock is not fair, the loop would win it back at once.
class SteppingLock final : public ProcessorStepper::HeldLock {
 public:
  // Keeps references only, so the lock and the counter have to outlive it; the lock must already
  // be held when stepping begins.
  SteppingLock(CSingleLock& lock, const std::atomic<int>& requests) : lock_(lock), requests_(requests) {}
  bool IsWanted() const override { return requests_ > 0; }
  void Release() override { lock_.Unlock(); }
  void Retake() override {
    // LockData lowers the counter only after it owns the lock, so a counter of zero means that the
    // waiting page has got in; Lock then waits until that page unlocks.
    while (requests_ > 0) {
      std::this_thread::yield();
    }
    lock_.Lock();
  }

 private:
  CSingleLock& lock_;
  const std::atomic<int>& requests_;
};

std::uint32_t BufferId(const DataProcessor& processor) {
  // Zero stands for a processor without an output buffer.
  return processor.GetOutputBuffer() != nullptr ? processor.GetOutputBuffer()->GetItem().id : 0;
}

}  // namespace

HwModul::HwModul(const ProcessorSetupContext& context, std::unique_ptr<ModulDevice> device)
    : context_(context), device_(std::move(device)), replayPacer_(MakeReplayPacing()) {
  if (device_ != nullptr) {
    device_->SetHooks(this);
  }
  // The engine state is process-wide, so a speed found by an earlier measurement would otherwise
  // reach the blocks of this one.
  GetEngineState().speedCheckFrequency.Set(0.0);
  GetEngineState().speedCheckBlockTime.Set(0.0);
  GetEngineState().speedCheckMade = false;
  TrendTimer::Global().Setup(false, 0, 0, false);
}

HwModul::~HwModul() {
  // The loop has to stop and the processors go before the hooks are detached, since the hooks work
  // on both.
  ClearProcessors();
  GetEngineState().speedCheckFrequency.Set(0.0);
  GetEngineState().speedCheckBlockTime.Set(0.0);
  GetEngineState().speedCheckMade = false;
  if (device_ != nullptr) {
    device_->SetHooks(nullptr);
  }
}

// ---- Set-up

bool HwModul::OpenBoard(BoardConfig* board, std::uint32_t& code, std::vector<CString>& errors) {
  // Stops a running loop and drops the processors of the previous set-up before the device opens
  // another source.
  ClearProcessors();
  if (device_ == nullptr || board == nullptr || !device_->CreateSignalSource(board)) {
    code = BUFFER_ERROR_SIGNAL_SOURCE;
    errors.push_back(CString(L"Signal source error"));
    return false;
  }
  board_ = board;
  fullRateCapable_ = device_->IsNativeRate(kFullSampleRate);
  // Starts from the device's highest rate; AddProcessor checks processors against it and
  // EndInitialisation sets it on the device.
  sampleRate_ = device_->GetMaxRate();
  resultCount_ = 0;
  return true;
}

bool HwModul::AddProcessor(std::unique_ptr<DataProcessor>& processor, std::uint32_t& code,
                           std::vector<CString>& errors) {
  // Without an output buffer there is no definition to read the required rate from; code and
  // errors stay as the caller passed them.
  if (processor == nullptr || processor->GetOutputBuffer() == nullptr) {
    return false;
  }
  processor->SetModul(this);
  code = BUFFER_ERROR_UNKNOWN;
  const MeasDef& def = processor->GetOutputBuffer()->GetMeasDef();
  int low = 0;
  int need = 0;
  def.GetAcquisitionSampleRate(low, need);
  // The lambda lets the rate rule ask this device which rates it runs natively.
  if (!AcceptProcessorRate(sampleRate_, fullRateCapable_, need, def.NeedsFullSampleRate(),
                           [this](int rate) { return device_->IsNativeRate(rate); })) {
    code = BUFFER_ERROR_IMPROPER_FREQ_RANGES;
    errors.push_back(CString(L"Improper frequency ranges"));
    return false;
  }
  code = BUFFER_ERROR_OK;
  // Ownership moves only here, so after a refusal the caller still holds the processor.
  processors_.push_back(std::move(processor));
  return true;
}

m7100::DataBuffer* HwModul::AddCell(const MeasDef& def, std::shared_ptr<InitConditions> conditions) {
  for (const auto& cell : cells_) {
    // Equal definitions share one hidden cell and one processor; the conditions passed with the
    // later request are then not used.
    if (cell->GetMeasDef() == def) {
      return cell.get();
    }
  }
  ProjectItem item;
  item.MakeMeasurement();
  item.node.measurement.definition = def;
  std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(&item, nullptr);
  if (buffer == nullptr) {
    return nullptr;
  }
  m7100::DataBuffer* made = buffer.get();
  // The cell owns the buffer, and made stays valid when the vector grows, because only the owning
  // pointers move.
  cells_.push_back(std::move(buffer));
  std::uint32_t code = BUFFER_ERROR_UNKNOWN;
  std::vector<CString> errors;
  std::vector<CString> warnings;
  std::unique_ptr<DataProcessor> processor =
      CreateAndSetupDataProcessor(context_, made, this, code, errors, &warnings, std::move(conditions));
  if (processor != nullptr) {
    // The code and errors are local, so a refusal is not reported: the caller gets the buffer
    // without a processor to fill it.
    AddProcessor(processor, code, errors);
  }
  return made;
}

bool HwModul::EndInitialisation(OnlineInterface* onlineInterface, std::vector<CString>& errors,
                                MeasEngine* engine) {
  initBlockCount_ = 0;
  bool bandUnset = false;
  for (const auto& processor : processors_) {
    // A single processor with an unset band is enough to pass this on to the device for the whole
    // board.
    bandUnset = bandUnset || processor->GetOutputBuffer()->GetMeasDef().IsBandUnset();
  }
  device_->SetRate(sampleRate_, bandUnset);
  stopPending_ = false;
  conditionedProcessors_.clear();
  MeasCountDown& countDown = GetMeasCountDown();
  countDown.Reset();
  const double minimalSeconds = context_.globals != nullptr ? context_.globals->minimalCountDownGlobal : 4.0;
  std::set<std::uint32_t> extraSources;
  std::set<std::uint32_t> speedSources;
  for (const auto& processor : processors_) {
    if (processor->GetOutputBuffer()->GetCondition() != nullptr) {
      // Processors with a condition are kept apart: they get no on-line cell and do not count in
      // the countdown, and OnFinished starts them at every block.
      conditionedProcessors_.push_back(processor.get());
    } else {
      processor->CreateOnlineCell(onlineInterface);
      countDown.ConsiderProcessor(processor.get(), minimalSeconds);
    }
    processor->InitSpeedContext();
    // The ids are only gathered in this pass. A source may stand later in the list than its
    // reader, so the requests go out in a second pass, when the sets are complete.
    extraSources.merge(processor->GetExtraResultSources());
    speedSources.merge(processor->GetSpeedResultSources());
  }
  // The spectra that evaluations read compute the overall RMS and the RMS at the speed harmonics for them.
  for (const auto& processor : processors_) {
    if (extraSources.count(BufferId(*processor)) != 0) {
      processor->RequestExtraResults();
    }
    if (speedSources.count(BufferId(*processor)) != 0) {
      processor->RequestSpeedResults();
    }
  }
  if (engine != nullptr) {
    for (const auto& processor : processors_) {
      m7100::DataBuffer* buffer = processor->GetOutputBuffer();
      const m7100::SpeedSourceParam* param = buffer->GetItem().node.measurement.speedSource.get();
      if (param == nullptr) {
        continue;
      }
      MainLog.WriteLog(-1, L"HwModul::EndInitialisation: Creating speed source for processor %hs (id %u)...",
                       buffer->GetItem().name, buffer->GetItem().id);
      // The buffer the speed comes from: another cell's for the other-cell kind, none otherwise.
      const auto* other = dynamic_cast<const m7100::SpeedSourceOtherCellParam*>(param);
      const std::uint32_t followed = other != nullptr ? other->sourceId : 0;
      // A followed id of 0 tells the processor that its speed comes from no other cell.
      processor->SetSpeedSource(followed, engine->CreateSpeedSource(param, true));
      if (other != nullptr) {
        // The spectrum that detects the speed itself tells its listener the speed it found.
        if (DataProcessor* source = FindProcessorByBuffer(FindBuffer(other->sourceId))) {
          source->AddSpeedSelfDetectionListener(processor.get());
        }
      }
    }
    coupledSpecs_.clear();
    for (const auto& processor : processors_) {
      if (processor->HasCoupledSpecs()) {
        auto specs = std::make_shared<SignalAnalysis::CoupledSpecs>(
            processor->GetOutputBuffer()->GetMeasDef().coupledSpecs, *engine);
        // Shared between the processor and the module, because OnFinished clears the decisions
        // after each block.
        coupledSpecs_.push_back(specs);
        processor->SetCoupledSpecs(std::move(specs));
      }
    }
  }
  // Done before the own-input list is built below, since the stepper gets its processors in this
  // order.
  SortBySpeedUse();
  countDown.Begin();
  // A false return here leaves the limits uncreated and the stepper without its list, so the loop
  // must not be started afterwards.
  if (!CheckChannelUse(errors)) {
    return false;
  }
  ownInputProcessors_.clear();
  for (const auto& processor : processors_) {
    processor->CreateLimits();
    if (processor->HasOwnInput()) {
      ownInputProcessors_.push_back(processor.get());
    }
  }
  // The stepper works on plain pointers into processors_, so its list has to be emptied before the
  // processors are destroyed.
  stepper_.SetProcessors(ownInputProcessors_);
  return true;
}

// The sort is stable: processors without a speed relation that compare as equal keep the order in
// which they were added. Two that each use the other's speed also compare as equal.
void HwModul::SortBySpeedUse() {
  // A processor comes before every processor that takes its speed from it.
  std::stable_sort(processors_.begin(), processors_.end(), [](const auto& a, const auto& b) {
    return b->UsesSpeedOf(*a) && !a->UsesSpeedOf(*b);
  });
}

// Gathers every reader of a channel before telling the device: processors, block sinks, the
// trigger threshold and the speed check. A reader left out here would not be known to the device
// when it sets up its inputs.
bool HwModul::CheckChannelUse(std::vector<CString>& errors) {
  ChannelUse use;
  for (int i = 0; i < 4; ++i) {
    for (const auto& processor : processors_) {
      use.ac[i] = use.ac[i] || processor->UsesAcChannel(i);
      use.dc[i] = use.dc[i] || processor->UsesDcChannel(i);
    }
    use.ac[i] = use.ac[i] || device_->HasBlockSinkFor(i);
  }
  const MeasPlaceOptions& run = board_->run;
  use.triggerKind = static_cast<int>(run.trigger);
  use.triggerFlag = run.trigger != 0;
  use.triggerValue = run.thresholdLevel;
  use.triggerChannel = run.thresholdChannel;
  if (use.triggerKind == 3 || use.triggerFlag) {
    const int channel = run.thresholdChannel;
    const int acCount = context_.instrument != nullptr ? static_cast<int>(context_.instrument->acPerBoard) : 4;
    // The channel must lie within the instrument's channels per board, within the four entries of
    // the table, and be present on the device; the test comes before the channel is used as an
    // index.
    if (channel >= acCount || channel >= 4 || !device_->HasAcChannel(channel)) {
      errors.push_back(CString(L"Invalid treshold channel"));
      return false;
    }
    use.ac[channel] = true;
  }
  // Creates the check spectrum if this board carries the check channel, so it has to run before
  // the channel is marked below.
  if (!CheckSpeedChannel(errors)) {
    return false;
  }
  if (speedCheckSpectrum_ != nullptr) {
    use.ac[speedCheckSpectrum_->GetCheckedChannel()] = true;
  }
  use.tacho = ReadsTacho();
  if (!device_->SetChannelUse(use)) {
    errors.push_back(CString(L"Signal source error"));
    return false;
  }
  return true;
}

// Gives true at the first reason found and asks the processors last. It is evaluated for the
// channel use and afresh in OnSetup.
bool HwModul::ReadsTacho() const {
  const MeasPlaceOptions& run = board_->run;
  // A triggered run reads the trigger bytes, which the tacho input's pulses or the speed updates make.
  if (run.trigger != 0) {
    return true;
  }
  // Completions by a step of the speed, and the run-up's window, compare the board's speed. Every completion
  // keeps the speed it was made at for the next step: the trigger mode that pages set before the initialisation
  // ends holds for the module's life, so a module that skips the tacho never steps by a speed it did not measure.
  const int mode = GetTriggerMode();
  if (mode == 4 || mode == 7 || IsRunUpModule()) {
    return true;
  }
  if (board_->setup.speedSource != nullptr) {
    return true;
  }
  return std::any_of(processors_.begin(), processors_.end(), [](const auto& p) { return p->ReadsTacho(); });
}

bool HwModul::CheckSpeedChannel(std::vector<CString>& errors) {
  const McaParams& check = GetSpeedCheckParams();
  const int perBoard = context_.instrument != nullptr ? static_cast<int>(context_.instrument->acPerBoard) : 4;
  // The check channel is numbered across all boards: with four channels per board, channel 6
  // belongs to board 6 / 4 = 1 and is its channel 6 % 4 = 2. The test for zero channels stands
  // before the division. A channel on another board is no error here.
  if (!check.use || perBoard <= 0 || check.channel / perBoard != board_->tableIndex) {
    return true;
  }
  const int channel = check.channel % perBoard;
  if (!device_->HasAcChannel(channel)) {
    errors.push_back(CString(L"Invalid speed check channel"));
    return false;
  }
  speedCheckSpectrum_ = std::make_unique<SpeedCheckSpectrum>();
  const std::uint32_t peakSchema = context_.globals != nullptr ? context_.globals->peakSchema : 5;
  speedCheckSpectrum_->Init(check, sampleRate_, channel, peakSchema);
  EngineState& state = GetEngineState();
  state.speedCheckFrequency.Set(0.0);
  // The time in seconds that one spectrum block takes: 8192 samples at 65536 Hz are 0.125 s.
  // OnSetup makes the settling at least this long, so that a speed can be found before measuring
  // starts.
  state.speedCheckBlockTime.Set(sampleRate_ > 0 ? static_cast<double>(speedCheckSpectrum_->GetBlockLength()) /
                                                      sampleRate_
                                                : 0.0);
  state.speedCheckMade = true;
  return true;
}

void HwModul::ClearProcessors() {
  if (device_ != nullptr) {
    // The loop uses the processors in its hooks, so it is stopped before anything is taken away.
    device_->StopLoop();
  }
  // The lists of plain pointers are emptied before processors_, which owns what they point to.
  ownInputProcessors_.clear();
  stepper_.SetProcessors({});
  conditionedProcessors_.clear();
  unprepared_.clear();
  processors_.clear();
  TrendTimer::Global().Setup(false, 0, 0, false);
}

// ---- Per position

void HwModul::EnableSpeedCheck(bool on) {
  speedCheck_ = on;
  // Minus one stands for no time limit. OnSetup converts the seconds to blocks, so a change takes
  // effect with the next loop set-up.
  speedCheckSeconds_ = on && board_ != nullptr ? static_cast<int>(board_->setup.mpxTriggerTimeout) : -1;
}

void HwModul::SetAutoRestart(bool on) { device_->SetAutoRestart(on); }

void HwModul::SetStartTime(const FILETIME& time, LONG bias) { device_->SetStartTime(time, bias); }

bool HwModul::Start() {
  hasPositionTimer_ = false;
  if (speedCheck_) {
    hasPositionTimer_ = true;
    positionStartTick_ = GetTickCount();
    // The interval is set in seconds and compared in milliseconds: 30 becomes 30000.
    positionLengthMs_ = board_ != nullptr ? board_->setup.mpxInterval * 1000u : 0u;
    // Without an interval the position ends as soon as all have finished, so finished processors
    // are left alone; with one they are measured again until the time is over.
    restartOnlyUnfinished_ = positionLengthMs_ == 0;
  } else {
    restartOnlyUnfinished_ = GetTriggerMode() == 0;
  }
  return device_->StartLoop();
}

void HwModul::WaitLoop() { device_->WaitLoop(); }

void HwModul::Stop(int reason, bool graceful) {
  CSingleLock control(&controlLock_, TRUE);
  // A graceful stop lets results in progress finish. A second one, while the first is still
  // pending, falls through to the immediate stop below.
  if (graceful && !stopPending_) {
    if (processors_.empty()) {
      device_->Terminate(reason != 0);
      return;
    }
    bool pending = false;
    for (const auto& processor : processors_) {
      // A processor that could not be prepared gets no samples and would hold the stop up for
      // good.
      if (!IsPrepared(processor.get())) {
        continue;
      }
      // The loop does not leave at the first pending processor, because every prepared one has to
      // receive the request.
      if (!processor->StopIfBufferRequests()) {
        pending = true;
      }
    }
    if (!pending) {
      device_->Terminate(reason != 0);
      return;
    }
    // From here EvaluateCompletion starts no processor again, and EndOfPosition ends the loop once
    // the rest are done.
    stopPending_ = true;
    if (device_->IsRunning() && board_ != nullptr) {
      board_->status.SetComplete();
    }
    return;
  }
  stopPending_ = false;
  device_->Terminate(reason != 0);
}

void HwModul::StopAll() {
  // Called before the control lock is taken: the loop's hooks need that lock, and a loop waiting
  // for it could not end.
  device_->StopLoop();
  // The page may still be stopping the processors (Stop restarts them): not at the same time.
  CSingleLock control(&controlLock_, TRUE);
  for (const auto& processor : processors_) {
    processor->FreeBuffers();
  }
  // The streams go last, after the processors that read them have freed their buffers.
  streams_.Clear();
}

void HwModul::Pause() {
  paused_ = true;
  replayPacer_->Pause();
}

void HwModul::Resume() {
  paused_ = false;
  replayPacer_->Resume();
}

void HwModul::RequestRestart() { device_->RequestRestart(); }

void HwModul::LockData() {
  // The request is counted before the wait so that the stepper notices it and lets go; it is
  // withdrawn only with the lock held, which is what SteppingLock::Retake waits for.
  ++lockRequests_;
  dataLock_.Lock();
  --lockRequests_;
}

void HwModul::UnlockData() { dataLock_.Unlock(); }

bool HwModul::ExportTxt(const CString& folder) {
  for (const auto& processor : processors_) {
    if (processor->CanExportTxt() && !processor->ExportTxt(folder)) {
      return false;
    }
  }
  return true;
}

// ---- Queries

int HwModul::GetTriggerMode() const { return board_ != nullptr ? board_->trigMode : 0; }

bool HwModul::AreAllDone() const {
  CSingleLock control(&controlLock_, TRUE);
  // An empty list counts as all done.
  return std::all_of(processors_.begin(), processors_.end(), [](const auto& p) { return HasFinalResult(*p); });
}

bool HwModul::IsSourceAtEnd() const { return device_->IsSourceAtEnd(); }

bool HwModul::IsHardware() const { return device_->IsHardware(); }

m7100::DataBuffer* HwModul::FindBuffer(std::uint32_t id) const {
  for (const auto& processor : processors_) {
    m7100::DataBuffer* buffer = processor->GetOutputBuffer();
    // Hidden cells are left out, so an id leads only to buffers that were added as measurements in
    // their own right.
    if (buffer != nullptr && BufferId(*processor) == id && !IsHiddenCell(buffer)) {
      return buffer;
    }
  }
  return nullptr;
}

bool HwModul::IsHiddenCell(const m7100::DataBuffer* buffer) const {
  return std::any_of(cells_.begin(), cells_.end(), [buffer](const auto& cell) { return cell.get() == buffer; });
}

DataProcessor* HwModul::FindCellByBuffer(const m7100::DataBuffer* buffer) const {
  return FindProcessorByBuffer(buffer);
}

// Compares pointers and so also finds the processors of hidden cells, which FindBuffer does not
// give.
DataProcessor* HwModul::FindProcessorByBuffer(const m7100::DataBuffer* buffer) const {
  for (const auto& processor : processors_) {
    if (processor->GetOutputBuffer() == buffer) {
      return processor.get();
    }
  }
  return nullptr;
}

void HwModul::AddChannelSink(std::shared_ptr<FrameSink> sink) { device_->AddChannelSink(std::move(sink)); }
void HwModul::AddBlockSink(std::shared_ptr<FrameSink> sink) { device_->AddBlockSink(std::move(sink)); }
void HwModul::AddDcSink(std::shared_ptr<FrameSink> sink) { device_->AddDcSink(std::move(sink)); }
void HwModul::SetDcChannelTarget(int channel, ExternalDcValue* value) {
  device_->SetDcChannelTarget(channel, value);
}

// ---- ProcessorModul

std::int64_t HwModul::StreamTimeNow() const {
  const BoardBlockRecord* block = streams_.block;
  // Whole blocks since OnSetup, settling blocks included, plus the position in the current one.
  // The cast comes before the product so that long runs do not overflow 32 bits.
  const std::int64_t samples =
      static_cast<std::int64_t>(blockCount_) * (block != nullptr ? block->sampleCount : 0) + streams_.sampleIndex;
  // Ten blocks of 1024 samples and position 512 are 10752 samples; at 10240 Hz this gives 10500000
  // ticks, or 1.05 s. Multiplying first keeps the fraction, and without a rate the stream's start
  // time is returned.
  const std::int64_t offset = streamRate_ > 0 ? samples * kTicksPerSecond / streamRate_ : 0;
  return static_cast<std::int64_t>(FileTimeToU64(streamStart_)) + offset;
}

void HwModul::GetStreamTime(FILETIME& time, std::uint32_t& blockIndex) const {
  time = U64ToFileTime(static_cast<std::uint64_t>(StreamTimeNow()));
  blockIndex = GetBlockIndex();
}

// This is the sample position inside the current block, not the number of the block.
std::uint32_t HwModul::GetBlockIndex() const { return static_cast<std::uint32_t>(streams_.sampleIndex); }

double HwModul::GetDcValue(int channel) const {
  const BoardBlockRecord* block = streams_.block;
  // Zero is returned for a missing block or an invalid channel, so a caller cannot tell it from a
  // measured zero.
  if (block == nullptr || block->dcValues == nullptr || channel < 0 || channel >= kBoardDcChannels) {
    return 0.0;
  }
  return block->dcValues[channel];
}

double HwModul::GetSpeedAt(std::uint32_t index) const {
  const BoardBlockRecord* block = streams_.block;
  if (block == nullptr || block->values == nullptr || index >= static_cast<std::uint32_t>(block->sampleCount)) {
    return 0.0;
  }
  // One speed per sample: the board's own, or the checked speed where SpeedCheckStep has put its
  // array in place.
  return block->values[index];
}

RecordBoardModule* HwModul::GetRecordBoard() {
  // A device without a decoder offers no board to record from.
  return device_ != nullptr && device_->GetDecoder() != nullptr ? this : nullptr;
}

// ---- RecordBoardModule

const RecordingSetup& HwModul::GetRecordingSetup() const {
  // A static empty setup lets the method return a reference even when the device has no
  // description.
  static const RecordingSetup none;
  const RecordingSetup* description = device_->GetStreamDescription();
  return description != nullptr ? *description : none;
}

std::int32_t HwModul::ConvertGroupsPerBlock(std::int32_t groups, std::int32_t rate) {
  const std::int32_t boardRate = GetRecordingSetup().GetSampleRate();
  // Scales a count from the board's rate to the requested one: 1024 groups at 65536 Hz become 512
  // at 32768 Hz. The product is formed in 64 bits and the quotient is cut to a whole number.
  return boardRate > 0 ? static_cast<std::int32_t>(static_cast<std::int64_t>(groups) * rate / boardRate) : groups;
}

const double* HwModul::RequestRecordInput(int channel, std::int32_t rate, std::int32_t& count) {
  const BoardBlockRecord* block = device_->GetBlock();
  count = 0;
  // Only the rate of the block itself is served, as nothing is resampled here; a refusal gives
  // null and a count of 0.
  if (block == nullptr || channel < 0 || channel >= kBoardAcChannels || rate != block->sampleRate ||
      block->channels[channel] == nullptr) {
    return nullptr;
  }
  count = block->sampleCount;
  // Points into the device's current block without a copy, so it has to be used before that block
  // is replaced.
  return block->channels[channel];
}

void HwModul::RaiseWriteError() {
  board_->status.SetWriteError(true);
  device_->Terminate(false);
}

void HwModul::UpdateRecordState() {
  const BoardBlockRecord* block = device_->GetBlock();
  for (int c = 0; c < kModulChannels; ++c) {
    // Reads blockStatus_, which OnFinished refreshes just before this call; in another order the
    // faults of the previous block would be recorded.
    recordState_.acIcpError[c] = blockStatus_.channelFault[c];
    recordState_.acOverload[c] = blockStatus_.overload[c];
    recordState_.dcOverload[c] = blockStatus_.dcFault[c];
    recordState_.dcValue[c] = block != nullptr && block->dcValues != nullptr ? block->dcValues[c] : 0.0;
  }
  recordState_.speed = device_->GetCurrentSpeed();
  recordState_.tachoMarks = device_->GetTachoBytes();
  if (const BYTE* head = device_->GetLastHead()) {
    std::copy(head, head + sizeof(recordState_.lastHead), recordState_.lastHead);
  }
}

// ---- Loop hooks

bool HwModul::IsPrepared(const DataProcessor* processor) const {
  // Works by exclusion: whatever is not listed as failed counts as prepared, so before the first
  // OnSetup every processor does.
  return std::find(unprepared_.begin(), unprepared_.end(), processor) == unprepared_.end();
}

bool HwModul::IsIgnoredOrPassive(const DataProcessor& processor) const {
  return processor.IsIgnored() || !IsPrepared(&processor);
}

void HwModul::OnSetup() {
  const MeasPlaceOptions& run = board_->run;
  // The trigger mode and the processors may call for the tacho, so this is settled again at the
  // start of the loop.
  device_->SetTachoRead(ReadsTacho());
  const int waitLimit = static_cast<int>(device_->SecondsToBlocks(2.5));
  // Less than one second means no time-out, kept as -1.
  timeoutLimit_ = speedCheckSeconds_ < 1 ? -1 : static_cast<int>(device_->SecondsToBlocks(speedCheckSeconds_));
  const bool runUp = IsRunUpModule();
  // Outside the run-up the speed window is open, from 0 to the largest float, so that completion
  // does not depend on it. The time step goes in as ticks: 2.5 s are 25000000.
  completion_.Setup(GetTriggerMode(), run.runUpSpeed, static_cast<std::int64_t>(run.runUpTime * kTicksPerSecond),
                    runUp ? run.runUpMinSpeed : 0.0,
                    runUp ? run.runUpMaxSpeed : static_cast<double>(std::numeric_limits<float>::max()), waitLimit,
                    timeoutLimit_);
  conditionWaitCount_ = 0;
  blockCount_ = 0;
  // Runs parallel to processors_ by index, so it is sized after the sort and cleared for the new
  // loop.
  resultBegun_.assign(processors_.size(), 0);
  // The streams are acquired by the trigger source (0 free run) with the pretrigger.
  streams_.Setup(device_->GetBlock(), 0, static_cast<int>(run.trigger), run.preTrigger);
  // A triggered measurement waits for a new trigger before every average.
  streams_.rearmPerAverage = run.trigger != 0;
  // The processors describe their channels by the sensors of the stream (a replayed record's own).
  streams_.channelDescription = device_->GetStreamDescription();
  const TachoSensor* tacho = board_->GetTachoSensor();
  streams_.tachoLowestSpeed = tacho != nullptr ? tacho->minSpeed : 0.0;
  // A stop from the page restarts the processors under this lock: never while they are prepared.
  // The page's poll holds the data lock while it reads the buffers the processors reset here.
  CSingleLock control(&controlLock_, TRUE);
  CSingleLock data(&dataLock_, TRUE);
  unprepared_.clear();
  for (const auto& processor : processors_) {
    if (!processor->PrepareAll(&streams_, 0)) {
      // A failed processor stays in processors_, keeping indexes and ownership intact; the later
      // steps pass it over through IsPrepared.
      unprepared_.push_back(processor.get());
      MainLog.WriteLog(0, L"HwModul: processor of buffer %u not prepared, ignored", BufferId(*processor));
    }
  }
  ownInputProcessors_.erase(std::remove_if(ownInputProcessors_.begin(), ownInputProcessors_.end(),
                                           [this](DataProcessor* p) { return !IsPrepared(p); }),
                            ownInputProcessors_.end());
  // The stepper must not keep a processor that has no stream or buffers, so it gets the filtered
  // list.
  stepper_.SetProcessors(ownInputProcessors_);
  // The data lock is released first, in the reverse of the order taken; the settings below touch
  // no result buffer.
  data.Unlock();
  control.Unlock();
  const BoardBlockRecord* block = device_->GetBlock();
  const int blockLength = block != nullptr && block->sampleCount > 0 ? block->sampleCount : 1;
  // The slowest filter step decides the settling time, up to a ceiling of 5 s in trigger mode 1
  // and 10 s otherwise.
  const double settle = std::min(GetTriggerMode() == 1 ? 5.0 : 10.0, static_cast<double>(streams_.GetMaxStepFactor()));
  std::uint32_t initBlocks = device_->SecondsToBlocks(settle);
  // The longest stream block has to fit in as well: 8192 samples in blocks of 1024 need at least 8
  // settling blocks. The fallback length of 1 above keeps this division from failing without a
  // block.
  initBlocks = std::max(initBlocks, static_cast<std::uint32_t>(streams_.GetMaxBlockLength() / blockLength));
  initBlocks = std::max(initBlocks, device_->SecondsToBlocks(GetEngineState().speedCheckBlockTime.Get()));
  device_->SetInitialBlocks(initBlocks);
  device_->SetIcpSettleSeconds(GetTriggerMode() == 1 ? 5 : 10);
  GetMeasCountDown().ClearStarted();
  if (speedCheckSpectrum_ != nullptr) {
    speedCheckSpectrum_->Restart();
  }
  GetEngineState().speedCheckFrequency.Set(0.0);
  const InstrumentGlobals& globals = context_.globals != nullptr ? *context_.globals : GetInstrumentGlobals();
  replayPacer_->Start(*board_, block, blockLength, device_->GetStreamRate(),
                      IsRealTimeReplay(device_->IsSimulated(), globals));
}

void HwModul::OnStreamInfo() {
  // StreamTimeNow builds on these two values, and with it the time of completions and of trend
  // entries.
  streamStart_ = device_->GetStreamStart();
  streamRate_ = device_->GetStreamRate();
  MeasTimeBase::SetIfUnset(streamStart_);
  TrendTimer& timer = TrendTimer::Global();
  timer.SetSourceHold(device_->IsSimulated());
  timer.Start(streamStart_);
}

// Runs before streams_.BeginCycle in both hooks, so that the cycle begins with the checked speeds
// already in the block.
void HwModul::SpeedCheckStep() {
  BoardBlockRecord* block = device_->GetBlock();
  if (block == nullptr) {
    return;
  }
  if (speedCheckSpectrum_ != nullptr) {
    const double* samples = block->channels[speedCheckSpectrum_->GetCheckedChannel()];
    if (samples != nullptr) {
      // Only the board with the check channel analyses samples and stores the speed; the others
      // read what was stored last.
      GetEngineState().speedCheckFrequency.Set(speedCheckSpectrum_->AddSamples(samples, block->sampleCount));
    }
  } else if (!GetEngineState().speedCheckMade) {
    return;  // no board checks the speed: the blocks keep the board's own speeds
  }
  // The whole block gets one constant speed. The array is a member because the block keeps
  // pointing to it after this method returns.
  checkSpeeds_.assign(static_cast<std::size_t>(std::max(block->sampleCount, 0)),
                      GetEngineState().speedCheckFrequency.Get());
  block->values = checkSpeeds_.data();
}

void HwModul::OnInitBlock() {
  // A replay's settling blocks take their time too; the pacer waits before any lock is taken.
  replayPacer_->Step();
  CSingleLock control(&controlLock_, TRUE);
  ++initBlockCount_;
  // The speed check already runs on the settling blocks, so its spectrum can fill before the first
  // measured one.
  SpeedCheckStep();
  streams_.BeginCycle();
  // The initial blocks rise from silence: the octave levels wait for the banks to settle on the steady blocks.
  streams_.RestartOctaveSettling();
  // The positions are stepped without any processor: the streams' filters move on, but no result
  // is fed.
  while (streams_.AdvanceSample()) {
  }
  // Settling blocks count too, otherwise the stream time would lag behind the samples taken.
  ++blockCount_;
}

void HwModul::WaitWhilePaused() {
  // A stop ends the wait even when the pause is still set.
  while (paused_ && device_->IsRunning()) {
    // Tells that the loop really stands still, which paused_ alone, being only the request, does
    // not.
    heldByPause_ = true;
    SleepStep();
  }
  heldByPause_ = false;
}

void HwModul::OnFinished() {
  // A paused measurement waits here, at a block boundary and with no lock held, so the page's lock-all
  // never waits for it.
  WaitWhilePaused();
  // The pacer may hold the block for its period: never under the lock the page's lock-all takes.
  replayPacer_->Step();
  CSingleLock control(&controlLock_, TRUE);
  SpeedCheckStep();
  device_->GetBlockStatus(blockStatus_);
  UpdateRecordState();
  streams_.BeginCycle();
  // Decided before the samples are stepped, so a processor restarted here takes this block from
  // its first position on.
  EvaluateCompletion();
  for (DataProcessor* processor : conditionedProcessors_) {
    processor->StartMeasurement(this);
  }
  for (const auto& processor : processors_) {
    // Every processor has the block's faults and overloads before the first sample reaches it.
    processor->SetBlockContext(blockStatus_);
  }
  // The hold is waited out before the data lock is taken, so a page can still read the buffers
  // meanwhile.
  while (GetEngineState().processingHold && device_->IsRunning()) {
    SleepStep();
  }
  {
    CSingleLock data(&dataLock_, TRUE);
    // A page waiting for the lock-all gets in at the next position where every processor stands, and while
    // the processors work ahead of an event.
    SteppingLock held(data, lockRequests_);
    // Works through the block in slices of 1024 positions until nothing is left; the lock object
    // lets a waiting page in between.
    while (stepper_.Step(streams_, kSlicePositions, &held)) {
    }
    for (const auto& specs : coupledSpecs_) {
      // Decisions hold for one block: they are cleared when all processors have worked through it,
      // still under the data lock.
      specs->ClearDecided();
    }
    for (const auto& processor : processors_) {
      if (IsPrepared(processor.get())) {
        processor->UpdateProgress();
      }
    }
  }
  ++blockCount_;
  if (TrendTimer::Global().GetWriteError() != 0) {
    board_->status.SetWriteError(true);
    device_->Terminate(false);
  }
  board_->status.SetOk();
  GetMeasCountDown().Update();
  EndOfPosition();
}

void HwModul::EndOfPosition() {
  // A pending stop overrides the other endings. It asks only whether the processors are done,
  // while the free run below asks for a final result.
  if (stopPending_) {
    if (std::all_of(processors_.begin(), processors_.end(),
                    [this](const auto& p) { return IsIgnoredOrPassive(*p) || p->IsDone(); })) {
      device_->Terminate(false);
    }
    return;
  }
  if (speedCheck_) {
    CString notDone;
    CString waitCtrl;
    bool allFinished = true;
    for (const auto& processor : processors_) {
      CString id;
      id.Format(L"%d, ", BufferId(*processor));
      // Ignored and unprepared processors are logged but not waited for, as they would keep the
      // position open.
      if (IsIgnoredOrPassive(*processor)) {
        waitCtrl += id;
      } else if (!processor->IsFinished()) {
        notDone += id;
        allFinished = false;
      }
    }
    if (MainLog.IsEnabled(1)) {
      MainLog.WriteLog(1, L"not done: %s", notDone);
      MainLog.WriteLog(1, L"wait ctrl: %s", waitCtrl);
    }
    // Both conditions are needed: with an interval of 30000 ms, a position finished after 12 s
    // goes on until 30 s have passed, while an interval of 0 ends it at once.
    if (allFinished && (!hasPositionTimer_ || GetTickCount() - positionStartTick_ >= positionLengthMs_)) {
      device_->Terminate(false);
    }
    return;
  }
  // Only trigger mode 0 ends by itself here; in the other modes the loop goes on until a stop, a
  // time-out or a limit.
  if (GetTriggerMode() == 0 &&
      std::all_of(processors_.begin(), processors_.end(),
                  [this](const auto& p) { return IsIgnoredOrPassive(*p) || HasFinalResult(*p); })) {
    device_->Terminate(false);
  }
}

void HwModul::EvaluateCompletion() {
  const bool blockTriggered = streams_.blockHasTrigger;
  bool conditionPending = false;
  for (DataProcessor* processor : conditionedProcessors_) {
    // One conditioned processor without an accepted value holds back the completion of all
    // results.
    conditionPending = conditionPending || !processor->GetOutputBuffer()->IsValueAccepted();
  }
  if (conditionPending) {
    if (blockTriggered) {
      conditionWaitCount_ = 0;
    } else if (std::all_of(conditionedProcessors_.begin(), conditionedProcessors_.end(),
                           [](DataProcessor* p) { return p->IsTriggered(); })) {
      // Counts blocks without a trigger while all conditioned processors have been triggered. With
      // a limit of 20 the 21st such block ends the loop; a negative limit switches the time-out
      // off.
      if (++conditionWaitCount_ > timeoutLimit_ && timeoutLimit_ >= 0) {
        device_->Terminate(false);
      }
    } else {
      conditionWaitCount_ = 0;
    }
    // The ordinary processors are neither evaluated nor restarted until the conditions are met.
    return;
  }
  CompletionFacts facts;
  facts.all = true;
  facts.allTriggered = true;
  bool pretrigger = false;
  for (const auto& processor : processors_) {
    // A recorder runs beside the results: it neither completes nor holds back a result.
    if (!IsPrepared(processor.get()) || processor->IsRecorder()) {
      continue;
    }
    pretrigger = pretrigger || processor->IsFillingPretrigger();
    facts.none = false;
    const bool done = processor->IsDone();
    facts.any = facts.any || done;
    facts.all = facts.all && done;
    facts.allTriggered = facts.allTriggered && processor->IsTriggered();
  }
  // With no processor taking part, the two "all" facts would still be true from their start values
  // and pass for a complete result.
  if (facts.none) {
    facts.all = false;
    facts.allTriggered = false;
  }
  board_->status.SetPretrigger(pretrigger);
  facts.speed = device_->GetCurrentSpeed();
  facts.now = StreamTimeNow();
  facts.manualTrigger = device_->IsRestartRequested();
  facts.triggered = blockTriggered;
  facts.running = device_->IsRunning();
  const CompletionResult result = completion_.Evaluate(facts, &board_->status);
  // A time-out ends the loop but does not leave this method: a result completed in the same
  // evaluation is still handled below.
  if (result.timedOut) {
    device_->Terminate(false);
  }
  if (!result.complete) {
    return;
  }
  bool newResult = false;
  // During a pending stop nothing is started again, or the processors would not all come to be
  // done.
  if (!stopPending_) {
    resultBegun_.resize(processors_.size(), 0);
    for (std::size_t i = 0; i < processors_.size(); ++i) {
      DataProcessor* processor = processors_[i].get();
      // A finished processor is left alone when only unfinished ones restart, which keeps its
      // final result.
      if (!IsPrepared(processor) || (restartOnlyUnfinished_ && HasFinalResult(*processor))) {
        continue;
      }
      // A processor set up is done without a result: only a restart after one this module began closes one.
      const bool hadResult = resultBegun_[i] != 0 && processor->IsDone();
      processor->StartMeasurement(this);
      // The start may be refused, which shows in the processor still being done; such a start
      // neither begins nor closes a result.
      const bool restarted = !processor->IsDone();
      resultBegun_[i] = resultBegun_[i] != 0 || restarted ? 1 : 0;
      // At the first completion nothing was begun before, so nothing is counted; from the second
      // on, a done processor that starts again marks a new result.
      newResult = newResult || (hadResult && restarted);
    }
  }
  if (TrendTimer::Global().IsEnabled()) {
    // Trend entries carry the stream's time, not the clock's, so they also fit a replayed record.
    TrendTimer::Global().Tick(U64ToFileTime(static_cast<std::uint64_t>(facts.now)));
  }
  if (newResult) {
    // Counts one per completion, however many processors delivered a value in it.
    ++resultCount_;
    board_->status.SetSavedCount(resultCount_);
    // A run-up takes at most its "max readings": it ends when the reading just begun would be one too many.
    if (GetRunupGlobals().IsOverReadingLimit(resultCount_ + 1)) {
      device_->Terminate(false);
    }
  }
  // Reached only after a completion, so a manual trigger that could not be served yet stays
  // requested for the following blocks.
  device_->ClearRestartRequests();
}

void HwModul::OnAbort(bool sourceFinished) {
  // Takes both locks, because aborting changes the processors that a page may be stopping and the
  // buffers it may be reading.
  CSingleLock control(&controlLock_, TRUE);
  CSingleLock data(&dataLock_, TRUE);
  for (const auto& processor : processors_) {
    if (!IsPrepared(processor.get())) {
      continue;
    }
    processor->Abort(sourceFinished);
    // Progress is brought up to date after the abort, as no further block will do it.
    processor->UpdateProgress();
  }
}

void HwModul::OnMeasLoopEnd() { replayPacer_->StopAudio(); }
