#pragma once
// How a section of the settings file joins the settings store. The store reads and
// writes the sections in one fixed order (SettingsOrder); a section whose record lives
// in a higher layer (the instrument and its boards, the window layout, the modules)
// registers a handler at start-up, so that the store never needs to know the record.

#include <functional>

#include "platform/base/CString.h"

class SettingsStore;

// The places of the sections in a whole load or save, in the order they are taken.
enum class SettingsOrder {
  SystemOptions,
  Globals,
  Instrument,
  Log,
  AcSensors,
  MachineSettings,
  Bearings,
  DcSensors,
  TachoSensors,
  MeasSettings,
  SourceMode,
  SpecSettings,
  RunupGlobals,
  RecentBearings,
  Kovan,
  Gliss,
  Balancer,
  Multiplexer,
  PhaseShiftFrequencies,
  SpeedCheck,
  WavExport,
  Ultrasound,
  IrCamera,
  Stethoscope,
  Shortcuts,
  Mca,
  LongTermAvg,
};

struct SettingsSectionHandler {
  SettingsOrder order = SettingsOrder::SystemOptions;
  // Names the handler in the log and in a later registration that replaces it.
  CString name;
  // Puts the record back to its built-in values; called before load when a load starts
  // from the defaults. Empty for sections that always start from the current values.
  std::function<void()> defaults;
  // Reads the section from the store's open configuration, each missing key keeping the
  // record's value; reset tells that the load started from the defaults. Empty for a
  // section that is only written.
  std::function<void(SettingsStore&, bool reset)> load;
  // Writes the record into the open configuration (never saves the file). Empty for a
  // section that is only read.
  std::function<void(SettingsStore&)> save;
};
