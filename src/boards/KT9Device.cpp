/*
 * Takes one measurement board's data from its signal source to the hooks that consume it.
 * CreateSignalSource chooses the source, StartMeasLoop starts the thread, and MeasLoop repeats
 * cycles of connecting, set-up, settling, initial blocks and data blocks until running_ is clear
 * after EndCycle. Both block loops pull frames through NextFrame, which feeds the source's raw
 * blocks to the conditioner. The owner's thread steers the loop through flags: stopRequested_
 * outlasts the cycle and forbids another, running_ ends the current waits and loops, and graceful_
 * lets the remaining data be processed first. A hardware board also has a watchdog thread,
 * restarted for each cycle and kicked before each connection attempt and each block taken.
 */
#include "boards/KT9Device.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "boards/BoardProcessValues.h"
#include "boards/BoardStatus.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "boards/MultiplexerControl.h"
#include "boards/SignalSourceDemo.h"
#include "boards/SignalSourceGenerator.h"
#include "boards/SignalSourceHw.h"
#include "boards/SignalSourceMath.h"
#include "boards/SignalSourceMic.h"
#include "boards/SignalSourceRec.h"
#include "boards/SignalSourceWav.h"
#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "online/Resetator.h"
#include "platform/base/ClockWait.h"
#include "platform/base/CWinThread.h"
#include "platform/base/Clock.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/WinTime.h"
#include "settings/InstrumentGlobals.h"

