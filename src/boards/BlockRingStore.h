#pragma once
// Rings of board blocks outlive their signal sources. Every measurement start makes a new source, and a
// board's ring is about 100 MB: allocating and zero-filling it at every start took most of the time from the
// start to the first block. A source hands its ring back here when it ends or changes the ring's geometry,
// and the next source of that geometry takes it as it stands (a slot is always written before it is read).

#include <cstdint>
#include <vector>

#include "platform/base/WinTypes.h"

class BlockRingStore {
 public:
  using Ring = std::vector<std::vector<BYTE>>;

  // Rings kept at most, the least recently returned given up first: one per board of an instrument.
  static constexpr std::size_t kKeptRings = 4;

  // count blocks of blockLength bytes: a kept ring of that geometry, else a new zero-filled one (which throws
  // std::bad_alloc as its allocation does).
  static Ring Take(std::uint32_t blockLength, std::uint32_t count);
  // Keeps the ring for a later Take; an empty ring is ignored.
  static void Return(Ring&& ring);
};
