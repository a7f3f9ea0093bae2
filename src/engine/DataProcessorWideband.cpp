/*
 * Takes one sample per position from a requested stream and routes it by state: into the
 * pre-trigger ring while the processor is done or the gate is closed, and into the statistics once
 * the gate is open. When the statistics hold a full block, CompleteResult turns them into one
 * value, averages and publishes it, and either finishes or clears the statistics for the next
 * average. GetRunLength and ProcessRun are the fast path for stretches of samples in which no
 * result falls due. The speed-controlled class reuses the set-up and the completion, but ends a
 * set by counted pulses and treats the block length as a time limit.
 */
#include "engine/DataProcessorWideband.h"

#include <bit>
#include <cmath>

#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/TriggerPercent.h"
#include "boards/Instrument.h"
#include "buffers/values/DataBufferStatic.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/records/RecordStatus.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/StreamSample.h"
#include "settings/InstrumentGlobals.h"

namespace {

// Peak of a sine whose RMS is 1.
constexpr double kSqrt2 = 1.4142135623730951;

}  // namespace

double DetectorValue(int detection, const WidebandStats& stats, double cal) {
  const double c = std::fabs(cal);
  // An undefined value passes unscaled, so that CompleteResult can still recognise it as undefined
  // after calibration.
  const auto scaled = [c](double value) { return m7100::IsUndefined(value) ? value : value * c; };
  switch (detection) {
    case kDetectRms: return scaled(stats.GetRms());
    case kDetectTruePeak: return scaled(stats.GetPeak());
    case kDetectTruePeakToPeak: return scaled(stats.GetPeakToPeak());
    case kDetectCrest: return stats.GetCrestFactor();
    case kDetectKurtosis: return stats.GetKurtosis();
    case kDetectMeanAbs: return scaled(stats.GetMeanAbs());
    // The peak a pure sine of this RMS would have: RMS 2.0 with a calibration of 0.5 gives 2.0 *
    // 1.4142 * 0.5 = 1.4142. The undefined test comes first so that the factor is not applied to
    // the marker value.
    case kDetectScaledPeak: return scaled(m7100::IsUndefined(stats.GetRms()) ? stats.GetRms() : stats.GetRms() * kSqrt2);
    case kDetectScaledPeakToPeak:
      return scaled(m7100::IsUndefined(stats.GetRms()) ? stats.GetRms() : stats.GetRms() * 2.0 * kSqrt2);
    default: return 0.0;
  }
}

DataProcessorWideband::~DataProcessorWideband() = default;

bool DataProcessorWideband::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                               std::vector<CString>*) {
  // A buffer of another kind gives null and a false return; the publishing code uses output_
  // without testing it again.
  output_ = dynamic_cast<m7100::DataBufferStatic*>(buffer);
  return output_ != nullptr;
}

void DataProcessorWideband::FreeBuffers() { pretrigger_.Free(); }

int DataProcessorWideband::GetOnlineValueCount() const {
  return detection_ == kDetectCrest || detection_ == kDetectKurtosis ? 0 : 1;
}

// Needs buffer_ set. After a false return stream_ is null, so no stream of an earlier set-up stays
// in use.
bool DataProcessorWideband::PrepareCommon(std::uint32_t blockLength) {
  stream_ = nullptr;
  if (acChannels.empty() || streams_ == nullptr) {
    return false;
  }
  const MeasDef& def = buffer_->GetMeasDef();
  FilterRequest request;
  request.channel = acChannels[0];
  request.rate = def.GetSampleRate();
  request.integration = acOrders.empty() ? 0 : acOrders[0];
  if (def.type == kMeasEnvStat) {
    request.highPass = def.settings.envStat.envelopeLowFrequency;
    request.lowPass = def.settings.envStat.envelopeHighFrequency;
    request.envelope = true;
    // The envelope is requested at the measurement's own sample rate, so a block length in samples
    // lasts as long as in the plain branch.
    request.envelopeRate = request.rate;
    request.envelopeLowPass = static_cast<float>(request.rate);
  } else {
    request.highPass = static_cast<float>(def.GetLowFrequency());
    request.lowPass = static_cast<float>(def.GetHighFrequency());
  }
  if (!streams_->RequestStream(&request, nullptr, stream_) || stream_ == nullptr) {
    stream_ = nullptr;
    return false;
  }
  const std::uint32_t* detection = def.GetDetectionTypePtrConst();
  detection_ = detection != nullptr ? static_cast<int>(*detection) : kDetectRms;
  const auto rate = static_cast<float>(request.rate);
  // The length is passed as an int; the cap keeps a count above 0x7FFFFFFF from turning negative.
  stats_.Init(rate, rate, static_cast<int>(std::min<std::uint32_t>(blockLength, 0x7FFFFFFF)));
  averager_ = CreateValueAverager(detection);
  if (board_ != nullptr && !acChannels.empty()) {
    // The board's options replace a class given by SetMachineClass; without a board or options
    // that class stays.
    if (const ChannelOptions* options = board_->GetChannelOptions(acChannels[0] % BoardConfig::kChannels)) {
      IsoMachineClass machineClass;
      machineClass.group = options->group;
      machineClass.flexible = options->foundation;
      machineClass_ = machineClass;
      // Low six bits hold the group, bit 6 the foundation: group 2 with a foundation flag gives
      // 0x42.
      channelCode_ = (options->group & 0x3F) | (options->foundation != 0 ? 0x40 : 0);
    }
  }
  // Must follow the block above, which may have just changed the machine class.
  zoneLimits_.Set(&def, machineClass_ ? &*machineClass_ : nullptr);
  return true;
}

