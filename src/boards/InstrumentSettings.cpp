/*
 * Moves the instrument's configuration between the live Instrument object returned by
 * GetInstrument() and the named sections of a SettingsStore. RegisterInstrumentSettings hands the
 * store a load and a save callback for each group of settings; the store is passed back into them
 * when they run. Loaders mostly use the value already in memory as the fallback for a missing key,
 * so the optional reset to built-in values has to come before the reading. Savers write their keys
 * first and finish with CommitSection. Loaders and savers share no key table, so a key or section
 * name has to be changed on both sides together.
 */
#include "boards/InstrumentSettings.h"

#include <cstring>

#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "boards/Wav24Reader.h"
#include "core/io/ConfigValueText.h"
#include "core/log/Logger.h"
#include "core/text/TextConversion.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "settings/SettingsStore.h"

namespace {

// These names serve both for registration and for building the section names below, so the two
// cannot drift apart.
const wchar_t kMeasSettings[] = L"meas settings";
const wchar_t kRecentBearing[] = L"BEARING RECENTLY USED";
const wchar_t kPhaseShifts[] = L"PHASE SHIFT FREQUENCIES";

// "%s%d": sensor1, meas settings2.
CString Numbered(const wchar_t* name, int number) {
  CString section;
  // An empty name is allowed and yields the bare number: Numbered(L"", 3) is "3", which is how the
  // phase shift keys are formed.
  section.Format(L"%s%d", name, number);
  return section;
}

// The first board has no number and the rest count from 2: board 0 gives "meas settings", board 1
// gives "meas settings2".
CString MeasSettingsSection(int board) {
  return board == 0 ? CString(kMeasSettings) : Numbered(kMeasSettings, board + 1);
}

// Unlike Numbered, this puts a space before the number, and the callers count from 1: "BEARING
// RECENTLY USED 1".
CString RecentBearingSection(std::size_t number) {
  CString section;
  section.Format(L"%s %d", kRecentBearing, static_cast<int>(number));
  return section;
}

// Paired by index with the pointers from BearingEntry::Doubles(), so both must keep the same order
// and Doubles() may not return more than eight. Reordering one side alone would store values under
// the wrong keys.
const wchar_t* const kEntryDoubles[8] = {L"Nb", L"Bd", L"Pd", L"Ca", L"FTF", L"BSF", L"BPFO", L"BPFI"};

// Doubles() gives pointers into the entry, so the values are written in place. Each current value
// is its own fallback, and a missing key therefore leaves that number as the caller prepared it.
void ReadEntryDoubles(const SettingsStore& store, const CString& section, BearingEntry& entry) {
  const auto doubles = entry.Doubles();
  for (std::size_t i = 0; i < doubles.size(); ++i)
    *doubles[i] = store.GetDouble(section, kEntryDoubles[i], *doubles[i]);
}

void WriteEntryDoubles(SettingsStore& store, const CString& section, const BearingEntry& entry) {
  const auto doubles = entry.Doubles();
  for (std::size_t i = 0; i < doubles.size(); ++i) store.WriteDouble(section, kEntryDoubles[i], *doubles[i]);
}

// A name may fill all kSensorNameSize bytes with no terminating zero. strnlen stops at that bound,
// so the result is a properly terminated copy in either case.
std::string NameOf(const char* field) { return std::string(field, strnlen(field, kSensorNameSize)); }

// "speed source": a leading number is a kind's code (a DC source takes its channel from
// "speed source dc channel"), other text is the JSON object; text that is neither
// leaves the source as it is.
void ReadSpeedSource(const SettingsStore& store, const CString& section, MeasPlaceSetup& setup) {
  CString text = store.GetString(section, L"speed source", L"");
  text.Trim();
  // No stored text means no change, so after a reset the source stays empty and otherwise the
  // current one is kept.
  if (text.IsEmpty()) return;
  std::int32_t code = 0;
  if (ParseConfigValue(text.str(), code)) {
    // The channel has to be read before the assignment below replaces the old object. It becomes
    // the fallback for "speed source dc channel": with an old DC source on channel 3 and no such
    // key, the new one stays on 3. If the old source is empty or of another kind, the cast gives
    // null and the fallback is 0.
    std::uint32_t previousDc = 0;
    if (const auto* dc = dynamic_cast<const m7100::SpeedSourceDcParam*>(setup.speedSource.get()))
      previousDc = dc->channel;
    // The number selects the kind only. The cast that follows finds out whether a DC source came
    // out of it, the one kind here with an extra key.
    setup.speedSource = m7100::SpeedSourceParam::Create(static_cast<std::uint32_t>(code));
    if (auto* dc = dynamic_cast<m7100::SpeedSourceDcParam*>(setup.speedSource.get()))
      dc->channel = store.GetUInt(section, L"speed source dc channel", previousDc);
    return;
  }
  if (!DeserializeSpeedSourceParam(TextToUtf8(text).GetString(), setup.speedSource))
    MainLog.WriteLog(0, L"Settings: [%s] \"speed source\" is neither a kind nor JSON, kept as it was", section);
}

// The measurement settings of a setup back to the built-in ones; its sensors and
// bearings, loaded from their own sections, stay.
void ResetMeasPart(MeasPlaceSetup& setup) {
  // A freshly constructed setup supplies the defaults, so they are defined in one place. Fields
  // are copied one by one because assigning the whole object would also wipe the sensors and
  // bearings. A new measurement field needs its own line here to take part in a reset.
  const MeasPlaceSetup builtIn;
  setup.options = builtIn.options;
  setup.settlingProlongation = builtIn.settlingProlongation;
  setup.speedSource.reset();
  setup.saveStreamSpeed = builtIn.saveStreamSpeed;
  setup.routeTriggerMode = builtIn.routeTriggerMode;
  setup.mpxInterval = builtIn.mpxInterval;
  setup.mpxTriggerTimeout = builtIn.mpxTriggerTimeout;
}

}  // namespace

