#pragma once
// A measuring point of the on-line measurement script: a project item and the condition
// that decides whether a value measured at the point counts. Stored as one chunk that
// holds the item's chunk and the condition's chunk.

#include <cstdint>

#include "datamodel/records/ValueCondition.h"
#include "files/ProjectItem.h"

namespace m7100 {
class Stream;
}

class ScriptPoint {
 public:
  // A stat measurement (the default overall value, valid) in the ANSI code page, and the
  // condition that accepts every value.
  ScriptPoint();

  // The item's chunk + the condition's label field + 28.
  std::uint32_t ChunkSize() const;
  bool Write(m7100::Stream& stream);
  // Starts from the default point; the item is read only when the chunk reaches it, the
  // condition only when the chunk reaches its own chunk.
  bool Read(m7100::Stream& stream);
  bool operator==(const ScriptPoint& other) const;

  std::int32_t tag = 0;  // kept in memory only
  ProjectItem item;
  ValueCondition condition;
};
