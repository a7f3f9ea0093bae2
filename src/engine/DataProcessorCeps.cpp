/*
 * Collects stream samples into records and publishes the averaged cepstrum after each full one.
 * Prepare requests the filtered stream, lets the calculator fix the block length and sizes both
 * rings from it, so the calculator has to be set up before the rings. ProcessBlock fills the rings
 * through the gate, and CompleteRecord computes, publishes and then either prepares the next
 * record or restarts.
 */
#include "engine/DataProcessorCeps.h"

#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/TriggerPercent.h"
#include "buffers/signals/DataBufferCeps.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/SampleRates.h"
#include "engine/StreamSample.h"
#include "online/OnlineInterface.h"

DataProcessorCeps::~DataProcessorCeps() { calc_.Reset(); }

bool DataProcessorCeps::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                           std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferCeps*>(buffer);
  return output_ != nullptr;
}

void DataProcessorCeps::FreeBuffers() {
  calc_.Reset();
  record_.Free();
  pretrigger_.Free();
}

bool DataProcessorCeps::Prepare(int) {
  FreeBuffers();
  stream_ = nullptr;
  if (acChannels.empty() || streams_ == nullptr) {
    return false;
  }
  const MeasDef& def = buffer_->GetMeasDef();
  const int percent = streams_->pretriggerPercent;
  const std::int32_t* lines = def.GetLinesPtrConst();
  int range = 0;
  int size = 0;
  if (lines != nullptr && RoundUpFmax(*lines, range, size)) {
    header_.proc25 = static_cast<std::uint32_t>(SignedPercentOfLength(percent, static_cast<std::uint32_t>(size)));
  }
  FilterRequest request;
  request.channel = acChannels[0];
  request.rate = def.GetSampleRate();
  request.highPass = static_cast<float>(def.GetLowFrequency());
  request.lowPass = static_cast<float>(def.GetHighFrequency());
  request.integration = acOrders.empty() ? 0 : acOrders[0];
  if (!streams_->RequestStream(&request, nullptr, stream_) || stream_ == nullptr) {
    stream_ = nullptr;
    return false;
  }
  const std::uint32_t* averages = def.GetAverageCountPtrConst();
  // Missing settings get neutral values: a calibration factor of 1, and one average when the count
  // is absent or 0.
  calc_.Init(lines != nullptr ? std::optional<int>(*lines) : std::nullopt, def.GetWindowPtrConst(),
             def.GetSamplePeriod(), static_cast<std::int32_t>(header_.proc25), acFactors.empty() ? 1.0 : acFactors[0],
             averages != nullptr && *averages > 0 ? *averages : 1);
  // A length of zero or less becomes 0 before the cast is used, so it fails the test below instead
  // of turning into a huge unsigned ring size.
  const int length = calc_.GetBlockLength();
  const auto n = static_cast<std::uint32_t>(length > 0 ? length : 0);
  if (n == 0 || !record_.Init(n, static_cast<std::uint32_t>(GetOverlapPercent())) ||
      !pretrigger_.Init(PercentOfLength(percent, n))) {
    return false;
  }
  gate_.Init(StartsFreeRunning(), percent, n);
  done_ = 1;
  return true;
}

void DataProcessorCeps::ProcessBlock() {
  if (stopped_ != 0) {
    return;
  }
  double value = 0.0;
  std::uint8_t trigger = 0;
  if (!TakeStreamSample(stream_, value, trigger)) {
    return;
  }
  // Being done does not end the sampling, as a stop does: IsDone also waits for a full pre-trigger
  // ring, which Restart has emptied.
  CollectRecordSample(done_ != 0, gate_, pretrigger_, record_, value, trigger);
  if (done_ == 0 && record_.IsFull()) {
    CompleteRecord();
  }
}

void DataProcessorCeps::CompleteRecord() {
  UpdateStatusWord();
  calc_.Compute(record_.Data());
  const BlockAverager& averager = calc_.GetAverager();
  header_.averages = static_cast<std::uint32_t>(averager.GetBlocksDone());
  // With a target of 4 the fourth record is the last; an exponential average never ends by itself.
  const bool done = averager.GetMode() != BlockAverager::kExponential &&
                    static_cast<std::uint32_t>(averager.GetBlocksDone()) >= averager.GetTargetCount();
  output_->Lock();
  // Limits the copy to the room in the output buffer, whatever value count was bound.
  const std::uint32_t n = std::min(valueCount_, output_->GetCapacity());
  calc_.GetMagnitude(output_->GetCepstrum(), static_cast<int>(n));
  header_.valueCount = n;
  output_->NewData(header_, done, true);
  output_->PostRead();  // minimum and maximum of the stored values
  output_->Unlock();
  if (done) {
    done_ = 1;
    // The online cell is written after the unlock and before Restart clears the average.
    if (onlineCell_ != nullptr) {
      onlineCell_->write();
    }
    Restart();
    return;
  }
  RearmUnlessOverlapping();
  // An unfinished average carries the overlapping part of this record into the next, so only the
  // remainder has to be collected anew.
  record_.KeepOverlap();
}

void DataProcessorCeps::Restart() {
  record_.Reset();
  gate_.Rearm();
  pretrigger_.Reset();
  calc_.RestartAverage();
}
