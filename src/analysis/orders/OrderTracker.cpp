/*
 * Collects sample blocks into revolution slots 0 to R + 1 and evaluates them as one set once the
 * last slot is closed. AddBlock decides where a revolution starts and hands a finished one to
 * CloseRevolution, which drops it or moves on to the next slot. Evaluate then picks a length D,
 * resamples slots 1 to R to equal angles and, if asked, transforms them. Restart only abandons the
 * collecting, so the results of the last set stay readable until the next one overwrites them.
 */
#include "analysis/orders/OrderTracker.h"

#include <algorithm>
#include <cmath>

#include "analysis/fft/AnglesCounting.h"
#include "analysis/fft/RealFft.h"
#include "core/values/ValueFunctions.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kSqrt2 = 1.4142135623730951;
constexpr std::uint32_t kMostLines = 6553600;
constexpr std::uint32_t kLongestTransform = 16777216;
// A revolution never has more than 2^22 samples in a set.
constexpr double kMostSetSamples = 4194304.0;

// Value at a fractional sample position, linear between neighbours; the last sample at
// and beyond the end.
double SampleAt(const std::vector<double>& x, double t) {
  // Needs a non-empty vector: with size 0 the subtraction would wrap around.
  const std::size_t last = x.size() - 1;
  if (!(t < static_cast<double>(last))) return x[last];
  if (t <= 0.0) return x[0];
  const auto k = static_cast<std::size_t>(t);
  const double fraction = t - static_cast<double>(k);
  return x[k] + (x[k + 1] - x[k]) * fraction;
}

}  // namespace

OrderTracker::OrderTracker() = default;
OrderTracker::~OrderTracker() = default;

void OrderTracker::Init(double sampleRate, double maxFrequency, std::uint32_t revolutions, double scale,
                        double fixedSpeed, double leastSpeed, bool withSpectrum, const m7100::WindowSetting* window) {
  speedInput_ = nullptr;
  windowSetting_ = window ? *window : m7100::WindowSetting{};
  if (!window) windowSetting_.kind = m7100::WindowSetting::kHanning;
  slots_.clear();
  sampleRate_ = sampleRate;
  maxFrequency_ = maxFrequency;
  revolutions_ = revolutions;
  withSpectrum_ = withSpectrum;
  scale_ = scale;
  // A line count in use of 0 makes ChooseLength build the buffers anew for the next set.
  lines_ = lastLine_ = resampledLength_ = samplesPerRevolution_ = lineCountInUse_ = 0;
  meanSpeed_ = 0.0;
  angleMode_ = fixedSpeed > 0.0;
  lastExternalSpeed_ = angleMode_ ? fixedSpeed : 0.0;
  shaftAngle_.SetStep(sampleRate, angleMode_ ? fixedSpeed : 0.0);
  // NaN fails these tests too.
  if (!(sampleRate > 0.0) || !(maxFrequency > 0.0) || revolutions == 0) {
    longestRevolution_ = shortestRevolution_ = halfSecond_ = 0;
    Restart();
    return;
  }
  halfSecond_ = static_cast<std::uint32_t>(std::min(sampleRate * 0.5, 4294967295.0));
  // The slowest speed is raised until R revolutions fit into kMostSetSamples. At 8192 Hz and R =
  // 16 it is 131072 / 4194304 = 0.03125 Hz, so a revolution may hold 262144 samples; a larger
  // leastSpeed shortens that.
  const double slowest = std::max(revolutions * sampleRate / kMostSetSamples, leastSpeed);
  longestRevolution_ = static_cast<std::uint32_t>(std::min(std::trunc(sampleRate / slowest), kMostSetSamples));
  shortestRevolution_ = static_cast<std::uint32_t>(std::min(std::ceil(sampleRate / maxFrequency), 4294967295.0));
  // Slots 0 and R + 1 supply speeds for the set, not samples.
  slots_.resize(std::size_t{revolutions} + 2);
  Restart();
}

void OrderTracker::Restart() {
  currentSlot_ = -1;
  samplesSincePulse_ = 0;
  // Starts full, so the first short revolution after a restart reports too high at once; later
  // ones have to add up to more than half a second.
  shortBudget_ = halfSecond_;
  restartPending_ = false;
  shaftAngle_.Reset();
}

void OrderTracker::FreeBuffers() {
  Restart();
  // Without slots the tracker is inert until the next Init.
  std::vector<Slot>().swap(slots_);
  lines_ = lastLine_ = resampledLength_ = samplesPerRevolution_ = lineCountInUse_ = 0;
  std::vector<double>().swap(resampled_);
  std::vector<double>().swap(spectrum_);
}