namespace {

constexpr DWORD kStepMs = 100;
constexpr int kConnectPauseSteps = 50;  // 5 s
constexpr int kUsbWaitSteps = 15;       // 1.5 s
constexpr int kMuxRetrySteps = 5000;    // 500 s
// Times and durations are counted in 100-ns units, as in a FILETIME, so that they can be added to
// the stream times directly.
constexpr std::int64_t kUnitsPerSecond = 10000000;
// The shortest settling time, in seconds, when the source's QueryOption returns true; a longer ICP
// settling time takes precedence.
constexpr std::uint32_t kOptionWaitSeconds = 4;

// Joins the two halves into one count that can be added to and compared: high 1 and low 5 give
// 4294967301.
std::uint64_t AsUint(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

// ---- Watchdog

KT9Device::Watchdog::Watchdog(int board) : board_(board) {
  name_.Format(L"Resetator (board %d)", board);
  resetator_ = std::make_unique<Resetator>(name_);
}

// The thread uses the supervisor, the lock and the stamp, so it is stopped before these members
// are destroyed.
KT9Device::Watchdog::~Watchdog() { Stop(); }

void KT9Device::Watchdog::Kick() { lastKick_.store(pm::SteadyMs(), std::memory_order_relaxed); }

// The kick comes before the start: the stamp may date from the previous cycle, and a new thread
// that found it 90 s old would reset the board at once.
void KT9Device::Watchdog::Restart() {
  Stop();
  Kick();
  Start();
}

void KT9Device::Watchdog::Stop() {
  RequestStop();
  Thread::Stop();
}

void KT9Device::Watchdog::Run() {
  while (worker_.KeepRunning()) {
    // The thread sleeps until the last kick is kWatchdogMs old, then looks again: a kick since moves the
    // limit on. The limit is read from the replaceable clock: a test clock decides when it runs out.
    const std::uint64_t now = pm::SteadyMs();
    // A kick at 70 000 ms gives a limit of 130 000 ms, so a look at 100 000 ms asks to wait for
    // the 30 000 ms that are left.
    const std::uint64_t due = lastKick_.load(std::memory_order_relaxed) + kWatchdogMs;
    if (now < due) {
      worker_.Wait(pm::ClockWaitSliceMs(due - now));
      continue;
    }
    MainLog.SetDefaultLevel(0);
    MainLog.WriteLog(0, L"Board Watchdog %d: watchdog timeout", board_);
    ResetBoard();
    Kick();  // the next limit counts from the end of this reset
  }
}

// Runs on the watchdog's thread after a timeout and on the device loop's thread after an error. A
// refused reset returns at once; an accepted one keeps the caller here for the supervisor's hold
// time, or until the watchdog is told to stop.
void KT9Device::Watchdog::ResetBoard() {
  // The supervisor decides whether the board may be reset now (not within 30 s of the
  // last reset), reserves the shared port or only stamps the board when it cannot.
  {
    // The lock covers the exchange with the supervisor but not the hold below, so a second caller
    // does not have to wait through the first one's hold.
    std::lock_guard<std::mutex> exchange(resetLock_);
    if (!resetator_->ResetBoard(board_)) return;
  }
  const std::uint64_t start = pm::SteadyMs();
  // A negative hold time counts as none; converted to unsigned as it is, it would become an almost
  // endless wait.
  const auto hold = static_cast<std::uint64_t>(std::max(resetator_->GetHoldMs(), 0));
  while (worker_.KeepRunning()) {
    const std::uint64_t spent = pm::SteadyMs() - start;
    if (spent >= hold) break;
    worker_.Wait(pm::ClockWaitSliceMs(hold - spent));
  }
}

// ---- Device

KT9Device::KT9Device() {
  // Gives the times a defined value until ReadTiming fetches the source's own and SetStartTime
  // sets the start of the measurement.
  const FILETIME now = GetLocalFileTime();
  streamTime_ = streamStart_ = measStart_ = AsUint(now);
}

// The loop uses both the source and the watchdog, so it has to end before they go. By now the
// subclass part is already destroyed and its hooks can no longer be reached; a subclass whose
// hooks use its own members stops the loop in its own destructor.
KT9Device::~KT9Device() {
  StopMeasLoop();
  source_.reset();
  watchdog_.reset();
}

CString KT9Device::GetLogName() const { return status_ ? status_->GetName() : CString(L"Board"); }

// Replaces the source and binds the device to the board's record. The record is not owned: board_
// and status_ point into it, so it has to outlive their use. On failure the source and both
// pointers are null, and the log name falls back to "Board".
bool KT9Device::CreateSignalSource(BoardConfig* board, bool useMultiplexer) {
  // Some engines make their source on the loop's thread while another thread may terminate.
  std::lock_guard<std::mutex> guard(sourceLock_);
  useMultiplexer_ = 0;
  initBlocks_ = 0;
  icpSettleSeconds_ = 0;
  source_.reset();
  board_ = board;
  status_ = nullptr;
  if (board == nullptr) return false;
  switch (board->sourceKind) {
    case kSourceRecord: source_ = std::make_unique<SignalSourceRec>(); break;
    case kSourceDemo: source_ = std::make_unique<SignalSourceDemo>(); break;
    case kSourceGenerator: source_ = std::make_unique<SignalSourceGenerator>(); break;
    case kSourceWav: source_ = std::make_unique<SignalSourceWav>(); break;
    case kSourceSoundCard: source_ = std::make_unique<SignalSourceMic>(); break;
    case kSourceMath: source_ = std::make_unique<SignalSourceMath>(); break;
    // Every other source kind means the real board. Without the FTDI driver no source is made and
    // the call returns false; the multiplexer is considered for this kind alone.
    default:
      if (IsFtdiDriverLoaded()) {
        source_ = std::make_unique<SignalSourceHw>();
        useMultiplexer_ = useMultiplexer ? 1 : 0;
      }
      break;
  }
  if (source_ && source_->AttachBoard(board)) {
    if (source_->IsHardware()) watchdog_ = std::make_unique<Watchdog>(board->boardNumber);
    status_ = &board->status;
    status_->Init(board->tableIndex);
    return true;
  }
  board_ = nullptr;
  source_.reset();
  return false;
}

UINT KT9Device::LoopThread(void* param) {
  auto* self = static_cast<KT9Device*>(param);
  try {
    self->MeasLoop();
  } catch (...) {
    // Catches what escapes the handlers of a cycle, such as an exception from OnLoopBegin or
    // EndCycle. The thread must still reach the line that clears alive_, since StopMeasLoop polls
    // it without a time limit.
    MainLog.WriteLog(0, L"%s: MeasLoop exception", self->GetLogName());
  }
  self->alive_ = 0;
  return 0;
}

// Ends a loop that is still running, then sets the flags before the thread exists, so that it
// cannot start on the values of the previous run. stopRequested_ is cleared here and nowhere else
// in the loop's life: a stop stays in force until the next start.
CWinThread* KT9Device::StartMeasLoop() {
  StopMeasLoop();
  restartRequest_ = 0;
  secondRestartRequest_ = 1;
  alive_ = 1;
  running_ = 1;
  graceful_ = 0;
  stopRequested_ = 0;
  // Created suspended so that automatic deletion is off before the thread can run; otherwise a
  // quick end could delete the object that StopMeasLoop waits on and deletes.
  thread_ = AfxBeginThread(&KT9Device::LoopThread, this, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
  if (thread_ == nullptr) {
    alive_ = 0;
    running_ = 0;
    MainLog.WriteLog(0, L"StartMeasLoop ERROR Thread");
    return nullptr;
  }
  thread_->m_bAutoDelete = FALSE;
  // TRUE switches the system's temporary priority boosts off, so the thread keeps its below-normal
  // priority.
  SetThreadPriorityBoost(*thread_, TRUE);
  thread_->ResumeThread();
  return thread_;
}

// Waits until the loop has ended and must not be called from the loop's own thread, which would
// wait for itself. It does not stop the source's transfer, as Terminate does, so a loop inside
// GetBlock ends after that call returns.
void KT9Device::StopMeasLoop() {
  if (thread_ == nullptr) return;
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: StopMeasLoop Begin", GetLogName());
  // Set before running_ is cleared; the restart decision in EndCycle relies on this order.
  stopRequested_ = 1;
  running_ = 0;
  restart_ = 0;
  while (alive_ != 0) {
    // Cleared again at each step, because EndCycle may have set it in the meantime.
    running_ = 0;
    Sleep(kStepMs);
  }
  // alive_ is cleared shortly before the thread function returns, so the thread itself is awaited
  // before its object is deleted.
  WaitForSingleObject(*thread_, INFINITE);
  delete thread_;
  thread_ = nullptr;
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: StopMeasLoop End", GetLogName());
}

// Asks the loop to end without waiting for it. If a graceful end is allowed, the board is
// measuring and the source lags behind real time, running_ stays set: DataLoop processes what the
// source still delivers and ends when GetBlock refuses. In other cases the status becomes
// terminated and the loop ends at its next check of running_.
bool KT9Device::Terminate(bool gracefulAllowed) {
  std::lock_guard<std::mutex> guard(sourceLock_);
  if (!source_) return true;
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: user termination", GetLogName());
  stopRequested_ = 1;
  restart_ = 0;
  if (gracefulAllowed && status_ && status_->GetProgress().state == BoardStatus::kMeasuring &&
      source_->IsBehindRealTime()) {
    graceful_ = 1;
    source_->StopTransfer();
    return true;
  }
  if (status_) status_->SetTerminated();
  running_ = 0;
  source_->StopTransfer();
  return true;
}

void KT9Device::RequestRestart() {
  restartRequest_ = 1;
  secondRestartRequest_ = 1;
}

void KT9Device::SetStartTime(std::uint64_t time, std::uint32_t value) {
  CSingleLock guard(&lock_, TRUE);
  measStart_ = time;
  measValue_ = value;
}

// Converts seconds to whole blocks, rounded down: blocks of 4096 samples at 8192 per second last 5
// 000 000 units, so 1.7 s gives 3. The result is 0 before the block length and rate are known and
// for zero, negative or NaN seconds.
std::uint32_t KT9Device::SecondsToBlocks(double seconds) const {
  const std::int32_t length = conditioner_.GetBlockLength();
  const std::int32_t rate = source_ ? source_->GetHeader().GetSampleRate() : 0;
  if (length <= 0 || rate <= 0) return 0;
  const std::int64_t duration = static_cast<std::int64_t>(length) * kUnitsPerSecond / rate;
  if (duration <= 0 || !(seconds > 0.0)) return 0;
  return static_cast<std::uint32_t>(seconds * kUnitsPerSecond / static_cast<double>(duration));
}

bool KT9Device::WaitSteps(int steps) {
  for (int i = 0; i < steps && running_ != 0; ++i) Sleep(kStepMs);
  return running_ != 0;
}

void KT9Device::WaitAfterError() {
  MainLog.SetDefaultLevel(0);
  if (watchdog_) watchdog_->ResetBoard();
  WaitSteps(kConnectPauseSteps);
}

// Tries until the source connects or running_ is cleared, with no limit on attempts. Each failure
// sets the status error, resets a hardware board and pauses for 5 s.
bool KT9Device::Connect() {
  const CString name = GetLogName();
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: connect begin", name);
  while (KeypadBusy::IsBusy() && running_ != 0) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"%s: waiting for usb", name);
    WaitSteps(kUsbWaitSteps);
  }
  if (running_ == 0) return false;
  while (running_ != 0) {
    if (watchdog_) watchdog_->Kick();
    MainLog.WriteLog(Logger::kDefaultLevel, L"%s: connecting...", name);
    if (source_->Connect()) {
      // A reconnection, after an earlier transfer of this loop or with an error still in the
      // status, gets 5 s before set-up begins; a first connection without error goes on at once.
      if (transferStarted_ || (status_ && status_->GetError() != 0)) WaitSteps(kConnectPauseSteps);
      return running_ != 0;
    }
    if (status_) status_->SetError(BoardStatus::kErrNotConnectable, 0, CString());
    MainLog.SetDefaultLevel(0);
    if (watchdog_) watchdog_->ResetBoard();
    WaitSteps(kConnectPauseSteps);
  }
  return false;
}

void KT9Device::ReadTiming() {
  FILETIME time{}, start{};
  source_->GetTiming(time, streamBias_, start, startBias_);
  streamTime_ = AsUint(time);
  streamStart_ = AsUint(start);
}

// Raises the hook's block count to the longest of several demands. With blocks of 0.5 s and 3 from
// the hook, a 2 s minimum gives 4, a delay of 2.3 s rounds up to 5, a settling prolongation of 1 s
// adds 2 to make 7, and filters needing 4 s raise it to 8. Without a valid rate or block length
// the count stays as it was.
void KT9Device::ComputeInitialBlocks() {
  const std::int32_t rate = source_->GetHeader().GetSampleRate();
  const std::int64_t d = rate > 0 ? static_cast<std::int64_t>(conditioner_.GetBlockLength()) * kUnitsPerSecond / rate : 0;
  if (d <= 0) return;
  std::int64_t t = d * initBlocks_;
  const std::int32_t least = MinInitSeconds.load();
  if (least >= 1) t = std::max<std::int64_t>(t, least * kUnitsPerSecond);
  // Bounded so that a day-long delay cannot overflow the block count.
  const double delay = std::min(MeasuringDelay::Get(), 86400.0);
  if (delay > 0.0) {
    const auto blocks = static_cast<std::int64_t>(std::ceil(delay * static_cast<double>(kUnitsPerSecond) / static_cast<double>(d)));
    t = std::max<std::int64_t>(t, blocks * d);
  }
  initBlocks_ = static_cast<std::uint32_t>(t / d);
  t = d * initBlocks_;
  const std::int64_t settling = board_ ? static_cast<std::int64_t>(board_->setup.settlingProlongation) : 0;
  if (settling != 0) {
    t += settling * kUnitsPerSecond;
    initBlocks_ = static_cast<std::uint32_t>(t / d);
    t = d * initBlocks_;
  }
  const std::int64_t filters = static_cast<std::int64_t>(conditioner_.GetSettlingSeconds()) * kUnitsPerSecond;
  if (filters > t) initBlocks_ = static_cast<std::uint32_t>(filters / d);
  conditioner_.SetInitialBlocks(initBlocks_);
}

void KT9Device::MeasLoop() {
  SelectMultiplexer();
  transferStarted_ = 0;
  while (running_ != 0) {
    // Comes before the source check, so a subclass can still make its source in this hook.
    OnLoopBegin();
    if (!source_) {
      MainLog.WriteLog(0, L"%s: MeasLoop error null dev", GetLogName());
      running_ = 0;
      break;
    }
    MainLog.WriteLog(Logger::kDefaultLevel, L"%s: MeasLoop BEGIN (%s)", GetLogName(), source_->GetName());
    // Decided before the cycle; the handlers below, a damaged record and an ICP stop withdraw it.
    restart_ = stopRequested_ == 0 && autoRestart != 0 && (source_->IsSimulated() || GetInstrumentGlobals().remeasuring)
                   ? 1
                   : 0;
    graceful_ = 0;
    // Taken once per cycle: every frame's head check would otherwise copy the name.
    headLogName_ = GetLogName();
    if (status_) status_->BeginCycle();
    if (watchdog_) watchdog_->Restart();
    // Exceptions become a status error and withdraw the restart, while EndCycle still runs, so the
    // source is disconnected after a failed cycle too.
    try {
      RunCycle();
    } catch (const std::bad_alloc&) {
      if (status_) status_->SetError(BoardStatus::kErrMemory, 1, CString());
      restart_ = 0;
    } catch (const SignalSourceError& e) {
      if (status_) status_->SetError(e.value, 1, CString());
      restart_ = 0;
    } catch (const utils::UtilsError& e) {
      if (status_) status_->SetError(BoardStatus::kErrRate, 1, e.Join(CString(L"\n")));
      restart_ = 0;
    } catch (...) {
      if (status_) status_->SetError(BoardStatus::kErrException, 1, CString());
      restart_ = 0;
    }
    EndCycle();
  }
  OnMeasLoopEnd();
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: MeasLoop END", GetLogName());
}

// Runs once per loop thread, before the first cycle, and holds the measurement back until the
// board's position is selected or running_ is cleared. muxRetrying is set while attempts fail and
// cleared on both ways out.
void KT9Device::SelectMultiplexer() {
  if (useMultiplexer_ == 0 || board_ == nullptr) return;
  std::unique_ptr<MultiplexerControl> control = MultiplexerControl::Create();
  if (!control) return;
  Instrument& instrument = GetInstrument();
  BYTE flags[MultiplexerControl::kInputs] = {};
  board_->GetAcSensorFlags(flags);
  while (running_ != 0) {
    if (control->Select(board_->muxPosition, instrument.GetBoardCount(), flags)) break;
    instrument.muxRetrying = true;
    WaitSteps(kMuxRetrySteps);
  }
  instrument.muxRetrying = false;
}

void KT9Device::RunCycle() {
  const CString name = GetLogName();
  if (!Connect() || running_ == 0) return;
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: setup begin", name);
  if (!source_->Setup()) {
    MainLog.WriteLog(0, L"%s: setup ERROR (device setup)", name);
    WaitAfterError();
    return;
  }
  // Follows the source's set-up because the conditioner is set up from the source, and precedes
  // OnSetup and ComputeInitialBlocks, which can then rely on the block length.
  conditioner_.Setup(*source_, settings.trigger, settings.noTachoDecoding == 0, true);
  if (settings.inputHighPassOff != 0 && source_->IsHardware())
    MainLog.WriteLog(0, L"%s: input high-pass off requested; the board has no command for it", name);
  // The hook sets the initial blocks and the ICP settling time, both of which are read just below.
  OnSetup();
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: setup OK", name);
  if (running_ == 0) return;
  if (status_) status_->SetOk();
  ComputeInitialBlocks();
  const std::int32_t rate = source_->GetHeader().GetSampleRate();
  const std::int64_t d = rate > 0 ? static_cast<std::int64_t>(conditioner_.GetBlockLength()) * kUnitsPerSecond / rate : 0;
  std::uint32_t settle = source_->GetIcpError() ? icpSettleSeconds_ : 0;
  if (source_->QueryOption()) settle = std::max(settle, kOptionWaitSeconds);
  // The announced wait covers settling and initial blocks: 4 s of settling and 8 blocks of 0.5 s
  // make 80 000 000 units. The loop below counts the seconds down and InitLoop the blocks, so the
  // count runs out as the data blocks begin.
  if (status_) status_->StartWaiting(d * initBlocks_ + static_cast<std::int64_t>(settle) * kUnitsPerSecond);
  for (std::uint32_t s = 0; s < settle && running_ != 0; ++s) {
    WaitSteps(10);
    if (status_) status_->CountDown(kUnitsPerSecond);
  }
  conditioner_.BeginRound();
  if (running_ == 0) return;
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: start transfer begin", name);
  const std::int32_t multiple = std::max(conditioner_.GetDecoder().GetMultiple(), 1);
  // The initial blocks are announced in units of the decoder's multiple, 8 blocks at a multiple of
  // 4 giving 2, and only for the first transfer of the loop thread; later ones pass 0. The lower
  // bound of 1 on the multiple prevents a division by zero.
  if (!source_->StartTransfer(transferStarted_ ? 0 : initBlocks_ / static_cast<std::uint32_t>(multiple))) {
    MainLog.WriteLog(0, L"%s: start transfer ERROR", name);
    return;
  }
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: start transfer OK", name);
  if (running_ == 0) return;
  conditioner_.ResetPacketCheck();
  conditioner_.SetPacketNumberCheck(!source_->IsLooping());
  // A remainder left by the previous cycle belongs to a finished transfer and must not be joined
  // to the new stream.
  rest_ = nullptr;
  restLength_ = 0;
  transferStarted_ = 1;
  blockDuration_ = d;
  ReadTiming();
  OnStreamInfo();
  if (InitLoop() && running_ != 0) {
    if (status_) status_->SetMeasuring();
    // Read again because InitLoop has only added up block durations; the data blocks start from
    // the source's own time.
    ReadTiming();
    OnStreamInfo();
    OnDataStart();
    DataLoop();
  }
}

// Runs after every cycle, failed or not. With keepRunning set, running_ stays as the cycle left
// it; otherwise it is decided anew, so a cycle that cleared running_ after a failure can still be
// followed by another if restart_ survived.
void KT9Device::EndCycle() {
  conditioner_.Release();
  if (source_) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"%s: Disconnect Begin", GetLogName());
    source_->StopTransfer();
    source_->Disconnect();
    MainLog.WriteLog(Logger::kDefaultLevel, L"%s: Disconnect End", GetLogName());
  }
  if (keepRunning == 0) {
    const bool again = stopRequested_ == 0 && restart_ != 0 && !(status_ && status_->IsDataFinished());
    pm::FaultInjected(kRestartDecidedHook);
    running_ = again ? 1 : 0;
    // A stop that came while the restart was decided wins: the stop sets its flag before
    // it clears running, so either that store comes after ours or we see the flag here.
    if (stopRequested_ != 0) running_ = 0;
  }
  if (watchdog_) watchdog_->Stop();
}