bool DataProcessorWideband::Prepare(int) {
  FreeBuffers();
  const MeasDef& def = buffer_->GetMeasDef();
  const std::int32_t* count = def.GetSampleCountPtrConst();
  // A missing, zero or negative count is passed on as length 0.
  if (!PrepareCommon(count != nullptr && *count > 0 ? static_cast<std::uint32_t>(*count) : 0)) {
    return false;
  }
  const int percent = streams_->pretriggerPercent;
  // The block length is read back from the statistics, so this has to come after PrepareCommon has
  // initialised them.
  gate_.Init(StartsFreeRunning(), percent, stats_.GetBlockLength());
  if (!pretrigger_.Init(PercentOfLength(percent, stats_.GetBlockLength()))) {
    return false;
  }
  // A prepared processor counts as done: samples go to the ring alone until a start clears this
  // flag.
  done_ = 1;
  return true;
}

void DataProcessorWideband::ProcessBlock() {
  if (stopped_ != 0 || blockHold_ != 0) {
    return;
  }
  double value = 0.0;
  std::uint8_t trigger = 0;
  if (!TakeStreamSample(stream_, value, trigger)) {
    return;
  }
  if (done_ != 0) {
    // The ring keeps filling between measurements, so the history before the next trigger is ready
    // when measuring starts.
    pretrigger_.Push(value);
    return;
  }
  if (gate_.IsOpen()) {
    stats_.AddSample(value);
  } else if (pretrigger_.IsFull()) {
    // The gate sees triggers only once the ring is full; one that comes earlier is passed over
    // because its history would be incomplete.
    if (gate_.Process(trigger)) {
      if (pretrigger_.IsAllocated()) {
        // The history goes in ahead of the current sample to keep time order, and it counts
        // towards the block: with a length of 1000 and a ring of 250, 750 samples are still
        // needed, this one included.
        stats_.AddBlock(pretrigger_.Data(), static_cast<int>(pretrigger_.Capacity()));
        pretrigger_.Reset();
      }
      stats_.AddSample(value);
    } else {
      pretrigger_.Push(value);
    }
  } else {
    pretrigger_.Push(value);
  }
  if (stats_.GetCount() >= stats_.GetBlockLength()) {
    CompleteResult();
  }
}

std::uint32_t DataProcessorWideband::GetRunLength(std::uint32_t limit) const {
  // Returning the full limit means that nothing in this stretch needs ProcessBlock.
  if (stopped_ != 0 || blockHold_ != 0) {
    return limit;
  }
  const StreamRun run = StreamRunOver(stream_, limit);
  if (done_ != 0 || run.count == 0) {
    return limit;
  }
  // The result is due after the sample that completes the block; a closed gate looks at it after every sample.
  const std::uint32_t count = stats_.GetCount();
  const std::uint32_t length = stats_.GetBlockLength();
  if (gate_.IsOpen()) {
    // ProcessRun does not test for a complete block, so the run has to leave the completing sample
    // to ProcessBlock. With length 1000 and 940 samples held, the 60th sample from here is that
    // one.
    return PositionsBefore(*stream_, count < length ? length - count : 1, limit);
  }
  if (count >= length) {
    return PositionsBefore(*stream_, 1, limit);
  }
  return ClosedGateRunLength(*stream_, run, gate_, pretrigger_, limit);
}

// Expects a count that GetRunLength has allowed: no trigger is evaluated and no result completed
// here.
void DataProcessorWideband::ProcessRun(std::uint32_t count) {
  if (stopped_ != 0 || blockHold_ != 0) {
    return;
  }
  const StreamRun run = StreamRunOver(stream_, count);
  if (run.count == 0) {
    return;
  }
  const double* values = stream_->firstOutput + run.first;
  if (done_ == 0 && gate_.IsOpen()) {
    stats_.AddSamples(values, run.count, run.step);
    return;
  }
  if (done_ == 0 && gate_.counting) {
    // The gate is not called per sample on this path, so its running count is advanced by the
    // whole run at once.
    gate_.count += static_cast<std::int32_t>(run.count);
  }
  // The run's samples lie step values apart in the stream's output; with step 2 the ring receives
  // values 0, 2, 4 and so on.
  pretrigger_.PushEach(run.count, [values, step = run.step](std::uint32_t k) { return values[k * step]; });
}

