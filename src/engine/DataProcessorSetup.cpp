// The set-up half of the data-processor base: the board checks of a measurement definition.

#include <cmath>

#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/IDataBufferById.h"
#include "core/log/Logger.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/sensors/Sensors.h"
#include "datamodel/units/Unit.h"
#include "engine/DataProcessor.h"
#include "files/ProjectItem.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"
#include "texts/ChannelTexts.h"
#include "texts/FrequencyTexts.h"
#include "texts/MeasNames.h"
#include "texts/ValidationMessages.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Compared with the sine of the angle between two sensors: 0.5 corresponds to 30 degrees.
constexpr double kDefaultSensorTolerance = 0.5;
// A gap link of this or more names no DC channel.
constexpr BYTE kDcChannelsPerBoard = 4;

// The results are preset to a neutral conversion, so a second attempt with another source unit
// starts without leftovers of the first.
bool ConvertWithOrder(const m7100::Unit& from, const m7100::Unit& to, double& factor, double& offset, int& order) {
  factor = 1.0;
  offset = 0.0;
  order = 0;
  return m7100::GetUnitConversion(from, to, factor, offset, order);
}

}  // namespace

// Tries the sensor's own unit first and then treats the target as a voltage. The order returned is
// the number of integrations, negative for differentiations, that lead from the sensor's quantity
// to the target.
bool DataProcessor::GetAcCalibration(const m7100::Unit& target, const AcSensor& sensor, double& factor,
                                     double& offset, int& order, bool allowIntegrated, bool allowDerived) const {
  bool converted = ConvertWithOrder(sensor.unit, target, factor, offset, order);
  if (!converted) {
    converted = ConvertWithOrder(m7100::kUnitMillivolt, target, factor, offset, order);
    if (converted) {
      // The sensitivity brings the sensor's unit to millivolts first: with 8 mV per unit and a
      // target in volts the factor is 0.001 * 8 = 0.008.
      factor *= sensor.sensitivity;
    }
  }
  if (!converted) {
    return false;
  }
  // A convertible unit can still be refused: order 1 passes with allowIntegrated alone, order -1
  // with allowDerived alone.
  return order == 0 || (order > 0 && allowIntegrated) || (order < 0 && allowDerived);
}

// Tries three targets in turn: the sensor's quantity, a voltage, and a current when the inputs are
// in milliamperes. Each requires order 0, because a steady value has no frequency to integrate or
// differentiate by.
bool DataProcessor::GetDcCalibration(const m7100::Unit& target, const DcSensor& sensor, double& factor,
                                     double& offset) const {
  const bool inMilliamps = context_.globals != nullptr && context_.globals->dcInputInMa;
  // Missing settings or a resistor of zero or less give 1, which leaves the factors below
  // unchanged.
  const double resistor =
      context_.globals != nullptr && context_.globals->dcInputResistor > 0.0 ? context_.globals->dcInputResistor : 1.0;
  int order = 0;
  if (ConvertWithOrder(sensor.unit, target, factor, offset, order) && order == 0) {
    const double sensitivity = sensor.sensitivity;
    // The sensitivity is a divisor here, so zero, infinity and NaN are turned down before they
    // reach the factor.
    if (sensitivity == 0.0 || !std::isfinite(sensitivity)) {
      return false;
    }
    factor /= sensitivity;
    // The sensor's offset is scaled by the factor already divided by the sensitivity, but not by
    // the resistor. With factor 1, sensitivity 8 and sensor offset 4000 the results are 0.125 and
    // -500; a resistor of 250 then changes the factor to 0.0005 and leaves -500.
    offset -= sensor.offset * factor;
    if (inMilliamps) {
      factor /= resistor;
    }
    return true;
  }
  if (ConvertWithOrder(m7100::kUnitMillivolt, target, factor, offset, order) && order == 0) {
    return true;
  }
  if (inMilliamps && ConvertWithOrder(m7100::kUnitMilliampere, target, factor, offset, order) && order == 0) {
    // Millivolts divided by ohms give milliamperes.
    factor /= resistor;
    return true;
  }
  return false;
}

