#pragma once
// The board device under a module: the signal source, the device loop with its hooks and the decoded block of
// every loop step. The module of the board is written against this interface; the device loop of the boards
// implements it, and tests script it block by block.

#include <cstdint>
#include <memory>

#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

class FrameDecoder;
class FrameSink;
struct BoardBlockRecord;
struct BoardConfig;
struct ExternalDcValue;
struct ModulBlockStatus;
struct RecordingSetup;

// What the loop calls of the module, in the order of one loop round.
class ModulHooks {
 public:
  virtual ~ModulHooks() = default;
  // After the source's and the conditioner's set-up.
  virtual void OnSetup() = 0;
  // After the source's timing was read (before and after the initial blocks).
  virtual void OnStreamInfo() = 0;
  // Each decoded block of the initial loop, and of the data loop.
  virtual void OnInitBlock() = 0;
  virtual void OnFinished() = 0;
  // The data loop ended without a graceful stop: the source ran out of data (a replay's end) or not.
  virtual void OnAbort(bool sourceFinished) = 0;
  virtual void OnMeasLoopEnd() = 0;
};

// Which inputs the board must deliver: channels in use and the trigger the module waits for.
struct ChannelUse {
  bool ac[4] = {};
  bool dc[4] = {};
  // Trigger kind of the board's run-time settings: 1 external, 2 and 5 manual, 3 amplitude, 4 tacho.
  int triggerKind = 0;
  bool triggerFlag = false;
  float triggerValue = 0.0f;
  int triggerChannel = 0;
  // Something of the measurement reads the tacho (HwModul::ReadsTacho); without a reader it is not decoded.
  bool tacho = true;
};

class ModulDevice {
 public:
  virtual ~ModulDevice() = default;

  virtual void SetHooks(ModulHooks* hooks) = 0;
  // Makes the board's signal source; false when there is none.
  virtual bool CreateSignalSource(BoardConfig* board) = 0;
  virtual bool IsNativeRate(int rate) = 0;
  virtual int GetMaxRate() = 0;
  virtual bool HasAcChannel(int channel) = 0;
  virtual bool HasBlockSinkFor(int channel) const = 0;
  virtual bool IsHardware() = 0;
  virtual bool IsSimulated() = 0;
  virtual bool IsSourceAtEnd() const = 0;

  // Settings of the next loop rounds.
  virtual void SetRate(int rate, bool bandUnset) = 0;
  // False when the source refuses the channels.
  virtual bool SetChannelUse(const ChannelUse& use) = 0;
  // From the loop's set-up hook of every cycle, before the first frame: whether the tacho is read now (the run
  // options may have changed since the channels were set).
  virtual void SetTachoRead(bool read) { (void)read; }
  virtual void SetInitialBlocks(std::uint32_t blocks) = 0;
  virtual void SetIcpSettleSeconds(std::uint32_t seconds) = 0;
  virtual std::uint32_t SecondsToBlocks(double seconds) const = 0;
  virtual void SetAutoRestart(bool on) = 0;
  virtual void SetStartTime(const FILETIME& time, LONG bias) = 0;

  // The loop: started on a thread of its own, joined, stopped (and joined).
  virtual bool StartLoop() = 0;
  virtual void WaitLoop() = 0;
  virtual void StopLoop() = 0;
  virtual void Terminate(bool graceful) = 0;
  virtual bool IsRunning() const = 0;
  virtual void RequestRestart() = 0;
  virtual bool IsRestartRequested() const = 0;
  virtual void ClearRestartRequests() = 0;

  // The decoded block of the current loop step (samples, trigger marks, speeds, DC values).
  virtual BoardBlockRecord* GetBlock() = 0;
  virtual void GetBlockStatus(ModulBlockStatus& status) const = 0;
  virtual double GetCurrentSpeed() const = 0;
  // The start of the source's stream and its sampling rate.
  // What a recording of the board needs of the device: the decoder that turns samples back into board codes
  // (null for a device without one), the tacho byte per sample of the current block and the head of the last
  // frame (null when none).
  virtual const FrameDecoder* GetDecoder() const { return nullptr; }
  virtual const BYTE* GetTachoBytes() const { return nullptr; }
  virtual const BYTE* GetLastHead() const { return nullptr; }
  // The description of the channels the source streams (their sensors); null when it has none.
  virtual const RecordingSetup* GetStreamDescription() const { return nullptr; }
  virtual FILETIME GetStreamStart() const = 0;
  virtual int GetStreamRate() const = 0;

  virtual void AddChannelSink(std::shared_ptr<FrameSink> sink) = 0;
  virtual void AddBlockSink(std::shared_ptr<FrameSink> sink) = 0;
  virtual void AddDcSink(std::shared_ptr<FrameSink> sink) = 0;
  virtual void SetDcChannelTarget(int channel, ExternalDcValue* value) = 0;
};