bool KT9Device::CheckPacketHead() { return conditioner_.CheckPacketHead(headLogName_, status_) == 0; }

// The finished status is set before returning because DataLoop passes it to OnAbort and EndCycle
// refuses a restart on it.
bool KT9Device::EndDamagedRecord() {
  std::int64_t block = 0;
  if (!source_->EndAsDamaged(block)) return false;
  MainLog.WriteLog(0, L"%s: record damaged at block %I64d", GetLogName(), block);
  if (status_) status_->SetDataFinished();
  restart_ = 0;
  running_ = 0;
  return true;
}

bool KT9Device::StopOnIcpError() {
  if (!GetInstrumentGlobals().stopIfIcpError || !status_ || !status_->AnyIcpError()) return false;
  running_ = 0;
  restart_ = 0;
  source_->StopTransfer();
  return true;
}

// Fades the signal in with the rising half of a Hann window stretched over all initial blocks,
// changing the samples in place; position carries the place in the window from block to block. For
// 4 samples the window is 7 and the factors are 0, 0.19, 0.61 and 0.95.
void KT9Device::TaperInitialBlock(std::int64_t& position, std::int64_t total) {
  const std::int64_t window = 2 * total - 1;
  const std::int32_t n = conditioner_.GetBlockLength();
  BoardBlockView& view = conditioner_.GetView();
  const std::int64_t first = position;
  for (int c = 0; c < BoardBlockView::kChannels; ++c) {
    double* samples = view.channels[c];
    if (samples == nullptr) continue;
    for (std::int32_t i = 0; i < n && first + i < total; ++i)
      samples[i] *= (1.0 - std::cos(2.0 * 3.14159265358979323846 * static_cast<double>(first + i) / window)) * 0.5;
  }
  position += n;
}

