// The [globals] and [SPEC EVALUATION] keys of the global options record, one table for
// reading and writing, and the order lists of the two groups.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "datamodel/units/Unit.h"
#include "core/fs/DataVolume.h"
#include "core/io/ConfigValueText.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsKeyTable.h"
#include "settings/SettingsStore.h"

namespace {

using G = InstrumentGlobals;
using GlobalKey = SettingsKey<G>;

// Loads and saves the global options through one table that ties key names to members of
// InstrumentGlobals. Four name lists choose which keys a load or save touches and in which order,
// and FindKey turns a name into its table entry. ReadKeys serves both loads; after it, the Load
// methods correct some of the values and pass others on. The saves write from the same shared
// record, so a value corrected on load is the one stored later. The two groups overlap: some keys
// are loaded with one and saved with the other.
const wchar_t kGlobals[] = L"globals";
// Rows of kKeys that belong to this section carry it as their fifth value. The other rows leave it
// out and rely on kGlobals, which the loads and saves pass along with each row.
const wchar_t kSpecEvaluation[] = L"SPEC EVALUATION";

// A row pairs the stored key text with a pointer to a member, so resetting, reading and writing an
// option go through the same field. Row order does not matter to the file, because the name lists
// set the order. A new option needs its row here and its name in a load list, a save list or both.
// The text is matched exactly, so a changed spelling must change in the lists too, and values
// stored under the old text are no longer found.
const GlobalKey kKeys[] = {
    {L"modul offset", &G::moduleOffset},
    {L"dummy", &G::dummy},
    {L"ask save data", &G::askSaveData},
    {L"always all channels", &G::alwaysAllChannels},
    {L"use flash", &G::useFlash},
    {L"try external flash", &G::tryExternalFlash},
    {L"show cursor", &G::showCursor},
    {L"exit button", &G::exitButton},
    {L"precision graph", &G::precisionGraph},
    {L"precision status", &G::precisionStatus},
    {L"precision params", &G::precisionParams},
    {L"phase stability coef", &G::phaseStabilityCoef},
    {L"minimum static height", &G::minimumStaticHeight},
    {L"minimum dynamic height", &G::minimumDynamicHeight},
    {L"band lines", &G::bandLines},
    {L"band hz", &G::bandHz},
    {L"update path", &G::updatePath},
    {L"obsolete project space", &G::obsoleteProjectSpace},
    {L"obsolete project days", &G::obsoleteProjectDays},
    {L"max update files", &G::maxUpdateFiles},
    {L"export question", &G::exportQuestion},
    {L"minimal meas count down graph", &G::minimalCountDownGraph},
    {L"minimal meas count down global", &G::minimalCountDownGlobal},
    {L"minimal sensor angles difference (sinus)", &G::minimalSensorAngleDifference},
    {L"zero env lines", &G::zeroEnvelopeLines},
    {L"remeasuring", &G::remeasuring},
    {L"virtual use window", &G::virtualUseWindow},
    {L"virtual use standard bmp", &G::virtualUseStandardBmp},
    {L"virtual title", &G::virtualTitle},
    {L"fast multiple channels", &G::fastMultipleChannels},
    {L"enable speed check", &G::enableSpeedCheck},
    {L"enable change speed", &G::enableChangeSpeed},
    {L"txt export", &G::txtExport},
    {L"open", &G::open},
    {L"floating avg", &G::floatingAverage},
    {L"pascal ref", &G::pascalReference},
    {L"screenshot on battery", &G::screenshotOnBattery},
    {L"save icp values", &G::saveIcpValues},
    {L"num hw boards", &G::numHwBoards},
    {L"online disable watchdog", &G::onlineDisableWatchdog},
    {L"peak schema", &G::peakSchema, 0, false, kSpecEvaluation},
    {L"num harms", &G::numHarmonics, 0, false, kSpecEvaluation},
    {L"speed detection tolerance [%]", &G::speedDetectionTolerance, 0, false, kSpecEvaluation},
    {L"unbal min speed to iso coef", &G::unbalanceMinSpeedToIso, 0, false, kSpecEvaluation},
    {L"unbal max harm to speed coef", &G::unbalanceMaxHarmToSpeed, 0, false, kSpecEvaluation},
    {L"misal min speedharm to iso coef", &G::misalignMinSpeedHarmToIso, 0, false, kSpecEvaluation},
    {L"misal paralel min speed2 to speed coef", &G::misalignParallelMinSpeed2ToSpeed, 0, false, kSpecEvaluation},
    {L"bear median mask half size [Hz]", &G::bearingMedianMaskHalfHz, 0, false, kSpecEvaluation},
    {L"minimal coherence", &G::minimalCoherence},
    {L"route graph visibility", &G::routeGraphVisibility},
    {L"small num visible", &G::smallNumVisible},
    {L"route save", &G::routeSave},
    {L"route forward", &G::routeForward},
    {L"check route settings", &G::checkRouteSettings},
    {L"check off route settings", &G::checkOffRouteSettings},
    {L"units type", &G::unitsType},
    {L"stop if icp error", &G::stopIfIcpError},
    {L"cascade spectra", &G::cascadeSpectra},
    {L"date format", &G::dateFormat},
    {L"dc hibernate timeout [min]", &G::dcHibernateMinutes},
    {L"language", &G::language},
    {L"frequency unit", &G::frequencyUnit},
    {L"speed unit", &G::speedUnit},
    {L"utility freq", &G::utilityFrequency},
    {L"phase range", &G::phaseRange, 2},
    {L"show cursor values", &G::showCursorValues},
    {L"align graphs", &G::alignGraphs},
    {L"graph grid", &G::graphGrid},
    {L"color scheme", &G::colorScheme, 3},
    {L"color scheme name", &G::colorSchemeName},
    {L"button text color", &G::buttonTextColor, 0, true},
    {L"cursor type", &G::cursorType, 2},
    {L"rec play speed", &G::recPlaySpeed, 2},
    {L"rec play start", &G::recPlayStart, 4},
    {L"wav encoding", &G::wavEncoding, 2},
    {L"angles counting", &G::anglesCounting},
    {L"enable touchscreen", &G::enableTouchscreen},
    {L"ext usb def setup", &G::extUsbDefaultSetup},
    {L"lock code", &G::lockCode},
    {L"csv extension", &G::csvExtension},
    {L"csv trend files", &G::csvTrendFiles},
    {L"csv in view unit", &G::csvInViewUnit},
    {L"dB refs", &G::dbRefs},
    {L"backlight", &G::keypadBacklight},
    {L"octave unit", &G::octaveUnit},
};

// A null entry in a writer's list stands for the window layout.
const wchar_t* const kLoadSystem[] = {
    L"modul offset", L"dummy", L"ask save data", L"always all channels", L"use flash", L"try external flash",
    L"show cursor", L"exit button", L"precision graph", L"precision status", L"precision params",
    L"phase stability coef", L"minimum static height", L"minimum dynamic height", L"band lines", L"band hz",
    L"update path", L"obsolete project space", L"obsolete project days", L"max update files", L"export question",
    L"minimal meas count down graph", L"minimal meas count down global",
    L"minimal sensor angles difference (sinus)", L"zero env lines", L"remeasuring", L"virtual use window",
    L"virtual use standard bmp", L"virtual title", L"fast multiple channels", L"enable speed check",
    L"enable change speed", L"txt export", L"open", L"floating avg", L"pascal ref", L"screenshot on battery",
    L"save icp values", L"num hw boards", L"online disable watchdog", L"peak schema", L"num harms", L"speed detection tolerance [%]",
    L"unbal min speed to iso coef", L"unbal max harm to speed coef", L"misal min speedharm to iso coef",
    L"misal paralel min speed2 to speed coef", L"bear median mask half size [Hz]"};
// This list is not a mirror of kLoadSystem. "update path", "save icp values", "num hw boards" and
// "online disable watchdog" are loaded but not written here, so a change to them in memory does
// not reach the file through this save. The three csv keys are written here but read by
// LoadGlobals. The null entry puts the window layout between "screenshot on battery" and "peak
// schema".
const wchar_t* const kSaveSystem[] = {
    L"modul offset", L"dummy", L"ask save data", L"always all channels", L"use flash", L"try external flash",
    L"show cursor", L"exit button", L"precision graph", L"precision status", L"precision params",
    L"phase stability coef", L"minimum static height", L"minimum dynamic height", L"band lines", L"band hz",
    L"obsolete project space", L"obsolete project days", L"max update files", L"export question",
    L"minimal meas count down graph", L"minimal meas count down global",
    L"minimal sensor angles difference (sinus)", L"zero env lines", L"remeasuring", L"virtual use window",
    L"virtual use standard bmp", L"virtual title", L"fast multiple channels", L"enable speed check",
    L"enable change speed", L"txt export", L"open", L"floating avg", L"pascal ref", L"csv extension",
    L"csv trend files", L"csv in view unit", L"screenshot on battery", nullptr, L"peak schema", L"num harms",
    L"speed detection tolerance [%]", L"unbal min speed to iso coef", L"unbal max harm to speed coef",
    L"misal min speedharm to iso coef", L"misal paralel min speed2 to speed coef",
    L"bear median mask half size [Hz]"};
// Includes the three csv keys that the system options save writes, so a change made to them comes
// back through this group and not through LoadSystemOptions.
const wchar_t* const kLoadGlobals[] = {
    L"minimal coherence", L"route graph visibility", L"small num visible", L"route save", L"route forward",
    L"check route settings", L"check off route settings", L"units type", L"stop if icp error",
    L"cascade spectra", L"date format", L"dc hibernate timeout [min]", L"language", L"frequency unit",
    L"speed unit", L"utility freq", L"phase range", L"show cursor values", L"align graphs", L"graph grid",
    L"color scheme", L"color scheme name", L"button text color", L"cursor type", L"rec play speed",
    L"rec play start", L"wav encoding", L"angles counting", L"enable touchscreen", L"ext usb def setup", L"lock code",
    L"csv extension", L"csv trend files", L"csv in view unit", L"dB refs", L"backlight", L"octave unit"};
// "lock code" and "octave unit" are loaded by this group but appear in neither save list. The csv
// keys are left to kSaveSystem. "language" also comes before the hibernate timeout here, the
// reverse of the load order, which does no harm because keys are found by name.
const wchar_t* const kSaveGlobals[] = {
    L"minimal coherence", L"route graph visibility", L"small num visible", L"route save", L"route forward",
    L"check route settings", L"check off route settings", L"units type", L"stop if icp error",
    L"cascade spectra", L"date format", L"language", L"dc hibernate timeout [min]", L"frequency unit",
    L"speed unit", L"utility freq", L"phase range", L"show cursor values", L"align graphs", L"graph grid",
    L"color scheme", L"color scheme name", L"button text color", L"cursor type", L"rec play speed",
    L"rec play start", L"wav encoding", L"angles counting", L"enable touchscreen", L"ext usb def setup",
    L"dB refs", L"backlight"};

// Searches the table from the top and compares the whole text, case included, so "dB refs" does
// not match "db refs". The key must not be null and must have a row, since the result is
// dereferenced without a test for the end. With two rows of the same name, the first would win.
const GlobalKey& FindKey(const wchar_t* key) {
  const auto it = std::find_if(std::begin(kKeys), std::end(kKeys),
                               [key](const GlobalKey& k) { return std::wcscmp(k.key, key) == 0; });
  return *it;  // every list names keys of the table (checked by the tests)
}

// N is deduced from the array, so the loop covers a list of any length without a separate count.
// The lists given here must hold no null entry, because names go straight to FindKey; only the
// system save handles null.
template <std::size_t N>
void ReadKeys(const SettingsStore& store, const wchar_t* const (&keys)[N], bool reset) {
  G& g = GetInstrumentGlobals();
  // A newly constructed record supplies the reset values, so defaults are kept in one place, the
  // record's own initialisation.
  const G defaults;
  for (const wchar_t* key : keys) {
    const GlobalKey& k = FindKey(key);
    // Resets just the member behind this key. Assigning a whole new record would also wipe what
    // other sections keep in it, such as the shortcuts, the balancer units and the multiplexer
    // port. The reset must come before the read, or it would overwrite the value just taken from
    // the file.
    if (reset) std::visit([&](auto member) { g.*member = defaults.*member; }, k.field);
    ReadSettingsKey(store, kGlobals, k, g);
  }
}

// A unit code must name a frequency unit of the table.
std::int32_t FrequencyUnitOr13(std::int32_t id) {
  constexpr std::int32_t kHz = 13;
  // Tested before the cast below, because a negative code would turn into a huge unsigned one: -1
  // becomes 4294967295.
  if (id < 0) return kHz;
  // The unit is built without a prefix just to ask for its quantity. A code of some other quantity
  // gives 13, so callers always get either their own code back or 13.
  return m7100::Unit(static_cast<std::uint32_t>(id), m7100::kNoPrefix).GetQuantity() == m7100::QuantityFrequency
             ? id
             : kHz;
}

}  // namespace

