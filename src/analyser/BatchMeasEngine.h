#pragma once
// What the batch measurement needs of the measurement engine: open it for a project,
// add the buffers to measure, start it, watch it run to the end of the replayed record
// and close it. The program's engine stands behind it; tests put their own in.

#include <memory>
#include <vector>

#include "platform/base/CString.h"

namespace m7100 {
class DataBuffer;
}

class BatchMeasEngine {
 public:
  virtual ~BatchMeasEngine() = default;
  virtual bool Open(const CString& projectName) = 0;
  // The engine's result code for the buffer (0 when it will be measured) and its texts:
  // errors for a refused buffer, warnings for an accepted one.
  virtual int AddBuffer(m7100::DataBuffer* buffer, std::vector<CString>& texts) = 0;
  // Some module has cells to measure.
  virtual bool HasWork() = 0;
  virtual bool EndInitialisation() = 0;
  virtual bool Start() = 0;
  virtual bool IsRunning() = 0;
  // A module's signal source reached the end of the replayed record.
  virtual bool IsAnySourceAtEnd() = 0;
  virtual void Close() = 0;
};

// The program's measurement engine behind the interface.
std::unique_ptr<BatchMeasEngine> MakeBatchMeasEngine();
