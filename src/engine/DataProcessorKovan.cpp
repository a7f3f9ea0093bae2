/*
 * Runs up to four sub-processors on the sub-buffers of one output and condenses their results into
 * a packed byte record. AttachOutputBuffer or BindSubProcessors creates them, and both finish with
 * Configure, which reads the spectrum's parameters and registers the children. ProcessBlock feeds
 * each block to the sub-processors that exist and calls Evaluate once the spectrum and the overall
 * values present are complete. Evaluate reads the sub-buffers under their locks, fills the record,
 * publishes it and restarts the sub-processors for the next round.
 */
#include "engine/DataProcessorKovan.h"

#include <algorithm>
#include <cmath>

#include "analysis/limits/KovanEvaluation.h"
#include "analysis/spectra/SpectrumEnergy.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/values/DataBufferKovan.h"
#include "buffers/values/DataBufferStatic.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendRing.h"
#include "engine/DataProcessorAps.h"
#include "engine/DataProcessorSpec.h"
#include "engine/DataProcessorWideband.h"
#include "settings/InstrumentGlobals.h"

namespace {

// Doubles of the record.
constexpr std::size_t kOverall2At = 0;
// The offsets are in bytes. Those from 38 on are not multiples of 8, so the doubles are written
// and read through helpers and not through a double pointer.
constexpr std::size_t kOverall1At = 8;
// Four doubles in a row, at 38, 46, 54 and 62, which end where kNotMeasuredAt begins.
constexpr std::size_t kSharesAt = 38;
constexpr std::size_t kNotMeasuredAt = 70;
constexpr std::uint32_t kStatusLowSpeed = 0x80;
constexpr std::uint32_t kStatusTrendBits = 0xE00;
// Points of the amplitude-phase trend from which its status bits no longer apply.
constexpr std::uint32_t kTrendPointsNeeded = 4;

}  // namespace

DataProcessorKovan::DataProcessorKovan() { KovanWriteDouble(record_, kNotMeasuredAt, m7100::UndefinedValue()); }

DataProcessorKovan::~DataProcessorKovan() = default;

bool DataProcessorKovan::TakeBuffer(m7100::DataBuffer* buffer) {
  // children_ is filled from raw pointers to the sub-processors, so it is emptied before they are
  // destroyed.
  children_.clear();
  for (auto& sub : subs_) {
    sub.reset();
  }
  output_ = dynamic_cast<m7100::DataBufferKovan*>(buffer);
  if (output_ == nullptr) {
    return false;
  }
  output_->SyncSubBuffers();
  for (int i = 0; i < m7100::DataBufferKovan::kSubBuffers; ++i) {
    // All sub-buffers are required, even those of optional sub-processors, because Evaluate locks
    // the amplitude-phase buffer whether or not its processor exists.
    if (!output_->GetSubBuffer(i)) {
      return false;
    }
  }
  return true;
}

bool DataProcessorKovan::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status,
                                            std::vector<CString>& errors, std::vector<CString>* warnings) {
  if (!TakeBuffer(buffer)) {
    return false;
  }
  // An optional sub-processor reports into local variables, so its failure leaves no trace in the
  // caller's status or texts. A processor that fails is not stored in subs_ and is destroyed on
  // return.
  auto setUp = [&](Sub which, std::unique_ptr<DataProcessor> made, bool required) {
    std::uint32_t localStatus = 0;
    std::vector<CString> localErrors;
    std::vector<CString> localWarnings;
    const bool ok = SetupChild(*made, output_->GetSubBuffer(which).Get(), required ? status : localStatus,
                               required ? errors : localErrors, required ? warnings : &localWarnings);
    if (ok) {
      made->SetModul(modul_);
      subs_[which] = std::move(made);
    }
    return ok;
  };
  setUp(kOverall2, std::make_unique<DataProcessorWideband>(), false);
  if (!setUp(kOverall1, std::make_unique<DataProcessorWideband>(), true) ||
      !setUp(kSpectrum, std::make_unique<DataProcessorSpec>(), true)) {
    return false;
  }
  setUp(kAmplitudePhase, std::make_unique<DataProcessorAps>(false), false);
  Configure();
  return true;
}

