/*
 * Measures the block peaks of one board's AC channels and keeps a sound output fed from the same
 * samples. The page's calls only record wishes (channel list, speed factor, close and stop flags),
 * and OnFinished, run for each block on the loop thread, turns them into a released or rebuilt
 * output, feeds it and then refreshes the values. Init has to succeed before Start, because it
 * makes the signal source and selects its channels. OnSetup fills in scales and units, which
 * Rebuild needs for playing. OnMeasLoopEnd releases the output and wakes the waiter that tells the
 * page.
 */
#include "engine/single/MeasEngineStethoscope.h"

#include <algorithm>

#include "analysis/averaging/WidebandStats.h"
#include "boards/AudioOutput.h"
#include "boards/Instrument.h"
#include "boards/SignalSource.h"
#include "core/log/Logger.h"
#include "datamodel/units/Unit.h"
#include "engine/ReplayPacer.h"
#include "engine/single/SingleSource.h"
#include "engine/single/StethoscopeChannel.h"
#include "settings/InstrumentGlobals.h"
#include "texts/UnitTexts.h"

namespace {

// The clamp keeps the result usable as a divisor and as a bound for the four-element arrays.
// Global channel 5 on a board with 4 channels becomes 5 % 4 = 1.
int AcPerBoard() { return std::clamp(static_cast<int>(GetInstrument().acPerBoard), 1, 4); }

}  // namespace

MeasEngineStethoscope::MeasEngineStethoscope(int mode) : mode_(mode) {}

// The loop goes first because its hooks use the members; only then can Release run here without
// competing with the loop thread.
MeasEngineStethoscope::~MeasEngineStethoscope() {
  StopMeasLoop();
  waiter_.Cancel();
  Release();
}

bool MeasEngineStethoscope::Init(const std::vector<BYTE>& channels, std::vector<CString>& errors) {
  // A new source must not be made under a running loop.
  StopMeasLoop();
  // Taken only after the loop was stopped: the hooks need this lock from the loop thread, and a
  // recursive mutex lets in only its own thread again.
  std::lock_guard<std::recursive_mutex> lock(lock_);
  Release();
  channels_ = channels;
  speedFactor_ = 1.0;
  changed_ = true;
  closeRequested_ = false;
  for (int c = 0; c < kChannels; ++c) {
    current_[static_cast<std::size_t>(c)].Reset();
    hold_[static_cast<std::size_t>(c)].Reset();
  }
  ultrasound_ = UltrasoundValues();
  noSoundOutput_ = false;
  if (!CreateSignalSource(GetInstrument().GetBoard(0), true)) {
    errors.push_back(CString(kDeviceInitError));
    return false;
  }
  simulated_ = GetSource()->IsSimulated();
  // The ultrasound branch below takes the first entry, so an empty list has to be refused here.
  if (channels_.empty()) {
    errors.push_back(SignalSourceErrorText());
    return false;
  }
  bool ac[kChannels] = {};
  if (IsUltrasound()) {
    ultrasoundChannel_ = channels_.front() % AcPerBoard();
    ac[ultrasoundChannel_] = true;
  } else {
    // Stethoscope mode measures each channel the source has, not just the chosen ones. Values
    // exist for all of them, and a new choice needs only a Rebuild, no new source.
    for (int c = 0; c < AcPerBoard(); ++c) ac[c] = GetSource()->HasAcChannel(c);
  }
  if (!SetSourceChannels(*GetSource(), IsUltrasound() ? kUltrasoundRate : kSingleRate, ac, IsUltrasound())) {
    errors.push_back(SignalSourceErrorText());
    return false;
  }
  return true;
}

// The old loop is ended before the waiter is armed; otherwise its end signal could be taken for
// the end of the new loop. The notification is copied under the lock, so one set later counts from
// the next Start. The delay of 0 tells the page as soon as the loop has ended.
bool MeasEngineStethoscope::Start() {
  stopped_ = false;
  StopMeasLoop();
  std::function<void()> notify;
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    notify = notify_;
  }
  return waiter_.StartWithLoop(0, std::move(notify), [this] { return StartMeasLoop() != nullptr; });
}

void MeasEngineStethoscope::Stop() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // The loop stops the sound at its next block.
  stopped_ = true;
  // Readers see zeros at once, and UpdateChannelValues writes zeros too should another block still
  // arrive. Overload and ICP flags stay as they were.
  Terminate(false);
  for (int c = 0; c < kChannels; ++c) {
    current_[static_cast<std::size_t>(c)].value = 0.0;
    hold_[static_cast<std::size_t>(c)].value = 0.0;
  }
}