// Translates the definition's channels to channels of this board and fills the member lists that
// the later checks index. Calibration and sensor checks therefore depend on its success.
bool DataProcessor::CheckChannels(const MeasDef* def, std::vector<CString>& errors) {
  if (def == nullptr) {
    FormatAssertion(errors, CString(L"null params"), "DataProcessor", 601);
    return false;
  }
  // The list may already hold messages from the range check, so success is judged by whether this
  // method added more.
  const std::size_t before = errors.size();
  const Instrument& instrument = *context_.instrument;
  auto local = [&](const std::vector<std::uint8_t>& global, std::uint32_t perBoard, bool dc,
                   std::vector<std::uint8_t>& out) {
    out.assign(global.size(), 0);
    for (std::size_t i = 0; i < global.size(); ++i) {
      // Global numbers run through the boards: with 4 channels per board, channel 6 is channel 2
      // of the board with table index 1.
      const int entry = static_cast<int>(global[i] / perBoard);
      if (entry != board_->tableIndex) {
        errors.push_back(g_TextsMessages.IncorrectChannels);
        return false;
      }
      out[i] = static_cast<std::uint8_t>(global[i] % perBoard);
      // An unused channel is reported without stopping, so one pass names each of them. A channel
      // of another board ends the check at once, since its local number would mean nothing here.
      if (!(dc ? board_->IsDcChannelUsed(out[i]) : board_->IsChannelUsed(out[i]))) {
        CString text;
        const BYTE channel = global[i];
        text.Format(dc ? g_TextsMessages.RecordNotContainsDcChannel.GetString()
                       : g_TextsMessages.RecordNotContainsAcChannel.GetString(),
                    FormatChannelNumber(&channel, 1));
        errors.push_back(text);
      }
    }
    return true;
  };
  std::vector<std::uint8_t> global;
  def->GetAcChannels(global);
  if (!local(global, instrument.acPerBoard, false, acChannels)) {
    return false;
  }
  // Factors, offsets and orders run parallel to the channel list. They start neutral and stay so
  // when the definition has no unit to convert to.
  acOrders.assign(acChannels.size(), 0);
  acFactors.assign(acChannels.size(), 1.0);
  acOffsets.assign(acChannels.size(), 0.0);
  def->GetDcChannels(global);
  if (!local(global, instrument.dcPerBoard, true, dcChannels)) {
    return false;
  }
  dcFactors.assign(dcChannels.size(), 1.0);
  dcOffsets.assign(dcChannels.size(), 0.0);
  def->GetSpeedChannels(speedChannels);
  speedFactors.assign(speedChannels.size(), 1.0);
  speedOffsets.assign(speedChannels.size(), 0.0);
  // Speed entries are board indices themselves, so they are compared without a division by
  // channels per board.
  for (std::uint8_t entry : speedChannels) {
    // A record replay serves speed inputs whenever it has its record open, whichever AC
    // channels the record holds.
    if (entry != board_->tableIndex || (board_->sourceKind == kSourceRecord && board_->GetRecord() == nullptr)) {
      errors.push_back(g_TextsMessages.IncorrectChannels);
      return false;
    }
  }
  return errors.size() == before;
}

