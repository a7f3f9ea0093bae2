#pragma once
// The sound-card board: up to four AC channels captured at 65 536 Hz with 24-bit
// samples; every captured buffer is repacked into one board frame (groups first, head
// last, tacho bytes 0, no overload bits, DC 0), so that everything behind the source
// handles the sound card like a board. No DC and no tacho inputs.
//
// Everything happens on the reading thread: opening, the notices of the device, the
// repacking and the stop (reset, then close).

#include <memory>

#include "boards/SignalSource.h"
#include "platform/audio/SoundCapture.h"

class SignalSourceMic : public SignalSource {
 public:
  static constexpr std::int32_t kRate = 0x10000;

  SignalSourceMic();
  ~SignalSourceMic() override;

  bool IsSimulated() override { return false; }
  CString GetName() override { return CString(L"SOUND CARD"); }
  bool HasAcChannel(int /*channel*/) override { return true; }
  bool HasDcChannel(int /*channel*/) override { return false; }
  bool HasTacho(int /*index*/) override { return false; }
  bool IsRateSupported(std::int32_t rate) override;
  bool IsNativeRate(std::int32_t rate) override { return rate == kRate; }
  std::int32_t GetMaxRate() override { return kRate; }
  bool Connect() override { return true; }
  bool Disconnect() override { return true; }
  bool SetChannels(const ChannelSetup& channels) override;
  // The board's sensors into the stream header, stamped now; false without a board.
  bool Setup() override;
  bool StartTransfer(std::uint32_t initialBlocks) override;
  bool StopTransfer() override;
  bool GetBlock(BYTE*& block, std::uint32_t& length) override { return TakeBlock(block, length); }
  // The ring's fill in bytes.
  std::uint32_t GetDeviceId() override { return GetFillBytes(); }

  // The capture format of the enabled channels.
  pm::CaptureFormat GetCaptureFormat() const;
  // One captured buffer as a board frame of the stream header's geometry.
  void Repack(const BYTE* captured, BYTE* frame, BYTE packetNumber) const;

 protected:
  bool OnReadingStart() override;
  void ReadLoop() override;
  bool ReadBlock(BYTE* /*block*/, std::uint32_t /*length*/) override { return true; }
  void OnReadingStop() override {}
  bool OnInputBufferFull() override;

 private:
  void Log(const wchar_t* text);
  void LogWaveError(int code, const wchar_t* operation);
  void OnData(pm::CaptureBuffer* buffer);
  void StopCapture();
  void Reset();
  void UnprepareHeaders();

  std::unique_ptr<pm::SoundCapture> capture_;
  bool open_ = false;
  pm::CaptureBuffer buffers_[2];
  BYTE channelOn_[kAcChannelSlots] = {};
  bool resetDone_ = false;
  BYTE packetNumber_ = 0;
};
