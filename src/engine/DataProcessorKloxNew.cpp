/*
 * Turns a sample stream into a curve with two values per sample group and publishes it in blocks
 * scaled to the energy or peak of the samples behind them. ProcessBlock takes one sample per call
 * and feeds it to the shared group statistics. Finished groups go to the pre-trigger rings until
 * the gate opens, and to the main ring afterwards. On the trigger the pre-trigger rings are
 * emptied into the block, and a full main ring is published, after which Restart clears the rings
 * for the next one.
 */
#include "engine/DataProcessorKloxNew.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "analysis/averaging/LevelHelpers.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/TriggerPercent.h"
#include "buffers/signals/DataBufferKloxNew.h"
#include "core/log/Logger.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/SampleRates.h"
#include "engine/StreamSample.h"
#include "online/OnlineInterface.h"

DataProcessorKloxNew::~DataProcessorKloxNew() = default;

bool DataProcessorKloxNew::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                              std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferKloxNew*>(buffer);
  return output_ != nullptr;
}

void DataProcessorKloxNew::FreeBuffers() {
  main_.Free();
  pretrigger_.Free();
  sums_.Free();
  extremes_.Free();
}

bool DataProcessorKloxNew::Prepare(int) {
  FreeBuffers();
  stream_ = nullptr;
  if (acChannels.empty() || streams_ == nullptr || output_ == nullptr) {
    return false;
  }
  const MeasDef& def = buffer_->GetMeasDef();
  const int rate = streams_->GetInputRate();
  float fmax = 0.0f;
  int fmaxRate = 0;
  // When no fmax is known for the stream rate, the rate itself is passed as the low-pass limit.
  const double lowPass = SampleRateToFmax(rate, fmax, fmaxRate) ? fmax : static_cast<double>(rate);
  const FilterRequest request =
      ChannelRequest(acChannels[0], rate, def.GetLowFrequency(), lowPass, acOrders.empty() ? 0 : acOrders[0]);
  if (!streams_->RequestStream(&request, nullptr, stream_) || stream_ == nullptr) {
    stream_ = nullptr;
    return false;
  }
  header_.kloxLayout = 1;

  const float* fsSetting = def.GetKloxSampleRatePtrConst();
  // A missing setting becomes 0, which ends in the failure below. The upper bound keeps the
  // conversion to 32 bits defined.
  const double fs = fsSetting != nullptr ? *fsSetting : 0.0;
  // FS below 2 has no half to divide by, and one above the stream rate leaves groups of one sample, whose
  // half group of 0 would make the scale infinite.
  const std::uint32_t halfRate = fs >= 2.0 && fs < 4294967296.0 ? static_cast<std::uint32_t>(fs) / 2 : 0;
  // At a stream rate of 8192 and FS 2048, halfRate is 1024 and a group has 8 samples, so
  // halfGroup_ becomes 4.
  const std::uint32_t groupSize = halfRate > 0 && rate > 0 ? static_cast<std::uint32_t>(rate) / halfRate : 0;
  if (groupSize < 2) {
    MainLog.WriteLog(0, L"DataProcessorKloxNew id = %d: FS %g gives no groups of two samples at %d Hz",
                     header_.itemId, fs, rate);
    stream_ = nullptr;
    return false;
  }
  halfGroup_ = static_cast<double>(groupSize / 2);
  statistics_.Init(groupSize);
  scale_ = acFactors.empty() ? 1.0 : acFactors[0];
  if (!main_.Init(valueCount_)) {
    return false;
  }
  const int percent = streams_->pretriggerPercent;
  gate_.Init(StartsFreeRunning(), percent, valueCount_);
  // The three pre-trigger rings share the length p, one slot per curve value, so that they reach
  // back over the same groups.
  const std::uint32_t p = PercentOfLength(percent, valueCount_);
  if (!pretrigger_.Init(p) || !sums_.Init(p) || !extremes_.Init(p)) {
    FreeBuffers();
    return false;
  }
  header_.proc25 = static_cast<std::uint32_t>(SignedPercentOfLength(percent, valueCount_));
  done_ = 1;
  blockEnergy_ = 0.0;
  blockPeak_ = 0.0;
  const std::uint32_t* detector = def.GetKloxDetectorPtrConst();
  // Without a setting the detector is 0, which PublishBlock treats as RMS scaling.
  detector_ = detector != nullptr ? *detector : 0;
  return true;
}

void DataProcessorKloxNew::ProcessBlock() {
  if (stopped_ != 0 || stream_ == nullptr) {
    return;
  }
  StreamSample sample;
  if (!TakeStreamSample(stream_, sample)) {
    return;
  }
  // Between blocks the pre-trigger rings keep filling, so the next block can already have its
  // history when it starts.
  if (done_ != 0) {
    if (pretrigger_.IsAllocated()) {
      AddPretriggerSample(sample.first, sample.mark, sample.trigger);
    }
    return;
  }
  if (gate_.IsOpen()) {
    AddSample(sample.first, sample.mark, sample.trigger);
  } else if (!pretrigger_.IsFull()) {
    AddPretriggerSample(sample.first, sample.mark, sample.trigger);  // no trigger is looked for yet
  } else if (!gate_.Process(sample.trigger)) {
    if (pretrigger_.IsAllocated()) {
      AddPretriggerSample(sample.first, sample.mark, sample.trigger);
    }
  } else {
    // The older groups must enter the main ring before the triggering sample. statistics_ is not
    // reset here, so a group begun before the trigger is completed inside the block.
    TakePretrigger();
    AddSample(sample.first, sample.mark, sample.trigger);
  }
  if (main_.IsFull() && done_ == 0) {
    PublishBlock();
  }
}