void MeasEngineStethoscope::SetChannels(const std::vector<BYTE>& channels) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // An unchanged list must not set the flag, since a rebuild interrupts the sound that is playing.
  if (channels == channels_) return;
  channels_ = channels;
  changed_ = true;
}

void MeasEngineStethoscope::SetAudioSettings(double speedFactor) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  if (speedFactor == speedFactor_) return;
  speedFactor_ = speedFactor;
  changed_ = true;
}

int MeasEngineStethoscope::GetAudioState() const { return simulated_ ? -1 : audioState_.load(); }

void MeasEngineStethoscope::GetChannelValues(ValueWithText* current, ValueWithText* hold, int count) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // A count above 4 is cut, and the caller's further entries stay untouched. Either array may be
  // null when only the other is wanted.
  for (int c = 0; c < std::min(count, kChannels); ++c) {
    if (current != nullptr) current[c] = current_[static_cast<std::size_t>(c)];
    if (hold != nullptr) hold[c] = hold_[static_cast<std::size_t>(c)];
  }
}

void MeasEngineStethoscope::GetUltrasoundValues(UltrasoundValues& out) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  out = ultrasound_;
}

void MeasEngineStethoscope::Close() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  if (IsAlive()) {
    closeRequested_ = true;
    return;
  }
  Release();
  // Drops a pending rebuild, which would otherwise bring the sound back. OnSetup sets the flag
  // again for the next run.
  changed_ = false;
}

void MeasEngineStethoscope::SetLoopEndNotify(std::function<void()> notify) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  notify_ = std::move(notify);
}

// Leaves the ultrasound chain alone, so the band is still measured after the sound was closed.
// Call it on the loop thread or when no loop runs.
void MeasEngineStethoscope::Release() {
  if (audio_) {
    audio_->StopBuffer();
    audio_->Close();
    audio_.reset();
  }
  pacer_.reset();
  audioState_ = -1;
}

// The output becomes audio_ only once it plays, so a failed attempt leaves audio_ as it was. A
// connect failure counts as a machine without sound; other kinds are kept for GetAudioErrorKind.
bool MeasEngineStethoscope::PlaySeries(int rate, int n, const double* first, double firstScale,
                                       const double* second, double secondScale) {
  if (first == nullptr) return false;
  auto output = std::make_unique<AudioOutput>();
  AudioError error;
  if (!output->Play(rate, speedFactor_, n, first, firstScale, second, secondScale, simulated_, error)) {
    if (error.GetKind() == AudioError::kConnect) {
      noSoundOutput_ = true;
    } else {
      audioErrorKind_ = error.GetKind();
    }
    return false;
  }
  audio_ = std::move(output);
  audioState_ = audio_->GetState();
  return true;
}

void MeasEngineStethoscope::Rebuild() {
  Release();
  std::vector<int> list;
  for (BYTE c : channels_) list.push_back(c % AcPerBoard());
  // With no channel chosen, everything stays released: neither sound nor pacer runs.
  if (list.empty()) return;
  const BoardBlockView& view = GetBlockView();
  const int n = view.sampleCount;
  const RecordingSetup& stream = GetSource()->GetHeader();
  const int streamRate = stream.GetSampleRate();
  const int rate = static_cast<int>(streamRate / UsableFactor(stream.factorB));
  bool playing = false;
  if (IsUltrasound()) {
    ultrasoundChannel_ = list.front();
    chain_ = std::make_unique<StethoscopeChannel>(n, rate);
    chain_->input = view.channels[ultrasoundChannel_];
    double factor = 1.0;
    const AcSensor* sensor = GetBoard()->GetAcSensor(ultrasoundChannel_);
    // The factor converts the sensor's unit to the default unit of AcSensor. It is set to 1 again
    // when there is no sensor or no conversion, which gives a scale of 0.001.
    if (sensor == nullptr || !m7100::GetUnitFactor(sensor->unit, AcSensor().unit, factor)) factor = 1.0;
    ultrasound_.scale = 0.001 * factor;
    // The chain's output has fewer samples per second than its input, so the play rate is divided
    // by the same decimation.
    playing = PlaySeries(rate / chain_->decimation, n, chain_->GetOutput(),
                         current_[static_cast<std::size_t>(ultrasoundChannel_)].scale, nullptr, 0.0);
  } else {
    const int a = list.front();
    // At most two channels are played; further ones in the list are ignored. -1 means a single
    // channel, passed on as a null second series.
    const int b = list.size() > 1 ? list[1] : -1;
    playing = PlaySeries(rate, n, view.channels[a], current_[static_cast<std::size_t>(a)].scale,
                         b >= 0 ? view.channels[b] : nullptr, b >= 0 ? current_[static_cast<std::size_t>(b)].scale : 0.0);
  }
  if (!playing) {
    MainLog.WriteLog(0, L"MeasEngineStethoscope: no sound output");
    if (IsRealTimeReplay(simulated_, GetInstrumentGlobals())) {
      pacer_ = std::make_unique<ReplayPacer>();
      pacer_->SetSpeed(speedFactor_);
      pacer_->Start(*GetBoard(), &view, n, streamRate, true);
    }
  }
}

