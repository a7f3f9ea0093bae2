/*
 * Runs an inner processor again and again and sorts its completed values into a histogram.
 * AttachOutputBuffer or BindInner creates the inner processor, and both end in Configure, which
 * sets up the store and the time limit. ProcessBlock drives the inner processor and calls
 * TakeValue for each completed result; that counts the value, publishes the histogram and either
 * starts the inner processor again or ends the measurement.
 */
#include "engine/DataProcessorDensity.h"

#include <fstream>

#include "buffers/values/DataBufferDensity.h"
#include "buffers/values/DataBufferStatic.h"
#include "core/fs/AppPaths.h"
#include "core/log/Logger.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/ProcessorFactory.h"
#include "online/OnlineInterface.h"
#include "platform/base/TextCodec.h"
#include "settings/InstrumentGlobals.h"

DataProcessorDensity::DataProcessorDensity() = default;
DataProcessorDensity::~DataProcessorDensity() = default;

bool DataProcessorDensity::TakeBuffer(m7100::DataBuffer* buffer) {
  // The child list holds plain pointers to the inner processor, so it must be emptied before
  // inner_ is destroyed.
  children_.clear();
  inner_.reset();
  output_ = dynamic_cast<m7100::DataBufferDensity*>(buffer);
  if (output_ == nullptr) {
    return false;
  }
  output_->PrepareInner();
  // ProcessBlock polls this pointer at every sample position; the output buffer owns access to the
  // object, so TakeBuffer has to run again when the buffer changes.
  innerBuffer_ = output_->GetInnerBuffer().Get();
  return innerBuffer_ != nullptr;
}

bool DataProcessorDensity::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status,
                                              std::vector<CString>& errors, std::vector<CString>* warnings) {
  if (!TakeBuffer(buffer)) {
    return false;
  }
  inner_ = CreateAndSetupDataProcessor(context_, output_->GetInnerBuffer().Get(), nullptr, status, errors, warnings,
                                       conditions_);
  if (inner_ == nullptr) {
    return false;
  }
  inner_->SetModul(modul_);
  Configure();
  return true;
}

bool DataProcessorDensity::BindInner(m7100::DataBuffer* buffer) {
  if (!TakeBuffer(buffer)) {
    return false;
  }
  m7100::DataBuffer* innerBuffer = output_->GetInnerBuffer().Get();
  inner_ = CreateDataProcessor(*innerBuffer, false);
  if (inner_ == nullptr) {
    return false;
  }
  inner_->acChannels = acChannels;
  inner_->acFactors = acFactors;
  inner_->acOrders = acOrders;
  inner_->dcChannels = dcChannels;
  inner_->dcFactors = dcFactors;
  inner_->dcOffsets = dcOffsets;
  std::uint32_t status = 0;
  std::vector<CString> errors;
  if (!inner_->AttachOutputBuffer(innerBuffer, status, errors, nullptr)) {
    // A half-bound inner processor is not kept, so a non-null inner_ after BindInner means that
    // its output was attached.
    inner_.reset();
    return false;
  }
  // Room for at least one value, even when the definition reports none.
  const int count = std::max(1, innerBuffer->GetMeasDef().GetValueCount());
  innerBuffer->Allocate(count);
  inner_->BindOutput(innerBuffer, static_cast<std::uint32_t>(count), 0.0);
  Configure();
  return true;
}

void DataProcessorDensity::Configure() {
  const MeasDef& def = output_->GetMeasDef();
  std::uint32_t interval = 2;
  std::uint32_t bands = 5;
  // The default is set again after a failed read, so it holds whatever the call left in the
  // variable.
  if (!def.GetDensityInterval(interval)) {
    interval = 2;
  }
  if (!def.GetDensityBandsPerInterval(bands)) {
    bands = 5;
  }
  store_.intervalBase = interval;
  store_.bandsPerInterval = bands;
  store_.Clear();
  SetDurationLimit(static_cast<std::int64_t>(def.GetDensityDurationFileTime()));
  const m7100::DataBuffer* innerBuffer = output_->GetInnerBuffer().GetConst();
  const MeasDef& innerDef = innerBuffer->GetMeasDef();
  int lowRate = 0;
  int highRate = 0;
  innerDef.GetAnalysisSampleRate(lowRate, highRate);
  const double duration = innerDef.GetBlockDuration();
  // The count-down needs a known analysis rate and a block at least as long as the global minimum;
  // without globals any duration qualifies.
  const bool countDown =
      highRate > 0 && (context_.globals == nullptr || duration >= context_.globals->minimalCountDownGraph);
  progressByTime_ = false;
  output_->SetProgressByTime(false);
  if (countDown) {
    analysisRate_ = highRate;
    SetBlockDuration(duration);
  }
  AddChild(inner_.get());
}

