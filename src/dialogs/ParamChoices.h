#pragma once
// What several parameter dialogs share: choice entries that carry their value's bytes (ids
// counted so that none is the typed-value id), the common choice lists (AC channels, on/off,
// yes/no), their value texts, and typed numbers in which text without a number reads as 0.

#include <cstdint>

#include "controls/entry/TypedNumbers.h"
#include "controls/lists/ModalParamDlg.h"
#include "platform/base/CString.h"

// The id of the first value entry of a choice list (the typed-value entry has its own id).
inline constexpr UINT kFirstChoiceId = 100;

// An entry carrying the bytes of the value; its id follows the entries already listed.
void AddChoice(ModalParamSubmenu& menu, const CString& text, const void* value, unsigned size);
template <class T>
void AddValueChoice(ModalParamSubmenu& menu, const CString& text, T value) {
  AddChoice(menu, text, &value, sizeof value);
}
// The entry that opens the typing window ("user" unless another text is given).
void AddTypedChoice(ModalParamSubmenu& menu);
void AddTypedChoice(ModalParamSubmenu& menu, const CString& text);
// Every AC input channel of the instrument as a byte, shown by its number.
void AddAcChannelChoices(ModalParamSubmenu& menu);
// "on" (1) and "off" (0), "yes" (1) and "no" (0), as bytes.
void AddOnOffChoices(ModalParamSubmenu& menu);
void AddYesNoChoices(ModalParamSubmenu& menu);

// The shown number of an AC channel (zero-filled, counted from 1).
CString AcChannelText(BYTE channel);
CString OnOffText(bool on);
CString YesNoText(bool yes);

// A typed number: a text that is not one finite number is refused with "<name>: invalid
// value" and false, so the stored value stays.
bool ReadTypedNumber(double& value, const CString& text, const CString& rowName);

// The sensor rows' limits. The angle a sensor is mounted at, in degrees either way round;
// a sensitivity of 0 would divide every value by 0, a negative one turn every phase over
// (millivolts per unit); a bearing's contact angle in degrees; its number of rolling
// elements (0: not known).
inline constexpr NumberLimits kSensorPositionLimits{-180.0, 180.0, false};
inline constexpr NumberLimits kSensorSensitivityLimits{0.0, 100000.0, false, true};
inline constexpr NumberLimits kContactAngleLimits{0.0, 90.0, false};
inline constexpr NumberLimits kBallCountLimits{0.0, 1000.0, true};
// A bearing's ball or pitch diameter in millimetres (shown in the length unit); 0: not known.
inline constexpr NumberLimits kBearingDiameterLimits{0.0, 10000.0, false};
