/*
 * Feeds the order tracker one stream sample per call and turns each finished set of revolutions
 * into an averaged amplitude and phase. Prepare sets up the stream, tracker, averagers and gate;
 * ProcessBlock then passes samples on, and Evaluate runs when the tracker reports a set as
 * evaluated. The complex averager holds the result, while the block count of the speed averager
 * decides when the measurement is done. AttachOutputBuffer must have succeeded before samples are
 * processed, because Evaluate uses output_ without testing it.
 */
#include "engine/DataProcessorAps.h"

#include <cmath>

#include "analysis/filters/ChannelStreamManager.h"
#include "boards/Instrument.h"
#include "buffers/signals/DataBufferAps.h"
#include "core/values/AngleAmplitude.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/SampleRates.h"
#include "datamodel/records/RecordStatus.h"
#include "engine/StreamSample.h"
#include "settings/InstrumentGlobals.h"

namespace {

constexpr double kPi = 3.141592653589793;
// The lowest speed a revolution may have when the board's tacho sensor does not say (Hz).
constexpr double kDefaultLeastSpeed = 0.5;

}  // namespace

DataProcessorAps::~DataProcessorAps() { FreeBuffers(); }

bool DataProcessorAps::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                          std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferAps*>(buffer);
  return output_ != nullptr;
}

void DataProcessorAps::FreeBuffers() {
  tracker_.FreeBuffers();
  averager_.FreeBuffers();
  speedAverager_ = BlockAverager();
}

bool DataProcessorAps::Prepare(int) {
  FreeBuffers();
  stream_ = nullptr;
  if (acChannels.empty() || streams_ == nullptr) {
    return false;
  }
  const MeasDef& def = buffer_->GetMeasDef();
  order_ = def.GetTrackedOrder();
  const std::uint32_t* revolutionSetting = def.GetRevolutionCountPtrConst();
  const std::uint32_t revolutions = revolutionSetting != nullptr ? *revolutionSetting : 1;
  // Over a whole number of revolutions an order falls on the bin revolutions times order: with 4
  // revolutions, order 1.5 is bin 6.
  orderBin_ = RoundMul(revolutions, order_);
  const double* fixed = def.GetFixedFrequencyPtrConst();
  const double fixedFrequency = fixed != nullptr && *fixed > 0.0 ? *fixed : 0.0;
  // A whole order meets every tacho pulse at the same angle, so its phase can be averaged. Order
  // 1.5 is half a turn off at every second pulse, and a fixed frequency has no tie to the pulses;
  // both keep their phase only with keepPhase_ set.
  phaseValid_ = fixedFrequency > 0.0 ? keepPhase_ : keepPhase_ || order_ == std::floor(order_);

  inputRate_ = streams_->GetInputRate();
  if (fixedFrequency > 0.0) {
    // A band of one and a half times the frequency, eight rates per band.
    const float wanted = static_cast<float>(fixedFrequency * 12.0);
    float fmax = 0.0f;
    int rate = 0;
    if (RoundUpFmaxFloat(&wanted, fmax, rate) && rate > 0) {
      // The smaller rate wins, so a fixed frequency can lower the input rate but not raise it. For
      // 50 Hz the rate asked for is 600.
      inputRate_ = std::min(inputRate_, rate);
    }
  }
  FilterRequest request;
  request.channel = acChannels[0];
  request.rate = inputRate_;
  request.lowPass = static_cast<float>(FmaxForRate(inputRate_));
  request.resample = true;
  if (!streams_->RequestStream(&request, nullptr, stream_) || stream_ == nullptr) {
    stream_ = nullptr;
    return false;
  }
  double leastSpeed = kDefaultLeastSpeed;
  if (board_ != nullptr && board_->GetTachoSensor() != nullptr) {
    leastSpeed = board_->GetTachoSensor()->minSpeed;
  }
  tracker_.Init(inputRate_, request.lowPass, revolutions, acFactors.empty() ? 1.0 : acFactors[0], fixedFrequency,
                leastSpeed, false, nullptr);
  const std::uint32_t* averages = def.GetAverageCountPtrConst();
  const std::uint32_t count = averages != nullptr ? *averages : 1;
  const std::uint32_t* mode = def.GetAveragingModePtrConst();
  const double phaseStability = context_.globals != nullptr ? context_.globals->phaseStabilityCoef : 0.866;
  averager_.Init(1, static_cast<int>(count), phaseStability,
                 mode != nullptr ? std::optional<int>(static_cast<int>(*mode)) : std::nullopt, false);
  speedAverager_.InitFromSettings(1, count, std::nullopt, false);
  // ProcessBlock stops short while done_ is set, so a freshly prepared processor measures nothing
  // until done_ is cleared.
  done_ = 1;
  gate_.Init(StartsFreeRunning(), 0, 0);
  pulseFilter_.Init(1);
  return true;
}

