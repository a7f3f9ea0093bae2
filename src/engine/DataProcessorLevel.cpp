/*
 * Computes one level from the octave-band levels of a channel and averages it over successive
 * intervals. Prepare requests the filter bank and sizes two averagers: one collects band sets over
 * an interval, the other averages the resulting levels. Evaluate combines the averaged bands into
 * a single value, weighted when gains_ is filled, and publishes it. The derived class changes only
 * the interval length and the bands per octave, through two virtual methods that Prepare calls.
 */
#include "engine/DataProcessorLevel.h"

#include <algorithm>
#include <cmath>

#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/OctaveBands.h"
#include "buffers/values/DataBufferStatic.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/StreamSample.h"

DataProcessorLevel::DataProcessorLevel() = default;
DataProcessorLevel::~DataProcessorLevel() = default;

int DataProcessorLevel::IntervalLength() const { return MeasDef::GetLevelBlockLength(); }
int DataProcessorLevel::BandsPerOctave() const { return buffer_->GetMeasDef().GetLevelBandsPerOctave(); }
int DataProcessorEqLevel::IntervalLength() const { return buffer_->GetMeasDef().GetEqLevelBlockLength(); }
int DataProcessorEqLevel::BandsPerOctave() const { return buffer_->GetMeasDef().GetEqLevelBandsPerOctave(); }

bool DataProcessorLevel::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                            std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferStatic*>(buffer);
  return output_ != nullptr;
}

void DataProcessorLevel::FreeBuffers() {
  bandAverager_ = BlockAverager();
  resultAverager_ = BlockAverager();
  // Swapping with a temporary gives the memory back, which clear() need not do. An empty gains_
  // also means unweighted, so Prepare relies on this call to drop an earlier weighting.
  std::vector<double>().swap(bands_);
  std::vector<double>().swap(gains_);
}

std::uint64_t DataProcessorLevel::GetProgressPosition() const {
  if (bank_ == nullptr) {
    return 0;
  }
  // The factors are widened before the multiplication so that long measurements do not overflow 32
  // bits.
  return static_cast<std::uint64_t>(bank_->GetBlockLength()) * static_cast<std::uint64_t>(bandAverager_.GetBlocksDone());
}

bool DataProcessorLevel::Prepare(int) {
  FreeBuffers();
  if (acChannels.empty() || streams_ == nullptr) {
    return false;
  }
  const MeasDef& def = buffer_->GetMeasDef();
  const int rate = def.GetSampleRate();
  const FilterRequest request =
      ChannelRequest(acChannels[0], rate, def.GetLowFrequency(), rate, acOrders.empty() ? 0 : acOrders[0]);
  OctaveBandParams params;
  params.octaves = MeasDef::GetOctaveBandCount() - 1;
  params.bandsPerOctave = BandsPerOctave();
  params.sampleRate = MeasDef::GetBaseSampleRate();
  // Both pointers are cleared first, so pointers from an earlier Prepare cannot outlive a failed
  // request.
  stream_ = nullptr;
  bank_ = nullptr;
  if (!streams_->RequestOctaveBank(&request, params, stream_, bank_) || bank_ == nullptr) {
    return false;
  }
  bandCount_ = bank_->GetBandCount();
  bands_.assign(static_cast<std::size_t>(bandCount_), 0.0);
  const int decimated = std::max(1, bank_->GetDecimatedLength());
  // The number of band sets per interval, rounded down. An interval of 6400 with a decimated
  // length of 64 gives 100 sets; an interval shorter than the decimated length gives 0, which is
  // raised to 1.
  const int sets = std::max(1, IntervalLength() / decimated);
  bandAverager_.Init(static_cast<std::uint32_t>(bandCount_), static_cast<std::uint32_t>(sets), BlockAverager::kLinear,
                     false);
  const std::uint32_t* averages = def.GetAverageCountPtrConst();
  const std::uint32_t* mode = def.GetAveragingModePtrConst();
  resultMode_ = mode != nullptr ? static_cast<int>(*mode) : BlockAverager::kLinear;
  resultAverager_.Init(1, averages != nullptr ? *averages : 1, resultMode_, true);
  const std::uint32_t* weighting = def.GetWeightingPtrConst();
  // Other codes, like a missing setting, leave gains_ empty and the level unweighted.
  if (weighting != nullptr && *weighting >= 1 && *weighting <= 4) {
    gains_.assign(static_cast<std::size_t>(bandCount_), 1.0);
    FillBandWeighting(static_cast<int>(*weighting), params.sampleRate, params.bandsPerOctave, gains_.data(),
                      bandCount_);
  }
  gate_.Init(StartsFreeRunning(), 0, 0);
  done_ = 1;
  return true;
}

void DataProcessorLevel::Evaluate() {
  UpdateStatusWord();
  double plain = 0.0;
  double weighted = 0.0;
  SumSquaresWeighted(bands_.data(), gains_.empty() ? nullptr : gains_.data(), bandCount_, plain, weighted);
  // The absolute value keeps a negative calibration factor from making the level negative.
  const double factor = std::fabs(acFactors.empty() ? 1.0 : acFactors[0]);
  const double raw = factor * (gains_.empty() ? plain : weighted);
  // raw is kept apart from the averaged value because the minimum and maximum below follow the
  // single intervals.
  double value = raw;
  resultAverager_.AddRms(&value);
  header_.averages = static_cast<std::uint32_t>(resultAverager_.GetBlocksDone());
  // Exponential averaging has no end and never reports done. In the other modes a target of 10
  // gives nine intermediate results and a final one.
  const bool done = resultMode_ != BlockAverager::kExponential && header_.averages >= resultAverager_.GetTargetCount();
  output_->Lock();
  output_->SetValue(value);
  output_->NewData(header_, done, true);
  output_->UpdateMinMax(raw);
  UnlockResult(*output_, done);
  ContinueAfterResult(done);
}

// Both averagers start afresh, so neither a partly collected interval nor earlier levels enter the
// next result.
void DataProcessorLevel::Restart() {
  gate_.Rearm();
  bandAverager_.Restart();
  resultAverager_.Restart();
}

void DataProcessorLevel::ComputeOverall() {
  SetOnlineValue(*output_, {output_->GetValue(), 0.0});
}
