// The sections of this layer's records other than the global options, and the store's
// registration of its own sections.
#include "analysis/McaParams.h"
#include "core/log/Logger.h"
#include "settings/SettingsKeyTable.h"
#include "settings/InstrumentGlobals.h"
#include "settings/RunupGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/SpecSettings.h"

namespace {

// Moves the smaller settings sections between the file and the shared objects that hold them in
// memory. RegisterOwnSections binds Load and Save methods into section records, which also carry
// an order and a name. A load typically offers the value in memory as the fallback, so a missing
// key leaves the field alone; where a reset is supported, it comes first and changes that
// fallback. The registered saves write the fields back and end with CommitSection. Battery levels
// and layout style are not registered here and are called directly, with the caller's own
// variables.
const wchar_t kInstrument[] = L"INSTRUMENT";
const wchar_t kLog[] = L"LOG";
const wchar_t kMultiplexer[] = L"MULTIPLEXER";
const wchar_t kSpec[] = L"SPEC SETTINGS";
const wchar_t kRunup[] = L"RUNUP GLOBALS";
const wchar_t kShortcuts[] = L"SHORTCUTS";
const wchar_t kBattery[] = L"BATTERY LEVELS";
// Also used by the source mode and the layout style, whose keys share [globals] with the global
// options.
const wchar_t kGlobals[] = L"globals";
const wchar_t kSpeedCheck[] = L"SPEED CHECK";
const wchar_t kBalancer[] = L"BALANCER";

// The section goes through the configuration's current-section writers, which write a
// flag as "1"/"0".
const SettingsKey<McaParams> kSpeedCheckKeys[] = {
    {L"use", &McaParams::use, 0, false, nullptr, true},
    {L"channel", &McaParams::channel},
    {L"expected speed hz", &McaParams::expectedSpeedHz},
    {L"tolerance percent", &McaParams::tolerancePercent},
    {L"resolution hz", &McaParams::resolutionHz},
};

// Makes the key name of a numbered entry: 1 gives "1". The cast matches the %d format, which
// expects an int and not a size_t.
CString Number(std::size_t n) {
  CString key;
  key.Format(L"%d", static_cast<int>(n));
  return key;
}

}  // namespace

// The stored functions keep copies of the method pointers, because the parameters they come from
// are gone once this method returns. They act on the store passed to them and do not hold on to
// this one.
void SettingsStore::RegisterOwnSections() {
  using Load = void (SettingsStore::*)(bool);
  using Read = void (SettingsStore::*)();
  using Write = void (SettingsStore::*)();
  // Readers that take the reset themselves: [globals] starts from a fresh record's values
  // key by key, so that its two groups never undo each other.
  const auto withReset = [this](SettingsOrder order, const wchar_t* name, Load load, Write save) {
    // The reset flag is passed through, so the Load method itself decides what a reset covers and
    // must apply it before reading.
    RegisterSection({order, name, {}, [load](SettingsStore& s, bool reset) { (s.*load)(reset); },
                     [save](SettingsStore& s) { (s.*save)(); }});
  };
  // [INSTRUMENT], [LOG], [MULTIPLEXER] and "record" always start from the current values.
  const auto current = [this](SettingsOrder order, const wchar_t* name, Read load, Write save) {
    // The flag is accepted to fit the common signature and then dropped. A reset therefore does
    // not touch these sections, and their Load methods take no argument.
    RegisterSection({order, name, {}, [load](SettingsStore& s, bool) { (s.*load)(); },
                     [save](SettingsStore& s) { (s.*save)(); }});
  };
  // The name given here is a label of the registration, not a section of the file: these options
  // are stored in [globals] and [SPEC EVALUATION]. The same goes for "source mode" below, which is
  // the key "record" in [globals].
  withReset(SettingsOrder::SystemOptions, L"system options", &SettingsStore::LoadSystemOptions,
            &SettingsStore::SaveSystemOptions);
  withReset(SettingsOrder::Globals, kGlobals, &SettingsStore::LoadGlobals, &SettingsStore::SaveGlobals);
  current(SettingsOrder::Instrument, kInstrument, &SettingsStore::LoadInstrument, &SettingsStore::SaveInstrument);
  current(SettingsOrder::Log, kLog, &SettingsStore::LoadLogLevel, &SettingsStore::SaveLog);
  current(SettingsOrder::SourceMode, L"source mode", &SettingsStore::LoadSourceMode, &SettingsStore::SaveSourceMode);
  withReset(SettingsOrder::SpecSettings, kSpec, &SettingsStore::LoadSpecSettings, &SettingsStore::SaveSpecSettings);
  withReset(SettingsOrder::RunupGlobals, kRunup, &SettingsStore::LoadRunupGlobals, &SettingsStore::SaveRunupGlobals);
  withReset(SettingsOrder::Balancer, kBalancer, &SettingsStore::LoadBalancer, &SettingsStore::SaveBalancer);
  current(SettingsOrder::Multiplexer, kMultiplexer, &SettingsStore::LoadMultiplexer, &SettingsStore::SaveMultiplexer);
  withReset(SettingsOrder::SpeedCheck, kSpeedCheck, &SettingsStore::LoadSpeedCheck, &SettingsStore::SaveSpeedCheck);
  withReset(SettingsOrder::Shortcuts, kShortcuts, &SettingsStore::LoadShortcuts, &SettingsStore::SaveShortcuts);
}

