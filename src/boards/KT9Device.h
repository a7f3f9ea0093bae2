#pragma once
// The device object of one measurement board: makes the board's signal source from its
// record, runs the measurement loop on a thread of its own (connect, set-up, settle,
// start, initial blocks, data blocks, stop, and again), checks and decodes every frame
// through its block conditioner, keeps the board status up to date and calls the hooks
// through which subclasses (the board's module, the single-value engines, the
// calibration link) consume the blocks. A hardware board gets a watchdog that resets it
// when the loop makes no progress for 60 000 ms.
//
// Every wait reads the replaceable clock: the loop's waits are steps of 100 ms that end
// early when running is cleared; the watchdog waits 60 000 ms of the clock.
//
// Threads: the loop thread runs every step and every hook; the owner's thread calls
// StartMeasLoop, StopMeasLoop, Terminate, RequestRestart and SetStartTime. The loop
// flags are single bytes polled by the loop.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "boards/BoardBlockConditioner.h"
#include "core/log/Thread.h"
#include "platform/base/CString.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

class CWinThread;
class Resetator;
class BoardStatus;
class SignalSource;
struct BoardConfig;

// What the subclass hands the conditioner at each set-up.
struct KT9DeviceSettings {
  // 0 asks for tacho decoding: the pulse-speed meter makes the speeds and the speed marks of the tacho flags;
  // otherwise the marks are the delayed flags themselves. Whether the tacho bytes are decoded at all is the
  // decoder's own switch (FrameDecoder::SetTachoSkipped), which the subclass sets.
  BYTE noTachoDecoding = 0;
  BYTE reserved = 0;
  BYTE restartRequests = 0;  // restart requests mark the block
  // The input's high-pass switched off. No board command is known for it yet: a hardware
  // board's loop logs the request, simulated sources have no such filter.
  BYTE inputHighPassOff = 0;
  BoardTriggerSettings trigger;
};

class KT9Device {
 public:
  static constexpr DWORD kWatchdogMs = 60000;
  // The point of the fault table (FaultHooks.h) between a cycle's decision to begin another
  // and its effect; a test holds the loop there to stop it at that instant.
  static constexpr std::string_view kRestartDecidedHook = "KT9Device::RestartDecided";
  // The point of the fault table just before the loop takes a block from its source; a test
  // holds the loop there to stop it while it waits for a block.
  static constexpr std::string_view kBlockTakeHook = "KT9Device::BlockTake";

  class Watchdog : public Thread {
   public:
    explicit Watchdog(int board);
    ~Watchdog() override;
    // The loop made progress (it calls this for every block it reads).
    void Kick();
    // Stops and starts again.
    void Restart();
    void Stop();
    void ResetBoard();
    int GetBoard() const { return board_; }
    const CString& GetResetatorName() const { return name_; }

   protected:
    void Run() override;

   private:
    std::unique_ptr<Resetator> resetator_;
    // The device loop resets after its errors while the watchdog thread may be resetting
    // the same board: one supervisor exchange at a time on the shared port.
    std::mutex resetLock_;
    // The clock's time of the last kick: a kick only stamps it, so that the blocks do not wake the thread.
    std::atomic<std::uint64_t> lastKick_{0};
    int board_;
    CString name_;
  };

  KT9Device();
  virtual ~KT9Device();
  KT9Device(const KT9Device&) = delete;
  KT9Device& operator=(const KT9Device&) = delete;

  virtual bool IsSpecialMode() { return false; }
  virtual void OnLoopBegin() {}
  virtual void OnSetup() {}
  virtual void OnAbort(bool /*sourceFinished*/) {}
  virtual void OnFinished() {}
  virtual void OnInitBlock() {}
  virtual void OnStreamInfo() {}
  virtual void OnDataStart() {}
  virtual void OnMeasLoopEnd() {}

  bool CreateSignalSource(BoardConfig* board, bool useMultiplexer);
  CWinThread* StartMeasLoop();
  void StopMeasLoop();
  bool Terminate(bool gracefulAllowed);
  void RequestRestart();
  void SetStartTime(std::uint64_t time, std::uint32_t value);
  std::uint32_t SecondsToBlocks(double seconds) const;

