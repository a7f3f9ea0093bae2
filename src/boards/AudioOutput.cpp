/*
 * Feeds blocks of samples to a looping sound buffer. Play sets up the channels, output rate,
 * resampling stages and byte limits; each Feed then converts a block to interleaved 16-bit
 * samples, lets UpdatePlayState start or restart playback from the fill level, and writes the
 * block. The fill is the distance from the device's play position to writePosition_. Volume and
 * clip flag are shared with the rest of the program through AudioLevel.
 */
#include "boards/AudioOutput.h"

#include <algorithm>
#include <cmath>

#include "analysis/fft/PowerOfTwo.h"
#include "boards/AudioLevel.h"
#include "core/log/Logger.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/Clock.h"

namespace {

constexpr double kMaxOutputRate = 200000.0;
constexpr double kMinOutputRate = 1000.0;
constexpr std::int16_t kMaxSample = 32767;
constexpr int kRoomPolls = 100;
constexpr std::uint32_t kRoomPollMs = 5;

}  // namespace

AudioOutput::AudioOutput() { AudioLevel::Get().SetClipped(false); }

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::AddChannel(int samplesPerBlock, const double* samples, double scale) {
  // A null series is skipped, so either one may be left out; Play fails for lack of data only when
  // both are null.
  if (samples == nullptr) return false;
  AudioChannel& channel = channels_.emplace_back();
  channel.count = samplesPerBlock;
  channel.samples = samples;
  channel.scale = scale;
  // Without a stage the caller's array is played directly; MakeStages redirects this to stageOut.
  channel.output = samples;
  channel.outputCount = samplesPerBlock;
  return true;
}

bool AudioOutput::Fail(AudioError& error, int kind, int code, const std::string& text) {
  error.Set(kind, code, text);
  Close();
  return false;
}

bool AudioOutput::Play(int inputRate, double speedFactor, int samplesPerBlock, const double* first,
                       double firstScale, const double* second, double secondScale, bool replayMode,
                       AudioError& error) {
  AudioLevel::Get().SetClipped(false);
  // Also empties the channel list, without which a second Play would add its series to the old
  // ones.
  Close();
  error.Clear();
  inputRate_ = inputRate;
  speedFactor_ = speedFactor;
  replay_ = replayMode;
  AddChannel(samplesPerBlock, first, firstScale);
  AddChannel(samplesPerBlock, second, secondScale);
  if (channels_.empty()) return Fail(error, AudioError::kInvalidData, 0, std::string());
  // A rate of 0 or below (or none at all) would double without end.
  if (inputRate <= 0 || samplesPerBlock <= 0) return Fail(error, AudioError::kUnsupportedSpeed, 0, std::string());

  // A replay of 48000 Hz at factor 8 gives 384000, halved once to 192000 (halvings 1). At factor
  // 0.01 it gives 480, doubled twice to 1920 (halvings -2).
  double rate = inputRate * (replayMode && speedFactor > 0.0 ? speedFactor : 1.0);
  int halvings = 0;
  for (; rate > kMaxOutputRate; ++halvings) rate /= 2.0;
  for (; rate < kMinOutputRate; --halvings) rate *= 2.0;
  outputRate_ = static_cast<std::uint32_t>(rate);
  if (replayMode && !MakeStages(halvings, error)) return false;

  pm::AudioFailure failure;
  pm::AudioBackend& device = pm::CurrentAudioBackend();
  if (!device.OpenOutput(failure)) return Fail(error, AudioError::kConnect, failure.code, failure.text);
  pm::PcmFormat format;
  format.channels = static_cast<std::uint16_t>(channels_.size());
  format.rate = outputRate_;
  format.bitsPerSample = 16;
  const std::uint32_t perSecond = format.BytesPerSecond();
  blockBytes_ = static_cast<std::uint32_t>(channels_[0].outputCount) * format.BlockAlign();
  // The threshold is an eighth of a second, but at least two blocks. Two channels at 48000 Hz take
  // 192000 bytes per second; with 4800-sample blocks of 19200 bytes the threshold is 38400, the
  // target 230400, the overflow limit 422400 and the buffer 4224000.
  threshold_ = std::max(perSecond / 8, 2 * blockBytes_);
  target_ = perSecond + threshold_;
  overflowLimit_ = 2 * perSecond + threshold_;
  bufferSize_ = 10 * overflowLimit_;
  buffer_ = device.CreateSoundBuffer(format, bufferSize_, failure);
  if (!buffer_) return Fail(error, AudioError::kCreateBuffer, failure.code, failure.text);

  block_.assign(blockBytes_ / sizeof(std::int16_t), 0);
  MainLog.WriteLog(0, L"AUDIO BLOCK DATALEN = %d; BLOCK BUF LEN = %d; SAMPLES PER SECOND = %d; BLOCK TIME = %fms; BUF = %d",
                   channels_[0].outputCount, blockBytes_, outputRate_,
                   channels_[0].outputCount * 1000.0 / outputRate_, bufferSize_);
  stop_ = false;
  buffer_->Stop();
  state_ = 0;
  writePosition_ = 0;
  buffer_->SetPlayPosition(0);
  return true;
}

