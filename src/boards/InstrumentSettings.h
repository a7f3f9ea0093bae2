#pragma once
// The instrument's sections of the settings file: the sensors of every AC and DC
// channel, the tacho inputs, machine classes and bearings, the measurement settings of
// every board, the recently used bearings and the phase-shift frequencies. Registered
// with the settings store at start-up; the settings dialogs call the single readers and
// writers, whose writers end with the store's CommitSection.
//
// With reset the sensor, tacho, bearing and measurement-settings readers start from the
// built-in records, else from the current ones; the machine class always starts from
// the built-in pair; the recent bearings and the phase-shift frequencies are rebuilt
// from the own settings file only, and written only into it.

class SettingsStore;

void LoadAcSensor(SettingsStore& store, int channel, bool reset);
void LoadAcSensors(SettingsStore& store, bool reset);
void SaveAcSensor(SettingsStore& store, int channel);
void SaveAcSensors(SettingsStore& store);
void LoadMachineSettings(SettingsStore& store);
void SaveMachineSettings(SettingsStore& store);
void LoadBearings(SettingsStore& store, bool reset);
void SaveBearings(SettingsStore& store);
void LoadDcSensor(SettingsStore& store, int channel, bool reset);
void LoadDcSensors(SettingsStore& store, bool reset);
void SaveDcSensor(SettingsStore& store, int channel);
void SaveDcSensors(SettingsStore& store);
void LoadTachoSensor(SettingsStore& store, int input, bool reset);
void LoadTachoSensors(SettingsStore& store, bool reset);
void SaveTachoSensor(SettingsStore& store, int input);
void SaveTachoSensors(SettingsStore& store);
void LoadMeasSettings(SettingsStore& store, bool reset);
void SaveMeasSettings(SettingsStore& store);
// The signal source of every board entry, "SIGNAL SOURCE <n>": "type" (the source kind),
// "name" (the demonstration file, generator, WAV file or recording) and "id" (the sound
// card's device), as the instrument's source loader reads them.
void SaveSignalSources(SettingsStore& store);
void LoadRecentBearings(SettingsStore& store);
// Writes one section per entry and removes the numbered sections above them.
void SaveRecentBearings(SettingsStore& store);
void LoadPhaseShiftFrequencies(SettingsStore& store);
void SavePhaseShiftFrequencies(SettingsStore& store);

// Adds the handlers of these sections to the store, and the name of a replayed record
// for "record".
void RegisterInstrumentSettings(SettingsStore& store);
