// The ALSA backend. A sound buffer is our own ring; while it plays, a feeder thread
// hands the ring's bytes from the play position to the "default" PCM in periods and
// moves the play position by what the device took, so positions, fill and the writer's
// rules work as on a device that plays a looping buffer itself.

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AlsaSoundCapture.h"
#include "platform/audio/AudioDevice.h"

namespace pm {

namespace {

// The latency asked of the device, 50 ms. The play position counts bytes handed over, so it can
// run ahead of what is heard by about this much.
constexpr unsigned kLatencyUs = 50000;

void Fail(AudioFailure& failure, int code) {
  failure.code = code;
  failure.text = snd_strerror(code);
}

// Owns the PCM handle and the ring. control_ puts Play and Stop in turn, data_lock_ guards the
// ring's bytes between Write and the feeder, and the atomics pass the stop request and the
// position. The feeder has pcm_ to itself while it runs: Play prepares it before the thread starts
// and Stop drops it after the join.
class AlsaSoundBuffer : public SoundBuffer {
 public:
  AlsaSoundBuffer(snd_pcm_t* pcm, const PcmFormat& format, std::uint32_t bytes)
      : pcm_(pcm), format_(format), data_(bytes, 0) {}

  ~AlsaSoundBuffer() override {
    // The feeder must be joined before the handle closes, since it writes to it; destroying a
    // joinable thread would also end the program.
    Stop();
    snd_pcm_close(pcm_);
  }

  std::uint32_t Size() const override { return static_cast<std::uint32_t>(data_.size()); }

  bool Play() override {
    std::lock_guard<std::mutex> lock(control_);
    if (feeder_.joinable()) return true;
    stop_ = false;
    // The drop in Stop leaves the PCM unable to take data until it is prepared again.
    snd_pcm_prepare(pcm_);
    feeder_ = std::thread([this] { Feed(); });
    return true;
  }

  void Stop() override {
    std::lock_guard<std::mutex> lock(control_);
    if (!feeder_.joinable()) return;
    stop_ = true;
    // Feed looks at stop_ once a period, so the join waits for a write in progress. The drop then
    // discards what the device still has queued.
    feeder_.join();
    snd_pcm_drop(pcm_);
  }

  bool SetPlayPosition(std::uint32_t offset) override {
    if (offset >= data_.size()) return false;
    // Rounded down to a whole frame, so that channels and sample bytes stay in step: with 4-byte
    // frames offset 10 becomes 8.
    position_ = offset - offset % format_.BlockAlign();
    return true;
  }

  bool GetPlayPosition(std::uint32_t& offset) override {
    offset = position_;
    return true;
  }

  bool Write(std::uint32_t offset, const void* bytes, std::uint32_t count) override {
    if (offset >= data_.size() || count > data_.size()) return false;
    std::lock_guard<std::mutex> lock(data_lock_);
    // In a ring of 1000 bytes, 300 bytes at offset 900 go as 100 to the end and 200 to the start.
    const std::uint32_t first = std::min<std::uint32_t>(count, Size() - offset);
    std::memcpy(data_.data() + offset, bytes, first);
    std::memcpy(data_.data(), static_cast<const std::uint8_t*>(bytes) + first, count - first);
    return true;
  }

 private:
  void Feed() {
    const std::uint32_t align = format_.BlockAlign();
    // About 10 ms of whole frames: 22050 Hz mono at 16 bits is 44100 bytes a second, 441 for the
    // period, cut to 440.
    std::vector<std::uint8_t> period(static_cast<std::size_t>(format_.BytesPerSecond() / 100 / align * align));
    // A rate below 100 Hz leaves no whole frame, and the loop would spin writing nothing.
    if (period.empty()) return;
    while (!stop_) {
      const std::uint32_t start = position_;
      {
        // Held for the copy only, so that Write does not wait for the device.
        std::lock_guard<std::mutex> lock(data_lock_);
        for (std::size_t i = 0; i < period.size(); ++i) period[i] = data_[(start + i) % data_.size()];
      }
      // The PCM was opened in blocking mode, so this call paces the loop.
      const snd_pcm_sframes_t frames = snd_pcm_writei(pcm_, period.data(), period.size() / align);
      if (frames < 0) {
        // After an underrun or a suspend that could be recovered the same period is sent again, as
        // the position has not moved; another error ends the feeder.
        if (snd_pcm_recover(pcm_, static_cast<int>(frames), 1) < 0) return;
        continue;
      }
      // A short write moves the position only by the frames taken, and the next period starts
      // there.
      position_ = static_cast<std::uint32_t>((start + static_cast<std::uint64_t>(frames) * align) % data_.size());
    }
  }

