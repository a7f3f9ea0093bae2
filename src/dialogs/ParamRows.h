#pragma once
// Rows and choice entries of the parameter dialogs. A bound row edits one field of the
// dialog's copy: a taken choice writes the choice's bytes into that field. A choice entry has
// no label, its text as value and its value's bytes; the "user" entry opens typed entry.

#include "controls/lists/ModalParamDlg.h"

template <class T>
void AddBoundRow(ModalParamDlg& dialog, const CString& label, const CString& value, UINT id, T& field,
                 bool enabled = true, const CString& extra = CString()) {
  dialog.AddItem(label, value, id, &field, &field, sizeof field, CString(), extra, 0, enabled);
}

template <class T>
void AddChoice(ModalParamSubmenu& menu, const CString& text, const T& value, bool enabled = true) {
  menu.AddItem(CString(), text, 0, nullptr, &value, sizeof value, CString(), CString(), 0, enabled);
}

// The entry that opens typed entry for the row ("user").
void AddUserChoice(ModalParamSubmenu& menu);