bool AudioOutput::MakeStages(int halvings, AudioError& error) {
  for (AudioChannel& channel : channels_) {
    int count = 0;
    if (halvings > 0) {
      if (!DivideByPowerOfTwo(channel.count, halvings, count))
        return Fail(error, AudioError::kUnsupportedSpeed, 0, std::string());
      // The envelope runs at the input rate, ahead of the decimator, so that short peaks are
      // handled before samples are dropped.
      channel.envelope = std::make_unique<PeakEnvelope>();
      channel.envelope->Init(inputRate_);
      channel.envelopeOut.assign(static_cast<std::size_t>(channel.count), 0.0);
      channel.decimator = std::make_unique<Downsampler>();
      channel.decimator->Init(halvings);
    } else if (halvings < 0) {
      if (!MultiplyByPowerOfTwo(channel.count, -halvings, count))
        return Fail(error, AudioError::kUnsupportedSpeed, 0, std::string());
      channel.interpolator = std::make_unique<Upsampler>();
      channel.interpolator->Init(-halvings);
    } else {
      continue;
    }
    channel.stageOut.assign(static_cast<std::size_t>(count), 0.0);
    // A raw pointer into stageOut, which must therefore not be resized while the channel is in
    // use.
    channel.output = channel.stageOut.data();
    channel.outputCount = count;
  }
  return true;
}

bool AudioOutput::Convert() {
  for (AudioChannel& channel : channels_) {
    const double* in = channel.samples;
    if (channel.envelope) {
      // Copied first because the envelope works in place and the caller's samples must stay
      // unchanged.
      std::copy(in, in + channel.count, channel.envelopeOut.begin());
      channel.envelope->ProcessInPlace(channel.envelopeOut.data(), channel.count);
      in = channel.envelopeOut.data();
    }
    if (channel.decimator) channel.decimator->Process(in, channel.count, channel.stageOut.data(), channel.outputCount);
    if (channel.interpolator)
      channel.interpolator->Process(in, channel.count, channel.stageOut.data(), channel.outputCount);
  }
  // Read once per block, so one block has one volume. With scale 1 and step 0 a value of 13.5
  // becomes 32767; at step 1 it would be 45873.8 and is clipped.
  const double volume = AudioLevel::GainOfStep(AudioLevel::Get().GetVolume());
  for (AudioChannel& channel : channels_) channel.gain = channel.scale * kFullScaleGain * volume;
  bool clipped = false;
  const std::size_t width = channels_.size();
  for (std::size_t c = 0; c < width; ++c) {
    const AudioChannel& channel = channels_[c];
    for (int i = 0; i < channel.outputCount; ++i) {
      const double value = channel.output[i] * channel.gain;
      std::int16_t sample = 0;
      if (value > kMaxSample) {
        sample = kMaxSample;
        clipped = true;
      } else if (value < -kMaxSample) {
        // The range is symmetric: -32768 is not used.
        sample = -kMaxSample;
        clipped = true;
      } else if (!std::isnan(value)) {  // NaN passes both tests: silence
        sample = static_cast<std::int16_t>(value);
      }
      // Interleaved: with two channels, sample i of the second lands at 2 * i + 1.
      block_[static_cast<std::size_t>(i) * width + c] = sample;
    }
  }
  AudioLevel::Get().SetClipped(clipped);
  return clipped;
}