// Channels count from 0 and sections from 1, so channel 0 is read from "sensor1". The pointer from
// GetAcSensorConfig is used unchecked, so the channel must be one the instrument has. Without
// reset the present sensor values go into LoadSensorSection as they are.
void LoadAcSensor(SettingsStore& store, int channel, bool reset) {
  AcSensor& sensor = *GetInstrument().GetAcSensorConfig(channel);
  if (reset) sensor = AcSensor();
  store.LoadSensorSection(Numbered(L"sensor", channel + 1), sensor);
}

void LoadAcSensors(SettingsStore& store, bool reset) {
  for (int c = 0; c < GetInstrument().GetAcChannelCount(); ++c) LoadAcSensor(store, c, reset);
}

void SaveAcSensor(SettingsStore& store, int channel) {
  const AcSensor& sensor = *GetInstrument().GetAcSensorConfig(channel);
  store.SaveSensorSection(Numbered(L"sensor", channel + 1), sensor);
  store.CommitSection();
}

// Writes the sections directly instead of calling SaveAcSensor, so that CommitSection runs once
// after the last channel and not once per channel.
void SaveAcSensors(SettingsStore& store) {
  Instrument& instrument = GetInstrument();
  for (int c = 0; c < instrument.GetAcChannelCount(); ++c)
    store.SaveSensorSection(Numbered(L"sensor", c + 1), *instrument.GetAcSensorConfig(c));
  store.CommitSection();
}

