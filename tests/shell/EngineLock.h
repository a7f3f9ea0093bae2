#pragma once
// Reading a page's buffers from a test while the page's engine measures: under the engine's
// lock, as the page itself reads them (the engine's thread writes the buffers meanwhile).

#include "buffers/DataBuffer.h"
#include "engine/MeasEngine.h"
#include "shell/ScreenModul.h"

namespace pm::test {

inline bool HasDataLocked(ScreenModul& page, const m7100::DataBuffer& buffer) {
  MeasEngine* engine = page.GetEngine();
  if (engine != nullptr) engine->LockAll();
  const bool has = buffer.HasData();
  if (engine != nullptr) engine->UnlockAll();
  return has;
}

}  // namespace pm::test