// Each field is its own fallback, so a file without this section changes nothing.
void SettingsStore::LoadInstrument() {
  InstrumentGlobals& g = GetInstrumentGlobals();
  g.dcInputInMa = GetBool(kInstrument, L"dc input in mA", g.dcInputInMa);
  g.dcInputResistor = GetDouble(kInstrument, L"dc input resistor[ohm]", g.dcInputResistor);
}

void SettingsStore::SaveInstrument() {
  const InstrumentGlobals& g = GetInstrumentGlobals();
  WriteBool(kInstrument, L"dc input in mA", g.dcInputInMa);
  WriteDouble(kInstrument, L"dc input resistor[ohm]", g.dcInputResistor);
  CommitSection();
}

void SettingsStore::LoadLogLevel() {
  // The level lives in the logger and not in LogSwitches, so it is read from there as the fallback
  // and set straight back. The new level is in force before the switches below are read.
  MainLog.SetLevel(GetInt(kLog, L"loglevel", MainLog.GetLevel()));
  LogSwitches& l = GetLogSwitches();
  l.useSendingLogs = GetBool(kLog, L"use sending logs", l.useSendingLogs);
  l.logDataHeads = GetBool(kLog, L"log data heads", l.logDataHeads);
  l.logData = GetBool(kLog, L"log data", l.logData);
  l.logOpcSaves = GetBool(kLog, L"log opc saves", l.logOpcSaves);
  l.logDensity = GetBool(kLog, L"log density", l.logDensity);
  l.logLoops = GetBool(kLog, L"log loops", l.logLoops);
}

// Writes the switches that LoadLogLevel reads, except for the density one. That key is still
// honoured when someone has put it in the file.
void SettingsStore::SaveLog() {
  const LogSwitches& l = GetLogSwitches();
  WriteInt(kLog, L"loglevel", MainLog.GetLevel());
  WriteBool(kLog, L"use sending logs", l.useSendingLogs);
  WriteBool(kLog, L"log data heads", l.logDataHeads);
  WriteBool(kLog, L"log data", l.logData);
  WriteBool(kLog, L"log opc saves", l.logOpcSaves);
  // "log density" is switched by hand only.
  WriteBool(kLog, L"log loops", l.logLoops);
  CommitSection();
}

void SettingsStore::LoadBalancer(bool reset) {
  BalancerSettings& b = GetInstrumentGlobals().balancerSettings;
  // Resets in place through Init and hands it the present owner, so the link to the owner is given
  // again along with the defaults.
  if (reset) b.Init(b.owner);
  // The trailing space in the prefix is part of the key: LoadUnit adds "UnitId" and gets
  // "amplitude UnitId". SaveBalancer has to use the same prefixes, or the units would not be found
  // again.
  LoadUnit(kBalancer, L"amplitude ", b.amplitudeUnit);
  LoadUnit(kBalancer, L"speed ", b.speedUnit);
  LoadUnit(kBalancer, L"mass ", b.massUnit);
  LoadUnit(kBalancer, L"rotor mass ", b.rotorMassUnit);
  LoadUnit(kBalancer, L"radius ", b.radiusUnit);
  LoadUnit(kBalancer, L"unbalance ", b.unbalanceUnit);
}