void LoadMachineSettings(SettingsStore& store) {
  Instrument& instrument = GetInstrument();
  // The fallbacks come from a default ChannelOptions and not from the current options. A missing
  // key thus returns to the built-in value on every load, which is why this loader needs no reset
  // flag.
  const ChannelOptions builtIn;
  for (int c = 0; c < instrument.GetAcChannelCount(); ++c) {
    const CString section = Numbered(L"MACHINE SETTINGS", c + 1);
    ChannelOptions& options = *instrument.GetChannelOptions(c);
    options.group = static_cast<std::uint8_t>(store.GetIndex(section, L"group", builtIn.group, 5));
    options.foundation = static_cast<std::uint8_t>(store.GetIndex(section, L"foundation", builtIn.foundation, 2));
  }
}

void SaveMachineSettings(SettingsStore& store) {
  Instrument& instrument = GetInstrument();
  for (int c = 0; c < instrument.GetAcChannelCount(); ++c) {
    const CString section = Numbered(L"MACHINE SETTINGS", c + 1);
    const ChannelOptions& options = *instrument.GetChannelOptions(c);
    store.WriteInt(section, L"group", options.group);
    store.WriteInt(section, L"foundation", options.foundation);
  }
  store.CommitSection();
}

void LoadBearings(SettingsStore& store, bool reset) {
  Instrument& instrument = GetInstrument();
  for (int c = 0; c < instrument.GetAcChannelCount(); ++c) {
    const CString section = Numbered(L"BEARING", c + 1);
    Bearing& bearing = *instrument.GetChannelBearing(c);
    if (reset) bearing = Bearing();
    // The kind falls back to Bearing::kDefault even without a reset, while the other fields below
    // fall back to their current values.
    bearing.kind = static_cast<std::uint8_t>(store.GetIndex(section, L"source", Bearing::kDefault, 3));
    bearing.entry.identifier = store.GetInt(section, L"ident", bearing.entry.identifier);
    bearing.entry.name = BearingEntry::FitName(store.GetString(section, L"type", bearing.entry.name));
    // The flag is held as a number, so it is compared with 0 for the store and brought back to
    // exactly 0 or 1. SaveBearings writes the same two values.
    bearing.outerRingRotates = store.GetBool(section, L"rot out", bearing.outerRingRotates != 0) ? 1 : 0;
    bearing.entry.flags = store.GetInt(section, L"flags", bearing.entry.flags);
    ReadEntryDoubles(store, section, bearing.entry);
  }
}

void SaveBearings(SettingsStore& store) {
  Instrument& instrument = GetInstrument();
  for (int c = 0; c < instrument.GetAcChannelCount(); ++c) {
    const CString section = Numbered(L"BEARING", c + 1);
    const Bearing& bearing = *instrument.GetChannelBearing(c);
    store.WriteInt(section, L"source", bearing.kind);
    store.WriteInt(section, L"ident", bearing.entry.identifier);
    store.WriteString(section, L"type", bearing.entry.name);
    store.WriteInt(section, L"rot out", bearing.outerRingRotates ? 1 : 0);
    store.WriteInt(section, L"flags", bearing.entry.flags);
    WriteEntryDoubles(store, section, bearing.entry);
  }
  store.CommitSection();
}

void LoadDcSensor(SettingsStore& store, int channel, bool reset) {
  DcSensor& sensor = *GetInstrument().GetDcSensorConfig(channel);
  if (reset) sensor = DcSensor();
  const CString section = Numbered(L"sensorDC", channel + 1);
  sensor.sensitivity = store.GetFloat(section, L"DCSensitivity", sensor.sensitivity);
  sensor.offset = store.GetFloat(section, L"DCOffset", sensor.offset);
  sensor.position = store.GetFloat(section, L"angle", sensor.position);
  // GetUtf8 writes into sensor.name, so the fallback must not point at that same buffer. The copy
  // also guarantees a terminating zero, which the field itself may lack.
  const std::string name = NameOf(sensor.name);
  store.GetUtf8(section, L"name", sensor.name, kSensorNameSize, name.c_str());
  store.LoadUnit(section, L"", sensor.unit);
}

