// The items of the open project on the analyser page: new, copied, edited, renamed, deleted
// and cleared items of the item list, and the measurement setups of a point edited in the
// measurement setup dialog, from the item list or from the graph window.

#include <functional>

#include "boards/Instrument.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/lists/MySelectDlg.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "files/MeasurementSetup.h"
#include "files/ProjectItem.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/analyser/AnalyserMenus.h"
#include "modules/analyser/MeasSetupDialogSeam.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/ScreenModulProject.h"

namespace {

// A typed item name the project may take: not empty, not too long, none of the refused
// characters (the entry keys leave them out; a pasted text is checked all the same).
bool IsAcceptableItemName(const CString& name) {
  const std::wstring& text = name.str();
  if (text.empty() || static_cast<int>(text.size()) > ScreenModulProject::kMaxNameLength) return false;
  return text.find_first_of(ScreenModulProject::kNameExcluded) == std::wstring::npos;
}

// Asks a name under the prompt until one is typed that is not used; false on cancel.
bool AskUnusedName(const CString& prompt, CString& name, const std::function<bool(const CString&)>& used) {
  CTextEditDlg entry(prompt, name, ScreenModulProject::kMaxNameLength, ScreenModulProject::kNameExcluded, false);
  for (;;) {
    if (MyDialog::DoModal(entry) != MyDialog::kOk) return false;
    const CString typed = entry.GetText();
    if (!IsAcceptableItemName(typed)) {
      ShowMessage(g_TextsMessages.InvalidName, CString());
      continue;
    }
    if (!used(typed)) {
      name = typed;
      return true;
    }
    CString exists;
    exists.Format(g_TextsCommon.Exists.GetString(), typed);
    ShowMessage(exists, CString());
    entry.SetText(typed);
  }
}

}  // namespace

bool ScreenModulAnalyser::GetNewItemTexts(int level, bool route, CString& typeWord, CString& prompt) {
  switch (level) {
    case kNodeRoot:
      typeWord = route ? g_TextsMenu.Route : g_TextsMenu.Level2;
      prompt = route ? g_TextsMessages.EnterRouteName : g_TextsMessages.EnterL2Name;
      return true;
    case kNodeMachine:
      typeWord = g_TextsMenu.Machine;
      prompt = route ? g_TextsMessages.EnterMachineName : g_TextsMessages.EnterL1Name;
      return true;
    case kNodeMeasPlace:
      typeWord = route ? g_TextsMenu.Point : g_TextsMenu.Set;
      prompt = route ? g_TextsMessages.EnterPointName : g_TextsMessages.EnterSetName;
      return true;
    case kNodeMeasurement:
      typeWord = g_TextsMenu.Meas;
      prompt = g_TextsMessages.EnterMeasName;
      return true;
    default:
      return false;
  }
}

bool ScreenModulAnalyser::AskNewItemName(const CString& prompt, CString& name) {
  return AskUnusedName(prompt, name, [this](const CString& typed) { return core_.ChildNameExists(typed); });
}

bool ScreenModulAnalyser::AskNewMeasName(CString& name) {
  return AskUnusedName(g_TextsMessages.EnterMeasName, name,
                       [this](const CString& typed) { return IsNameUsed(typed); });
}

bool ScreenModulAnalyser::IsNameUsed(const CString& name) const {
  if (core_.GetActualSetItems() != nullptr) return core_.SetNameExists(name);
  return NodeType() == kNodeMeasPlace && core_.ChildNameExists(name);
}

bool ScreenModulAnalyser::EditMeasurementSetup(MeasurementSetup& setup, BYTE* allChannelsOut) {
  StatusBar().SetPaneText(g_TextsMeasDlg.EditMeasurement, 0, CMyStatusBar::kMainText);
  PrepareInstrument();
  const bool ok = RunMeasSetupDialog(setup, &g_MeasDefLimits, false, allChannelsOut != nullptr, mode_.IsOctave(),
                                     true, allChannelsOut);
  UpdateHeader();
  return ok;
}

// ---- New items

void ScreenModulAnalyser::NewItem() {
  MySelectDlg* list = ShownList(kItemList);
  if (list == nullptr || core_.GetNode() == nullptr) return;
  const int level = NodeType() + 1;
  CString typeWord;
  CString prompt;
  if (!GetNewItemTexts(level, mode_.IsRoute(), typeWord, prompt)) return;
  CString name;
  core_.MakeUniqueName(name, typeWord);
  if (!AskNewItemName(prompt, name)) return;
  MeasurementSetup setup;
  const bool measurement = level == kNodeMeasurement;
  if (measurement && !EditMeasurementSetup(setup, nullptr)) return;
  const UINT after = list->HasCurrent() ? list->GetCurItemId() : 0;
  AnalyzerCore::MessageList messages;
  const ProjectItem* item = core_.AddItem(after, name, measurement ? &setup : nullptr, messages);
  if (item == nullptr) {
    ShowMessageLines(g_TextsMessages.CannotAddItem, messages);
    return;
  }
  const UINT id = item->id;
  core_.MarkProjectChanged();
  ShowItemList();
  if (MySelectDlg* shown = ShownList(kItemList)) shown->SelectById(id);
}

