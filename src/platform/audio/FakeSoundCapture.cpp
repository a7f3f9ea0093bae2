/*
 * Simulates a sound card with a predictable signal, its failures scripted through the owning
 * FakeAudioBackend. Open posts the open notice and AddBuffer queues the caller's buffers. After
 * Start the waiting thread does the capturing itself: WaitNotice calls Fill, which posts the data
 * notice that the base class then hands out, so this class needs no thread of its own. Reset gives
 * the unfilled buffers back and Close ends the notices.
 */
#include "platform/audio/FakeAudioBackend.h"

#include <atomic>

#include "platform/audio/QueuedCapture.h"
#include "platform/base/Clock.h"

namespace pm {

namespace {

// Fills each buffer after the time its samples last on the installed clock; sample f of
// channel c is the 24-bit code f x 4 + c.
class FakeSoundCapture : public QueuedCapture {
 public:
  explicit FakeSoundCapture(FakeAudioBackend& owner) : owner_(owner) {}

  int Open(const std::string& device, const CaptureFormat& format) override {
    owner_.lastCaptureDevice = device;
    owner_.lastCaptureFormat = format;
    if (owner_.failCaptureOpen != 0) return owner_.failCaptureOpen;
    format_ = format;
    Post(CaptureNotice::kOpen);
    return 0;
  }

  int AddBuffer(CaptureBuffer* buffer) override {
    // Calls count from 1, so a failAddBufferCall of 3 fails the third call and leaves that buffer
    // unqueued.
    if (++addCalls_ == owner_.failAddBufferCall) return owner_.failAddBufferCode;
    return QueuedCapture::AddBuffer(buffer);
  }

  int Start() override {
    started_ = true;
    return owner_.failStart;
  }

  int Reset() override {
    ++owner_.resets;
    // With failResets at 2, two calls return 11 and leave the buffers queued; the third one
    // succeeds.
    if (owner_.failResets > 0) {
      --owner_.failResets;
      return 11;
    }
    started_ = false;
    ReturnQueued();
    return 0;
  }

  int Close() override {
    ++owner_.closes;
    Post(CaptureNotice::kClose);
    return 0;
  }

  bool WaitNotice(CaptureNotice& notice) override {
    // One buffer at a time, as a device that captures in real time.
    if (started_ && Queued() > 0 && !HasNotices()) Fill();
    return QueuedCapture::WaitNotice(notice);
  }

  std::string ErrorText(int code) override { return "fake error " + std::to_string(code); }

 private:
  void Fill() {
    CaptureBuffer* b = TakeQueued();
    const std::uint32_t align = format_.BlockAlign();
    const std::size_t frames = b->data.size() / align;
    CurrentClock().SleepMs(static_cast<std::uint32_t>(frames * 1000 / format_.rate));
    for (std::size_t f = 0; f < frames; ++f, ++frame_)
      for (unsigned c = 0; c < format_.channels; ++c) {
        // frame_ runs on from buffer to buffer while f restarts at 0. Frame 5 of channel 1 gives
        // 21, stored low byte first as 21, 0, 0.
        const std::uint32_t code = static_cast<std::uint32_t>(frame_ * 4 + c) & 0xFFFFFF;
        std::uint8_t* p = b->data.data() + f * align + c * 3;
        p[0] = static_cast<std::uint8_t>(code);
        p[1] = static_cast<std::uint8_t>(code >> 8);
        p[2] = static_cast<std::uint8_t>(code >> 16);
      }
    b->recorded = static_cast<std::uint32_t>(frames * align);
    Post(CaptureNotice::kData, b);
  }

  FakeAudioBackend& owner_;
  CaptureFormat format_;
  std::atomic<bool> started_{false};
  int addCalls_ = 0;
  std::uint64_t frame_ = 0;
};

}  // namespace

std::unique_ptr<SoundCapture> FakeAudioBackend::CreateCapture() { return std::make_unique<FakeSoundCapture>(*this); }

}  // namespace pm
