#pragma once
// The module of one measurement board inside a running measurement. It owns the processors of the board's
// buffers and drives them from the board device's loop: at each loop round it sets up the channel streams,
// for each decoded block it decides whether the board's result is complete (ModulCompletion), starts the
// processors of the next result, steps them sample position by sample position (or run by run of positions
// without an event) and lets them publish, and it ends the loop when the position's measurement is over.
//
// Threads: the page's thread sets the module up and calls Stop, Pause and Resume; the board loop calls the
// hooks. Lock order: controlLock before dataLock; the engine's lock-all takes dataLock only, and a paused
// loop waits at a block boundary holding neither. The processors are stepped under the data lock (controlLock
// held throughout) and publish under their buffers' locks inside it; a page waiting for the lock-all gets it
// between two positions, where every processor stands at the same one, or while the processors work ahead of
// an event on their own state (ProcessorStepper), so it reads whole records and all results of a position
// or none.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/filters/ChannelStreamManager.h"
#include "boards/RecordBoardModule.h"
#include "engine/EngineModul.h"
#include "engine/ModulCompletion.h"
#include "engine/ModulDevice.h"
#include "engine/ProcessorModul.h"
#include "engine/ProcessorSetup.h"
#include "engine/ProcessorStepper.h"
#include "platform/base/Sync.h"

class MeasDef;
class ReplayPacing;
namespace SignalAnalysis {
class CoupledSpecs;
}
class SpeedCheckSpectrum;

class HwModul : public EngineModul, public ProcessorModul, public RecordBoardModule, private ModulHooks {
 public:
  HwModul(const ProcessorSetupContext& context, std::unique_ptr<ModulDevice> device);
  ~HwModul() override;
  HwModul(const HwModul&) = delete;
  HwModul& operator=(const HwModul&) = delete;

  // ---- Set-up (before the measurement)
  bool OpenBoard(BoardConfig* board, std::uint32_t& code, std::vector<CString>& errors) override;
  bool AddProcessor(std::unique_ptr<DataProcessor>& processor, std::uint32_t& code,
                    std::vector<CString>& errors) override;
  // The buffer of a cell with an equal definition, else a new cell's buffer; a cell whose processor cannot be
  // made or set up is kept without one.
  m7100::DataBuffer* AddCell(const MeasDef& def, std::shared_ptr<InitConditions> conditions);
  bool EndInitialisation(OnlineInterface* onlineInterface, std::vector<CString>& errors,
                         MeasEngine* engine) override;
  bool CheckChannelUse(std::vector<CString>& errors);
  bool CheckSpeedChannel(std::vector<CString>& errors);
  // Whether anything of the board's measurement reads what its tacho input gives (DataProcessor::ReadsTacho):
  // a triggered run, a completion by speed steps, the run-up's speed window, the board's speed source, or a
  // processor.
  bool ReadsTacho() const;
  bool ExportTxt(const CString& folder) override;
  void ClearProcessors() override;

  // ---- Per multiplexer position
  void EnableSpeedCheck(bool on) override;
  void SetAutoRestart(bool on) override;
  // Whether processors with a run path take the positions up to their next event in one call (the default);
  // off, every processor is stepped position by position, the reference the run path must equal.
  void SetSampleRuns(bool on) { stepper_.SetRuns(on); }
  void SetStartTime(const FILETIME& time, LONG bias) override;
  bool Start() override;
  void WaitLoop() override;
  void Stop(int reason, bool graceful) override;
  void StopAll() override;
  void Pause() override;
  void Resume() override;
  void RequestRestart() override;
  // The data lock of lock-all. A block is processed in slices, and a waiting page gets the lock at the next
  // slice boundary, so that it waits for a fraction of a block.
  void LockData() override;
  void UnlockData() override;

  // ---- Queries
  BoardConfig* GetBoard() const override { return board_; }
  int GetTriggerMode() const override;
  bool IsSpecialMode() const { return GetTriggerMode() == 6; }
  bool AreAllDone() const override;
  bool HasCells() const override { return !processors_.empty(); }
  bool IsSourceAtEnd() const override;
  bool IsHardware() const override;
  m7100::DataBuffer* FindBuffer(std::uint32_t id) const override;
  DataProcessor* FindProcessorByBuffer(const m7100::DataBuffer* buffer) const;
  DataProcessor* FindCellByBuffer(const m7100::DataBuffer* buffer) const override;
  int GetSampleRate() const { return sampleRate_; }
  int GetResultCount() const { return resultCount_; }
  bool IsStopPending() const { return stopPending_; }
  const std::vector<std::unique_ptr<DataProcessor>>& GetProcessors() const { return processors_; }
  const ModulCompletion& GetCompletion() const { return completion_; }
  std::uint32_t GetInitBlockCount() const { return initBlockCount_; }
  // A page waits for the data lock.
  bool IsLockWaited() const { return lockRequests_ > 0; }
  // The loop waits at a block boundary because the measurement is paused.
  bool IsHeldByPause() const { return heldByPause_; }

