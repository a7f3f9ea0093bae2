/*
 * Builds old-format routes as real files in a temporary folder, runs ScriptConverter over them and
 * judges the outcome from its return code, the files left on disk, the log and what
 * ProjectAnalyser and the data buffers read back. Most tests start from MakeOldRoute, which also
 * remembers the script bytes and the spectrum's value count for later comparison; the others write
 * a smaller route by hand. Success means the new route stands under the old name with the old one
 * beside it as a numbered backup. Failure or cancel means the old script is unchanged and no
 * temporary or backup folder remains.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "OldRouteFixture.h"
#include "RouteFixture.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "core/FileTreeFixture.h"
#include "core/fs/FileOps.h"
#include "core/MainLogCapture.h"
#include "core/fs/LongProcessListener.h"
#include "files/DataFileIndex.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/FileFind.h"
#include "platform/base/TextCodec.h"
#include "projects/OldRouteItem.h"
#include "projects/ProjectAnalyser.h"
#include "projects/ScriptConverter.h"

namespace {

namespace fs = std::filesystem;
using pm::test::IdsOf;
using pm::test::kNode;
using pm::test::OldBytes;
using pm::test::OldItem;
using pm::test::OldMeasurement;
using pm::test::OldRecordHeader;
using pm::test::OldScript;
using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

// Counts progress reports and can ask for a cancel from inside one. The flag it sets and the
// progress total the tests read, cancel and done, come from the base interface.
class Listener : public m7100::ILongProcessListener {
 public:
  // Uses >= so that the request stands on later reports too, should the converter make further
  // ones before it stops.
  void OnProgress() override {
    ++reports;
    if (cancelAtReport != 0 && reports >= cancelAtReport) cancel = true;
  }
  int reports = 0;
  // Number of the report that requests the cancel, counted from 1; 0 lets the conversion run to
  // its end.
  int cancelAtReport = 0;
};

// Base record time. Records of one file add their number to it, so a swapped or repeated record
// shows up in the time check.
constexpr std::uint64_t kTime = 133000000000000000ull;

// Copies the bytes because a payload offset need not be a multiple of 8. There is no range check:
// the caller must know that at + 8 lies within the bytes.
double DoubleAt(const std::string& bytes, std::int64_t at) {
  double v;
  std::memcpy(&v, bytes.data() + at, 8);
  return v;
}

// An old route "route" with a root, a machine, a place, a spectrum with two records, a
// speed with two records (25 Hz), a KLOX2 with a data file, a second root, a stat
// without data, and a sub-folder route of its own.
class ScriptConverterTest : public ::testing::Test {
 protected:
  // Writes the whole old tree and fills oldScript and spectrumValues, so it must run before a test
  // uses either. It returns void because the ASSERT macros leave the function with a plain return.
  // A test that loops must empty the temporary folder before calling it again.
  void MakeOldRoute(std::uint32_t version, std::uint32_t second) {
    fs::create_directories(Route("data"));
    fs::create_directories(Route("sub/data"));
    OldBytes spectrum = OldMeasurement(4, 3, 4, "Spectrum", 5, 5);
    // These fields lie inside the item's node block, hence the offsets from kNode. The 100 at
    // kNode + 36 is what the converted item must show as its spectrum lines.
    spectrum.F32(kNode + 27, 0.0f).F32(kNode + 31, 400.0f).U8(kNode + 35, 0).U32(kNode + 36, 100);
    const std::vector<OldBytes> items = {
        OldItem(1, 1, 0, "Plant"),
        OldItem(2, 1, 1, "Pump"),
        OldItem(3, 2, 2, "Bearing"),
        spectrum,
        OldMeasurement(5, 3, 6, "Speed", 14, 4),
        OldMeasurement(6, 3, 8, "Klox2"),
        OldItem(7, 7, 0, "Second root"),
        OldMeasurement(8, 3, 1, "Stat"),
    };
    oldScript = OldScript(version, second, items);
    WriteFileBytes(Route("script"), oldScript);

    // The payload length depends on the definition, so the fixture converts the item once just to
    // ask how many values a record holds. Writing a fixed count here would break the data as soon
    // as the spectrum's settings above are changed.
    ProjectItem converted;
    ASSERT_TRUE(ConvertOldItem(spectrum.data(), converted));
    spectrumValues = converted.node.measurement.definition.GetValueCount();
    ASSERT_GT(spectrumValues, 0);
    std::string data;
    // Record r has 3 + r averages and the value 0.5 * k + r at position k, so record 1 holds 1.0,
    // 1.5, 2.0 and so on. The main test recomputes the same formula; change both together.
    for (int r = 0; r < 2; ++r) {
      data += OldRecordHeader(4, kTime + r, static_cast<std::uint8_t>(3 + r)).str();
      OldBytes payload(8 * spectrumValues);
      for (int k = 0; k < spectrumValues; ++k) payload.F64(8 * k, 0.5 * k + r);
      data += payload.str();
    }
    WriteFileBytes(Route("data/Data_00004.bin"), data);

    std::string speed;
    for (int r = 0; r < 2; ++r) {
      OldBytes header = OldRecordHeader(5, kTime + r, 1);
      // A speed record carries its value in the header, at offset 41, and has no payload behind
      // it. The two records hold 25 and 26 Hz.
      header.F64(41, 25.0 + r).U32(49, 13).U32(53, 4);  // Hz
      speed += header.str();
    }
    WriteFileBytes(Route("data/Data_00005.bin"), speed);
    // This file exists so that the converter has data it must refuse for item 6. Item 8 gets no
    // file at all, which covers a measurement that was never taken.
    WriteFileBytes(Route("data/Data_00006.bin"), OldRecordHeader(6, kTime, 1).str() + std::string(64, '\0'));

    // The nested route has its own script and its own ids, which restart at 1, so its item 2 is
    // unrelated to item 2 of the outer route.
    WriteFileBytes(Route("sub/script"),
                   OldScript(4, 0, {OldItem(1, 1, 0, "Sub"), OldMeasurement(2, 1, 1, "Overall")}));
    OldBytes statValue(8);
    statValue.F64(0, 3.5);
    WriteFileBytes(Route("sub/data/Data_00002.bin"), OldRecordHeader(2, kTime, 1).str() + statValue.str());
  }

  std::string Route(const std::string& path = "") const {
    return path.empty() ? temp.File("route") : temp.File("route/" + path);
  }
  bool Exists(const std::string& name) const { return fs::exists(temp.File(name)); }

  TempDir temp;
  // The script exactly as MakeOldRoute wrote it. Tests that damage the file on disk leave this
  // string alone and cut their expected bytes from it.
  std::string oldScript;
  // Doubles in one spectrum record, taken from the converted definition; 0 until MakeOldRoute has
  // run.
  int spectrumValues = 0;
};

TEST_F(ScriptConverterTest, OldRouteBecomesTheRouteAndTheOldOneItsBackup) {
  for (std::uint32_t version : {3u, 4u}) {
    SCOPED_TRACE(version);
    // Both versions share one temporary folder. Without the clearing, the second pass would meet
    // the first pass's backup and take the name route_back02.
    fs::remove_all(temp.path());
    fs::create_directories(temp.path());
    MakeOldRoute(version, 0);
    Listener listener;
    // Has to exist before Run, since it is the source of the lines searched below.
    pm::test::MainLogCapture log;
    m7100::ScriptConverter converter(temp.wpath(), L"route", &listener);
    ASSERT_EQ(converter.Run(), m7100::NoError);
    bool klox2Logged = false;
    // The blank after the 6 keeps an id such as 60 from matching.
    for (const std::string& line : log.Lines()) klox2Logged = klox2Logged || line.find("item 6 ") != std::string::npos;
    EXPECT_TRUE(klox2Logged) << "the item that failed is logged by its id";
    EXPECT_FALSE(Exists("route_tmp01.tmp"));
    ASSERT_TRUE(Exists("route_back01"));
    EXPECT_EQ(ReadFileBytes(temp.File("route_back01/script")), oldScript) << "the old project as it was";
    EXPECT_FALSE(Exists("route/error.kt9"));
    EXPECT_FALSE(Exists("route/data/script")) << "the data folder is no route of its own";
    EXPECT_FALSE(Exists("route/data/Data_00006.bin")) << "KLOX2 data is not converted";
    EXPECT_FALSE(Exists("route/data/Data_00008.bin"));

    m7100::ProjectAnalyser project;
    ASSERT_EQ(project.Open(temp.wpath(), L"route", true), m7100::NoError);
    // Item 6 stays in the tree although its data is refused; item 7 goes because a project has a
    // single root.
    EXPECT_EQ(IdsOf(project), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 8})) << "the second root is dropped";
    const ProjectItem* spectrum = project.FindItem(4);
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->node.measurement.definition.type, kMeasSpectrum);
    EXPECT_EQ(spectrum->node.measurement.definition.settings.spectrum.lines, 100);
    // A KLOX2 measurement has no converted definition of its own, so the item falls back to the
    // default one.
    EXPECT_EQ(project.FindItem(6)->node.measurement.definition.type, MeasDef::Default().type);

    // The spectrum's records through its data buffer.
    auto buffer = m7100::CreateDataBufferForItem(spectrum, nullptr);
    ASSERT_TRUE(buffer);
    ASSERT_TRUE(buffer->OpenFile(pm::Utf8ToWide(Route("data")), L"Data_00004.bin"));
    const DataFileIndex& index = buffer->GetIndex();
    ASSERT_EQ(index.Count(), 2);
    // The index supplies headers and payload offsets; the values themselves are compared in the
    // raw file bytes.
    const std::string newData = ReadFileBytes(Route("data/Data_00004.bin"));
    for (int r = 0; r < 2; ++r) {
      const DataFileIndexEntry& entry = index.Entry(r);
      EXPECT_EQ(entry.header.averages, 3u + r);
      EXPECT_EQ(entry.header.valueCount, static_cast<std::uint32_t>(spectrumValues));
      EXPECT_EQ(entry.header.time.dwLowDateTime, static_cast<std::uint32_t>(kTime + r));
      // The first two values and the last one catch a wrong start, a wrong step and a payload that
      // was cut or shifted.
      for (int k : {0, 1, spectrumValues - 1}) EXPECT_EQ(DoubleAt(newData, entry.payloadOffset + 8 * k), 0.5 * k + r);
    }

    // The speed in the definition's unit.
    const ProjectItem* speedItem = project.FindItem(5);
    auto speed = m7100::CreateDataBufferForItem(speedItem, nullptr);
    ASSERT_TRUE(speed);
    ASSERT_TRUE(speed->OpenFile(pm::Utf8ToWide(Route("data")), L"Data_00005.bin"));
    ASSERT_EQ(speed->GetIndex().Count(), 2);
    const std::string speedData = ReadFileBytes(Route("data/Data_00005.bin"));
    // 25 Hz times 60 gives 1500 and 26 Hz gives 1560, so a value copied without the unit change
    // fails here.
    EXPECT_DOUBLE_EQ(DoubleAt(speedData, speed->GetIndex().Entry(0).payloadOffset), 1500.0);
    EXPECT_DOUBLE_EQ(DoubleAt(speedData, speed->GetIndex().Entry(1).payloadOffset), 1560.0);

    m7100::ProjectAnalyser sub;
    // The sub-folder route is converted by the same run, so it must open as a project whose parent
    // folder is the converted route.
    ASSERT_EQ(sub.Open(pm::Utf8ToWide(Route()), L"sub", true), m7100::NoError);
    EXPECT_EQ(IdsOf(sub), (std::vector<std::uint32_t>{1, 2}));
    const std::string subData = ReadFileBytes(Route("sub/data/Data_00002.bin"));
    ASSERT_GE(subData.size(), 8u);
    // The file holds one record with one value, so the value is its last 8 bytes, whatever the
    // length of the new header.
    EXPECT_EQ(DoubleAt(subData, static_cast<std::int64_t>(subData.size()) - 8), 3.5);
  }
}

TEST_F(ScriptConverterTest, AnotherBackupNameWhenTheFirstIsTaken) {
  MakeOldRoute(4, 0);
  // An empty folder is enough to occupy the name; the converter must move on to 02 and not merge
  // into or replace it.
  fs::create_directories(temp.File("route_back01"));
  m7100::ScriptConverter converter(temp.wpath(), L"route", nullptr);
  ASSERT_EQ(converter.Run(), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(temp.File("route_back02/script")), oldScript);
}

TEST_F(ScriptConverterTest, CancelAfterTheFirstItemLeavesNothingBehind) {
  MakeOldRoute(3, 0);
  Listener listener;
  // Reports: the start, the script's 8 bytes, the first item.
  listener.cancelAtReport = 3;
  m7100::ScriptConverter converter(temp.wpath(), L"route", &listener);
  // A cancel is not an error: Run returns NoError although nothing was converted. Callers can't
  // tell the two apart by the return code.
  EXPECT_EQ(converter.Run(), m7100::NoError);
  // The second report adds 8 and the third 274, which makes 282. Going on for one more item would
  // have given 556.
  EXPECT_EQ(listener.done, 8u + 274u) << "version 3 with second word 0 counts 274 per item";
  EXPECT_FALSE(Exists("route_tmp01.tmp"));
  EXPECT_FALSE(Exists("route_back01"));
  EXPECT_EQ(ReadFileBytes(Route("script")), oldScript);
}

TEST_F(ScriptConverterTest, UnconvertibleScriptStopsBeforeTheSwap) {
  MakeOldRoute(4, 0);
  // The first script has a version the converter doesn't handle; the second ends inside the 8-byte
  // header. The explicit length 2 is needed because the literal contains a zero byte, at which a
  // plain C string would end.
  for (const std::string& script : {OldScript(2, 0, {OldItem(1, 1, 0, "Plant")}), std::string("\x04\x00", 2)}) {
    WriteFileBytes(Route("script"), script);
    m7100::ScriptConverter converter(temp.wpath(), L"route", nullptr);
    EXPECT_EQ(converter.Run(), m7100::Conversion);
    EXPECT_FALSE(Exists("route_tmp01.tmp"));
    EXPECT_FALSE(Exists("route_back01"));
    EXPECT_EQ(ReadFileBytes(Route("script")), script);
  }
}

// Old items whose tree the open refuses (an id twice, an item that is its own parent)
// give no converted route in place of the old one.
TEST_F(ScriptConverterTest, ARouteThatWouldNotOpenKeepsTheOldOne) {
  const struct {
    const char* what;
    std::vector<OldBytes> items;
  } cases[] = {
      {"an id twice", {OldItem(1, 1, 0, "Plant"), OldItem(2, 1, 1, "Pump"), OldItem(2, 1, 1, "Pump again")}},
      {"its own parent", {OldItem(1, 1, 0, "Plant"), OldItem(2, 1, 1, "Pump"), OldItem(3, 3, 1, "Loop")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(temp.path());
    fs::create_directories(Route());
    const std::string script = OldScript(4, 0, c.items);
    WriteFileBytes(Route("script"), script);
    m7100::ScriptConverter converter(temp.wpath(), L"route", nullptr);
    // The items themselves convert; it is the resulting tree that is refused, and this must happen
    // before the old route is moved away.
    EXPECT_EQ(converter.Run(), m7100::Conversion);
    EXPECT_EQ(ReadFileBytes(Route("script")), script);
    EXPECT_FALSE(Exists("route_tmp01.tmp"));
    EXPECT_FALSE(Exists("route_back01"));
    m7100::ProjectAnalyser project;
    // This code means an old script was found that can be converted, so it proves that no
    // half-accepted new script took its place.
    EXPECT_EQ(project.Open(temp.wpath(), L"route", true), m7100::BadVersionConvertable) << "still the old route";
  }
}

// An old data file whose records name another item (a file copied between items) becomes
// the converted item's file: its records carry that item's id, so that the file opens.
TEST_F(ScriptConverterTest, ConvertedRecordsCarryTheItemsId) {
  fs::create_directories(Route("data"));
  WriteFileBytes(Route("script"),
                 OldScript(4, 0, {OldItem(1, 1, 0, "Plant"), OldMeasurement(2, 1, 1, "Overall"),
                                  OldMeasurement(3, 1, 6, "Speed", 14, 4)}));
  OldBytes value(8);
  value.F64(0, 3.5);
  // The record names item 9 but lies in the file of item 2. Its value is a payload, while the
  // speed record below names item 7 and keeps its value in the header, so both kinds of record are
  // checked for the new id.
  WriteFileBytes(Route("data/Data_00002.bin"), OldRecordHeader(9, kTime, 1).str() + value.str());
  OldBytes speedHeader = OldRecordHeader(7, kTime, 1);
  speedHeader.F64(41, 25.0).U32(49, 13).U32(53, 4);
  WriteFileBytes(Route("data/Data_00003.bin"), speedHeader.str());
  m7100::ScriptConverter converter(temp.wpath(), L"route", nullptr);
  ASSERT_EQ(converter.Run(), m7100::NoError);
  m7100::ProjectAnalyser project;
  ASSERT_EQ(project.Open(temp.wpath(), L"route", true), m7100::NoError);
  for (std::uint32_t id : {2u, 3u}) {
    SCOPED_TRACE(id);
    auto buffer = m7100::CreateDataBufferForItem(project.FindItem(id), nullptr);
    ASSERT_TRUE(buffer);
    ASSERT_TRUE(buffer->OpenFile(pm::Utf8ToWide(Route("data")), id == 2 ? L"Data_00002.bin" : L"Data_00003.bin"));
    ASSERT_EQ(buffer->GetIndex().Count(), 1);
    EXPECT_EQ(buffer->GetIndex().Entry(0).header.itemId, id);
  }
}

// An old measurement declaring far more lines than any instrument measures comes from a
// damaged script: its data is refused as damaged before a buffer of that size is made.
TEST_F(ScriptConverterTest, ADefinitionBeyondTheInstrumentsCountsIsRefusedAsDamaged) {
  fs::create_directories(Route("data"));
  OldBytes spectrum = OldMeasurement(2, 1, 4, "Spectrum", 5, 5);
  spectrum.F32(kNode + 27, 0.0f).F32(kNode + 31, 400.0f).U8(kNode + 35, 0).U32(kNode + 36, 8000000);
  ProjectItem converted;
  ASSERT_TRUE(ConvertOldItem(spectrum.data(), converted));
  // Makes sure that converting the item alone doesn't reduce the huge line count; otherwise the
  // refusal looked for below would have no cause.
  ASSERT_GT(converted.node.measurement.definition.GetValueCount(), 3276801);
  WriteFileBytes(Route("script"), OldScript(4, 0, {OldItem(1, 1, 0, "Plant"), spectrum}));
  WriteFileBytes(Route("data/Data_00002.bin"), OldRecordHeader(2, kTime, 1).str() + std::string(64, '\0'));
  pm::test::MainLogCapture log;
  m7100::ScriptConverter converter(temp.wpath(), L"route", nullptr);
  // The result isn't checked: the test is about the reason given in the log.
  converter.Run();
  bool refused = false;
  // Both parts must stand in the same line, so that a limit message about some other item doesn't
  // count.
  for (const std::string& line : log.Lines())
    refused = refused || (line.find("item 2 declares") != std::string::npos &&
                          line.find("outside the instrument's limits") != std::string::npos);
  EXPECT_TRUE(refused);
}

TEST_F(ScriptConverterTest, AFailedSwapPutsTheOldProjectBack) {
  MakeOldRoute(4, 0);
  {
    // The scope ends before the checks, so the injected fault can't touch them or the clean-up of
    // the temporary folder.
    pm::FaultScope faults;
    // The first move goes through and the second fails, which stops the swap halfway and forces
    // the converter to undo what it has already moved.
    pm::FailCall("MoveFileExW", 2, 5 /* access */);
    m7100::ScriptConverter converter(temp.wpath(), L"route", nullptr);
    EXPECT_EQ(converter.Run(), m7100::Conversion);
  }
  EXPECT_EQ(ReadFileBytes(Route("script")), oldScript);
  EXPECT_FALSE(Exists("route_back01"));
  EXPECT_FALSE(Exists("route_tmp01.tmp"));
}

