/*
 * Turns a module's block stream into published results for an output buffer, with child processors
 * prepared, started and advanced along with their parent. BindOutput sets buffer, count and rate;
 * PrepareAll then readies buffer, children and streams; StartMeasurement opens a measurement once
 * the last one is done, with done_ marking the state. Input overloads and faults collect in bit
 * words until the header takes them. Results leave through PublishAveragedValue, UpdateProgress or
 * PublishResult, which lock the buffer for the hand-over, write the online cell after unlocking
 * and call Restart when the measurement ends.
 */
#include "engine/DataProcessor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/averaging/LevelHelpers.h"
#include "analysis/fft/TimeWindow.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/signal/Proc.h"
#include "analysis/speed/SpeedSource.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/values/DataBufferStatic.h"
#include "core/log/Logger.h"
#include "core/values/AngleAmplitude.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/measdef/SampleRates.h"
#include "datamodel/measdef/WindowSetting.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "datamodel/signals/SpectrumOps.h"
#include "engine/AvgStat.h"
#include "engine/OrbitConverter.h"
#include "engine/ProcessorModul.h"
#include "engine/StreamSample.h"
#include "files/ProjectItem.h"
#include "online/OnlineInterface.h"
#include "platform/base/TextCodec.h"
#include "settings/InstrumentGlobals.h"

namespace {

// Bits of the status word for the first three inputs of each set.
constexpr std::uint32_t kOverloadBits[3] = {4, 8, 0x20};
// Distinct from the overload bits, so one word can hold both: a first AC input that is overloaded
// and faulty gives 4 | 1 = 5.
constexpr std::uint32_t kFaultBits[3] = {1, 2, 0x10};
// ApplyBlockStatus collects no overload or fault bits for this type.
constexpr int kMeasTypeRecord = 25;

void SetBit(std::uint32_t& word, std::uint32_t bit, bool on) {
  if (on) {
    word |= bit;
  } else {
    word &= ~bit;
  }
}

}  // namespace

DataProcessor::DataProcessor() { header_.Clear(); }

DataProcessor::~DataProcessor() {
  if (exportFile_ != nullptr) {
    std::fclose(exportFile_);
  }
}

// The buffer id is kept beside the source so that UsesSpeedOf can tell which processor the speed
// comes from.
void DataProcessor::SetSpeedSource(std::uint32_t bufferId, std::shared_ptr<SignalAnalysis::SpeedSource> source) {
  speedSourceId_ = bufferId;
  speedSource_ = std::move(source);
}

void DataProcessor::SetOnlineCell(OnlineCell* cell, OnlineLogger* logger) {
  onlineCell_ = cell;
  onlineLogger_ = logger;
}

void DataProcessor::CreateOnlineCell(OnlineInterface* onlineInterface) {
  // The old cell goes first and the raw pointers to it are cleared, so an early return below
  // leaves nothing pointing at a destroyed cell.
  ownedCell_.reset();
  SetOnlineCell(nullptr, nullptr);
  if (onlineInterface == nullptr || buffer_ == nullptr || buffer_->GetFreeRun() != 0) {
    return;
  }
  // The online values get their size before the cell is created on the buffer; a negative count is
  // taken as 0.
  buffer_->GetOnlineValues().assign(static_cast<std::size_t>(std::max(0, GetOnlineValueCount())), {0.0, 0.0});
  ownedCell_ = onlineInterface->createCell(*buffer_);
  if (ownedCell_ != nullptr) {
    SetOnlineCell(ownedCell_.get(), ownedCell_->getLogger());
  }
}

void DataProcessor::BindOutput(m7100::DataBuffer* buffer, std::uint32_t valueCount, double analysisRate) {
  buffer_ = buffer;
  valueCount_ = valueCount;
  analysisRate_ = analysisRate;
  firstRecord_ = 1;
  // Clearing comes before the fields below are filled. Anything a caller adds to the header must
  // therefore be set after BindOutput, as BindInputChild does with the angle direction.
  header_.Clear();
  header_.itemId = buffer != nullptr ? buffer->GetItem().id : 0;
  header_.valueCount = valueCount;
  header_.proc49 = 13;
  progressByTime_ = false;
  sawFullBlock_ = false;
  if (buffer != nullptr) {
    buffer->SetProgressByTime(false);
    buffer->SetProgressSeconds(0);
  }
}