void LoadDcSensors(SettingsStore& store, bool reset) {
  for (int c = 0; c < GetInstrument().GetDcChannelCount(); ++c) LoadDcSensor(store, c, reset);
}

namespace {

// Writes without committing. SaveDcSensor commits after one channel and SaveDcSensors once after
// all of them, both through this function, so the keys are listed in one place.
void WriteDcSensor(SettingsStore& store, int channel) {
  const DcSensor& sensor = *GetInstrument().GetDcSensorConfig(channel);
  const CString section = Numbered(L"sensorDC", channel + 1);
  store.WriteFloat(section, L"DCSensitivity", sensor.sensitivity);
  store.WriteFloat(section, L"DCOffset", sensor.offset);
  store.SaveUnit(section, L"", sensor.unit);
  store.WriteFloat(section, L"angle", sensor.position);
  store.WriteUtf8(section, L"name", NameOf(sensor.name).c_str());
}

// Follows the same split as WriteDcSensor: the caller has to commit. The keys must match those
// read by LoadTachoSensor.
void WriteTachoSensor(SettingsStore& store, int input) {
  const TachoSensor& tacho = *GetInstrument().GetTachoSensorConfig(input);
  const CString section = Numbered(L"tacho sensor", input + 1);
  store.WriteFloat(section, L"trig_th", tacho.triggerLevel);
  store.WriteInt(section, L"trig_edge", tacho.triggerEdge);
  store.WriteDouble(section, L"pulses per rotation", tacho.pulsesPerRotation);
  store.WriteDouble(section, L"min speed [hz]", tacho.minSpeed);
}

}  // namespace

void SaveDcSensor(SettingsStore& store, int channel) {
  WriteDcSensor(store, channel);
  store.CommitSection();
}

void SaveDcSensors(SettingsStore& store) {
  for (int c = 0; c < GetInstrument().GetDcChannelCount(); ++c) WriteDcSensor(store, c);
  store.CommitSection();
}

void LoadTachoSensor(SettingsStore& store, int input, bool reset) {
  TachoSensor& tacho = *GetInstrument().GetTachoSensorConfig(input);
  if (reset) tacho = TachoSensor();
  // Inputs count from 0 and sections from 1: input 0 is "tacho sensor1".
  const CString section = Numbered(L"tacho sensor", input + 1);
  tacho.triggerLevel = store.GetFloat(section, L"trig_th", tacho.triggerLevel);
  tacho.triggerEdge = store.GetIndex(section, L"trig_edge", tacho.triggerEdge, 2);
  tacho.pulsesPerRotation = store.GetDouble(section, L"pulses per rotation", tacho.pulsesPerRotation);
  tacho.minSpeed = store.GetDouble(section, L"min speed [hz]", tacho.minSpeed);
}

void LoadTachoSensors(SettingsStore& store, bool reset) {
  for (int i = 0; i < GetInstrument().GetTachoCount(); ++i) LoadTachoSensor(store, i, reset);
}

void SaveTachoSensor(SettingsStore& store, int input) {
  WriteTachoSensor(store, input);
  store.CommitSection();
}

void SaveTachoSensors(SettingsStore& store) {
  for (int i = 0; i < GetInstrument().GetTachoCount(); ++i) WriteTachoSensor(store, i);
  store.CommitSection();
}