// The conversion killed before each of its file calls: the next start (a repair listing
// of the routes folder) finds the route under its name, old (to be converted again) or
// converted, never only under another name; a conversion run then leaves it converted,
// and the old route is kept as its backup.
TEST(ScriptConverterCrash, KilledAtEachCallLeavesTheRouteUnderItsName) {
  const std::string old = OldScript(4, 0, {OldItem(1, 1, 0, "Plant"), OldItem(2, 1, 1, "Pump"),
                                            OldMeasurement(3, 2, 8, "Stat")});
  // Used twice: as the operation that gets killed, and again in the check to finish a conversion
  // the kill prevented.
  const auto convert = [](const std::string& root) {
    m7100::ScriptConverter converter(pm::Utf8ToWide(root), L"route", nullptr);
    return converter.Run() == m7100::NoError;
  };
  TempDir dir(TempDir::Place::Memory);
  // The three functions set up a fresh route, run the conversion that is killed, and check what is
  // left. The check also sees a run that completed, marked by killedAt 0.
  const unsigned kills = pm::test::KillAtEachCall(
      dir.path(), [&old](const std::string& root) { pm::test::MakeTree(root + "/route", {{"script", old}}); },
      convert,
      [&](const pm::test::KillRun& run) {
        const std::string where = run.killedAt ? "killed before call " + std::to_string(run.killedAt) : "completed";
        std::vector<WIN32_FIND_DATAW> listing;
        // Stands for the next program start. It must come before the checks below, because the
        // listing itself repairs a swap that was broken off.
        ASSERT_EQ(ListFolderRepair(listing, pm::Utf8ToWide(run.root), L"*"), m7100::NoError) << where;
        // One row for the route, whichever order the folder lists its names in.
        const auto isRoute = [](const WIN32_FIND_DATAW& entry) { return std::wstring(entry.cFileName) == L"route"; };
        EXPECT_EQ(std::count_if(listing.begin(), listing.end(), isRoute), 1) << where;
        EXPECT_FALSE(fs::exists(run.root + "/route.bck")) << where;
        EXPECT_FALSE(fs::exists(run.root + "/route.old")) << where;
        ASSERT_TRUE(fs::exists(run.root + "/route/script")) << where;
        // No converted copy is left beside the route under a name of its own.
        for (const auto& entry : fs::directory_iterator(run.root)) {
          EXPECT_NE(entry.path().filename().string().rfind("route_tmp", 0), 0u) << where << " " << entry.path();
        }
        m7100::ProjectAnalyser project;
        const m7100::Ret opened = project.Open(pm::Utf8ToWide(run.root), L"route", true);
        project.Close();
        // True when the route is still the old one, so that this check has to convert it. The open
        // decides it, since a kill may fall on either side of the swap.
        const bool convertedHere = opened != m7100::NoError;
        if (convertedHere) {
          EXPECT_EQ(ReadFileBytes(run.root + "/route/script"), old) << where;
          // A run that wasn't killed must have left a converted route, so it may not reach this
          // branch.
          EXPECT_NE(run.killedAt, 0u);
          ASSERT_TRUE(convert(run.root)) << where;
        }
        ASSERT_EQ(project.Open(pm::Utf8ToWide(run.root), L"route", true), m7100::NoError) << where;
        EXPECT_EQ(IdsOf(project), (std::vector<std::uint32_t>{1, 2, 3})) << where;
        // The old route stays beside it under its backup name, wherever the kill fell, and
        // only once.
        EXPECT_EQ(ReadFileBytes(run.root + "/route_back01/script"), old) << where;
        // A second backup would mean that the repeated conversion had taken an already converted
        // route for an old one, or had backed up the old one twice.
        EXPECT_FALSE(fs::exists(run.root + "/route_back02")) << where;
      });
  // Guards against an empty test: if the file calls were no longer intercepted, the checks above
  // would pass without a kill.
  EXPECT_GE(kills, 6u);
}

