/*
 * Runs a settings store against real files in a temporary folder and checks what it reads, keeps
 * in memory and writes back. A test first opens a store with Init, usually through InitWith, which
 * writes UTF-16 text beforehand; values then come from the typed readers, from the raw
 * configuration or from the globals that loading fills. Loading changes process-wide records, so
 * the fixture puts its saved copies back after each test. Writers change only the configuration in
 * memory, and the bytes on disk are compared separately to prove it.
 */
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "platform/base/Volumes.h"
#include "settings/SettingsStoreFixture.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::SettingsStoreTest;
using pm::test::Utf16File;

// Numbers are read as a leading prefix, so "12abc" gives 12 and "3.75" read as an integer gives 3,
// while text with no digits or an empty value gives the fallback. The fallbacks -9 and 77 match no
// stored value, so a result equal to them can only mean that the reader refused the text.
TEST_F(SettingsStoreTest, TypedReadersFollowOneRulePerType) {
  InitWith(
      L"[S]\r\nb1=On\r\nb2= on\r\nb3=yes\r\nn=12abc\r\nblank=  7\r\nreal=3.75\r\nc1=255;0;0\r\nc2=0;128;255\r\n"
      L"c3=256;0;0\r\nc4=1;2\r\nc5=-1;0;0\r\ni3=3\r\nim=-1\r\nempty=\r\nword=abc\r\n");
  // The file's reader trims values; a blank can only come from a caller.
  store_.GetConfig()->SetValue(L"S", L"b2", CString(L" on"));
  const struct {
    const wchar_t* key;
    bool fallback;
    bool expected;
  } flags[] = {{L"b1", false, true}, {L"b2", false, false}, {L"b3", true, true}, {L"missing", true, true}};
  for (const auto& f : flags) EXPECT_EQ(store_.GetBool(L"S", f.key, f.fallback), f.expected) << pm::WideToUtf8(f.key);
  const struct {
    const wchar_t* key;
    int expected;
  } ints[] = {{L"n", 12}, {L"blank", 7}, {L"real", 3}, {L"word", -9}, {L"empty", -9}, {L"missing", -9}};
  for (const auto& i : ints) EXPECT_EQ(store_.GetInt(L"S", i.key, -9), i.expected) << pm::WideToUtf8(i.key);
  // A colour needs exactly three parts, each from 0 to 255; one bad part rejects the whole value
  // rather than being clamped. COLORREF keeps red in the low byte, which is why "255;0;0" equals
  // 255.
  const struct {
    const wchar_t* key;
    COLORREF expected;
  } colours[] = {{L"c1", 255}, {L"c2", RGB(0, 128, 255)}, {L"c3", 77}, {L"c4", 77}, {L"c5", 77}, {L"missing", 77}};
  for (const auto& c : colours) EXPECT_EQ(store_.GetColor(L"S", c.key, 77), c.expected) << pm::WideToUtf8(c.key);
  // The last argument is the number of choices, so valid indexes here are 0 to 2. A stored value
  // outside them gives 0 and not the fallback 1; the fallback serves a missing key.
  EXPECT_EQ(store_.GetIndex(L"S", L"i3", 1, 3), 0);
  EXPECT_EQ(store_.GetIndex(L"S", L"im", 1, 3), 0);
  EXPECT_EQ(store_.GetIndex(L"S", L"missing", 2, 3), 2);
  EXPECT_EQ(store_.GetDouble(L"S", L"real", 0.0), 3.75);
  EXPECT_EQ(store_.GetUInt(L"S", L"n", 0), 12u);
  // For strings an empty stored value counts as present and hides the fallback, and a null
  // fallback reads as empty text.
  EXPECT_EQ(store_.GetString(L"S", L"empty", L"d"), L"");
  EXPECT_EQ(store_.GetString(L"S", L"missing", nullptr), L"");
  EXPECT_EQ(store_.GetString(L"S", L"missing", L"d"), L"d");
}

