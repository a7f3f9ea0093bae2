// The settings file as a whole: the fixture with every section, autosave, profiles,
// merges, the rules of the sections of this layer and damaged files.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>

#include "common/FileFaults.h"
#include "core/fs/UtilsError.h"
#include "core/io/ConfigValueText.h"
#include "platform/base/LastError.h"
#include "settings/SettingsStoreFixture.h"
#include "settings/TextCatalogue.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::SettingsStoreTest;
using pm::test::Utf16File;
using pm::test::WriteFileBytes;

const std::string kFixture = PM_TEST_DATA_DIR "/KT9.cfg";

class SettingsFileTest : public SettingsStoreTest {
 protected:
  // The tests work on a copy of the fixture, so their saves leave the test data as it is. Init
  // only opens the file; the settings are read by a later Load.
  void InitFixture() {
    WriteFileBytes(Path(), ReadFileBytes(kFixture));
    store_.Init(WPath(), WPath("Profiles"));
  }
  // The modification time in nanoseconds, or -1 if the file does not exist. Comparing it before
  // and after a save shows a rewrite with identical bytes, which comparing contents would miss.
  // The nanoseconds since 1970 need a 64-bit long.
  long Modified(const std::string& name = "KT9.cfg") const {
    struct stat st;
    return ::stat(Path(name).c_str(), &st) == 0 ? static_cast<long>(st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000L) : -1;
  }
};

// The fixture's text, with every value that the store of this layer writes replaced by
// "x": what the writers must put back exactly.
std::wstring Scrambled(const std::wstring& text) {
  const std::set<std::wstring> ours = {L"globals", L"SPEC EVALUATION", L"INSTRUMENT", L"LOG", L"MULTIPLEXER",
                                       L"SPEC SETTINGS", L"RUNUP GLOBALS", L"SHORTCUTS", L"SPEED CHECK",
                                       L"BALANCER"};
  // Keys that are only read, keys of the window layout (another layer's) and foreign keys.
  const std::set<std::wstring> kept = {L"update path", L"save icp values", L"num hw boards", L"log density",
                                       L"my own key", L"screen x", L"screen y", L"screen width",
                                       L"screen height", L"facelift", L"use right buttons", L"side buttons tops",
                                       L"bottom buttons lefts", L"side buttons height", L"bottom buttons width",
                                       L"bottom buttons height", L"left buttons width", L"right buttons width",
                                       L"keyboard pen width", L"keyboard x", L"keyboard y", L"splited keyboard y",
                                       L"rec preview height"};
  std::wstring out, line, section;
  std::wistringstream in(text);
  while (std::getline(in, line, L'\n')) {
    // getline splits at the line feed, so the carriage return is still at the end of the line. It
    // is taken off here and put back with the line feed below, which also means the result always
    // ends in a line break.
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (!line.empty() && line[0] == L'[') {
      section = line.substr(1, line.size() - 2);
    } else if (ours.count(section)) {
      // Each line of these sections has to be a key with "=". Without one, find gives npos, eq + 1
      // wraps to 0, and the whole line would become "x" and could not be restored by a writer.
      const auto eq = line.find(L'=');
      if (!kept.count(line.substr(0, eq))) line = line.substr(0, eq + 1) + L"x";
    }
    out += line + L"\r\n";
  }
  return out;
}

