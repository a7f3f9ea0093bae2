/*
 * Builds choice entries that carry their value's bytes, and the texts and number parsing that go
 * with them. The list functions format a value with the text helpers here and pass it through
 * AddValueChoice to AddChoice, which assigns the id.
 */
#include "dialogs/ParamChoices.h"

#include <cwchar>

#include "boards/Instrument.h"
#include "controls/dialogs/MessageBoxes.h"
#include "dialogs/TypedNumbers.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/ChannelTexts.h"

void AddChoice(ModalParamSubmenu& menu, const CString& text, const void* value, unsigned size) {
  // Ids are counted up from kFirstChoiceId by the cells already in the menu, so entries must be
  // added one after another.
  menu.AddItem(text, CString(), kFirstChoiceId + menu.GetCellCount(), nullptr, value, size);
}

void AddTypedChoice(ModalParamSubmenu& menu) { AddTypedChoice(menu, g_TextsMeasDlg.USER); }

void AddTypedChoice(ModalParamSubmenu& menu, const CString& text) {
  menu.AddCommandItem(text, ModalParamDlg::kTypedChoiceId);
}

void AddAcChannelChoices(ModalParamSubmenu& menu) {
  const int count = GetInstrument().GetAcChannelCount();
  // The channel is carried as one byte, so the list stops at 256 before the cast could wrap.
  for (int i = 0; i < count && i < 256; ++i) {
    const BYTE channel = static_cast<BYTE>(i);
    AddValueChoice(menu, AcChannelText(channel), channel);
  }
}

void AddOnOffChoices(ModalParamSubmenu& menu) {
  // BYTE{1} makes the entry one byte long; a plain 1 would carry the size of an int.
  AddValueChoice(menu, OnOffText(true), BYTE{1});
  AddValueChoice(menu, OnOffText(false), BYTE{0});
}

void AddYesNoChoices(ModalParamSubmenu& menu) {
  AddValueChoice(menu, YesNoText(true), BYTE{1});
  AddValueChoice(menu, YesNoText(false), BYTE{0});
}

CString AcChannelText(BYTE channel) { return FormatChannelNumber(&channel, 2); }
CString OnOffText(bool on) { return on ? g_TextsCommon.On : g_TextsCommon.Off; }
CString YesNoText(bool yes) { return yes ? g_TextsCommon.Yes : g_TextsCommon.No; }

bool ReadTypedNumber(double& value, const CString& text, const CString& rowName) {
  if (TryParseDouble(value, text)) return true;
  ShowInvalidValue(rowName, text);
  return false;
}
