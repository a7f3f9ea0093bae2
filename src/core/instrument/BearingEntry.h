#pragma once
// One rolling bearing: its geometry and its four fault-frequency factors. The stored
// form is one chunk (length 80 + 2n): identifier, the name as a UTF-16LE text of n
// units (n at most 63), the eight doubles in member order, the flags.

#include <array>
#include <cstdint>

#include "platform/base/CString.h"

namespace m7100 {
class Stream;
}

struct BearingEntry {
  // UTF-16 units of a name, in memory and stored.
  static constexpr int kMaxNameLength = 63;
  // Bit of flags: the four frequency factors are given and used as they stand instead
  // of being computed from the geometry.
  static constexpr std::int32_t kFactorsGiven = 1;

  std::int32_t identifier = 0;
  CString name;
  double ballCount = 0;
  double ballDiameter = 0;
  double pitchDiameter = 0;
  double contactAngle = 0;  // degrees
  double ftf = 0;           // cage
  double bsf = 0;           // ball spin
  double bpfo = 0;          // outer race
  double bpfi = 0;          // inner race
  std::int32_t flags = 0;

  // The eight doubles in their stored order.
  std::array<double*, 8> Doubles() {
    return {&ballCount, &ballDiameter, &pitchDiameter, &contactAngle, &ftf, &bsf, &bpfo, &bpfi};
  }
  std::array<const double*, 8> Doubles() const {
    return {&ballCount, &ballDiameter, &pitchDiameter, &contactAngle, &ftf, &bsf, &bpfo, &bpfi};
  }

  // The name cut to kMaxNameLength UTF-16 units, never inside a character that takes two.
  static CString FitName(const CString& name);

  // Bytes of the stored block: 80 + 2n for a name of n UTF-16 units (after FitName).
  std::uint32_t BlockSize() const;
  // Writes the block; a longer name is stored cut to kMaxNameLength units. False with
  // the stream's error on failure.
  bool Write(m7100::Stream& stream) const;
  // Starts from the default entry and reads one block by the chunk rules; a stored name
  // of more than 126 bytes is cut to 126. False with the stream's error on failure.
  bool Read(m7100::Stream& stream);

  // Identifier, name, the eight doubles (two NaNs equal) and flags.
  bool operator==(const BearingEntry& other) const;
  bool operator!=(const BearingEntry& other) const { return !(*this == other); }
};
