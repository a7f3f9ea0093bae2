/*
 * Shows the properties of a recording as read-only rows: sample rate, start, length, the AC and DC
 * channels and the trigger channel. SetRecordHeader supplies the header, duration and lost-trigger
 * flag that FillRows reads, so it has to run first. The rows are given no field pointer, so none
 * of them edits the header.
 */
#include "dialogs/RecPropertiesDlg.h"

#include "datamodel/measdef/SampleRates.h"
#include "datamodel/units/Unit.h"
#include "dialogs/ParamChoices.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "texts/ChannelTexts.h"
#include "texts/DateTexts.h"
#include "texts/FrequencyTexts.h"
#include "texts/NumberTexts.h"

namespace {
// One duration unit is therefore 100 ns.
constexpr std::uint64_t kUnitsPerSecond = 10000000;
// Lengths beyond this many hours are no real recording.
constexpr std::uint64_t kMaxHours = 100000;

CString Sensitivity5(float value) { return FormatNumber(value, 5, true, false, false, false); }
}  // namespace

// A null header keeps the one already held, while duration and lost triggers are still replaced.
// The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1
// and low 0 give 4294967296 units, shown as 00:07:09.
void RecPropertiesDlg::SetRecordHeader(const RecorderHeader* header, DWORD durationLow, DWORD durationHigh,
                                       BYTE lostTriggers) {
  if (header) header_ = *header;
  duration_ = (static_cast<std::uint64_t>(durationHigh) << 32) | durationLow;
  lostTriggers_ = lostTriggers;
}

CString RecPropertiesDlg::LengthText(std::uint64_t duration) {
  const std::uint64_t seconds = duration / kUnitsPerSecond;
  // Tested before the casts to int, so an absurd duration cannot overflow them. 36610000000 units
  // are 3661 s and give "01:01:01"; the longest length shown is 99999:59:59.
  if (seconds / 3600 >= kMaxHours) return L"-";
  CString text;
  text.Format(L"%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
              static_cast<int>(seconds % 60));
  return text;
}

void RecPropertiesDlg::FillRows() {
  const TextsRecordDlg& t = g_TextsRecordDlg;
  // A zero duration means there is nothing recorded, so the header is not read at all.
  if (duration_ == 0) {
    AddItem(t.NoData, CString(), kRowId, nullptr, nullptr, 0);
    return;
  }
  const RecordingSetup& setup = header_.recordingSetup;
  const ChannelSetup& channels = setup.channels;
  const std::int32_t rate = channels.sampleRate;
  CString rateLabel;
  rateLabel.Format(t.Fs, GetFrequencyUnitText());
  CString note;
  // Without a positive rate no frequency range is derived, and both the value and the note show
  // "-".
  if (rate > 0) {
    const std::int32_t fmax = FmaxOfSampleRate(rate);
    note.Format(L"%s=%s%s", t.FrequencyRange, FormatFrequencySetting(&fmax), GetFrequencyUnitText());
  } else {
    note.Format(L"%s=-", t.FrequencyRange);
  }
  AddItem(rateLabel, rate > 0 ? FormatFrequencySetting(&rate) : CString(L"-"), kRowId, nullptr, nullptr, 0,
          CString(), note);
  // A zero start time, or one that cannot be converted, leaves out both date and time. The
  // conversion applies no time zone, so the stored time is shown as it is.
  if (pm::FileTimeValue(setup.startTime) != 0) {
    SYSTEMTIME start{};
    if (FileTimeToSystemTime(&setup.startTime, &start)) {
      AddItem(t.Date, FormatDateOf(start), kRowId, nullptr, nullptr, 0);
      AddItem(t.Time, FormatTimeOf(start), kRowId, nullptr, nullptr, 0);
    }
  }
  AddItem(t.Length, LengthText(duration_), kRowId, nullptr, nullptr, 0);
  const int board = header_.BoardIndex();
  for (int i = 0; i < 4; ++i) {
    const AcSensor& sensor = setup.acSensors[i];
    CString value = g_TextsCommon.Off;
    // Sensitivity and unit are shown only for channels that were switched on; the others read just
    // "off".
    if (channels.acOn[i]) {
      value.Format(L"%s/%s [mV / %s]", g_TextsCommon.On, Sensitivity5(sensor.sensitivity), sensor.unit.ToWString());
    }
    AddItem(FormatChannelName(i, board), value, kRowId, nullptr, nullptr, 0);
  }
  for (int i = 0; i < 4; ++i) {
    const DcSensor& sensor = setup.dcSensors[i];
    CString value = g_TextsCommon.Off;
    if (channels.dcOn[i]) {
      value.Format(L"%s/%s [mV / %s], %s [mV]", g_TextsCommon.On, Sensitivity5(sensor.sensitivity),
                   sensor.unit.ToWString(), Sensitivity5(sensor.offset));
    }
    AddItem(FormatDcChannelName(i, board), value, kRowId, nullptr, nullptr, 0);
  }
  AddItem(t.TrigChannel, OnOffText(channels.tachoOn != 0), kRowId, nullptr, nullptr, 0);
  // The label alone is the message, so the row has no value and appears only when triggers were
  // lost.
  if (lostTriggers_) AddItem(t.TrigsLost, CString(), kRowId, nullptr, nullptr, 0);
}
