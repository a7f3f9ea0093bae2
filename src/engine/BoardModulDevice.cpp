/*
 * Connects a module to a board's measurement loop. Requests from the module go to the device base,
 * the signal source or the block conditioner, and the loop's events go back through the hooks.
 * SetRate must come before SetChannelUse, which passes the stored rate on to the source. Queries
 * answer with a neutral value while there is no source, and events are dropped while no hooks are
 * set.
 */
#include "engine/BoardModulDevice.h"

#include "boards/BoardStatus.h"
#include "boards/Instrument.h"
#include "boards/SignalSource.h"
#include "datamodel/records/MeasHeader.h"
#include "engine/HwModul.h"
#include "engine/ProcessorModul.h"
#include "platform/base/CWinThread.h"

BoardModulDevice::~BoardModulDevice() {
  // The loop calls the hooks; it must have ended before the module that receives them goes.
  StopLoop();
}

bool BoardModulDevice::CreateSignalSource(BoardConfig* board) {
  // The measurement thread selects the multiplexer position before it starts the boards there; the loop
  // does not select it a second time.
  return KT9Device::CreateSignalSource(board, false);
}

bool BoardModulDevice::IsNativeRate(int rate) { return source_ != nullptr && source_->IsNativeRate(rate); }

int BoardModulDevice::GetMaxRate() { return source_ != nullptr ? source_->GetMaxRate() : 0; }

bool BoardModulDevice::HasAcChannel(int channel) { return source_ != nullptr && source_->HasAcChannel(channel); }

bool BoardModulDevice::HasBlockSinkFor(int channel) const {
  return conditioner_.GetDecoder().HasBlockSinkFor(channel);
}

bool BoardModulDevice::IsHardware() { return source_ != nullptr && source_->IsHardware(); }

// A missing source counts as simulated, so IsHardware and IsSimulated never both answer false for
// want of a source.
bool BoardModulDevice::IsSimulated() { return source_ == nullptr || source_->IsSimulated(); }

bool BoardModulDevice::IsSourceAtEnd() const { return status_ != nullptr && status_->IsDataFinished(); }

void BoardModulDevice::SetRate(int rate, bool bandUnset) {
  (void)bandUnset;
  // Stored only; the source gets the rate with the next SetChannelUse.
  rate_ = rate;
}

bool BoardModulDevice::SetChannelUse(const ChannelUse& use) {
  // Starts from default settings so that nothing of the previous use remains. Kinds 2 and 5 both
  // become manual; a kind outside 1 to 5 leaves the four flags false.
  settings.trigger = BoardTriggerSettings();
  settings.trigger.tachoInput = use.triggerKind == 1;
  settings.trigger.speedPulse = use.triggerKind == 4;
  settings.trigger.manual = use.triggerKind == 2 || use.triggerKind == 5;
  settings.trigger.acLevel = use.triggerKind == 3;
  settings.trigger.channel = use.triggerChannel;
  settings.trigger.level = use.triggerValue;
  // The skip alone: the set-up keeps the speed meter, which a reader that comes between two cycles finds ready.
  GetConditioner().SetTachoSkipped(!use.tacho);
  // The trigger settings and the tacho skip are already stored when a missing source makes this
  // fail.
  if (source_ == nullptr) {
    return false;
  }
  ChannelSetup channels;
  channels.sampleRate = rate_;
  for (int i = 0; i < 4; ++i) {
    channels.acOn[i] = use.ac[i] ? 1 : 0;
    channels.dcOn[i] = use.dc[i] ? 1 : 0;
  }
  // The tacho where the source has one: a replayed record or a WAV file without a tacho still serves its
  // AC and DC channels.
  channels.tachoOn = source_->HasTacho(0) ? 1 : 0;
  return source_->SetChannels(channels);
}

void BoardModulDevice::SetTachoRead(bool read) { GetConditioner().SetTachoSkipped(!read); }

void BoardModulDevice::SetStartTime(const FILETIME& time, LONG bias) {
  KT9Device::SetStartTime(FileTimeToU64(time), static_cast<std::uint32_t>(bias));
}

bool BoardModulDevice::StartLoop() {
  // A null thread means the loop did not start; WaitLoop then returns at once.
  loop_ = StartMeasLoop();
  return loop_ != nullptr;
}

void BoardModulDevice::WaitLoop() {
  if (loop_ != nullptr) {
    // Blocks without a time limit until the loop thread's handle is signalled.
    WaitForSingleObject(*loop_, INFINITE);
  }
}

void BoardModulDevice::StopLoop() {
  // Stop the loop first, then forget its thread: the pointer is used only for waiting and is not
  // deleted here.
  StopMeasLoop();
  loop_ = nullptr;
}

void BoardModulDevice::ClearRestartRequests() {
  // Both requests are cleared together; IsRestartRequested looks at the second one alone.
  restartRequest_ = 0;
  secondRestartRequest_ = 0;
}

void BoardModulDevice::GetBlockStatus(ModulBlockStatus& status) const {
  const BoardBlockView& view = GetBlockView();
  for (int c = 0; c < kModulChannels; ++c) {
    // Two causes share one flag: an AC overload and clipped samples both show as an overload of
    // the channel.
    status.overload[c] = (view.acOverload[c] != 0 || view.clipped[c] != 0) ? 1 : 0;
    status.channelFault[c] = view.icpError[c];
    status.dcFault[c] = view.dcOverload[c];
  }
}

double BoardModulDevice::GetCurrentSpeed() const {
  const BoardBlockView& view = GetBlockView();
  // The speed is the last sample of the current block, so a block without values or samples reads
  // as 0.
  if (view.values == nullptr || view.sampleCount <= 0) {
    return 0.0;
  }
  return view.values[view.sampleCount - 1];
}

const RecordingSetup* BoardModulDevice::GetStreamDescription() const {
  // Hands out the address of the source's header without a copy, so callers must not keep it
  // beyond the source.
  return source_ != nullptr ? &source_->GetHeader() : nullptr;
}

FILETIME BoardModulDevice::GetStreamStart() const { return U64ToFileTime(KT9Device::GetStreamStart()); }

int BoardModulDevice::GetStreamRate() const {
  return source_ != nullptr ? source_->GetHeader().GetSampleRate() : 0;
}

void BoardModulDevice::OnSetup() {
  // The module may not have set its hooks yet, or may have cleared them; the event is then
  // dropped.
  if (hooks_ != nullptr) {
    hooks_->OnSetup();
  }
}

void BoardModulDevice::OnAbort(bool sourceFinished) {
  if (hooks_ != nullptr) {
    hooks_->OnAbort(sourceFinished);
  }
}

void BoardModulDevice::OnFinished() {
  if (hooks_ != nullptr) {
    hooks_->OnFinished();
  }
}

void BoardModulDevice::OnInitBlock() {
  if (hooks_ != nullptr) {
    hooks_->OnInitBlock();
  }
}

void BoardModulDevice::OnStreamInfo() {
  if (hooks_ != nullptr) {
    hooks_->OnStreamInfo();
  }
}

void BoardModulDevice::OnMeasLoopEnd() {
  if (hooks_ != nullptr) {
    hooks_->OnMeasLoopEnd();
  }
}

std::unique_ptr<EngineModul> MakeHwModul(const ProcessorSetupContext& context) {
  // The module takes ownership of the new device.
  return std::make_unique<HwModul>(context, std::make_unique<BoardModulDevice>());
}