TEST_F(SettingsFileTest, TheFixtureLoadsEverySectionOfThisLayer) {
  InitFixture();
  store_.Load(true);
  const InstrumentGlobals& g = GetInstrumentGlobals();
  EXPECT_EQ(store_.GetProfileName(), L"Pump hall");
  EXPECT_EQ(g.language, L"DEU");
  EXPECT_EQ(g.cascadeSpectra, 16);
  EXPECT_EQ(g.buttonTextColor, RGB(1, 2, 3));
  EXPECT_EQ(g.csvExtension, L"txt");
  EXPECT_EQ(g.speedUnit, 14);
  EXPECT_EQ(g.colorScheme, 2);
  EXPECT_EQ(g.recPlayStart, 3u);
  EXPECT_EQ(g.updatePath, L"/media/update");
  EXPECT_EQ(g.numHwBoards, 2);
  EXPECT_TRUE(g.saveIcpValues);
  EXPECT_EQ(g.numHarmonics, 12u);
  EXPECT_EQ(g.bearingMedianMaskHalfHz, 400.0);
  EXPECT_EQ(g.minimalCountDownGlobal, 6);
  EXPECT_EQ(g.virtualTitle, L"Panel Mirror");
  EXPECT_EQ(g.sourceModeText, L"live");
  EXPECT_TRUE(g.dcInputInMa);
  EXPECT_EQ(g.dcInputResistor, 120.0);
  EXPECT_EQ(g.multiplexerPort, 3);
  EXPECT_FALSE(g.dcAndTachoMultiplexed);
  // Nine places, one per shortcut key, with 0 where nothing is assigned. The whole list is
  // compared, so a value that slips to a neighbouring place is noticed.
  EXPECT_EQ(g.shortcuts, (std::vector<std::uint32_t>{5, 0, 30, 0, 0, 0, 0, 16, 0}));
  EXPECT_EQ(MainLog.GetLevel(), 2);
  EXPECT_TRUE(GetLogSwitches().logDataHeads);
  EXPECT_TRUE(GetLogSwitches().logDensity);
  EXPECT_EQ(GetSpecSettings().detect, 2);
  EXPECT_TRUE(GetSpecSettings().usePeakList);
  EXPECT_EQ(GetRunupGlobals().readingLimit, 200);
  EXPECT_TRUE(GetSpeedCheckParams().use);
  EXPECT_EQ(GetSpeedCheckParams().expectedSpeedHz, 24.75);
  // The stored duration and time unit are checked through the derived value: 18000000000 ticks of
  // 100 ns are 30 minutes.
  EXPECT_EQ(GetRunupGlobals().GetDuration(), 18000000000ULL);
  EXPECT_EQ(m7100::UserDbReferenceMap(), (std::map<std::wstring, double>{{L"g", 1e-6}, {L"Pa", 2e-5}}));
  const BalancerSettings& b = g.balancerSettings;
  EXPECT_TRUE(b.amplitudeUnit.Is(9, 4));
  EXPECT_TRUE(b.speedUnit.Is(24, 4));
  EXPECT_TRUE(b.massUnit.Is(26, 4));
  EXPECT_TRUE(b.rotorMassUnit.Is(47, 4));
  EXPECT_TRUE(b.radiusUnit.Is(2, 10));
  EXPECT_EQ(b.unbalanceUnit.id, 1u);
  EXPECT_EQ(b.unbalanceUnit.codePage, 1252u);
  // The byte B7 is the middle dot in code page 1252, the one stored with this unit, so the name
  // must come back as that single byte and not as UTF-8.
  EXPECT_EQ(b.unbalanceUnit.UserName(), "oz\xB7in");  // the name in its own code page
}

TEST_F(SettingsFileTest, TheFixtureIsSavedByteForByte) {
  InitFixture();
  const long before = Modified();
  store_.Load(true);
  store_.Save();
  EXPECT_EQ(Bytes(), ReadFileBytes(kFixture));
  EXPECT_EQ(Modified(), before);  // nothing differed, so nothing was written

  // Every value written by the writers, in the file's order, unknown keys kept.
  const std::wstring text = pm::Utf16LEBytesToWide(ReadFileBytes(kFixture).substr(2));
  Write(Scrambled(text), "scrambled.cfg");
  // The file is opened but not loaded, so the settings in memory are still those of the fixture.
  // Save then has to replace each "x" by the right value; a writer that skips a key would leave
  // its "x" behind, and one that changes the order would break the byte comparison.
  ASSERT_TRUE(store_.Open(WPath("scrambled.cfg")));
  store_.Save();
  EXPECT_EQ(Bytes("scrambled.cfg"), ReadFileBytes(kFixture));
}

TEST_F(SettingsFileTest, ResetLoadsGiveTheBuiltInValues) {
  InitWith(L"[SPEC SETTINGS]\r\ndetect=1\r\n");
  // The values are set away from their defaults first, as a fresh record would pass the checks
  // below even if the reset did nothing.
  GetInstrumentGlobals().language = L"FRA";
  GetInstrumentGlobals().cascadeSpectra = 4;
  GetSpecSettings().metricX = 2;
  GetRunupGlobals().readingLimit = 50;
  GetRunupGlobals().sizeLimit = 7;
  store_.Load(true);
  const InstrumentGlobals& g = GetInstrumentGlobals();
  EXPECT_EQ(g.language, L"ENG");
  EXPECT_EQ(g.csvExtension, L"csv");
  EXPECT_EQ(g.buttonTextColor, RGB(255, 255, 255));
  EXPECT_EQ(g.speedUnit, 13);
  EXPECT_EQ(g.frequencyUnit, 13);
  EXPECT_EQ(g.cascadeSpectra, 32);
  EXPECT_EQ(GetSpecSettings().detect, 1);
  EXPECT_EQ(GetSpecSettings().metricX, 0);
  EXPECT_EQ(GetRunupGlobals().sizeLimit, 1000);
  EXPECT_EQ(GetRunupGlobals().readingLimit, 50);  // the reset keeps the reading limit
  EXPECT_EQ(g.shortcuts, InstrumentGlobals::DefaultShortcuts());
}

TEST_F(SettingsFileTest, LoadsWithoutResetKeepWhatTheFileLacks) {
  InitWith(L"[globals]\r\nlanguage=CZE\r\n");
  // Each field differs from its default, so the load without reset is seen to keep the values and
  // the load with reset to change them, although the file has no such section at all.
  GetSpecSettings() = SpecSettings{1, 2, 1, true, 1};
  GetInstrumentGlobals().cascadeSpectra = 8;
  store_.Load(false);
  EXPECT_EQ(GetInstrumentGlobals().language, L"CZE");
  EXPECT_EQ(GetInstrumentGlobals().cascadeSpectra, 8);
  EXPECT_EQ(GetSpecSettings().detect, 1);
  EXPECT_EQ(GetSpecSettings().metricY, 1);
  EXPECT_TRUE(GetSpecSettings().usePeakList);
  store_.Load(true);
  EXPECT_EQ(GetSpecSettings().detect, 3);
  EXPECT_EQ(GetSpecSettings().metricX, 0);
  EXPECT_EQ(GetSpecSettings().metricY, 0);
  EXPECT_FALSE(GetSpecSettings().usePeakList);
  EXPECT_EQ(GetSpecSettings().graphLines, 0);
}