// Takes blocks until a frame is full, so one call may take several blocks or none. The kick
// precedes GetBlock: a source that keeps the loop waiting for 60 s runs into the watchdog's limit.
// The head is checked before decoding, so a bad frame is not processed.
KT9Device::FrameResult KT9Device::NextFrame() {
  while (!conditioner_.AppendToFrame(rest_, restLength_)) {
    if (watchdog_) watchdog_->Kick();
    BYTE* block = nullptr;
    std::uint32_t length = 0;
    pm::FaultInjected(kBlockTakeHook);
    if (!source_->GetBlock(block, length)) return kNoBlock;
    rest_ = block;
    restLength_ = length;
  }
  if (!CheckPacketHead()) return kBadHead;
  conditioner_.ProcessFrame();
  return kFrame;
}

// Consumes the initial blocks and returns true if the data loop may follow; with a count of 0 it
// does so at once. A block may take several frames, and only complete blocks are counted. A
// failure clears running_ but leaves restart_ alone, except for a damaged record, so EndCycle may
// begin another cycle.
bool KT9Device::InitLoop() {
  const CString name = GetLogName();
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: init loop running", name);
  const std::int64_t total = static_cast<std::int64_t>(initBlocks_) * conditioner_.GetBlockLength();
  std::int64_t position = 0;
  std::uint32_t done = 0;
  while (running_ != 0 && done < initBlocks_) {
    const FrameResult result = NextFrame();
    if (result != kFrame) {
      // A damaged record ends at once: a pause and a board reset cannot mend it.
      if (result != kBadHead || !EndDamagedRecord()) WaitAfterError();
      running_ = 0;
      break;
    }
    if (StopOnIcpError()) break;
    if (conditioner_.IsBlockComplete()) {
      TaperInitialBlock(position, total);
      OnInitBlock();
      ++done;
      if (status_) status_->CountDown(blockDuration_);
      streamTime_ += static_cast<std::uint64_t>(blockDuration_);
    }
  }
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: init loop stopped", name);
  return running_ != 0;
}

