#pragma once
// The two records of a recording folder besides the board data: the header (what was
// asked for, what was really acquired, and the trigger settings) and the tail (the board
// status seen while recording). Each is one chunk.

#include <cstdint>

#include "datamodel/sensors/RecordingSetup.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

namespace m7100 {
class Stream;
}

struct RecorderHeader {
  ChannelSetup requestedChannels;  // chosen by the user before recording
  RecordingSetup recordingSetup;   // as acquired
  AcqExtraParams trigger;
  AcqExtraParams triggerAtStart;  // the trigger as it stood when the recording started

  // The defaults: the default records, the requested channels with the tacho on.
  RecorderHeader();
  void Reset();

  // The board the recording was made on: its channels are named after it.
  int BoardIndex() const { return requestedChannels.tailWord; }

  // 4 + the recording setup's chunk + the three fixed chunks of 34, 29 and 29 bytes.
  std::uint32_t ChunkSize() const;
  // Non-const: the nested records set their fixed count words before writing.
  bool Write(m7100::Stream& stream);
  // Starts from the program's default header; each record is read only while inside
  // the chunk. False with the stream's code (20 when reading ran past the chunk).
  bool Read(m7100::Stream& stream);
};

// The program's single default header, made on first use (program start).
const RecorderHeader& DefaultRecorderHeader();

struct RecorderTail {
  static constexpr std::uint32_t kChunkSize = 29;
  static constexpr int kReservedBytes = 12;

  BYTE stopStatus = 0;  // the board's status byte when the recording stopped
  // Per channel 1..4: 1 when the board reported the status byte non-zero in any block.
  BYTE acFlagA[kAcChannelSlots] = {};
  BYTE acFlagB[kAcChannelSlots] = {};
  BYTE dcFlag[kDcChannelSlots] = {};
  // The start time of the recording the tail belongs to, as its header has it (zero where
  // unknown, as in tails written before it was kept), so that a header's backup from an
  // earlier recording in the folder is not taken for this one's. Kept in the first 8 of
  // the bytes other readers skip.
  FILETIME start{};

  void Clear() { *this = RecorderTail(); }
  // The board's status only: what the board reported, whichever recording carries it.
  bool operator==(const RecorderTail& other) const;

  bool Write(m7100::Stream& stream) const;
  // Fields read before a failure stay; the rest keep their values from before.
  bool Read(m7100::Stream& stream);
};
