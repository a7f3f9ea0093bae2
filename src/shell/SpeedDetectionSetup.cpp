/*
 * Finds the machine speed and the line frequency that a list of measurements needs before it can
 * start. Prepare decides what is needed and takes each value from the caller, from the user or
 * from a detection measurement that it defines; GetDefinitions hands those measurements out to be
 * run. Afterwards GetSettings reads their buffers and, where no speed was measured directly, lets
 * the user pick a spectrum peak or type a value. If the measurements cannot be started,
 * ShowStartFailure is called instead. Values are held in Hz and converted only for display and
 * typing.
 */
#include "shell/SpeedDetectionSetup.h"

#include <cmath>
#include <stdexcept>

#include "analysis/peaks/SpectrumPeakList.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/signals/DataBufferSpec.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/entry/TypedNumbers.h"
#include "core/log/Logger.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasStatus.h"
#include "datamodel/units/Unit.h"
#include "graphs/spectrum/DlgSelectSpeed.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsModules.h"
#include "texts/MeasNames.h"
#include "texts/NumberTexts.h"
#include "texts/ValueFormatters.h"

namespace {

constexpr std::uint32_t kSpeedDetectionId = 1;
constexpr std::uint32_t kLineDetectionId = 2;

// The buffer must not be null; the loops over a list check each entry before they ask for its
// definition.
const MeasDef& DefOf(m7100::DataBuffer* buffer) { return buffer->GetMeasDef(); }

// Empty places in the list are skipped, and an empty list gives false.
template <class Pred>
bool AnyOf(const MeasList& list, Pred pred) {
  for (m7100::DataBuffer* buffer : list) {
    if (buffer != nullptr && pred(DefOf(buffer))) return true;
  }
  return false;
}

// A frequency in Hz, in the configured speed or frequency unit.
CString FormatDetected(bool isSpeed, double hz) {
  return isSpeed ? FormatSpeedNumber(hz, 3, true) : FormatFrequencyNumber(hz, 3, true);
}

// The spectrum both detections start from: 0 to 800 Hz, 800 lines, one linear average
// of a plain Hanning spectrum on channel 0 (no overlap, zoom or two-channel form).
MeasDef DetectionSpectrum(const m7100::Unit& unit) {
  MeasDef def;
  def.SetType(kMeasSpectrum);
  const float low = 0.0f;
  const float high = 800.0f;
  const std::int32_t lines = 800;
  const std::uint32_t averages = 1;
  const std::uint8_t channel = 0;
  def.SetLowFrequency(&low);
  def.SetHighFrequency(&high);
  def.SetLines(&lines);
  def.SetAverageCount(&averages);
  def.SetChannel(&channel);
  SpectrumSettings& s = def.settings.spectrum;
  s.overlap = 0;
  s.spectrumAveraging = 0;
  s.zoom = 0;
  s.fullSpectrum = 0;
  s.window.kind = m7100::WindowSetting::kHanning;
  def.SetUnit(&unit);
  return def;
}

// The user's choice among the peaks: the peak's index, the peak count for the typed entry
// after the last peak, -1 when cancelled.
int ChooseDetectedPeak(const std::vector<double>& peaks, bool isSpeed, const CString& title,
                       m7100::DataBuffer* buffer) {
  DlgSelectSpeed dialog(peaks.begin(), peaks.end(), SpeedToStr{3, true, isSpeed}, title, buffer);
  if (dialog.DoModal() != MyDialog::kOk) return -1;
  const int chosen = dialog.selectedIndex;
  // The upper bound is inclusive on purpose. With three peaks, 0 to 2 are peaks, 3 is the typed
  // entry and 4 becomes -1; with no peaks, 0 already means the typed entry.
  return chosen >= 0 && chosen <= static_cast<int>(peaks.size()) ? chosen : -1;
}

}  // namespace

// ---- List predicates

bool AnyItemIsKovan(const MeasList& list) {
  return AnyOf(list, [](const MeasDef& d) { return d.IsKovan(); });
}

bool AnyItemNeedsSpeed(const MeasList& list) {
  return AnyOf(list, [](const MeasDef& d) { return d.IsMcsaSpeedAuto(); });
}

bool AnyItemNeedsLineFrequency(const MeasList& list) {
  return AnyOf(list, [](const MeasDef& d) { return d.IsMcsaSupplyFrequencyAuto(); });
}

bool AnyItemNeedsDetection(const MeasList& list) {
  return AnyOf(list, [](const MeasDef& d) { return d.IsKovan() || d.IsMcsaSupplyFrequencyAuto(); });
}

// ---- Channel choice

