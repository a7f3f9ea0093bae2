// The sensor menu: the instrument's channels with their sensors, and the editing of one
// channel, of the same setting of every channel, and of the settling prolongation.

#include <cwctype>

#include "boards/Instrument.h"
#include "boards/InstrumentSettings.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/lists/MyListBox.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/log/Logger.h"
#include "files/MeasPlaceSetup.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/ChannelSettings.h"
#include "shell/Screen.h"
#include "texts/ChannelTexts.h"
#include "texts/SensorTexts.h"

namespace {

// Commands of the sensor menu. Each must stay between 1 and 255, because RowId keeps the command
// in the low byte of the row's id and the channel or board above it.
enum SensorCommand {
  kOneAc = 1, kAllAc = 2, kAllBearings = 3, kAllIso = 4, kOneDc = 5, kAllDc = 6, kOneTacho = 7, kAllTacho = 8,
  kSettling = 9
};

// For DC channel 2 the id is 5 + 2 * 256 = 517. OnSensorMenu takes it apart again: 517 >> 8 is 2
// and 517 & 0xFF is 5. A command without an index is its own id, the same as with index 0.
UINT RowId(int command, int index) { return static_cast<UINT>(command + index * 256); }

// The channel's name, with " - " and the sensor's axis text when there is one.
CString ChannelLabel(const CString& channel, const char* sensorName, std::uint32_t axis) {
  const CString axisText = FormatSensorAxisName(sensorName, axis);
  return axisText.IsEmpty() ? channel : channel + L" - " + axisText;
}

// Tells EditChannel whether the machine settings need saving. A field added to ChannelOptions has
// to be compared here too, or a change to it alone would not be saved.
bool SameOptions(const ChannelOptions& a, const ChannelOptions& b) {
  return a.recordSize == b.recordSize && a.group == b.group && a.foundation == b.foundation;
}

void SendChannelSet() {
  // The hook is optional; without it the channel set is simply not sent.
  if (GetSettingsDialogs().sendChannelSetToBoards) GetSettingsDialogs().sendChannelSetToBoards();
}

// Leaves a log entry instead of a message when a settings dialog has not been registered; the edit
// then ends with nothing changed.
void NotAvailable(const wchar_t* dialog) {
  MainLog.WriteLog(Logger::kDefaultLevel, L"sensor dialog %s not available", dialog);
}

// Leading blanks skipped, digits up to the first other character; 0 without a digit.
std::uint32_t LeadingNumber(const CString& text) {
  // "  12a7" gives 12, and "-5" gives 0 because the sign is no digit.
  const wchar_t* p = text.GetString();
  while (*p != L'\0' && std::iswspace(static_cast<wint_t>(*p))) ++p;
  std::uint64_t value = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    value = value * 10 + static_cast<std::uint64_t>(*p - L'0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
    // "5000000000" passes the limit at its tenth digit and gives 4294967295.
    if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

void Screen::FillSensorMenu(MyListBox* menu) {
  if (menu == nullptr) return;
  Instrument& instrument = GetInstrument();
  for (int i = 0; i < instrument.GetAcChannelCount(); ++i) {
    const AcSensor* sensor = instrument.GetAcSensor(i);
    // A channel without a sensor gets no row, but the id is built from the channel number and not
    // from the row, so the rows after the gap still open the right channel.
    if (sensor == nullptr) continue;
    menu->AddCommandItem(ChannelLabel(FormatAcChannelByIndex(i), sensor->name, sensor->axis), RowId(kOneAc, i));
  }
  menu->AddCommandItem(g_TextsMenuSensors.AllAc, kAllAc);
  menu->AddCommandItem(g_TextsMenuSensors.AllBearings, kAllBearings);
  menu->AddCommandItem(g_TextsMenuSensors.AllIso, kAllIso);
  for (int i = 0; i < instrument.GetDcChannelCount(); ++i) {
    const DcSensor* sensor = instrument.GetDcSensor(i);
    if (sensor == nullptr) continue;
    menu->AddCommandItem(ChannelLabel(FormatDcChannelByIndex(i), sensor->name, sensor->axis), RowId(kOneDc, i));
  }
  menu->AddCommandItem(g_TextsMenuSensors.AllDc, kAllDc);
  const int boards = instrument.GetTachoCount();
  // With a single board, its sensor and all sensors are the same thing, so one row is enough. Its
  // plain kOneTacho id means board 0.
  if (boards == 1) {
    menu->AddCommandItem(g_TextsMenuSensors.TachoExternal, kOneTacho);
  } else {
    for (int b = 0; b < boards; ++b) {
      if (instrument.GetTachoSensor(b) != nullptr) menu->AddCommandItem(FormatBoardName(b), RowId(kOneTacho, b));
    }
    menu->AddCommandItem(g_TextsMenuSensors.AllTachoExternal, kAllTacho);
  }
  menu->AddCommandItem(g_TextsMenuSensors.SettlingProlongation, kSettling);
}

void Screen::OnSensorMenu(int /*row*/, int id, CString& /*text*/) {
  // Made unsigned before the shift, so the index cannot come out negative.
  const unsigned index = static_cast<unsigned>(id) >> 8;
  switch (id & 0xFF) {
    case kOneAc: EditChannel(index); break;
    case kAllAc: EditAcSensors(); break;
    case kAllBearings: EditChannelSettings(); break;
    case kAllIso: EditChannelOptions(); break;
    case kOneDc: EditDcSensor(index); break;
    case kAllDc: EditDcSensors(); break;
    case kOneTacho: EditTachoSensor(index); break;
    case kAllTacho: EditTachoSensors(); break;
    case kSettling: EditSettlingProlongation(); break;
    default: break;
  }
}

// While a board replays a stored record, edits apply to the analysis only: the user is told
// once and nothing is saved. The all-channel commands save only with a hardware board.
void Screen::RecordCheckAndSave(bool allChannels, const std::function<void()>& save) {
  Instrument& instrument = GetInstrument();
  if (instrument.HasRecSource()) {
    ShowMessage(g_TextsMessages.VirtualSensorEditing, CString());
    return;
  }
  std::uint32_t board = 0;
  if (allChannels && !instrument.FindHwBoard(board)) return;
  save();
}

// Edits sensor, bearing and options of one channel in a single dialog. The dialog works on copies,
// so cancelling leaves the instrument as it was.
void Screen::EditChannel(unsigned channel) {
  const auto& dialog = GetSettingsDialogs().acPoint;
  Instrument& instrument = GetInstrument();
  const int n = static_cast<int>(channel);
  if (n >= instrument.GetAcChannelCount()) return;
  AcSensor* sensor = instrument.GetAcSensor(n);
  Bearing* bearing = instrument.GetChannelBearing(n);
  ChannelOptions* options = instrument.GetChannelOptions(n);
  if (sensor == nullptr || bearing == nullptr || options == nullptr) return;
  if (!dialog) return NotAvailable(L"AC channel");
  AcSensor editedSensor = *sensor;
  Bearing editedBearing = *bearing;
  ChannelOptions editedOptions = *options;
  AcPointEdit edit{FormatAcChannelByIndex(n), n, &editedSensor, &editedBearing, &editedOptions, nullptr};
  {
    StatusBarCaption caption(edit.caption);
    if (!dialog(edit)) return;
  }
  // Comes before the first setter and is paired with ClearChannelUseCopies at the end. No return
  // may be put between the two, or the copies would be left behind.
  instrument.SaveChannelUse();
  // Compared before the setters run: the pointers lead to the instrument's own values, which would
  // afterwards equal the edited ones and hide the change.
  const bool sensorChanged = !(editedSensor == *sensor);
  const bool bearingChanged = !(editedBearing == *bearing);
  const bool optionsChanged = !SameOptions(editedOptions, *options);
  instrument.SetAcSensor(n, &editedSensor);
  instrument.SetChannelBearing(n, &editedBearing);
  instrument.SetChannelOptions(n, &editedOptions);
  if (sensorChanged || bearingChanged || optionsChanged) {
    if (bearingChanged && ChannelSettings::IsRecentCandidate(editedBearing)) {
      // Added before the save below, which then stores the recent list with the new bearing in it.
      instrument.AddRecentBearing(editedBearing.entry);
    }
    RecordCheckAndSave(false, [&] {
      SettingsStore& store = GetSettingsStore();
      // Only the parts that changed are stored, and the boards get the channel set only for a
      // changed sensor.
      if (sensorChanged) {
        SaveAcSensors(store);
        SendChannelSet();
      }
      if (bearingChanged) {
        SaveBearings(store);
        SaveRecentBearings(store);
      }
      if (optionsChanged) SaveMachineSettings(store);
    });
    // Told even when nothing was saved, because the instrument already works with the new values.
    OnSensorsChanged();
  }
  instrument.ClearChannelUseCopies();
}

// Edits one sensor on behalf of all AC channels. The states mark where the channels differ, the
// dialog records in them what the user touched, and ApplyAcSensorToAll gets both, so it can tell
// an edited field from one that merely shows the first channel's value.
void Screen::EditAcSensors() {
  const auto& dialog = GetSettingsDialogs().acPoint;
  Instrument& instrument = GetInstrument();
  AcSensor* first = instrument.GetFirstAcSensor();
  if (first == nullptr) return;
  if (!dialog) return NotAvailable(L"AC channel");
  MultiValueStates states;
  instrument.MarkDifferentAcSensors(states);
  AcSensor edited = *first;
  // The index -1 stands for all channels. The null bearing and options tell the dialog that only
  // the sensor is being edited.
  AcPointEdit edit{g_TextsMenuSensors.AllAc, -1, &edited, nullptr, nullptr, &states};
  {
    StatusBarCaption caption(edit.caption);
    // Confirming without touching a field ends here too, so the first channel's values are not
    // spread over the others by accident.
    if (!dialog(edit) || !states.AnyChanged()) return;
  }
  instrument.SaveChannelUse();
  instrument.ApplyAcSensorToAll(edited, states);
  RecordCheckAndSave(true, [] {
    SaveAcSensors(GetSettingsStore());
    SendChannelSet();
  });
  OnSensorsChanged();
  instrument.ClearChannelUseCopies();
}

// The bearing counterpart of EditAcSensors, using the same dialog with only the bearing filled in.
// Channel 0 supplies the starting values.
void Screen::EditChannelSettings() {
  const auto& dialog = GetSettingsDialogs().acPoint;
  Instrument& instrument = GetInstrument();
  Bearing* first = instrument.GetChannelBearing(0);
  if (first == nullptr) return;
  if (!dialog) return NotAvailable(L"AC channel");
  MultiValueStates states;
  instrument.MarkDifferentBearings(states);
  Bearing edited = *first;
  AcPointEdit edit{g_TextsMenuSensors.AllBearings, -1, nullptr, &edited, nullptr, &states};
  {
    StatusBarCaption caption(edit.caption);
    if (!dialog(edit) || !states.AnyChanged()) return;
  }
  instrument.ApplyBearingToAll(edited, states);
  if (ChannelSettings::IsRecentCandidate(edited)) instrument.AddRecentBearing(edited.entry);
  // Passes false, so the bearings are stored without a hardware board being needed; a replayed
  // record still prevents it.
  RecordCheckAndSave(false, [] {
    SaveBearings(GetSettingsStore());
    SaveRecentBearings(GetSettingsStore());
  });
  OnSensorsChanged();
}

// The same steps for the channel options, which are stored with the machine settings.
void Screen::EditChannelOptions() {
  const auto& dialog = GetSettingsDialogs().acPoint;
  Instrument& instrument = GetInstrument();
  ChannelOptions* first = instrument.GetChannelOptions(0);
  if (first == nullptr) return;
  if (!dialog) return NotAvailable(L"AC channel");
  MultiValueStates states;
  instrument.MarkDifferentChannelOptions(states);
  ChannelOptions edited = *first;
  AcPointEdit edit{g_TextsMenuSensors.AllIso, -1, nullptr, nullptr, &edited, &states};
  {
    StatusBarCaption caption(edit.caption);
    if (!dialog(edit) || !states.AnyChanged()) return;
  }
  instrument.ApplyChannelOptionsToAll(edited, states);
  RecordCheckAndSave(false, [] { SaveMachineSettings(GetSettingsStore()); });
  OnSensorsChanged();
}

// Edits one DC sensor on a copy. The null states passed to the dialog mean a single sensor, where
// EditDcSensors passes the marks of all.
void Screen::EditDcSensor(unsigned channel) {
  const auto& dialog = GetSettingsDialogs().dcSensor;
  Instrument& instrument = GetInstrument();
  const int n = static_cast<int>(channel);
  if (n >= instrument.GetDcChannelCount()) return;
  DcSensor* sensor = instrument.GetDcSensor(n);
  if (sensor == nullptr) return;
  if (!dialog) return NotAvailable(L"DC");
  DcSensor edited = *sensor;
  const CString name = FormatDcChannelByIndex(n);
  {
    StatusBarCaption caption(name);
    if (!dialog(edited, nullptr, name)) return;
  }
  // Taken before SetDcSensor, since sensor points to the value that call replaces.
  const bool changed = !(edited == *sensor);
  instrument.SetDcSensor(n, &edited);
  if (!changed) return;
  RecordCheckAndSave(false, [] { SaveDcSensors(GetSettingsStore()); });
  OnSensorsChanged();
}

// Follows EditAcSensors with the DC dialog, but without saving the channel use around the change
// and without sending the channel set.
void Screen::EditDcSensors() {
  const auto& dialog = GetSettingsDialogs().dcSensor;
  Instrument& instrument = GetInstrument();
  DcSensor* first = instrument.GetFirstDcSensor();
  if (first == nullptr) return;
  if (!dialog) return NotAvailable(L"DC");
  MultiValueStates states;
  instrument.MarkDifferentDcSensors(states);
  DcSensor edited = *first;
  {
    StatusBarCaption caption(g_TextsMenuSensors.AllDc);
    if (!dialog(edited, &states, g_TextsMenuSensors.AllDc) || !states.AnyChanged()) return;
  }
  instrument.ApplyDcSensorToAll(edited, states);
  // Passes true, so these values are stored only if a hardware board is found; the change to the
  // instrument stays either way.
  RecordCheckAndSave(true, [] { SaveDcSensors(GetSettingsStore()); });
  OnSensorsChanged();
}

void Screen::EditTachoSensor(unsigned board) {
  const auto& dialog = GetSettingsDialogs().tachoSensor;
  Instrument& instrument = GetInstrument();
  const int b = static_cast<int>(board);
  if (b >= instrument.GetTachoCount()) return;
  TachoSensor* sensor = instrument.GetTachoSensor(b);
  if (sensor == nullptr) return;
  if (!dialog) return NotAvailable(L"tacho");
  TachoSensor edited = *sensor;
  // Named as in the menu: by its board when there are several, otherwise by the plain text for the
  // external tacho.
  const CString name = instrument.GetTachoCount() > 1 ? FormatBoardName(b) : g_TextsMenuSensors.TachoExternal;
  {
    StatusBarCaption caption(name);
    if (!dialog(edited, nullptr, name)) return;
  }
  // As with the DC sensor, the comparison has to come before the setter.
  const bool changed = !(edited == *sensor);
  instrument.SetTachoSensor(b, &edited);
  if (!changed) return;
  RecordCheckAndSave(false, [] { SaveTachoSensors(GetSettingsStore()); });
  OnSensorsChanged();
}

// The tacho form of the all-sensors edit: the first sensor supplies the values shown, and nothing
// is applied unless the user changed a field.
void Screen::EditTachoSensors() {
  const auto& dialog = GetSettingsDialogs().tachoSensor;
  Instrument& instrument = GetInstrument();
  TachoSensor* first = instrument.GetFirstTachoSensor();
  if (first == nullptr) return;
  if (!dialog) return NotAvailable(L"tacho");
  MultiValueStates states;
  instrument.MarkDifferentTachoSensors(states);
  TachoSensor edited = *first;
  {
    StatusBarCaption caption(g_TextsMenuSensors.AllTachoExternal);
    if (!dialog(edited, &states, g_TextsMenuSensors.AllTachoExternal) || !states.AnyChanged()) return;
  }
  instrument.ApplyTachoSensorToAll(edited, states);
  RecordCheckAndSave(true, [] { SaveTachoSensors(GetSettingsStore()); });
  OnSensorsChanged();
}

// Shows the value of board 0 and writes the entered one to all boards, so boards that differed
// before are brought into line. It is stored directly, without RecordCheckAndSave.
void Screen::EditSettlingProlongation() {
  Instrument& instrument = GetInstrument();
  const MeasPlaceSetup* setup = instrument.GetMeasSettings(0);
  if (setup == nullptr) return;
  CString title;
  title.Format(L"%s [%s]", g_TextsMenuSensors.SettlingProlongation, g_TextsCommon.SecondShortcut);
  CString preset;
  preset.Format(L"%u", setup->settlingProlongation);
  CTextEditDlg edit(title, preset, 9, CString(), false);
  // The result 1 is the dialog's OK; any other result leaves the setting alone.
  if (edit.DoModal() != 1) return;
  // An entry without a leading digit, an empty one included, counts as 0.
  instrument.SetBoardsMeasValue(LeadingNumber(edit.GetText()));
  SaveMeasSettings(GetSettingsStore());
}