// Fills the factors, offsets and orders for the channels found by CheckChannels. A sensor that
// fails adds its message and the loops go on, so the user gets the complete list at once; the
// pulse rule at the top returns immediately.
bool DataProcessor::CheckCalibration(const MeasDef& def, std::vector<CString>& errors) {
  const std::uint32_t type = def.type;
  if (def.HasZeroTrackingFrequency()) {
    TachoSensor* tacho = board_->GetTachoSensor();
    if (tacho != nullptr && tacho->pulsesPerRotation != 1.0) {
      CString text;
      text.Format(g_TextsMessages.PulsesPerRotationError.GetString(), FormatMeasTypeNameOf(&type));
      errors.push_back(text);
      return false;
    }
  }
  const m7100::Unit* target = def.GetUnitConst();
  bool ok = true;
  const int acPerBoard = static_cast<int>(context_.instrument->acPerBoard);
  const int dcPerBoard = static_cast<int>(context_.instrument->dcPerBoard);
  // Without a target unit the three loops do nothing and the check passes.
  for (std::size_t i = 0; target != nullptr && i < acChannels.size(); ++i) {
    AcSensor* sensor = board_->GetAcSensor(acChannels[i]);
    if (sensor == nullptr) {
      errors.push_back(CString(L"Missing sensor"));
      ok = false;
      continue;
    }
    if (!GetAcCalibration(*target, *sensor, acFactors[i], acOffsets[i], acOrders[i], def.AllowsIntegratedUnit(),
                          def.AllowsDerivedUnit())) {
      // The message names the global channel number, so the local one is converted back: 4 * 1 + 2
      // = 6.
      errors.push_back(FormatNotAvailableFor(
          type, target, &sensor->unit, static_cast<std::uint8_t>(acPerBoard * board_->tableIndex + acChannels[i])));
      ok = false;
    } else if (acOrders[i] >= 1 && context_.limits != nullptr && !def.IsBandAboveLimit(*context_.limits, acOrders[i])) {
      const float low = static_cast<float>(def.GetLowFrequency());
      CString text;
      text.Format(g_TextsMessages.UnrelatedUnitsIntegration.GetString(), FormatFloat1Unit(&low));
      errors.push_back(text);
      ok = false;
    }
  }
  for (std::size_t i = 0; target != nullptr && i < dcChannels.size(); ++i) {
    DcSensor* sensor = board_->GetDcSensor(dcChannels[i]);
    if (sensor == nullptr) {
      errors.push_back(CString(L"Missing sensor"));
      ok = false;
      continue;
    }
    if (!GetDcCalibration(*target, *sensor, dcFactors[i], dcOffsets[i])) {
      errors.push_back(FormatNotAvailableFor(
          type, target, &sensor->unit, static_cast<std::uint8_t>(dcPerBoard * board_->tableIndex + dcChannels[i])));
      ok = false;
    }
  }
  // Speed arrives in Hz, and a linear conversion is required, so no integration order is kept for
  // it.
  for (std::size_t i = 0; target != nullptr && i < speedChannels.size(); ++i) {
    if (!m7100::GetLinearUnitConversion(m7100::kUnitHz, *target, speedFactors[i], speedOffsets[i])) {
      errors.push_back(FormatNotAvailable(type, target));
      ok = false;
    }
  }
  return ok;
}

// Two sensors can describe a plane motion when they look from sufficiently different directions.
// Definitions without a second channel pass untested.
bool DataProcessor::CheckSensorPositions(const MeasDef& def, std::vector<CString>& errors) {
  if (!def.HasSecondChannel()) {
    return true;
  }
  float a = 0.0f;
  float b = 0.0f;
  bool haveAngles = false;
  // A pair of DC channels takes precedence; the AC sensors are consulted when there are not
  // exactly two DC channels.
  if (dcChannels.size() == 2) {
    DcSensor* first = board_->GetDcSensor(dcChannels[0]);
    DcSensor* second = board_->GetDcSensor(dcChannels[1]);
    if (first == nullptr || second == nullptr) {
      errors.push_back(CString(L"Missing sensors"));
      return false;
    }
    a = first->position;
    b = second->position;
    haveAngles = true;
  } else if (acChannels.size() == 2) {
    AcSensor* first = board_->GetAcSensor(acChannels[0]);
    AcSensor* second = board_->GetAcSensor(acChannels[1]);
    if (first == nullptr || second == nullptr) {
      errors.push_back(CString(L"Missing sensors"));
      return false;
    }
    a = first->position;
    b = second->position;
    haveAngles = true;
  }
  // This also catches a definition that asks for a second channel while neither list holds exactly
  // two.
  if (!haveAngles || !m7100::IsValidAngle(a) || !m7100::IsValidAngle(b)) {
    errors.push_back(g_TextsMessages.SensorPositionsUndefined);
    return false;
  }
  const double tolerance =
      context_.globals != nullptr ? context_.globals->minimalSensorAngleDifference : kDefaultSensorTolerance;
  // The sine treats sensors facing each other like sensors side by side, as both measure along one
  // line. With a tolerance of 0.5, differences of 20 and 160 degrees both give 0.34 and fail,
  // while 45 degrees gives 0.71 and passes.
  if (std::fabs(std::sin((static_cast<double>(a) - b) * kPi / 180.0)) < tolerance) {
    errors.push_back(FormatSensorPositions(a, b));
    return false;
  }
  return true;
}