template <class Channels>
static int FindChannelIn(const Channels& channels, int& integrationOrder, bool& displacement) {
  Instrument& instrument = GetInstrument();
  int displacementChannel = -1;
  for (std::uint8_t channel : channels) {
    if (!instrument.IsChannelUsed(channel)) continue;
    int order = 0;
    bool usesDisplacement = false;
    if (!instrument.GetChannelUnitIndex(channel, order, usesDisplacement)) continue;
    if (!usesDisplacement) {
      integrationOrder = order;
      displacement = false;
      return channel;
    }
    if (displacementChannel < 0) displacementChannel = channel;
  }
  if (displacementChannel < 0) throw std::runtime_error("no vibration channel for the speed detection");
  integrationOrder = 0;
  displacement = true;
  return displacementChannel;
}

// A set is walked in rising order, so the lowest suitable channel number is chosen; the vector
// form below follows the order of the caller's list.
int FindDetectionChannel(const std::set<std::uint8_t>& channels, int& integrationOrder, bool& displacement) {
  return FindChannelIn(channels, integrationOrder, displacement);
}

int FindDetectionChannel(const std::vector<std::uint8_t>& channels, int& integrationOrder, bool& displacement) {
  return FindChannelIn(channels, integrationOrder, displacement);
}

// ---- Detection definitions

bool PrepareLineFrequencyDetection(const MeasList& list, MeasDef& def, std::vector<CString>& messages) {
  def = DetectionSpectrum(m7100::kUnitAmpere);
  for (m7100::DataBuffer* buffer : list) {
    if (buffer == nullptr || !DefOf(buffer).IsMcsaSupplyFrequencyAuto()) continue;
    std::vector<std::uint8_t> channels;
    DefOf(buffer).GetAcChannels(channels);
    // Only the first AC channel of each measurement is considered, and the first measurement whose
    // channel has a user-unit sensor decides. The others are not looked at.
    if (!channels.empty() && GetInstrument().HasUserUnitSensor(channels.front())) {
      const std::uint8_t channel = channels.front();
      def.SetChannel(&channel);
      return true;
    }
  }
  messages.push_back(g_TextsSpeedDetection.ImproperSensor);
  return false;
}

// Gathers the AC channels of the whole list and picks one input for a single spectrum. On failure
// it adds a message and returns false; the definition has been filled in part by then and must not
// be used.
bool PrepareKovanSpeedDetection(const MeasList& list, MeasDef& def, std::vector<CString>& messages) {
  const InstrumentGlobals& globals = GetInstrumentGlobals();
  def = DetectionSpectrum(globals.GetVelocityUnit());
  std::set<std::uint8_t> all;
  for (m7100::DataBuffer* buffer : list) {
    if (buffer == nullptr) continue;
    std::vector<std::uint8_t> channels;
    DefOf(buffer).GetAcChannels(channels);
    if (DefOf(buffer).IsKovan() && !channels.empty()) {
      int order = 0;
      bool displacement = false;
      try {
        // Called only to learn whether the measurement has a vibration channel of its own; the
        // order and displacement it yields are discarded. If it throws, a velocity channel found
        // through the first channel takes the place of the whole set.
        FindDetectionChannel(channels, order, displacement);
      } catch (const std::runtime_error&) {
        try {
          const int found = GetInstrument().FindVelocityChannel(channels.front(), order);
          channels.assign(1, static_cast<std::uint8_t>(found));
        } catch (const std::runtime_error&) {
          // No vibration channel on that board either: its own channels stay.
        }
      }
    }
    all.insert(channels.begin(), channels.end());
  }
  int order = 0;
  bool displacement = false;
  int channel = 0;
  try {
    channel = FindDetectionChannel(all, order, displacement);
  } catch (const std::runtime_error&) {
    // The choice failing is an answer for the user, not an error of the page.
    messages.push_back(g_TextsSpeedDetection.ImproperSensor);
    return false;
  }
  const std::uint8_t input = static_cast<std::uint8_t>(channel);
  def.SetChannel(&input);
  // An order above 0 means the signal is integrated. Integration divides by frequency and would
  // blow up the lines next to 0 Hz, so the spectrum starts at 1 Hz.
  if (order > 0) {
    const float low = 1.0f;
    def.SetLowFrequency(&low);
  }
  if (displacement) {
    const m7100::Unit unit = globals.GetDisplacementUnit();
    def.SetUnit(&unit);
  }
  return true;
}

// ---- Typed entry

