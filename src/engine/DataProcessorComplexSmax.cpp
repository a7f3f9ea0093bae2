/*
 * Averages one x/y point per block as a complex value and publishes amplitude and angle after
 * each. InitAverager has to run before AddLine, since it sets the target count and the angle
 * function that AddLine relies on.
 */
#include "engine/DataProcessorComplexSmax.h"

#include <cmath>

#include "buffers/signals/DataBufferAps.h"
#include "core/values/AngleAmplitude.h"
#include "datamodel/measdef/MeasDef.h"
#include "online/OnlineInterface.h"
#include "settings/InstrumentGlobals.h"

namespace {
constexpr double kDegreesPerRadian = 57.29577951308232;
}

DataProcessorComplexSmax::DataProcessorComplexSmax() = default;
DataProcessorComplexSmax::~DataProcessorComplexSmax() = default;

bool DataProcessorComplexSmax::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                                  std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferAps*>(buffer);
  return output_ != nullptr;
}

void DataProcessorComplexSmax::InitAverager() {
  const MeasDef& def = buffer_->GetMeasDef();
  const std::uint32_t* averages = def.GetAverageCountPtrConst();
  // An absent or zero average count becomes 1, so the first block can finish the measurement.
  targetCount_ = averages != nullptr && *averages > 0 ? *averages : 1;
  const double coefficient = context_.globals != nullptr ? context_.globals->phaseStabilityCoef : 0.866;
  averager_.Init(1, static_cast<int>(targetCount_), coefficient, static_cast<int>(def.GetAveragingMode()), false);
  // The arguments of atan2 are deliberately x first: the point x = 0, y = 1 gives 0 degrees and x
  // = 1, y = 0 gives 90.
  averager_.SetPhaseFunction([](double x, double y) { return WrapAngle180(std::atan2(x, y) * kDegreesPerRadian); });
}

void DataProcessorComplexSmax::AddLine(std::uint32_t i) {
  output_->Lock();
  double amplitude = 0.0;
  double angle = 0.0;
  averager_.Add(0, x_[i], y_[i], amplitude, angle);
  // An undefined angle is left untouched, because a changed sign could hide the undefined mark.
  if (AnglesCounting() && !m7100::IsUndefined(angle)) {
    angle = -angle;
  }
  header_.averages = static_cast<std::uint32_t>(averager_.GetBlockNumber());
  const bool done = header_.averages >= targetCount_;
  output_->SetAmplitudePhase(amplitude, angle);
  output_->NewData(header_, done, true);
  // The extremes use the radius of this block alone: x = 3, y = 4 counts as 5, whatever the
  // average is.
  if (!m7100::IsUndefined(x_[i]) && !m7100::IsUndefined(y_[i])) {
    output_->UpdateMinMax(std::hypot(x_[i], y_[i]));
  }
  // The online value is computed under the lock, as it reads the output; the cell is written only
  // after the unlock.
  if (done && onlineCell_ != nullptr) {
    ComputeOverall();
  }
  output_->Unlock();
  averager_.NextBlock();
  if (done && onlineCell_ != nullptr) {
    onlineCell_->write();
  }
  FinishBlock(done);
}

void DataProcessorComplexSmax::ComputeOverall() {
  SetOnlineValue(*output_, PolarOnlineValue(output_->GetAmplitude(), output_->GetPhase()));
}