int OrderTracker::AddBlock(const double* samples, std::uint32_t n, bool pulse, bool start) {
  if (IsInert() || !samples || n == 0) return kSpeedTooLow;
  if (restartPending_) Restart();
  if (speedInput_ && *speedInput_ != lastExternalSpeed_) {
    const double speed = *speedInput_;
    shaftAngle_.SetStep(sampleRate_, speed);
    angleMode_ = true;
    lastExternalSpeed_ = speed;
    // A stopped shaft completes no turn, so the following blocks count up to speed too low.
    if (!(speed > 0.0)) Restart();
  }
  const bool revolutionStart = angleMode_ ? shaftAngle_.Advance() : (currentSlot_ >= 0 ? pulse : start);
  if (pulse || revolutionStart) samplesSincePulse_ = 0;
  samplesSincePulse_ += n;
  if (samplesSincePulse_ > longestRevolution_) {
    Restart();
    return kSpeedTooLow;
  }
  if (revolutionStart) {
    if (currentSlot_ >= 0) {
      const int status = CloseRevolution();
      // The closing block is left out when the revolution was dropped or a set was finished.
      if (status != kCollecting || currentSlot_ < 0) return status;
    } else {
      currentSlot_ = 0;
      slots_[0].samples.clear();
    }
  }
  if (currentSlot_ < 0) return kCollecting;
  std::vector<double>& filling = slots_[static_cast<std::size_t>(currentSlot_)].samples;
  filling.insert(filling.end(), samples, samples + n);
  // In angle mode a pulse resets samplesSincePulse_ without starting a revolution, so the slot
  // needs its own limit.
  if (filling.size() > longestRevolution_) {
    restartPending_ = true;
    return kSpeedTooLow;
  }
  return kCollecting;
}

// The revolution being filled is complete: drop it when too short, evaluate the set
// after the last slot, else go on with the next slot.
int OrderTracker::CloseRevolution() {
  Slot& slot = slots_[static_cast<std::size_t>(currentSlot_)];
  const std::size_t count = slot.samples.size();
  // A short revolution abandons the whole set, because the next one collected goes to slot 0
  // again.
  if (count <= shortestRevolution_) {
    shortBudget_ += static_cast<std::uint32_t>(count);
    currentSlot_ = -1;
    samplesSincePulse_ = 0;
    if (shortBudget_ > halfSecond_) {
      shortBudget_ = 0;
      return kSpeedTooHigh;
    }
    return kCollecting;
  }
  slot.frequency = sampleRate_ / static_cast<double>(count);
  if (currentSlot_ == static_cast<int>(revolutions_) + 1) {
    const int status = Evaluate();
    Restart();
    return status;
  }
  ++currentSlot_;
  slots_[static_cast<std::size_t>(currentSlot_)].samples.clear();
  return kCollecting;
}

// Finds the smallest length D whose usable lines, about D / 2.56, cover needed, with D a multiple
// of R. For R = 16 and 320 needed lines the steps 25, 50, 100, 200 and 400 lead to 400 lines, D =
// 1024 and 64 samples per revolution. Buffers are kept while the line count is unchanged.
bool OrderTracker::ChooseLength(std::uint32_t needed) {
  const bool powerOfTwo = (revolutions_ & (revolutions_ - 1)) == 0;
  const std::uint64_t base = powerOfTwo ? 64 : revolutions_;
  for (int k = 0; k < 40; ++k) {
    const std::uint64_t d = base << k;
    const std::uint64_t e = powerOfTwo ? (std::uint64_t{25} << k) : d * 100 / 256;
    if (d > kLongestTransform || e > kMostLines) return false;
    if (e < needed) continue;
    if (e != lineCountInUse_) {
      resampledLength_ = static_cast<std::uint32_t>(d);
      lines_ = static_cast<std::uint32_t>(e);
      lastLine_ = lines_ - 1;
      samplesPerRevolution_ = resampledLength_ / revolutions_;
      resampled_.assign(std::size_t{resampledLength_} + 2, 0.0);
      if (withSpectrum_) {
        spectrum_.assign(std::size_t{resampledLength_} + 2, 0.0);
        if (!transform_) transform_ = std::make_unique<RealFft>();
        transform_->SetLength(static_cast<int>(resampledLength_));
      }
      lineCountInUse_ = lines_;
    }
    return true;
  }
  return false;
}

