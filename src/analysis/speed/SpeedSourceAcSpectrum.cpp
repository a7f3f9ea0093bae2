/*
 * Collects the samples of one second into a frame and takes the speed from a peak search between
 * minSpeed and maxSpeed in its magnitude spectrum. Setup sizes the frame, window, transform and
 * search together, since all depend on the sample rate. AddSamples fills the frame, and
 * EvaluateFrame runs once it is full and empties it again. The feeding thread shares only speed_
 * and valid_ with the readers, so only these are guarded by the lock.
 */
#include "analysis/speed/SpeedSourceAcSpectrum.h"

#include <algorithm>
#include <cmath>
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
  // The old search refers to the memory of frame_, which is reallocated below, so it is dropped
  // first.
  search_ = PeakSearchParams();
  lineCount_ = 0;
  if (rate <= 0 || rate > kLongestFrame) {
    MainLog.WriteLog(0, L"Error while initializing AcSpectrumToSpeed: sample rate = %d", rate);
    // With a capacity of 0 AddSamples finds no room and returns at once, so no frame is evaluated.
    frame_.Allocate(0);
    std::vector<double>().swap(lines_);
    return;
  }
  transform_.SetLength(rate);
  frame_.Allocate(rate);
  // The lines from 0 to half the rate: 48000 samples give 24001.
  lineCount_ = (rate + 2) / 2;
  // The transform writes rate / 2 + 1 complex lines.
  lines_.assign(static_cast<std::size_t>(rate) + 2, 0.0);
  window_.InitHanning(rate);
  const double threshold = params_.minPeakRms * params_.minPeakRms;
  // The lines are 1 Hz apart: sample rate / frame length.
  search_ = PeakSearchParams(peakSchema_, threshold, frame_.Data(), lineCount_,
                             std::make_shared<const AbscissaForPeakByParams>(0.0, 1.0));
  FindBandLines();
}

void SpeedSourceAcSpectrum::FindBandLines() {
  firstLine_ = endLine_ = 0;
  const double last = lineCount_ - 1;
  if (lineCount_ <= 0 || std::isnan(params_.minSpeed) || std::isnan(params_.maxSpeed)) return;
  // The lines start at 0 and lie 1 Hz apart, so a speed in Hz is also its line position. The check
  // above guarantees that last is not negative, which std::clamp needs.
  const double low = std::clamp(params_.minSpeed, 0.0, last);
  const double high = std::clamp(params_.maxSpeed, 0.0, last);
  if (low > high) return;
  // The search reads the lines of the band and at most a window's width and its neighbours beyond.
  const double margin = static_cast<double>(peakSchema_) + 2.0;
  firstLine_ = static_cast<int>(std::max(0.0, std::floor(low) - margin));
  endLine_ = static_cast<int>(std::min(last, std::ceil(high) + margin)) + 1;
}

void SpeedSourceAcSpectrum::AddSamples(const double* samples, unsigned count) {
  const int fill = frame_.GetFill();
  const int free = frame_.GetCapacity() - fill;
  if (free <= 0 || !samples || count == 0) return;
  // A block that overruns the frame gives only as many samples as fit; the remainder is not
  // carried into the next frame.
  const int copied = count < static_cast<unsigned>(free) ? static_cast<int>(count) : free;
  // Windowed as they are copied: the same products as windowing the full frame, in one pass less.
  if (window_.GetCount() == static_cast<std::uint32_t>(frame_.GetCapacity()))
    ippsMul_64f(samples, window_.GetCoefs() + fill, frame_.Data() + fill, copied);
  else
    ippsCopy_64f(samples, frame_.Data() + fill, copied);
  frame_.SetFill(fill + copied);
  if (frame_.IsFull()) EvaluateFrame();
}

void SpeedSourceAcSpectrum::EvaluateFrame() {
  const int length = frame_.GetCapacity();
  // The transform must read the samples first, because the magnitudes then overwrite them in
  // frame_, the memory search_ was given in Setup.
  transform_.Transform(frame_.Data(), lines_.data(), length);
  // Only the lines the search reads need their magnitudes.
  if (endLine_ > firstLine_)
    ippsMagnitude_64fc(reinterpret_cast<const Ipp64fc*>(lines_.data()) + firstLine_, frame_.Data() + firstLine_,
                       endLine_ - firstLine_);
  const double speed = search_.PeakAbscissaInBand(params_.minSpeed, params_.maxSpeed);
  {
    // The search is finished before the lock is taken, so readers wait for two assignments only.
    // valid_ turns true with the first full frame, whatever the search returned.
    CSingleLock lock(&lock_, TRUE);
    speed_ = speed;
    valid_ = true;
  }
  // Until the frame is emptied AddSamples takes nothing more.
  frame_.Clear();
}

void SpeedSourceAcSpectrum::FillBlock(bool, double* speeds, std::uint8_t* pulses, unsigned count, bool& valid) {
  CSingleLock lock(&lock_, TRUE);
  // Read under the same lock as speed_, so the flag and the speed belong to the same frame.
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
