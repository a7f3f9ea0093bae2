/*
 * Turns the output of one channel's shared octave bank into stored band spectra. Prepare requests
 * the bank and sizes two averaging stages: bandAverager_ joins decimated bank blocks into one
 * octave block, and averager_ joins octave blocks into the result. Evaluate takes the levels in
 * bands_ through averaging, calibration, totals and weighting, in that order, and publishes them
 * under the output buffer's lock. An empty gains_ means an unweighted spectrum throughout. The
 * output buffer must be attached before Prepare, which fails without it.
 */
#include "engine/DataProcessorOctave.h"

#include <algorithm>
#include <cmath>

#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/OctaveBank.h"
#include "analysis/filters/OctaveBands.h"
#include "buffers/signals/DataBufferOctave.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/SampleRates.h"
#include "engine/StreamSample.h"

namespace {

OctaveBandParams BankParams(const MeasDef& def) {
  const std::uint32_t* range = def.GetOctaveRangePtrConst();
  OctaveBandParams params;
  // A missing range counts as range 0. The bank gets one octave less than OctaveBandCount reports.
  params.octaves = OctaveBandCount(range != nullptr ? *range : 0) - 1;
  params.bandsPerOctave = def.GetOctaveBandsPerOctave();
  params.sampleRate = def.GetOctaveSampleRate();
  return params;
}

}  // namespace

DataProcessorOctave::DataProcessorOctave() = default;
DataProcessorOctave::~DataProcessorOctave() = default;

bool DataProcessorOctave::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                             std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferOctave*>(buffer);
  return output_ != nullptr;
}

void DataProcessorOctave::FreeBuffers() {
  bandAverager_ = BlockAverager();
  averager_ = BlockAverager();
  // Swapping with an empty vector gives the memory back, which clear() would not do. An empty
  // gains_ also drops the weighting of an earlier Prepare.
  std::vector<double>().swap(bands_);
  std::vector<double>().swap(gains_);
}

std::uint64_t DataProcessorOctave::GetProgressPosition() const {
  // Input samples of the result being made, with those the filters settled over before it.
  return FrameLength() * (static_cast<std::uint64_t>(bandAverager_.GetBlocksDone()) + settlingFramesSeen_);
}

double DataProcessorOctave::GetSettlingSeconds() const {
  if (buffer_ == nullptr) {
    return 0.0;
  }
  const OctaveBandParams params = BankParams(buffer_->GetMeasDef());
  // The division is done in double, so 500 settling samples at a rate of 1000 give 0.5 s and not
  // 0. A rate of zero gives 0.
  return params.sampleRate > 0 ? static_cast<double>(OctaveBank::SettlingSamples(params)) / params.sampleRate : 0.0;
}