void DataProcessor::SetBlockDuration(double seconds) {
  // Call after BindOutput, which switches time progress off again and supplies the rate. The
  // duration is stored even when the rate keeps time progress off.
  blockDuration_ = seconds;
  EnableTimeProgress();
}

void DataProcessor::EnableTimeProgress() {
  // UpdateProgress divides by this rate, so time progress stays off without a positive one.
  if (analysisRate_ <= 0.0) {
    return;
  }
  progressByTime_ = true;
  if (buffer_ != nullptr) {
    buffer_->SetProgressByTime(true);
  }
}

int DataProcessor::GetShownProgressSeconds() const {
  return buffer_ != nullptr ? buffer_->GetProgressSeconds() : 0;
}

double DataProcessor::GetBlockDuration() const { return buffer_ != nullptr ? buffer_->GetBlockDuration() : 0.0; }

double DataProcessor::GetBufferOverlap() const {
  return buffer_ != nullptr ? buffer_->GetOverlap(static_cast<int>(header_.proc20)) : 0.0;
}

double DataProcessor::GetMeasurementDuration() const {
  if (buffer_ == nullptr) {
    return 0.0;
  }
  // With a board, its set-up determines the duration; without one, the speed mode in the header
  // does. The settling time is added in both cases.
  const double duration = board_ != nullptr ? buffer_->GetMeasurementDurationFor(board_->setup)
                                            : buffer_->GetMeasurementDuration(static_cast<int>(header_.proc20));
  return duration + GetSettlingSeconds();
}

void DataProcessor::InitWindow(TimeWindow& window, const m7100::WindowSetting& setting, int length,
                               double samplePeriod) const {
  // Shift and length are set in milliseconds and become sample indices here. Their use depends on
  // the kind: the gate takes both as indices, the exponential window turns the second into a
  // factor, and the others ignore them.
  const int start = m7100::MsToSampleIndex(setting.shift, samplePeriod, static_cast<std::int32_t>(header_.proc25));
  const int second = m7100::MsToSampleIndex(setting.length, samplePeriod, 0);
  switch (setting.kind) {
    case m7100::WindowSetting::kRectangular:
      window.InitNone();
      break;
    case m7100::WindowSetting::kTransient:
      window.InitGate(length, start, second);
      break;
    case m7100::WindowSetting::kExponential:
      window.InitExponential(length, start, m7100::ExponentialWindowFactor(second));
      break;
    case m7100::WindowSetting::kFlatTop:
      window.InitFlatTop(length);
      break;
    // An unknown kind falls back to Hanning.
    default:
      window.InitHanning(length);
      break;
  }
}

bool DataProcessor::UsesSpeedOf(const DataProcessor& other) const {
  if (buffer_ == nullptr || other.buffer_ == nullptr) {
    return false;
  }
  const std::uint32_t otherId = other.buffer_->GetItem().id;
  const m7100::SpeedSourceParam* param = buffer_->GetItem().node.measurement.speedSource.get();
  // The type is tested before the cast, because only the other-cell parameter has a source id.
  if (param != nullptr && param->GetType() == m7100::kSpeedSourceOtherCell &&
      static_cast<const m7100::SpeedSourceOtherCellParam*>(param)->sourceId == otherId) {
    return true;
  }
  // A source bound by SetSpeedSource counts too, even if the buffer's own definition does not name
  // the other cell.
  return speedSource_ != nullptr && speedSourceId_ == otherId;
}

void DataProcessor::RunProcs() {
  for (SignalAnalysis::Proc* proc : procs_) {
    proc->Run();
  }
}

void DataProcessor::RefreshListenerSpeed(DataProcessor& listener) { listener.header_.speed = listener.CurrentSpeed(); }

bool DataProcessor::StartsFreeRunning() const {
  return (streams_ != nullptr && streams_->freeRun) || (buffer_ != nullptr && buffer_->GetFreeRun() != 0);
}

void DataProcessor::RearmForNextAverage() {
  if (streams_ != nullptr && streams_->rearmPerAverage) {
    gate_.Rearm();
  }
}

std::int64_t DataProcessor::LimitDurationByDefinition() {
  const std::int64_t limit = static_cast<std::int64_t>(buffer_->GetMeasDef().GetDensityDurationFileTime());
  SetDurationLimit(limit);
  // Requires one average beyond those already made: with 4 in the header, IsFinished waits for the
  // fifth before the duration can end the measurement.
  SetMinimumAverages(header_.averages + 1);
  return limit;
}

