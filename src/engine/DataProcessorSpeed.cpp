/*
 * Turns one speed per board block into a scaled value that is published through the averager.
 * Prepare builds the averager and the gate and leaves done_ at 1, so ProcessBlock returns at once
 * until done_ is 0. A block then passes the gate, the choice of a speed and the scaling.
 */
#include "engine/DataProcessorSpeed.h"

#include <cfloat>

#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/speed/SpeedSource.h"
#include "buffers/values/DataBufferStatic.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/StreamSample.h"
#include "settings/InstrumentGlobals.h"

DataProcessorSpeed::DataProcessorSpeed() = default;
DataProcessorSpeed::~DataProcessorSpeed() = default;

bool DataProcessorSpeed::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                            std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferStatic*>(buffer);
  return output_ != nullptr;
}

bool DataProcessorSpeed::Prepare(int) {
  FreeBuffers();
  blockHold_ = 0;
  done_ = 1;
  averager_ = CreateValueAverager();
  gate_.Init(streams_ == nullptr || StartsFreeRunning(), 0, 0);
  return streams_ != nullptr;
}

double DataProcessorSpeed::BlockSpeed() const {
  if (speedSource_ != nullptr) {
    return speedSource_->GetSpeed(0);
  }
  return streams_->cycleValue;
}

void DataProcessorSpeed::ProcessBlock() {
  if (stopped_ != 0 || done_ != 0 || blockHold_ != 0 || streams_ == nullptr || output_ == nullptr) {
    return;
  }
  const BoardBlockRecord* block = streams_->block;
  if (!gate_.IsOpen()) {
    const int i = streams_->sampleIndex;
    const std::uint8_t tacho = block != nullptr && block->triggerMarks != nullptr ? block->triggerMarks[i] : 0;
    // The block whose mark opens the gate goes on below and is measured too.
    if (!gate_.Process(tacho)) {
      return;
    }
  }
  double speed = BlockSpeed();
  // Zero, negative and subnormal speeds end up here. A positive preset wins even over a reading
  // flagged valid; without a preset, a valid 0 is scaled and published.
  if (speed < DBL_MIN) {
    if (speedPreset_ > 0.0) {
      speed = speedPreset_;
    } else if (block == nullptr || block->speedValid == 0) {
      return;  // nothing measured and nothing to stand in for it
    }
  }
  // The preset is scaled like a measured speed: 25 with factor 60 and offset 0 gives 1500.
  const double raw = speed * (speedFactors.empty() ? 1.0 : speedFactors[0]) +
                     (speedOffsets.empty() ? 0.0 : speedOffsets[0]);
  PublishAveragedValue(*output_, *averager_, raw);
}

void DataProcessorSpeed::Restart() {
  gate_.Rearm();
  if (averager_ != nullptr) {
    averager_->Restart();
  }
}

void DataProcessorSpeed::ComputeOverall() {
  SetOnlineValue(*output_, {output_->GetValue(), 0.0});
}