void SettingsStore::SaveBalancer() {
  const BalancerSettings& b = GetInstrumentGlobals().balancerSettings;
  SaveUnit(kBalancer, L"amplitude ", b.amplitudeUnit);
  // Goes one way: LoadBalancer does not read this key, so a load takes the mode from memory or,
  // after a reset, from Init.
  WriteUInt(kBalancer, L"amplitude detect type", static_cast<std::uint32_t>(b.amplitudeMode));
  SaveUnit(kBalancer, L"speed ", b.speedUnit);
  SaveUnit(kBalancer, L"mass ", b.massUnit);
  SaveUnit(kBalancer, L"rotor mass ", b.rotorMassUnit);
  SaveUnit(kBalancer, L"radius ", b.radiusUnit);
  SaveUnit(kBalancer, L"unbalance ", b.unbalanceUnit);
  CommitSection();
}

// The port and baud rate are taken as plain numbers with no range check here, so code that uses
// them has to cope with whatever the file holds.
void SettingsStore::LoadMultiplexer() {
  InstrumentGlobals& g = GetInstrumentGlobals();
  g.multiplexerPort = GetInt(kMultiplexer, L"port", g.multiplexerPort);
  g.multiplexerBaud = GetInt(kMultiplexer, L"baud", g.multiplexerBaud);
  g.multiplexerSetIcp = GetBool(kMultiplexer, L"set icp", g.multiplexerSetIcp);
  g.dcAndTachoMultiplexed = GetBool(kMultiplexer, L"dc and tacho multiplexed", g.dcAndTachoMultiplexed);
}

void SettingsStore::SaveMultiplexer() {
  const InstrumentGlobals& g = GetInstrumentGlobals();
  WriteInt(kMultiplexer, L"port", g.multiplexerPort);
  WriteInt(kMultiplexer, L"baud", g.multiplexerBaud);
  WriteBool(kMultiplexer, L"set icp", g.multiplexerSetIcp);
  WriteBool(kMultiplexer, L"dc and tacho multiplexed", g.dcAndTachoMultiplexed);
  CommitSection();
}

void SettingsStore::LoadSpecSettings(bool reset) {
  SpecSettings& s = GetSpecSettings();
  // Assigns into the one shared instance, so references that other code got from GetSpecSettings
  // stay valid and see the new values.
  if (reset) s = SpecSettings();
  // The last argument is the number of codes: 4 for detect, which covers 0 to 3, then 3 for the
  // metrics and 2 for the graph lines. It has to grow when a code is added.
  s.detect = GetIndex(kSpec, L"detect", s.detect, 4);
  // This setting answers for amplitudes whose own detection code is 0, so 0 here would refer back
  // to itself. It becomes 3, which is RMS and also the default.
  if (s.detect == 0) s.detect = 3;
  s.metricX = GetIndex(kSpec, L"metric x", s.metricX, 3);
  s.metricY = GetIndex(kSpec, L"metric y", s.metricY, 3);
  s.usePeakList = GetBool(kSpec, L"use peak list", s.usePeakList);
  s.graphLines = GetIndex(kSpec, L"graph lines", s.graphLines, 2);
}

void SettingsStore::SaveSpecSettings() {
  const SpecSettings& s = GetSpecSettings();
  WriteInt(kSpec, L"detect", s.detect);
  WriteInt(kSpec, L"metric x", s.metricX);
  WriteInt(kSpec, L"metric y", s.metricY);
  WriteBool(kSpec, L"use peak list", s.usePeakList);
  WriteInt(kSpec, L"graph lines", s.graphLines);
  CommitSection();
}

void SettingsStore::LoadRunupGlobals(bool reset) {
  RunupGlobals& r = GetRunupGlobals();
  // Runs before the reads so that keys missing from the file end up at the reset values and not at
  // those of the previous load.
  if (reset) r.Reset();
  r.sizeLimit = GetInt(kRunup, L"max memory size", r.sizeLimit);
  // Three time units and two trend axes are known here. The sizes, length and reading limits
  // around them are read as plain integers without such a bound.
  r.timeUnit = GetIndex(kRunup, L"time unit", r.timeUnit, 3);
  r.duration = GetInt(kRunup, L"length", r.duration);
  r.trendAxis = GetIndex(kRunup, L"trend axe", r.trendAxis, 2);
  r.onlineTrendMinutes = GetInt(kRunup, L"online trend minutes", r.onlineTrendMinutes);
  r.readingLimit = GetInt(kRunup, L"max readings", r.readingLimit);
}

void SettingsStore::SaveRunupGlobals() {
  const RunupGlobals& r = GetRunupGlobals();
  WriteInt(kRunup, L"max memory size", r.sizeLimit);
  WriteInt(kRunup, L"time unit", r.timeUnit);
  WriteInt(kRunup, L"length", r.duration);
  WriteInt(kRunup, L"trend axe", r.trendAxis);
  WriteInt(kRunup, L"online trend minutes", r.onlineTrendMinutes);
  WriteInt(kRunup, L"max readings", r.readingLimit);
  CommitSection();
}

