#pragma once
// Sound-card input as a queue of caller's buffers: the caller opens the device with a
// format, queues buffers, starts; every filled buffer comes back as a data notice, in
// order, to the thread that waits for notices (the reading thread), framed by an open
// and a close notice. Reset stops capturing and gives every queued buffer back (as data
// notices, partly filled or empty); Close then posts the close notice.
//
// Calls answer 0 or a device code whose text ErrorText gives.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pm {

struct CaptureFormat {
  std::uint16_t channels = 1;
  std::uint32_t rate = 65536;
  std::uint16_t bitsPerSample = 24;  // little-endian, packed
  std::uint32_t channelMask = 0x1;   // front left 0x1, right 0x2, back left 0x10, right 0x20

  std::uint32_t BlockAlign() const { return channels * (bitsPerSample / 8u); }
  std::uint32_t BytesPerSecond() const { return rate * BlockAlign(); }
};

struct CaptureBuffer {
  std::vector<std::uint8_t> data;
  std::uint32_t recorded = 0;  // bytes filled when it came back
};

struct CaptureNotice {
  enum Kind { kOpen, kData, kClose };
  Kind kind = kOpen;
  CaptureBuffer* buffer = nullptr;  // data notices
};

class SoundCapture {
 public:
  virtual ~SoundCapture() = default;
  // "default", "plughw:n", "null", ...: the open notice follows.
  virtual int Open(const std::string& device, const CaptureFormat& format) = 0;
  virtual int AddBuffer(CaptureBuffer* buffer) = 0;
  virtual int Start() = 0;
  virtual int Reset() = 0;
  // The close notice follows.
  virtual int Close() = 0;
  // Waits for the next notice; false when the device can send none any more.
  virtual bool WaitNotice(CaptureNotice& notice) = 0;
  virtual std::string ErrorText(int code) = 0;
  // How many buffers are queued.
  virtual std::size_t Queued() = 0;
};

// The device name of a device number: -1 "default", n "plughw:n".
std::string CaptureDeviceName(int number);

}  // namespace pm
