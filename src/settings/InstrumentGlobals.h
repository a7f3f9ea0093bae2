#pragma once
// The record of the program's global options. One instance exists (GetInstrumentGlobals);
// the settings store fills it from the settings file at start-up and writes it back, the
// settings dialogs edit copies of it, and the rest of the program reads its members
// directly, so a changed option takes effect at the next call that reads it.
//
// The record has no lock: it is changed on the user-interface thread while nothing
// measures and read by every thread.

#include <cstdint>

#include "platform/base/CString.h"

struct InstrumentGlobals {
  // [globals] "small num visible": small values of the status and graph texts with an
  // engineering exponent.
  bool smallNumVisible = false;
  // [globals] "units type": 1 imperial, any other value metric.
  std::int32_t unitsType = 0;
  // [globals] "date format": 1 year/month/day, 2 month/day/year with the 12-hour clock,
  // any other value day.month.year.
  std::int32_t dateFormat = 0;
  // [globals] "speed unit", "frequency unit": unit table ids of the configured speed and
  // frequency units (13 is Hz); the unit cache reads them once the readers are installed.
  std::int32_t speedUnit = 13;
  std::int32_t frequencyUnit = 13;
  // [globals] "phase range": 1 shows phases from 0 to 360 degrees, else from -180 to 180.
  std::int32_t phaseRange = 0;
  // [globals] "modul offset": boards counted before the first one of this instrument in
  // channel numbers and board letters. Read as the byte the settings key holds.
  std::int32_t moduleOffset = 0;
  // [globals] "precision graph", "precision status", "precision params": significant
  // digits of displayed values, of status and graph texts, of setting values.
  std::int32_t precisionGraph = 3;
  std::int32_t precisionStatus = 3;
  std::int32_t precisionParams = 3;
  // [globals] "virtual use window": 0 when the program runs as the instrument's own
  // interface.
  bool virtualUseWindow = true;
  // [MULTIPLEXER] "dc and tacho multiplexed": the DC inputs go through the boards'
  // multiplexer, so DC channels count every board.
  bool dcAndTachoMultiplexed = false;
  // [INSTRUMENT] "dc input in mA": DC inputs measure current.
  bool dcInputInMa = false;
  // [SPEC SETTINGS] "detect": the detection of amplitudes whose own detection code is 0
  // (1 zero-to-peak, 2 peak-to-peak, 3 RMS).
  std::int32_t specDetect = 3;
  // [globals] "facelift": the interface style, 0 and 1 the classic look with buttons
  // around the page, 2 and above the new look. The stored value -1 (never set) is read
  // as 2.
  std::int32_t interfaceStyle = 2;
  // [globals] "use right buttons": the new look keeps a column of keys on the right.
  bool useRightButtons = false;
  // [globals] "color scheme": 0 and 1 the built-in graph colour schemes, 2 or more the
  // file "color scheme name" + ".col" of the colours folder.
  std::int32_t colorScheme = 0;
  CString colorSchemeName;
  // The record preview strip is shown under the pages (0 or 1).
  std::int32_t recPreview = 0;
  // [globals] "virtual use standard bmp": the desktop edition shows the instrument's own
  // main picture instead of its desktop picture.
  bool virtualUseStandardBmp = false;
  // The launcher's icon grid: top margin, icon width and height, horizontal and
  // vertical gaps in pixels. The skin's "ICON" keys override them.
  std::int32_t iconTop = 10;
  std::int32_t iconWidth = 140;
  std::int32_t iconHeight = 130;
  std::int32_t iconSpaceX = 10;
  std::int32_t iconSpaceY = 10;

  bool IsInstrumentMode() const { return !virtualUseWindow; }
  bool IsPhase0To360() const { return phaseRange == 1; }
  // The angle in degrees put into the configured phase range: from 0 to 360 adds 360 to
  // a negative angle, from -180 to 180 takes 360 from an angle above 180. One turn only.
  double NormalizePhase(double degrees) const;
};

// The one global record, built with the defaults above at its first use.
InstrumentGlobals& GetInstrumentGlobals();

// Lets the unit cache read the configured speed and frequency units from the global
// record (done once at start-up).
void InstallConfiguredUnitReaders();

// The option "dc input in mA" of the global record.
bool IsDcInputInMa();