// Tests the board's trigger mode against the definition. The first rule broken supplies the
// message, so at most one is added.
bool DataProcessor::CheckTriggerRules(const MeasDef& def, std::vector<CString>& errors) const {
  const std::uint32_t mode = board_->run.trigger;
  const std::uint32_t type = def.type;
  CString text;
  if (def.CanUseTrigger() && def.IsAveraged() && mode != kSpeedModeTacho) {
    text.Format(g_TextsMessages.AvgTachoError.GetString(), FormatMeasTypeNameOf(&type));
  } else if (def.IsTriggerControlled() && mode == 0) {
    text = g_TextsMessages.TriggerControledError;
  } else if (def.HasZeroOrderFrequency() && mode == 1) {
    text.Format(g_TextsMessages.ExternalTrigError.GetString(), FormatMeasTypeNameOf(&type));
  } else {
    return true;
  }
  errors.push_back(text);
  return false;
}

// The return value tells a missing link from a bad one: true with gap -1 means that no usable gap
// channel is named, false that the named one does not match the AC sensor.
bool DataProcessor::LookupGapInput(const MeasDef& def, std::size_t input, int& gap, double& factor,
                                   double& offset) const {
  gap = -1;
  AcSensor* sensor = board_->GetAcSensor(acChannels[input]);
  if (sensor == nullptr || !sensor->unit.IsLengthOrVoltage() || sensor->dcGapChannel >= kDcChannelsPerBoard) {
    return true;
  }
  DcSensor* dcSensor = board_->GetDcSensor(sensor->dcGapChannel);
  const bool inMilliamps = context_.globals != nullptr && context_.globals->dcInputInMa;
  const m7100::Unit* target = def.GetUnitConst();
  // Both entries must describe the same probe, so unit, position and sensitivity have to agree.
  // With inputs in milliamperes the sensitivities may differ and are not compared.
  if (dcSensor == nullptr || dcSensor->unit != sensor->unit ||
      (!inMilliamps && dcSensor->sensitivity != sensor->sensitivity) || dcSensor->position != sensor->position ||
      target == nullptr || !GetDcCalibration(*target, *dcSensor, factor, offset)) {
    return false;
  }
  gap = sensor->dcGapChannel;
  return true;
}

// Looks up the DC channels that supply the gap for time and orbit displays of length or voltage.
// The result is optional: a mismatch costs the gap and a warning, not the set-up.
void DataProcessor::FindGapInputs(const MeasDef& def, std::vector<CString>* warnings) {
  gapInputs = {-1, -1};
  const m7100::Unit* unit = def.GetUnitConst();
  if (!def.IsTimeOrOrbitOrForbit() || unit == nullptr || !unit->IsLengthOrVoltage() || acChannels.empty()) {
    return;
  }
  bool ok = LookupGapInput(def, 0, gapInputs[0], gapFactors[0], gapOffsets[0]);
  if (ok && acChannels.size() >= 2) {
    ok = LookupGapInput(def, 1, gapInputs[1], gapFactors[1], gapOffsets[1]);
  }
  if (!ok) {
    // One bad link drops both, so an orbit does not get a gap on one axis alone.
    gapInputs = {-1, -1};
    if (warnings != nullptr) {
      warnings->push_back(g_TextsMessages.GapChannelWarning);
    }
  }
}