// The size includes the terminator. With size 6 there is room for five bytes: "Grü" takes four,
// and the fifth would be half of the ß, so the copy stops at four. The fallback is cut by the same
// rule, and unlike GetString an empty stored value selects it.
TEST_F(SettingsStoreTest, NarrowTextIsCutAtACharacterBoundary) {
  InitWith(L"[S]\r\nname=Gr\u00FC\u00DFe\r\nempty=\r\n");  // "Grüße": ü and ß take two bytes each
  const struct {
    const wchar_t* key;
    std::size_t size;
    const char* fallback;
    const char* expected;
  } cases[] = {
      {L"name", 64, "x", "Gr\xC3\xBC\xC3\x9F" "e"},
      {L"name", 4, "x", "Gr"},  // three bytes would split the ü
      {L"name", 5, "x", "Gr\xC3\xBC"},
      {L"name", 6, "x", "Gr\xC3\xBC"},
      {L"empty", 8, "def\xE2\x82\xAC", "def\xE2\x82\xAC"},
      {L"missing", 6, "def\xE2\x82\xAC", "def"},
      {L"missing", 1, "def", ""},
  };
  for (const auto& c : cases) {
    char buffer[64];
    // Filling the buffer with a visible character makes a missing terminator show up as a
    // mismatch, even for the size 1 case that must yield an empty string.
    std::memset(buffer, 'Z', sizeof buffer);
    store_.GetUtf8(L"S", c.key, buffer, c.size, c.fallback);
    EXPECT_STREQ(buffer, c.expected) << pm::WideToUtf8(c.key) << " " << c.size;
  }
}