// A kill between the swap's renames left the old route only under its marked set-aside
// name (".old", or ".bck" as a replacing copy leaves it): the next open finds it under its
// name (and offers the conversion again).
TEST_F(ScriptConverterTest, TheNextOpenPutsASetAsideRouteBack) {
  for (const std::string setAside : {"route.old", "route.bck"}) {
    fs::remove_all(temp.path());
    fs::create_directories(temp.path());
    MakeOldRoute(4, 0);
    // Builds by hand the state a kill leaves: no folder named route, and the old one under the
    // set-aside name.
    fs::rename(Route(""), temp.File(setAside));
    // The empty marker file tells a set-aside route from a user's folder that merely has such a
    // name.
    WriteFileBytes(temp.File(setAside + "/setaside.kt9"), "");
    m7100::ProjectAnalyser project;
    // The open puts the folder back before it reads the script, so the answer is the one for an
    // old route and not for a missing project.
    EXPECT_EQ(project.Open(temp.wpath(), L"route", true), m7100::BadVersionConvertable) << setAside;
    project.Close();
    EXPECT_EQ(ReadFileBytes(Route("script")), oldScript) << setAside;
    EXPECT_FALSE(Exists(setAside));
    m7100::ScriptConverter converter(temp.wpath(), L"route", nullptr);
    ASSERT_EQ(converter.Run(), m7100::NoError) << setAside;
    ASSERT_EQ(project.Open(temp.wpath(), L"route", true), m7100::NoError) << setAside;
    project.Close();
    EXPECT_EQ(ReadFileBytes(temp.File("route_back01/script")), oldScript) << setAside;
  }
}