  void AddBlockSink(std::shared_ptr<FrameSink> sink) { conditioner_.AddBlockSink(std::move(sink)); }
  void AddChannelSink(std::shared_ptr<FrameSink> sink) { conditioner_.AddChannelSink(std::move(sink)); }
  void AddDcSink(std::shared_ptr<FrameSink> sink) { conditioner_.AddDcSink(std::move(sink)); }
  void SetDcChannelTarget(int channel, ExternalDcValue* value) { conditioner_.SetDcChannelTarget(channel, value); }

  SignalSource* GetSource() const { return source_.get(); }
  BoardConfig* GetBoard() const { return board_; }
  BoardStatus* GetStatus() const { return status_; }
  Watchdog* GetWatchdog() const { return watchdog_.get(); }
  const BoardBlockView& GetBlockView() const { return conditioner_.GetView(); }
  BoardBlockConditioner& GetConditioner() { return conditioner_; }
  bool IsAlive() const { return alive_ != 0; }
  bool IsRunning() const { return running_ != 0; }
  std::uint32_t GetInitialBlocks() const { return initBlocks_; }
  // Set by the subclass in OnSetup: the blocks of the initial loop and the seconds to
  // wait when an ICP channel lacks current.
  void SetInitialBlocks(std::uint32_t count) { initBlocks_ = count; }
  void SetIcpSettleSeconds(std::uint32_t seconds) { icpSettleSeconds_ = seconds; }
  std::uint64_t GetStreamTime() const { return streamTime_; }
  std::uint64_t GetStreamStart() const { return streamStart_; }
  std::int64_t GetBlockDuration() const { return blockDuration_; }
  // The name of the loop's log lines: the status name ("Board_<index>").
  CString GetLogName() const;

  // Settings the subclass sets in OnSetup (and before).
  KT9DeviceSettings settings;
  std::atomic<BYTE> autoRestart{1};
  std::atomic<BYTE> keepRunning{0};

 protected:
  bool Connect();
  void WaitAfterError();
  bool InitLoop();
  void DataLoop();
  bool CheckPacketHead();
  enum FrameResult { kFrame, kNoBlock, kBadHead };
  // The next frame of the stream, checked and decoded; blocks are taken as needed and
  // what a block holds beyond a frame waits for the next call.
  FrameResult NextFrame();
  // Waits the steps of 100 ms of the clock; false when running was cleared.
  bool WaitSteps(int steps);
  bool StopOnIcpError();
  // After a bad frame head: for a stored record (which does not heal) logs the damaged
  // block, marks the data source finished and ends the loop without a restart; false
  // for any other source.
  bool EndDamagedRecord();

  std::uint32_t initBlocks_ = 0;
  std::uint32_t icpSettleSeconds_ = 0;
  BYTE useMultiplexer_ = 0;
  std::unique_ptr<SignalSource> source_;
  // Guards the source and the board status while a source is made against a termination
  // from another thread.
  std::mutex sourceLock_;
  BoardConfig* board_ = nullptr;
  BoardStatus* status_ = nullptr;
  CString headLogName_;  // the log name the frame head checks of the cycle report under
  BoardBlockConditioner conditioner_;
  CCriticalSection lock_;
  std::int64_t blockDuration_ = 0;  // 100-ns units
  std::uint64_t streamTime_ = 0;
  LONG streamBias_ = 0;
  std::uint64_t streamStart_ = 0;
  LONG startBias_ = 0;
  std::uint64_t measStart_ = 0;
  std::uint32_t measValue_ = 0;
  std::atomic<BYTE> alive_{0};
  std::atomic<BYTE> running_{0};
  std::atomic<BYTE> restart_{0};
  // Set by a stop or a termination: no further cycle begins, whatever the cycle under way
  // decides about restarting.
  std::atomic<BYTE> stopRequested_{0};
  std::atomic<BYTE> graceful_{0};
  std::atomic<BYTE> restartRequest_{0};
  std::atomic<BYTE> secondRestartRequest_{0};
  BYTE transferStarted_ = 0;
  const BYTE* rest_ = nullptr;
  std::uint32_t restLength_ = 0;

 private:
  static UINT LoopThread(void* param);
  void MeasLoop();
  void RunCycle();
  void EndCycle();
  void SelectMultiplexer();
  void ComputeInitialBlocks();
  void TaperInitialBlock(std::int64_t& position, std::int64_t total);
  void ReadTiming();

  CWinThread* thread_ = nullptr;
  std::unique_ptr<Watchdog> watchdog_;
};