bool EnterDetectedValue(bool isSpeed, DetectedValue& value, bool withWarning) {
  const CString unitText = isSpeed ? GetSpeedUnitText() : GetFrequencyUnitText();
  const double factor = isSpeed ? GetSpeedUnitCoef() : GetFrequencyUnitCoef();
  CString title;
  title.Format(L"%s [%s]", isSpeed ? g_TextsSpeedDetection.EnterSpeed : g_TextsSpeedDetection.EnterLineFreq,
               unitText);
  CString text;
  if (value.value > 0.0) text = FormatDetected(isSpeed, value.value);
  const CString hint = isSpeed && withWarning ? g_TextsSpeedDetection.EnterSpeedWarning : CString();
  for (;;) {
    CTextEditDlg dialog(title, text, 16, CString(), true, hint);
    if (dialog.DoModal() != MyDialog::kOk) {
      // Cancelling also wipes a value given as a preset; zero is how later steps recognise that
      // nothing was set.
      value.value = 0.0;
      return false;
    }
    text = dialog.GetText();
    const CString& name = isSpeed ? g_TextsCommon.Speed : g_TextsMCADlg.LineFreq;
    // Typed in the shown unit: the box names the limits in it.
    double typed = 0.0;
    if (!(factor > 0.0) || !TakeTypedNumber(name, text, ScaledLimits(kTypedSpeedLimitsHz, factor), typed)) continue;
    value.value = typed / factor;
    return true;
  }
}

// After a cancel the caller's speed is 0, not its former value.
bool AskSpeed(double& speed) {
  DetectedValue value;
  value.value = speed;
  const bool accepted = EnterDetectedValue(true, value, true);
  speed = value.value;
  return accepted;
}

// ---- The set-up

SpeedDetectionSetup::SpeedDetectionSetup() = default;
SpeedDetectionSetup::~SpeedDetectionSetup() = default;

// The speed has a fixed order of sources: a measurement that needs it detected automatically comes
// first and overrules a given speed, then the given speed, then typing or a detection spectrum.
// The line frequency is handled separately and, if needed, is detected even when the speed was
// typed or given.
void SpeedDetectionSetup::Prepare(const MeasList& list, bool askSpeed, bool enterOnly, double givenSpeed) {
  speed_.Clear();
  lineFrequency_.Clear();
  speedDetection_.reset();
  lineDetection_.reset();
  bool failed = false;

  if (AnyItemNeedsSpeed(list)) {
    speed_.needed = true;
    MeasDef def;
    def.SetType(kMeasSpeed);
    speedDetection_ = std::make_unique<DataBufferHolder>(DataBufferHolder::FromMeasDef(def, kSpeedDetectionId));
  } else if (givenSpeed > 0.0) {
    // The given value is kept in either case; the flag only says whether the list or the caller
    // asked for it.
    speed_.needed = askSpeed || AnyItemIsKovan(list);
    speed_.value = givenSpeed;
  } else if (askSpeed || AnyItemIsKovan(list)) {
    speed_.needed = true;
    if (enterOnly) {
      EnterDetectedValue(true, speed_, true);
    } else {
      MeasDef def;
      std::vector<CString> messages;
      if (PrepareKovanSpeedDetection(list, def, messages)) {
        speedDetection_ = std::make_unique<DataBufferHolder>(DataBufferHolder::FromMeasDef(def, kSpeedDetectionId));
      } else {
        ShowMessageLines(g_TextsSpeedDetection.SpeedCouldNotBeDetected, messages);
        failed = true;
      }
    }
  }

  if (AnyItemNeedsLineFrequency(list)) {
    lineFrequency_.needed = true;
    MeasDef def;
    std::vector<CString> messages;
    if (PrepareLineFrequencyDetection(list, def, messages)) {
      lineDetection_ = std::make_unique<DataBufferHolder>(DataBufferHolder::FromMeasDef(def, kLineDetectionId));
    } else {
      ShowMessageLines(g_TextsSpeedDetection.LineFreqCouldNotBeDetected, messages);
      failed = true;
    }
  }

  // One failed definition drops the other as well, so GetDefinitions returns an empty list and no
  // half detection is started.
  if (failed) {
    speedDetection_.reset();
    lineDetection_.reset();
    return;
  }
  ShowNotice();
}

// Replaces any earlier notice, and shows one only if there is something to detect.
void SpeedDetectionSetup::ShowNotice() {
  notice_.reset();
  const bool speed = speedDetection_ != nullptr && *speedDetection_;
  const bool line = lineDetection_ != nullptr && *lineDetection_;
  if (!speed && !line) return;
  const CString& text = speed && line ? g_TextsSpeedDetection.LineFreqAndSpeedDetection
                        : line        ? g_TextsSpeedDetection.LineFreqDetection
                                      : g_TextsSpeedDetection.SpeedDetection;
  notice_ = std::make_unique<CNotifyWnd>(text, true, false);
}

// The speed comes first when both are present. Resolve reads the results through the same holders,
// so Prepare must not run again before GetSettings has been called.
MeasList SpeedDetectionSetup::GetDefinitions() {
  MeasList out;
  if (speedDetection_ != nullptr && *speedDetection_) out.push_back(speedDetection_->Get());
  if (lineDetection_ != nullptr && *lineDetection_) out.push_back(lineDetection_->Get());
  return out;
}