void DataProcessorAps::ProcessBlock() {
  StreamSample sample;
  if (!TakeStreamSample(stream_, sample)) {
    return;
  }
  double value = sample.first;
  const std::uint8_t trigger = sample.trigger;
  // Revolutions count on the tacho pulse flags; the trigger byte only opens the gate.
  const bool pulse = sample.mark != 0;
  // The pulse filter keeps counting while done, so that it stays in step with the pulses.
  pulseFilter_.Step(pulse);
  if (stopped_ != 0 || done_ != 0) {
    return;
  }
  // The sample that opens the gate already belongs to the measurement and goes to the tracker too;
  // samples before it are dropped.
  if (!gate_.IsOpen()) {
    if (gate_.Process(trigger)) {
      tracker_.AddBlock(&value, 1, pulse, pulseFilter_.flag);
    }
    return;
  }
  // Only an evaluated set reaches Evaluate. A set rejected for its speed publishes a status and
  // adds nothing to either averager.
  switch (tracker_.AddBlock(&value, 1, pulse, pulseFilter_.flag)) {
    case OrderTracker::kEvaluated:
      Evaluate();
      break;
    case OrderTracker::kSpeedTooHigh:
      PublishStatus(output_, m7100::kStatusHighSpeed);
      break;
    case OrderTracker::kSpeedTooLow:
      PublishStatus(output_, m7100::kStatusLowSpeed);
      break;
    default:
      break;
  }
}

void DataProcessorAps::Evaluate() {
  UpdateStatusWord();
  output_->Lock();
  // With an external speed the header keeps the speed it already has; otherwise it gets the mean
  // speed of this set.
  if (!tracker_.UsesExternalSpeed()) {
    header_.speed = tracker_.GetMeanSpeed();
  }
  // Angular frequency of the order in rad/s, needed for the integration below: 25 Hz and order 2
  // give about 314.16.
  const double omega = tracker_.GetMeanSpeed() * order_ * 2.0 * kPi;
  const int integration = acOrders.empty() ? 0 : acOrders[0];
  const bool sense = header_.GetAnglesCounting();
  const Ipp64fc z = tracker_.GetOrder(orderBin_);
  double amplitude = 0.0;
  double phase = 0.0;
  // Add returns the average so far in amplitude and phase; integration and unit conversion work on
  // that average, not on the stored sums.
  averager_.Add(0, z.re, z.im, amplitude, phase);
  IntegrateAmplPhase(amplitude, phase, omega, integration, sense);
  if (!phaseValid_) {
    m7100::SetUndefined(phase);
  }
  output_->SetAmplitudePhase(amplitude, phase);
  // Only the block count of this averager is used here: it supplies header_.averages and the test
  // for the last set. An exponential average has no last set and runs on.
  speedAverager_.AddLinear(&header_.speed);
  header_.averages = static_cast<std::uint32_t>(speedAverager_.GetBlocksDone());
  const bool done = speedAverager_.GetMode() != BlockAverager::kExponential &&
                    header_.averages >= speedAverager_.GetTargetCount();
  output_->NewData(header_, done, true);
  // Minimum and maximum follow this single set, not the average. The phase is a placeholder that
  // IntegrateAmplPhase requires, and an undefined real or imaginary part makes the whole amplitude
  // undefined.
  double single = std::hypot(z.re, z.im);
  double singlePhase = 0.0;
  if (m7100::IsUndefined(z.re) || m7100::IsUndefined(z.im)) {
    single = m7100::UndefinedValue();
  }
  IntegrateAmplPhase(single, singlePhase, omega, integration, sense);
  output_->UpdateMinMax(single);
  UnlockResult(*output_, done);
  averager_.NextBlock();
  if (done) {
    done_ = 1;
    Restart();
    return;
  }
  // Between sets only the tracker starts afresh; the averagers must keep what they have gathered.
  tracker_.Restart();
  RearmUnlessOverlapping();
}

// Drops the collected revolutions and both averages and closes the gate again, but leaves done_
// alone, so the caller decides whether measuring goes on.
void DataProcessorAps::Restart() {
  blockHold_ = 1;
  tracker_.Restart();
  gate_.Rearm();
  averager_.Restart();
  speedAverager_.Restart();
}

void DataProcessorAps::ComputeOverall() {
  SetOnlineValue(*output_, PolarOnlineValue(output_->GetAmplitude(), output_->GetPhase()));
}
