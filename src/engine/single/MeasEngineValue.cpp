/*
 * Watches one AC channel and reduces each block to its largest absolute sample. OnFinished passes
 * that peak to three records under the lock: the last block, the reading since the last GetResult,
 * and the hold. Init picks the board and channel and clears the records, Start runs the loop, and
 * OnSetup gives the records their scale and unit. When the loop ends, the waiter is signalled and
 * tells the page after its delay.
 */
#include "engine/single/MeasEngineValue.h"

#include <algorithm>

#include "analysis/averaging/WidebandStats.h"
#include "boards/Instrument.h"
#include "boards/SignalSource.h"
#include "engine/ReplayPacer.h"
#include "engine/single/SingleSource.h"
#include "settings/InstrumentGlobals.h"
#include "texts/UnitTexts.h"

MeasEngineValue::MeasEngineValue() : pacer_(std::make_unique<ReplayPacer>()) {}

MeasEngineValue::~MeasEngineValue() {
  // The hooks use this object's members: the loop ends before they go, and the waiter with no call.
  StopMeasLoop();
  waiter_.Cancel();
}

bool MeasEngineValue::Init(int channelNumber, std::vector<CString>& errors) {
  // Done before locking, because the hooks take the same lock while the loop is ending.
  StopMeasLoop();
  std::lock_guard<std::recursive_mutex> lock(lock_);
  current_.Reset();
  block_.Reset();
  hold_.Reset();
  BoardConfig* board = BoardOfChannel(channelNumber);
  if (board == nullptr || !CreateSignalSource(board, true)) {
    errors.push_back(CString(kDeviceInitError));
    return false;
  }
  channel_ = channelNumber % BoardConfig::kChannels;
  bool ac[BoardConfig::kChannels] = {};
  ac[channel_] = true;
  if (!SetSourceChannels(*GetSource(), kSingleRate, ac)) {
    errors.push_back(SignalSourceErrorText());
    return false;
  }
  return true;
}

// The records are not cleared here, so the hold goes on from an earlier run unless Init is called.
// The previous loop must be over before the waiter is armed, or its end would count for the new
// one.
bool MeasEngineValue::Start() {
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    stop_ = false;
  }
  StopMeasLoop();
  std::function<void()> notify;
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    notify = notify_;
  }
  return waiter_.StartWithLoop(kNotifyDelayMs, std::move(notify), [this] { return StartMeasLoop() != nullptr; });
}

void MeasEngineValue::Stop() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  stop_ = true;
  Terminate(false);
  // The hold is left out on purpose of reading the peak after the stop.
  block_.value = 0.0;
  current_.value = 0.0;
}

bool MeasEngineValue::IsStopRequested() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return stop_;
}

void MeasEngineValue::GetResult(ValueWithText& out) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  out = current_;
  // With block peaks 2, 5, 3 a read gives 5 and restarts at 3. If the next block peaks at 1, the
  // next read still gives 3, and the one after starts from 1.
  current_.value = block_.value;
}

void MeasEngineValue::GetLastResult(ValueWithText& out) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  out = hold_;
}

void MeasEngineValue::SetLoopEndNotify(std::function<void()> notify) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  notify_ = std::move(notify);
}

void MeasEngineValue::OnSetup() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  SetInitialBlocks(0);
  SetIcpSettleSeconds(1);
  const BoardBlockView& view = GetBlockView();
  pacer_->Start(*GetBoard(), &view, view.sampleCount, GetSource()->GetHeader().GetSampleRate(),
                IsRealTimeReplay(GetSource()->IsSimulated(), GetInstrumentGlobals()));
  if (const AcSensor* sensor = GetBoard()->GetAcSensor(channel_)) {
    block_.scale = sensor->sensitivity / 1000.0;
    FormatUnitTo(block_.text, &sensor->unit);
  }
  // The reading and the hold show the channel's unit; the hold keeps its value over loop rounds.
  for (ValueWithText* record : {&current_, &hold_}) {
    record->scale = block_.scale;
    record->text = block_.text;
  }
}

void MeasEngineValue::OnFinished() {
  // Stepped outside the lock, so that time spent on pacing does not hold up the page's getters.
  pacer_->Step();
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // A block that arrives after Stop must not bring values back; the hold stays unchanged.
  if (stop_) {
    current_.value = 0.0;
    block_.value = 0.0;
    return;
  }
  const BoardBlockView& view = GetBlockView();
  const double* samples = view.channels[channel_];
  const double v = samples != nullptr && view.sampleCount > 0
                       ? MaxAbsInRange(samples, 0, view.sampleCount - 1, view.sampleCount, 0.0)
                       : 0.0;
  block_.value = v;
  current_.value = std::max(current_.value, v);
  block_.overload = current_.overload = view.acOverload[static_cast<std::size_t>(channel_)];
  block_.icpError = current_.icpError = view.icpError[static_cast<std::size_t>(channel_)];
  hold_.value = std::max(hold_.value, v);
  // In the hold the flags are sticky: one overloaded block marks it until Init resets it, while
  // the current reading shows only the latest block's flags.
  hold_.overload |= block_.overload;
  hold_.icpError |= block_.icpError;
}

void MeasEngineValue::OnMeasLoopEnd() {
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    pacer_->StopAudio();
  }
  // Signalled last and outside the lock, once the pacer's audio has been stopped; the waiter's
  // delay starts here.
  waiter_.SignalLoopEnd();
}
