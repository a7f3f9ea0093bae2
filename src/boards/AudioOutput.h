#pragma once
// Plays one or two measured signal series on the sound output while they are measured
// or replayed: 16-bit PCM into a looping sound buffer, resampled by powers of two when a
// replayed rate lies outside 1000..200 000 Hz, scaled by the global volume step and
// clipped. The fill level is kept between a start threshold and an overflow limit; live
// playback restarts from a new pre-buffer when it leaves them.
//
// One thread uses an output; the sample buffer and the stage arrays are sized in Play,
// so Feed allocates nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/filters/Downsampler.h"
#include "analysis/filters/Upsampler.h"
#include "analysis/pulses/PeakEnvelope.h"
#include "boards/AudioError.h"

namespace pm {
class SoundBuffer;
}

// One signal series of an output and its optional stages.
struct AudioChannel {
  int count = 0;                     // input samples per block
  const double* samples = nullptr;   // the caller's array, refilled before every Feed
  double scale = 1.0;
  double gain = 0.0;                 // scale x full scale per 13.5 x volume gain
  const double* output = nullptr;    // what is played: the input or the last stage's output
  int outputCount = 0;
  std::unique_ptr<PeakEnvelope> envelope;
  std::vector<double> envelopeOut;
  std::unique_ptr<Downsampler> decimator;
  std::unique_ptr<Upsampler> interpolator;
  std::vector<double> stageOut;
};

class AudioOutput {
 public:
  // A value of 13.5 after scaling reaches full scale.
  static constexpr double kFullScaleGain = 32767.0 / 13.5;
  static constexpr int kPlaying = -1;

  AudioOutput();
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Starts pre-buffering (the buffer stays silent until enough is written). False with
  // the error set and everything closed.
  bool Play(int inputRate, double speedFactor, int samplesPerBlock, const double* first, double firstScale,
            const double* second, double secondScale, bool replayMode, AudioError& error);
  // Converts and writes the block now in the channels' arrays. False without a buffer
  // or after an error (then closed).
  bool Feed(AudioError& error);
  // Replay only, while playing: waits (5 ms steps, at most 100) until the fill is no
  // longer above the start threshold.
  void WaitForRoom();
  void StopBuffer();
  void Close();
  // Without a buffer, or when its position is unknown: fill 0 and both flags.
  void GetPlayState(std::int32_t& fill, bool& underflow, bool& overflow);
  // -1 playing, 0..100 pre-buffering progress in percent.
  int GetState() const { return state_; }
  void SetStop(bool stop) { stop_ = stop; }

  std::uint32_t GetOutputRate() const { return outputRate_; }
  std::uint32_t GetBlockBytes() const { return blockBytes_; }
  std::uint32_t GetStartThreshold() const { return threshold_; }
  std::uint32_t GetPreBufferTarget() const { return target_; }
  std::uint32_t GetOverflowLimit() const { return overflowLimit_; }
  std::uint32_t GetBufferSize() const { return bufferSize_; }
  const std::vector<AudioChannel>& GetChannels() const { return channels_; }

 private:
  bool AddChannel(int samplesPerBlock, const double* samples, double scale);
  bool MakeStages(int halvings, AudioError& error);
  bool Convert();
  void UpdatePlayState();
  bool Fail(AudioError& error, int kind, int code, const std::string& text);

  bool replay_ = false;
  int inputRate_ = 0;
  double speedFactor_ = 1.0;
  std::vector<AudioChannel> channels_;
  std::unique_ptr<pm::SoundBuffer> buffer_;
  std::vector<std::int16_t> block_;
  std::uint32_t writePosition_ = 0;
  int state_ = kPlaying;
  std::uint32_t outputRate_ = 0;
  std::uint32_t blockBytes_ = 0;
  std::uint32_t threshold_ = 0;
  std::uint32_t target_ = 0;
  std::uint32_t overflowLimit_ = 0;
  std::uint32_t bufferSize_ = 0;
  bool stop_ = false;
};

// Deletes every channel of an output's list and empties it (the storage stays).
void FreeWaveBlocks(std::vector<AudioChannel>& list);

// The speakers' mute of the system mixer.
bool GetSpeakerMuteState(bool& muted);  // leaves it when the mixer fails
bool IsSpeakerMuted();                  // false when the mixer fails
bool SetSpeakerMute(bool muted);
