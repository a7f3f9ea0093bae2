/*
 * Collects the samples of one stream into a record, with a separate ring for those before the
 * trigger, and stores the full record or an average in the time buffer. Prepare requests the
 * stream and sets up the rings, the averager and the gate. Samples then arrive singly through
 * ProcessBlock or in stretches through ProcessRun, with GetRunLength giving the length; both feed
 * the same rings and gate. CompleteRecord is called from ProcessBlock only, so a run must leave
 * the sample that fills the record to it. leading_ carries the record's extremes across both
 * paths.
 */
#include "engine/DataProcessorTime.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "analysis/averaging/LevelHelpers.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/TriggerPercent.h"
#include "buffers/signals/DataBufferTime.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/StreamSample.h"
#include "platform/dsp/ipps.h"

DataProcessorTime::~DataProcessorTime() = default;

bool DataProcessorTime::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                           std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferTime*>(buffer);
  return output_ != nullptr;
}

void DataProcessorTime::FreeBuffers() {
  pretrigger_.Free();
  record_.Free();
  samples_.clear();
  samples_.shrink_to_fit();
  averager_ = BlockAverager();
}

bool DataProcessorTime::RequestStream(bool demodulated) {
  if (acChannels.empty() || streams_ == nullptr) {
    return false;
  }
  const MeasDef& def = buffer_->GetMeasDef();
  FilterRequest request;
  request.channel = acChannels[0];
  request.rate = def.GetSampleRate();
  request.integration = acOrders.empty() ? 0 : acOrders[0];
  if (demodulated) {
    request.highPass = def.settings.envTime.envelopeLowFrequency;
    request.lowPass = def.settings.envTime.envelopeHighFrequency;
    request.envelope = true;
    request.envelopeRate = request.rate;
  } else {
    request.highPass = static_cast<float>(def.GetLowFrequency());
    request.lowPass = static_cast<float>(def.GetHighFrequency());
  }
  // Cleared first, so that a failed request leaves no earlier stream behind; the sample methods
  // return on a null stream_.
  stream_ = nullptr;
  return streams_->RequestStream(&request, nullptr, stream_) && stream_ != nullptr;
}

