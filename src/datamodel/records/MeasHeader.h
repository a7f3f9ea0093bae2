#pragma once
// The 131-byte header in front of every measured record of a data file. Stored as one
// block of little-endian fields without gaps; the fields the data files themselves do
// not interpret (the processors' own) are kept and copied unchanged.

#include <array>
#include <cstdint>

#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

namespace m7100 {
class Stream;
}

struct MeasHeader {
  static constexpr std::uint32_t kSize = 131;
  using Bytes = std::array<BYTE, kSize>;

  MeasHeader() = default;

  // Offsets of the stored form in the comments.
  std::uint32_t itemId = 0;        // 0
  FILETIME time{};                 // 4: the record's time, the index key
  FILETIME measTime{};             // 12: start of the measurement
  std::uint32_t proc20 = 0;        // 20
  BYTE averagesShort = 0;          // 24: averages done, at most 255
  std::uint32_t proc25 = 0;        // 25
  BYTE defFlag = 0;                // 29: a definition chunk follows
  BYTE channel1Flag = 0;           // 30: the first channel's descriptor follows
  BYTE channel2Flag = 0;           // 31: the second channel's descriptor follows
  std::uint32_t proc32 = 0;        // 32
  std::uint32_t proc36 = 0;        // 36
  BYTE proc40 = 0;                 // 40
  double speed = 0.0;              // 41: 0 or less: none
  std::uint32_t proc49 = 0;        // 49
  std::uint32_t valueCount = 0;    // 53
  std::uint32_t payloadSize = 0;   // 57: bytes of payload after the header's chunks
  std::uint32_t status = 0;        // 61: 0 valid (RecordStatus.h)
  float aux1 = 0.0f;               // 65: first auxiliary input value
  float aux2 = 0.0f;               // 69: second auxiliary input value
  double abscissaStart = 0.0;      // 73: start of a spectrum's abscissa
  BYTE proc81 = 0;                 // 81
  std::uint32_t proc82 = 0;        // 82
  BYTE kloxLayout = 0;             // 86
  std::uint32_t averages = 0;      // 87: averages done
  float lineFrequency = 0.0f;      // 91
  std::uint32_t proc95 = 0;        // 95
  std::uint32_t secondsDone = 0;   // 99: seconds done of a density measurement
  BYTE options = 0;                // 103: bit 0 angle counting
  BYTE proc104[16] = {};           // 104
  std::uint32_t proc120 = 0;       // 120
  std::int16_t proc124 = 0;        // 124
  BYTE proc126 = 0;                // 126
  std::int32_t linear = 1;         // 127: 0 marks older records holding decibels

  // Everything 0 but the linear flag, 1.
  void Clear();

  bool GetAnglesCounting() const { return (options & 1) != 0; }
  void SetAnglesCounting(bool on);
  void SetOverload(int position, bool on);
  void SetIcpError(int position, bool on);

  // Moves the channel bits of source's position from to position to in this header's
  // status; the source's bits above the channel bits are taken over, the own ones are
  // kept (or dropped when clear is set).
  void RemapChannelStatus(const MeasHeader& source, int from, int to, bool clear);
  // Copies identity, times, counts and speed fields of source (stored offsets 4 to 28
  // and 41 to 52), remaps the status and, when from equals to, copies that position's
  // auxiliary input value.
  void CopyRemapChannels(const MeasHeader& source, int from, int to, bool clear);

  void ToBytes(Bytes& bytes) const;
  void FromBytes(const Bytes& bytes);
  // One block of 131 bytes; false with the stream's code.
  bool Write(m7100::Stream& stream) const;
  // The header keeps its value when fewer than 131 bytes can be read.
  bool Read(m7100::Stream& stream);

  bool operator==(const MeasHeader& other) const;
  bool operator!=(const MeasHeader& other) const { return !(*this == other); }
};

std::uint64_t FileTimeToU64(const FILETIME& time);
FILETIME U64ToFileTime(std::uint64_t value);
