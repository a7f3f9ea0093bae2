#pragma once
// The instrument as an unattended on-line measuring unit: loads the on-line measurement
// script, makes the data buffers and alarm conditions it describes, runs them on a
// measurement engine and keeps the unit alive until the on-line system asks it to stop.
//
// The unit and the on-line system meet in three shared blocks (SharedMemoryBlock names):
//   "M5200_GLOBAL"   (8 bytes, made by start for the run): u32 8, u32 the board count
//   "M5200_WATCHDOG" (8 bytes, made at construction): the UTC time as a file time,
//                    rewritten every round of the loop
//   "M5200_STOP_RQ"  (made by the on-line system): u32 stop request; 1 also switches
//                    the boards' watchdog off
// Beside them: the companion keep-alive program "M5260_SysAlive" in the folder above the
// program's folder, the reset supervisor's ready signal ("rdy.log") and the alive thread
// ("alive.log"), both in the log folder.
//
// start blocks the calling thread for the whole run; every time runs on the program's
// clock.

#include <cstdint>
#include <memory>
#include <vector>

#include "boards/OnlineScriptReader.h"
#include "core/ipc/SharedMemoryBlock.h"
#include "engine/MeasEngine.h"
#include "platform/base/WinTypes.h"

namespace m7100 {
class DataBuffer;
struct SpeedCondition;
}  // namespace m7100
class Logger;
class Resetator;
class ValueCondition;
class WorkerThread;

class OnlineAdmin {
 public:
  static constexpr const char* kGlobalBlock = "M5200_GLOBAL";
  static constexpr const char* kWatchdogBlock = "M5200_WATCHDOG";
  static constexpr const char* kStopRequestBlock = "M5200_STOP_RQ";
  static constexpr const wchar_t* kSysAliveName = L"M5260_SysAlive";
  static constexpr DWORD kGlobalTag = 8;
  // The ready signal's failures tolerated before it is given up (three after a success).
  static constexpr int kReadyFailureLimit = 2;
  static constexpr std::uint64_t kReadyReportMs = 59999;

  OnlineAdmin();
  ~OnlineAdmin();
  OnlineAdmin(const OnlineAdmin&) = delete;
  OnlineAdmin& operator=(const OnlineAdmin&) = delete;

  // Runs the unit until a stop request; false when the script, the buffers or the engine
  // could not be set up.
  bool start();
  // The keep-alive loop while the engine measures; returns after a stop request or when
  // the engine's thread ended.
  void MeasLoop();
  bool createDataBuffers();
  void createConditions();
  void bindCondition(m7100::DataBuffer* buffer);
  void bindSpeedCondition(m7100::DataBuffer* buffer);
  bool openEngine();
  // Looks for a stop request max(ms / 1000, 1) times, a second (or ms) apart; the
  // request, or 0 when none came. The request is never cleared here.
  int checkStopRequest(DWORD ms);
  void startSysAlive();

  // The script's measurement interval in seconds (0 without a script).
  int GetInterval() const;
  // The stop request that ended the last loop (0: the engine ended by itself).
  int GetLastStopRequest() const { return lastStopRequest_; }
  const std::vector<std::unique_ptr<m7100::DataBuffer>>& GetDataBuffers() const { return dataBuffers_; }
  const std::vector<std::unique_ptr<m7100::DataBuffer>>& GetConditionBuffers() const { return conditionBuffers_; }
  MeasEngine& GetEngine() { return engine_; }

 private:
  struct ReadySignal;

  void DeleteBuffers();
  bool UpdateWatchdog();
  // Writes into a block, mapping it again first when it lost its view.
  static bool WriteBlock(SharedMemoryBlock& block, const void* data, DWORD n);
  // One ready signal to the reset supervisor with the load report when one is due.
  void SendReady(Resetator& resetator, Logger& log, ReadySignal& state);
  bool AddToEngine(m7100::DataBuffer* buffer, m7100::IDataBufferById* all, const wchar_t* kind);

  OnlineScriptReader reader_;
  std::vector<std::unique_ptr<m7100::DataBuffer>> dataBuffers_;
  std::vector<std::unique_ptr<m7100::DataBuffer>> conditionBuffers_;
  // Linked to the buffers by pointer: kept until the buffers go.
  std::vector<std::unique_ptr<m7100::SpeedCondition>> speedConditions_;
  std::vector<std::unique_ptr<ValueCondition>> valueConditions_;
  MeasEngine engine_;
  FILETIME watchdogTime_{};
  SharedMemoryBlock watchdog_;
  SharedMemoryBlock stopRequest_;
  int lastStopRequest_ = 0;
};

// The body of the alive thread: a line "." in "alive.log" every 60 s until the worker is
// asked to stop.
void AliveLoop(WorkerThread& worker);
