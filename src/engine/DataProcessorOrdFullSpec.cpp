/*
 * Builds a two-sided order spectrum from two tracked probes. Prepare settles units, requests both
 * channels as one stream and sets up two trackers with equal rate and resolution. Evaluate
 * converts their resampled revolutions to x and y, transforms x + iy, and lays positive and
 * negative orders around a zero centre line. Averaging, phase shifting and storing are shared with
 * the base class, which also owns the amplitude and phase arrays.
 */
#include "engine/DataProcessorOrdFullSpec.h"

#include <algorithm>
#include <cmath>

#include "analysis/filters/ChannelStreamManager.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "core/values/AngleAmplitude.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/signals/SpectrumOps.h"
#include "engine/StreamSample.h"
#include "platform/dsp/ipps.h"

namespace {
// Half the square root of two, applied to the amplitudes and, through StoreResult, to the averaged
// extremes, so both share one scale.
constexpr double kHalfSqrt2 = 0.7071067811865475;
}

bool DataProcessorOrdFullSpec::PrepareUnits(int relativeOrders[2]) {
  const int orders[2] = {acOrders.size() > 0 ? acOrders[0] : 0, acOrders.size() > 1 ? acOrders[1] : 0};
  factors_[0] = Factor(0);
  factors_[1] = Factor(1);
  scale_ = 1.0;
  offset_ = 0.0;
  // With equal orders nothing has to be matched between the channels: the filters do not
  // integrate, and the common order is applied to the finished spectrum.
  if (orders[0] == orders[1]) {
    resultOrder_ = orders[0];
    relativeOrders[0] = relativeOrders[1] = 0;
    return true;
  }
  // The sensor of the lower order is the reference: each channel in its unit (integrating only), then the
  // reference unit in the measurement's.
  if (board_ == nullptr || acChannels.size() < 2) {
    return false;
  }
  // Channel numbers map onto four sensors, so channel 6 uses sensor 2.
  AcSensor* sensors[2] = {board_->GetAcSensor(acChannels[0] % 4), board_->GetAcSensor(acChannels[1] % 4)};
  if (sensors[0] == nullptr || sensors[1] == nullptr) {
    return false;
  }
  // With orders 1 and 0 the second channel's sensor is the reference. The relative orders go into
  // the filter requests, while resultOrder_ is applied later to the spectrum.
  const AcSensor& reference = *sensors[orders[0] < orders[1] ? 0 : 1];
  for (int i = 0; i < 2; ++i) {
    double offset = 0.0;
    if (!GetAcCalibration(reference.unit, *sensors[i], factors_[i], offset, relativeOrders[i], true, false)) {
      return false;
    }
  }
  const m7100::Unit* unit = buffer_->GetMeasDef().GetUnitConst();
  return unit != nullptr && GetAcCalibration(*unit, reference, scale_, offset_, resultOrder_, true, true);
}

bool DataProcessorOrdFullSpec::Prepare(int) {
  FreeBuffers();
  if (acChannels.size() < 2 || streams_ == nullptr) {
    return false;
  }
  const MeasDef& def = buffer_->GetMeasDef();
  startFrequency_ = def.GetStartFrequency();
  int relative[2] = {0, 0};
  if (!PrepareUnits(relative)) {
    return false;
  }
  int low = 0;
  int rate = 0;
  def.GetAcquisitionSampleRate(low, rate);
  rate *= 8;
  const double high = def.GetHighFrequency();
  const FilterRequest first = ChannelRequest(acChannels[0], rate, 0.0, high, relative[0]);
  const FilterRequest second = ChannelRequest(acChannels[1], rate, 0.0, high, relative[1]);
  stream_ = nullptr;
  if (!streams_->RequestStream(&first, &second, stream_) || stream_ == nullptr) {
    return false;
  }
  linesPerOrder_ = std::max(1, def.GetOrdspecLinesPerOrder());
  trackerCount_ = 2;
  for (int i = 0; i < 2; ++i) {
    // Both channels must be in one unit before they are mixed into x and y, so each tracker
    // applies its own factor. Equal rate and lines per order keep the two sequences comparable.
    trackers_[i].Init(rate, high, static_cast<std::uint32_t>(linesPerOrder_), factors_[i], 0.0,
                      streams_->tachoLowestSpeed, true, def.GetWindowPtrConst());
  }
  PrepareAveraging(valueCount_);
  UpdateAngles();
  return true;
}

void DataProcessorOrdFullSpec::UpdateAngles() {
  const double a = buffer_->GetAcChannelDescriptor(0).position;
  const double b = buffer_->GetAcChannelDescriptor(1).position;
  reversed_ = ProbeOrientation(a, b);
  // The angles start at 1e300, so the first call always gets past this test. They are remembered
  // only when the converter accepts them.
  if (a == lastAngles_[0] && b == lastAngles_[1]) {
    return;
  }
  if (converter_.SetSpectrumAngles(a, b)) {
    lastAngles_[0] = a;
    lastAngles_[1] = b;
  }
}