void MeasEngineStethoscope::OnSetup() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // Makes the first block build the output, when the scales set below are already in place.
  changed_ = true;
  SetInitialBlocks(0);
  SetIcpSettleSeconds(1);
  for (int c = 0; c < AcPerBoard(); ++c) {
    const AcSensor* sensor = GetBoard()->GetAcSensor(c);
    if (sensor == nullptr) continue;
    for (ValueWithText* record : {&current_[static_cast<std::size_t>(c)], &hold_[static_cast<std::size_t>(c)]}) {
      // A sensitivity of 50 gives a scale of 0.05. Without a sensor the channel keeps its previous
      // scale and text.
      record->scale = sensor->sensitivity / 1000.0;
      FormatUnitTo(record->text, &sensor->unit);
    }
  }
}

void MeasEngineStethoscope::OnFinished() {
  // Only this thread makes, feeds and releases the output: waiting outside the lock is safe.
  if (!stopped_ && audio_) audio_->WaitForRoom();
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // A close is handled before a change and clears it, so the same block cannot rebuild what was
    // just released. A stop likewise wins over a rebuild.
    if (closeRequested_) {
      Release();
      closeRequested_ = false;
      changed_ = false;
    }
    if (stopped_) {
      Release();
    } else if (changed_) {
      Rebuild();
      changed_ = false;
    }
  }
  if (audio_) {
    AudioError error;
    if (!audio_->Feed(error)) {
      MainLog.WriteLog(0, L"MeasEngineStethoscope: sound output dropped (%s, 0x%x)",
                       AudioError::GetKindText(error.GetKind()), error.GetCode());
      // A failure reported without a kind is stored as kPlay, so that it does not read as "none".
      // After the release the measurement goes on silently until a changed setting causes a
      // rebuild.
      audioErrorKind_ = error.GetKind() != AudioError::kNone ? error.GetKind() : AudioError::kPlay;
      Release();
    } else {
      audioState_ = audio_->GetState();
    }
  } else if (pacer_) {
    pacer_->Step();
  }
  std::lock_guard<std::recursive_mutex> lock(lock_);
  const BoardBlockView& view = GetBlockView();
  if (IsUltrasound() && chain_) {
    chain_->input = view.channels[ultrasoundChannel_];
    chain_->ProcessBlock(ultrasound_);
    ultrasound_.overload = view.acOverload[static_cast<std::size_t>(ultrasoundChannel_)];
    ultrasound_.icpError = view.icpError[static_cast<std::size_t>(ultrasoundChannel_)];
  }
  UpdateChannelValues();
}

// The caller holds the lock. Block peaks 2, 5, 3 leave a current value of 3 and a hold of 5. Only
// the value is held: the hold's overload and ICP flags follow the latest block. A channel without
// samples counts as 0.
void MeasEngineStethoscope::UpdateChannelValues() {
  const BoardBlockView& view = GetBlockView();
  for (int c = 0; c < AcPerBoard(); ++c) {
    ValueWithText& current = current_[static_cast<std::size_t>(c)];
    ValueWithText& hold = hold_[static_cast<std::size_t>(c)];
    if (stopped_) {
      current.value = 0.0;
      hold.value = 0.0;
      continue;
    }
    const double* samples = view.channels[c];
    const double v = samples != nullptr && view.sampleCount > 0
                         ? MaxAbsInRange(samples, 0, view.sampleCount - 1, view.sampleCount, 0.0)
                         : 0.0;
    current.value = v;
    hold.value = std::max(hold.value, v);
    current.overload = hold.overload = view.acOverload[static_cast<std::size_t>(c)];
    current.icpError = hold.icpError = view.icpError[static_cast<std::size_t>(c)];
  }
}

void MeasEngineStethoscope::OnMeasLoopEnd() {
  {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    Release();
    closeRequested_ = false;
    changed_ = false;
  }
  // Signalled after the lock is released and the output is gone, since the page may be told
  // immediately and may call back into the engine.
  waiter_.SignalLoopEnd();
}