void AudioOutput::UpdatePlayState() {
  std::int32_t fill = 0;
  bool underflow = false;
  bool overflow = false;
  GetPlayState(fill, underflow, overflow);
  if (state_ == kPlaying) {
    // Live playback that ran too empty or too full starts over with both positions at 0. Feed then
    // writes the current block there, as the first of the new pre-buffer.
    if (!replay_ && (underflow || overflow)) {
      buffer_->Stop();
      buffer_->SetPlayPosition(0);
      writePosition_ = 0;
      state_ = 0;
    }
    return;
  }
  // A replay starts as soon as the fill passes the threshold, without the extra second that live
  // playback collects.
  if (replay_) {
    if (fill > static_cast<std::int32_t>(threshold_)) {
      buffer_->Play();
      state_ = kPlaying;
    }
    return;
  }
  if (fill < static_cast<std::int32_t>(target_)) {
    // Counts the block Feed is about to write: a fill of 96000 plus 19200 against a target of
    // 230400 gives 50.
    const std::int64_t percent = (static_cast<std::int64_t>(fill) + blockBytes_) * 100 / target_;
    state_ = static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100));
  } else {
    buffer_->Play();
    state_ = kPlaying;
  }
}

bool AudioOutput::Feed(AudioError& error) {
  if (!buffer_) return false;
  // While stopped, blocks are dropped unconverted and this still counts as success.
  if (stop_) return true;
  Convert();
  UpdatePlayState();
  if (!stop_) {
    if (!buffer_->Write(writePosition_, block_.data(), blockBytes_)) return Fail(error, AudioError::kPlay, 0, "write");
    writePosition_ = (writePosition_ + blockBytes_) % bufferSize_;
  }
  return true;
}

void AudioOutput::WaitForRoom() {
  // Only a replay can be held back; live data keeps coming at its own pace. The poll limit bounds
  // the sleeps to about half a second, and an unreadable position gives fill 0, which ends the
  // wait at once.
  if (!replay_ || state_ != kPlaying) return;
  for (int i = 0; i < kRoomPolls && !stop_; ++i) {
    std::int32_t fill = 0;
    bool underflow = false;
    bool overflow = false;
    GetPlayState(fill, underflow, overflow);
    if (fill <= static_cast<std::int32_t>(threshold_)) return;
    pm::CurrentClock().SleepMs(kRoomPollMs);
  }
}

void AudioOutput::StopBuffer() {
  if (buffer_) buffer_->Stop();
}

void AudioOutput::Close() {
  if (buffer_) buffer_->Stop();
  buffer_.reset();
  block_.clear();
  block_.shrink_to_fit();
  state_ = kPlaying;
  AudioLevel::Get().SetClipped(false);
  FreeWaveBlocks(channels_);
}

void FreeWaveBlocks(std::vector<AudioChannel>& list) { list.clear(); }

void AudioOutput::GetPlayState(std::int32_t& fill, bool& underflow, bool& overflow) {
  std::uint32_t play = 0;
  if (!buffer_ || !buffer_->GetPlayPosition(play)) {
    fill = 0;
    underflow = overflow = true;
    return;
  }
  // With a size of 4224000, write at 1000 and play at 4223000 give -4222000, wrapped to 2000. A
  // play position that has overtaken the write position by a little looks like a nearly full
  // buffer, so it is told as overflow, not underflow.
  std::int64_t f = static_cast<std::int64_t>(writePosition_) - play;
  if (f < 0) f += bufferSize_;
  fill = static_cast<std::int32_t>(f);
  overflow = fill > static_cast<std::int32_t>(overflowLimit_);
  underflow = fill < static_cast<std::int32_t>(threshold_);
}

bool GetSpeakerMuteState(bool& muted) {
  bool value = false;
  if (!pm::CurrentAudioBackend().GetSpeakerMute(value)) return false;
  muted = value;
  return true;
}

bool IsSpeakerMuted() {
  bool muted = false;
  return GetSpeakerMuteState(muted) && muted;
}

bool SetSpeakerMute(bool muted) { return pm::CurrentAudioBackend().SetSpeakerMute(muted); }
