/*
 * Replays a recording through the board's shared RecordPlayer. AttachBoard adopts the player only
 * after IsReplayableSetup has accepted the stored setup; StartTransfer then has the player take
 * its position before the ring and the reading start. Reading fetches blocks through
 * ReadStoredBlock, while GetBlock reports each block handed on back to the player. Both sides use
 * the same player, so starting, disconnecting and destroying stop the reading first and the replay
 * second.
 */
#include "boards/SignalSourceRec.h"

#include <algorithm>
#include <array>

#include "boards/BoardStatus.h"
#include "boards/FrameDecoder.h"
#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"

namespace {

constexpr std::int32_t kErrNoSource = 1;
constexpr std::int32_t kStoredGroups = 1024;
constexpr std::int32_t kStoredHeadBytes = 16;

}  // namespace

bool IsReplayableSetup(const RecordingSetup& setup, const wchar_t*& reason) {
  std::array<bool, kAcChannelSlots> seen{};
  for (std::int32_t number : setup.channelNumbers) {
    // The range test comes first because the number indexes the array. An order 2, 0, 1, 3 passes;
    // 0, 0, 1, 2 fails at the second 0.
    if (number < 0 || number >= kAcChannelSlots || seen[static_cast<std::size_t>(number)]) {
      reason = L"channel order";
      return false;
    }
    seen[static_cast<std::size_t>(number)] = true;
  }
  // The decoder's frame layout rests on these two sizes, so no other geometry is accepted.
  if (setup.groupsPerBlock != kStoredGroups || setup.headBytes != kStoredHeadBytes) {
    reason = L"block geometry";
    return false;
  }
  if (!FrameDecoder::IsKnownRateCode(setup.rateCode)) {
    reason = L"rate code";
    return false;
  }
  if (setup.GetSampleRate() <= 0) {
    reason = L"sample rate";
    return false;
  }
  return true;
}

SignalSourceRec::~SignalSourceRec() {
  // ReadStoredBlock goes through the player, so reading ends before the replay does.
  StopReading();
  if (player_ != nullptr) player_->StopReplay();
}

bool SignalSourceRec::QueryRecordFlag() { return player_ != nullptr && player_->IsHeadAtStart(); }

CString SignalSourceRec::GetName() { return player_ != nullptr ? CString(player_->GetName()) : CString(); }

void SignalSourceRec::GetTiming(FILETIME& time, LONG& bias, FILETIME& startTime, LONG& startBias) {
  time = player_ != nullptr ? player_->ReplayTime() : header_.startTime;
  bias = header_.biasMinutes;
  GetLocalFileTimeAndBias(startTime, startBias);
}

bool SignalSourceRec::IsRateSupported(std::int32_t rate) {
  // Zero and negative rates are refused before the ratio test.
  return rate > 0 && SignalSourceReplay::IsRateSupported(rate);
}

bool SignalSourceRec::AttachBoard(BoardConfig* board) {
  if (!SignalSource::AttachBoard(board)) return false;
  player_ = board->record;
  if (player_ == nullptr) return false;
  const wchar_t* reason = L"";
  if (!IsReplayableSetup(player_->GetHeader().recordingSetup, reason)) {
    MainLog.WriteLog(0, L"Rec: record %s refused: %s", player_->GetName(), reason);
    // Without a player, Connect and StartTransfer report an error instead of replaying the refused
    // recording.
    player_ = nullptr;
    return false;
  }
  // Copied only after the checks, so a refused recording leaves the header as it was. Channel and
  // rate questions are answered from it from now on.
  header_ = player_->GetReplaySetup();
  name_ = L"Rec";
  return true;
}

bool SignalSourceRec::Connect() {
  if (player_ == nullptr) {
    if (status_ != nullptr) status_->SetError(kErrNoSource, 0, CString());
    return false;
  }
  // Connecting only brings the source to rest, which is what Disconnect does.
  return Disconnect();
}

bool SignalSourceRec::Disconnect() {
  StopReading();
  if (player_ != nullptr) player_->StopReplay();
  return true;
}

bool SignalSourceRec::StartTransfer(std::uint32_t initialBlocks) {
  StopReading();
  if (player_ != nullptr) player_->StopReplay();
  // The player must be in position before StartReplay begins to fetch blocks.
  if (player_ == nullptr || !player_->StartReplay(initialBlocks)) {
    if (status_ != nullptr) status_->SetError(BoardStatus::kErrSource, 0, CString());
    return false;
  }
  return StartReplay();
}

bool SignalSourceRec::GetBlock(BYTE*& block, std::uint32_t& length) {
  if (!TakeBlock(block, length)) return false;
  // Counts blocks handed on, not blocks read ahead: with 10 read into the ring and 4 taken, this
  // has been called 4 times.
  player_->NextBlock();
  return true;
}

bool SignalSourceRec::EndAsDamaged(std::int64_t& block) {
  if (player_ == nullptr) return false;
  // The player records the damage first, then names the block it belongs to; without a player,
  // block stays untouched.
  player_->MarkDamaged();
  block = player_->GetDamagedBlock();
  RequestStop();
  return true;
}

bool SignalSourceRec::ReadStoredBlock(BYTE* block, std::uint32_t length) { return player_->ReadBlock(block, length); }

bool SignalSourceRec::RewindStored() { return player_->Rewind(); }