  // ---- The board device's consumers
  void AddChannelSink(std::shared_ptr<FrameSink> sink) override;
  void AddBlockSink(std::shared_ptr<FrameSink> sink) override;
  void AddDcSink(std::shared_ptr<FrameSink> sink) override;
  void SetDcChannelTarget(int channel, ExternalDcValue* value) override;

  // ---- What the processors read (ProcessorModul)
  void GetStreamTime(FILETIME& time, std::uint32_t& blockIndex) const override;
  std::uint32_t GetBlockIndex() const override;
  const ModulBlockStatus& GetBlockStatus() const override { return blockStatus_; }
  double GetDcValue(int channel) const override;
  double GetSpeedAt(std::uint32_t index) const override;
  // The board as the raw record writer sees it; null when the device cannot turn samples back into codes.
  RecordBoardModule* GetRecordBoard() override;

  // ---- What the raw record writer reads (RecordBoardModule)
  const RecordingSetup& GetRecordingSetup() const override;
  std::int32_t ConvertGroupsPerBlock(std::int32_t groups, std::int32_t rate) override;
  // Only at the board's own rate: the block's samples of the channel.
  const double* RequestRecordInput(int channel, std::int32_t rate, std::int32_t& count) override;
  const RecordBlockState& GetRecordBlockState() const override { return recordState_; }
  const FrameDecoder& GetDecoder() const override { return *device_->GetDecoder(); }
  void RaiseWriteError() override;

 private:
  // ModulHooks, called by the board loop.
  void OnSetup() override;
  void OnStreamInfo() override;
  void OnInitBlock() override;
  void OnFinished() override;
  void OnAbort(bool sourceFinished) override;
  void OnMeasLoopEnd() override;

  void EvaluateCompletion();
  // Feeds the speed check with the block (on the board of the check channel) and spreads the speed found,
  // by whichever board, over the block's samples.
  void SpeedCheckStep();
  void EndOfPosition();
  bool IsPrepared(const DataProcessor* processor) const;
  // A buffer AddCell made for a source no page asked for: it carries no project item (id 0)
  // and is found by its definition, never by an id.
  bool IsHiddenCell(const m7100::DataBuffer* buffer) const;
  bool IsIgnoredOrPassive(const DataProcessor& processor) const;
  void SortBySpeedUse();
  std::int64_t StreamTimeNow() const;
  void WaitWhilePaused();
  void UpdateRecordState();

  ProcessorSetupContext context_;
  std::unique_ptr<ModulDevice> device_;
  BoardConfig* board_ = nullptr;
  int sampleRate_ = 0;
  bool fullRateCapable_ = false;
  // One per evaluation processor that judges coupled spectra; their decisions are cleared after every block.
  std::vector<std::shared_ptr<SignalAnalysis::CoupledSpecs>> coupledSpecs_;
  std::vector<std::unique_ptr<DataProcessor>> processors_;
  std::vector<DataProcessor*> ownInputProcessors_;
  ProcessorStepper stepper_;
  std::vector<DataProcessor*> conditionedProcessors_;
  // Processors whose preparation failed: never stepped, counted as ignored.
  std::vector<const DataProcessor*> unprepared_;
  // Per processor: a result of this measurement round was begun (the next restart of it when done closes it).
  std::vector<char> resultBegun_;
  ChannelStreamManager streams_;
  ModulCompletion completion_;
  int resultCount_ = 0;
  bool speedCheck_ = false;
  std::uint32_t positionStartTick_ = 0;
  std::uint32_t positionLengthMs_ = 0;
  bool hasPositionTimer_ = false;
  bool restartOnlyUnfinished_ = false;
  int conditionWaitCount_ = 0;
  int timeoutLimit_ = -1;
  int speedCheckSeconds_ = -1;
  std::uint32_t initBlockCount_ = 0;
  std::uint32_t blockCount_ = 0;
  FILETIME streamStart_{};
  int streamRate_ = 0;
  std::unique_ptr<ReplayPacing> replayPacer_;
  std::atomic<bool> stopPending_{false};
  std::atomic<bool> paused_{false};
  std::atomic<bool> heldByPause_{false};
  CCriticalSection dataLock_;
  std::atomic<int> lockRequests_{0};
  mutable CCriticalSection controlLock_;
  std::vector<std::unique_ptr<m7100::DataBuffer>> cells_;
  std::unique_ptr<SpeedCheckSpectrum> speedCheckSpectrum_;
  std::vector<double> checkSpeeds_;
  ModulBlockStatus blockStatus_;
  RecordBlockState recordState_;
};
