#pragma once
// The binary measurements that watch one bit each of an output board's input word. Each
// bit read becomes a new record of its measurement; inputs used as alarm conditions are
// recorded on every read, the others are published through their on-line cells when the
// board asks for it (a forced store).

#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/records/MeasHeader.h"
#include "platform/base/CString.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

namespace m7100 {
class DataBuffer;
}
class OnlineCell;
class OnlineInterface;
class MeasDefLimits;

class OnlineBinaryInputs {
 public:
  static constexpr BYTE kNotStored = 2;

  struct Entry {
    m7100::DataBuffer* buffer = nullptr;
    std::unique_ptr<OnlineCell> cell;
    BYTE state = kNotStored;
    std::uint32_t mask = 0;
    MeasHeader header;
  };

  explicit OnlineBinaryInputs(const MeasDefLimits& limits);
  ~OnlineBinaryInputs();

  // code: 0 added, 2 the definition is not valid (its texts appended to errors).
  bool add(m7100::DataBuffer* buffer, int& code, std::vector<CString>& errors);
  // Cells for the inputs that are no alarm condition; none without an interface.
  void bindCells(OnlineInterface* onlineInterface);
  // A new record of every input (force) or of the condition inputs only.
  void store(std::uint32_t inputWord, bool force, const FILETIME& time, std::uint32_t value);
  // Drops the cells before their interface goes.
  void releaseCells();

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  void storeOne(Entry& entry, std::uint32_t inputWord, const FILETIME& time, std::uint32_t value);

  const MeasDefLimits& limits_;
  std::vector<Entry> entries_;
};
