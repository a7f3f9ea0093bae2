#pragma once
// The sensor list as the sensor lists use it: the choices of the name row, taking a listed
// sensor after the name changed, saving and removing entries, writing the list with its
// failure shown, the linearisation note of a name and a typed name kept within its field.

#include <cstdint>

#include "controls/lists/ModalParamDlg.h"
#include "datamodel/sensors/SensorList.h"

class MultiValueStates;

// Own ids of the "Save" and "Delete" entries of the name row's choices.
inline constexpr UINT kSaveSensorChoiceId = static_cast<UINT>(-2);
inline constexpr UINT kDeleteSensorChoiceId = static_cast<UINT>(-1);

// The list of the sensors folder; a read failure is shown and leaves the list empty.
void ReadSensorsListShown(SensorList& list);
// Writes the list into the sensors folder; a failure is shown.
bool WriteSensorsListShown(const SensorList& list);

// "undef" (the empty name), every listed sensor by name, "user", then "Save" when the current
// entry is not listed as it is, and "Delete" when its name is listed.
void FillSensorNameChoices(const Sensor& current, ModalParamSubmenu& menu, const SensorList& list);

// After the name changed: when the list holds the name and its values differ, a typed name
// asks "Load its parameters?" first (No keeps the values); then the listed values are taken
// and every row of the states is marked changed (also when the values already are the listed
// ones, so that every channel gets them). False when nothing was taken.
bool TakeAcSensorFromList(AcSensor& sensor, const SensorList& list, bool typed, MultiValueStates* states);
bool TakeDcSensorFromList(DcSensor& sensor, const SensorList& list, bool typed, MultiValueStates* states);
// Adds the entry, or rewrites a listed one that differs after "Rewrite its parameters?"
// answered Yes, and writes the list. Nothing for an empty name.
void SaveAcSensorToList(const AcSensor& sensor, SensorList& list);
void SaveDcSensorToList(const DcSensor& sensor, SensorList& list);
void RemoveSensorFromList(const char* name, SensorList& list);

// The value of the name row: the name with its axis letters ("Shaft triax Y"), "undef" when empty.
CString SensorNameRowText(const char* name, std::uint32_t axis);

// The sensors folder holds a linearisation file of the name. A name that could leave the
// folder ("/", "\\" or "..") never has one.
bool HasLinearisationFile(const char* name);
// The typed text as the UTF-8 name of a sensor, cut at a whole character to fit its field.
void StoreSensorName(char (&name)[kSensorNameSize], const CString& text);
