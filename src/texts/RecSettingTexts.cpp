/*
 * Builds the texts of the recorder settings by switching on the setting's id. Labels come from the
 * text catalogues, values from the settings record, and bounds from fixed texts or the recording
 * time. FormatRecSettingViolation ties them together: it fetches label, value and bound through
 * the functions above it and hands them to a message function chosen by the kind of violation. The
 * sample rate has a value function of its own because it lies in ChannelSetup, not in
 * AcqExtraParams.
 */
#include "texts/RecSettingTexts.h"

#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/measdef/SettingViolation.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "datamodel/units/Unit.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"
#include "texts/ChannelTexts.h"
#include "texts/FrequencyTexts.h"
#include "texts/TextTable.h"
#include "texts/ValidationMessages.h"
#include "texts/ValueFormatters.h"

// ---- Labels

void FormatRecParamLabelTo(CString& out, int setting) {
  // Covers more ids than FormatRecParamValue: the sampling frequency, the AC and DC channels and
  // the trigger channel have a label here but no value there.
  switch (setting) {
    // This catalogue text is a format that takes the frequency unit, so a translation has to keep
    // its placeholder; the other labels are copied as they stand.
    case kRecParamSamplingFrequency: out.Format(g_TextsRecordDlg.Fs, GetFrequencyUnitText()); return;
    case kRecParamAcChannels: out = g_TextsMenuSensors.Ac; return;
    case kRecParamDcChannels: out = g_TextsMenuSensors.Dc; return;
    case kRecParamTriggerChannel: out = g_TextsRecordDlg.TrigChannel; return;
    case kRecParamRecordingTime: out = g_TextsRecordDlg.RequiredTime; return;
    case kRecParamTriggerSource: out = g_TextsRecordDlg.RecTrigger; return;
    case kRecParamTriggerLevel: out = g_TextsTrigDlg.TresholdLevel; return;
    case kRecParamLevelTriggerChannel: out = g_TextsTrigDlg.TresholdChannel; return;
    case kRecParamPretrigger: out = g_TextsRecordDlg.Pretrig; return;
    default: out = kMissingText; return;
  }
}

CString FormatRecParamLabel(int setting) { return ReturnText(FormatRecParamLabelTo, setting); }

// ---- Values

void FormatRecParamValue(CString& out, const AcqExtraParams& settings, int setting) {
  // The first number of a row is the stored triggerMode: 0 free run, 1 external, 2 amplitude.
  static constexpr TextRow kTriggerSources[] = {{0, g_TextsRecordDlg.RecTriggerFreerun},
                                                {1, g_TextsRecordDlg.RecTriggerExternal},
                                                {2, g_TextsRecordDlg.RecTriggerAmplitude}};
  switch (setting) {
    case kRecParamRecordingTime: out = FormatRecordLength(&settings.lengthMinutes); return;
    case kRecParamTriggerSource: TableTextTo(out, kTriggerSources, settings.triggerMode); return;
    case kRecParamTriggerLevel: FormatRecFloatTo(out, &settings.triggerLevel); return;
    case kRecParamLevelTriggerChannel: out = FormatChannelNumber(&settings.triggerChannel, 1); return;
    // Printed by FormatRecFloatTo like its minimum, while its maximum goes through
    // FormatRecordLength like the recording time.
    case kRecParamPretrigger: FormatRecFloatTo(out, &settings.pretriggerMinutes); return;
    default: out = kMissingText; return;
  }
}

CString FormatRecParamValueOf(const AcqExtraParams& settings, int setting) {
  return ReturnText(FormatRecParamValue, settings, setting);
}

void FormatRecFrequencyParam(CString& out, const ChannelSetup& setup, int setting) {
  // The only id answered here; the settings kept in AcqExtraParams belong to FormatRecParamValue.
  if (setting == kRecParamSamplingFrequency)
    FormatFrequencySettingTo(out, &setup.sampleRate);
  else
    out = kMissingText;
}

CString FormatRecFrequencyParamOf(const ChannelSetup& setup, int setting) {
  return ReturnText(FormatRecFrequencyParam, setup, setting);
}

