/*
 * Switches the ICP supply per input and judges each reading by the state in flags_. Every change
 * of the selection goes through ApplyFlags, which sends the sensors to the boards and refreshes
 * the buttons. When a measurement ends, the selection moves on by itself, so a technician can
 * repeat the start key to work through the inputs.
 */
#include "modules/servicetests/TestScreenIcp.h"

#include <algorithm>
#include <cmath>

#include "boards/Instrument.h"
#include "core/values/ValueFunctions.h"
#include "controls/Theme.h"
#include "datamodel/measdef/MeasDef.h"
#include "settings/texts/TextsMenus.h"
#include "shell/ScreenModul.h"

namespace {

constexpr int kOverallType = 1;

MeasDef OverallDef(int input) {
  MeasDef def;
  def.SetType(kOverallType);
  def.LoadDefaultSettings(kOverallType);
  def.settings.stat.channel = static_cast<std::uint8_t>(input);
  def.settings.stat.averages = 1;
  def.settings.stat.unit = m7100::Unit{12, 5};
  return def;
}

}  // namespace

TestScreenIcp::TestScreenIcp(ScreenModul* module) : TestScreenMeas(module) {
  for (int i = 0; i < kInputs; ++i) SetDefinition(i, OverallDef(i));
}

void TestScreenIcp::SetupButtons() {
  DisablePageButtons();
  const bool idle = !IsMeasuring();
  for (int i = 0; i < kInputs; ++i) {
    CString text;
    text.Format(L"%s %d", g_TextsMenuSensors.Ac, i + 1);
    SetFunctionButton(i, text, idle, flags_[static_cast<std::size_t>(i)]);
  }
  SetFunctionButton(4, CString(L"ALL"), idle, std::all_of(flags_.begin(), flags_.end(), [](bool f) { return f; }));
}

void TestScreenIcp::Toggle(int input) {
  if (IsMeasuring()) return;
  flags_[static_cast<std::size_t>(input)] = !flags_[static_cast<std::size_t>(input)];
  ApplyFlags();
}

void TestScreenIcp::OnKey3() {
  if (IsMeasuring()) return;
  // Only a complete selection is switched off; with one to three inputs on, the key switches on
  // the rest.
  const bool all = std::all_of(flags_.begin(), flags_.end(), [](bool f) { return f; });
  flags_.fill(!all);
  ApplyFlags();
}

void TestScreenIcp::ApplyFlags() {
  Instrument& instrument = GetInstrument();
  instrument.SaveChannelUse();
  // The second condition protects boards with fewer than four AC inputs.
  for (int i = 0; i < kInputs && i < instrument.GetAcChannelCount(); ++i) {
    AcSensor sensor;
    sensor.icp = flags_[static_cast<std::size_t>(i)] ? 1 : 0;
    // A sensitivity of 1 replaces that of the configured sensor, since the limits are compared
    // with millivolts at the input.
    sensor.sensitivity = 1.0f;
    sensor.unit = m7100::Unit{12, 5};
    instrument.SetAcSensor(i, &sensor);
  }
  // The sensors are sent after the loop, so the boards get the complete selection in one go.
  SendChannelSetToBoards();
  instrument.ClearChannelUseCopies();
  SetupButtons();
}

// The present limits serve as defaults, so a missing key keeps the limit in use.
bool TestScreenIcp::ConfirmStart() {
  onLow = ReadTestsSetting(L"icp on low limit", onLow);
  onHigh = ReadTestsSetting(L"icp on high limit", onHigh);
  offLow = ReadTestsSetting(L"icp off low limit", offLow);
  offHigh = ReadTestsSetting(L"icp off high limit", offHigh);
  return true;
}

// Advances none to input 1, a single input to its neighbour, and input 4 to all. With two or more
// inputs on, the selection stays, but it is still sent again.
void TestScreenIcp::OnMeasurementStopped() {
  const int on = static_cast<int>(std::count(flags_.begin(), flags_.end(), true));
  if (on == 0) {
    flags_[0] = true;
  } else if (on == 1) {
    const auto k = static_cast<std::size_t>(std::find(flags_.begin(), flags_.end(), true) - flags_.begin());
    if (k + 1 < flags_.size()) {
      flags_[k] = false;
      flags_[k + 1] = true;
    } else {
      flags_.fill(true);
    }
  }
  ApplyFlags();
}

bool TestScreenIcp::IsGood(int input, double value) const {
  // The wideband processor writes the no-value marker for an RMS it could not take.
  if (!std::isfinite(value) || m7100::IsUndefined(value)) return true;
  // Both limits belong to the band. With the defaults, 0.5 mV is bad in either state: below 1.0
  // with the supply on, above 0.2 with it off.
  return flags_[static_cast<std::size_t>(input)] ? value >= onLow && value <= onHigh : value >= offLow && value <= offHigh;
}

void TestScreenIcp::UpdateResults() {
  Theme& theme = GetTheme();
  std::array<CString, kInputs> lines;
  std::array<COLORREF, kInputs> colours{};
  for (int i = 0; i < kInputs; ++i) {
    lines[static_cast<std::size_t>(i)].Format(L"%s %d: %s mV", g_TextsMenuSensors.Ac, i + 1, ValueText(GetBuffer(i)));
    colours[static_cast<std::size_t>(i)] = IsGood(i, ValueOf(GetBuffer(i))) ? TextColour()
                                                                              : theme.InterfaceColourOf(Theme::kZoneAlarm);
  }
  DrawLines(lines, colours);
}
