#pragma once
// The math board: a fixed test signal on all four AC channels from sums of cosine
// components (three phase-shifted 30 Hz signals with side lines and a little noise on
// channels 0 to 2, 14.9 Hz on channel 3), tacho pulses at 14.9 Hz, and for the first
// 120 blocks after every start the values of the enabled channels as 16-bit words in
// "signal.wav" of the data folder ("signal_<n>.wav" for board table entry n > 0, so
// that boards do not share one file). Blocks are made as fast as the ring has room.

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/simulation/BoardPacketHead.h"
#include "boards/SignalSource.h"
#include "core/io/StreamFile.h"

class SignalSourceMath : public SignalSource {
 public:
  static constexpr int kComponents = 11;
  static constexpr std::int32_t kCaptureBlocks = 120;

  struct Component {
    double amplitude = 0.0;
    double phaseOffset = 0.0;  // degrees
    double frequency = 0.0;    // Hz
    double phase = 0.0;        // radians
    double factor = 1.0;
    double decay = 1.0;
    double cycles = 0.0;
    double cyclesPerBurst = 0.0;
    std::int32_t noise = 0;
    double frequencyStep = 0.0;
    double lowerFrequency = 0.0;
    double upperFrequency = 10000000.0;
  };

  SignalSourceMath() = default;
  ~SignalSourceMath() override;

  CString GetName() override { return CString(L"MATH"); }
  bool AttachBoard(BoardConfig* board) override { return AttachAndName(board); }
  bool Connect() override { return Disconnect(); }
  bool Disconnect() override;
  bool SetChannels(const ChannelSetup& channels) override;
  bool Setup() override;
  // Closes a capture still open from an earlier start and begins a fresh one.
  bool StartTransfer(std::uint32_t initialBlocks) override;
  bool StopTransfer() override;
  bool GetBlock(BYTE*& block, std::uint32_t& length) override { return TakeBlock(block, length); }

  // The capture file of this board.
  std::wstring GetCapturePath() const;
  const Component& GetComponent(int channel, int index) const { return components_[channel][index]; }

 protected:
  bool ReadBlock(BYTE* block, std::uint32_t length) override;
  bool OnReadingStart() override { return true; }
  void OnReadingStop() override {}
  bool OnInputBufferFull() override { return true; }

 private:
  void SetDefaults();
  // The channel's value of this sample; its components step on.
  double NextValue(int channel);
  void CloseCapture();

  std::array<std::array<Component, kComponents>, 4> components_{};
  double tachoPhase_ = 0.0;
  double tachoFrequency_ = 14.9;
  double rate_ = 0.0;
  BoardPacketHead head_;
  std::int32_t blockCounter_ = 0;
  m7100::StreamFile capture_;
  bool captureOpen_ = false;
  std::vector<BYTE> captureBytes_;  // one block's words, written at once
  std::minstd_rand random_;
};