int DataProcessorOrdFullSpec::FillHalves(int c) {
  const int lines = LineCount();
  const int h = lines / 2;
  // k is the number of lines per side, limited by the tracker and by half the array. A result of 0
  // tells Evaluate that there are no values; the test c <= k also keeps c - j a valid index.
  const int k = std::min(static_cast<int>(trackers_[0].GetLines()) + 1, h);
  if (k <= 0 || c <= k) {
    return 0;
  }
  for (int j = 1; j <= k; ++j) {
    amplitudes_[h + j < lines ? h + j : lines - 1] = re_[j] * re_[j] + im_[j] * im_[j];
    amplitudes_[h - j] = re_[c - j] * re_[c - j] + im_[c - j] * im_[c - j];
  }
  amplitudes_[h] = 0.0;
  return k;
}

void DataProcessorOrdFullSpec::Evaluate() {
  UpdateStatusWord();
  std::fill(amplitudes_.begin(), amplitudes_.end(), 0.0);
  std::fill(phases_.begin(), phases_.end(), 0.0);
  const std::vector<double>& a = trackers_[0].GetResampled();
  const std::vector<double>& b = trackers_[1].GetResampled();
  // The trackers may deliver different lengths, so only the common part is transformed.
  const int c = static_cast<int>(std::min({trackers_[0].GetResampledLength(), trackers_[1].GetResampledLength(),
                                           static_cast<std::uint32_t>(std::min(a.size(), b.size()))}));
  const int lines = LineCount();
  const int h = lines / 2;
  int k = 0;
  if (HasUsableAngles() && c > 0) {
    x_.resize(static_cast<std::size_t>(c));
    y_.resize(static_cast<std::size_t>(c));
    re_.resize(static_cast<std::size_t>(c));
    im_.resize(static_cast<std::size_t>(c));
    for (int i = 0; i < c; ++i) {
      if (!converter_.ConvertSample(a[i], b[i], x_[i], y_[i])) {
        x_[i] = y_[i] = m7100::UndefinedValue();
      }
    }
    if (fft_.Transform(x_.data(), y_.data(), re_.data(), im_.data(), c)) {
      k = FillHalves(c);
    }
  }
  header_.speed = trackers_[0].GetMeanSpeed();
  if (k == 0) {
    // Probes too close together or not known: the full spectrum holds no values, not the transform of them.
    std::fill(amplitudes_.begin(), amplitudes_.end(), m7100::UndefinedValue());
    std::fill(phases_.begin(), phases_.end(), m7100::UndefinedValue());
    // The empty result still counts as an average, so a measurement with unusable angles comes to
    // its end. The averagers get nothing from it.
    const bool done = CountAverage();
    StoreResult(done, 0, 1.0, 0.0, kHalfSqrt2);
    return;
  }
  // Amplitudes are mirrored before averaging, so the averager and its extremes are already in
  // output order. The phase averager is fed the unmirrored transform, so phases are mirrored after
  // it.
  if (reversed_) {
    std::reverse(amplitudes_.begin(), amplitudes_.end());
  }
  amplitudeAverager_->Add(amplitudes_.data(), static_cast<std::uint32_t>(lines));
  // The averager works on squares, so the root comes after it.
  ippsSqrt_64f_I(amplitudes_.data(), lines);
  ippsMulC_64f_I(kHalfSqrt2, amplitudes_.data(), lines);
  // Bin 0 is skipped. The first pair of pointers covers the forward orders from bin 1, the second
  // the last k bins with the reverse orders.
  phaseAverager_.AddFullSpectrum(re_.data() + 1, im_.data() + 1, re_.data() + (c - k), im_.data() + (c - k),
                                 phases_.data(), h, k);
  if (reversed_) {
    std::reverse(phases_.begin(), phases_.end());
  }
  const bool done = CountAverage();
  // Orders become frequencies through the mean speed: at 25 with 4 lines per order, lines are 6.25
  // apart, and a start order of -10 puts the first line at -250.
  const double spacing = trackers_[0].GetMeanSpeed() / linesPerOrder_;
  const double offset = trackers_[0].GetMeanSpeed() * startFrequency_;
  if (resultOrder_ != 0) {
    m7100::IntegrateSpectrum(amplitudes_.data(), amplitudes_.size(), spacing, resultOrder_, offset);
    ShiftPhases(resultOrder_);
  }
  // Integration gives the reference sensor's result; this factor takes it to the measurement's
  // unit.
  if (scale_ != 1.0) {
    ippsMulC_64f_I(scale_, amplitudes_.data(), lines);
  }
  StoreResult(done, resultOrder_, spacing, offset, kHalfSqrt2);
}
