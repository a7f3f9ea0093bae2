/*
 * Joins two bases: KT9Device runs the board loop, and ModulDevice is the interface through which a
 * module controls it. Most short overrides pass a call on to the device base, while block data is
 * read straight from the conditioner. The thread, the hooks and the requested rate are the only
 * state added here. Hooks should be set before StartLoop, because events without them are lost.
 */
#pragma once
// The board device loop under a module: the device's hooks go to the module, and the module's requests to
// the device, its signal source and its block conditioner.

#include <memory>

#include "boards/KT9Device.h"
#include "engine/ModulDevice.h"

class CWinThread;
class EngineModul;
struct ProcessorSetupContext;

class BoardModulDevice : public KT9Device, public ModulDevice {
 public:
  BoardModulDevice() = default;
  ~BoardModulDevice() override;

  // A borrowed pointer that is never deleted here; it must stay valid while the loop can raise
  // events.
  void SetHooks(ModulHooks* hooks) override { hooks_ = hooks; }
  bool CreateSignalSource(BoardConfig* board) override;
  bool IsNativeRate(int rate) override;
  int GetMaxRate() override;
  bool HasAcChannel(int channel) override;
  bool HasBlockSinkFor(int channel) const override;
  bool IsHardware() override;
  bool IsSimulated() override;
  bool IsSourceAtEnd() const override;

  void SetRate(int rate, bool bandUnset) override;
  bool SetChannelUse(const ChannelUse& use) override;
  void SetTachoRead(bool read) override;
  // The base name in the call is needed: without it the override would call itself without end.
  // The same holds for the other forwards to a method of the same name.
  void SetInitialBlocks(std::uint32_t blocks) override { KT9Device::SetInitialBlocks(blocks); }
  void SetIcpSettleSeconds(std::uint32_t seconds) override { KT9Device::SetIcpSettleSeconds(seconds); }
  std::uint32_t SecondsToBlocks(double seconds) const override { return KT9Device::SecondsToBlocks(seconds); }
  void SetAutoRestart(bool on) override { autoRestart = on ? 1 : 0; }
  void SetStartTime(const FILETIME& time, LONG bias) override;

  bool StartLoop() override;
  void WaitLoop() override;
  void StopLoop() override;
  void Terminate(bool graceful) override { KT9Device::Terminate(graceful); }
  bool IsRunning() const override { return KT9Device::IsRunning(); }
  void RequestRestart() override { KT9Device::RequestRestart(); }
  bool IsRestartRequested() const override { return secondRestartRequest_ != 0; }
  void ClearRestartRequests() override;

  // Gives the conditioner's own view for writing, not a copy, so changes are seen by later readers
  // of the block.
  BoardBlockRecord* GetBlock() override { return &GetConditioner().GetView(); }
  void GetBlockStatus(ModulBlockStatus& status) const override;
  double GetCurrentSpeed() const override;
  const RecordingSetup* GetStreamDescription() const override;
  const FrameDecoder* GetDecoder() const override { return &conditioner_.GetDecoder(); }
  const BYTE* GetTachoBytes() const override { return GetBlockView().tachoBytes; }
  const BYTE* GetLastHead() const override { return conditioner_.GetLastHead(); }
  FILETIME GetStreamStart() const override;
  int GetStreamRate() const override;

  // The caller's share of the sink is moved on to the device base.
  void AddChannelSink(std::shared_ptr<FrameSink> sink) override { KT9Device::AddChannelSink(std::move(sink)); }
  void AddBlockSink(std::shared_ptr<FrameSink> sink) override { KT9Device::AddBlockSink(std::move(sink)); }
  void AddDcSink(std::shared_ptr<FrameSink> sink) override { KT9Device::AddDcSink(std::move(sink)); }
  void SetDcChannelTarget(int channel, ExternalDcValue* value) override {
    KT9Device::SetDcChannelTarget(channel, value);
  }

  // The loop's hooks, handed to the module.
  void OnSetup() override;
  void OnAbort(bool sourceFinished) override;
  void OnFinished() override;
  void OnInitBlock() override;
  void OnStreamInfo() override;
  void OnMeasLoopEnd() override;

 private:
  // Null until the module registers; each event checks it.
  ModulHooks* hooks_ = nullptr;
  // Set by StartLoop and cleared by StopLoop; used to wait for the thread's end.
  CWinThread* loop_ = nullptr;
  // Waits here between SetRate and SetChannelUse.
  int rate_ = 0;
};

// The module of a real board: a HwModul over the board's device loop.
std::unique_ptr<EngineModul> MakeHwModul(const ProcessorSetupContext& context);