void DataProcessor::RearmUnlessOverlapping() {
  // Reads streams_ without a null test, so it may be called only after PrepareAll was given a
  // stream manager.
  if (streams_->ignoresOverlap) {
    gate_.Rearm();
  }
}

// The caller must hold the buffer's lock. The overall value is computed under it, so it belongs to
// the result just stored, while the cell is written after the release so that the write does not
// hold up readers.
void DataProcessor::UnlockResult(m7100::DataBuffer& buffer, bool done) {
  const bool sendCell = done && onlineCell_ != nullptr;
  if (sendCell) {
    ComputeOverall();
  }
  buffer.Unlock();
  if (sendCell) {
    onlineCell_->write();
  }
}

void DataProcessor::ContinueAfterResult(bool done) {
  if (done) {
    done_ = 1;
    Restart();
  } else {
    // An unfinished average goes on; the gate is rearmed only if the streams ask for that per
    // average.
    RearmForNextAverage();
  }
}

int DataProcessor::RevolutionsByDefinition() const {
  const std::int32_t* count = buffer_->GetMeasDef().GetSampleCountPtrConst();
  const int minimum = context_.limits != nullptr ? context_.limits->minTriggerCount : 1;
  const int maximum = context_.limits != nullptr ? context_.limits->maxTriggerCount : 16;
  // A missing count is taken as 1. Without limits the range is 1 to 16, so a defined 40 becomes
  // 16.
  return std::clamp(count != nullptr ? *count : 1, minimum, maximum);
}

std::unique_ptr<SignalAnalysis::AvgStat> DataProcessor::CreateValueAverager(const std::uint32_t* kind) const {
  const MeasDef& def = buffer_->GetMeasDef();
  const bool floating = context_.globals != nullptr && context_.globals->floatingAverage;
  return CreateAvgStatFromSettings(def.GetAverageCountPtrConst(), def.GetStaticOptionPtrConst(), kind, floating);
}

void DataProcessor::PublishAveragedValue(m7100::DataBufferStatic& output, SignalAnalysis::AvgStat& averager,
                                         double raw) {
  blockHold_ = 1;
  UpdateStatusWord();
  double value = raw;
  // Average overwrites its argument, so raw keeps the single value. With linear averaging over 2,
  // the inputs 2 and 4 publish 3 at the second step, while UpdateMinMax receives 4.
  const bool done = averager.Average(value);
  header_.averages = averager.count;
  done_ = done ? 1 : 0;
  output.Lock();
  output.SetValue(value);
  output.NewData(header_, done, true);
  output.UpdateMinMax(raw);
  if (done) {
    WriteTxtValues(&value, 1);
  }
  // Releases the lock taken above; ContinueAfterResult must follow it, since it may restart the
  // measurement.
  UnlockResult(output, done);
  ContinueAfterResult(done);
}

bool DataProcessor::RequestChannelPair(StreamPair*& stream, bool bandLimited) {
  if (acChannels.size() < 2 || streams_ == nullptr) {
    return false;
  }
  const MeasDef& def = buffer_->GetMeasDef();
  const int rate = def.GetSampleRate();
  // An upper frequency of 0 is passed when the pair is not to be band limited.
  const double high = bandLimited ? def.GetHighFrequency() : 0.0;
  const FilterRequest first =
      ChannelRequest(acChannels[0], rate, def.GetLowFrequency(), high, acOrders.size() > 0 ? acOrders[0] : 0);
  const FilterRequest second =
      ChannelRequest(acChannels[1], rate, def.GetLowFrequency(), high, acOrders.size() > 1 ? acOrders[1] : 0);
  // Cleared first, so that a pointer from an earlier request cannot pass for success.
  stream = nullptr;
  return streams_->RequestStream(&first, &second, stream) && stream != nullptr;
}

bool DataProcessor::SetupChild(DataProcessor& child, m7100::DataBuffer* buffer, std::uint32_t& status,
                               std::vector<CString>& errors, std::vector<CString>* warnings, bool fixedDefinition) {
  return child.Setup(context_, buffer, nullptr, status, errors, warnings, conditions_, !fixedDefinition);
}

bool DataProcessor::BindChildBuffer(DataProcessor& child, m7100::DataBuffer& buffer, std::uint32_t count,
                                    double analysisRate) {
  std::uint32_t status = 0;
  std::vector<CString> errors;
  if (!child.AttachOutputBuffer(&buffer, status, errors, nullptr)) {
    return false;
  }
  // Allocated before binding, so the child never has an output without room for its values.
  buffer.Allocate(static_cast<int>(count));
  child.BindOutput(&buffer, count, analysisRate);
  return true;
}

