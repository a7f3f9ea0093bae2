#pragma once
// The texts of the rows of the recorder settings dialog, keyed by RecParamId: labels,
// values, bounds and violation messages of a recording's length and trigger settings
// (AcqExtraParams) and of its sample rate (ChannelSetup). "???" stands for an id outside
// the table or a missing setting. The form with an out argument prints into it; its twin
// returns a new text.

#include "platform/base/CString.h"

struct AcqExtraParams;
struct ChannelSetup;

CString FormatRecParamLabel(int setting);
void FormatRecParamLabelTo(CString& out, int setting);

// 110, 111, 112, 113, 114; the sampling frequency (104) is FormatRecFrequencyParam's.
void FormatRecParamValue(CString& out, const AcqExtraParams& settings, int setting);
CString FormatRecParamValueOf(const AcqExtraParams& settings, int setting);

// 110 "manually stopped", 114 "0"; "???" for the others.
void FormatRecParamMinimum(CString& out, int setting);
CString FormatRecParamMinimumOf(int setting);
// 114 only: the recording time (the pretrigger may not exceed it); "manually stopped"
// for 0, "???" without one.
void FormatRecParamMaximum(CString& out, int setting, const float* recordingMinutes);
CString FormatRecParamMaximumOf(int setting, const float* recordingMinutes);

// 104: the sample rate of the set-up.
void FormatRecFrequencyParam(CString& out, const ChannelSetup& setup, int setting);
CString FormatRecFrequencyParamOf(const ChannelSetup& setup, int setting);

// The message of a violation of the recording settings; nothing for kinds outside the
// table, an empty text when the label or bound is empty.
void FormatRecSettingViolation(CString& out, const AcqExtraParams& settings, int kind, int setting, int setting2,
                               const float* recordingMinutes);
CString FormatRecSettingViolationOf(const AcqExtraParams& settings, int kind, int setting, int setting2,
                                    const float* recordingMinutes);
// The invalid-value message of kind 1; nothing for any other kind.
void FormatRecInvalidValue(CString& out, int kind, int setting);
CString FormatRecInvalidValueOf(int kind, int setting);
