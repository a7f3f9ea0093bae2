/*
 * Passes the values of one source buffer to a long-term averaging engine and republishes each with
 * the engine's status values beside it. AttachOutputBuffer has to come first, because
 * ResolveSources and CreateLimits read their ids from the output buffer. Evaluate then runs on the
 * stored pointers, and it still publishes when no engine was made.
 */
#include "engine/DataProcessorLongTermAvg.h"

#include "analysis/averaging/LongTermAveragingLimits.h"
#include "analysis/averaging/LongTermBackups.h"
#include "buffers/values/DataBufferStaticTrend.h"
#include "core/log/Logger.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "files/ProjectItem.h"
#include "settings/LongTermAvgSettings.h"

DataProcessorLongTermAvg::DataProcessorLongTermAvg() = default;

// The engine was built with a plain pointer to the limits, so it has to go before them.
DataProcessorLongTermAvg::~DataProcessorLongTermAvg() {
  engine_.reset();
  limits_.reset();
}

SignalAnalysis::LongTermAveragingSetup DataProcessorLongTermAvg::SetupFromSeconds(
    std::uint32_t interval1, std::uint32_t interval2, std::uint32_t interval3, std::uint32_t interval4, int report) {
  // The 64-bit constant makes each product 64-bit: 3600 s become 36,000,000,000 units, which 32
  // bits could not hold.
  constexpr std::uint64_t kSecond = 10000000;
  SignalAnalysis::LongTermAveragingSetup setup;
  setup.intervalDuration = static_cast<std::int64_t>(interval1 * kSecond);
  setup.blockDurations[0] = static_cast<std::int64_t>(interval2 * kSecond);
  setup.blockDurations[1] = static_cast<std::int64_t>(interval3 * kSecond);
  setup.blockDurations[2] = static_cast<std::int64_t>(interval4 * kSecond);
  setup.report = report;
  return setup;
}

bool DataProcessorLongTermAvg::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                                  std::vector<CString>*) {
  // A buffer of another type leaves a null pointer, which the other methods test before they do
  // anything.
  output_ = dynamic_cast<m7100::DataBufferStaticTrend*>(buffer);
  return output_ != nullptr;
}

bool DataProcessorLongTermAvg::ResolveSources(m7100::IDataBufferById* buffers) {
  if (output_ == nullptr) {
    return false;
  }
  const std::uint32_t* id = output_->GetMeasDef().GetSourceIdPtrConst();
  source_ = id != nullptr ? dynamic_cast<m7100::DataBufferStatic*>(AddSource(*id, buffers)) : nullptr;
  return source_ != nullptr;
}

void DataProcessorLongTermAvg::CreateLimits() {
  if (output_ == nullptr) {
    return;
  }
  const DataProcessor* first = GetFirstSourceProcessor();
  const SeveritySettings* params = first != nullptr ? first->GetEvaluationParams() : nullptr;
  const DataProcessor* root = FindRootProcessor();
  // Without a root processor the threshold is 0, and without a first source the limits get a null
  // parameter pointer.
  const double threshold = root != nullptr ? root->GetBufferValue() : 0.0;
  auto limits = std::make_unique<SignalAnalysis::LongTermAveragingLimits>(params, threshold);
  const std::uint32_t outputId = output_->GetItem().id;
  const std::uint32_t* sourceId = output_->GetMeasDef().GetSourceIdPtrConst();
  const CString name = conditions_ != nullptr ? conditions_->table.Get(static_cast<int>(outputId)) : CString();
  const std::wstring path = GetLongTermBackupPath(name, outputId, sourceId != nullptr ? *sourceId : 0);
  // The old engine saves its state and goes before the new one loads it from the same backup.
  engine_.reset();
  // The old limits are replaced only after the engine that points to them is gone.
  limits_ = std::move(limits);
  const LongTermAvgSettings& spans = GetLongTermAvgSettings();
  engine_ = std::make_unique<SignalAnalysis::LongTermAveraging>(
      limits_.get(), path, true, 0,
      SetupFromSeconds(spans.interval1, spans.interval2, spans.interval3, spans.interval4, spans.report));
}

void DataProcessorLongTermAvg::ComputeOverall() {
  if (output_ != nullptr) {
    SetOnlineValue(output_, output_->GetValue());
  }
}

void DataProcessorLongTermAvg::Evaluate() {
  if (output_ == nullptr || source_ == nullptr) {
    return;
  }
  TakeSourceHeader(*source_);
  const double sourceValue = source_->GetValue();
  // An unmeasured or undefined source value is not skipped: it goes to the engine and the output
  // as undefined, with its time.
  const double value = IsResultMeasured() && m7100::IsDefined(sourceValue) ? sourceValue : m7100::UndefinedValue();
  const auto time = static_cast<std::int64_t>(FileTimeToU64(header_.time));
  if (engine_ != nullptr) {
    engine_->AddValue(time, time, value);
  } else if (!missingEngineLogged_) {
    missingEngineLogged_ = true;
    MainLog.WriteLog(0, L"DataProcessorLongTermAvg id = %d: no averaging engine, values are published unaveraged",
                     header_.itemId);
  }
  output_->Lock();
  // Value, status and header change under one lock, so a reader that takes the lock never sees a
  // new value with an old status.
  output_->SetValue(value);
  if (engine_ != nullptr) {
    engine_->GetStatus(output_->GetStaticValues());
  }
  output_->NewData(header_, source_->IsFinal(), false);
  // The online value waits until the output reports its averaging complete, and is taken while the
  // lock is still held.
  if (onlineCell_ != nullptr && output_->IsAveragingComplete()) {
    ComputeOverall();
  }
  output_->Unlock();
}