// Works per board, not per channel. Each key falls back to the value in the setup, so with reset
// the fallbacks are the built-in values and without it the current ones.
void LoadMeasSettings(SettingsStore& store, bool reset) {
  Instrument& instrument = GetInstrument();
  for (int b = 0; b < instrument.GetBoardCount(); ++b) {
    MeasPlaceSetup& setup = *instrument.FindMeasSettings(b);
    // Must precede the reads: run afterwards, it would discard what was just loaded. It also
    // empties the speed source, so ReadSpeedSource then starts without a previous DC channel.
    if (reset) ResetMeasPart(setup);
    const CString s = MeasSettingsSection(b);
    MeasPlaceOptions& o = setup.options;
    o.trigger = store.GetUInt(s, L"trig", o.trigger);
    o.triggerMode = store.GetUInt(s, L"TrigMode", o.triggerMode);
    o.preTrigger = store.GetInt(s, L"pretrig", o.preTrigger);
    // The key spellings, "treshold" included, are what SaveMeasSettings writes. Changing one on
    // this side alone would make stored values unreachable and load the fallback instead.
    o.thresholdLevel = store.GetFloat(s, L"treshold_level", o.thresholdLevel);
    o.thresholdChannel = static_cast<std::uint8_t>(store.GetInt(s, L"treshold_chanel", o.thresholdChannel));
    o.useAmplitudeTacho = store.GetBool(s, L"use ampl tacho", o.useAmplitudeTacho != 0) ? 1 : 0;
    o.amplitudeTachoHysteresis = store.GetFloat(s, L"ampl tacho hysteresis", o.amplitudeTachoHysteresis);
    o.runUpMode = store.GetUInt(s, L"RunupMode", o.runUpMode);
    o.runUpSpeed = store.GetFloat(s, L"RunupSpeed", o.runUpSpeed);
    o.runUpTime = store.GetFloat(s, L"RunupTime", o.runUpTime);
    o.runUpMinSpeed = store.GetFloat(s, L"runup min speed [Hz]", o.runUpMinSpeed);
    o.runUpMaxSpeed = store.GetFloat(s, L"runup max speed [Hz]", o.runUpMaxSpeed);
    o.negativeAveraging = store.GetBool(s, L"neg averaging", o.negativeAveraging != 0) ? 1 : 0;
    setup.settlingProlongation = store.GetUInt(s, L"settling prolongation", setup.settlingProlongation);
    ReadSpeedSource(store, s, setup);
    setup.saveStreamSpeed = store.GetBool(s, L"save stream speed", setup.saveStreamSpeed != 0) ? 1 : 0;
    setup.routeTriggerMode =
        static_cast<std::uint8_t>(store.GetIndex(s, L"route trig mode", setup.routeTriggerMode, 3));
    setup.mpxInterval = store.GetUInt(s, L"mpx interval [seconds]", setup.mpxInterval);
    setup.mpxTriggerTimeout = store.GetUInt(s, L"mpx wait trig timeout [seconds]", setup.mpxTriggerTimeout);
  }
}

void SaveMeasSettings(SettingsStore& store) {
  Instrument& instrument = GetInstrument();
  for (int b = 0; b < instrument.GetBoardCount(); ++b) {
    const MeasPlaceSetup& setup = *instrument.FindMeasSettings(b);
    const CString s = MeasSettingsSection(b);
    const MeasPlaceOptions& o = setup.options;
    store.WriteUInt(s, L"trig", o.trigger);
    store.WriteUInt(s, L"TrigMode", o.triggerMode);
    store.WriteInt(s, L"pretrig", o.preTrigger);
    store.WriteFloat(s, L"treshold_level", o.thresholdLevel);
    store.WriteInt(s, L"treshold_chanel", o.thresholdChannel);
    store.WriteBool(s, L"use ampl tacho", o.useAmplitudeTacho != 0);
    store.WriteFloat(s, L"ampl tacho hysteresis", o.amplitudeTachoHysteresis);
    store.WriteUInt(s, L"RunupMode", o.runUpMode);
    store.WriteFloat(s, L"RunupSpeed", o.runUpSpeed);
    store.WriteFloat(s, L"RunupTime", o.runUpTime);
    store.WriteFloat(s, L"runup min speed [Hz]", o.runUpMinSpeed);
    store.WriteFloat(s, L"runup max speed [Hz]", o.runUpMaxSpeed);
    store.WriteBool(s, L"neg averaging", o.negativeAveraging != 0);
    store.WriteUInt(s, L"settling prolongation", setup.settlingProlongation);
    // Through the configuration like every other key, so that no later save undoes it.
    if (setup.speedSource)
      store.WriteUtf8(s, L"speed source", SerializeSpeedSourceParam(setup.speedSource.get()).c_str());
    store.WriteBool(s, L"save stream speed", setup.saveStreamSpeed != 0);
    store.WriteInt(s, L"route trig mode", setup.routeTriggerMode);
    store.WriteUInt(s, L"mpx interval [seconds]", setup.mpxInterval);
    store.WriteUInt(s, L"mpx wait trig timeout [seconds]", setup.mpxTriggerTimeout);
  }
  store.CommitSection();
}

