#pragma once
// The 16-byte head of a board data frame ("KT9", packet number, AC overload bits, four DC
// words, XOR checksum) and the checks made on it: the head alone, the start of a stored
// stream, and the device loop's per-frame check with the packet number and its log lines.

#include <cstddef>
#include <cstdint>

#include "core/values/FrameChecksum.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class BoardStatus;

// 0 valid, 1 wrong signature, 2 wrong checksum.
int CheckFrameHead(const BYTE* head);

// True when a stored block carries its head first: a valid head at 0 and none in its last
// 16 bytes (where a live frame has it).
bool CheckRecordFrameStart(const BYTE* block, std::size_t length);

// The check of every frame of one transfer: head, then the packet number, which must be
// one more (8-bit wrap) than the frame before; the first frame after Reset sets the
// expectation.
class PacketHeadCheck {
 public:
  enum Result { kOk = 0, kSignature = 1, kChecksum = 2, kNumber = 3 };

  void Reset() { started_ = false; }
  // Replayed loops restart their numbering: the number is then not checked.
  void SetSkipNumber(bool skip) { skipNumber_ = skip; }

  // The result of the head. Valid heads are logged "<name>: HEAD OK" with the head's bytes
  // only when the "log data heads" switch is on; every fault is logged with the bytes and
  // sets board error 17 in the status (when given).
  int Check(const BYTE* head, const CString& name, BoardStatus* status);
  // true for kOk.
  bool Accept(const BYTE* head, const CString& name, BoardStatus* status) { return Check(head, name, status) == kOk; }

 private:
  bool started_ = false;
  bool skipNumber_ = false;
  BYTE expected_ = 0;
};