// The corrections work on the shared record after ReadKeys has filled it, so they also catch
// values that were already there and not only those from the file.
void SettingsStore::LoadSystemOptions(bool reset) {
  ReadKeys(*this, kLoadSystem, reset);
  G& g = GetInstrumentGlobals();
  // The volume clearing needs a sane threshold: never a volume kept full, never one
  // cleared while mostly free, never projects only a few days old.
  g.obsoleteProjectSpace = std::clamp<std::uint32_t>(g.obsoleteProjectSpace, 10, 90);
  // A stored 2 becomes 5 and 30 stays 30; there is no upper limit. The space threshold above is
  // held on both sides: 5 becomes 10, 95 becomes 90 and 40 is kept.
  g.obsoleteProjectDays = std::max<std::uint32_t>(g.obsoleteProjectDays, 5);
  // Hands the flag on once it has been read. Called before ReadKeys, it would pass on the value
  // from the previous load.
  SetTryExternalFlash(g.tryExternalFlash);
}

void SettingsStore::SaveSystemOptions() {
  const G& g = GetInstrumentGlobals();
  for (const wchar_t* key : kSaveSystem) {
    // The null test must come first, since FindKey compares text and cannot take a null name. When
    // no layout writer is set, the null entry is skipped and the remaining keys are still written.
    if (key)
      WriteSettingsKey(*this, kGlobals, FindKey(key), g);
    else if (windowLayoutWriter_)
      windowLayoutWriter_(*this);
  }
  // One commit closes the whole group, after the layout writer and the [SPEC EVALUATION] keys have
  // had their turn.
  CommitSection();
}

void SettingsStore::LoadGlobals(bool reset) {
  ReadKeys(*this, kLoadGlobals, reset);
  G& g = GetInstrumentGlobals();
  auto& references = m7100::UserDbReferenceMap();
  // The map is shared and outlives this call. Without the clearing, a reference that is no longer
  // in the text would survive a second load.
  references.clear();
  // The map is built from the text in dbRefs, so this has to follow ReadKeys.
  ParseNamedValues(g.dbRefs, references);
  // Only negative counts are replaced: -1 becomes 32, while 0 is kept.
  if (g.cascadeSpectra < 0) g.cascadeSpectra = 32;
  // The frequency and speed units pass the same check, so a speed unit must also be a frequency
  // unit; anything else falls back to 13.
  g.frequencyUnit = FrequencyUnitOr13(g.frequencyUnit);
  g.speedUnit = FrequencyUnitOr13(g.speedUnit);
}

void SettingsStore::SaveGlobals() {
  const G& g = GetInstrumentGlobals();
  // The references are written from the text in dbRefs and not from the map, so code that changes
  // them has to keep that text up to date for the change to be stored.
  for (const wchar_t* key : kSaveGlobals) WriteSettingsKey(*this, kGlobals, FindKey(key), g);
  CommitSection();
}
