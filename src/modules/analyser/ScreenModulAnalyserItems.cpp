// The items of the open project on the analyser page: new, copied, edited, renamed, deleted
// and cleared items of the item list, and the measurement setups of a point edited in the
// measurement setup dialog, from the item list or from the graph window.

#include <functional>
#include <set>
#include <vector>

#include <json/value.h>

#include "boards/Instrument.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/lists/ParamsDlg.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/fs/Paths.h"
#include "datamodel/sensors/IsoRecords.h"
#include "files/ItemNames.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "files/MeasurementSetup.h"
#include "files/ProjectItem.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/analyser/AnalyserMenus.h"
#include "modules/analyser/InvertedRecords.h"
#include "projects/ProjectAnalyser.h"
#include "modules/analyser/MeasSetupDialogSeam.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "settings/InstrumentGlobals.h"
#include "settings/params/AlarmLevels.h"
#include "settings/params/LimitsSetup.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsModules.h"
#include "texts/SettingStatusTexts.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/texts/TextsMessages.h"
#include "shell/ScreenModulProject.h"

namespace {

// Asks a name under the prompt until one is typed that is not used; false on cancel.
bool AskUnusedName(const CString& prompt, CString& name, const std::function<bool(const CString&)>& used) {
  // The name passed in is the proposal. It is overwritten only on success, so after Cancel the
  // caller still holds its own text.
  CTextEditDlg entry =
      CTextEditDlg::NameEntry(prompt, name, ScreenModulProject::kMaxNameLength, ScreenModulProject::kNameExcluded);
  for (;;) {
    if (MyDialog::DoModal(entry) != MyDialog::kOk) return false;
    const CString typed = entry.GetText();
    // The form of the name is checked before the search for duplicates, so the callback is only
    // asked about names that could be stored.
    if (!IsTypedProjectName(typed)) {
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

// Either field being nonzero is enough. Editing and renaming such items is refused, their limits
// open for viewing only, and in route mode they cannot be deleted.
bool ScreenModulAnalyser::IsHwbItem(const ProjectItem& item) { return item.onlineId != 0 || item.reserved1 != 0; }

// Gives the word a proposed name is built from and the prompt to ask with. The level is the type
// of the item being named, not that of its parent: NewItem passes the open node's type plus one,
// CopyItem and RenameItem pass the item's own type. For another level it returns false and leaves
// both texts as they were.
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

// Compares with the children of the open node only, so the same name may be used elsewhere in the
// project.
bool ScreenModulAnalyser::AskNewItemName(const CString& prompt, CString& name) {
  return AskUnusedName(prompt, name, [this](const CString& typed) { return core_.ChildNameExists(typed); });
}

// Unlike AskNewItemName this also works from the graph window, because IsNameUsed looks into the
// loaded set first.
bool ScreenModulAnalyser::AskNewMeasName(CString& name) {
  return AskUnusedName(g_TextsMessages.EnterMeasName, name,
                       [this](const CString& typed) { return IsNameUsed(typed); });
}

// With a set loaded its names decide; otherwise the children of the open point do. On other levels
// without a set no name counts as used.
bool ScreenModulAnalyser::IsNameUsed(const CString& name) const {
  if (core_.GetActualSetItems() != nullptr) return core_.SetNameExists(name);
  return NodeType() == kNodeMeasPlace && core_.ChildNameExists(name);
}

// Runs the setup dialog for editing, directly on the caller's setup. A non-null allChannelsOut
// switches on the choice of all channels and receives it; callers that edit or copy a single
// measurement pass null and so do not offer it. False means cancelled.
bool ScreenModulAnalyser::EditMeasurementSetup(MeasurementSetup& setup, BYTE* allChannelsOut) {
  // The caption needs a name: an unnamed temporary would be gone before the dialog opens.
  const StatusBarCaption caption(g_TextsMeasDlg.EditMeasurement);
  PrepareInstrument();
  return RunMeasSetupDialog(setup, &g_MeasDefLimits, false, allChannelsOut != nullptr, mode_.IsOctave(), true,
                            allChannelsOut);
}

// ---- New items

void ScreenModulAnalyser::NewItem() {
  MySelectDlg* list = ShownList(kItemList);
  if (list == nullptr || core_.GetNode() == nullptr) return;
  // A new item belongs one level below the open node: an open machine gets a point or set, an open
  // point gets a measurement.
  const int level = NodeType() + 1;
  CString typeWord;
  CString prompt;
  if (!GetNewItemTexts(level, mode_.IsRoute(), typeWord, prompt)) return;
  CString name;
  core_.MakeUniqueName(name, typeWord);
  if (!AskNewItemName(prompt, name)) return;
  MeasurementSetup setup;
  const bool measurement = level == kNodeMeasurement;
  // Only a measurement has a setup to edit. Cancel in the name prompt or here leaves the project
  // as it was, since the item is added after both.
  if (measurement && !EditMeasurementSetup(setup, nullptr)) return;
  // The new item goes behind the current row; 0 is passed when no row is current.
  const UINT after = list->HasCurrent() ? list->GetCurItemId() : 0;
  AnalyzerCore::MessageList messages;
  const ProjectItem* item = core_.AddItem(after, name, measurement ? &setup : nullptr, messages);
  if (item == nullptr) {
    ShowMessageLines(g_TextsMessages.CannotAddItem, messages);
    return;
  }
  // Only the id is carried past the rebuild, so nothing depends on the item's address afterwards.
  const UINT id = item->id;
  core_.MarkProjectChanged();
  ShowItemList();
  // The list is fetched again because ShowItemList has rebuilt it; the pointer from the start of
  // the method must not be used here.
  if (MySelectDlg* shown = ShownList(kItemList)) shown->SelectById(id);
}

bool ScreenModulAnalyser::IsPointListShown() const {
  return ShownList(kItemList) != nullptr && NodeType() == kNodeMeasPlace;
}

// Prepares a fresh setup with the units from the instrument's settings and a proposed name, then
// hands over to AddMeasurementWithDialog. It works from the graph window and from the list of a
// point, and does nothing elsewhere.
void ScreenModulAnalyser::NewAdvancedMeasurement() {
  if (!graphWnd_ && !IsPointListShown()) return;
  MeasurementSetup setup;
  MeasDef& def = setup.definition;
  const InstrumentGlobals& globals = GetInstrumentGlobals();
  // The definition itself is passed to GetDefChannelUnits, so the octave type is set before the
  // units are chosen below.
  if (mode_.IsOctave()) {
    def.SetType(kMeasOctave, GetInstrument().GetDefChannelUnits(def), true,
                globals.octaveUnit == 1 ? m7100::SystemImperial : m7100::SystemMetric);
  }
  def.SetUnitFromList(GetInstrument().GetDefChannelUnits(def), globals.unitsType == 1 ? m7100::SystemImperial
                                                                                       : m7100::SystemMetric);
  CString name;
  // Names are proposed and asked in route mode only; otherwise the name stays empty. With the
  // graph window open it must be unique in the set, else among the children of the open point.
  if (mode_.IsRoute()) {
    if (graphWnd_) {
      core_.GetSetUniqueName(name, g_TextsMenu.Meas);
    } else {
      core_.MakeUniqueName(name, g_TextsMenu.Meas);
    }
  }
  AddMeasurementWithDialog(setup, mode_.IsRoute(), name, nullptr);
}

// Asks the name (route only), lets the setup be edited, and adds one measurement or a series over
// the inputs. New and copied measurements both come through here. The caller's setup is changed on
// the way, so anything needed from its old state has to be taken out before the call.
void ScreenModulAnalyser::AddMeasurementWithDialog(MeasurementSetup& setup, bool route, const CString& name,
                                                   const MeasEvalSettings* eval) {
  if (!graphWnd_ && !IsPointListShown()) return;
  CString chosen = name;
  if (route && !AskNewMeasName(chosen)) return;
  // The setup may come from an existing measurement, whose measured state must not pass to the new
  // one.
  setup.ClearMeasuredState();
  BYTE allChannels = 0;
  if (!EditMeasurementSetup(setup, &allChannels)) return;
  if (allChannels == 0) {
    AddMeasurement(setup, chosen, eval);
    return;
  }
  // One measurement per input channel, or per pair of inputs for a two-channel setup; an odd
  // last input has no partner (boards may report three usable inputs) and is left out.
  const int inputs = GetInstrument().GetChannelCount(setup.definition);
  const bool pairs = setup.definition.GetChannelCount() == 2;
  const int step = pairs ? 2 : 1;
  // With three inputs and pairs, c = 0 gives inputs 1 and 2, and c = 2 fails the test as 2 + 2 >
  // 3, so one measurement results. A one-channel setup on the same inputs gives three.
  for (int c = 0; c + step <= inputs; c += step) {
    // Each round starts from the edited setup, so the channels set for one measurement do not
    // carry over to the next.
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
        // Channels count from 0 in the definition and from 1 in the name: for "Fan" the first pair
        // is proposed as "Fan_1_2", the first single channel as "Fan_1".
        channelName.Format(L"%s_%d_%d", chosen, c + 1, c + 2);
      } else {
        channelName.Format(L"%s_%d", chosen, c + 1);
      }
      // Cancel ends the series here, but the measurements added in earlier rounds stay.
      if (!AskNewMeasName(channelName)) return;
    }
    AddMeasurement(one, channelName, eval);
  }
}

// Adds the finished setup to wherever the user is: to the graph window if there is one, otherwise
// to the item list behind its current row. The evaluation settings go to the graph window only.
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
  // As in NewItem, the id is kept and the list fetched again, because the rebuild replaces it.
  const UINT id = item->id;
  core_.MarkProjectChanged();
  ShowItemList();
  if (MySelectDlg* shown = ShownList(kItemList)) shown->SelectById(id);
}

// ---- The item list

void ScreenModulAnalyser::SetItemListHeader(MySelectDlg& list) {
  const bool route = mode_.IsRoute();
  const std::uint8_t level = NodeType();
  // The measurement list is the default title; the two tests below replace it on the levels above
  // a point.
  const CString* title = &g_TextsAnalyzer.MeasList;
  if (level == kNodeRoot) title = route ? &g_TextsAnalyzer.MachineList : &g_TextsAnalyzer.Level1List;
  if (level == kNodeMachine) title = route ? &g_TextsAnalyzer.PointList : &g_TextsAnalyzer.SetList;
  list.options.title = *title;
  // In route mode the levels below the root offer Start in place of OK. At the root there is
  // nothing to go back to, so the cancel key closes the project there.
  list.options.okText = route && level != kNodeRoot ? g_TextsButtons.Start : g_TextsButtons.Ok;
  list.options.cancelText = level == kNodeRoot ? g_TextsMenu.CloseProject : g_TextsButtons.Back;
}

namespace {

// The inputs the measurements of a point use, over every board.
int CountPointChannels(const std::vector<ProjectItem*>& measurements) {
  // The sets drop inputs used by several measurements, while AC and DC are kept apart, so the same
  // number in both counts twice. Two measurements on AC 0, one on AC 1 and one on DC 0 give 3.
  std::set<std::uint8_t> ac;
  std::set<std::uint8_t> dc;
  for (const ProjectItem* item : measurements) {
    // A manually entered value uses no input of the instrument.
    if (item->node.nodeType != kNodeMeasurement || item->node.measurement.definition.IsManualEntry()) continue;
    item->node.measurement.definition.GetAcChannels(ac);
    std::set<std::uint8_t> more;
    item->node.measurement.definition.GetDcChannels(more);
    dc.insert(more.begin(), more.end());
  }
  return static_cast<int>(ac.size() + dc.size());
}

// First mark: everything measured; second: partly measured; "!" with an alarm.
CString StateMark(std::uint8_t state) {
  // Bit 1 stands for everything measured, 4 for partly measured and 2 for an alarm. Bit 1 is
  // tested first, so it wins over 4. Thus 1 gives the tick, 4 the double quote, 3 and 6 the "!",
  // and 2 alone gives no mark.
  if ((state & 1) != 0) return (state & 2) != 0 ? CString(L"!") : CString(L"\u2713");
  if ((state & 4) != 0) return (state & 2) != 0 ? CString(L"!") : CString(L"\"");
  return CString();
}

}  // namespace

// Fills the list with the children of the open node. What a row shows depends on the level: the
// input in front of a measurement's name, the channel count behind a point or set. The row's id is
// the item's id, which the commands on the list rely on.
void ScreenModulAnalyser::AddItemRows(MySelectDlg& list) {
  const std::uint8_t level = NodeType();
  const std::wstring folder = core_.GetProjectFolder().str();
  std::vector<ProjectItem*> children;
  core_.GetChildren(children);
  for (const ProjectItem* child : children) {
    CString label = ItemName(*child);
    if (level == kNodeMeasPlace) {
      const MeasDef& def = child->node.measurement.definition;
      std::vector<std::uint8_t> channels;
      def.GetAcChannels(channels);
      // Only an AC measurement on exactly one input gets the prefix: input 0 and the name "Vel"
      // show as "1.Vel". With two inputs one number would be misleading, so the plain name stays.
      if (def.IsAcSignal() && channels.size() == 1) label.Format(L"%d.%s", channels[0] + 1, ItemName(*child));
    }
    CString count;
    if (level == kNodeMachine) {
      std::vector<ProjectItem*> measurements;
      core_.GetChildrenOf(measurements, child->id);
      const int channels = CountPointChannels(measurements);
      // A point whose measurements use no input keeps the column empty and does not show "0ch".
      if (channels > 0) count.Format(L"%dch", channels);
    }
    const CString mark = mode_.IsRoute() ? StateMark(core_.GetMeasureState(child->id)) : CString();
    // The mark depends only on whether the notes file exists, not on what is in it.
    const CString notices = FormatNoticesMark(FileExists(MakeItemNoticesFilePath(folder, child->id)));
    list.AddOption(label, child->id, mark, count, notices);
  }
}

// Collects the items a command on several rows works on, and the row that RebuildItemListAt
// selects afterwards. False when the list is not shown or nothing is chosen, so callers need not
// test for an empty vector.
bool ScreenModulAnalyser::ChosenItems(std::vector<UINT>& ids, int& first) const {
  MySelectDlg* list = ShownList(kItemList);
  if (list == nullptr) return false;
  list->GetCheckedIds(ids, first);
  return !ids.empty();
}

// For commands after which the item still exists. Where it may be gone, RebuildItemListAt selects
// by position.
void ScreenModulAnalyser::RebuildItemList(UINT id) {
  ShowItemList();
  if (MySelectDlg* list = ShownList(kItemList)) list->SelectById(id);
}

void ScreenModulAnalyser::RebuildItemListAt(int index) {
  ShowItemList();
  MySelectDlg* list = ShownList(kItemList);
  // After a deletion at the end the old index can lie behind the last row, hence the clamped
  // selection. The test for a negative index has to come before the cast, which would turn -1 into
  // a huge row number.
  if (list != nullptr && list->GetCellCount() > 0 && index >= 0) list->SelectCellClamped(static_cast<UINT>(index));
}

// The one place that decides which measurement a command means: the selected graph if the graph
// window is open, otherwise the current row of a point's list. Null when neither gives a
// measurement. Callers copy the id and the setup out before they open a dialog or change the
// project.
const ProjectItem* ScreenModulAnalyser::SelectedMeasurement() const {
  if (graphWnd_) return graphWnd_->GetSelectedMeasInfo();
  MySelectDlg* list = ShownList(kItemList);
  if (list == nullptr || NodeType() != kNodeMeasPlace || !list->HasCurrent()) return nullptr;
  const ProjectItem* item = core_.FindItem(list->GetCurItemId());
  return item != nullptr && item->node.nodeType == kNodeMeasurement ? item : nullptr;
}

// ---- Setups

void ScreenModulAnalyser::ShowMeasurementInfo() {
  const ProjectItem* item = SelectedMeasurement();
  if (item == nullptr) return;
  // The dialog works on a copy and its result is not read, so the measurement cannot change here.
  MeasurementSetup setup = item->node.measurement;
  const StatusBarCaption caption(g_TextsMenuMeas.Info);
  RunMeasSetupDialog(setup, &g_MeasDefLimits, true, false, mode_.IsOctave(), true, nullptr);
}

// Edits a copy of the setup and puts it back by id. With the graph window open the window replaces
// the graph; from the list the setup is replaced in the core and the list rebuilt.
void ScreenModulAnalyser::EditMeasurement() {
  const ProjectItem* item = SelectedMeasurement();
  if (item == nullptr) return;
  if (IsHwbItem(*item)) {
    ShowMessage(g_TextsMessages.CannotEditItem, g_TextsMessages.CannotEditHwbItems);
    return;
  }
  const std::uint32_t id = item->id;
  MeasurementSetup setup = item->node.measurement;
  if (!EditMeasurementSetup(setup, nullptr)) return;
  if (graphWnd_) {
    // The new graph starts empty: what was measured and not stored is offered first, as
    // leaving the set does (Cancel keeps the old setup and its data).
    if (!AskSave(1)) return;
    graphWnd_->ReplaceGraph(id, setup, !mode_.IsRoute());
    return;
  }
  core_.ReplaceMeasurementSetup(id, setup);
  core_.MarkProjectChanged();
  RebuildItemList(id);
}

void ScreenModulAnalyser::CopySelectedMeasurement() {
  if (!graphWnd_) return;
  const ProjectItem* item = graphWnd_->GetSelectedMeasInfo();
  if (item == nullptr) return;
  MeasurementSetup setup = item->node.measurement;
  // Taken out before the call below, which clears the measured state of this very setup. The copy
  // thus starts without measured values but keeps the evaluation settings.
  const MeasEvalSettings eval = setup.evalSettings;
  CString name;
  if (mode_.IsRoute()) core_.GetSetUniqueName(name, ItemName(*item) + L"_copy");
  AddMeasurementWithDialog(setup, mode_.IsRoute(), name, &eval);
}

void ScreenModulAnalyser::EditLimits() {
  const ProjectItem* item = SelectedMeasurement();
  if (item == nullptr) return;
  const bool readOnly = IsHwbItem(*item);
  // The message does not end the command: the limits still open, for viewing only.
  if (readOnly) ShowMessage(g_TextsMessages.CannotEditItem, g_TextsMessages.CannotEditHwbItems);
  const std::uint32_t id = item->id;
  const MeasDef def = item->node.measurement.definition;
  // The alarm levels belong to the project, the limits to the item. A project without usable
  // levels starts from the defaults, and these are stored with the project once the dialog is
  // confirmed.
  Json::Value levels = core_.GetAlarmLevels();
  if (!levels.isArray() || levels.empty()) levels = m7100::Ex::MakeDefaultAlarmLevels();
  Json::Value limits;
  core_.GetItemLimits(limits, id);
  // A channel this instrument lacks has no class: the entry then keeps its own group and
  // foundation, which the dialog offers.
  IsoMachineClass machineClass;
  const ChannelOptions* options = GetInstrument().GetChannelOptionsByKey(def);
  if (options != nullptr) {
    machineClass.group = options->group;
    machineClass.flexible = options->foundation;
  }
  m7100::Ex::LimitsSetup setup(limits, levels, def, options != nullptr ? &machineClass : nullptr);
  ParamsDlg dialog(&setup, 0);
  dialog.SetViewOnly(readOnly);
  bool ok = false;
  {
    const StatusBarCaption caption(g_TextsLimits.Limits);
    ok = dialog.DoModal(false);
  }
  // Confirming in the view-only case stores nothing and does not mark the project as changed.
  if (!ok || readOnly) return;
  core_.StoreLimits(id, setup.GetSettings(), levels);
  core_.MarkProjectChanged();
  // The open graphs are built again after the limits have been stored.
  if (graphWnd_) graphWnd_->RebuildAll(false);
}

// ---- Copy, rename, delete, clear

void ScreenModulAnalyser::CopyItem() {
  MySelectDlg* list = ShownList(kItemList);
  // Copying works on the current row alone, so it is not available while rows are checked.
  // Renaming and the notes of an item follow the same rule.
  if (list == nullptr || !list->HasCurrent() || list->HasChecked()) return;
  const ProjectItem* source = core_.FindItem(list->GetCurItemId());
  if (source == nullptr) return;
  CString typeWord;
  CString prompt;
  if (!GetNewItemTexts(source->node.nodeType, mode_.IsRoute(), typeWord, prompt)) return;
  // The id and the setup are copied here so that the source is not needed again once the setup
  // dialog has been open.
  const std::uint32_t sourceId = source->id;
  const bool measurement = source->node.nodeType == kNodeMeasurement;
  MeasurementSetup setup;
  if (measurement) setup = source->node.measurement;
  CString name;
  core_.MakeUniqueName(name, ItemName(*source) + L"_copy");
  if (!AskNewItemName(prompt, name)) return;
  // A copied measurement passes through the setup dialog without its measured state. Other items
  // are copied with everything below them and get no setup.
  if (measurement) {
    setup.ClearMeasuredState();
    if (!EditMeasurementSetup(setup, nullptr)) return;
  }
  AnalyzerCore::MessageList messages;
  const ProjectItem* copy = core_.CopyItemWithSubtree(sourceId, name, measurement ? &setup : nullptr, messages);
  if (copy == nullptr) {
    ShowMessageLines(g_TextsMessages.CannotCopyItem, messages);
    return;
  }
  const UINT id = copy->id;
  core_.MarkProjectChanged();
  RebuildItemList(id);
}

void ScreenModulAnalyser::RenameItem() {
  MySelectDlg* list = ShownList(kItemList);
  if (list == nullptr || !list->HasCurrent() || list->HasChecked()) return;
  const ProjectItem* item = core_.FindItem(list->GetCurItemId());
  if (item == nullptr) return;
  if (IsHwbItem(*item)) {
    ShowMessage(g_TextsMessages.CannotRenameItem, g_TextsMessages.CannotRenameHwbItems);
    return;
  }
  CString typeWord;
  CString prompt;
  if (!GetNewItemTexts(item->node.nodeType, mode_.IsRoute(), typeWord, prompt)) return;
  const std::uint32_t id = item->id;
  const CString oldName = ItemName(*item);
  CTextEditDlg entry =
      CTextEditDlg::NameEntry(prompt, oldName, ScreenModulProject::kMaxNameLength, ScreenModulProject::kNameExcluded);
  for (;;) {
    if (MyDialog::DoModal(entry) != MyDialog::kOk) return;
    const CString typed = entry.GetText();
    // The unchanged name ends the command before the checks, so it is neither tested nor reported
    // as a duplicate, and the project is not marked as changed.
    if (typed == oldName) return;
    if (!IsTypedProjectName(typed)) {
      ShowMessage(g_TextsMessages.InvalidName, CString());
      continue;
    }
    AnalyzerCore::MessageList messages;
    // There is no search for duplicates here as in AskUnusedName: the core decides and its lines
    // tell why it refused. The prompt then comes back; only success leaves the loop this way.
    if (core_.RenameItem(id, typed, messages)) break;
    ShowMessageLines(g_TextsMessages.CannotRenameItem, messages);
  }
  core_.MarkProjectChanged();
  RebuildItemList(id);
}

// Sorts out what may be deleted, asks once with a text that fits the number of items, and deletes
// through RunOnItems. Nothing changes before the question is answered with Yes.
void ScreenModulAnalyser::DeleteItems() {
  std::vector<UINT> ids;
  int first = -1;
  if (!ChosenItems(ids, first)) return;
  std::vector<UINT> deletable;
  for (UINT id : ids) {
    const ProjectItem* item = core_.FindItem(id);
    // Ids without an item are left out, and in route mode so are the items IsHwbItem recognises.
    // Outside route mode those can be deleted.
    if (item != nullptr && !(mode_.IsRoute() && IsHwbItem(*item))) deletable.push_back(id);
  }
  CString question;
  if (ids.size() == 1) {
    if (deletable.empty()) {
      ShowMessage(g_TextsMessages.CannotDeleteItem, g_TextsMessages.CannotDeleteHwbItems);
      return;
    }
    // The lookup cannot give null here: with one chosen id, a non-empty deletable list means that
    // this item was found above.
    question.Format(L"%s %s?", g_TextsMessages.Delete, ItemName(*core_.FindItem(ids[0])));
  } else {
    if (deletable.empty()) {
      ShowMessage(g_TextsMessages.CannotDeleteItems, g_TextsMessages.CannotDeleteHwbItems);
      return;
    }
    // The question counts what will really be deleted. With five chosen and two of them refused it
    // asks about 3, and the line added below tells that some items are kept.
    question.Format(g_TextsMessages.DeleteItems.GetString(), static_cast<int>(deletable.size()));
    if (deletable.size() < ids.size()) question = g_TextsMessages.CannotDeleteHwbItems + L"\n" + question;
  }
  if (ShowYesNoMessage(question, CString()) != CMsgDlg::kYes) return;
  RunOnItems(deletable, &AnalyzerCore::DeleteItem, g_TextsMessages.CannotDeleteItem);
  // The deleted ids cannot be selected any more, so the position of the first chosen row is used.
  RebuildItemListAt(first);
}

// One operation of the core over the chosen items; the first failure is shown with its lines
// and ends the walk (the items done so far stay done).
void ScreenModulAnalyser::RunOnItems(const std::vector<UINT>& ids, ItemOperation operation, const CString& failure) {
  for (UINT id : ids) {
    AnalyzerCore::MessageList messages;
    // The operation is a pointer to a member of the core, which lets deleting, clearing and
    // resetting share this loop.
    if (!(core_.*operation)(id, messages)) {
      ShowMessageLines(failure, messages);
      break;
    }
    // Marked after each success and not once at the end, so the project counts as changed even
    // when a later item fails.
    core_.MarkProjectChanged();
  }
}

// Works like DeleteItems but does not sort out any items: clearing is offered for whatever is
// chosen, and a refusal of the core ends the run with its message.
void ScreenModulAnalyser::ClearItemsData() {
  std::vector<UINT> ids;
  int first = -1;
  if (!ChosenItems(ids, first)) return;
  CString question;
  if (ids.size() == 1) {
    const ProjectItem* item = core_.FindItem(ids[0]);
    if (item == nullptr) return;
    question.Format(L"%s %s?", g_TextsMessages.Clear, ItemName(*item));
  } else {
    question.Format(g_TextsMessages.ClearItems.GetString(), static_cast<int>(ids.size()));
  }
  if (ShowYesNoMessage(question, CString()) != CMsgDlg::kYes) return;
  RunOnItems(ids, &AnalyzerCore::ClearItemData, g_TextsMessages.CannotClearItem);
  RebuildItemListAt(first);
}

// Runs at once, without the question that clearing and deleting ask.
void ScreenModulAnalyser::ResetItems() {
  std::vector<UINT> ids;
  int first = -1;
  if (!ChosenItems(ids, first)) return;
  RunOnItems(ids, &AnalyzerCore::ResetItem, g_TextsMessages.CannotClearItem);
  RebuildItemListAt(first);
}

// ---- Notices

void ScreenModulAnalyser::EditItemNotices() {
  MySelectDlg* list = ShownList(kItemList);
  if (list == nullptr || !list->HasCurrent() || list->HasChecked()) return;
  const UINT id = list->GetCurItemId();
  const CString caption = core_.GetItemPathText() + L"/" + list->GetCurText();
  bool changed = false;
  // The empty time means that a note made here is not tied to a record; EditSetNotices passes the
  // time of the shown data in its place.
  EditFolderNotes(core_.GetProjectFolder(), static_cast<int>(id), caption, changed, CString(), FILETIME{});
  if (changed) core_.MarkProjectChanged();
  // Rebuilt even when nothing changed, because the row's notes mark follows the existence of the
  // file.
  RebuildItemList(id);
}

// Finds the item whose notes belong to the shown data: the point of the loaded set in a
// multi-point project, otherwise the root of the loaded tree. The time is filled in first, also
// when the result is null, so callers have to test both.
const ProjectItem* ScreenModulAnalyser::SetNotesItem(FILETIME& time) const {
  core_.GetSetRecordTime(time, false);
  if (core_.IsMultiPoint()) return core_.GetSetPointItem();
  return core_.GetActualTree() != nullptr ? core_.GetActualTree()->GetRoot() : nullptr;
}

// A note made here carries the time of the shown data, so that the data's exports find it.
void ScreenModulAnalyser::EditSetNotices() {
  if (!HasProject()) return;
  FILETIME time{};
  const ProjectItem* item = SetNotesItem(time);
  if (core_.IsMultiPoint() && item == nullptr) {
    ShowMessage(L"No set loaded", CString());
    return;
  }
  // Without an item, possible here only outside multi-point projects, the notes are edited under
  // number 0.
  const int number = item != nullptr ? static_cast<int>(item->id) : 0;
  const CString caption = core_.IsMultiPoint() ? core_.GetItemPathText() : core_.GetProjectName();
  bool changed = false;
  EditFolderNotes(core_.GetProjectFolder(), number, caption, changed, CString(), time);
  if (changed) core_.MarkProjectChanged();
}

// ---- The shown set

void ScreenModulAnalyser::ClearSetData() {
  // Only a loaded set shown in the graph window can be cleared, and a set made of a single
  // measurement is left out.
  if (!graphWnd_ || core_.GetActualSetItems() == nullptr || core_.IsSingleMeasurementSet()) return;
  CString question;
  question.Format(L"%s %s?", g_TextsMessages.Clear, core_.GetSetName());
  if (ShowYesNoMessage(question, CString()) != CMsgDlg::kYes) return;
  bool refused = false;
  // The stored values are cleared only while the set's own graphs are shown.
  if (core_.GetReferenceSetItems() != nullptr) ShowSetGraphs(refused);
  core_.ValidateActualSet(!mode_.IsRunup());
  // The window is tested again because ShowSetGraphs may have run since the first test.
  if (graphWnd_) graphWnd_->RebuildAll(false);
}

void ScreenModulAnalyser::DeleteStoredRuns() {
  MySelectDlg* list = ShownList(kTrendList);
  if (list == nullptr || list->GetCellCount() == 0) return;
  std::vector<UINT> rows;
  int first = -1;
  list->GetCheckedIds(rows, first);
  std::vector<CString> names;
  // The rows are turned into names before anything is deleted, since a row number may stand for
  // another run once one is gone.
  for (UINT row : rows) names.push_back(core_.GetStoredRunName(row));
  if (names.empty()) return;
  CString question;
  question.Format(g_TextsMessages.DeleteItems.GetString(), static_cast<int>(names.size()));
  if (ShowYesNoMessage(question, CString()) != CMsgDlg::kYes) return;
  for (const CString& name : names) {
    if (name.IsEmpty()) continue;
    // A run that is on display is left first by going back to the set's own graphs, so it is not
    // deleted while it is shown.
    if (core_.IsShownRun(name)) {
      bool refused = false;
      ShowSetGraphs(refused);
    }
    AnalyzerCore::MessageList messages;
    // A failure is told and the loop goes on with the next run, unlike RunOnItems, which stops at
    // the first one.
    if (!core_.DeleteStoredRun(name, messages)) ShowMessageLines(g_TextsMessages.Error, messages);
  }
  core_.RefreshStoredRuns();
  // The stored runs are read again once, after the loop. If some are left the list is built anew;
  // an empty one is closed.
  if (core_.HasStoredRuns()) {
    ShowTrendList();
  } else {
    CloseSubList(true);
  }
}

// ---- Records

void ScreenModulAnalyser::InvertSelectedRecords() {
  if (!graphWnd_) return;
  const ProjectItem* item = graphWnd_->GetSelectedMeasInfo();
  if (item == nullptr) return;
  const std::wstring path = MakeItemDataFilePath(core_.GetProjectFolder().str(), item->id);
  // The trend view's buffers hold their files open, and an open file is not replaced: they
  // let go of them for the write and read them again after it, also after a failure.
  core_.ReleaseReferenceData();
  const InvertRecordsResult result = InvertRecordsOfFile(path, item->node.measurement.definition, item->id);
  // Read directly after the write, before the calls below can overwrite the thread's last error.
  // It is used only for the message of a failed write.
  const DWORD reason = ::GetLastError();
  core_.LoadReferenceData();
  // The graphs hold the records as they were before the inversion, so their buffers are read again
  // from the file.
  graphWnd_->ReloadBuffers();
  switch (result) {
    case InvertRecordsResult::kInverted: break;
    case InvertRecordsResult::kReadFailed: ShowMessage(g_TextsMessages.ErrReadFile, CString(path)); break;
    case InvertRecordsResult::kCountsDontFit: ShowMessage(g_TextsMessages.ErrReadFile, CString(path)); break;
    case InvertRecordsResult::kWriteFailed:
      // The old records stay; the disc's own reason tells why.
      ShowMessage(g_TextsMessages.ErrWriteFile, CString(path) + L"\n" + PathFailureReason(path, reason, true));
      break;
  }
}

// ---- Dispatch

bool ScreenModulAnalyser::OnItemModuleCommand(int id) {
  // The ids of the item list's rows are used by the project list's rows too.
  if (ShownList(kItemList) != nullptr) {
    // While the item list is shown it alone decides: an id it does not know returns false and is
    // not tried on the trend list or the graph window.
    switch (id) {
      case kCmdNewItem: NewItem(); return true;
      case kCmdNewAdvanced: NewAdvancedMeasurement(); return true;
      case kCmdNewBasic: ShowTemplateList(0); return true;
      case kCmdItemInfo: ShowMeasurementInfo(); return true;
      case kCmdEditItem: EditMeasurement(); return true;
      case kCmdCopyItem: CopyItem(); return true;
      case kCmdRenameItem: RenameItem(); return true;
      case kCmdDeleteItems: DeleteItems(); return true;
      case kCmdClearItems: ClearItemsData(); return true;
      case kCmdResetItems: ResetItems(); return true;
      case kCmdItemNotices: EditItemNotices(); return true;
      default: return false;
    }
  }
  if (ShownList(kTrendList) != nullptr) {
    if (id != kCmdDeleteRuns) return false;
    DeleteStoredRuns();
    return true;
  }
  // The commands of the set apply only when the graph window is in front, with no list open over
  // it.
  if (!graphWnd_ || GetListWindow() != nullptr || GetSecondList() != nullptr) return false;
  switch (id) {
    case kCmdClearSetData: ClearSetData(); return true;
    case kCmdSetNotices: EditSetNotices(); return true;
    default: return false;
  }
}

// The tools of the graph window. Several lead to the same methods as the item list's commands,
// which find their measurement through SelectedMeasurement. Copying differs: here the selected
// graph is copied into the open set, while CopyItem copies a row with its subtree.
bool ScreenModulAnalyser::OnItemToolsCommand(int id) {
  if (!graphWnd_) return false;
  switch (id) {
    case kToolNewAdvanced: NewAdvancedMeasurement(); return true;
    case kToolNewBasic: ShowTemplateList(0); return true;
    case kToolCopy: CopySelectedMeasurement(); return true;
    case kToolEdit: EditMeasurement(); return true;
    case kToolInfo: ShowMeasurementInfo(); return true;
    case kToolInvert: InvertSelectedRecords(); return true;
    case kToolLimits: EditLimits(); return true;
    default: return false;
  }
}
