/*
 * Connects the settings seam to the real dialogs. The edit functions share one course: load the
 * dialog from the caller's value, run it modally, and write back only if DoModal answers true, so
 * a cancelled dialog leaves that value as it was. InstallProgramDialogs puts them into the shared
 * SettingsDialogs record and also sets the makers and runners kept outside it, for graph
 * properties, the record preview and the measurement setup.
 */
#include "app/ProgramDialogs.h"

#include <memory>

#include "dialogs/AcPointDialog.h"
#include "dialogs/CAppearanceDlg.h"
#include "dialogs/CGraphDialog.h"
#include "dialogs/CGlobalSettingsDialog.h"
#include "dialogs/CMeasSettingsDialog.h"
#include "dialogs/RecPropertiesDlg.h"
#include "dialogs/RunupGlobalsDlg.h"
#include "dialogs/SensorDcTachoDialogs.h"
#include "dialogs/SmallSettingsDialogs.h"
#include "dialogs/SpecSettingsDlg.h"
#include "dialogs/SpeedCheckParamDlg.h"
#include "graphs/base/CGraph.h"
#include "graphs/properties/GraphPropertiesDlg.h"
#include "graphs/window/RecordPreviewStrip.h"
#include "modules/analyser/MeasSetupDialogSeam.h"
#include "modules/calculator/CalculatorMenuDialog.h"
#include "projects/ProjectRecorder.h"
#include "settings/InstrumentGlobals.h"
#include "shell/FlashDiscTransfers.h"
#include "shell/LayerWndRecPreview.h"
#include "shell/Screen.h"
#include "shell/ScreenModul.h"

namespace {

// The dialogs that edit a copy of the global options.
template <class Dialog>
bool EditGlobalsCopy(InstrumentGlobals& globals) {
  // Fits a Dialog that has SetGlobals, DoModal(bool) and GetGlobals. OK replaces the whole record,
  // so a field changed elsewhere while the dialog is open is overwritten.
  Dialog dialog;
  dialog.SetGlobals(globals);
  if (!dialog.DoModal(false)) return false;
  globals = dialog.GetGlobals();
  return true;
}

bool EditAppearance(InstrumentGlobals& globals, int& style, bool& rightButtons) {
  CAppearanceDlg dialog;
  dialog.SetGlobals(globals);
  dialog.SetStyle(style, rightButtons);
  if (!dialog.DoModal(false)) return false;
  // GetGlobals hands the style back through a 32-bit integer, while the seam uses int, hence the
  // local; it starts from the current style.
  std::int32_t chosenStyle = style;
  globals = dialog.GetGlobals(chosenStyle, rightButtons);
  style = chosenStyle;
  return true;
}

// On OK the dialog sets the date format into the record and the local time; a clock that
// refuses the time is told to the user by the dialog, the date format is kept all the same.
bool EditDateTime(InstrumentGlobals& globals) {
  CDateTimeDialog dialog;
  dialog.SetGlobals(globals);
  if (!dialog.DoModal(false)) return false;
  dialog.SetSystemTime(globals);
  return true;
}

bool EditShortcuts(std::vector<std::uint32_t>& shortcuts, const std::vector<SettingsItem>& items, int selected) {
  std::vector<ShortcutEntry> entries;
  entries.reserve(items.size());
  // Just the id and the allowed mark go over, in the order of items. The list is moved into the
  // dialog below and must not be used after that.
  for (const SettingsItem& item : items) entries.push_back({static_cast<std::uint32_t>(item.id), item.allowed});
  ShortcutsDlg dialog;
  dialog.SetShortcuts(shortcuts, selected, std::move(entries));
  if (!dialog.DoModal(false)) return false;
  shortcuts = dialog.GetShortcuts();
  return true;
}

void ShowRecordProperties(m7100::ProjectRecorder& project) {
  // The dialog takes the 64-bit duration as two DWORDs, low half first: 4294967301 goes over as 5
  // and 1.
  const auto duration = static_cast<std::uint64_t>(project.Duration());
  RecPropertiesDlg dialog;
  // A stored recording keeps no mark of lost triggers, so that row never shows here.
  dialog.SetRecordHeader(&project.GetHeader(), static_cast<DWORD>(duration), static_cast<DWORD>(duration >> 32), 0);
  // The dialog only shows values, so its answer is not needed.
  dialog.DoModal(false);
}

// One channel gets all three records; an all-channel form edits the one record it holds,
// with the states of the rows whose values differ between the channels.
bool EditAcPoint(AcPointEdit& edit, BearDtbReader* bearings) {
  AcPointDialog dialog;
  dialog.SetBearingDatabase(bearings);
  // No states means one channel: all three records must be there, or the function answers false
  // before a dialog opens.
  if (edit.states == nullptr) {
    if (edit.sensor == nullptr || edit.bearing == nullptr || edit.options == nullptr) return false;
    dialog.SetAll(*edit.sensor, *edit.bearing, *edit.options);
  } else if (edit.sensor != nullptr) {
    // An all-channel form must hold exactly one record: the first non-null one is loaded, in the
    // order sensor, bearing, options, while the write-back after OK covers each pointer that is
    // set.
    dialog.SetAcSensor(*edit.sensor);
  } else if (edit.bearing != nullptr) {
    dialog.SetBearing(*edit.bearing);
  } else if (edit.options != nullptr) {
    dialog.SetIsoClass(*edit.options);
  } else {
    return false;
  }
  // Null for a single channel, where no row can differ between channels.
  dialog.SetStates(edit.states);
  if (!dialog.DoModal(false)) return false;
  if (edit.sensor != nullptr) *edit.sensor = dialog.GetAcSensor();
  if (edit.bearing != nullptr) *edit.bearing = dialog.GetBearing();
  if (edit.options != nullptr) *edit.options = dialog.GetIsoClass();
  return true;
}

bool EditDcSensor(DcSensor& sensor, MultiValueStates* states, const CString& /*caption*/) {
  CSensorDCDialog dialog;
  // The second argument is true exactly when the caller passes states, that is, when several
  // channels are edited at once.
  dialog.SetDcChannel(sensor, states != nullptr, false);
  dialog.SetStates(states);
  if (!dialog.DoModal(false)) return false;
  sensor = dialog.GetDcChannel();
  return true;
}

bool EditTachoSensor(TachoSensor& sensor, MultiValueStates* states, const CString& /*caption*/) {
  CSensorTachoDlg dialog;
  dialog.SetTacho(sensor);
  // The states alone tell this dialog about differing channels; SetTacho takes no mark for it as
  // the DC dialog's setter does.
  dialog.SetStates(states);
  if (!dialog.DoModal(false)) return false;
  sensor = dialog.GetTacho();
  return true;
}

}  // namespace