void DataProcessorWideband::CompleteResult() {
  UpdateStatusWord();
  // raw stays the value of this block for the extremes, while value passes through the averager
  // before it is classified, published and exported.
  const double raw = DetectorValue(detection_, stats_, acFactors.empty() ? 1.0 : acFactors[0]);
  double value = raw;
  bool done = false;
  // A value that cannot be computed joins neither the average nor the extremes.
  const bool defined = !m7100::IsUndefined(raw);
  if (defined) {
    done = averager_->Average(value);
    zoneLimits_.Evaluate(value, zone_, exceeded_);
  } else {
    // The average does not advance on an undefined block; it ends here only if its count has
    // already reached the target.
    done = averager_->count >= averager_->n;
  }
  header_.averages = averager_->count;
  // The zone, the boundary exceeded and the machine class travel in the header, where the
  // KOVAN evaluation copies them from.
  header_.proc32 = zone_;
  // The float's 32 bits travel unchanged in an integer field, so a reader has to cast the bits
  // back instead of converting the number.
  header_.proc36 = std::bit_cast<std::uint32_t>(exceeded_);
  header_.proc40 = static_cast<BYTE>(channelCode_);
  // Value, header and extremes change under one lock, which UnlockResult ends, so a reader does
  // not meet a new value with an old header.
  output_->Lock();
  output_->SetValue(value);
  output_->NewData(header_, done, true);
  if (defined) {
    output_->UpdateMinMax(raw);
  }
  if (done) {
    WriteTxtValues(&value, 1);
  }
  UnlockResult(*output_, done);
  if (done) {
    done_ = 1;
    Restart();
    return;
  }
  RearmForNextAverage();
  // Only the block's statistics are cleared; the averager keeps what it has gathered until done.
  stats_.Reset();
}

void DataProcessorWideband::Restart() {
  gate_.Rearm();
  pretrigger_.Reset();
  stats_.Reset();
  // There is no averager before PrepareCommon has made one.
  if (averager_ != nullptr) {
    averager_->Restart();
  }
}

void DataProcessorWideband::ComputeOverall() {
  SetOnlineValue(*output_, {output_->GetValue(), 0.0});
}

bool DataProcessorWidebandSpeedControled::Prepare(int) {
  FreeBuffers();
  const MeasDef& def = buffer_->GetMeasDef();
  const std::int32_t* count = def.GetSampleCountPtrConst();
  const int read = count != nullptr ? *count : 0;
  // The longest a set of revolutions may take: two seconds per revolution, at most the limit of the table.
  const int limit = MeasDef::LimitSampleRate(def.GetSampleRate(), read);
  // The limit becomes the block length of the statistics, which ProcessBlock uses as a time-out
  // and not as the size of a result.
  if (!PrepareCommon(limit > 0 ? static_cast<std::uint32_t>(limit) : 0)) {
    return false;
  }
  // There is no pre-trigger here, as a set of revolutions starts at a pulse.
  gate_.Init(StartsFreeRunning(), 0, 0);
  counted_ = 0;
  revolutions_ = RevolutionsByDefinition();
  done_ = 1;
  return true;
}

void DataProcessorWidebandSpeedControled::ProcessBlock() {
  if (stopped_ != 0 || blockHold_ != 0 || done_ != 0) {
    return;
  }
  double value = 0.0;
  std::uint8_t trigger = 0;
  if (!TakeStreamSample(stream_, value, trigger)) {
    return;
  }
  if (gate_.IsOpen()) {
    stats_.AddSample(value);
    // The sample carrying the closing pulse belongs to the finished set. With four revolutions the
    // opening pulse counts as zero and the fourth pulse after it completes the result.
    if (trigger == 1 && ++counted_ == revolutions_) {
      counted_ = 0;
      CompleteResult();
      return;
    }
  } else if (gate_.Process(trigger)) {
    counted_ = 0;  // the opening pulse starts the first revolution
    stats_.AddSample(value);
  }
  // The limit was reached before the last revolution: the samples are dropped and a low-speed
  // status goes out in place of a value.
  if (stats_.GetCount() >= stats_.GetBlockLength()) {
    stats_.Reset();
    PublishStatus(output_, m7100::kStatusLowSpeed);
  }
}

void DataProcessorWidebandSpeedControled::Restart() {
  // ProcessBlock ignores samples while this hold is set, so a finished measurement stays at rest
  // until the hold is released.
  blockHold_ = 1;
  gate_.Rearm();
  stats_.Reset();
  if (averager_ != nullptr) {
    averager_->Restart();
  }
}