bool DataProcessorTime::Prepare(int) {
  FreeBuffers();
  if (!RequestStream(buffer_->GetMeasDef().type == kMeasEnvTime)) {
    return false;
  }
  const std::uint32_t length = valueCount_;
  const MeasDef& def = buffer_->GetMeasDef();
  const std::uint32_t* averages = def.GetAverageCountPtrConst();
  // No count, 0 and 1 all mean a single record.
  averagesWanted_ = averages != nullptr && *averages > 1 ? *averages : 1;
  try {
    // Only an averaged record is calibrated apart: a single one goes into the buffer scaled as it is stored.
    samples_.assign(averagesWanted_ > 1 ? length : 0, 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!record_.Init(length)) {
    return false;
  }
  try {
    averager_.InitFromSettings(length, averagesWanted_, std::nullopt, false);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int percent = streams_->pretriggerPercent;
  gate_.Init(StartsFreeRunning(), percent, length);
  if (!pretrigger_.Init(PercentOfLength(percent, length))) {
    return false;
  }
  triggerOffset_ = SignedPercentOfLength(percent, length);
  // The offset is signed but proc25 is not: an offset of -256 is stored as 4294967040 and has to
  // be cast back.
  header_.proc25 = static_cast<std::uint32_t>(triggerOffset_);
  done_ = 1;
  return true;
}

bool DataProcessorTime::TakeSample(double& value, std::uint8_t& trigger, std::uint8_t& mark) const {
  // flag tells whether this position has an output sample, total where it lies. Missing mark
  // arrays read as 0, so without triggerMarks no trigger is seen.
  const BlockCycleCounter* counter = stream_->blockCounter;
  if (counter == nullptr || !counter->flag || stream_->firstOutput == nullptr) {
    return false;
  }
  const std::uint32_t i = counter->total;
  value = stream_->firstOutput[i];
  trigger = stream_->triggerMarks != nullptr ? stream_->triggerMarks[i] : 0;
  mark = stream_->secondMarks != nullptr ? stream_->secondMarks[i] : 0;
  return true;
}

void DataProcessorTime::ProcessBlock() {
  // done_ is no reason to return here: an idle processor keeps taking samples, as IsDone needs a
  // full pre-trigger ring.
  if (stopped_ != 0 || blockHold_ != 0 || stream_ == nullptr) {
    return;
  }
  double value = 0.0;
  std::uint8_t trigger = 0;
  std::uint8_t mark = 0;
  if (!TakeSample(value, trigger, mark)) {
    return;
  }
  const double x = value * RingFactor();
  // Read before the sample goes in, because ExtendLeading compares the write position before and
  // after.
  const std::uint32_t before = record_.Position();
  if (CollectRecordSample(done_ != 0, gate_, pretrigger_, record_, SampleFlagEntry{x, mark}, trigger)) {
    ExtendLeading(before, x);
  }
  if (done_ == 0 && record_.IsFull()) {
    CompleteRecord();
  }
}

std::uint32_t DataProcessorTime::GetRunLength(std::uint32_t limit) const {
  // ProcessRun ignores its samples under the same three conditions, so the whole limit can be
  // passed over in one run.
  if (stopped_ != 0 || blockHold_ != 0 || stream_ == nullptr) {
    return limit;
  }
  return CollectingRunLength(stream_, done_ != 0, gate_, pretrigger_, record_, limit);
}

void DataProcessorTime::ProcessRun(std::uint32_t count) {
  if (stopped_ != 0 || blockHold_ != 0 || stream_ == nullptr) {
    return;
  }
  const StreamRun run = StreamRunOver(stream_, count);
  const double* values = stream_->firstOutput;
  const std::uint8_t* marks = stream_->secondMarks;
  const double factor = RingFactor();
  if (run.step == 1) {
    // Consecutive samples: values and marks copy as blocks.
    const double* from = values + run.first;
    const std::uint8_t* marksFrom = marks != nullptr ? marks + run.first : nullptr;
    const std::uint32_t n = run.count;
    CollectRunWith(done_ != 0, gate_, pretrigger_, record_, n, [this, from, marksFrom, n, factor](ValueFlagRing& ring) {
      const bool record = &ring == &record_;
      ring.PushChunks(n, [this, &ring, record, from, marksFrom, factor](std::uint32_t position, std::uint32_t k,
                                                                       std::uint32_t chunk) {
        // A record written from its start by runs has its extremes taken on the way.
        if (record && position == 0) leading_ = {};
        // A chunk that joins on to the samples already ranged is scaled and ranged in one pass,
        // say position 300 with a count of 300. Another chunk, or one for the pre-trigger ring, is
        // only scaled.
        if (record && position == leading_.count) {
          m7100::DataBufferTime::ScaleIntoRecord(from + k, factor, ring.Values() + position, chunk, leading_);
        } else {
          ippsMulC_64f(from + k, factor, ring.Values() + position, static_cast<int>(chunk));
        }
        std::uint8_t* flags = ring.Flags() + position;
        if (marksFrom != nullptr) {
          std::copy(marksFrom + k, marksFrom + k + chunk, flags);
        } else {
          // The ring is reused, so old flags would stay if absent marks were not written as 0.
          std::fill(flags, flags + chunk, std::uint8_t{0});
        }
      });
    });
    return;
  }
  // No extremes are taken on this path. Giving up the count keeps later chunks from going on with
  // a range that has a gap.
  leading_.count = kNotLeading;
  CollectRun(done_ != 0, gate_, pretrigger_, record_, run.count, [&run, values, marks, factor](std::uint32_t k) {
    const std::uint32_t i = run.first + k * run.step;
    return SampleFlagEntry{values[i] * factor, marks != nullptr ? marks[i] : std::uint8_t{0}};
  });
}

void DataProcessorTime::StoreRecord(const double* values, double factor, std::uint32_t length, bool done) {
  output_->Lock();
  // With averaging, the values come from samples_, but the marks are still those of the latest
  // record.
  header_.valueCount = output_->StoreSamples(values, factor, record_.Flags(), length);
  output_->NewData(header_, done, true);
  UnlockResult(*output_, done);
}

void DataProcessorTime::ExtendLeading(std::uint32_t before, double x) {
  if (before == 0) leading_ = {};
  // The sample that fills the ring wraps the position: with a capacity of 1024, before is 1023 and
  // after is 0.
  const std::uint32_t after = record_.Position();
  // One sample went in (not a pre-trigger part with it) right behind those ranged.
  const bool one = after == before + 1 || (after == 0 && record_.IsFull() && before + 1 == record_.Capacity());
  if (one && before == leading_.count) {
    leading_.Add(x);
  } else {
    leading_.count = kNotLeading;
  }
}

void DataProcessorTime::ExchangeRecord(std::uint32_t length, bool done) {
  output_->Lock();
  header_.valueCount = output_->ExchangeRecord(record_.ValueArray(), record_.FlagArray(), length, leading_);
  // The ring now holds the arrays that came from the buffer, so the range no longer describes its
  // contents.
  leading_.count = kNotLeading;
  output_->NewData(header_, done, true);
  UnlockResult(*output_, done);
}

void DataProcessorTime::CompleteRecord() {
  UpdateStatusWord();
  const std::uint32_t length = record_.Capacity();
  // Calibrated here because RingFactor is 1.0 while averaging; StoreRecord then gets 1.0, so the
  // factor is not applied twice.
  if (averagesWanted_ > 1) {
    const double* values = record_.Values();
    const double factor = Factor();
    for (std::uint32_t i = 0; i < length; ++i) {
      samples_[i] = values[i] * factor;
    }
    averager_.AddLinear(samples_.data());
  }
  header_.averages = static_cast<std::uint32_t>(averager_.GetBlocksDone());
  const bool done = header_.averages >= averagesWanted_;
  if (done) {
    done_ = 1;
    blockHold_ = 1;
  }
  if (averagesWanted_ > 1) {
    StoreRecord(samples_.data(), 1.0, length, done);
  } else {
    ExchangeRecord(length, done);
  }
  if (done) {
    Restart();
  } else {
    // Restart would also restart the averager here and lose the average so far.
    RearmForNextAverage();
    record_.Reset();
  }
}

void DataProcessorTime::Restart() {
  gate_.Rearm();
  pretrigger_.Reset();
  record_.Reset();
  averager_.Restart();
}

void DataProcessorTime::ComputeOverall() {
  // The RMS runs over header_.valueCount, the count the last store returned, not over the ring's
  // capacity.
  SetOnlineValue(*output_, {RmsOf(output_->GetSamples(), static_cast<int>(header_.valueCount)), 0.0});
}
