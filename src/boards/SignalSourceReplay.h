#pragma once
// The base of the sources that replay stored board data (a record or a WAV file): the
// stream header and the channels come from the stored data, not from the request; a
// request is served when its rate divides the stored rate by factors of 2 and 3 and every
// channel it asks for is stored. Nothing is sent at set-up; the data are replayed as fast
// as the ring has room. At the end of the data the loop flag decides: replay ends in
// order (end of data), or the data are rewound and read again.

#include "boards/SignalSource.h"

class SignalSourceReplay : public SignalSource {
 public:
  bool HasAcChannel(int channel) override;
  bool HasDcChannel(int channel) override;
  bool HasTacho(int index) override;
  bool IsRateSupported(std::int32_t rate) override;
  bool IsNativeRate(std::int32_t rate) override { return rate == header_.GetSampleRate(); }
  std::int32_t GetMaxRate() override { return header_.GetSampleRate(); }
  // Kept as the base's copy only; whether the stored data can serve it.
  bool SetChannels(const ChannelSetup& channels) override;
  bool Setup() override { return true; }
  bool StopTransfer() override;

 protected:
  bool ReadBlock(BYTE* block, std::uint32_t length) override;
  bool OnReadingStart() override { return true; }
  void OnReadingStop() override {}
  bool OnInputBufferFull() override { return true; }

  // The next stored block; false at the end of the data.
  virtual bool ReadStoredBlock(BYTE* block, std::uint32_t length) = 0;
  // Back to the first stored block.
  virtual bool RewindStored() = 0;
  // The ring for the header's blocks, then the reading thread.
  bool StartReplay();
};
