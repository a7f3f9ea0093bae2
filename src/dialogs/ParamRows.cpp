/*
 * Adds the typed-entry choice, which carries no value bytes.
 */
#include "dialogs/ParamRows.h"

#include "settings/texts/TextsMeasurement.h"

void AddUserChoice(ModalParamSubmenu& menu) {
  menu.AddItem(CString(), g_TextsMeasDlg.USER, ModalParamDlg::kTypedChoiceId, nullptr, nullptr, 0);
}