// ---- Bounds

void FormatRecParamMinimum(CString& out, int setting) {
  if (setting == kRecParamRecordingTime) {
    // The lower end of the recording time is shown in words, not as a number.
    out = g_TextsRecordDlg.RequiredTimeManuallyStopped;
  } else if (setting == kRecParamPretrigger) {
    // FormatRecFloatTo takes a pointer, so the zero needs a variable; it is read before the
    // variable goes out of scope.
    const float none = 0.0f;
    FormatRecFloatTo(out, &none);
  } else {
    out = kMissingText;
  }
}

CString FormatRecParamMinimumOf(int setting) { return ReturnText(FormatRecParamMinimum, setting); }

void FormatRecParamMaximum(CString& out, int setting, const float* recordingMinutes) {
  // The pretrigger is bounded by the recording time, which the caller passes in. A null pointer
  // goes on to FormatRecordLength unchecked here.
  out = setting == kRecParamPretrigger ? FormatRecordLength(recordingMinutes) : CString(kMissingText);
}

CString FormatRecParamMaximumOf(int setting, const float* recordingMinutes) {
  return ReturnText(FormatRecParamMaximum, setting, recordingMinutes);
}

// ---- Violations

void FormatRecSettingViolation(CString& out, const AcqExtraParams& settings, int kind, int setting, int setting2,
                               const float* recordingMinutes) {
  // With the at-most kind, the pretrigger setting and a recording time of 5 minutes, the message
  // gets the pretrigger label, its present value and the 5 minutes as a record length.
  const CString label = FormatRecParamLabel(setting);
  // Evaluated only by the kinds that show a value; those comparing two settings leave it out.
  const auto value = [&] { return FormatRecParamValueOf(settings, setting); };
  switch (kind) {
    case kViolationNotAllowed:
    case kViolationNotZero: out = FormatInvalidValue(label, value()); return;
    case kViolationGreaterThan: out = FormatMustBeGreaterThan(label, value(), FormatRecParamMinimumOf(setting)); return;
    case kViolationLessThan:
      out = FormatMustBeLessThan(label, value(), FormatRecParamMaximumOf(setting, recordingMinutes));
      return;
    case kViolationAtMost:
      out = FormatMustBeLessOrEqual(label, value(), FormatRecParamMaximumOf(setting, recordingMinutes));
      return;
    case kViolationAtLeast:
      out = FormatMustBeGreaterOrEqual(label, value(), FormatRecParamMinimumOf(setting));
      return;
    // Compares two settings by name: the value stays empty and the label of setting2 takes the
    // place of the bound. Only this kind and the not-below-second kind read setting2.
    case kViolationBelowSecond: out = FormatMustBeLessThan(label, L"", FormatRecParamLabel(setting2)); return;
    // The bound is a literal zero here, so these two kinds also work for settings that have no
    // minimum text.
    case kViolationPositive: out = FormatMustBeGreaterThan(label, value(), L"0"); return;
    case kViolationNotNegative: out = FormatMustBeGreaterOrEqual(label, value(), L"0"); return;
    case kViolationNotBelowSecond:
      out = FormatMustBeGreaterOrEqual(label, L"", FormatRecParamLabel(setting2));
      return;
    // Leaves out untouched, so a caller that reuses a text keeps its earlier content for an
    // unknown kind.
    default: return;
  }
}

CString FormatRecSettingViolationOf(const AcqExtraParams& settings, int kind, int setting, int setting2,
                                    const float* recordingMinutes) {
  return ReturnText(FormatRecSettingViolation, settings, kind, setting, setting2, recordingMinutes);
}

void FormatRecInvalidValue(CString& out, int kind, int setting) {
  // No settings record is passed in, so the value part stays empty. Other kinds, kViolationNotZero
  // included, leave out as it was.
  if (kind == kViolationNotAllowed) out = FormatInvalidValue(FormatRecParamLabel(setting), L"");
}

CString FormatRecInvalidValueOf(int kind, int setting) { return ReturnText(FormatRecInvalidValue, kind, setting); }
