#pragma once
// The demonstration board: AC channel 0 carries the sum of up to three sines whose
// frequency and amplitude follow profiles read from text files (the board's own file in
// the demonstration folder, "demo1.txt" and "demo2.txt" in the data folder), the other AC
// channels carry zero, the tacho marks the upward zero crossings of channel 0, and the
// DC channels carry about 1000, 2000, 3000 and 4000. Blocks are made as fast as the ring
// has room: the consumer sets the pace.
//
// Two things a real board does keep the simulation honest at every rate: its anti-alias
// filter keeps a tone at or above half the sample rate out of the samples (an ultrasound
// tone shows at 196 608 Hz and does not fold back into the band at the lower rates), and its
// tacho input has hysteresis: after a mark it fires again only once channel 0 has fallen
// below zero by a share of the peak its tones reach at that moment, so a small fast tone
// riding on the zero crossing of the turning tone marks no extra turns, and a quiet tone
// marks every turn as a loud one does.

#include <array>
#include <memory>

#include "analysis/simulation/BoardPacketHead.h"
#include "boards/SignalSource.h"

class DemoProfile;

class SignalSourceDemo : public SignalSource {
 public:
  static constexpr int kProfiles = 3;
  // The tacho fires again once channel 0 has fallen below minus this share of its peak.
  static constexpr double kTachoRearmShare = 0.25;

  SignalSourceDemo();
  ~SignalSourceDemo() override;

  CString GetName() override { return CString(L"DEMO"); }
  bool AttachBoard(BoardConfig* board) override { return AttachAndName(board); }
  // Loads the profiles at the rate Setup will raise the requested one to. False, logged,
  // without the board's file name ("demo file not entered"), for a name that leaves the
  // demonstration folder, and for a board file that cannot be read; the extra files are
  // optional.
  bool Connect() override;
  bool Disconnect() override;
  bool SetChannels(const ChannelSetup& channels) override;
  bool Setup() override;
  bool StartTransfer(std::uint32_t initialBlocks) override;
  bool StopTransfer() override;
  bool GetBlock(BYTE*& block, std::uint32_t& length) override { return TakeBlock(block, length); }

  bool HasProfile(int index) const { return profiles_[index] != nullptr; }

 protected:
  bool ReadBlock(BYTE* block, std::uint32_t length) override;
  bool OnReadingStart() override { return true; }
  void OnReadingStop() override {}
  bool OnInputBufferFull() override { return true; }

 private:
  // The channel-0 value of the next sample row, and its peak: every profile advances.
  double NextValue();

  std::array<std::unique_ptr<DemoProfile>, kProfiles> profiles_;
  std::array<double, kProfiles> phases_{};
  double previousCode_ = -1.0;
  bool tachoArmed_ = true;
  // The sum of the peaks of the tones in channel 0's last value (mV).
  double peak_ = 0.0;
  double rate_ = 0.0;
  BoardPacketHead head_;
};