void DataProcessorKloxNew::TakePretrigger() {
  if (!pretrigger_.IsAllocated()) {
    return;
  }
  main_.CopyInOrder(pretrigger_);
  // A ring that is not full holds valid entries only below Position(). The order of the entries
  // does not matter for a sum or a maximum.
  const std::uint32_t sums = sums_.IsFull() ? sums_.Capacity() : sums_.Position();
  for (std::uint32_t i = 0; i < sums; ++i) {
    blockEnergy_ += sums_[i];
  }
  const std::uint32_t extremes = extremes_.IsFull() ? extremes_.Capacity() : extremes_.Position();
  for (std::uint32_t i = 0; i < extremes; ++i) {
    blockPeak_ = std::max(blockPeak_, std::fabs(extremes_[i]));
  }
  pretrigger_.Reset();
  sums_.Reset();
  extremes_.Reset();
}

void DataProcessorKloxNew::AddSample(double value, std::uint8_t pulse, std::uint8_t trigger) {
  // Add returns false while the group is still incomplete, and nothing is stored until it is
  // finished.
  if (!statistics_.Add(scale_ * value, pulse, trigger)) {
    return;
  }
  main_.Push({statistics_.GetFirst(), statistics_.GetPulses()});
  double energy = statistics_.GetPositiveSum() + statistics_.GetOtherSum();
  // With no pre-trigger part and a block of 1001 values, 500 groups fill 1000 slots and the next
  // group has room only for its first value.
  if (main_.IsFull()) {
    // An odd block length: the group's second value would wrap onto the block's first; it is dropped, and with
    // it the half of the group's energy that it stands for.
    energy *= 0.5;
  } else {
    // The pulse marks went with the group's first value. Repeating them here would show them
    // twice.
    main_.Push({statistics_.GetSecond(), 0});
  }
  blockEnergy_ += energy;
  blockPeak_ = std::max({blockPeak_, std::fabs(statistics_.GetMinimum()), std::fabs(statistics_.GetMaximum())});
}

void DataProcessorKloxNew::AddPretriggerSample(double value, std::uint8_t pulse, std::uint8_t trigger) {
  if (!statistics_.Add(scale_ * value, pulse, trigger)) {
    return;
  }
  pretrigger_.Push({statistics_.GetFirst(), statistics_.GetPulses()});
  pretrigger_.Push({statistics_.GetSecond(), 0});
  // The two sums are pushed separately so that this ring advances by two slots per group, in step
  // with the curve values.
  sums_.Push(statistics_.GetPositiveSum());
  sums_.Push(statistics_.GetOtherSum());
  extremes_.Push(statistics_.GetMinimum());
  extremes_.Push(statistics_.GetMaximum());
}

void DataProcessorKloxNew::PublishBlock() {
  const std::uint32_t n = main_.Capacity();
  const SampleFlagEntry* entries = main_.Data();
  // The output may hold fewer values than the block. The scale k is still computed from all n
  // entries.
  const std::uint32_t stored = std::min<std::uint32_t>(n, output_->GetCapacity());
  double* values = output_->GetSamples();
  BYTE* flags = output_->GetStatusBytes();
  double k = 1.0;
  if (detector_ == kDetectorPeak) {
    double m = 0.0;
    for (std::uint32_t i = 0; i < n; ++i) {
      m = std::max(m, std::fabs(entries[i].value));
    }
    // A curve of zeros has nothing to scale, and the test avoids dividing by zero. With a raw peak
    // of 5 and a largest curve value of 4, k is 1.25.
    k = m <= DBL_MIN ? 1.0 : blockPeak_ / m;
  } else {
    double sum = 0.0;
    for (std::uint32_t i = 0; i < n; ++i) {
      sum += entries[i].value * entries[i].value;
    }
    const double q = std::sqrt(sum / n);
    // Each curve value stands for half a group, so n * halfGroup_ is the number of raw samples
    // behind the block: 1000 values with halfGroup_ 4 stand for 4000 samples.
    k = q <= DBL_MIN ? 1.0 : std::sqrt(blockEnergy_ / (n * halfGroup_)) / q;
  }
  UpdateStatusWord();
  output_->Lock();
  for (std::uint32_t i = 0; i < stored; ++i) {
    values[i] = entries[i].value * k;
    flags[i] = entries[i].flag;
  }
  header_.valueCount = stored;
  output_->NewData(header_, true, true);
  output_->PostRead();  // the minimum and maximum of the stored values
  done_ = 1;
  blockEnergy_ = 0.0;
  blockPeak_ = 0.0;
  // ComputeOverall reads the stored samples and header_.valueCount, so it runs after both are set
  // and while the buffer is still locked. The cell itself is written after the unlock.
  if (onlineCell_ != nullptr) {
    ComputeOverall();
  }
  output_->Unlock();
  if (onlineCell_ != nullptr && done_ != 0) {
    onlineCell_->write();
  }
  // This comes last because entries points into main_, which Restart resets.
  Restart();
}

void DataProcessorKloxNew::Restart() {
  main_.Reset();
  gate_.Rearm();
  pretrigger_.Reset();
  statistics_.Reset();
}

void DataProcessorKloxNew::ComputeOverall() {
  SetOnlineValue(*output_, {RmsOf(output_->GetSamples(), static_cast<int>(header_.valueCount)), 0.0});
}
