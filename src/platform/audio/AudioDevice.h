#pragma once
// Sound input and output and the speakers' mute of the system, through one replaceable backend:
// ALSA by default, a fake device on the installed clock in tests.
//
// A sound buffer is a looping buffer of interleaved PCM that the device plays round and
// round while it plays; its play position follows what the device has consumed, and the
// writer keeps ahead of it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/SoundCapture.h"

namespace pm {

struct PcmFormat {
  std::uint16_t channels = 1;
  std::uint32_t rate = 0;
  std::uint16_t bitsPerSample = 16;

  std::uint32_t BlockAlign() const { return channels * (bitsPerSample / 8u); }
  std::uint32_t BytesPerSecond() const { return rate * BlockAlign(); }
};

// Why an audio call failed: the device's code and its text.
struct AudioFailure {
  int code = 0;
  std::string text;
};

class SoundBuffer {
 public:
  virtual ~SoundBuffer() = default;
  virtual std::uint32_t Size() const = 0;
  // Starts (or goes on) playing round the buffer from the play position.
  virtual bool Play() = 0;
  virtual void Stop() = 0;
  virtual bool SetPlayPosition(std::uint32_t offset) = 0;
  // False when the device cannot tell it.
  virtual bool GetPlayPosition(std::uint32_t& offset) = 0;
  // Copies bytes at the offset, wrapping at the end; false beyond the buffer's size.
  virtual bool Write(std::uint32_t offset, const void* bytes, std::uint32_t count) = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Connects to the output device (false: failure, the device cannot be reached).
  virtual bool OpenOutput(AudioFailure& failure) = 0;
  // A stopped buffer of the format; null with the failure.
  virtual std::unique_ptr<SoundBuffer> CreateSoundBuffer(const PcmFormat& format, std::uint32_t bytes,
                                                         AudioFailure& failure) = 0;
  // The speakers' mute (the master playback switch off); false when the mixer fails.
  virtual bool GetSpeakerMute(bool& muted) = 0;
  virtual bool SetSpeakerMute(bool muted) = 0;
  // A closed sound-card input.
  virtual std::unique_ptr<SoundCapture> CreateCapture() = 0;
};

// The ALSA backend: output on "default", the mute on the default card's "Master".
AudioBackend& AlsaAudioBackend();
// Installs a backend (nullptr = ALSA) and returns the previous one (never null).
AudioBackend* SetAudioBackend(AudioBackend* backend);
AudioBackend& CurrentAudioBackend();

}  // namespace pm
