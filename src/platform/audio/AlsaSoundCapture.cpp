// Sound-card input over ALSA: S24_3LE, interleaved; a reader thread fills the queued
// buffers in turn and posts each one.

#include <alsa/asoundlib.h>

#include <atomic>
#include <thread>

#include "platform/audio/AlsaSoundCapture.h"
#include "platform/audio/QueuedCapture.h"

namespace pm {

namespace {

constexpr unsigned kLatencyUs = 100000;

// Open sets up the PCM, Start runs the reader thread, and Reset joins it and returns the buffers
// still queued. Close and the destructor go through Reset, so the handle is not closed under a
// running reader.
class AlsaSoundCapture : public QueuedCapture {
 public:
  ~AlsaSoundCapture() override {
    Reset();
    if (pcm_ != nullptr) snd_pcm_close(pcm_);
  }

  int Open(const std::string& device, const CaptureFormat& format) override {
    // The PCM is set to three-byte samples, so no other width fits.
    if (format.bitsPerSample != 24 || format.channels == 0) return -EINVAL;
    int result = snd_pcm_open(&pcm_, device.c_str(), SND_PCM_STREAM_CAPTURE, 0);
    if (result < 0) {
      // A null handle marks the input as closed; Start, Close and the destructor test it.
      pcm_ = nullptr;
      return result;
    }
    result = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S24_3LE, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                                format.rate, 1, kLatencyUs);
    if (result < 0) {
      snd_pcm_close(pcm_);
      pcm_ = nullptr;
      return result;
    }
    format_ = format;
    Post(CaptureNotice::kOpen);
    return 0;
  }

  int Start() override {
    if (pcm_ == nullptr) return -EBADFD;
    if (reader_.joinable()) return 0;
    stop_ = false;
    const int result = snd_pcm_prepare(pcm_);
    if (result < 0) return result;
    reader_ = std::thread([this] { Read(); });
    return 0;
  }

  int Reset() override {
    if (reader_.joinable()) {
      // The flag goes up before Wake, so that a reader woken from its wait finds it set. The drop
      // stops the device a read may be waiting on, and the queue is returned only once the reader
      // is gone.
      stop_ = true;
      Wake();
      if (pcm_ != nullptr) snd_pcm_drop(pcm_);
      reader_.join();
    }
    ReturnQueued();
    return 0;
  }

  int Close() override {
    if (pcm_ == nullptr) return -EBADFD;
    Reset();
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
    Post(CaptureNotice::kClose);
    return 0;
  }

  std::string ErrorText(int code) override { return snd_strerror(code); }

 private:
  void Read() {
    const std::uint32_t align = format_.BlockAlign();
    while (!stop_) {
      CaptureBuffer* b = WaitQueued([this] { return stop_.load(); });
      if (b == nullptr) return;
      // Only whole frames are read: with 6-byte frames a buffer of 1000 bytes takes 166, and
      // recorded becomes 996.
      const snd_pcm_uframes_t frames = b->data.size() / align;
      snd_pcm_uframes_t done = 0;
      while (done < frames && !stop_) {
        const snd_pcm_sframes_t got = snd_pcm_readi(pcm_, b->data.data() + done * align, frames - done);
        if (got < 0) {
          // After a recovered overrun the loop goes on filling the same buffer behind the frames
          // it already has.
          if (stop_ || snd_pcm_recover(pcm_, static_cast<int>(got), 1) < 0) break;
          continue;
        }
        done += static_cast<snd_pcm_uframes_t>(got);
      }
      b->recorded = static_cast<std::uint32_t>(done * align);
      // A buffer cut short by a stop or a failure is posted too, with recorded giving the bytes
      // that count.
      Post(CaptureNotice::kData, b);
      if (done < frames && !stop_) return;  // the device failed
    }
  }

  snd_pcm_t* pcm_ = nullptr;
  CaptureFormat format_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
};

}  // namespace

std::unique_ptr<SoundCapture> CreateAlsaSoundCapture() { return std::make_unique<AlsaSoundCapture>(); }

}  // namespace pm
