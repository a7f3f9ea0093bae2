/*
 * Moves sensor entries between the stored list and the sensor being edited. The name row's menu is
 * built from the list; a chosen or typed name then copies the listed values into the AC or DC
 * sensor, while saving goes the other way through the common Sensor record. Entries are found by
 * name, and the user is asked before a typed name or a save replaces differing values. Changes are
 * made to the list in memory first, then the list is written to the sensors folder.
 */
#include "dialogs/SensorListOps.h"

#include <cstring>
#include <string_view>

#include "boards/Instrument.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "core/fs/AppPaths.h"
#include "core/fs/UtilsError.h"
#include "core/text/TextConversion.h"
#include "datamodel/sensors/SensorsList.h"
#include "dialogs/ParamChoices.h"
#include "platform/base/WinFile.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/SensorTexts.h"

namespace {
CString SensorsFolder() { return CString(AppPaths::Get().GetSensorsPath().c_str()); }

// "Save" and "Delete" follow the case of the catalogue's "user".
CString EntryText(const CString& text) {
  const CString& user = g_TextsMeasDlg.USER;
  CString lower = user;
  lower.MakeLower();
  // A catalogue text "user" equals its own lower-case form and turns "Save" into "save"; "User"
  // differs and leaves "Save" as it is.
  if (lower != user) return text;
  CString out = text;
  out.MakeLower();
  return out;
}

CString AlreadyDefinedCaption(const char* name) {
  CString caption;
  caption.Format(g_TextsSensorDlg.SensorAlreadyDefined, Utf8ToText(name));
  return caption;
}

template <class Record>
bool TakeFromList(Record& sensor, const SensorList& list, bool typed, MultiValueStates* states) {
  const auto it = list.find(sensor.name);
  if (it == list.end()) return false;
  // The listed values go over a copy of the sensor, so what AssignFromSensor leaves alone cannot
  // make the two differ.
  Record listed = sensor;
  listed.AssignFromSensor(it->second);
  if (listed == sensor) {
    // The values already are the listed ones; edited for several channels, they still go to all.
    if (states) states->SetAllChanged();
    return false;
  }
  // Only a typed name asks; No returns before the states are marked, so the sensor and the states
  // stay as they were.
  if (typed && ShowYesNoMessage(AlreadyDefinedCaption(sensor.name), g_TextsSensorDlg.LoadParametersQuestion) !=
                   CMsgDlg::kYes) {
    return false;
  }
  if (states) states->SetAllChanged();
  sensor = listed;
  return true;
}

void SaveToList(const Sensor& entry, SensorList& list) {
  if (entry.name[0] == '\0') return;
  const auto it = list.find(entry.name);
  if (it != list.end()) {
    // An identical entry needs neither the question nor a new write.
    if (it->second == entry) return;
    if (ShowYesNoMessage(AlreadyDefinedCaption(entry.name), g_TextsSensorDlg.RewriteParametersQuestion) !=
        CMsgDlg::kYes) {
      return;
    }
  }
  list[entry.name] = entry;
  WriteSensorsListShown(list);
}
}  // namespace

void ReadSensorsListShown(SensorList& list) {
  utils::UtilsError error;
  if (!ReadSensorsList(list, SensorsFolder(), &error)) error.Show();
}

// Turns a UtilsError into a message and false; other exceptions pass on to the caller.
bool WriteSensorsListShown(const SensorList& list) {
  try {
    WriteSensorsList(list, SensorsFolder());
    return true;
  } catch (const utils::UtilsError& error) {
    error.Show();
    return false;
  }
}

void FillSensorNameChoices(const Sensor& current, ModalParamSubmenu& menu, const SensorList& list) {
  char empty[kSensorNameSize] = {};
  AddChoice(menu, g_TextsSensorDlg.PositionUndef, empty, sizeof empty);
  for (const auto& [name, entry] : list) AddChoice(menu, Utf8ToText(entry.name), entry.name, sizeof entry.name);
  AddTypedChoice(menu);
  if (current.name[0] == '\0') return;
  const auto it = list.find(current.name);
  // A name that is not listed gets "Save" alone, a listed one with other values gets both entries,
  // and one listed as it is gets "Delete" alone.
  if (it == list.end() || it->second != current) menu.AddCommandItem(EntryText(L"Save"), kSaveSensorChoiceId);
  if (it != list.end()) menu.AddCommandItem(EntryText(L"Delete"), kDeleteSensorChoiceId);
}

bool TakeAcSensorFromList(AcSensor& sensor, const SensorList& list, bool typed, MultiValueStates* states) {
  return TakeFromList(sensor, list, typed, states);
}

bool TakeDcSensorFromList(DcSensor& sensor, const SensorList& list, bool typed, MultiValueStates* states) {
  return TakeFromList(sensor, list, typed, states);
}

void SaveAcSensorToList(const AcSensor& sensor, SensorList& list) { SaveToList(Sensor::FromAcSensor(sensor), list); }

void SaveDcSensorToList(const DcSensor& sensor, SensorList& list) { SaveToList(Sensor::FromDcSensor(sensor), list); }

void RemoveSensorFromList(const char* name, SensorList& list) {
  // A name that is not listed erases nothing, so the folder is not written.
  if (!name || list.erase(name) == 0) return;
  WriteSensorsListShown(list);
}

CString SensorNameRowText(const char* name, std::uint32_t axis) {
  return name[0] ? FormatSensorAxisName(name, axis) : g_TextsSensorDlg.PositionUndef;
}

bool HasLinearisationFile(const char* name) {
  if (!name || name[0] == '\0') return false;
  const std::string_view text(name);
  // Refused before a path is built from the name; the test for ".." also refuses a name such as
  // "a..b".
  if (text.find('/') != std::string_view::npos || text.find('\\') != std::string_view::npos ||
      text.find("..") != std::string_view::npos) {
    return false;
  }
  const std::wstring path = AppPaths::Get().GetSensorFilePath(name);
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A folder of that name does not count as the file.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void StoreSensorName(char (&name)[kSensorNameSize], const CString& text) {
  // Clears the whole field, so a short name leaves no bytes of a longer one behind it.
  std::memset(name, 0, sizeof name);
  TextToUtf8Buffer(text, name, sizeof name);
}