void SettingsStore::LoadShortcuts(bool reset) {
  std::vector<std::uint32_t>& list = GetInstrumentGlobals().shortcuts;
  // Restores the length of the list as well as its codes, which matters because the loop below
  // reads as many keys as the list has entries.
  if (reset) list = InstrumentGlobals::DefaultShortcuts();
  // Keys count from 1 while the list counts from 0, so list[0] is stored under "1". The list never
  // grows here: with 10 entries, a key "11" in the file is ignored, and an empty list reads
  // nothing. An entry without a key keeps its code.
  for (std::size_t i = 0; i < list.size(); ++i)
    list[i] = GetShortcut(kShortcuts, Number(i + 1), Tools::ShortcutCode{list[i]}).code;
}

void SettingsStore::SaveShortcuts() {
  const std::vector<std::uint32_t>& list = GetInstrumentGlobals().shortcuts;
  // Writes one key per entry, numbered as in LoadShortcuts. After the list has become shorter,
  // this loop does not touch the higher keys written earlier.
  for (std::size_t i = 0; i < list.size(); ++i) WriteUInt(kShortcuts, Number(i + 1), list[i]);
  CommitSection();
}

void SettingsStore::LoadSourceMode() {
  InstrumentGlobals& g = GetInstrumentGlobals();
  // Unlike its neighbours, this falls back to the fixed text "live" and not to the value in
  // memory, so a file without the key always gives live mode.
  g.sourceModeText = GetString(kGlobals, L"record", L"live");
}

void SettingsStore::SaveSourceMode() {
  // The reader is optional. Without one the name is empty, which the choice below treats the same
  // as nothing being replayed.
  const CString replayed = sourceNameReader_ ? sourceNameReader_() : CString();
  InstrumentGlobals& g = GetInstrumentGlobals();
  // The record in memory is updated too, so it agrees with what goes into the file. An empty name
  // is stored as "live", the text LoadSourceMode uses for a missing key.
  g.sourceModeText = replayed.IsEmpty() ? CString(L"live") : replayed;
  WriteString(kGlobals, L"record", g.sourceModeText);
  CommitSection();
}

// Both arguments are input and output: the caller fills them with its defaults, which are kept
// where the file has no value. Writing both back puts the keys into the settings even on a first
// run, where they can be found and edited. This method does not commit them itself.
void SettingsStore::LoadBatteryLevels(CString& critical, CString& shutdown) {
  critical = GetString(kBattery, L"critical", critical);
  shutdown = GetString(kBattery, L"shutdown", shutdown);
  WriteString(kBattery, L"critical", critical);
  WriteString(kBattery, L"shutdown", shutdown);
}

void SettingsStore::SaveLayoutStyle(std::int32_t facelift, bool useRightButtons) {
  // With no settings file open there is nowhere to store the style, so the call does nothing.
  if (openFile_.IsEmpty()) return;
  WriteInt(kGlobals, L"facelift", facelift);
  WriteString(kGlobals, L"use right buttons", useRightButtons ? L"1" : L"0");
}

void SettingsStore::LoadLayoutStyle(std::int32_t& facelift, bool& useRightButtons) {
  const int stored = GetInt(kGlobals, L"facelift", -1);
  // -1 marks a missing key, and then the caller's value stays. It follows that -1 cannot be used
  // as a style of its own: stored as such, it would be read as missing.
  if (stored != -1) facelift = stored;
  useRightButtons = GetBool(kGlobals, L"use right buttons", useRightButtons);
}

// The one instance is created on the first call and lives until the program ends, so the reference
// may be kept. Changes to it are not guarded against other threads here.
McaParams& GetSpeedCheckParams() {
  static McaParams params;
  return params;
}

void SettingsStore::LoadSpeedCheck(bool reset) {
  McaParams& params = GetSpeedCheckParams();
  // Assigns into the shared instance instead of replacing it, so references already handed out
  // stay valid.
  if (reset) params = McaParams();
  ReadSettingsKeys(*this, kSpeedCheck, kSpeedCheckKeys, params);
}

void SettingsStore::SaveSpeedCheck() {
  // Uses the same table as the load, so a row added to kSpeedCheckKeys is both read and written
  // without a change here.
  WriteSettingsKeys(*this, kSpeedCheck, kSpeedCheckKeys, GetSpeedCheckParams());
  CommitSection();
}
