#pragma once
// A signal recording: the recorder's channel state (its page owns the meaning of the
// entries). Not stored in a data file.

#include <array>
#include <cstdint>

#include "buffers/DataBuffer.h"

namespace m7100 {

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

  DataBufferRecord();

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
};

}  // namespace m7100