TEST_F(SettingsStoreTest, WritersStoreTheirFormsAndOnlyChangesMarkTheFile) {
  // The profile name is already in the text because Init otherwise supplies an empty one in
  // memory, and the test needs a configuration that starts unchanged.
  const std::wstring text = L"[PROFILE]\r\nname=\r\n[S]\r\nd=1234567.891000\r\n";
  InitWith(text);
  ASSERT_FALSE(store_.GetConfig()->IsChanged());
  // The number formats with six decimals to exactly the stored text, so writing it again must not
  // mark the file as changed.
  store_.WriteDouble(L"S", L"d", 1234567.891);
  EXPECT_FALSE(store_.GetConfig()->IsChanged());
  store_.WriteBool(L"S", L"b", true);
  // Setting a bool directly stores "1" whereas WriteBool stores "on"; GetBool has to accept both
  // forms.
  store_.GetConfig()->SetValue(L"S", L"c", true);
  store_.WriteColor(L"S", L"col", RGB(1, 2, 3));
  store_.WriteFloat(L"S", L"f", 0.5f);
  // This value is above the signed 32-bit maximum of 2147483647, so a signed conversion on the way
  // would show up as a negative number.
  store_.WriteUInt(L"S", L"u", 4000000000u);
  store_.WriteUtf8(L"S", L"t", "Gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_EQ(Stored(L"S", L"b"), L"on");
  EXPECT_EQ(Stored(L"S", L"c"), L"1");
  EXPECT_TRUE(store_.GetBool(L"S", L"b", false));
  EXPECT_TRUE(store_.GetBool(L"S", L"c", false));
  EXPECT_EQ(Stored(L"S", L"col"), L"1;2;3");
  EXPECT_EQ(Stored(L"S", L"f"), L"0.500000");
  EXPECT_EQ(Stored(L"S", L"u"), L"4000000000");
  EXPECT_EQ(Stored(L"S", L"t"), L"Gr\u00FC\u00DFe");
  // The typed writers never save.
  EXPECT_EQ(Bytes(), Utf16File(text));
}

TEST_F(SettingsStoreTest, InitCreatesOrConvertsTheFile) {
  store_.Init(WPath(), WPath("Profiles"));
  // A new file holds just the byte order mark; the empty profile name checked below exists only in
  // memory.
  EXPECT_EQ(Bytes(), std::string("\xFF\xFE"));
  EXPECT_EQ(store_.GetProfileName(), L"");
  EXPECT_EQ(Stored(L"PROFILE", L"name"), L"");

  SettingsStore narrow;
  // The single byte E9 is not valid UTF-8 here, so it must be read as a one-byte character. Init
  // alone rewrites the file as UTF-16, without a Save.
  pm::test::WriteFileBytes(Path("narrow.cfg"), "[PROFILE]\r\nname=Caf\xE9\r\n[S]\r\nk=5\r\n");
  narrow.Init(WPath("narrow.cfg"), WPath("Profiles"));
  EXPECT_EQ(narrow.GetProfileName(), L"Caf\u00E9");
  EXPECT_EQ(narrow.GetInt(L"S", L"k", 0), 5);
  EXPECT_EQ(Bytes("narrow.cfg"), Utf16File(L"[PROFILE]\r\nname=Caf\u00E9\r\n[S]\r\nk=5\r\n"));
}

TEST_F(SettingsStoreTest, WithoutAUsableFileEverythingStaysAtItsDefaultAndNothingIsWritten) {
  SettingsStore store;
  store.Init(CString(pm::Utf8ToWide(Path("no/such/folder/KT9.cfg"))), WPath("Profiles"));
  EXPECT_EQ(store.GetConfig(), nullptr);
  // Any value other than the default 3 would do; it shows that Load still applies defaults when
  // there is no configuration to read.
  GetSpecSettings().detect = 1;
  store.Load(true);
  EXPECT_EQ(GetSpecSettings().detect, 3);
  store.Save();
  store.SaveSpecSettings();
  EXPECT_TRUE(store.GetProfilePath(L"p").IsEmpty());
  EXPECT_FALSE(Exists("no"));
}

// The sections are registered out of order to show that SettingsOrder decides the sequence. The
// second "sensors" handler replaces the first, so the "old" tag never appears. A reset runs each
// section's defaults immediately before its own load, not all defaults first, and a plain load
// skips them.
TEST_F(SettingsStoreTest, HandlersRunInTheOrderOfTheFileAndReplaceEachOtherByName) {
  InitWith(L"");
  std::vector<std::string> calls;
  auto handler = [&calls](SettingsOrder order, const wchar_t* name, const char* tag) {
    SettingsSectionHandler h;
    h.order = order;
    h.name = name;
    h.defaults = [&calls, tag] { calls.push_back(std::string("defaults ") + tag); };
    h.load = [&calls, tag](SettingsStore&, bool reset) { calls.push_back(std::string(reset ? "reset " : "load ") + tag); };
    h.save = [&calls, tag](SettingsStore&) { calls.push_back(std::string("save ") + tag); };
    return h;
  };
  store_.RegisterSection(handler(SettingsOrder::Mca, L"mca", "mca"));
  store_.RegisterSection(handler(SettingsOrder::AcSensors, L"sensors", "old"));
  store_.RegisterSection(handler(SettingsOrder::AcSensors, L"sensors", "sensors"));
  store_.RegisterSection(handler(SettingsOrder::WavExport, L"wav", "wav"));
  store_.Load(true);
  store_.Load(false);
  store_.Save();
  EXPECT_EQ(calls, (std::vector<std::string>{"defaults sensors", "reset sensors", "defaults wav", "reset wav",
                                             "defaults mca", "reset mca", "load sensors", "load wav", "load mca",
                                             "save sensors", "save wav", "save mca"}));
}

TEST_F(SettingsStoreTest, LoadedSystemOptionsDecideWhetherTheDataVolumeIsLookedUpByLabel) {
  static pm::test::TempDir work;  // the layout is made once per test process
  AppPaths::Init(CString(work.wpath().c_str()));
  const std::string card = dir_.File("card");
  std::filesystem::create_directory(card);
  std::filesystem::create_directory(dir_.File("by-label"));
  // The link target need not exist: the lookup goes from the label to the device name, then to the
  // line with that device in the mount table, which gives the card folder as the mount point.
  std::filesystem::create_symlink("/dev/pmfake1", dir_.File("by-label/KT9_DISC"));
  pm::test::WriteFileBytes(dir_.File("mountinfo"), "31 1 8:1 / " + card + " rw - vfat /dev/pmfake1 rw\n");
  // The substitute tables must stay in scope for both loads below.
  const pm::VolumeTablesScope tables(pm::VolumeTables{dir_.File("mountinfo"), dir_.File("by-label")});

  InitWith(L"[globals]\r\ntry external flash=1\r\n");
  store_.LoadSystemOptions(false);
  EXPECT_EQ(GetFlashDiscPath(), pm::Utf8ToWide(card));
  // The same store is opened again with the option off while the labelled volume is still listed,
  // so only the setting can account for the changed path.
  InitWith(L"[globals]\r\ntry external flash=0\r\n");
  store_.LoadSystemOptions(false);
  EXPECT_EQ(GetFlashDiscPath(), AppPaths::Get().FlashDiscDir);
}


// Space is clamped to 10 to 90 inclusive, and days are raised to at least 5, with 400 passing
// unchanged. The two are bounded independently: "95" and "4" become 90 and 5.
TEST_F(SettingsStoreTest, TheVolumeClearingSettingsAreBoundedWhenLoaded) {
  struct Case {
    const wchar_t* space;
    const wchar_t* days;
    std::uint32_t wantSpace;
    std::uint32_t wantDays;
  };
  const Case cases[] = {{L"50", L"30", 50, 30}, {L"5", L"1", 10, 5},   {L"95", L"4", 90, 5},
                        {L"10", L"5", 10, 5},   {L"90", L"400", 90, 400}, {L"0", L"0", 10, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << pm::WideToUtf8(c.space) << " " << pm::WideToUtf8(c.days));
    InitWith(std::wstring(L"[globals]\r\nobsolete project space=") + c.space + L"\r\nobsolete project days=" +
             c.days + L"\r\n");
    store_.LoadSystemOptions(false);
    EXPECT_EQ(GetInstrumentGlobals().obsoleteProjectSpace, c.wantSpace);
    EXPECT_EQ(GetInstrumentGlobals().obsoleteProjectDays, c.wantDays);
  }
}

}  // namespace
