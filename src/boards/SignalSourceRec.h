#pragma once
// The record board: replays a stored raw recording that the board's configuration has
// opened, block by block as stored (the frame head first in older recordings), with the
// recording's own setup. Every start repositions the replay as the player's mode says;
// every block handed on steps the player's position.

#include <memory>

#include "boards/SignalSourceReplay.h"

class RecordPlayer;

class SignalSourceRec : public SignalSourceReplay {
 public:
  SignalSourceRec() = default;
  ~SignalSourceRec() override;

  // Whether the blocks carry the frame head first.
  bool QueryRecordFlag() override;
  CString GetName() override;
  // The player's current time with the recording's bias, then the local time with its bias.
  void GetTiming(FILETIME& time, LONG& bias, FILETIME& startTime, LONG& startBias) override;
  bool IsRateSupported(std::int32_t rate) override;
  // False without the board's player, or (logged) for a recording whose setup would be
  // decoded past its frame: channel order no permutation of 0..3, not 1024 groups and a
  // 16-byte head, a rate code none of the boards has, no sample rate. Takes the recording's setup and the name "Rec".
  bool AttachBoard(BoardConfig* board) override;
  // False, board error 1, without a player.
  bool Connect() override;
  bool Disconnect() override;
  // Board error 10 when the replay cannot start.
  bool StartTransfer(std::uint32_t initialBlocks) override;
  bool GetBlock(BYTE*& block, std::uint32_t& length) override;
  // A recording does not heal: the player marks the block, reading stops.
  bool EndAsDamaged(std::int64_t& block) override;

 protected:
  bool ReadStoredBlock(BYTE* block, std::uint32_t length) override;
  bool RewindStored() override;

 private:
  // The board configuration's; shared, so that a source outliving a change of source
  // never reaches a deleted recording.
  std::shared_ptr<RecordPlayer> player_;
};

// Whether a stored setup can be decoded as board frames; the reason when not.
bool IsReplayableSetup(const RecordingSetup& setup, const wchar_t*& reason);
