// The basic measurements of the analyser page: the template list in the page's second list
// place, a new measurement made from the chosen template, and the templates inserted,
// deleted and viewed from the list.

#include <algorithm>

#include "analysis/MeasTemplateList.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/log/Ret.h"
#include "core/text/TextConversion.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/units/Unit.h"
#include "files/MeasurementSetup.h"
#include "modules/analyser/MeasSetupDialogSeam.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/ScreenModulProject.h"
#include "texts/SettingStatusTexts.h"

namespace {

// The definition of a new measurement made from the template.
MeasurementSetup SetupFromTemplate(const MeasTemplate& measTemplate) {
  MeasurementSetup setup;
  // The speed unit and octave setting are read at the moment of the call, so the definition
  // follows the present settings and should not be kept for later use.
  measTemplate.MakeSettings(setup.definition, GetSpeedUnit(), GetInstrumentGlobals().octaveUnit == 1);
  return setup;
}

}  // namespace

// Reloads the shared templates and fills the second list from them. An index outside the list,
// such as -1, selects no row.
void ScreenModulAnalyser::ShowTemplateList(int index) {
  LoadSharedList();
  const MeasTemplateList& templates = GetSharedList();
  // Tested before ReplaceList, so with no templates whatever list is shown now stays in place.
  if (templates.GetCount() == 0) return;
  ReplaceList(kTemplateList);
  MySelectDlg* list = GetSecondList();
  if (list == nullptr) return;
  list->options.title = g_TextsSubtypes.SelectRequiredMeasurement;
  list->options.enterAllowed = true;
  list->options.escAllowed = true;
  list->options.okText = g_TextsButtons.Ok;
  list->options.cancelText = g_TextsButtons.Cancel;
  list->options.properties = true;
  // Inserting and deleting are offered just outside instrument mode, while the properties key is
  // there in both.
  if (!GetInstrumentGlobals().IsInstrumentMode()) {
    list->options.action = true;
    list->options.actionText = g_TextsCommon.Insert;
    list->options.deleteKey = true;
    list->options.deleteText = g_TextsButtons.Delete;
  }
  for (int i = 0; i < templates.GetCount(); ++i) {
    // The row id is the template's position, which OnTemplateListAnswer passes on to
    // AddMeasurementFromTemplate. Positions shift on insert and delete, so both of those rebuild
    // the list.
    list->AddOption(FormatSubtypeName(&templates.GetAt(i)), static_cast<UINT>(i));
  }
  if (index >= 0 && index < templates.GetCount()) list->SelectCell(static_cast<UINT>(index), true);
  ResetList();
}

// False means the answer belongs to another kind of list. For the template list it is true even
// when the user backs out, since closing the list is then the whole answer.
bool ScreenModulAnalyser::OnTemplateListAnswer(int notice, int listKind, int id) {
  if (listKind != kTemplateList) return false;
  // The list can go before the measurement is added because the chosen id was passed by value and
  // the templates live in the shared list.
  CloseSubList(true);
  if (notice == MyCellBox::kNoticeEnter || notice == MyCellBox::kNoticeRight) AddMeasurementFromTemplate(id);
  return true;
}

void ScreenModulAnalyser::AddMeasurementFromTemplate(int index) {
  const MeasTemplateList& templates = GetSharedList();
  if (index < 0 || index >= templates.GetCount()) return;
  // A new measurement needs a place to go: the open graph window or the point list.
  if (!graphWnd_ && !IsPointListShown()) return;
  const MeasTemplate& measTemplate = templates.GetAt(index);
  MeasurementSetup setup = SetupFromTemplate(measTemplate);
  CString name;
  // Outside a route the name stays empty. In a route it starts from the template's shown name and
  // is made unique, by the set's own method when the graphs are open.
  if (mode_.IsRoute()) {
    const CString shown = FormatSubtypeName(&measTemplate);
    if (graphWnd_) {
      core_.GetSetUniqueName(name, shown);
    } else {
      core_.MakeUniqueName(name, shown);
    }
  }
  AddMeasurementWithDialog(setup, mode_.IsRoute(), name, nullptr);
}

