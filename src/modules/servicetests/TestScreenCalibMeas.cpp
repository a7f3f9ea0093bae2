/*
 * Carries the common course of the AC and DC calibration pages: it defines the four measurements,
 * switches modes, collects finished values and offers the constants computed from them. The number
 * of averages links these steps, since it goes into the definitions and later decides whether a
 * reading is complete. The derived pages choose the limits, the question and the setter that puts
 * a constant into block_.
 */
#include "modules/servicetests/TestScreenCalibMeas.h"

#include <algorithm>

#include "buffers/DataBuffer.h"
#include "controls/Theme.h"
#include "modules/servicetests/CalibrationPageSteps.h"
#include "datamodel/measdef/MeasDef.h"

namespace {

constexpr int kOverallType = 1;

MeasDef MakeDef(int type, int input, int averages) {
  MeasDef def;
  def.SetType(type);
  def.LoadDefaultSettings(type);
  // The type selects which settings group takes the channel and the averages; inputs count from 0
  // here, while the displayed lines count from 1.
  if (type == kOverallType) {
    def.settings.stat.channel = static_cast<std::uint8_t>(input);
    def.settings.stat.averages = static_cast<std::uint32_t>(averages);
  } else {
    def.settings.dc.channel = static_cast<std::uint8_t>(input);
    def.settings.dc.averages = static_cast<std::uint32_t>(averages);
    def.settings.dc.unit = m7100::Unit{12, m7100::kNoPrefix};
  }
  return def;
}

}  // namespace

TestScreenCalibMeas::TestScreenCalibMeas(ScreenModul* module, int type, const CString& channelText,
                                         const CString& unit, double reference, std::vector<CString> modeTexts)
    : TestScreenMeas(module),
      reference_(reference),
      unit_(unit),
      channelText_(channelText),
      type_(type),
      modeTexts_(std::move(modeTexts)) {
  // Gives the page its four definitions before the first start. This has to follow the
  // initialisers, because the definitions depend on type_.
  SetAverages(1);
}

bool TestScreenCalibMeas::FourthInputNeutral() { return BoardDiagnosticsEnabled(); }

// Changes the member and all four definitions together: CompleteValues compares the counts reached
// with averages_, so a difference would make finished runs look incomplete.
void TestScreenCalibMeas::SetAverages(int averages) {
  averages_ = std::max(averages, 1);
  for (int i = 0; i < kInputs; ++i) SetDefinition(i, MakeDef(type_, i, averages_));
}

void TestScreenCalibMeas::SetupButtons() {
  DisablePageButtons();
  const bool idle = !IsMeasuring();
  for (std::size_t m = 0; m < modeTexts_.size(); ++m)
    SetFunctionButton(static_cast<int>(m), modeTexts_[m], idle, static_cast<int>(m) == mode_);
}

void TestScreenCalibMeas::ChooseMode(int mode) {
  // A mode without a button text is ignored, and so is a change during a measurement.
  if (IsMeasuring() || mode >= static_cast<int>(modeTexts_.size())) return;
  mode_ = mode;
  ResetBuffers();
  SetupButtons();
}

std::vector<double> TestScreenCalibMeas::CompleteValues() {
  std::vector<double> values;
  for (int i = 0; i < kInputs; ++i) {
    // One unfinished input discards the whole set, so callers need to check only the size.
    if (!IsComplete(GetBuffer(i), averages_)) return {};
    values.push_back(ValueOf(GetBuffer(i)));
  }
  return values;
}

void TestScreenCalibMeas::UpdateResults() {
  std::array<CString, kInputs> lines;
  std::array<COLORREF, kInputs> colours{};
  for (int i = 0; i < kInputs; ++i) {
    lines[static_cast<std::size_t>(i)].Format(L"%s %d: %s %s", channelText_, i + 1, ValueText(GetBuffer(i)), unit_);
    colours[static_cast<std::size_t>(i)] = TextColour();
  }
  CString corner;
  // The fourth input stands for the progress of all: after 3 of 8 averages the corner reads "3 /
  // 8", and it stays empty at 0.
  if (m7100::DataBuffer* fourth = GetBuffer(kInputs - 1)) {
    fourth->Lock();
    const std::uint32_t done = fourth->GetLastAverageCount();
    fourth->Unlock();
    if (done != 0) corner.Format(L"%d / %d", done, averages_);
  }
  DrawLines(lines, colours, corner);
}

bool TestScreenCalibMeas::OfferConstants(const std::vector<double>& measured, double low, double high,
                                         const CString& question, const std::function<void(int, float)>& set) {
  CString list;
  bool storable = true;
  for (int i = 0; i < kInputs; ++i) {
    const double value = measured[static_cast<std::size_t>(i)];
    float constant = 1.0f;
    // A neutral fourth input keeps the constant 1 whatever it measured. For the others, a
    // reference of 100 and a reading of 98 give about 1.020.
    const bool ok = (i == kInputs - 1 && FourthInputNeutral()) || CalibrationConstant(reference_, value, constant);
    storable = storable && ok;
    // Good constants reach block_ at once, even if a later input makes the list unstorable.
    if (ok) set(i, constant);
    CString head;
    head.Format(L"%s %d: %g ", channelText_, i + 1, ok ? static_cast<double>(constant) : value);
    AddConstantLine(list, head, !ok || OutsideBand(constant, low, high));
  }
  return OfferWrite(question, list, storable, block_);
}
