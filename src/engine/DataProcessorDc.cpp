/*
 * Turns the DC reading of a board block into a calibrated, averaged value once the gate is open.
 * Prepare obtains the pointers to the reading and its reader, which ProcessBlock and GetRunLength
 * then consult.
 */
#include "engine/DataProcessorDc.h"

#include "analysis/filters/ChannelStreamManager.h"
#include "buffers/values/DataBufferStatic.h"
#include "datamodel/measdef/MeasDef.h"
#include "settings/InstrumentGlobals.h"

DataProcessorDc::~DataProcessorDc() = default;

bool DataProcessorDc::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                         std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferStatic*>(buffer);
  return output_ != nullptr;
}

bool DataProcessorDc::Prepare(int) {
  FreeBuffers();
  blockHold_ = 0;
  done_ = 1;
  averager_ = CreateValueAverager();
  if (dcChannels.empty() || streams_ == nullptr) {
    return false;
  }
  return streams_->GetDcInput(&dcChannels[0], dcValue_, reader_);
}

void DataProcessorDc::ProcessBlock() {
  if (stopped_ != 0 || done_ != 0 || blockHold_ != 0 || reader_ == nullptr || output_ == nullptr) {
    return;
  }
  gate_.OpenOnFlag(reader_->blockHasTrigger);
  if (!gate_.IsOpen()) {
    return;
  }
  // Calibration is factor first, then offset: a reading of 2 with factor 10 and offset -5 gives
  // 15.
  PublishAveragedValue(*output_, *averager_, *dcValue_ * dcFactors[0] + dcOffsets[0]);
}

// Tells how many positions may be skipped. The idle tests must match those in ProcessBlock; 0
// forces a call to it at this position, because ProcessRun does nothing.
std::uint32_t DataProcessorDc::GetRunLength(std::uint32_t limit) const {
  if (stopped_ != 0 || done_ != 0 || blockHold_ != 0 || reader_ == nullptr || output_ == nullptr) {
    return limit;
  }
  return gate_.IsOpen() || reader_->blockHasTrigger != 0 ? 0 : limit;
}

void DataProcessorDc::Restart() {
  gate_.Rearm();
  // Restart may come before Prepare has created the averager.
  if (averager_ != nullptr) {
    averager_->Restart();
  }
}

void DataProcessorDc::ComputeOverall() {
  SetOnlineValue(*output_, {output_->GetValue(), 0.0});
}
