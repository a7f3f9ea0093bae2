/*
 * Plays without a thread or a device: a buffer notes when it started, and its position is worked
 * out from the clock whenever it is asked for. The backend's public fields choose the failures and
 * record the calls. Buffers keep a reference to their backend and read its failure flags at each
 * call, so it must outlive them.
 */
#include "platform/audio/FakeAudioBackend.h"

#include <algorithm>

#include "platform/base/Clock.h"

namespace pm {

namespace {

class FakeSoundBuffer : public SoundBuffer {
 public:
  FakeSoundBuffer(FakeAudioBackend& owner, const PcmFormat& format, std::uint32_t bytes)
      : owner_(owner), format_(format), data_(bytes, 0) {}

  std::uint32_t Size() const override { return static_cast<std::uint32_t>(data_.size()); }

  bool Play() override {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second Play must not stamp the time again, or the position would jump back to where
    // playing began.
    if (!playing_) {
      playing_ = true;
      startMs_ = SteadyMs();
    }
    return true;
  }

  void Stop() override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taken before the flag falls, because Position() gives the old stored offset once playing_ is
    // false.
    position_ = Position();
    playing_ = false;
  }

  bool SetPlayPosition(std::uint32_t offset) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (offset >= data_.size()) return false;
    position_ = offset;
    // Time before the move must not count towards the new offset.
    startMs_ = SteadyMs();
    return true;
  }

  bool GetPlayPosition(std::uint32_t& offset) override {
    if (owner_.failPosition) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    offset = Position();
    return true;
  }

  bool Write(std::uint32_t offset, const void* bytes, std::uint32_t count) override {
    if (owner_.failWrite || offset >= data_.size() || count > data_.size()) return false;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    const std::uint32_t first = std::min<std::uint32_t>(count, Size() - offset);
    std::copy(p, p + first, data_.begin() + offset);
    std::copy(p + first, p + count, data_.begin());
    return true;
  }

  // The vector keeps its size from construction on, so a pointer to it holds for the buffer's
  // life.
  std::vector<std::uint8_t>& Data() { return data_; }

 private:
  // The bytes the elapsed time is worth, whole frames, round the buffer.
  std::uint32_t Position() const {
    if (!playing_) return position_;
    const std::uint64_t elapsed = SteadyMs() - startMs_;
    // At 44100 Hz stereo, 16 bits, 15 ms is 2646 bytes, cut to 2644 for whole 4-byte frames; from
    // offset 0 in a ring of 1000 bytes that gives 644.
    std::uint64_t bytes = elapsed * format_.BytesPerSecond() / 1000;
    bytes -= bytes % format_.BlockAlign();
    return static_cast<std::uint32_t>((position_ + bytes) % data_.size());
  }

  FakeAudioBackend& owner_;
  PcmFormat format_;
  std::vector<std::uint8_t> data_;
  std::mutex mutex_;
  bool playing_ = false;
  std::uint32_t position_ = 0;
  std::uint64_t startMs_ = 0;
};

}  // namespace

bool FakeAudioBackend::OpenOutput(AudioFailure& failure) {
  // Counted before the failure test, so refused opens are in the number as well.
  ++opens;
  if (failOpen == 0) return true;
  failure.code = failOpen;
  failure.text = "no output device";
  return false;
}

std::unique_ptr<SoundBuffer> FakeAudioBackend::CreateSoundBuffer(const PcmFormat& format, std::uint32_t bytes,
                                                                 AudioFailure& failure) {
  // Position() takes remainders by the size and the frame size, so a buffer with either at 0 is
  // refused.
  if (failCreate != 0 || bytes == 0 || format.BlockAlign() == 0) {
    failure.code = failCreate;
    failure.text = "cannot create the buffer";
    return nullptr;
  }
  auto buffer = std::make_unique<FakeSoundBuffer>(*this, format, bytes);
  lastFormat = format;
  lastSize = bytes;
  lastData = &buffer->Data();
  ++buffersMade;
  return buffer;
}

bool FakeAudioBackend::GetSpeakerMute(bool& value) {
  // On failure the caller's value is left as it was.
  if (failMixer) return false;
  value = muted;
  return true;
}

bool FakeAudioBackend::SetSpeakerMute(bool value) {
  if (failMixer) return false;
  muted = value;
  return true;
}

}  // namespace pm
