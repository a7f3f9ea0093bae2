#pragma once
// A sound device for tests: buffers play at their rate on the installed clock (the play
// position moves by the bytes the elapsed time is worth), the mute is a flag, and each
// call can be made to fail.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace pm {

class FakeAudioBackend : public AudioBackend {
 public:
  bool OpenOutput(AudioFailure& failure) override;
  std::unique_ptr<SoundBuffer> CreateSoundBuffer(const PcmFormat& format, std::uint32_t bytes,
                                                 AudioFailure& failure) override;
  bool GetSpeakerMute(bool& muted) override;
  bool SetSpeakerMute(bool muted) override;
  // Buffers come back filled after their time on the installed clock.
  std::unique_ptr<SoundCapture> CreateCapture() override;

  // Failures to give, with this code (0: none).
  int failOpen = 0;
  int failCreate = 0;
  bool failMixer = false;
  bool failPosition = false;
  bool failWrite = false;
  bool muted = false;
  // Output opens asked for and buffers made (any thread may read them).
  std::atomic<int> opens{0};
  std::atomic<int> buffersMade{0};
  // What the last buffer was made with, and its bytes.
  PcmFormat lastFormat;
  std::uint32_t lastSize = 0;
  std::vector<std::uint8_t>* lastData = nullptr;  // valid while that buffer lives

  // Capture: failures (0 none), the AddBuffer call (from 1) that fails, what it saw.
  int failCaptureOpen = 0;
  int failStart = 0;
  int failAddBufferCall = 0;
  int failAddBufferCode = 0;
  int failResets = 0;  // resets that fail before one works
  int resets = 0;
  int closes = 0;
  std::string lastCaptureDevice;
  CaptureFormat lastCaptureFormat;
};

}  // namespace pm