bool DataProcessorKovan::BindSubProcessors(m7100::DataBuffer* buffer, bool withOverall2, bool withAmplitudePhase) {
  if (!TakeBuffer(buffer)) {
    return false;
  }
  subs_[kOverall1] = std::make_unique<DataProcessorWideband>();
  subs_[kSpectrum] = std::make_unique<DataProcessorSpec>();
  if (withOverall2) {
    subs_[kOverall2] = std::make_unique<DataProcessorWideband>();
  }
  if (withAmplitudePhase) {
    subs_[kAmplitudePhase] = std::make_unique<DataProcessorAps>(false);
  }
  for (int i = 0; i < 4; ++i) {
    DataProcessor* sub = subs_[i].get();
    if (sub == nullptr) {
      continue;
    }
    // Channels, factors and orders are copied before the binding call, which is given only the
    // sub-processor and its buffer.
    sub->acChannels = acChannels;
    sub->acFactors = acFactors;
    sub->acOrders = acOrders;
    sub->SetPlaceSpeedFlag(HasPlaceSpeed());
    if (!BindChildByDefinition(*sub, *output_->GetSubBuffer(i).Get())) {
      return false;
    }
  }
  Configure();
  return true;
}

void DataProcessorKovan::Configure() {
  const MeasDef& spectrum = output_->GetSubBuffer(kSpectrum)->GetMeasDef();
  bandwidthFactor_ = spectrum.GetWindowBandwidthFactor();
  startFrequency_ = spectrum.GetStartFrequency();
  lineSpacing_ = spectrum.GetAbscissaStep();
  // Progress by time is switched off first, so a value from an earlier configuration does not
  // survive when the conditions below are not met.
  progressByTime_ = false;
  output_->SetProgressByTime(false);
  output_->SetProgressSeconds(0);
  int low = 0;
  int high = 0;
  spectrum.GetAnalysisSampleRate(low, high);
  if (high > 0) {
    const double duration = buffer_ != nullptr ? buffer_->GetMeasDef().GetBlockDuration()
                                               : output_->GetMeasDef().GetBlockDuration();
    // Without globals there is no minimum duration to compare with, and the block duration is set
    // regardless of its length.
    if (context_.globals == nullptr || duration >= context_.globals->minimalCountDownGraph) {
      analysisRate_ = high;
      SetBlockDuration(duration);
    }
  }
  // The amplitude-phase processor is left out of the children. Prepare, ProcessBlock and Restart
  // handle it explicitly.
  for (const Sub which : {kOverall2, kOverall1, kSpectrum}) {
    if (subs_[which] != nullptr) {
      AddChild(subs_[which].get());
    }
  }
}

std::uint64_t DataProcessorKovan::GetProgressPosition() const {
  return subs_[kSpectrum] != nullptr ? subs_[kSpectrum]->GetProgressPosition() : 0;
}

bool DataProcessorKovan::Prepare(int argument) {
  DataProcessor* phase = subs_[kAmplitudePhase].get();
  if (phase != nullptr && !phase->PrepareAll(streams_, argument)) {
    subs_[kAmplitudePhase].reset();  // optional: the evaluation goes on without its trend
  }
  gate_.Init(StartsFreeRunning(), 0, 0);
  // While done_ is set, ProcessBlock still feeds the sub-processors but evaluates nothing.
  done_ = 1;
  return subs_[kOverall1] != nullptr && subs_[kSpectrum] != nullptr;
}

void DataProcessorKovan::ProcessBlock() {
  if (stopped_ != 0) {
    return;
  }
  if (DataProcessor* phase = subs_[kAmplitudePhase].get()) {
    phase->ProcessBlock();
    // Starting it again after each block keeps the trend running, and its state has no part in the
    // completeness test below.
    phase->StartMeasurement(modul_);
  }
  // The start value is true so that a missing second overall value counts as complete.
  bool complete = true;
  if (DataProcessor* overall2 = subs_[kOverall2].get()) {
    overall2->ProcessBlock();
    complete = overall2->IsCompleted();
  }
  if (DataProcessor* overall1 = subs_[kOverall1].get()) {
    // The block is processed before complete is tested, so an unfinished second overall value does
    // not keep this one from getting its samples.
    overall1->ProcessBlock();
    complete = complete && overall1->IsCompleted();
  }
  if (DataProcessor* spectrum = subs_[kSpectrum].get()) {
    spectrum->ProcessBlock();
    if (!spectrum->IsCompleted()) {
      return;
    }
  }
  if (complete && done_ == 0) {
    Evaluate();
  }
}