bool DataProcessor::BindChildByDefinition(DataProcessor& child, m7100::DataBuffer& buffer) {
  // At least one value is allocated even if the definition gives none; the upper analysis rate is
  // the one passed on.
  const int count = std::max(1, buffer.GetMeasDef().GetValueCount());
  int low = 0;
  int high = 0;
  buffer.GetMeasDef().GetAnalysisSampleRate(low, high);
  return BindChildBuffer(child, buffer, static_cast<std::uint32_t>(count), high);
}

bool DataProcessor::BindInputChild(DataProcessor& child, int input, m7100::DataBuffer& buffer, std::uint32_t count) {
  const std::size_t k = static_cast<std::size_t>(input);
  // Inputs beyond the parent's lists get defaults: with one channel listed, input 1 takes channel
  // 1, factor 1.0 and order 0.
  child.acChannels = {k < acChannels.size() ? acChannels[k] : static_cast<std::uint8_t>(input)};
  child.acFactors = {k < acFactors.size() ? acFactors[k] : 1.0};
  child.acOrders = {k < acOrders.size() ? acOrders[k] : 0};
  if (!BindChildBuffer(child, buffer, count, 0.0)) {
    return false;
  }
  child.GetHeader().SetAnglesCounting(header_.GetAnglesCounting());
  return true;
}

void DataProcessor::SetOnlineValue(m7100::DataBuffer& buffer, std::pair<double, double> value) {
  auto& values = buffer.GetOnlineValues();
  // An empty list means no online values were set up, and the value is dropped. Otherwise only the
  // first entry is written.
  if (!values.empty()) {
    values[0] = value;
  }
}

std::pair<double, double> DataProcessor::PolarOnlineValue(double amplitude, double phaseDegrees) {
  // One unusable part makes the whole pair undefined, because neither coordinate can be formed
  // without both. Amplitude 2 at 90 degrees gives about (0, 2).
  if (!m7100::IsDefined(amplitude) || !m7100::IsDefined(phaseDegrees) || !std::isfinite(amplitude) ||
      !std::isfinite(phaseDegrees)) {
    return {m7100::UndefinedValue(), m7100::UndefinedValue()};
  }
  const double radians = phaseDegrees * std::numbers::pi / 180.0;
  return {amplitude * std::cos(radians), amplitude * std::sin(radians)};
}

void DataProcessor::CopyChannelDescriptors() {
  const RecordingSetup* description = streams_ != nullptr ? streams_->channelDescription : nullptr;
  std::vector<AcSensor>& ac = buffer_->GetLiveAcDescriptors();
  // Without a stream description or a board there is nothing to copy: the buffer keeps the
  // descriptors it was given.
  const bool copying = description != nullptr || board_ != nullptr;
  // Defaults are written first, so an input without a sensor does not keep the descriptor of an
  // earlier set-up.
  if (copying) ac.assign(acChannels.size(), m7100::DataBuffer::DefaultAcDescriptor());
  for (std::size_t i = 0; i < acChannels.size(); ++i) {
    // The remainder keeps the index inside the sensor array. The stream's description takes
    // precedence over the board, so a replayed recording shows its own sensors.
    const int channel = acChannels[i] % kBoardAcChannels;
    const AcSensor* sensor = description != nullptr ? &description->acSensors[channel]
                             : board_ != nullptr    ? board_->GetAcSensor(channel)
                                                    : nullptr;
    if (sensor != nullptr) {
      buffer_->SetAcChannelDescriptor(static_cast<int>(i), *sensor);
    }
  }
  // Orientation has a meaning only for a pair of probes; any other number of inputs gives 0.
  orientation_ = ac.size() == 2 && ProbeOrientation(ac[0].position, ac[1].position) ? 1 : 0;
  std::vector<DcSensor>& dc = buffer_->GetLiveDcDescriptors();
  if (copying) dc.assign(dcChannels.size(), m7100::DataBuffer::DefaultDcDescriptor());
  for (std::size_t i = 0; i < dcChannels.size(); ++i) {
    const int channel = dcChannels[i] % kBoardDcChannels;
    const DcSensor* sensor = description != nullptr ? &description->dcSensors[channel]
                             : board_ != nullptr    ? board_->GetDcSensor(channel)
                                                    : nullptr;
    if (sensor != nullptr) {
      buffer_->SetDcChannelDescriptor(static_cast<int>(i), *sensor);
    }
  }
}

