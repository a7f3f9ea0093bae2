/*
 * Stores a point as one chunk, item before condition, and reads it back in that order.
 */
#include "projects/ScriptPoint.h"

#include "core/io/Chunk.h"
#include "platform/base/CodePage.h"

namespace {

// The template every point starts from, made on first use.
const ScriptPoint& DefaultPoint() {
  static const ScriptPoint point;
  return point;
}

}  // namespace

ScriptPoint::ScriptPoint() {
  item.MakeMeasurement();
  item.codePage = pm::kAnsiCodePage;
}

// Write passes this sum to Begin before the body goes out, so it must change with whatever Write
// puts there.
std::uint32_t ScriptPoint::ChunkSize() const { return 4 + item.NodeDataSize() + condition.ChunkSize(); }

bool ScriptPoint::Write(m7100::Stream& stream) {
  ChunkWriter writer(stream);
  return writer.Begin(ChunkSize()) && item.Write(stream) && condition.Write(stream) && writer.End();
}

bool ScriptPoint::Read(m7100::Stream& stream) {
  *this = DefaultPoint();
  ChunkReader reader(stream);
  bool inside = false;
  if (!reader.Begin() || !reader.IsInside(inside)) return false;
  if (inside && !item.Read(stream)) return false;
  // A chunk that ends after the item leaves the condition as the template set it; a failed read
  // can leave the point partly filled.
  if (!reader.IsInside(inside)) return false;
  if (inside && !condition.Read(stream)) return false;
  return reader.End();
}

bool ScriptPoint::operator==(const ScriptPoint& other) const {
  return item == other.item && condition == other.condition;
}