bool DataProcessorDensity::Prepare(int) {
  if (inner_ == nullptr) {
    return false;
  }
  gate_.Init(StartsFreeRunning(), 0, 0);
  hasValue_ = false;
  // The inner processor starts with this one, as its child: started here, its first value would come while
  // this processor waits for it to be done, and be lost.
  return true;
}

void DataProcessorDensity::ProcessBlock() {
  if (inner_ == nullptr) {
    return;
  }
  // The inner processor gets its samples even while this one is done; only the taking of values
  // depends on done_.
  inner_->ProcessBlock();
  // The inner buffer's new-data flag first: a plain read at every sample position, the full test only then.
  if (done_ == 0 && innerBuffer_->IsNewData() && inner_->IsCompleted()) {
    TakeValue();
  }
}

void DataProcessorDensity::TakeValue() {
  m7100::DataBuffer& innerBuffer = *output_->GetInnerBuffer().Get();
  innerBuffer.Lock();
  const std::uint32_t innerStatus = innerBuffer.GetHeader().status;
  const auto* single = dynamic_cast<const m7100::DataBufferStatic*>(&innerBuffer);
  // An inner buffer that holds no single value yields an undefined one, which the store then
  // leaves out.
  const double value = single != nullptr ? single->GetValue() : m7100::UndefinedValue();
  innerBuffer.Unlock();
  if (innerStatus != 0) {
    PublishResult(buffer_, innerStatus);
    return;
  }
  store_.Add(value);  // a value that is none or not finite is not counted
  // Clearing the flag keeps the same result from being counted twice at the next sample position.
  innerBuffer.Lock();
  innerBuffer.Reset();
  innerBuffer.SetNewData(false);  // taken: only this processor reads the inner buffer
  innerBuffer.Unlock();
  hasValue_ = true;
  gate_.Rearm();
  // TakeValue is entered with done_ at 0, so the time check has to come before NewData for the
  // last histogram to be published as complete.
  CheckDuration();
  UpdateStatusWord();
  output_->Lock();
  // The output receives a copy of the whole store, so every publication holds all values counted
  // so far, and clearing the store later leaves the published histogram intact.
  output_->GetHistogram() = store_;
  output_->NewData(header_, done_ != 0, true);
  output_->Unlock();
  if (done_ == 0) {
    // Each value needs a new start of the inner processor; without it no further one would be
    // counted.
    inner_->StartMeasurement(modul_);
    return;
  }
  blockHold_ = 1;
  if (GetLogSwitches().logDensity) {
    WriteLogFile();
  }
  if (onlineCell_ != nullptr) {
    onlineCell_->write();
  }
  Restart();
}

void DataProcessorDensity::WriteLogFile() const {
  const std::wstring folder = dataFolder_.empty() ? AppPaths::Get().DataDir : dataFolder_;
  // Item 12 writes to 12density.csv, and a later measurement of the same item overwrites it. A
  // file that cannot be opened is only logged and does not disturb the measurement.
  const std::wstring path = folder + L"/" + std::to_wstring(header_.itemId) + L"density.csv";
  std::ofstream file(pm::WideToUtf8(path), std::ios::binary | std::ios::trunc);
  if (!file) {
    MainLog.WriteLog(0, L"DataProcessorDensity id = %d: cannot write %s", header_.itemId, path);
    return;
  }
  output_->Lock();
  output_->DumpDebug(file);
  output_->Unlock();
}

// Stops the inner processor and empties the store. hasValue_ stays set until the next Prepare, so
// IsFinished remains true after the first value.
void DataProcessorDensity::Restart() {
  store_.Clear();
  if (inner_ != nullptr) {
    inner_->Stop();
  }
}