  snd_pcm_t* pcm_;
  PcmFormat format_;
  std::vector<std::uint8_t> data_;
  std::mutex data_lock_;
  std::mutex control_;
  std::thread feeder_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint32_t> position_{0};
};

// The "Master" playback switch of the default card.
class MasterSwitch {
 public:
  MasterSwitch() {
    if (snd_mixer_open(&mixer_, 0) < 0) return;
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_name(id, "Master");
    if (snd_mixer_attach(mixer_, "default") < 0 || snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer_) < 0)
      return;
    element_ = snd_mixer_find_selem(mixer_, id);
    // An element without a switch counts as none, so callers need just the one null test.
    if (element_ != nullptr && !snd_mixer_selem_has_playback_switch(element_)) element_ = nullptr;
  }
  ~MasterSwitch() {
    if (mixer_ != nullptr) snd_mixer_close(mixer_);
  }
  snd_mixer_elem_t* Element() const { return element_; }

 private:
  snd_mixer_t* mixer_ = nullptr;
  snd_mixer_elem_t* element_ = nullptr;
};

class AlsaBackend : public AudioBackend {
 public:
  bool OpenOutput(AudioFailure& failure) override {
    snd_pcm_t* pcm = nullptr;
    const int result = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (result < 0) {
      Fail(failure, result);
      return false;
    }
    // The open is only a test of the device; CreateSoundBuffer opens a handle of its own for each
    // buffer.
    snd_pcm_close(pcm);
    return true;
  }

  std::unique_ptr<SoundBuffer> CreateSoundBuffer(const PcmFormat& format, std::uint32_t bytes,
                                                 AudioFailure& failure) override {
    // The PCM is set up for 16-bit samples only, and the feeder divides by the ring's size and the
    // frame size, so neither may be 0.
    if (format.bitsPerSample != 16 || bytes == 0 || format.BlockAlign() == 0) {
      Fail(failure, -EINVAL);
      return nullptr;
    }
    snd_pcm_t* pcm = nullptr;
    int result = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (result >= 0) {
      result = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                                  format.rate, 1, kLatencyUs);
      // No buffer exists yet to own the handle, so it is closed here.
      if (result < 0) snd_pcm_close(pcm);
    }
    if (result < 0) {
      Fail(failure, result);
      return nullptr;
    }
    return std::make_unique<AlsaSoundBuffer>(pcm, format, bytes);
  }

  bool GetSpeakerMute(bool& muted) override {
    MasterSwitch master;
    int on = 1;
    if (master.Element() == nullptr ||
        snd_mixer_selem_get_playback_switch(master.Element(), SND_MIXER_SCHN_FRONT_LEFT, &on) < 0)
      return false;
    // The switch is 1 when sound is on, the opposite of mute. Only the front left channel is read,
    // while SetSpeakerMute sets all channels.
    muted = on == 0;
    return true;
  }

  bool SetSpeakerMute(bool muted) override {
    MasterSwitch master;
    return master.Element() != nullptr && snd_mixer_selem_set_playback_switch_all(master.Element(), muted ? 0 : 1) >= 0;
  }

  std::unique_ptr<SoundCapture> CreateCapture() override { return CreateAlsaSoundCapture(); }
};

}  // namespace

AudioBackend& AlsaAudioBackend() {
  static AlsaBackend backend;
  return backend;
}

}  // namespace pm