void SpeedDetectionSetup::ShowStartFailure(const std::vector<CString>& lines) {
  notice_.reset();
  const bool speed = speedDetection_ != nullptr && *speedDetection_;
  const bool line = lineDetection_ != nullptr && *lineDetection_;
  // The caption names what was to be detected; with no detection prepared it stays empty and only
  // the lines are shown.
  const CString caption = speed && line ? g_TextsSpeedDetection.SpeedAndLineFreqCouldNotBeDetected
                          : speed       ? g_TextsSpeedDetection.SpeedCouldNotBeDetected
                          : line        ? g_TextsSpeedDetection.LineFreqCouldNotBeDetected
                                        : CString();
  ShowMessageLines(caption, lines);
}

void SpeedDetectionSetup::GetSettings(DetectedValue& speed, DetectedValue& lineFrequency) {
  notice_.reset();  // the detection has ended: its notice must not stand behind the questions
  // The prepared speed is handed out first, so the caller gets it even when the speed question
  // below is skipped.
  speed = speed_;
  lineFrequency = lineFrequency_;
  // The line frequency is settled first because its answer decides whether the speed is asked for.
  // If the user cancels it, its value is 0 and the speed keeps what Prepare set.
  Resolve(false, lineFrequency);
  // A line frequency the user left unset ends the questions.
  if (!lineFrequency.needed || lineFrequency.measured || lineFrequency.value > 0.0) Resolve(true, speed);
}

// Starts from the prepared value and returns it as it is when there was no detection, which covers
// a speed that was given or typed. A detection without data or with an error status leads to
// typing, a measured speed is taken directly, and otherwise the user chooses among the spectrum's
// peaks.
void SpeedDetectionSetup::Resolve(bool isSpeed, DetectedValue& out) {
  out = isSpeed ? speed_ : lineFrequency_;
  DataBufferHolder* detection = isSpeed ? speedDetection_.get() : lineDetection_.get();
  if (detection == nullptr) return;
  m7100::DataBuffer* buffer = detection->Get();
  if (buffer == nullptr) return;
  if (!buffer->HasData()) {
    // A detection that ended without a record (a channel without signal) would otherwise end
    // the start without a word: the user is told and may type the value.
    ShowMessage(isSpeed ? g_TextsSpeedDetection.SpeedCouldNotBeDetected
                        : g_TextsSpeedDetection.LineFreqCouldNotBeDetected,
                CString());
    EnterDetectedValue(isSpeed, out, isSpeed);
    return;
  }

  const MeasHeader& header = buffer->GetHeader();
  if (header.status != 0) {
    const bool lowSpeed = m7100::IsLowSpeed(header.status);
    if (lowSpeed) {
      ShowMessage(g_TextsSpeedDetection.SpeedCouldNotBeMeasured, CString());
    } else {
      ShowMessageLines(isSpeed ? g_TextsSpeedDetection.SpeedCouldNotBeDetected
                               : g_TextsSpeedDetection.LineFreqCouldNotBeDetected,
                       {FormatMeasStatusOf(header.status)});
    }
    // After the low-speed message the warning in the entry box is left out.
    EnterDetectedValue(isSpeed, out, !lowSpeed);
    return;
  }
  // Only a speed can be taken from the header. The line frequency goes on to the peaks, as does a
  // speed detection whose header holds no speed.
  if (isSpeed && header.speed > 0.0) {
    out.measured = true;
    out.value = header.speed;
    return;
  }
  out.measured = false;
  auto* spectrum = dynamic_cast<m7100::DataBufferSpec*>(buffer);
  // Without a spectrum there are no peaks to offer, and the prepared value stands.
  if (spectrum == nullptr) return;
  std::vector<double> peaks;
  SpectrumPeakList(spectrum->GetArrayA(), static_cast<int>(spectrum->GetSpectrumValueCount()),
                   buffer->GetMeasDef().GetAbscissaStep())
      .FindPeaks(peaks, GetInstrumentGlobals().peakSchema);
  CString title;
  title.Format(L"%s [%s]",
               isSpeed ? g_TextsSpeedDetection.SpeedEntryRequired : g_TextsSpeedDetection.LineFreqEntryRequired,
               isSpeed ? GetSpeedUnitText() : GetFrequencyUnitText());
  const int chosen = ChooseDetectedPeak(peaks, isSpeed, title, buffer);
  // Zero marks the cancelled choice; for the line frequency GetSettings then skips the speed.
  if (chosen < 0) {
    out.value = 0.0;
  } else if (chosen < static_cast<int>(peaks.size())) {
    out.value = peaks[static_cast<std::size_t>(chosen)];
  } else {
    EnterDetectedValue(isSpeed, out, true);
  }
}