void DataProcessor::PrepareBuffer() {
  // A graph may rebuild its view of the buffer (units, transforms) while the loop prepares it.
  struct Hold {
    m7100::DataBuffer& buffer;
    explicit Hold(m7100::DataBuffer& b) : buffer(b) { buffer.Lock(); }
    // Unlocks however the function is left, also when one of the steps below throws.
    ~Hold() { buffer.Unlock(); }
  } hold(*buffer_);
  buffer_->ClearFinal();
  CopyChannelDescriptors();
  buffer_->UpdateSignalUnits(AnglesCounting());
  buffer_->UpdateTransforms();
}

bool DataProcessor::PrepareAll(ChannelStreamManager* streams, int argument) {
  streams_ = streams;
  // Refused before the buffer or any child is changed, though streams_ is already set.
  if (buffer_ == nullptr || !IsValueCountAllowed(valueCount_)) {
    return false;
  }
  PrepareBuffer();
  blockHold_ = 0;
  // Children come before this processor's own Prepare, so that step can rely on them. The first
  // failure ends the whole preparation, and children already prepared stay so.
  for (DataProcessor* child : children_) {
    if (!child->PrepareAll(streams, argument)) {
      return false;
    }
  }
  return Prepare(argument);
}

bool DataProcessor::ChildrenDone() const {
  // Asks the direct children; with none the answer is true.
  for (const DataProcessor* child : children_) {
    if (!child->IsDone()) {
      return false;
    }
  }
  return true;
}

bool DataProcessor::ReadsTacho() const {
  // The tacho is needed as soon as one user exists: this processor's speed, a speed source in the
  // buffer's definition, or a child at any depth.
  if (placeSpeed_ || speedSource_ != nullptr) return true;
  if (buffer_ != nullptr && buffer_->GetItem().node.measurement.speedSource != nullptr) return true;
  for (const DataProcessor* child : children_)
    if (child->ReadsTacho()) return true;
  return ReadsTachoItself();
}

bool DataProcessor::AnglesCounting() const {
  return context_.globals != nullptr && context_.globals->GetAnglesCounting();
}

double DataProcessor::CurrentSpeed() const {
  if (!placeSpeed_) {
    return 0.0;
  }
  const std::uint32_t index = modul_ != nullptr ? modul_->GetBlockIndex() : 0;
  // A bound speed source goes before the module's own speed, both asked for the same block.
  // Without a module the index is 0.
  if (speedSource_ != nullptr) {
    return speedSource_->GetSpeed(index);
  }
  return modul_ != nullptr ? modul_->GetSpeedAt(index) : 0.0;
}

void DataProcessor::TakeStartTime() {
  std::uint32_t blockIndex = 0;
  // Needs a module, which the callers check. Time and block index come from one call, so they
  // describe the same moment.
  modul_->GetStreamTime(header_.measTime, blockIndex);
  header_.time = header_.measTime;
  header_.proc95 = blockIndex;
}

bool DataProcessor::UpdateWindowIfChanged(TimeWindow& window, m7100::WindowSetting& copy,
                                          const m7100::WindowSetting* live, int length, double samplePeriod) {
  if (live == nullptr || buffer_ == nullptr) {
    return false;
  }
  // The live setting can change from outside during a measurement. It is compared and copied under
  // the lock, and the window is rebuilt from the private copy after the release.
  buffer_->Lock();
  const bool changed = !(*live == copy);
  if (changed) {
    copy = *live;
  }
  buffer_->Unlock();
  if (changed) {
    InitWindow(window, copy, length, samplePeriod);
  }
  return changed;
}

