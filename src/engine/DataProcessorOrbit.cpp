/*
 * Collects sample pairs of two probes into a record, averages whole records sample by sample and
 * publishes both channels with the x and y derived from them. ProcessBlock feeds record_ through
 * the gate and the pre-trigger ring, and a full record goes through CompleteRecord: calibrate,
 * average, store, then restart or rearm. The arrays first_ and second_ are shared by calibration,
 * averaging and the converter, so each step works on what the one before left there.
 */
#include "engine/DataProcessorOrbit.h"

#include <algorithm>
#include <new>

#include "analysis/averaging/LevelHelpers.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/TriggerPercent.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/StreamSample.h"
#include "platform/dsp/ipps.h"

DataProcessorOrbit::DataProcessorOrbit() = default;
DataProcessorOrbit::~DataProcessorOrbit() = default;

bool DataProcessorOrbit::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                            std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferOrbit*>(buffer);
  return output_ != nullptr;
}

void DataProcessorOrbit::FreeBuffers() {
  record_.Free();
  pretrigger_.Free();
  // The converter holds pointers into first_ and second_, so it is reset before they are released.
  converter_.Reset();
  std::vector<double>().swap(first_);
  std::vector<double>().swap(second_);
  for (BlockAverager& averager : averagers_) {
    averager = BlockAverager();
  }
}

bool DataProcessorOrbit::PrepareRecord(std::uint32_t length) {
  // Without both probe streams or the record memory there is nothing to measure, and the caller's
  // Prepare fails.
  if (!RequestChannelPair(stream_, true) || !record_.Init(length)) {
    return false;
  }
  try {
    first_.assign(length, 0.0);
    second_.assign(length, 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The converter keeps working on these two arrays, so they must have their final size first.
  // Resizing them later would leave it with dangling pointers.
  converter_.Init(first_.data(), second_.data(), length, buffer_->GetAcChannelDescriptor(0).position,
                  buffer_->GetAcChannelDescriptor(1).position);
  return true;
}

bool DataProcessorOrbit::Prepare(int) {
  FreeBuffers();
  const std::uint32_t length = valueCount_;
  if (!PrepareRecord(length)) {
    return false;
  }
  const std::uint32_t* averages = buffer_->GetMeasDef().GetAverageCountPtrConst();
  try {
    for (BlockAverager& averager : averagers_) {
      averager.InitFromSettings(length, averages != nullptr ? std::optional(*averages) : std::nullopt, std::nullopt,
                                false);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int percent = streams_->pretriggerPercent;
  gate_.Init(StartsFreeRunning(), percent, length);
  // The same percentage sets the gate, the size of this ring and the header's proc25, so all three
  // must come from one value of percent and length.
  if (!pretrigger_.Init(PercentOfLength(percent, length))) {
    return false;
  }
  header_.proc25 = static_cast<std::uint32_t>(SignedPercentOfLength(percent, length));
  // With done_ set, IsDone still stays false until the pre-trigger ring is full, so a measurement
  // has its history before it starts.
  done_ = 1;
  return true;
}

void DataProcessorOrbit::ProcessBlock() {
  StreamSample sample;
  // At most one sample pair is taken per call. When stopped, the stream is not read at all.
  if (stopped_ != 0 || !TakeStreamSample(stream_, sample)) {
    return;
  }
  CollectRecordSample(done_ != 0, gate_, pretrigger_, record_, DualSampleEntry{sample.first, sample.second, sample.mark},
                      sample.trigger);
  // A full record counts only while a measurement is running.
  if (done_ == 0 && record_.IsFull()) {
    CompleteRecord();
  }
}

void DataProcessorOrbit::Calibrate(std::uint32_t n) {
  // A channel without a factor passes unscaled. The count n must not exceed the length given to
  // PrepareRecord, which sized both arrays.
  const double factorA = acFactors.size() > 0 ? acFactors[0] : 1.0;
  const double factorB = acFactors.size() > 1 ? acFactors[1] : 1.0;
  const DualSampleEntry* entries = record_.Data();
  for (std::uint32_t i = 0; i < n; ++i) {
    first_[i] = entries[i].first * factorA;
    second_[i] = entries[i].second * factorB;
  }
}

void DataProcessorOrbit::CompleteRecord() {
  UpdateStatusWord();
  const std::uint32_t length = record_.Capacity();
  Calibrate(length);
  averagers_[0].AddLinear(first_.data());
  averagers_[1].AddLinear(second_.data());
  // Both averagers get one block per record, so the second one's count stands for both. With a
  // target of 4, three records are published as interim results and the fourth sets done.
  header_.averages = static_cast<std::uint32_t>(averagers_[1].GetBlocksDone());
  const bool done = header_.averages >= averagers_[1].GetTargetCount();
  if (done) {
    done_ = 1;
    blockHold_ = 1;
  }
  StoreRecord(length, done);
  if (done) {
    // Only after StoreRecord, which still reads the marks from record_.
    Restart();
    return;
  }
  RearmForNextAverage();
  // Only the record is emptied; the averagers keep their sums for the next one.
  record_.Reset();
}

void DataProcessorOrbit::StoreRecord(std::uint32_t length, bool done) {
  output_->Lock();
  const std::uint32_t n = std::min(length, output_->GetCapacity());
  const DualSampleEntry* entries = record_.Data();
  std::copy_n(first_.begin(), n, output_->GetChannelA());
  std::copy_n(second_.begin(), n, output_->GetChannelB());
  BYTE* marks = output_->GetStatusBytes();
  for (std::uint32_t i = 0; i < n; ++i) {
    // Marks cannot be averaged, so an averaged result carries those of its latest record.
    marks[i] = entries[i].flag;
  }
  // The converter reads first_ and second_, which by now hold the averages, so x and y belong to
  // the averaged orbit.
  converter_.ConvertArrays(output_->GetX(), output_->GetY(), n);
  double low = 0.0;
  double high = 0.0;
  if (n > 0) {
    // The search starts from an inverted range, which relies on the undefined value being larger
    // than any sample. Channels spanning -3 to 2 and -1 to 5 give -3 to 5. With no samples the
    // range stays 0 to 0.
    low = m7100::UndefinedValue();
    high = -low;
    double* arrays[4] = {output_->GetChannelA(), output_->GetChannelB(), output_->GetX(), output_->GetY()};
    // x and y without a conversion hold no values and stay out of the range.
    for (int k = 0; k < (converter_.HasWorkArray() ? 4 : 2); ++k) {
      double minimum = 0.0;
      double maximum = 0.0;
      ippsMinMax_64f(arrays[k], static_cast<int>(n), &minimum, &maximum);
      low = std::min(low, minimum);
      high = std::max(high, maximum);
    }
  }
  output_->SetRange(low, high);
  header_.valueCount = n;
  output_->NewData(header_, done, true);
  UnlockResult(*output_, done);
}

void DataProcessorOrbit::Restart() {
  gate_.Rearm();
  // Emptying the pre-trigger ring also holds IsDone back until it has filled again.
  pretrigger_.Reset();
  record_.Reset();
  for (BlockAverager& averager : averagers_) {
    averager.Restart();
  }
}

void DataProcessorOrbit::ComputeOverall() {
  auto& values = output_->GetOnlineValues();
  if (!values.empty()) {
    const int n = static_cast<int>(header_.valueCount);
    // One online value holds a pair, the RMS of each channel over the stored samples.
    values[0] = {RmsOf(output_->GetChannelA(), n), RmsOf(output_->GetChannelB(), n)};
  }
}