void LoadRecentBearings(SettingsStore& store) {
  // Returning before the clear keeps the list in memory intact when the store has no file of its
  // own open.
  if (!store.IsOwnFileOpen()) return;
  Instrument& instrument = GetInstrument();
  instrument.recentBearings.clear();
  for (std::size_t n = 1; n <= Instrument::kMaxRecentBearings; ++n) {
    const CString section = RecentBearingSection(n);
    BearingEntry entry;
    entry.name = BearingEntry::FitName(store.GetString(section, L"type", L""));
    // An empty type marks an unused slot. The loop goes on instead of stopping, so a gap at 2 does
    // not hide an entry stored at 3.
    if (entry.name.IsEmpty()) continue;
    entry.identifier = store.GetInt(section, L"ident", 0);
    entry.flags = store.GetInt(section, L"flags", 0);
    // The entry is new in each pass, so a missing number keeps the BearingEntry default and
    // nothing carries over from the previous slot.
    ReadEntryDoubles(store, section, entry);
    instrument.AddRecentBearing(entry);
  }
}

void SaveRecentBearings(SettingsStore& store) {
  if (!store.IsOwnFileOpen()) return;
  const std::vector<BearingEntry>& list = GetInstrument().recentBearings;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const CString section = RecentBearingSection(i + 1);
    store.WriteString(section, L"type", list[i].name);
    store.WriteInt(section, L"ident", list[i].identifier);
    store.WriteInt(section, L"flags", list[i].flags);
    WriteEntryDoubles(store, section, list[i]);
  }
  // Slots beyond the current list are removed, or a shortened list would bring old bearings back
  // on the next load. With three entries, sections 4 up to kMaxRecentBearings go.
  for (std::size_t n = list.size() + 1; n <= Instrument::kMaxRecentBearings; ++n)
    store.RemoveSection(RecentBearingSection(n));
  store.CommitSection();
}

void LoadPhaseShiftFrequencies(SettingsStore& store) {
  if (!store.IsOwnFileOpen()) return;
  Instrument& instrument = GetInstrument();
  instrument.phaseShiftFrequencies.clear();
  for (std::size_t n = 1; n <= Instrument::kMaxPhaseShiftFrequencies; ++n) {
    // Keys are the bare numbers "1", "2" and so on. Zero is the fallback and so means "no entry":
    // a missing key and a stored 0 are both skipped.
    const double frequency = store.GetDouble(kPhaseShifts, Numbered(L"", static_cast<int>(n)), 0.0);
    if (frequency != 0.0) instrument.AddPhaseShiftFrequency(frequency);
  }
}

