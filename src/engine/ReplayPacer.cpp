/*
 * Holds a replay to its own speed, either by sleeping out each block's period or by letting a
 * sound output set the pace. Start fixes the period and audio rate, and each Step then waits,
 * picks the channel to play and feeds the output. Failures of the output are logged and pacing
 * falls back to sleeping. Start must come first, since Step and Wait return at once while the
 * pacer is inactive.
 */
#include "engine/ReplayPacer.h"

#include <algorithm>
#include <cmath>

#include "analysis/filters/BoardBlockRecord.h"
#include "boards/AudioOutput.h"
#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "boards/Wav24Reader.h"
#include "core/log/Logger.h"
#include "engine/single/SingleSource.h"
#include "platform/base/WinTime.h"

namespace {

constexpr DWORD kSleepStepMs = 10;

// The replayed source's first correction factor, which divides the audio rate; 1 where the source has none
// or it is no usable divisor.
double AudioRateFactor(const BoardConfig& board) {
  double factor = 1.0;
  if (board.sourceKind == kSourceRecord && board.record != nullptr) factor = board.record->GetReplaySetup().factorA;
  if (board.sourceKind == kSourceWav && board.wav != nullptr) factor = board.wav->GetSetup().factorA;
  return UsableFactor(factor);
}

}  // namespace

void TickSpan::Log(const wchar_t* name) const { MainLog.WriteLog(0, L"%s = %.2fms", name, Milliseconds()); }

ReplayPacer::ReplayPacer() = default;

ReplayPacer::~ReplayPacer() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  DropOutput();
}

void ReplayPacer::Start(BoardConfig& board, const BoardBlockRecord* block, int blockLength, int sampleRate,
                        bool active) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // The old output plays from the previous record's channel arrays, so it goes before block_ is
  // replaced.
  DropOutput();
  board_ = &board;
  player_ = board.sourceKind == kSourceRecord ? board.GetRecord() : nullptr;
  block_ = block;
  blockLength_ = blockLength;
  audioFailed_ = false;
  lastTick_ = GetTickCount();
  paused_ = false;
  // Rejected before the division below, which needs a positive sample rate.
  if (active && (sampleRate <= 0 || blockLength <= 0)) {
    MainLog.WriteLog(0, L"ReplayPacer: %d samples per block at %d Hz cannot be paced", blockLength, sampleRate);
    active = false;
  }
  // 4096 samples at 51200 Hz last 80 ms, or 800000 units; at speed 10 they come to 80000 units, 8
  // ms.
  periodUnits_ = active ? static_cast<std::int64_t>(static_cast<double>(blockLength) * 1e7 / sampleRate / speed_) : 0;
  carryUnits_ = 0;
  period_ = static_cast<DWORD>(periodUnits_ / 10000);
  audioRate_ = active ? static_cast<int>(static_cast<std::uint32_t>(sampleRate / AudioRateFactor(board))) : 0;
  active_ = active;
}

void ReplayPacer::SetSpeed(double factor) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  speed_ = std::isfinite(factor) && factor > 0.0 ? factor : 1.0;
}

void ReplayPacer::WaitForBlock() {
  DWORD now = GetTickCount();
  if (audio_) {
    audio_->WaitForRoom();
    now = GetTickCount();
  } else {
    // The remainder is carried on so that rounding does not add up: a period of 83333 units waits
    // 8, 8, 8 and then 9 ms.
    carryUnits_ += periodUnits_;
    const DWORD period = static_cast<DWORD>(carryUnits_ / 10000);
    carryUnits_ %= 10000;
    // Steps of at most 10 ms; the last one only the rest of the period.
    while (static_cast<DWORD>(now - lastTick_) < period) {
      Sleep(std::min(kSleepStepMs, period - static_cast<DWORD>(now - lastTick_)));
      now = GetTickCount();
    }
  }
  lastTick_ = now;
}

void ReplayPacer::Wait() {
  if (!active_) return;
  WaitForBlock();
}

void ReplayPacer::Step() {
  if (!active_) return;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  WaitForBlock();
  // While paused, an active pacer still waits out each block; only the opening of an output is
  // held off.
  if (!paused_ && !audioFailed_) ChooseOutput();
  if (audio_) {
    AudioError error;
    if (!audio_->Feed(error)) {
      MainLog.WriteLog(0, L"ReplayPacer: audio output dropped (%s, 0x%x)", AudioError::GetKindText(error.GetKind()),
                       error.GetCode());
      // Unlike a failed Play, this leaves audioFailed_ clear, so the next Step may open an output
      // again.
      DropOutput();
    }
  }
}

void ReplayPacer::ChooseOutput() {
  if (player_ != nullptr) {
    const RecordPreviewItem* item = player_->GetCurrentPreviewItem();
    // An output already playing goes on with its channel when the current item is missing or not
    // AC.
    if (item == nullptr || item->kind != RecordPreviewItem::kAc) return;
    const int wanted = item->channel;
    if (!audio_ || audioChannel_ != wanted) OpenOutput(wanted);
  } else if (!audio_) {
    OpenOutput(0);
  }
}

void ReplayPacer::OpenOutput(int channel) {
  DropOutput();
  if (block_ == nullptr || channel < 0 || channel >= kBoardAcChannels || block_->channels[channel] == nullptr) return;
  const AcSensor* sensor = board_->GetAcSensor(channel);
  // A sensitivity of 100 gives a gain of 0.1; a channel without a sensor plays at gain 1.
  const double gain = sensor != nullptr ? sensor->sensitivity / 1000.0 : 1.0;
  auto output = std::make_unique<AudioOutput>();
  AudioError error;
  if (!output->Play(audioRate_, speed_, blockLength_, block_->channels[channel], gain, nullptr, 0.0, true, error)) {
    MainLog.WriteLog(0, L"ReplayPacer: no audio for channel %d (%s, 0x%x); paced by sleeping", channel,
                     AudioError::GetKindText(error.GetKind()), error.GetCode());
    audioFailed_ = true;
    return;
  }
  audio_ = std::move(output);
  audioChannel_ = channel;
}

// Does no locking itself, so callers hold lock_. It may be called with no output present.
void ReplayPacer::DropOutput() {
  if (audio_) {
    audio_->StopBuffer();
    audio_->Close();
  }
  audio_.reset();
  audioChannel_ = -1;
}

void ReplayPacer::Pause() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  DropOutput();
  paused_ = true;
}

// Opens nothing itself: the output comes back at the next Step.
void ReplayPacer::Resume() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  paused_ = false;
}

// Leaves paused_ as it is, so unless the pacer is paused a later Step can open the output again.
void ReplayPacer::StopAudio() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  DropOutput();
}

bool ReplayPacer::HasAudio() const {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return audio_ != nullptr;
}

int ReplayPacer::GetAudioChannel() const {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return audioChannel_;
}
