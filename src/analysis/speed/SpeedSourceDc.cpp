/*
 * Turns DC readings into a speed in Hz and hands the latest one to readers. InitFactor derives
 * factor, offset and minimum from the set-up and must run before SetDcValue, which uses them
 * without the lock. SetDcValue publishes speed and validity together under the lock that
 * FillBlock, GetSpeed and IsValid take.
 */
#include "analysis/speed/SpeedSourceDc.h"

#include <cmath>

#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "datamodel/units/Unit.h"

namespace SignalAnalysis {

SpeedSourceDc::SpeedSourceDc(const m7100::SpeedSourceDcParam& params, int channelsPerBoard)
    : params_(params), channel_(ModuleChannelOf(params.channel, channelsPerBoard)) {
  if (channel_ >= kDcChannelSlots) {
    CString text;
    text.Format(L"Error while initializing DcToSpeed: channel = %d", channel_);
    throw utils::UtilsError(text, CString());
  }
}

void SpeedSourceDc::InitFactor(const RecordingSetup& setup) {
  const DcSensor& sensor = setup.dcSensors[channel_];
  double unitFactor = 1.0;
  if (sensor.unit.GetQuantity() != m7100::QuantityFrequency ||
      !m7100::GetUnitFactor(sensor.unit, m7100::kUnitHz, unitFactor)) {
    MainLog.WriteLog(0, L"Error while initializing DcToSpeed: no speed unit (UnitId = %d)", sensor.unit.id);
    unitFactor = 1.0;
  }
  const double sensitivity = sensor.sensitivity;
  // The negated comparison also catches NaN; infinity needs its own test, as it would give a
  // factor of 0.
  setupFailed_ = !(sensitivity > 0.0) || !std::isfinite(sensitivity);
  if (setupFailed_)
    MainLog.WriteLog(0, L"Error while initializing DcToSpeed: channel = %d, sensitivity = %g", channel_, sensitivity);
  offset_ = sensor.offset;
  factor_ = setupFailed_ ? 0.0 : unitFactor / sensitivity;
  const double minimum = setup.tachoSensor.minSpeed;
  // A NaN minimum would fail every comparison in SetDcValue and force all speeds to 0.
  minimum_ = std::isnan(minimum) ? 0.0 : minimum;
}

void SpeedSourceDc::SetDcValue(double value) {
  // With offset 1 and factor 2, a value of 3 gives 4 Hz; under a minimum of 5 it becomes 0 but
  // stays valid.
  double speed = (value - offset_) * factor_;
  // Below the minimum, and a value or offset without a number, is no speed.
  if (!(speed >= minimum_)) speed = 0.0;
  CSingleLock lock(&lock_, TRUE);
  speed_ = setupFailed_ ? 0.0 : speed;
  valid_ = !setupFailed_;
}

void SpeedSourceDc::FillBlock(bool, double* speeds, std::uint8_t* pulses, unsigned count, bool& valid) {
  CSingleLock lock(&lock_, TRUE);
  valid = valid_;
  FillConstant(speed_, speeds, pulses, count);
}

double SpeedSourceDc::GetSpeed(unsigned) const {
  CSingleLock lock(&lock_, TRUE);
  return speed_;
}

bool SpeedSourceDc::IsValid() const {
  CSingleLock lock(&lock_, TRUE);
  return valid_;
}

}  // namespace SignalAnalysis
