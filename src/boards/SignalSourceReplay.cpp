/*
 * Supplies what replaying sources share: capability answers taken from header_, and a ReadBlock
 * that turns the end of the stored data into a loop, an orderly end or an error. A derived class
 * fills header_ and positions its data before it calls StartReplay, because the ring is sized from
 * that header.
 */
#include "boards/SignalSourceReplay.h"

#include "datamodel/measdef/SampleRates.h"

bool SignalSourceReplay::HasAcChannel(int channel) {
  // The range is checked on the signed number, before the cast could turn -1 into a huge channel.
  return channel >= 0 && channel < kAcChannelSlots && header_.IsAcChannelOn(static_cast<unsigned>(channel));
}

bool SignalSourceReplay::HasDcChannel(int channel) {
  return channel >= 0 && channel < kDcChannelSlots && header_.IsDcChannelOn(static_cast<unsigned>(channel));
}

bool SignalSourceReplay::HasTacho(int index) { return index == 0 && header_.HasTacho() != 0; }

bool SignalSourceReplay::IsRateSupported(std::int32_t rate) {
  return IsRatioOf2And3(header_.GetSampleRate(), rate);
}

bool SignalSourceReplay::SetChannels(const ChannelSetup& channels) {
  pending_ = channels;
  return IsSetupSupported(channels);
}

bool SignalSourceReplay::StopTransfer() {
  RequestStop();
  return true;
}

bool SignalSourceReplay::StartReplay() {
  const auto bytes = static_cast<std::uint32_t>(header_.BlockBytes());
  AllocRing(bytes, 15 * bytes, 0, 0);
  return StartReading();
}

bool SignalSourceReplay::ReadBlock(BYTE* block, std::uint32_t length) {
  if (ReadStoredBlock(block, length)) return true;
  if (loop_ == 0) {
    endOfData_ = 1;
    return false;
  }
  // One rewind and one read only: data that yield nothing even from the start end as a read error
  // instead of looping for ever.
  if (RewindStored() && ReadStoredBlock(block, length)) return true;
  readError_ = 1;
  return false;
}
