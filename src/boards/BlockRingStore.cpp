#include "boards/BlockRingStore.h"

#include <mutex>

namespace {

struct Kept {
  std::mutex lock;
  std::vector<BlockRingStore::Ring> rings;  // oldest first
};

// Made on first use, never destroyed: sources may return rings while the program ends.
Kept& Store() {
  static Kept* kept = new Kept;
  return *kept;
}

}  // namespace

BlockRingStore::Ring BlockRingStore::Take(std::uint32_t blockLength, std::uint32_t count) {
  {
    Kept& kept = Store();
    std::lock_guard<std::mutex> guard(kept.lock);
    for (auto it = kept.rings.rbegin(); it != kept.rings.rend(); ++it)
      if (it->size() == count && it->front().size() == blockLength) {
        Ring ring = std::move(*it);
        kept.rings.erase(std::next(it).base());
        return ring;
      }
  }
  return Ring(count, std::vector<BYTE>(blockLength, 0));
}

void BlockRingStore::Return(Ring&& ring) {
  if (ring.empty()) return;
  Ring given = std::move(ring);
  ring.clear();
  Ring dropped;
  {
    Kept& kept = Store();
    std::lock_guard<std::mutex> guard(kept.lock);
    if (kept.rings.size() == kKeptRings) {
      dropped = std::move(kept.rings.front());
      kept.rings.erase(kept.rings.begin());
    }
    kept.rings.push_back(std::move(given));
  }
  // dropped is freed here, outside the lock.
}
