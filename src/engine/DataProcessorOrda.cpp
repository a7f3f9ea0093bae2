/*
 * Turns each completed set of revolutions into amplitude and phase per order and publishes the
 * running average. Prepare reads the definition, requests the band-limited stream and sizes one
 * tracker; the base class then feeds it samples and calls Evaluate when a set is complete.
 * Evaluate fills the slot arrays under the output buffer's lock: slot i belongs to order i and
 * slot 0 to the half order. CountAverage and FinishResult then choose between another set and the
 * end of the measurement.
 */
#include "engine/DataProcessorOrda.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "analysis/filters/ChannelStreamManager.h"
#include "buffers/signals/DataBufferOrda.h"
#include "core/values/AngleAmplitude.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/StreamSample.h"
#include "settings/InstrumentGlobals.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A value of the averaged extremes in the integration order at angular frequency w.
double IntegrateValue(double value, double w, int order) {
  // The negated comparison also refuses a NaN frequency, and it keeps a standstill from dividing
  // by zero in orders 1 and 2.
  if (m7100::IsUndefined(value) || !(w > DBL_MIN)) {
    return m7100::UndefinedValue();
  }
  // At w = 100 a value of 50 becomes 0.5 for order 1, 0.005 for order 2 and 5000 for order -1.
  switch (order) {
    case 1:
      return value / w;
    case 2:
      return value / (w * w);
    case -1:
      return value * w;
    case -2:
      return value * w * w;
    default:
      return value;
  }
}

}  // namespace

bool DataProcessorOrda::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                           std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferOrda*>(buffer);
  return output_ != nullptr;
}

bool DataProcessorOrda::Prepare(int) {
  FreeBuffers();
  if (acChannels.empty() || streams_ == nullptr) {
    return false;
  }
  const MeasDef& def = buffer_->GetMeasDef();
  const OrderRange* range = def.GetOrderRangePtrConst();
  halfOrder_ = range != nullptr && range->halfOrders != 0;
  // A definition without an order range gets the full ten orders; a highest order of 0 becomes 1
  // and one of 25 becomes 10.
  orders_ = std::clamp<int>(range != nullptr ? range->highestOrder : kMostOrders, 1, kMostOrders);
  // Too few revolutions for the tracked order (the half order needs an even count) are raised to a whole
  // number of its periods, so that every order falls on a line of the block.
  revolutions_ = std::max<std::uint32_t>(def.GetRevolutionCount(), 1);
  const int rate = streams_->GetInputRate();
  // Band-limited to what the tracker resolves, so that nothing above it folds into the orders.
  const FilterRequest request = ChannelRequest(acChannels[0], rate, 0.0, FmaxForRate(rate), 0);
  stream_ = nullptr;
  if (!streams_->RequestStream(&request, nullptr, stream_) || stream_ == nullptr) {
    return false;
  }
  trackerCount_ = 1;
  trackers_[0].Init(rate, FmaxForRate(rate), revolutions_, Factor(0), 0.0, streams_->tachoLowestSpeed, false,
                    nullptr);
  ReadAveraging();
  // The averager is made on the first Prepare and kept afterwards. ReadAveraging tests the same
  // flag for the speed averager, so it has to run before the flag is set here.
  if (!averagersMade_) {
    const double coefficient = context_.globals != nullptr ? context_.globals->phaseStabilityCoef : 0.866;
    const std::optional<int> mode =
        timeLimited_ ? std::optional<int>(2) : std::optional<int>(static_cast<int>(def.GetAveragingMode()));
    averager_.Init(static_cast<std::uint32_t>(orders_ + 1), static_cast<int>(targetCount_), coefficient, mode, true);
    averagersMade_ = true;
  }
  gate_.Init(StartsFreeRunning(), 0, 0);
  // The half order repeats after two revolutions, so its sets start on every second pulse to keep
  // the phase reference.
  everyNth_.Init(halfOrder_ ? 2 : 1);
  // Prepared but idle: the base's ProcessBlock collects nothing while done_ is nonzero.
  done_ = 1;
  return true;
}

void DataProcessorOrda::Evaluate() {
  UpdateStatusWord();
  output_->Lock();
  const OrderTracker& tracker = trackers_[0];
  if (!tracker.UsesExternalSpeed()) {
    header_.speed = tracker.GetMeanSpeed();
  }
  const double w = kTwoPi * tracker.GetMeanSpeed();
  const int order = static_cast<int>(IntegrationOrder());
  const bool sense = header_.GetAnglesCounting();
  auto& amplitudes = output_->GetAmplitudes();
  auto& phases = output_->GetPhases();
  // The averager receives the unconverted complex value; the integration is applied afterwards to
  // the amplitude and phase in the slot.
  auto take = [&](int slot, int line, double omega) {
    const Ipp64fc z = tracker.GetOrder(line);
    averager_.Add(static_cast<std::uint32_t>(slot), z.re, z.im, amplitudes[slot], phases[slot]);
    IntegrateAmplPhase(amplitudes[slot], phases[slot], omega, order, sense);
  };
  const int r = static_cast<int>(revolutions_);
  if (halfOrder_) {
    take(0, r / 2, w / 2);
  }
  for (int i = 1; i <= orders_; ++i) {
    take(i, i * r, i * w);
  }
  // This must come before StoreExtremes, which reads the average count that CountAverage puts into
  // the header.
  const bool done = CountAverage();
  StoreExtremes(w);
  output_->UpdateArrayList();
  output_->PostRead();  // the graphs' scale of the new values
  output_->NewData(header_, done, true);
  // The overall value has to be in place before FinishResult writes the cell.
  if (done && onlineCell_ != nullptr) {
    ComputeOverall();
  }
  output_->Unlock();
  averager_.NextBlock();
  FinishResult(done);
}

void DataProcessorOrda::StoreExtremes(double w) {
  std::vector<double>& c = output_->GetArrayC();
  std::vector<double>& d = output_->GetArrayD();
  // A single set has no spread, so both arrays are left empty instead of repeating the value.
  if (header_.averages <= 1) {
    c.clear();
    d.clear();
    return;
  }
  const int order = static_cast<int>(IntegrationOrder());
  const std::vector<double>* sources[2] = {&averager_.GetMinimum(), &averager_.GetMaximum()};
  std::vector<double>* targets[2] = {&c, &d};
  for (int k = 0; k < 2; ++k) {
    // The arrays have a fixed length, and slots that are not computed keep the undefined marker.
    targets[k]->assign(m7100::DataBufferOrda::kOrders, m7100::UndefinedValue());
    const std::vector<double>& source = *sources[k];
    for (int slot = halfOrder_ ? 0 : 1; slot <= orders_ && slot < static_cast<int>(source.size()); ++slot) {
      const double omega = slot == 0 ? w / 2 : slot * w;
      (*targets[k])[slot] = IntegrateValue(source[slot], omega, order);
    }
  }
}

void DataProcessorOrda::ComputeOverall() {
  auto& values = output_->GetOnlineValues();
  if (values.empty()) {
    return;
  }
  const auto& amplitudes = output_->GetAmplitudes();
  // Without the half order slot 0 holds no result and is skipped: ten orders are then read from
  // slot 1 on.
  values[0] = halfOrder_ ? ComputeOverallValue(amplitudes.data(), orders_ + 1)
                         : ComputeOverallValue(amplitudes.data() + 1, orders_);
}
