#pragma once
// What one measurement board is doing, shared between the board's loop and reading
// threads (writers) and the progress display (reader): the first error of the cycle with
// its text, the ICP, overload and real-time states of the channels, the phase of the
// measurement cycle with its counters, and the flags the board module and the display
// exchange. Every change sets the changed flag, which the display takes; most changes
// are logged with the status name "Board_<index>".
//
// The lock guards the error, the state, the amounts, the waiting time and the module
// flags; the per-channel bytes and the changed flag are single bytes written without it.

#include <atomic>
#include <cstdint>

#include "platform/base/CString.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

class BoardStatus {
 public:
  static constexpr std::int32_t kRecordLength = 33;
  static constexpr int kChannels = 4;

  // Cycle states.
  enum : std::int32_t {
    kConnecting = 0,
    kWaiting = 1,
    kMeasuring = 2,
    kFinishing = 3,
    kTerminated = 4,
    kComplete = 5,
  };

  // Error codes of the board code.
  enum : std::int32_t {
    kErrNotConnectable = 2,
    kErrRate = 4,
    kErrNotSent = 5,
    kErrNotReceived = 6,
    kErrChecksum = 7,
    kErrAnswer = 8,
    kErrSource = 10,
    kErrStartNotSent = 11,
    kErrThread = 12,
    kErrReading = 14,
    kErrFrameHead = 17,
    kErrMemory = 19,
    kErrException = 20,
  };

  // The status record as the on-line output takes it.
  struct Record {
    std::int32_t length = kRecordLength;
    std::uint64_t time = 0;  // 100-ns file time
    std::int32_t error = 0;
    std::atomic<BYTE> icpError[kChannels] = {};
    std::uint32_t flags = 0;  // bit 0 set by the module
    std::atomic<BYTE> acOverload[kChannels] = {};
    std::atomic<BYTE> dcOverload[kChannels] = {};
    std::atomic<BYTE> nonRealTime{0};
  };

  struct Progress {
    std::int32_t state = kMeasuring;
    std::int32_t current = 0;
    std::int32_t initial = 0;
    std::int64_t remaining = 0;  // 100-ns units
  };

  BoardStatus() = default;
  // A copy takes the state (read under the other's lock) and has a lock of its own: the
  // board table is copied whole while no board measures.
  BoardStatus(const BoardStatus& other);
  BoardStatus& operator=(const BoardStatus& other);

  // When the board's source is made: name "Board_<index>", state 2, everything cleared.
  void Init(std::int32_t tableIndex);
  // When the instrument resets its boards: as Init, but the initialised flag cleared.
  void ResetDefaults();

  // Recorded (and logged "<name>: error (<code>)") only while no error is: the first
  // error stays until SetOk.
  void SetError(std::int32_t code, int flagArgument, const CString& text);
  void SetOk();
  void SetRealTime(bool behind);
  void SetIcpError(int channel, bool on);
  void SetAcOverload(int channel, bool on);
  void SetDcOverload(int channel, bool on);

  void SetSpeedWait(bool on);
  void SetRetriggerWait(bool on, std::int64_t value);
  void SetPretrigger(bool on);
  void SetWriteError(bool on);
  void SetFlagBit(bool on);
  void SetSavedCount(std::int32_t count);  // does not set the changed flag
  void SetDataFinished();

  void BeginCycle();
  void StartWaiting(std::int64_t remaining);
  void CountDown(std::int64_t span);
  void SetMeasuring();
  void SetFinishing(std::int32_t amount);
  void SetTerminated();
  void SetComplete();

  // Returns the changed flag and clears it.
  bool TakeChanged() { return changed_.exchange(0) != 0; }
  bool AnyIcpError() const { return AnyOf(record_.icpError); }
  bool AnyAcOverload() const { return AnyOf(record_.acOverload); }
  bool AnyDcOverload() const { return AnyOf(record_.dcOverload); }
  Progress GetProgress() const;

  std::int32_t GetError() const;
  CString GetErrorText() const;
  int GetErrorFlagArgument() const;
  const CString& GetName() const { return name_; }
  std::int32_t GetTableIndex() const { return tableIndex_; }
  bool IsInitialised() const { return initialised_ != 0; }
  bool IsCycleStarted() const { return cycleStarted_ != 0; }
  bool IsRealTimeLost() const { return record_.nonRealTime != 0; }
  bool IsIcpError(int channel) const { return ByteOf(record_.icpError, channel); }
  bool IsAcOverload(int channel) const { return ByteOf(record_.acOverload, channel); }
  bool IsDcOverload(int channel) const { return ByteOf(record_.dcOverload, channel); }
  bool IsSpeedWait() const { return speedWait_ != 0; }
  bool IsRetriggerWait() const { return retriggerWait_ != 0; }
  std::int64_t GetRetriggerValue() const;
  bool IsPretrigger() const { return pretrigger_ != 0; }
  bool IsWriteError() const { return writeError_ != 0; }
  bool IsDataFinished() const { return dataFinished_ != 0; }
  std::uint32_t GetFlags() const;
  std::int32_t GetSavedCount() const { return savedCount_; }

 private:
  static bool AnyOf(const std::atomic<BYTE> (&bytes)[kChannels]);
  static bool ByteOf(const std::atomic<BYTE> (&bytes)[kChannels], int channel);
  // The byte of the channel takes on and, when it changed, the line of the state.
  void SetChannelByte(std::atomic<BYTE> (&bytes)[kChannels], int channel, bool on, const wchar_t* setLine,
                      const wchar_t* clearLine);
  // Under the lock: the byte takes on, and the changed flag is set when it changed.
  void SetLockedByte(std::atomic<BYTE>& byte, bool on);
  void ClearAll();
  void CopyFrom(const BoardStatus& other);
  void MarkChanged() { changed_ = 1; }

  CString text_;
  CString name_;
  CString errorText_;
  int errorFlagArgument_ = 0;
  std::atomic<BYTE> changed_{0};
  mutable CCriticalSection lock_;
  std::int32_t tableIndex_ = 0;
  std::atomic<BYTE> initialised_{0};
  std::atomic<BYTE> cycleStarted_{0};
  Record record_;
  std::atomic<BYTE> speedWait_{0};
  std::atomic<BYTE> retriggerWait_{0};
  std::atomic<BYTE> dataFinished_{0};
  std::atomic<BYTE> writeError_{0};
  std::atomic<BYTE> pretrigger_{0};
  std::atomic<std::int32_t> savedCount_{0};
  std::int32_t state_ = kMeasuring;
  std::int32_t current_ = 0;
  std::int32_t initial_ = 0;
  std::int64_t remaining_ = 0;
  std::int64_t retriggerValue_ = 0;
  std::int32_t spare_[3] = {};
};