bool DataProcessorOctave::Prepare(int) {
  FreeBuffers();
  stream_ = nullptr;
  bank_ = nullptr;
  if (acChannels.empty() || streams_ == nullptr || output_ == nullptr) {
    return false;
  }
  const MeasDef& def = buffer_->GetMeasDef();
  const FilterRequest request = ChannelRequest(acChannels[0], def.GetSampleRate(), def.GetLowFrequency(),
                                               def.GetSampleRate(), acOrders.empty() ? 0 : acOrders[0]);
  const OctaveBandParams params = BankParams(def);
  settlingFramesSeen_ = 0;
  if (!streams_->RequestOctaveBank(&request, params, stream_, bank_) || bank_ == nullptr) {
    bank_ = nullptr;
    return false;
  }
  bandCount_ = bank_->GetBandCount();
  bands_.assign(static_cast<std::size_t>(bandCount_), 0.0);
  // Whole bank blocks per octave block, rounded down: a block length of 1000 with a decimated
  // length of 300 gives 3. A decimated length above the block length would give 0 and is raised to
  // 1.
  const int blocks = std::max(1, MeasDef::GetOctaveBlockLength() / std::max(1, bank_->GetDecimatedLength()));
  bandAverager_.Init(static_cast<std::uint32_t>(bandCount_), static_cast<std::uint32_t>(blocks),
                      BlockAverager::kLinear, false);
  const std::uint32_t* averages = def.GetAverageCountPtrConst();
  const std::uint32_t* mode = def.GetAveragingModePtrConst();
  // Without settings in the definition this is one linear average.
  averager_.Init(static_cast<std::uint32_t>(bandCount_), averages != nullptr ? *averages : 1,
                 mode != nullptr ? static_cast<int>(*mode) : BlockAverager::kLinear, true);
  const std::uint32_t* weighting = def.GetWeightingPtrConst();
  // Only weightings 1 to 4 fill gains_. In other cases it stays empty, and IsWeighted and Evaluate
  // rely on that.
  if (weighting != nullptr && *weighting >= 1 && *weighting <= 4 && def.IsOctaveWeighted()) {
    gains_.assign(static_cast<std::size_t>(bandCount_), 1.0);
    FillBandWeighting(static_cast<int>(*weighting), params.sampleRate, params.bandsPerOctave, gains_.data(),
                      bandCount_);
  }
  gate_.Init(StartsFreeRunning(), 0, 0);
  done_ = 1;
  return true;
}

void DataProcessorOctave::Evaluate() {
  UpdateStatusWord();
  // Averaging comes before calibration, so the averager works on uncalibrated levels and the
  // factor is applied to its result.
  averager_.AddRms(bands_.data());
  const double factor = acFactors.empty() ? 1.0 : acFactors[0];
  for (double& band : bands_) {
    band *= factor;
  }
  double linear = 0.0;
  double weighted = 0.0;
  SumSquaresWeighted(bands_.data(), gains_.empty() ? nullptr : gains_.data(), bandCount_, linear, weighted);
  if (gains_.empty()) {
    weighted = linear;  // an unweighted spectrum's weighted total is its linear one
  }
  header_.averages = static_cast<std::uint32_t>(averager_.GetBlocksDone());
  // Exponential averaging has no end of its own and is never done here. The other modes finish
  // with the block that reaches the target, the fourth for a target of 4.
  const bool done = averager_.GetMode() != BlockAverager::kExponential &&
                    static_cast<std::uint32_t>(averager_.GetBlocksDone()) >= averager_.GetTargetCount();
  if (done) {
    done_ = 1;
  }
  output_->Lock();
  // The buffer may hold fewer bands than the bank delivers. The totals above still cover all
  // bandCount_ bands, while valueCount reports the stored ones.
  const int stored = std::min(bandCount_, static_cast<int>(output_->GetCapacity()));
  double* bands = output_->GetBands();
  for (int i = 0; i < stored; ++i) {
    // Weighting goes into the stored copy only; bands_ keeps the unweighted levels.
    bands[i] = gains_.empty() ? bands_[i] : bands_[i] * gains_[i];
  }
  double* overall = output_->GetOverallValues();
  overall[0] = linear;
  overall[1] = weighted;
  overall[2] = std::max(linear, weighted);
  header_.valueCount = static_cast<std::uint32_t>(stored);
  output_->NewData(header_, done, true);
  if (done) {
    // The export reads straight from the output buffer, so it has to come before UnlockResult.
    WriteTxtValues(bands, static_cast<std::uint32_t>(stored));
  }
  UnlockResult(*output_, done);
  ContinueAfterResult(done);
}

void DataProcessorOctave::Restart() {
  // Both averaging stages start again, dropping a partly collected octave block. The bank and
  // settlingFramesSeen_ are left as they are.
  gate_.Rearm();
  bandAverager_.Restart();
  averager_.Restart();
}

void DataProcessorOctave::ComputeOverall() {
  // Works on the stored bands, so a weighted spectrum gives a weighted value.
  SetOnlineValue(*output_, ComputeOverallValue(output_->GetBands(), static_cast<int>(header_.valueCount)));
}
