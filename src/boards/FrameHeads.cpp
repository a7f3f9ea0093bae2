/*
 * Validates the 16-byte frame head in stages: signature bytes, then XOR checksum, then, for a
 * running transfer, the packet number. CheckFrameHead is the stateless test; the stored-block test
 * and PacketHeadCheck both build on it, and PacketHeadCheck adds the expected number, the log
 * lines and the board error.
 */
#include "boards/FrameHeads.h"

#include "boards/BoardStatus.h"
#include "core/log/Logger.h"

int CheckFrameHead(const BYTE* head) {
  if (head[0] != 'K' || head[1] != 'T' || head[2] != '9') return PacketHeadCheck::kSignature;
  if (XorChecksum(head, kKt9HeaderSize - 1) != head[kKt9HeaderSize - 1]) return PacketHeadCheck::kChecksum;
  return PacketHeadCheck::kOk;
}

bool CheckRecordFrameStart(const BYTE* block, std::size_t length) {
  if (block == nullptr || length < kKt9HeaderSize) return false;
  if (CheckFrameHead(block) != PacketHeadCheck::kOk) return false;
  // A block of 16 to 31 bytes has no room for a second head, so the one at 0 decides alone.
  return length < 2 * kKt9HeaderSize || CheckFrameHead(block + length - kKt9HeaderSize) != PacketHeadCheck::kOk;
}

int PacketHeadCheck::Check(const BYTE* head, const CString& name, BoardStatus* status) {
  int result = CheckFrameHead(head);
  const BYTE number = head[3];
  if (result == kOk && !skipNumber_) {
    if (started_ && number != expected_) {
      result = kNumber;
    } else {
      started_ = true;
      // expected_ moves on only with an accepted head: number 255 makes it 0 through the cast. A
      // mismatch leaves it unchanged, which the log line below needs to print the number that was
      // due.
      expected_ = static_cast<BYTE>(number + 1);
    }
  }
  switch (result) {
    case kOk:
      if (GetLogSwitches().logDataHeads) MainLog.WriteHex(0, head, kKt9HeaderSize, L"%s: HEAD OK", name);
      return kOk;
    case kSignature:
      MainLog.WriteHex(0, head, kKt9HeaderSize, L"%s: HEAD ERROR SIGN", name);
      break;
    case kChecksum:
      MainLog.WriteHex(0, head, kKt9HeaderSize, L"%s: HEAD ERROR CHSUM (%02X calculated, %02X obtained)", name,
                       XorChecksum(head, kKt9HeaderSize - 1), head[kKt9HeaderSize - 1]);
      break;
    case kNumber:
      MainLog.WriteHex(0, head, kKt9HeaderSize, L"%s: HEAD ERROR NR (%02X expected, %02X obtained, %02X)", name,
                       expected_, number, static_cast<BYTE>(number - expected_));
      break;
    default:
      MainLog.WriteHex(0, head, kKt9HeaderSize, L"%s: HEAD ERROR UNKNOWN", name);
      break;
  }
  if (status != nullptr) status->SetError(BoardStatus::kErrFrameHead, 0, CString());
  return result;
}