void InstallProgramDialogs(BearDtbReader* bearings) {
  // A reference to the shared record: a copy here would lose every assignment below.
  // InstallModulePages fills another field of the same record, so the order of the two calls does
  // not matter.
  SettingsDialogs& dialogs = GetSettingsDialogs();
  dialogs.globalSettings = EditGlobalsCopy<CGlobalSettingsDialog>;
  dialogs.touchscreen = EditGlobalsCopy<TouchscreenDlg>;
  dialogs.keyboard = EditGlobalsCopy<KeyboardDlg>;
  dialogs.language = EditGlobalsCopy<LanguageDlg>;
  dialogs.appearance = EditAppearance;
  dialogs.dateTime = EditDateTime;
  dialogs.shortcuts = EditShortcuts;
  dialogs.measSettings = RunMeasSettingsDialog;
  dialogs.runup = RunRunupGlobalsDialog;
  dialogs.spectrum = RunSpecSettingsDialog;
  dialogs.speedCheck = RunSpeedCheckParamDialog;
  dialogs.recordProperties = ShowRecordProperties;
  // The pointer itself is captured here and by the calculator entry, so the database must outlive
  // both; a null one is passed on as it is.
  dialogs.acPoint = [bearings](AcPointEdit& edit) { return EditAcPoint(edit, bearings); };
  dialogs.calculator = [bearings] {
    // A new menu for each call, so nothing is carried over from one opening to the next.
    CalculatorMenuDialog menu(bearings);
    menu.DoModal();
  };
  dialogs.dcSensor = EditDcSensor;
  dialogs.tachoSensor = EditTachoSensor;
  CGraph::SetPropertiesDialogMaker([] { return std::make_unique<GraphPropertiesDlg>(); });
  dialogs.sendChannelSetToBoards = SendChannelSetToBoards;
  dialogs.copyDataFolders = [] { CopyDataFoldersWithProgress(); };
  SetRecordPreviewMaker(MakeRecordPreviewStrip);
  SetMeasSetupDialogRunner(RunGraphDialog);
}
