#include "analysis/speed/SpeedSourceAcSpectrum.h"

#include <limits>
#include <memory>

#include "analysis/peaks/AbscissaForPeak.h"
#include "core/log/Logger.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "platform/dsp/ipps.h"

namespace SignalAnalysis {

SpeedSourceAcSpectrum::SpeedSourceAcSpectrum(const m7100::SpeedSourceAcSpectrumParam& params, int channelsPerBoard,
                                             std::uint32_t peakSchema)
    : SpeedSourceAc(ModuleChannelOf(params.channel, channelsPerBoard)), params_(params), peakSchema_(peakSchema) {}

void SpeedSourceAcSpectrum::Setup(const RecordingSetup& setup) {
  const int rate = setup.GetSampleRate();
  search_ = PeakSearchParams();
  lineCount_ = 0;
  if (rate <= 0 || rate > kLongestFrame) {
    MainLog.WriteLog(0, L"Error while initializing AcSpectrumToSpeed: sample rate = %d", rate);
    frame_.Allocate(0);
    std::vector<double>().swap(lines_);
    return;
  }
  transform_.SetLength(rate);
  frame_.Allocate(rate);
  lineCount_ = (rate + 2) / 2;
  // The transform writes rate / 2 + 1 complex lines.
  lines_.assign(static_cast<std::size_t>(rate) + 2, 0.0);
  window_.InitHanning(rate);
  const double threshold = params_.minPeakRms * params_.minPeakRms;
  search_ = PeakSearchParams(peakSchema_, threshold, frame_.Data(), lineCount_,
                             std::make_shared<const AbscissaForPeakByParams>(0.0, 1.0));
}

void SpeedSourceAcSpectrum::AddSamples(const double* samples, unsigned count) {
  if (frame_.GetCapacity() == 0 || !samples) return;
  const int n = count > static_cast<unsigned>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                 : static_cast<int>(count);
  frame_.Append(samples, n);
  if (frame_.IsFull()) EvaluateFrame();
}

void SpeedSourceAcSpectrum::EvaluateFrame() {
  const int length = frame_.GetCapacity();
  window_.ApplyInPlace(frame_.Data(), length);
  transform_.Transform(frame_.Data(), lines_.data(), length);
  ippsMagnitude_64fc(reinterpret_cast<const Ipp64fc*>(lines_.data()), frame_.Data(), lineCount_);
  const double speed = search_.PeakAbscissaInBand(params_.minSpeed, params_.maxSpeed);
  {
    CSingleLock lock(&lock_, TRUE);
    speed_ = speed;
    valid_ = true;
  }
  frame_.Clear();
}

void SpeedSourceAcSpectrum::FillBlock(bool, double* speeds, std::uint8_t* pulses, unsigned count, bool& valid) {
  CSingleLock lock(&lock_, TRUE);
  valid = valid_;
  FillConstant(speed_, speeds, pulses, count);
}

double SpeedSourceAcSpectrum::GetSpeed(unsigned) const {
  CSingleLock lock(&lock_, TRUE);
  return speed_;
}

bool SpeedSourceAcSpectrum::IsValid() const {
  CSingleLock lock(&lock_, TRUE);
  return valid_;
}

}  // namespace SignalAnalysis