void DataProcessor::StartMeasurement(ProcessorModul* modul) {
  modul_ = modul;
  // A measurement still running here or in a child is left as it is; only the module pointer is
  // renewed.
  if (!IsDone() || !ChildrenDone()) {
    return;
  }
  if (modul_ != nullptr) {
    TakeStartTime();
    for (int i = 0; i < 2; ++i) {
      // A negative input means that no gap is read. The factor comes before the offset: a reading
      // of 5 with factor 2 and offset 1 gives 11, stored in aux1 for the first and aux2 for the
      // second.
      if (gapInputs[i] >= 0) {
        const double value = modul_->GetDcValue(gapInputs[i]) * gapFactors[i] + gapOffsets[i];
        (i == 0 ? header_.aux1 : header_.aux2) = static_cast<float>(value);
      }
    }
  }
  header_.speed = CurrentSpeed();
  // Marks the first record after BindOutput with 1 and later ones with 0, since the flag is
  // cleared below.
  header_.proc81 = firstRecord_;
  header_.status = 0;
  header_.proc40 = 0;
  header_.averages = 0;
  header_.secondsDone = 0;
  // Back to one average; LimitDurationByDefinition may raise it again during the measurement.
  minimumAverages_ = 1;
  overloadBits_ = faultBits_ = dcFaultBits_ = 0;
  firstRecord_ = 0;
  done_ = 0;
  for (DataProcessor* child : children_) {
    child->StartMeasurement(modul);
  }
  if (modul_ != nullptr) {
    // Comes after the bits were cleared, so the block that opens the measurement counts as well.
    // The children have done this in their own start.
    ApplyBlockStatus(modul_->GetBlockStatus());
  }
  if (onlineLogger_ != nullptr) {
    CString text;
    text.Format(done_ != 0 ? L"Dataprocessor id = %d is starting measurement, but stopped"
                           : L"Dataprocessor id = %d is starting measurement",
                header_.itemId);
    onlineLogger_->Log(text);
  }
}

void DataProcessor::ApplyBlockStatus(const ModulBlockStatus& status) {
  if (measType_ != kMeasTypeRecord) {
    // Bits follow the position in the list, not the channel number: with channels 3 and 0, an
    // overload on channel 3 sets bit 0. They are only added here, so one bad block marks the whole
    // measurement. The limit of 32 keeps the shift inside the word.
    for (std::size_t i = 0; i < acChannels.size() && i < 32; ++i) {
      const int channel = acChannels[i] % kModulChannels;
      if (status.overload[channel] != 0) {
        overloadBits_ |= 1u << i;
      }
      if (status.channelFault[channel] != 0) {
        faultBits_ |= 1u << i;
      }
    }
    for (std::size_t i = 0; i < dcChannels.size() && i < 32; ++i) {
      if (status.dcFault[dcChannels[i] % kModulChannels] != 0) {
        dcFaultBits_ |= 1u << i;
      }
    }
  }
  stopped_ = 0;
}

void DataProcessor::SetBlockContext(const ModulBlockStatus& status) {
  ApplyBlockStatus(status);
  for (DataProcessor* child : children_) {
    child->SetBlockContext(status);
  }
}

bool DataProcessor::IsCompleted() const {
  return IsDone() && buffer_ != nullptr && buffer_->IsNewData() && buffer_->IsFinal();
}

bool DataProcessor::IsFinished() const {
  // With a duration limit, enough averages count as finished even if the buffer has no final
  // result yet; the time itself is checked by ApplyDurationEnd.
  return IsCompleted() || (durationLimit_ > 0 && header_.averages >= minimumAverages_);
}

void DataProcessor::ApplyDurationEnd() {
  if (modul_ == nullptr) {
    // Without a module there is no stream time to compare, so the measurement ends at once.
    done_ = 1;
    return;
  }
  FILETIME now{};
  std::uint32_t blockIndex = 0;
  modul_->GetStreamTime(now, blockIndex);
  std::int64_t elapsed =
      static_cast<std::int64_t>(FileTimeToU64(now)) - static_cast<std::int64_t>(FileTimeToU64(header_.measTime));
  // FILETIME counts in 100 ns steps, 10000000 to the second. With a limit of 100000000 (10 s),
  // 95000000 elapsed shows 9 s and goes on; 105000000 is capped, shows 10 s and ends.
  if (elapsed > durationLimit_) {
    elapsed = durationLimit_;
  }
  header_.secondsDone = static_cast<std::uint32_t>(elapsed / 10000000);
  if (elapsed >= durationLimit_) {
    done_ = 1;
  }
}

bool DataProcessor::CheckDuration() {
  // Time alone does not end a measurement: the required averages must be there first.
  if (durationLimit_ <= 0 || !IsFinished()) {
    return false;
  }
  ApplyDurationEnd();
  return done_ != 0;
}