// Binds the processor to a board and an output buffer. The order is fixed: find the board, run the
// checks, bind the output, let the derived class attach, then allocate and resolve the sources. On
// failure the status tells which stage stopped it; 0 is left on success.
bool DataProcessor::Setup(const ProcessorSetupContext& context, m7100::DataBuffer* buffer,
                          m7100::IDataBufferById* buffers, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings, std::shared_ptr<InitConditions> conditions,
                          bool checkRanges) {
  context_ = context;
  conditions_ = std::move(conditions);
  FreeBuffers();
  buffer_ = nullptr;
  // This code stands for a general failure and remains if AttachOutputBuffer fails without setting
  // one of its own.
  status = 10;
  if (buffer == nullptr || context_.instrument == nullptr) {
    FormatAssertion(errors, CString(L"null params"), "DataProcessor", 601);
    return false;
  }
  buffer->Reset();
  const MeasDef& def = buffer->GetMeasDef();
  board_ = context_.instrument->FindBoardOfDef(def, buffers);
  if (board_ == nullptr) {
    // An evaluation has no channels: its board is its source's, and without a source it has none.
    if (def.GetSourceIdPtrConst() != nullptr) {
      FormatAssertion(errors, CString(L"invalid dependencies"), "DataProcessor", 123);
      status = 2;
      return false;
    }
    errors.push_back(g_TextsMessages.IncorrectChannels);
    status = 3;
    return false;
  }
  measType_ = static_cast<int>(def.type);
  placeSpeed_ = board_->setup.saveStreamSpeed != 0;
  boardMeasTime_ = board_->measTime;
  // With the board's flag set the preset speed is dropped to 0, unless IsKovan holds for the
  // definition.
  speedPreset_ = board_->speedValueFlag != 0 && !def.IsKovan() ? 0.0 : board_->speedValue;
  // A range error does not stop the channel checks, so the messages of both are collected. The
  // three checks after them read the channel lists and therefore run when CheckChannels succeeded.
  const bool rangesOk = !checkRanges || ValidateMeasDef(def, context_.limits, errors);
  const bool channelsOk = CheckChannels(&def, errors);
  bool calibrationOk = true;
  bool positionsOk = true;
  bool triggerOk = true;
  if (channelsOk) {
    calibrationOk = CheckCalibration(def, errors);
    positionsOk = CheckSensorPositions(def, errors);
    triggerOk = CheckTriggerRules(def, errors);
  }
  ignored_ = 0;
  // The first failed stage in this order gives the status: with both a range and a trigger error
  // it is 2, while the error list holds both texts.
  const std::uint32_t failed = !rangesOk      ? 2
                               : !channelsOk  ? 3
                               : !calibrationOk ? 4
                               : !positionsOk ? 5
                               : !triggerOk   ? 6
                                              : 0;
  if (failed != 0) {
    status = failed;
    return false;
  }
  const int valueCount = def.GetValueCount();
  int lowRate = 0;
  int highRate = 0;
  def.GetAnalysisSampleRate(lowRate, highRate);
  // A negative value count is passed on as 0, since the parameter is unsigned.
  BindOutput(buffer, static_cast<std::uint32_t>(valueCount > 0 ? valueCount : 0), highRate);
  header_.proc20 = board_->run.trigger;
  header_.SetAnglesCounting(AnglesCounting());
  FindGapInputs(def, warnings);
  if (analysisRate_ > 0.0) {
    blockDuration_ = buffer->GetBlockDuration();
    // Time progress is switched on for blocks long enough to need it; without global settings
    // there is no threshold and it is switched on for any length.
    if (context_.globals == nullptr || blockDuration_ >= context_.globals->minimalCountDownGraph) {
      EnableTimeProgress();
    }
  }
  // The buffer pointer stays null until the derived class has attached and the value count is
  // accepted. The failures further down clear it again, so a failed set-up keeps no buffer.
  buffer_ = nullptr;
  if (!AttachOutputBuffer(buffer, status, errors, warnings)) {
    return false;
  }
  if (!IsValueCountAllowed(valueCount_)) {
    MainLog.WriteLog(0, L"DataProcessor id = %d: %u values are too many", header_.itemId, valueCount_);
    status = 10;
    return false;
  }
  buffer_ = buffer;
  // Attaching may have changed the status, so it is set again here.
  status = 0;
  if (!buffer->Allocate(valueCount)) {
    status = 10;
    buffer_ = nullptr;
    return false;
  }
  // The freshly allocated storage is reset before the sources are resolved.
  buffer->Reset();
  // The sources come last; if one cannot be resolved, the status is 2, as for an evaluation whose
  // board was not found.
  if (!ResolveSources(buffers)) {
    status = 2;
    FormatAssertion(errors, CString(L"invalid dependencies"), "DataProcessor", 123);
    buffer_ = nullptr;
    return false;
  }
  return true;
}
