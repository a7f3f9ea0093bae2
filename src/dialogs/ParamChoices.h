#pragma once
// What several parameter dialogs share: choice entries that carry their value's bytes (ids
// counted so that none is the typed-value id), the common choice lists (AC channels, on/off,
// yes/no), their value texts, and typed numbers in which text without a number reads as 0.

#include <cstdint>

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

// A typed number: text without a number gives 0 (each dialog gives 0 its meaning); "nan",
// "inf" and numbers beyond the double range are refused with "<name>: invalid value" and
// false, so the stored value stays.
bool ReadTypedNumber(double& value, const CString& text, const CString& rowName);