void DataProcessor::UpdateProgress() {
  for (DataProcessor* child : children_) {
    child->UpdateProgress();
  }
  blockHold_ = 0;
  if (progressByTime_ && buffer_ != nullptr) {
    const double t = static_cast<double>(GetProgressSource()->GetProgressPosition()) / analysisRate_;
    progressSeconds_ = t;
    int shown = 0;
    // From one second on, the position is shown rounded: 24000 samples at a rate of 16000 are 1.5
    // s and show 2.
    if (t >= 1.0) {
      sawFullBlock_ = true;
      shown = static_cast<int>(t + 0.5);
    } else if (sawFullBlock_ && buffer_->IsNewData()) {
      // The position has dropped below one second after a longer one was seen. While the buffer
      // has new data, the full block duration is shown instead of a jump to 0.
      shown = static_cast<int>(blockDuration_ + 0.5);
    }
    buffer_->Lock();
    buffer_->SetProgressSeconds(shown);
    buffer_->Unlock();
  }
  // A measurement that was already done does not reach the publishing below; only one ended by the
  // duration check just after this does.
  if (done_ != 0) {
    return;
  }
  if (durationLimit_ > 0 && IsFinished()) {
    ApplyDurationEnd();
  }
  if (done_ == 0 || buffer_ == nullptr) {
    return;
  }
  gate_.Rearm();
  UpdateStatusWord();
  blockHold_ = 1;
  buffer_->Lock();
  // Publishes what has been averaged so far as the final result, since the time limit ends the
  // measurement between two averages.
  buffer_->NewData(header_, true, true);
  if (onlineCell_ != nullptr) {
    ComputeOverall();
  }
  buffer_->Unlock();
  if (onlineCell_ != nullptr) {
    onlineCell_->write();
  }
  Restart();
}

void DataProcessor::UpdateStatusWord() {
  for (std::size_t i = 0; i < 3 && i < acChannels.size(); ++i) {
    // Each bit is set or cleared from the collected words, so repeated calls give the same result.
    // Positions without an input keep the bits they have.
    SetBit(header_.status, kOverloadBits[i], (overloadBits_ >> i & 1) != 0);
  }
  for (std::size_t i = 0; i < 3 && i < acChannels.size(); ++i) {
    SetBit(header_.status, kFaultBits[i], (faultBits_ >> i & 1) != 0);
  }
  for (std::size_t i = 0; i < 3 && i < dcChannels.size(); ++i) {
    SetBit(header_.status, kFaultBits[i], (dcFaultBits_ >> i & 1) != 0);
  }
}

void DataProcessor::PublishResult(m7100::DataBuffer* buffer, std::uint32_t status) {
  gate_.Rearm();
  // The caller's status replaces the whole word first; the input bits are then brought in on top.
  header_.status = status;
  UpdateStatusWord();
  blockHold_ = 1;
  done_ = 1;
  if (buffer != nullptr) {
    buffer->Lock();
    // New data is handed over if something was averaged or if the status itself is news for the
    // buffer.
    if (header_.averages > 0 || header_.status != buffer->GetHeader().status) {
      // Nothing was measured, so the old values are dropped rather than shown under the new
      // status.
      if (header_.averages == 0 && header_.secondsDone == 0) {
        buffer->Reset();
      }
      buffer->NewData(header_, done_ != 0, false);
      if (onlineCell_ != nullptr) {
        ComputeOverall();
      }
      buffer->Unlock();
      if (onlineCell_ != nullptr) {
        onlineCell_->write();
      }
    } else {
      // Same status and no averages: the stored result stays, and the buffer is only marked so
      // that its readers notice the end.
      buffer->MarkNewData();
      buffer->Unlock();
    }
  }
  Restart();
}

void DataProcessor::PublishStatus(m7100::DataBuffer* buffer, std::uint32_t bits) {
  PublishResult(buffer, header_.status | bits);
}

void DataProcessor::Abort(bool sourceFinished) {
  if (done_ != 0) {
    // The finished result stands; the end of the source has nothing to add to it.
    if (sourceFinished) {
      return;
    }
    if (modul_ != nullptr) {
      TakeStartTime();
    }
    // An abort between two measurements publishes an empty header. With averages and seconds at 0,
    // PublishResult resets the buffer if the status differs.
    header_.aux1 = header_.aux2 = 0.0f;
    header_.speed = 0.0;
    header_.proc81 = 0;
    header_.status = 0;
    header_.proc40 = 0;
    header_.averages = 0;
    header_.secondsDone = 0;
  } else if (sourceFinished && header_.averages == 0 && header_.secondsDone == 0) {
    // The source ended before this measurement produced anything, so the previous result is left
    // untouched.
    return;
  }
  PublishStatus(buffer_, sourceFinished ? kStatusSourceFinished : kStatusAborted);
}