void KT9Device::DataLoop() {
  const CString name = GetLogName();
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: data processing running", name);
  while (running_ != 0) {
    const FrameResult result = NextFrame();
    if (result == kNoBlock) {
      // A take refused because the owner ended the loop (its stop came while the loop waited
      // for a block) is that stop, not a failure of the source: the results stay as they were
      // published, as when the stop falls between two blocks. Only a failure aborts them.
      if (graceful_ == 0 && stopRequested_ == 0) OnAbort(status_ && status_->IsDataFinished());
      running_ = 0;
      break;
    }
    if (result == kBadHead) {
      EndDamagedRecord();
      OnAbort(status_ && status_->IsDataFinished());
      running_ = 0;
      break;
    }
    if (StopOnIcpError()) break;
    if (conditioner_.IsBlockComplete()) {
      if (settings.restartRequests != 0 && restartRequest_ != 0) {
        // The mark applies to this one block and is removed after the hook. The request is cleared
        // before OnFinished, so one that arrives during the hook marks the next block.
        conditioner_.SetRestart(true);
        restartRequest_ = 0;
      }
      OnFinished();
      conditioner_.SetRestart(false);
      // Advanced after the hook, which therefore sees the stream time without the block it is
      // handling.
      streamTime_ += static_cast<std::uint64_t>(blockDuration_);
    }
    // Repeated after each frame while a graceful termination works through the remaining data.
    if (graceful_ != 0 && status_) status_->SetFinishing(static_cast<std::int32_t>(source_->GetDeviceId()));
  }
  MainLog.WriteLog(Logger::kDefaultLevel, L"%s: data processing stopped", name);
}