TEST_F(ScriptConverterTest, OldScriptCutAnywhereStillConverts) {
  MakeOldRoute(4, 0);
  // Cut inside the fourth item (the spectrum) and inside the spectrum's second record.
  WriteFileBytes(Route("script"), oldScript.substr(0, 8 + 3 * 1024 + 500));
  // The script now holds its header, three whole items of 1024 bytes and 500 bytes of the fourth.
  // The data file is shortened too, to show that damage in both places doesn't stop the
  // conversion.
  const std::string data = ReadFileBytes(Route("data/Data_00004.bin"));
  WriteFileBytes(Route("data/Data_00004.bin"), data.substr(0, data.size() - 3));
  m7100::ScriptConverter converter(temp.wpath(), L"route", nullptr);
  ASSERT_EQ(converter.Run(), m7100::NoError);
  m7100::ProjectAnalyser project;
  ASSERT_EQ(project.Open(temp.wpath(), L"route", true), m7100::NoError);
  // The spectrum's item is incomplete and is left out, along with everything after it; the three
  // whole items remain.
  EXPECT_EQ(IdsOf(project), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(ScriptConverterTest, ScriptCutAtAnyByteConvertsTheWholeItemsBeforeTheCut) {
  const std::vector<std::uint32_t> oldIds = {1, 2, 3, 4, 5, 6, 7, 8};
  // The step of 331 is no divisor of the 1024-byte item, so the cuts fall at changing places
  // within the items: 0, 331, 662 and so on up to 7944.
  for (std::size_t cut = 0; cut <= 8 + 8 * 1024; cut += 331) {
    SCOPED_TRACE(cut);
    fs::remove_all(temp.path());
    fs::create_directories(temp.path());
    MakeOldRoute(4, 0);
    WriteFileBytes(Route("script"), oldScript.substr(0, cut));
    m7100::ScriptConverter converter(temp.wpath(), L"route", nullptr);
    // Without a whole header there is no version to go by, so the conversion fails and the cut
    // script stays as it is. From 8 bytes on, a cut is no error.
    if (cut < 8) {
      EXPECT_EQ(converter.Run(), m7100::Conversion);
      EXPECT_EQ(ReadFileBytes(Route("script")), oldScript.substr(0, cut));
      continue;
    }
    ASSERT_EQ(converter.Run(), m7100::NoError);
    std::vector<std::uint32_t> expected;
    // Whole items before the cut, by integer division: a cut at 3310 gives 3302 / 1024 = 3, so ids
    // 1, 2 and 3. Seven whole items still give six ids, because item 7 is the second root and is
    // dropped.
    for (std::size_t i = 0; i < (cut - 8) / 1024; ++i)
      if (oldIds[i] != 7) expected.push_back(oldIds[i]);
    // With a header but no whole item, as at cut 331, the run must succeed, but there is no tree
    // to compare.
    if (expected.empty()) continue;
    m7100::ProjectAnalyser project;
    ASSERT_EQ(project.Open(temp.wpath(), L"route", true), m7100::NoError);
    EXPECT_EQ(IdsOf(project), expected);
  }
}

}  // namespace