void DataProcessorKovan::Evaluate() {
  // Without a measured speed the speed the user typed (or the place's stored one) is the
  // running speed: the shares are split around its harmonics and the result shows it.
  if (!(header_.speed > 0.0) && speedPreset_ > 0.0) header_.speed = speedPreset_;
  // The speed is in revolutions per second: it is multiplied by 60 for the limits below, and the
  // threshold of 1.0 means 60 per minute.
  const double s = header_.speed;
  done_ = 1;
  std::span<BYTE> record(record_);

  auto& overall1 = static_cast<m7100::DataBufferStatic&>(*output_->GetSubBuffer(kOverall1).Get());
  overall1.Lock();
  double value1 = 0.0;
  if (overall1.HasData()) {
    value1 = overall1.GetValue();
    // The sub-buffers that hold data are given the same speed, so that their displays agree with
    // the result.
    overall1.SetOverrideSpeed(s);
    const MeasHeader& inner = overall1.GetHeader();
    header_.proc32 = inner.proc32;
    header_.proc36 = inner.proc36;
    header_.proc40 = inner.proc40;
  } else {
    header_.proc32 = 0;
  }
  overall1.Unlock();
  KovanWriteDouble(record, kOverall1At, value1);

  double e = 0.0, e1 = 0.0, e2 = 0.0, eh = 0.0;
  auto& spectrum = static_cast<m7100::DataBufferSpec&>(*output_->GetSubBuffer(kSpectrum).Get());
  spectrum.Lock();
  if (spectrum.HasData()) {
    spectrum.SetOverrideSpeed(s);
    // Below 1.0 no harmonics are evaluated and the energies stay 0. The status bit set further
    // down marks this case.
    if (s >= 1.0) {
      const SpectrumEnergy energy(spectrum.GetArrayA(), spectrum.GetValueCount(), bandwidthFactor_, startFrequency_,
                                  lineSpacing_);
      energy.HarmonicEnergies(s, e, e1, e2, eh);
    }
  }
  spectrum.Unlock();
  if (s < 1.0) {
    header_.status |= kStatusLowSpeed;
  }
  double shares[4] = {};
  KovanSplitEnergies(e1, e2, eh, e, shares[0], shares[1], shares[2], shares[3]);
  for (std::size_t i = 0; i < 4; ++i) {
    // The root turns an energy into an amplitude, and the first overall value caps it. An energy
    // of 9 gives 3, but is written as 2.5 when the overall value is 2.5. Without overall data
    // value1 is 0, and so are the shares.
    KovanWriteDouble(record, kSharesAt + 8 * i, std::min(std::sqrt(shares[i]), value1));
  }

  double value2 = 0.0;
  if (subs_[kOverall2] != nullptr) {
    auto& overall2 = static_cast<m7100::DataBufferStatic&>(*output_->GetSubBuffer(kOverall2).Get());
    overall2.Lock();
    if (overall2.HasData()) {
      overall2.SetOverrideSpeed(s);
      value2 = overall2.GetValue();
    }
    overall2.Unlock();
  }
  // A missing or empty second overall value is written as 0.
  KovanWriteDouble(record, kOverall2At, value2);

  m7100::DataBuffer& phase = *output_->GetSubBuffer(kAmplitudePhase).Get();
  phase.Lock();
  if (phase.HasData()) {
    phase.SetOverrideSpeed(s);
    const TrendRing* trend = phase.GetLiveTrend();
    // Three trend points leave the trend bits as they are; from the fourth on they are cleared.
    if (trend != nullptr && trend->GetCount() >= kTrendPointsNeeded) {
      header_.status &= ~kStatusTrendBits;
    }
  }
  phase.Unlock();

  const MeasDef& def = output_->GetMeasDef();
  const float* valueA = def.GetKovanValueAPtrConst();
  const float* valueB = def.GetKovanValueBPtrConst();
  // A value missing from the definition is replaced by 1.0.
  KovanSetLimitsAndBars(record, s * 60.0, valueA != nullptr ? *valueA : 1.0, valueB != nullptr ? *valueB : 1.0);

  UpdateStatusWord();
  output_->Lock();
  // The finished record is copied under the lock, so a reader that locks the buffer does not see
  // it half written.
  output_->GetResultBlock() = record_;
  output_->NewData(header_, true, true);
  UnlockResult(*output_, true);
  Restart();
}

void DataProcessorKovan::Restart() {
  gate_.Rearm();
  for (const Sub which : {kAmplitudePhase, kOverall2, kOverall1, kSpectrum}) {
    if (subs_[which] != nullptr) {
      subs_[which]->Restart();
    }
  }
}

void DataProcessorKovan::ComputeOverall() {
  auto& values = output_->GetOnlineValues();
  const std::span<const BYTE> record(output_->GetResultBlock());
  // The online order differs from the enum: the second overall value comes first, then the first
  // one, then the four shares. Values beyond these six are left untouched.
  const std::size_t at[6] = {kOverall2At, kOverall1At, kSharesAt, kSharesAt + 8, kSharesAt + 16, kSharesAt + 24};
  for (std::size_t i = 0; i < values.size() && i < 6; ++i) {
    values[i] = {KovanReadDouble(record, at[i]), 0.0};
  }
}
