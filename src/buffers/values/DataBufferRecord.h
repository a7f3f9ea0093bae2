#pragma once
// A signal recording: the recorder's channel state (its page owns the meaning of the
// entries). Not stored in a data file.

#include <array>
#include <cstdint>
#include <vector>

#include "buffers/DataBuffer.h"
#include "datamodel/units/Unit.h"

namespace m7100 {

class ProjectRecorder;

class DataBufferRecord : public DataBuffer {
 public:
  static constexpr int kChannels = 4;
  static constexpr std::size_t kEntryASize = 70;
  static constexpr std::size_t kEntryBSize = 64;

  // What follows the channel entries.
  struct Trailer {
    BYTE mark = 0;
    float levels[2] = {0.0f, 0.0f};
    std::int32_t words[4] = {0, 0, 0, 0};
  };

  // What the record writer keeps current for the recorder page, per recorded channel and for the
  // recording as a whole; written and read under the buffer's lock.
  struct AcEntry {
    bool enabled = false;
    Unit unit;
    std::vector<double> samples;  // the last block at the recording rate
    double minimum = 0.0;
    double maximum = 0.0;
    BYTE icpError = 0;
    BYTE overload = 0;
    // Set when the current state was set at any block of the recording; never cleared by a block.
    BYTE icpErrorLatched = 0;
    BYTE overloadLatched = 0;
  };
  struct DcEntry {
    bool enabled = false;
    int channel = 0;
    double sensitivity = 0.0;
    double offset = 0.0;
    Unit unit;
    double value = 0.0;
    BYTE overload = 0;
    BYTE overloadLatched = 0;
  };
  struct TachoEntry {
    bool enabled = false;
    double speed = 0.0;
  };
  struct Recording {
    std::int64_t recorded = 0;     // 100-ns units
    std::int64_t lengthLimit = 0;  // 100-ns units; 0 = none
    bool waitingForTrigger = false;
    BYTE streamStatus = 0;
    bool completed = false;
  };

  DataBufferRecord();

  // Every channel entry off and empty, the recording's state cleared.
  void ResetRecording();
  AcEntry& GetAcEntry(int i) { return ac_[static_cast<std::size_t>(i)]; }
  DcEntry& GetDcEntry(int i) { return dc_[static_cast<std::size_t>(i)]; }
  TachoEntry& GetTachoEntry() { return tacho_; }
  Recording& GetRecording() { return recording_; }
  const AcEntry& GetAcEntry(int i) const { return ac_[static_cast<std::size_t>(i)]; }
  const DcEntry& GetDcEntry(int i) const { return dc_[static_cast<std::size_t>(i)]; }
  const TachoEntry& GetTachoEntry() const { return tacho_; }
  const Recording& GetRecording() const { return recording_; }
  // A recorder project the page opened for this recording (not owned); the recording then goes into it.
  void AttachRecorder(ProjectRecorder* recorder) { recorder_ = recorder; }
  ProjectRecorder* GetAttachedRecorder() const { return recorder_; }

  bool IsStorable() const override { return false; }
  // Clears the first byte of every channel entry and of the trailer, sets new data and
  // clears has-data.
  void ClearChannelMarks();

  std::array<std::array<BYTE, kEntryASize>, kChannels>& GetEntriesA() { return entriesA_; }
  std::array<std::array<BYTE, kEntryBSize>, kChannels>& GetEntriesB() { return entriesB_; }
  Trailer& GetTrailer() { return trailer_; }
  const std::array<std::array<BYTE, kEntryASize>, kChannels>& GetEntriesA() const { return entriesA_; }
  const std::array<std::array<BYTE, kEntryBSize>, kChannels>& GetEntriesB() const { return entriesB_; }
  const Trailer& GetTrailer() const { return trailer_; }

  // -- records and payloads --

  bool ReadRecord(int index) override;
  void ClearValues() override;

  // -- values and trends --

  // Channel entries of each list whose first byte is set, and whether the trailer's is.
  int CountResultsA() const;
  int CountResultsB() const;
  bool HasResultC() const { return trailer_.mark != 0; }

  // -- conditions, references and durations --

 protected:
  std::array<std::array<BYTE, kEntryASize>, kChannels> entriesA_{};
  std::array<std::array<BYTE, kEntryBSize>, kChannels> entriesB_{};
  Trailer trailer_;
  std::array<AcEntry, kChannels> ac_;
  std::array<DcEntry, kChannels> dc_;
  TachoEntry tacho_;
  Recording recording_;
  ProjectRecorder* recorder_ = nullptr;
};

}  // namespace m7100