bool ScreenModulAnalyser::IsPointListShown() const {
  return ShownList(kItemList) != nullptr && NodeType() == kNodeMeasPlace;
}

void ScreenModulAnalyser::NewAdvancedMeasurement() {
  if (!graphWnd_ && !IsPointListShown()) return;
  MeasurementSetup setup;
  MeasDef& def = setup.definition;
  const InstrumentGlobals& globals = GetInstrumentGlobals();
  if (mode_.IsOctave()) {
    def.SetType(kMeasOctave, GetInstrument().GetDefChannelUnits(def), true,
                globals.octaveUnit == 1 ? m7100::SystemImperial : m7100::SystemMetric);
  }
  def.SetUnitFromList(GetInstrument().GetDefChannelUnits(def), globals.unitsType == 1 ? m7100::SystemImperial
                                                                                       : m7100::SystemMetric);
  CString name;
  if (mode_.IsRoute()) {
    if (graphWnd_) {
      core_.GetSetUniqueName(name, g_TextsMenu.Meas);
    } else {
      core_.MakeUniqueName(name, g_TextsMenu.Meas);
    }
  }
  AddMeasurementWithDialog(setup, mode_.IsRoute(), name, nullptr);
}

void ScreenModulAnalyser::AddMeasurementWithDialog(MeasurementSetup& setup, bool route, const CString& name,
                                                   const MeasEvalSettings* eval) {
  if (!graphWnd_ && !IsPointListShown()) return;
  CString chosen = name;
  if (route && !AskNewMeasName(chosen)) return;
  setup.ClearMeasuredState();
  BYTE allChannels = 0;
  if (!EditMeasurementSetup(setup, &allChannels)) return;
  if (allChannels == 0) {
    AddMeasurement(setup, chosen, eval);
    return;
  }
  // One measurement per input channel, or per pair of inputs for a two-channel setup.
  const int inputs = GetInstrument().GetChannelCount(setup.definition);
  const bool pairs = setup.definition.GetChannelCount() == 2;
  const int step = pairs ? 2 : 1;
  for (int c = 0; c < inputs; c += step) {
    MeasurementSetup one = setup;
    const auto first = static_cast<std::uint8_t>(c);
    one.definition.SetChannel(&first);
    if (pairs) {
      const auto second = static_cast<std::uint8_t>(c + 1);
      one.definition.SetSecondChannel(&second);
    }
    CString channelName;
    if (route) {
      if (pairs) {
        channelName.Format(L"%s_%d_%d", chosen, c + 1, c + 2);
      } else {
        channelName.Format(L"%s_%d", chosen, c + 1);
      }
      if (!AskNewMeasName(channelName)) return;
    }
    AddMeasurement(one, channelName, eval);
  }
}

void ScreenModulAnalyser::AddMeasurement(MeasurementSetup& setup, const CString& name, const MeasEvalSettings* eval) {
  if (graphWnd_) {
    graphWnd_->AddMeasurement(setup, name, eval);
    return;
  }
  MySelectDlg* list = ShownList(kItemList);
  if (list == nullptr) return;
  const UINT after = list->HasCurrent() ? list->GetCurItemId() : 0;
  AnalyzerCore::MessageList messages;
  const ProjectItem* item = core_.AddItem(after, name, &setup, messages);
  if (item == nullptr) {
    ShowMessageLines(g_TextsMessages.CannotAddItem, messages);
    return;
  }
  const UINT id = item->id;
  core_.MarkProjectChanged();
  ShowItemList();
  if (MySelectDlg* shown = ShownList(kItemList)) shown->SelectById(id);
}

// ---- Dispatch

bool ScreenModulAnalyser::OnItemModuleCommand(int id) {
  // The ids of the item list's rows are used by the project list's rows too.
  if (ShownList(kItemList) != nullptr) {
    switch (id) {
      case kCmdNewItem: NewItem(); return true;
      case kCmdNewAdvanced: NewAdvancedMeasurement(); return true;
      default: return false;
    }
  }
  return false;
}

bool ScreenModulAnalyser::OnItemToolsCommand(int id) {
  if (!graphWnd_) return false;
  switch (id) {
    case kToolNewAdvanced: NewAdvancedMeasurement(); return true;
    default: return false;
  }
}
