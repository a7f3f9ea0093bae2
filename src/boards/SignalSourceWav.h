#pragma once
// The WAV board: replays the 24-bit WAV file that the board's configuration has opened,
// block by block already in the board's frame layout (head after the groups), with the
// board's own AC sensors in place of the file's, so that the board's sensor settings
// apply to the replayed samples. Replay always begins at the first sample; there is
// never a tacho pulse.

#include "boards/SignalSourceReplay.h"

class Wav24Reader;

class SignalSourceWav : public SignalSourceReplay {
 public:
  SignalSourceWav() = default;
  ~SignalSourceWav() override;

  CString GetName() override;
  // The file's start time with the stored bias, then the local time with its bias.
  void GetTiming(FILETIME& time, LONG& bias, FILETIME& startTime, LONG& startBias) override;
  // False without the board's WAV reader; takes the reader's setup with the board's AC
  // sensors, and the name "Wav".
  bool AttachBoard(BoardConfig* board) override;
  // False, board error 1, without a reader.
  bool Connect() override;
  bool Disconnect() override;
  // Board error 10 when the file cannot go back to its first sample.
  bool StartTransfer(std::uint32_t initialBlocks) override;
  bool GetBlock(BYTE*& block, std::uint32_t& length) override { return TakeBlock(block, length); }

 protected:
  bool ReadStoredBlock(BYTE* block, std::uint32_t length) override;
  bool RewindStored() override;

 private:
  Wav24Reader* reader_ = nullptr;  // the board configuration's
};
