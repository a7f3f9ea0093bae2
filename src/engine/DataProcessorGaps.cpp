/*
 * Averages the scaled DC values of two probes block by block and publishes them together with the
 * x and y computed from the averaged pair. Prepare fetches pointers to the two live DC values and
 * the probe angles. After that, ProcessBlock waits for the gate to open, reads through those
 * pointers and publishes a result for each block it accepts, flagged done once the average count
 * is reached.
 */
#include "engine/DataProcessorGaps.h"

#include "analysis/filters/ChannelStreamManager.h"
#include "buffers/values/DataBufferGaps.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/StreamSample.h"

DataProcessorGaps::DataProcessorGaps() = default;
DataProcessorGaps::~DataProcessorGaps() = default;

bool DataProcessorGaps::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                           std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferGaps*>(buffer);
  return output_ != nullptr;
}

void DataProcessorGaps::FreeBuffers() {
  converter_.Reset();
  for (BlockAverager& averager : averagers_) {
    averager = BlockAverager();
  }
}

bool DataProcessorGaps::Prepare(int) {
  FreeBuffers();
  blockHold_ = 0;
  done_ = 1;
  const std::uint32_t* averages = buffer_->GetMeasDef().GetAverageCountPtrConst();
  for (BlockAverager& averager : averagers_) {
    averager.InitFromSettings(1, averages != nullptr ? std::optional(*averages) : std::nullopt, std::nullopt, false);
  }
  // The size test comes first because the calls after it index channels 0 and 1.
  if (dcChannels.size() < 2 || streams_ == nullptr ||
      !streams_->GetDcInput(&dcChannels[0], values_[0], reader_) ||
      !streams_->GetDcInput(&dcChannels[1], values_[1], reader_) || values_[0] == nullptr || values_[1] == nullptr) {
    return false;
  }
  converter_.SetAngles(buffer_->GetDcChannelDescriptor(0).position, buffer_->GetDcChannelDescriptor(1).position);
  gate_.Init(StartsFreeRunning(), 0, 0);
  return true;
}

void DataProcessorGaps::ProcessBlock() {
  if (stopped_ != 0 || done_ != 0 || blockHold_ != 0 || reader_ == nullptr || output_ == nullptr) {
    return;
  }
  gate_.OpenOnFlag(reader_->blockHasTrigger);
  if (!gate_.IsOpen()) {
    return;
  }
  // Later calls return at the guard above until blockHold_ is cleared again.
  blockHold_ = 1;
  UpdateStatusWord();
  output_->Lock();
  double gaps[2];
  // A missing factor counts as 1 and a missing offset as 0. A raw 2.0 with factor 0.5 and offset
  // 0.1 gives 1.1.
  for (int i = 0; i < 2; ++i) {
    gaps[i] = *values_[i] * (i < static_cast<int>(dcFactors.size()) ? dcFactors[i] : 1.0) +
              (i < static_cast<int>(dcOffsets.size()) ? dcOffsets[i] : 0.0);
    averagers_[i].AddLinear(&gaps[i]);
  }
  output_->SetGaps(gaps[0], gaps[1]);
  // Both averagers get one value per accepted block, so the count of the first stands for both.
  header_.averages = static_cast<std::uint32_t>(averagers_[0].GetBlocksDone());
  const bool done = header_.averages >= averagers_[0].GetTargetCount();
  double x = 0.0;
  double y = 0.0;
  converter_.ConvertPoint(gaps[0], gaps[1], x, y);  // no value for parallel probes
  output_->SetXY(x, y);
  output_->NewData(header_, done, true);
  UnlockResult(*output_, done);
  ContinueAfterResult(done);
}

void DataProcessorGaps::Restart() {
  gate_.Rearm();
  for (BlockAverager& averager : averagers_) {
    averager.Restart();
  }
}

void DataProcessorGaps::ComputeOverall() {
  SetOnlineValue(*output_, {output_->GetGapA(), output_->GetGapB()});
}