TEST_F(SettingsFileTest, RulesAppliedWhileLoading) {
  // The checks are lambdas without captures, so they convert to plain function pointers; they look
  // at the shared settings records that the load has just filled.
  const struct {
    const wchar_t* text;
    void (*check)();
  } cases[] = {
      {L"[globals]\r\ncascade spectra=-5\r\n", [] { EXPECT_EQ(GetInstrumentGlobals().cascadeSpectra, 32); }},
      // 3 is a velocity unit (mm/s), not a frequency.
      {L"[globals]\r\nfrequency unit=3\r\nspeed unit=14\r\n",
       [] {
         // Each unit is judged by itself: the refused frequency unit falls back to 13 while the
         // speed unit 14 from the same file is kept.
         EXPECT_EQ(GetInstrumentGlobals().frequencyUnit, 13);
         EXPECT_EQ(GetInstrumentGlobals().speedUnit, 14);
       }},
      {L"[globals]\r\nfrequency unit=999\r\nspeed unit=-2\r\n",
       [] {
         EXPECT_EQ(GetInstrumentGlobals().frequencyUnit, 13);
         EXPECT_EQ(GetInstrumentGlobals().speedUnit, 13);
       }},
      {L"[globals]\r\ncolor scheme=3\r\nphase range=1\r\n",
       [] {
         EXPECT_EQ(GetInstrumentGlobals().colorScheme, 0);
         EXPECT_EQ(GetInstrumentGlobals().phaseRange, 1);
       }},
      {L"[globals]\r\ndB refs=g:1e-6;Pa:2e-5\r\n",
       [] {
         EXPECT_EQ(m7100::UserDbReferenceMap(), (std::map<std::wstring, double>{{L"g", 1e-6}, {L"Pa", 2e-5}}));
       }},
      {L"[globals]\r\noctave unit=1\r\n", [] { EXPECT_EQ(GetInstrumentGlobals().octaveUnit, 1); }},
      {L"[globals]\r\n", [] { EXPECT_EQ(GetInstrumentGlobals().octaveUnit, 0); }},
      {L"[SPEC SETTINGS]\r\ndetect=0\r\n", [] { EXPECT_EQ(GetSpecSettings().detect, 3); }},
      {L"[SPEC SETTINGS]\r\ndetect=4\r\nmetric x=3\r\n",
       [] {
         EXPECT_EQ(GetSpecSettings().detect, 3);
         EXPECT_EQ(GetSpecSettings().metricX, 0);
       }},
      {L"[SHORTCUTS]\r\n1=5\r\n2=99\r\n", [] {
         // File keys count from 1, so "1" is the first place of the list and takes the 5. The
         // value 99 is refused and the second place ends at 30; the places that the file does not
         // name hold the built-in assignment.
         EXPECT_EQ(GetInstrumentGlobals().shortcuts, (std::vector<std::uint32_t>{5, 30, 0, 0, 0, 0, 0, 16, 0}));
       }},
      {L"[RUNUP GLOBALS]\r\ntime unit=3\r\ntrend axe=1\r\n",
       [] {
         // Units 0 to 2 are the known ones, so 3 becomes 0, and the valid key after it is still
         // read.
         EXPECT_EQ(GetRunupGlobals().timeUnit, 0);
         EXPECT_EQ(GetRunupGlobals().trendAxis, 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(pm::WideToUtf8(c.text));
    // Planted before each load to show that nothing from an earlier load stays in the global map.
    m7100::UserDbReferenceMap()[L"stale"] = 1.0;
    InitWith(c.text);
    store_.Load(true);
    c.check();
  }
  // The decibel references are written back as stored, not rebuilt from the map.
  EXPECT_EQ(m7100::UserDbReferenceMap().count(L"stale"), 0u);
}

TEST_F(SettingsFileTest, BalancerUnitsStartFromTheDefaultsAndTheDetectorIsOnlyWritten) {
  InitWith(L"[BALANCER]\r\nmass UnitId=26\r\namplitude detect type=3\r\n");
  BalancerSettings& b = GetInstrumentGlobals().balancerSettings;
  // Any address will do here, since the test only checks that the pointer is the same after the
  // load.
  int owner = 0;
  b.owner = &owner;
  b.SetDefaultUnits(true);
  b.amplitudeMode = 5;
  b.mode = 7;

  store_.Load(false);  // missing keys keep the current units
  EXPECT_TRUE(b.massUnit.Is(26, 4));
  EXPECT_TRUE(b.amplitudeUnit.Is(6, 4));
  EXPECT_TRUE(b.unbalanceUnit.Is(112, 4));
  EXPECT_EQ(b.amplitudeMode, 5);

  store_.Load(true);  // the built-in record, then the file; the owner stays
  BalancerSettings expected;
  expected.massUnit = m7100::kUnitOunce;
  // The two records are equal although only one of them has this owner, so the comparison leaves
  // the owner out. That is why it is checked separately below.
  EXPECT_EQ(b, expected);
  EXPECT_EQ(b.amplitudeMode, 0);  // "amplitude detect type" is never read
  EXPECT_EQ(b.owner, &owner);

  b.amplitudeMode = 2;
  // A unit named by the user is stored under id 1 together with its text, so both keys have to
  // change.
  b.radiusUnit.SetUserName(L"span");
  store_.SaveBalancer();
  EXPECT_EQ(Stored(L"BALANCER", L"amplitude detect type"), L"2");
  EXPECT_EQ(Stored(L"BALANCER", L"radius UnitId"), L"1");
  EXPECT_EQ(Stored(L"BALANCER", L"radius UserUnit"), L"span");
  EXPECT_EQ(Stored(L"BALANCER", L"unbalance UnitId"), L"110");
  EXPECT_EQ(Stored(L"BALANCER", L"rotor mass Prefix"), L"3");
  // Into a file without the section: the detector follows the amplitude unit.
  Write(L"", "fresh.cfg");
  ASSERT_TRUE(store_.Open(WPath("fresh.cfg")));
  store_.SaveBalancer();
  const std::wstring text = Text("fresh.cfg");
  const std::vector<const wchar_t*> order = {L"amplitude UserUnit Code Page=", L"amplitude detect type=",
                                             L"speed UnitId=", L"rotor mass UnitId=", L"radius UnitId=",
                                             L"unbalance UserUnit Code Page="};
  std::size_t at = 0;
  for (const wchar_t* key : order) {
    // The search starts at the previous hit, so a key that was written too early is not found and
    // the test fails. This checks the order of the keys without fixing what stands between them.
    const std::size_t found = text.find(key, at);
    ASSERT_NE(found, std::wstring::npos) << pm::WideToUtf8(key);
    at = found;
  }
}

// [SPEED CHECK] goes through the configuration's own current-section writers, whose flags
// are "1"/"0"; either spelling of a flag reads back.
TEST_F(SettingsFileTest, SpeedCheckFlagIsWrittenAsOneOrZero) {
  for (const wchar_t* stored : {L"on", L"1", L"TRUE"}) {
    SCOPED_TRACE(pm::WideToUtf8(stored));
    InitWith(std::wstring(L"[SPEED CHECK]\r\nuse=") + stored + L"\r\n");
    store_.Load(true);
    EXPECT_TRUE(GetSpeedCheckParams().use);
    store_.SaveSpeedCheck();
    EXPECT_EQ(Stored(L"SPEED CHECK", L"use"), L"1");
    // Saving writes the whole section and not only the changed flag: the missing channel key is
    // added directly after the flag.
    EXPECT_NE(Text().find(L"[SPEED CHECK]\r\nuse=1\r\nchannel=0\r\n"), std::wstring::npos);
  }
  GetSpeedCheckParams().use = false;
  store_.SaveSpeedCheck();
  EXPECT_EQ(Stored(L"SPEED CHECK", L"use"), L"0");
}

TEST_F(SettingsFileTest, ASectionWriterSavesAtOnceAndAWholeSaveWritesOnceAtTheEnd) {
  InitWith(L"[PROFILE]\r\nname=\r\n");
  store_.Save();
  const std::string saved = Bytes();
  GetSpecSettings().detect = 2;
  store_.SaveSpecSettings();
  EXPECT_NE(Bytes(), saved);
  EXPECT_EQ(pm::Utf16LEBytesToWide(Bytes().substr(2)).find(L"[SPEC SETTINGS]\r\ndetect=2\r\n") == std::wstring::npos,
            false);

  // During a whole save no section writer touches the file.
  std::vector<bool> unchangedWhileSaving;
  const std::string before = Bytes();
  // The probe is a section whose save step compares the file with its bytes from before the save.
  // It runs in the middle of Save, when an early write by another section would already show.
  store_.RegisterSection({SettingsOrder::LongTermAvg, L"probe", {}, {}, [&](SettingsStore&) {
                            unchangedWhileSaving.push_back(Bytes() == before);
                          }});
  GetSpecSettings().detect = 1;
  GetRunupGlobals().sizeLimit = 12;
  store_.Save();
  // One entry means that the probe ran once. The check has to come before the next Save, which
  // runs the probe again and adds another entry.
  EXPECT_EQ(unchangedWhileSaving, std::vector<bool>{true});
  EXPECT_TRUE(store_.GetAutosave());
  EXPECT_NE(Bytes(), before);
  EXPECT_FALSE(store_.GetConfig()->IsChanged());

  // Autosave off: the configuration changes, the file does not.
  store_.SetAutosave(false);
  const std::string off = Bytes();
  GetSpecSettings().detect = 2;
  store_.Save();
  store_.SaveRunupGlobals();
  EXPECT_EQ(Bytes(), off);
  EXPECT_EQ(Stored(L"SPEC SETTINGS", L"detect"), L"2");
}

TEST_F(SettingsFileTest, ProfilesSaveAndLoadEverySection) {
  InitFixture();
  store_.Load(true);
  const std::string own = Bytes();
  ASSERT_TRUE(store_.SaveProfile(L"Night shift"));
  // Writing a profile goes to another file and must leave the own file untouched, including the
  // profile name in it.
  EXPECT_EQ(Bytes(), own);
  ASSERT_TRUE(Exists("Profiles/Night shift.cfg"));
  const std::wstring profile = pm::Utf16LEBytesToWide(Bytes("Profiles/Night shift.cfg").substr(2));
  for (const wchar_t* section : {L"[globals]", L"[SPEC EVALUATION]", L"[INSTRUMENT]", L"[LOG]", L"[SPEC SETTINGS]",
                                 L"[RUNUP GLOBALS]", L"[MULTIPLEXER]", L"[SHORTCUTS]"})
    EXPECT_NE(profile.find(section), std::wstring::npos) << pm::WideToUtf8(section);
  EXPECT_NE(profile.find(L"language=DEU\r\n"), std::wstring::npos);

  // The profile's values override; what it lacks keeps the current value.
  Write(L"[SPEC SETTINGS]\r\ndetect=1\r\n", "Profiles/Small.cfg");
  GetRunupGlobals().sizeLimit = 321;
  // Loading a profile reads it over the current values, opens the own file again and saves the
  // merged result there with the new profile name. The profile file itself is not written: its
  // bytes are compared below.
  ASSERT_TRUE(store_.LoadProfile(L"Small"));
  EXPECT_EQ(GetSpecSettings().detect, 1);
  EXPECT_EQ(GetRunupGlobals().sizeLimit, 321);
  EXPECT_EQ(GetInstrumentGlobals().language, L"DEU");
  EXPECT_EQ(store_.GetProfileName(), L"Small");
  EXPECT_TRUE(store_.IsOwnFileOpen());
  const std::wstring ownText = pm::Utf16LEBytesToWide(Bytes().substr(2));
  EXPECT_NE(ownText.find(L"[PROFILE]\r\nname=Small\r\n"), std::wstring::npos);
  EXPECT_NE(ownText.find(L"max memory size=321\r\n"), std::wstring::npos);
  EXPECT_EQ(Bytes("Profiles/Small.cfg"), Utf16File(L"[SPEC SETTINGS]\r\ndetect=1\r\n"));
  // Now the profile is written with all current values, so the small file gains the size limit 321
  // that it did not have before.
  ASSERT_TRUE(store_.SaveCurrentProfile());
  EXPECT_NE(pm::Utf16LEBytesToWide(Bytes("Profiles/Small.cfg").substr(2)).find(L"max memory size=321"),
            std::wstring::npos);

  // No profile: every setting back to its default, and the own file rewritten so.
  ASSERT_TRUE(store_.LoadProfile(nullptr));
  EXPECT_EQ(GetInstrumentGlobals().language, L"ENG");
  EXPECT_EQ(GetSpecSettings().detect, 3);
  EXPECT_EQ(store_.GetProfileName(), L"");
  const std::wstring reset = pm::Utf16LEBytesToWide(Bytes().substr(2));
  EXPECT_NE(reset.find(L"[PROFILE]\r\nname=\r\n"), std::wstring::npos);
  EXPECT_NE(reset.find(L"language=ENG\r\n"), std::wstring::npos);
  // Without a current profile there is no file to save to, and the call says so by returning
  // false.
  EXPECT_FALSE(store_.SaveCurrentProfile());
}

TEST_F(SettingsFileTest, ProfileNamesMustBePlainFileNames) {
  InitWith(L"");
  // A name is used as a file name inside the profile folder, so separators, the names "." and
  // "..", control characters and an empty name give an empty path. A dot inside a name is allowed:
  // "a.b" becomes "a.b.cfg".
  const struct {
    const wchar_t* name;
    bool ok;
  } cases[] = {{L"Night shift", true}, {L"a.b", true},   {L"../x", false}, {L"..", false}, {L".", false},
               {L"a/b", false},       {L"a\\b", false}, {L"", false},     {L"a\tb", false}};
  for (const auto& c : cases) {
    const CString path = store_.GetProfilePath(c.name);
    EXPECT_EQ(path, c.ok ? WPath("Profiles") + L"/" + c.name + L".cfg" : CString()) << pm::WideToUtf8(c.name);
  }
  EXPECT_TRUE(store_.GetProfilePath(nullptr).IsEmpty());
  const std::string own = Bytes();
  EXPECT_FALSE(store_.SaveProfile(L"../x"));
  EXPECT_FALSE(store_.LoadProfile(L"../x"));
  EXPECT_FALSE(store_.SaveProfile(nullptr));
  // From the profile folder, "../x" would lead to this file beside the own one, so its absence
  // shows that nothing was written outside the folder.
  EXPECT_FALSE(Exists("x.cfg"));
  EXPECT_EQ(Bytes(), own);
  EXPECT_EQ(store_.GetProfileName(), L"");
}

TEST_F(SettingsFileTest, MergingReadsAnotherFileWithoutWritingTheOwn) {
  InitFixture();
  store_.Load(true);
  const std::string own = Bytes();
  // Merging a file that does not exist must neither create it nor close the own file.
  store_.MergeFile(WPath("missing.cfg"), false);
  EXPECT_FALSE(Exists("missing.cfg"));
  Write(L"[globals]\r\nlanguage=POL\r\n[RUNUP GLOBALS]\r\nlength=9\r\n", "kt9ex.cfg");
  store_.MergeFile(WPath("kt9ex.cfg"), false);
  EXPECT_EQ(GetInstrumentGlobals().language, L"POL");
  EXPECT_EQ(GetRunupGlobals().duration, 9);
  // The merged file does not name this key, so the value loaded from the own file stays.
  EXPECT_EQ(GetInstrumentGlobals().cascadeSpectra, 16);
  EXPECT_TRUE(store_.IsOwnFileOpen());
  EXPECT_EQ(Bytes(), own);
  // The merge changes only the settings in memory; they reach the own file with the next save.
  store_.Save();
  EXPECT_NE(pm::Utf16LEBytesToWide(Bytes().substr(2)).find(L"language=POL\r\n"), std::wstring::npos);
  // A merge with reset starts from the defaults.
  store_.MergeFile(WPath("kt9ex.cfg"), true);
  EXPECT_EQ(GetInstrumentGlobals().cascadeSpectra, 32);
}

TEST_F(SettingsFileTest, DamagedFilesNeitherThrowNorLoseTheSettings) {
  const std::string bigLine = "[globals]\r\nlanguage=" + std::string(1 << 20, 'A') + "\r\n";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"odd length", Utf16File(L"[globals]\r\nlanguage=CZE\r\n").substr(0, 21)},
      {"binary", std::string("\x00\x01\x02\xFF\x00\x10garbage\x00", 14)},
      {"big-endian", "\xFE\xFF" + pm::WideToUtf16BEBytes(L"[globals]\r\nlanguage=CZE\r\n")},
      {"1 MB line", "\xFF\xFE" + pm::WideToUtf16LEBytes(pm::Utf8ToWide(bigLine))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GetInstrumentGlobals().language = L"ENG";
    WriteFileBytes(Path(), c.bytes);
    // A new store for each case, so that an open file or a state left by the case before cannot
    // hide an error. The language is a shared setting and is therefore set back by hand.
    SettingsStore store;
    EXPECT_NO_THROW({
      store.Init(WPath(), WPath("Profiles"));
      store.Load(false);
      store.Save();
    });
  }
  // A big-endian file is read; a line of a megabyte is kept whole.
  WriteFileBytes(Path(), "\xFE\xFF" + pm::WideToUtf16BEBytes(L"[globals]\r\nlanguage=CZE\r\n"));
  SettingsStore be;
  be.Init(WPath(), WPath("Profiles"));
  be.Load(false);
  EXPECT_EQ(GetInstrumentGlobals().language, L"CZE");
  WriteFileBytes(Path(), "\xFF\xFE" + pm::WideToUtf16LEBytes(pm::Utf8ToWide(bigLine)));
  SettingsStore big;
  big.Init(WPath(), WPath("Profiles"));
  big.Load(false);
  EXPECT_EQ(GetInstrumentGlobals().language.GetLength(), 1 << 20);
}

// Bytes that are no text at all: no byte-order mark, no zero byte, no line of a section.
std::string RandomBytes(std::size_t n) {
  std::string bytes;
  // The fixed start value gives the same bytes in each run, so a failure can be repeated. The top
  // byte is used because the low bits of such a generator repeat after a short period.
  std::uint32_t x = 12345;
  while (bytes.size() < n) {
    x = x * 1664525u + 1013904223u;
    const char c = static_cast<char>(x >> 24);
    if (c != '\0' && c != '[') bytes.push_back(c);
  }
  return bytes;
}

// A settings file that is no settings text is damaged like a cut one: kept as ".damaged"
// and the backup taken, never converted and saved over.
TEST_F(SettingsFileTest, AFileOfRandomBytesIsDamaged) {
  const std::string random = RandomBytes(4096);
  const std::string good = Utf16File(L"[PROFILE]\r\nname=\r\n[globals]\r\nlanguage=CZE\r\n");
  WriteFileBytes(Path(), random);
  WriteFileBytes(Path("KT9.cfg.backup"), good);
  GetInstrumentGlobals().language = L"ENG";
  // The recovery takes place in Init: the unreadable file is set aside under its new name, and the
  // backup's content becomes the own file. Load then reads the language from it as from any other
  // file.
  store_.Init(WPath(), WPath("Profiles"));
  store_.Load(false);
  EXPECT_EQ(GetInstrumentGlobals().language, L"CZE");
  EXPECT_EQ(Bytes("KT9.cfg.damaged"), random);
  EXPECT_EQ(Bytes(), good);

  // Without a backup the store starts from its defaults; the bytes stay as ".damaged".
  SettingsStore alone;
  WriteFileBytes(Path(), random);
  // Both files are left from the first part. The backup would be used again, and the old
  // ".damaged" file would satisfy the check below without being written anew.
  std::filesystem::remove(Path("KT9.cfg.backup"));
  std::filesystem::remove(Path("KT9.cfg.damaged"));
  alone.Init(WPath(), WPath("Profiles"));
  EXPECT_EQ(Bytes("KT9.cfg.damaged"), random);
  // The new own file consists of the byte-order mark alone; the settings follow with the first
  // save.
  EXPECT_EQ(Bytes(), std::string("\xFF\xFE"));
  EXPECT_EQ(alone.GetOwnFile(), WPath());

  // A narrow settings text is still converted.
  SettingsStore narrow;
  // This text has no byte-order mark either, but it has a section line. It is converted to UTF-16
  // in place and not set aside.
  WriteFileBytes(Path("narrow.cfg"), "[globals]\r\nlanguage=HUN\r\n");
  narrow.Init(WPath("narrow.cfg"), WPath("Profiles"));
  EXPECT_EQ(Bytes("narrow.cfg"), Utf16File(L"[globals]\r\nlanguage=HUN\r\n"));
  EXPECT_FALSE(Exists("narrow.cfg.damaged"));
}

// With no right to rename in the folder, a damaged file cannot be set aside; its backup
// is read all the same (and nothing written), rather than every setting falling back to
// its default.
TEST_F(SettingsFileTest, ADamagedFileThatCannotBeSetAsideStillGivesItsBackup) {
  const std::string good = Utf16File(L"[PROFILE]\r\nname=p1\r\n[globals]\r\nlanguage=CZE\r\n");
  // An empty file and one of random bytes are both damaged, and both must lead to the backup.
  for (const std::string& damaged : {std::string(), RandomBytes(300)}) {
    WriteFileBytes(Path(), damaged);
    WriteFileBytes(Path("KT9.cfg.backup"), good);
    GetInstrumentGlobals().language = L"ENG";
    SettingsStore store;
    {
      // The faults last for this block only, so the checks after it see the files under normal
      // conditions.
      pm::FaultScope faults;
      pm::FailCall("MoveFileExW", 1, ERROR_ACCESS_DENIED, 1000);
      pm::FailCall("CreateFileW", 1, ERROR_ACCESS_DENIED, 1000);
      store.Init(WPath(), WPath("Profiles"));
      store.Load(false);
      // The saves belong to the test: after settings were read from the backup, neither the whole
      // save nor a section writer may put anything in place of the file that could not be set
      // aside.
      store.Save();
      store.SaveSpecSettings();
    }
    EXPECT_EQ(GetInstrumentGlobals().language, L"CZE") << damaged.size() << " bytes";
    EXPECT_EQ(store.GetProfileName(), L"p1");
    EXPECT_EQ(Bytes(), damaged) << "nothing written";
    EXPECT_EQ(Bytes("KT9.cfg.backup"), good);
  }
}

TEST_F(SettingsFileTest, AFailedSaveKeepsTheOldFile) {
  InitFixture();
  store_.Load(true);
  GetInstrumentGlobals().language = L"HUN";
  // The fault hits the writing of the new content, at a moment when the old file still has to be
  // complete.
  pm::FailCall("WriteFile", 1, ERROR_DISK_FULL);
  store_.Save();
  EXPECT_EQ(Bytes(), ReadFileBytes(kFixture));
  pm::ResetFaults();
  // The failed save has not lost the change: the same value is written as soon as the fault is
  // gone.
  store_.Save();
  EXPECT_NE(pm::Utf16LEBytesToWide(Bytes().substr(2)).find(L"language=HUN\r\n"), std::wstring::npos);
}

TEST_F(SettingsFileTest, StartUpKeysBatteryLevelsLayoutStyleAndSourceMode) {
  InitWith(L"[PROFILE]\r\nname=\r\n");
  // The strings serve as input and output: a key that the file lacks leaves its string as it was,
  // so the 3 is still there after the load. The next save then writes both keys with these values.
  CString critical, shutdown = L"3";
  store_.LoadBatteryLevels(critical, shutdown);
  EXPECT_EQ(critical, L"");
  EXPECT_EQ(shutdown, L"3");
  store_.Save();
  EXPECT_NE(Text().find(L"[BATTERY LEVELS]\r\ncritical=\r\nshutdown=3\r\n"), std::wstring::npos);
  // An empty level is no number, so the caller's default is used.
  EXPECT_EQ(ParseIntOrDefault(critical, 7), 7);

  store_.SaveLayoutStyle(1, true);
  EXPECT_EQ(Stored(L"globals", L"facelift"), L"1");
  EXPECT_EQ(Stored(L"globals", L"use right buttons"), L"1");
  EXPECT_TRUE(store_.GetBool(L"globals", L"use right buttons", false));

  EXPECT_EQ(Stored(L"globals", L"record"), L"live");
  // The store gets the name of the source from this function when it saves. The text goes both
  // into the file and into the settings in memory.
  store_.SetSourceNameReader([] { return CString(L"rec 2026-01-05"); });
  store_.SaveSourceMode();
  EXPECT_EQ(Stored(L"globals", L"record"), L"rec 2026-01-05");
  EXPECT_EQ(GetInstrumentGlobals().sourceModeText, L"rec 2026-01-05");
  InitWith(L"[globals]\r\n");
  store_.LoadSourceMode();
  EXPECT_EQ(GetInstrumentGlobals().sourceModeText, L"live");

  // Without a file the layout style is not kept anywhere.
  SettingsStore none;
  // This store was never given a file. The call must do nothing, and in particular must not create
  // a configuration.
  none.SaveLayoutStyle(1, true);
  EXPECT_EQ(none.GetConfig(), nullptr);
}

}  // namespace

namespace {

// A settings save that the disc refuses: every way the store writes the file tells the
// user in a box (what was not saved, the file and the system's reason), says false, and
// leaves the file as it was; the values stay in memory and go with the next save.
TEST_F(SettingsFileTest, ASaveTheDiscRefusesIsToldWithTheFileAndTheReason) {
  using pm::test::FileFault;
  using pm::test::FileStep;
  // The box is checked by its English heading, so the texts have to be registered first.
  g_TextCatalogue.RegisterAll();
  struct Box {
    std::wstring heading, body;
  };
  std::vector<Box> boxes;
  // The sink collects the boxes instead of showing them. It is shared by the whole program, so the
  // earlier one is kept to be put back at the end.
  const utils::ShowSink previous = utils::SetShowSink([&boxes](const CString& heading, const CString& body) {
    boxes.push_back({heading.str(), body.str()});
  });
  const struct {
    const char* name;
    std::function<bool(SettingsStore&)> save;
    std::string file;
  } ways[] = {
      {"a section writer", [](SettingsStore& s) { return s.CommitSection(); }, "KT9.cfg"},
      {"the whole save", [](SettingsStore& s) { return s.Save(); }, "KT9.cfg"},
      {"a profile", [](SettingsStore& s) { return s.SaveProfile(L"Night"); }, "Profiles/Night.cfg"},
  };
  // Three faults at two steps for three ways of saving make 18 rounds, each starting from freshly
  // written files.
  for (const FileFault fault : {FileFault::PermissionDenied, FileFault::NoSpace, FileFault::FileWhereFolder}) {
    for (const FileStep step : {FileStep::Write, FileStep::Rename}) {
      for (const auto& way : ways) {
        SCOPED_TRACE(std::string(way.name) + " fault " + std::to_string(static_cast<int>(fault)) + " step " +
                     std::to_string(static_cast<int>(step)));
        InitWith(L"[globals]\r\ndate format=1\r\n");
        // The profile exists beforehand, so "left as it was" is a comparison with real content for
        // this way of saving too.
        WriteFileBytes(Path("Profiles/Night.cfg"), Utf16File(L"[globals]\r\ndate format=1\r\n"));
        const std::string before = Bytes(way.file);
        // As a dialog changes it: the program's value, and the open file's.
        GetInstrumentGlobals().dateFormat = 2;
        store_.WriteInt(L"globals", L"date format", 2);
        boxes.clear();
        pm::test::FailFileStep(step, fault);
        EXPECT_FALSE(way.save(store_));
        pm::ResetFaults();
        // One failed save gives one box, also for the whole save with its many sections. The check
        // also has to stop here if there is none, as the lines below read boxes[0].
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].heading, L"Settings not saved");
        EXPECT_NE(boxes[0].body.find(pm::Utf8ToWide(Path(way.file))), std::wstring::npos) << pm::WideToUtf8(boxes[0].body);
        // The system's code depends on the step as well as on the fault, so both are needed to
        // know which reason the box must show.
        const std::wstring reason = pm::Win32ErrorMessage(pm::test::CodeOf(step, fault));
        EXPECT_NE(boxes[0].body.find(reason), std::wstring::npos) << pm::WideToUtf8(boxes[0].body);
        EXPECT_EQ(Bytes(way.file), before);
        // The content goes to a file with this ending first and is then renamed, so a failure at
        // either step must also remove it.
        EXPECT_FALSE(Exists(way.file + ".tmp"));
        // The disc takes it again: the value that stayed in memory is written.
        boxes.clear();
        EXPECT_TRUE(way.save(store_));
        EXPECT_TRUE(boxes.empty());
        EXPECT_NE(Text(way.file).find(L"date format=2"), std::wstring::npos);
      }
    }
  }
  // The sink refers to the local list of boxes, so it has to be replaced before the list goes out
  // of scope.
  utils::SetShowSink(previous);
}

}  // namespace