void SavePhaseShiftFrequencies(SettingsStore& store) {
  if (!store.IsOwnFileOpen()) return;
  const std::vector<double>& list = GetInstrument().phaseShiftFrequencies;
  // The section is replaced whole, but only when it differs: a rewrite would move it to
  // the end of the file and write the file for nothing.
  bool same = true;
  // Checks every possible key and not just those of the list, so leftovers of a longer old list
  // count as a difference. For a list of two, keys 1 and 2 must hold the expected text and key 3
  // onward must be absent.
  for (std::size_t n = 1; n <= Instrument::kMaxPhaseShiftFrequencies; ++n) {
    // The newline text stands for a missing key: GetString returns it as the fallback, and it is
    // the expected value past the end of the list. Present values are compared as text, so
    // FormatConfigValue has to format a number as WriteDouble stores it, or unchanged lists would
    // be rewritten.
    const CString expected = n <= list.size() ? FormatConfigValue(list[n - 1]) : CString(L"\n");
    same = same && store.GetString(kPhaseShifts, Numbered(L"", static_cast<int>(n)), L"\n") == expected;
  }
  if (same) return;
  // Removing the section first drops the surplus keys of a longer old list, which the writes below
  // would not touch.
  store.RemoveSection(kPhaseShifts);
  for (std::size_t i = 0; i < list.size(); ++i)
    store.WriteDouble(kPhaseShifts, Numbered(L"", static_cast<int>(i + 1)), list[i]);
  store.CommitSection();
}

void RegisterInstrumentSettings(SettingsStore& store) {
  // The lambda holds the store by reference but is used only during this call. The stored
  // callbacks do not capture it; they receive the store as an argument.
  auto add = [&store](SettingsOrder order, const wchar_t* name, std::function<void(SettingsStore&, bool)> load,
                      std::function<void(SettingsStore&)> save) {
    store.RegisterSection({order, name, {}, std::move(load), std::move(save)});
  };
  add(SettingsOrder::AcSensors, L"sensor", LoadAcSensors, SaveAcSensors);
  // The loader takes no reset flag, so a small lambda drops it to fit the common callback
  // signature. The recent bearings and the phase shifts are wrapped the same way.
  add(SettingsOrder::MachineSettings, L"MACHINE SETTINGS", [](SettingsStore& s, bool) { LoadMachineSettings(s); },
      SaveMachineSettings);
  add(SettingsOrder::Bearings, L"BEARING", LoadBearings, SaveBearings);
  add(SettingsOrder::DcSensors, L"sensorDC", LoadDcSensors, SaveDcSensors);
  add(SettingsOrder::TachoSensors, L"tacho sensor", LoadTachoSensors, SaveTachoSensors);
  add(SettingsOrder::MeasSettings, kMeasSettings, LoadMeasSettings, SaveMeasSettings);
  add(SettingsOrder::RecentBearings, kRecentBearing, [](SettingsStore& s, bool) { LoadRecentBearings(s); },
      SaveRecentBearings);
  add(SettingsOrder::PhaseShiftFrequencies, kPhaseShifts, [](SettingsStore& s, bool) { LoadPhaseShiftFrequencies(s); },
      SavePhaseShiftFrequencies);
}

// Records for each board where its signal comes from. Sections count from 0 here, unlike the
// sensor sections: the first is "SIGNAL SOURCE 0". It is not among the callbacks registered above.
void SaveSignalSources(SettingsStore& store) {
  Instrument& instrument = GetInstrument();
  for (std::size_t g = 0; g < instrument.boards.size(); ++g) {
    const BoardConfig& b = instrument.boards[g];
    CString section;
    section.Format(L"SIGNAL SOURCE %d", static_cast<int>(g));
    // The configured name is the starting value and is replaced only when a more exact one is at
    // hand: the record's name if a record is set, or the open reader's file name. The reader is
    // consulted for board 0 alone, so a WAV source on board 1 keeps its sourceName.
    CString name = b.sourceName;
    if (b.sourceKind == kSourceRecord && b.record) name = CString(b.record->name.c_str());
    if (b.sourceKind == kSourceWav && g == 0 && instrument.GetWavReader() != nullptr) {
      name = CString(instrument.GetWavReader()->GetFileName().c_str());
    }
    store.WriteInt(section, L"type", b.sourceKind);
    store.WriteString(section, L"name", name);
    store.WriteInt(section, L"id", b.sourceParam);
  }
  // One commit after the loop covers the sections of all boards.
  store.CommitSection();
}