void DataProcessor::Stop() {
  // Ends the measurement without publishing; the buffer is not touched here.
  done_ = 1;
  Restart();
}

bool DataProcessor::StopIfBufferRequests() {
  if (buffer_ != nullptr && buffer_->IsAveragingComplete()) {
    Stop();
  }
  // Also true if the measurement was done before this call, so callers can simply leave on true.
  return done_ != 0;
}

bool DataProcessor::ExportTxt(const CString& folder, int selectedRecord) {
  // A new export closes the previous file first. The file then stays open for later results until
  // the next export or the destructor.
  if (exportFile_ != nullptr) {
    std::fclose(exportFile_);
    exportFile_ = nullptr;
  }
  CString name;
  if (selectedRecord >= 0) {
    // The record index is shown from 1: record 0 of item 7 becomes 001_00007.txt.
    name.Format(L"%s/%03d_%05d.txt", folder, selectedRecord + 1, header_.itemId);
  } else {
    name.Format(L"%s/%05d.txt", folder, header_.itemId);
  }
  exportFile_ = std::fopen(pm::WideToUtf8(name.GetString()).c_str(), "wb");
  return exportFile_ != nullptr;
}

void DataProcessor::WriteTxtValues(const double* values, std::uint32_t count) {
  if (exportFile_ == nullptr) {
    return;
  }
  // Each result overwrites the previous one from the start. The fixed width of 32 characters makes
  // all usual lines equally long, so a short number leaves no digits of a longer one behind.
  std::fseek(exportFile_, 0, SEEK_SET);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::fprintf(exportFile_, "%-32.6g\n", values[i]);
  }
  // Flushed at once, so the values can be read while the file stays open.
  std::fflush(exportFile_);
}

void DataProcessor::AddSpeedSelfDetectionListener(DataProcessor*) {
  // Reaching this body is logged as an error, and the listener is not registered.
  MainLog.WriteLog(0, L"DataProcessor::AddSpeedSelfDetectionListener: error (unexpected call for id %d)",
                   header_.itemId);
}

bool DataProcessor::UsesAcChannel(int channel) const {
  return std::find(acChannels.begin(), acChannels.end(), channel) != acChannels.end();
}

bool DataProcessor::UsesDcChannel(int channel) const {
  return std::find(dcChannels.begin(), dcChannels.end(), channel) != dcChannels.end();
}

int DataProcessor::GetOverlapPercent() const {
  if (buffer_ == nullptr) {
    return 0;
  }
  // The board's run-time speed mode at set-up. A record that overlaps itself wholly would be full again at once
  // and computed at every sample.
  return std::clamp(buffer_->GetMeasDef().GetOverlapForMode(static_cast<int>(header_.proc20)), 0, 99);
}

double DataProcessor::FmaxForRate(int sampleRate) {
  // The top rate has a fixed value; the others take one eighth of the looked-up frequency, so 8000
  // gives 1000.
  if (IsTopSampleRate(sampleRate)) {
    return 3200.0;
  }
  float fmax = 0.0f;
  int rate = 0;
  SampleRateToFmax(sampleRate, fmax, rate);
  return fmax * 0.125;
}

std::pair<double, double> DataProcessor::ComputeOverallValue(const double* values, int count) const {
  if (values == nullptr || count <= 0) {
    return {0.0, 0.0};
  }
  // Kind 1 reports the largest value. The others take a root of the sum of squares, corrected for
  // the window's bandwidth: a sum of 24 with factor 1.5 gives 4. The second part of the pair is 0
  // in both cases.
  if (onlineValueKind_ == 1) {
    return {*std::max_element(values, values + count), 0.0};
  }
  const double bandwidth = buffer_ != nullptr ? buffer_->GetMeasDef().GetWindowBandwidthFactor() : 1.0;
  return {std::sqrt(SumOfSquares(values, count) / bandwidth), 0.0};
}

void DataProcessor::FormatAssertion(std::vector<CString>& messages, const CString& text, const char* sourceFile,
                                    int line) {
  CString message;
  message.Format(L"%s, file: %s, line: %d", text, pm::Utf8ToWide(sourceFile), line);
  // The message is only added to the list; execution goes on, and the caller decides what to do
  // with it.
  messages.push_back(message);
}