// A template's name is a text in the one template file, never a file name: every character
// may be typed. Only an empty name is refused, as it could not be told apart in the list.
bool ScreenModulAnalyser::AskTemplateName(CString& name) {
  CTextEditDlg entry(g_TextsMessages.EnterName, CString(), ScreenModulProject::kMaxNameLength, CString(), false);
  for (;;) {
    if (MyDialog::DoModal(entry) != MyDialog::kOk) return false;
    name = entry.GetText();
    if (name.IsEmpty()) {
      ShowMessage(g_TextsMessages.InvalidName, CString());
    } else if (FindInSharedList(name)) {
      ShowMessage(GetRetText(m7100::ItemExists), CString());
    } else {
      return true;
    }
  }
}

void ScreenModulAnalyser::InsertTemplate() {
  LoadSharedList();
  CString name;
  MeasurementSetup setup;
  {
    const StatusBarCaption caption(g_TextsMessages.InsertBasicMeasurement);
    // The name is asked before the settings, and cancelling either returns before the shared list
    // is touched. The block ends the caption's life before the list is rebuilt.
    if (!AskTemplateName(name) || !EditMeasurementSetup(setup, nullptr)) return;
  }
  MeasTemplate measTemplate;
  measTemplate.def = setup.definition;
  measTemplate.name = TextToUtf8(name).GetString();
  MeasTemplateList& templates = GetSharedList();
  MySelectDlg* list = ShownList(kTemplateList);
  // The new template goes right after the current row: with row 2 current it gets index 3. Without
  // a current row it is appended.
  const int index = list != nullptr && list->HasCurrent() ? static_cast<int>(list->GetCurIndex()) + 1
                                                          : templates.GetCount();
  templates.InsertAt(measTemplate, index);
  SaveSharedList();
  ShowTemplateList(index);
}

void ScreenModulAnalyser::DeleteTemplate() {
  MySelectDlg* list = ShownList(kTemplateList);
  if (list == nullptr || !list->HasCurrent()) return;
  const int index = static_cast<int>(list->GetCurIndex());
  CString question;
  question.Format(g_TextsMessages.DeleteBasicMeasurementQuestion.GetString(), list->GetCurText());
  bool yes = false;
  {
    const StatusBarCaption caption(g_TextsMessages.DeleteBasicMeasurement);
    yes = ShowYesNoMessage(question, CString()) == CMsgDlg::kYes;
  }
  // A refused removal returns before saving, so the file is written just after a real change.
  if (!yes || !GetSharedList().RemoveAt(index)) return;
  SaveSharedList();
  // The last template gone: no list is left to show.
  if (GetSharedList().GetCount() == 0) {
    CloseSubList(true);
    return;
  }
  // The row that took the deleted one's place; after the last row, the new last one.
  ShowTemplateList(std::min(index, GetSharedList().GetCount() - 1));
}

bool ScreenModulAnalyser::DeleteListEntry() {
  if (ShownList(kTemplateList) == nullptr) return ScreenModul::DeleteListEntry();
  DeleteTemplate();
  return true;
}

bool ScreenModulAnalyser::ShowRecordProperties() {
  MySelectDlg* list = ShownList(kTemplateList);
  if (list == nullptr) return ScreenModul::ShowRecordProperties();
  const MeasTemplateList& templates = GetSharedList();
  const int index = static_cast<int>(list->GetCurIndex());
  // Still answers true with no current row, because the key belongs to the template list and must
  // not fall through to the base class.
  if (!list->HasCurrent() || index >= templates.GetCount()) return true;
  // The dialog works on a local setup that is not copied back, so viewing the properties leaves
  // the stored template unchanged.
  MeasurementSetup setup = SetupFromTemplate(templates.GetAt(index));
  const StatusBarCaption caption(FormatSubtypeName(&templates.GetAt(index)));
  RunMeasSetupDialog(setup, &g_MeasDefLimits, true, false, mode_.IsOctave(), true, nullptr);
  return true;
}
