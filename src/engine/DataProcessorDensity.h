#pragma once
// How the values of another measurement are distributed over time: an inner processor measures the wrapped
// measurement value after value, and every completed value is counted in its logarithmic band (or as a zero)
// until the measuring time has passed. Values that are none or not finite are not counted; an inner result with
// a status is published with that status instead.

#include <memory>
#include <string>

#include "datamodel/measdef/Density.h"
#include "engine/DataProcessor.h"

namespace m7100 {
class DataBufferDensity;
}

class DataProcessorDensity : public DataProcessor {
 public:
  DataProcessorDensity();
  ~DataProcessorDensity() override;

  void ProcessBlock() override;
  void FreeBuffers() override {}
  bool IsDone() const override { return done_ != 0; }
  bool IsFinished() const override { return done_ != 0 || hasValue_; }
  bool IsTriggered() const override { return inner_ != nullptr && inner_->IsTriggered(); }
  const DataProcessor* GetProgressSource() const override { return inner_ != nullptr ? inner_.get() : this; }
  // Makes the inner processor for the buffer's inner measurement and runs its set-up; false without one.
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  bool Prepare(int argument) override;
  void Restart() override;

  // The inner processor bound to the inner buffer without the board checks, with this processor's channels and
  // calibration (a replay, a test); false without one.
  bool BindInner(m7100::DataBuffer* buffer);
  // The folder of the "log density" text files; the program's data folder when not set.
  void SetDataFolder(std::wstring folder) { dataFolder_ = std::move(folder); }
  DataProcessor* GetInner() const { return inner_.get(); }
  const DensityValues& GetStore() const { return store_; }

 private:
  bool TakeBuffer(m7100::DataBuffer* buffer);
  // The buffer's interval, bands and measuring time, the count-down, the inner processor as the only child.
  void Configure();
  void TakeValue();
  void WriteLogFile() const;

  m7100::DataBufferDensity* output_ = nullptr;
  std::unique_ptr<DataProcessor> inner_;
  m7100::DataBuffer* innerBuffer_ = nullptr;
  DensityValues store_;
  bool hasValue_ = false;
  std::wstring dataFolder_;
};