int OrderTracker::Evaluate() {
  // The slowest slot, edge slots included, reaches the highest order at maxFrequency_ and so sets
  // the line count.
  double slowest = slots_[0].frequency;
  for (const Slot& slot : slots_) slowest = std::min(slowest, slot.frequency);
  const double needed = std::trunc(revolutions_ * maxFrequency_ / slowest);
  if (!(needed <= kMostLines)) {
    lines_ = 0;
    lineCountInUse_ = 0;
  } else if (static_cast<std::uint32_t>(needed) != lineCountInUse_ &&
             !ChooseLength(static_cast<std::uint32_t>(needed))) {
    lines_ = 0;
    lineCountInUse_ = 0;
  }
  if (lines_ == 0) return kSpeedTooLow;
  Resample();
  const int d = static_cast<int>(resampledLength_);
  if (scale_ != 1.0) ippsMulC_64f_I(scale_, resampled_.data(), d);
  std::size_t analysed = 0;
  for (std::uint32_t j = 1; j <= revolutions_; ++j) analysed += slots_[j].samples.size();
  meanSpeed_ = revolutions_ * sampleRate_ / static_cast<double>(analysed);
  const double highest = std::trunc(maxFrequency_ * revolutions_ / meanSpeed_);
  lastLine_ = static_cast<std::uint32_t>(std::min<double>(lines_ - 1, highest));
  if (lastLine_ < revolutions_) return kSpeedTooHigh;
  if (withSpectrum_) {
    transform_->Transform(resampled_.data(), spectrum_.data(), d);
    ippsMulC_64f_I(kSqrt2, spectrum_.data(), d);
  }
  return kEvaluated;
}

void OrderTracker::Resample() {
  const std::uint32_t s = samplesPerRevolution_;
  for (std::uint32_t j = 1; j <= revolutions_; ++j) {
    ResampleRevolution(j, resampled_.data() + std::size_t{j - 1} * s);
  }
  const int d = static_cast<int>(resampledLength_);
  if (windowSetting_.kind == m7100::WindowSetting::kHanning) {
    // The set holds whole revolutions, so an order lies on a bin: the periodic window keeps its periods whole
    // and gives it its amplitude. The symmetric one would read every order about 100 / D percent low (D the
    // set's length: 0.4 % at 256), and an order of a single revolution up to twice that by its phase.
    if (window_.GetCount() != resampledLength_) window_.InitHanningPeriodic(d);
    window_.ApplyInPlace(resampled_.data(), d);
  }
}

void OrderTracker::ResampleRevolution(std::uint32_t j, double* out) const {
  const std::vector<double>& x = slots_[j].samples;
  const double f = slots_[j].frequency;
  const double length = static_cast<double>(x.size());
  const double s = samplesPerRevolution_;
  // Edge speeds are the averages with the neighbours: 10, 12 and 14 Hz give 2 pi * 11 at the start
  // and 2 pi * 13 at the end.
  const double w0 = kPi * (f + slots_[j - 1].frequency);
  const double w1 = kPi * (f + slots_[j + 1].frequency);
  out[0] = x[0];
  const double ratio = w0 / w1;
  // Nearly equal edge speeds take even steps, since alpha would approach 0 and is divided by
  // below.
  if (ratio > 0.999 && ratio < 1.001) {
    const double step = length / s;
    for (std::uint32_t m = 1; m < samplesPerRevolution_; ++m) out[m] = SampleAt(x, m * step);
    return;
  }
  // Constant angular acceleration: the angle m * theta is reached at
  // t = (sqrt(w0^2 + 2 alpha m theta) - w0) / alpha seconds.
  const double alpha = (w1 - w0) * sampleRate_ / length;
  // Chosen so that step m = S would give root = w1 and land on the end of the revolution, even
  // when f is not midway between the edge speeds.
  const double theta = (w1 + w0) / (2.0 * f * s);
  const double w0Squared = w0 * w0;
  const double samplesPerSecondOverAlpha = sampleRate_ / alpha;
  for (std::uint32_t m = 1; m < samplesPerRevolution_; ++m) {
    const double root = std::sqrt(std::max(0.0, 2.0 * alpha * m * theta + w0Squared));
    out[m] = SampleAt(x, std::fabs((root - w0) * samplesPerSecondOverAlpha));
  }
}

Ipp64fc OrderTracker::GetOrder(int line) const {
  const double none = m7100::UndefinedValue();
  if (line < 0 || lines_ == 0 || resampledLength_ == 0 || static_cast<std::uint32_t>(line) > lastLine_) {
    return {none, none};
  }
  Ipp64fc value{0.0, 0.0};
  const double d = resampledLength_;
  ippsGoertz_64f(resampled_.data(), static_cast<int>(resampledLength_), &value, line / d);
  // A sine of amplitude A on a bin sums to A * D / 2; the factor turns that into A / sqrt(2), its
  // RMS value.
  const double factor = 2.0 / (d * kSqrt2);
  value.re *= factor;
  value.im *= factor;
  if (pm::AnglesCountingOn()) value.im = -value.im;
  return value;
}
