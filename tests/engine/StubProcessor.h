#pragma once
// A processor of the engine tests whose set-up, restart and buffers cost nothing and always succeed: a test
// overrides only the steps it watches.

#include <cstdint>
#include <vector>

#include "engine/DataProcessor.h"

namespace pm::test {

class StubProcessor : public DataProcessor {
 public:
  bool Prepare(int) override { return true; }
  void Restart() override {}
  void FreeBuffers() override {}
  bool AttachOutputBuffer(m7100::DataBuffer*, std::uint32_t&, std::vector<CString>&,
                          std::vector<CString>*) override {
    return true;
  }
};

}  // namespace pm::test
