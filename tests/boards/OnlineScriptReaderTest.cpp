/*
 * Checks how OnlineScriptReader turns the two script files of a directory, script.m52 (the own
 * script) and script.ornat (the online system's), into one script, a map of measurement ids and a
 * set-up for each board. The tests save scripts to a temporary directory with Write, call load on
 * a reader bound to that directory and to an instrument of two boards, and compare the merged
 * result, the errors and the log lines. The own script is read first: if it is damaged the load
 * fails, while a damaged online script is only logged. The second argument of load says whether
 * the instrument gets the set-ups too.
 */
#include "boards/OnlineScriptReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boards/Instrument.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"
#include "core/io/Config.h"
#include "core/log/Ret.h"
#include "datamodel/measdef/MeasDef.h"
#include "projects/OrnatScript.h"
#include "settings/InstrumentGlobals.h"

namespace {

using pm::test::TempDir;

// A measurement on the given channels; a second channel only for a type that has one.
ProjectItem Measurement(std::uint32_t id, MeasType type, int channel, int second = -1) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(type);
  *def.GetChannelPtr() = static_cast<std::uint8_t>(channel);
  // Without a second channel the field stays as SetType left it.
  if (second >= 0) *def.GetSecondChannelPtr() = static_cast<std::uint8_t>(second);
  return item;
}

// A board record whose nine ready flags are all set, but for the cleared ones.
OrnatPoint Board(std::initializer_list<int> notReady = {}, float triggerLevel = 1.0f) {
  OrnatPoint point;
  // Flags 0 to 3 stand for the AC inputs, 4 to 7 for the DC inputs and 8 for the tacho, so DC
  // input 3 is flag 4 + 3 = 7.
  std::fill(std::begin(point.masks), std::end(point.masks), std::uint8_t{1});
  for (const int flag : notReady) point.masks[flag] = 0;
  point.setup.options.thresholdLevel = triggerLevel;
  // Mode 1 and time 7 differ from the 3 and 1 expected in the built set-ups, so a test can tell
  // values set by the reader from values read from the file.
  point.setup.options.runUpMode = 1;
  point.setup.options.runUpTime = 7.0f;
  point.setup.bearings[0].SetDefault();
  return point;
}

// What Write puts into one script file: boards become its points, measurements its items and
// conditions its script points. The constructor lets a test leave the conditions out.
struct ScriptContent {
  ScriptContent(std::wstring name, std::vector<OrnatPoint> boards, std::vector<ProjectItem> measurements,
             std::vector<ProjectItem> conditions = {})
      : name(std::move(name)), boards(std::move(boards)), measurements(std::move(measurements)),
        conditions(std::move(conditions)) {}

  std::wstring name;
  std::vector<OrnatPoint> boards;
  std::vector<ProjectItem> measurements;
  std::vector<ProjectItem> conditions;
};

class OnlineScriptReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    instrument_.InitCnt(2, 2);
    instrument_.InitChannelsCnt(4, 4);
    // The ball counts are 9 on board 0 and 10 on board 1, so bearings taken from the wrong board
    // would show in the comparison.
    for (int b = 0; b < 2; ++b) {
      Bearing& bearing = instrument_.GetMeasSettings(b)->bearings[1];
      bearing.kind = Bearing::kGeometry;
      bearing.outerRingRotates = 1;
      bearing.entry.ballCount = 9 + b;
    }
    // Lines captured up to here belong to the preparation, and Logged leaves them out.
    mark_ = log_.Lines().size();
  }

  // The log lines written since the set-up.
  std::vector<std::string> Logged() const {
    const std::vector<std::string> lines = log_.Lines();
    return std::vector<std::string>(lines.begin() + static_cast<long>(mark_), lines.end());
  }

  // The fatal check at the end only leaves this helper. The test that called it runs on and is
  // marked as failed.
  void Write(const std::wstring& file, const ScriptContent& content) {
    OrnatScript script;
    script.name = content.name;
    script.points = content.boards;
    for (const ProjectItem& item : content.measurements) {
      OrnatItemEntry entry;
      entry.item = item;
      script.items.push_back(entry);
    }
    for (const ProjectItem& item : content.conditions) {
      ScriptPoint point;
      point.item = item;
      script.scriptPoints.push_back(point);
    }
    ASSERT_EQ(script.SaveVerified(dir_.WFile(file)), m7100::NoError);
  }

  static std::vector<std::uint32_t> Ids(const OrnatScript& script) {
    std::vector<std::uint32_t> ids;
    for (const OrnatItemEntry& e : script.items) ids.push_back(e.item.id);
    return ids;
  }
  // Searches the measurements first and then the conditions, so a test must not use one id in both
  // lists. An unknown id records a failure instead of passing as disabled.
  static bool Enabled(const OrnatScript& script, std::uint32_t id) {
    for (const OrnatItemEntry& e : script.items)
      if (e.item.id == id) return e.item.node.measurement.valid != 0;
    for (const ScriptPoint& p : script.scriptPoints)
      if (p.item.id == id) return p.item.node.measurement.valid != 0;
    ADD_FAILURE() << "no entry " << id;
    return false;
  }

  // The reader is built from the directory and the instrument, so both must be declared before it.
  TempDir dir_;
  Instrument instrument_;
  pm::test::MainLogCapture log_;
  std::size_t mark_ = 0;
  OnlineScriptReader reader_{instrument_, dir_.wpath()};
};

TEST_F(OnlineScriptReaderTest, OnlyTheOnlineSystemsScriptLoadsWithEveryMeasurementIdInTheMap) {
  Write(L"script.ornat", {L"Plant A", {Board()}, {Measurement(11, kMeasSpectrum, 0), Measurement(12, kMeasSpeed, 0)}});
  std::vector<CString> errors;
  ASSERT_TRUE(reader_.load(&errors, false));
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(reader_.isLoaded());
  EXPECT_EQ(Ids(reader_.getScript()), (std::vector<std::uint32_t>{11, 12}));
  EXPECT_EQ(reader_.getScript().itemCount, 2u);
  EXPECT_EQ(reader_.getSourceName(), CString(L"Plant A"));
  ASSERT_NE(reader_.getMeasurementIds(), nullptr);
  const OnlineScriptReader::IdMap expected{{11, CString(L"Plant A")}, {12, CString(L"Plant A")}};
  EXPECT_EQ(*reader_.getMeasurementIds(), expected);
  const std::string ornat = pm::WideToUtf8(dir_.WFile(L"script.ornat"));
  // The missing script.m52 leaves no line of its own as long as the online system's script loads.
  EXPECT_EQ(Logged(), (std::vector<std::string>{"Ornat: reading " + ornat + ".", "Ornat: succesfully read (2 meases)",
                                                    "Script loaded succesfully (2 meases)."}));
}

TEST_F(OnlineScriptReaderTest, BothScriptsRunTheOwnMeasurementsFirstAndOrTheReadyFlags) {
  // Flags are joined with OR: the own script clears 1 and 5, the online one 5 and 8, so only 5
  // stays 0 in the result.
  Write(L"script.m52", {L"own", {Board({1, 5})}, {Measurement(1, kMeasSpectrum, 0), Measurement(2, kMeasDc, 4)}});
  Write(L"script.ornat",
        {L"Plant B", {Board({5, 8}), Board({}, 3.5f)}, {Measurement(21, kMeasSpectrum, 2)}, {Measurement(31, kMeasDc, 0)}});
  ASSERT_TRUE(reader_.load(nullptr, false));
  const OrnatScript& script = reader_.getScript();
  EXPECT_EQ(Ids(script), (std::vector<std::uint32_t>{1, 2, 21}));
  EXPECT_EQ(script.itemCount, 3u);
  // The own script lists one board and the online system's lists two, so the second board comes
  // from the latter.
  ASSERT_EQ(script.points.size(), 2u);
  // Board 0: AC input 1 was not ready in the own script only, DC input 1 in neither, the
  // tacho in the online system's only.
  const std::vector<std::uint8_t> masks(std::begin(script.points[0].masks), std::end(script.points[0].masks));
  EXPECT_EQ(masks, (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 0, 1, 1, 1}));
  ASSERT_EQ(script.scriptPoints.size(), 1u);
  EXPECT_EQ(script.scriptPoints[0].item.id, 31u);
  // Only the online system's measurements are named in the map.
  const OnlineScriptReader::IdMap expected{{21, CString(L"Plant B")}};
  EXPECT_EQ(*reader_.getMeasurementIds(), expected);
  // Two own measurements and one of the online system's make 3. Condition 31 is carried over but
  // not counted.
  EXPECT_EQ(Logged().back(), "Script loaded succesfully (3 meases).");
  // Loaded again without the online system's script: its measurements, name and map are gone.
  ASSERT_TRUE(DeleteFileW(dir_.WFile(L"script.ornat").c_str()));
  // The same reader is used again, so this also shows that a load starts afresh and does not add
  // to the previous result.
  ASSERT_TRUE(reader_.load(nullptr, false));
  EXPECT_EQ(Ids(reader_.getScript()), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_TRUE(reader_.getSourceName().IsEmpty());
  // No online script means no map at all, not an empty one, so users of the map must check for
  // null.
  EXPECT_EQ(reader_.getMeasurementIds(), nullptr);
}

TEST_F(OnlineScriptReaderTest, MeasurementsAndConditionsOnInputsNotReadyAreDisabled) {
  // Board 1 of the script: AC input 2 (channel 6), DC input 3 (channel 7) and the tacho not ready.
  Write(L"script.m52", {L"own",
                        {Board(), Board({2, 4 + 3, 8})},
                        {Measurement(1, kMeasSpectrum, 6), Measurement(2, kMeasSpectrum, 5),
                         Measurement(3, kMeasSpectrum, 10), Measurement(4, kMeasSpectrum2, 0, 6),
                         Measurement(5, kMeasDc, 7), Measurement(6, kMeasDc, 6), Measurement(7, kMeasSpeed, 1),
                         Measurement(8, kMeasSpeed, 0), Measurement(9, kMeasSpeed, 5)},
                        {Measurement(41, kMeasSpectrum, 6), Measurement(42, kMeasDc, 2)}});
  ASSERT_TRUE(reader_.load(nullptr, false));
  // Channels are numbered through the boards, four to each: AC channel 6 is 1 * 4 + 2, input 2 of
  // board 1, whose flag 2 is cleared. DC channel 6 is the same input number but uses flag 4 + 2 =
  // 6, which is set. For a speed measurement the channel is the board number itself. Channel 10
  // gives board 2, which the script does not list, and a board without flags disables nothing.
  const struct {
    std::uint32_t id;
    bool enabled;
    const char* why;
  } cases[] = {
      {1, false, "AC channel 6 is input 2 of board 1"},
      {2, true, "AC channel 5 is ready"},
      {3, true, "AC channel 10 lies on a board the script does not list"},
      {4, false, "the second channel of a two-channel spectrum is not ready"},
      {5, false, "DC channel 7 is DC input 3 of board 1"},
      {6, true, "DC channel 6 is ready"},
      {7, false, "the tacho of board 1 is not ready"},
      {8, true, "the tacho of board 0 is ready"},
      {9, true, "tacho 5 lies on a board the script does not list"},
      {41, false, "a condition on AC channel 6"},
      {42, true, "a condition on a ready DC input"},
  };
  // Disabled entries stay in the script with their valid flag at 0. They are not removed, so each
  // id must still be found.
  for (const auto& c : cases) EXPECT_EQ(Enabled(reader_.getScript(), c.id), c.enabled) << c.why;
}

TEST_F(OnlineScriptReaderTest, BoardSetupsAreBuiltOnlyForTheInstrumentsBoardsWithItsBearings) {
  // The trigger levels 2, 3 and 4 mark the boards, so each set-up can be traced to its place in
  // the script. The third has no counterpart in the instrument and is dropped.
  Write(L"script.m52", {L"own", {Board({}, 2.0f), Board({}, 3.0f), Board({}, 4.0f)}, {Measurement(1, kMeasSpectrum, 0)}});
  ASSERT_TRUE(reader_.load(nullptr, false));
  const std::vector<MeasPlaceSetup>& setups = reader_.getBoardSetups();
  ASSERT_EQ(setups.size(), 2u) << "three boards in the script, two in the instrument";
  for (int b = 0; b < 2; ++b) {
    const MeasPlaceSetup& s = setups[static_cast<std::size_t>(b)];
    EXPECT_EQ(s.options.thresholdLevel, 2.0f + static_cast<float>(b)) << "the script's own set-up";
    // Board wrote mode 1 and time 7 to the file, so these two values are set while the set-up is
    // built. The threshold above is kept from the script, and the bearings below come from the
    // instrument.
    EXPECT_EQ(s.options.runUpMode, 3u);
    EXPECT_EQ(s.options.runUpTime, 1.0f);
    EXPECT_EQ(s.options.runUpSpeed, 1.0f) << "the seventh field is left alone";
    for (int i = 0; i < MeasPlaceSetup::kBearings; ++i)
      EXPECT_EQ(s.bearings[i], instrument_.GetMeasSettings(b)->bearings[i]) << "bearing " << i;
  }
  // Without apply the instrument keeps its own set-up.
  EXPECT_NE(instrument_.GetMeasSettings(0)->options.thresholdLevel, 2.0f);
}

TEST_F(OnlineScriptReaderTest, ApplyHandsTheSetupsToTheInstrumentAndMergesTheExtraSettings) {
  Write(L"script.m52", {L"own", {Board({}, 2.5f)}, {Measurement(1, kMeasSpectrum, 0)}});
  InstrumentGlobals& globals = GetInstrumentGlobals();
  // The globals are shared by the whole process, so the value is kept here and put back once it
  // has been checked.
  const std::int32_t saved = globals.precisionGraph;
  // The extra settings lie in a file of their own beside the scripts, and the load with apply
  // merges them into the globals.
  ASSERT_TRUE(IniWrite(L"globals", L"precision graph", L"7", dir_.WFile(L"scriptEx.cfg").c_str()));
  ASSERT_TRUE(reader_.load(nullptr, true));
  EXPECT_EQ(globals.precisionGraph, 7);
  globals.precisionGraph = saved;
  EXPECT_EQ(instrument_.GetMeasSettings(0)->options.thresholdLevel, 2.5f);
  EXPECT_EQ(instrument_.GetMeasSettings(0)->options.runUpMode, 3u);
  // Board 1 is not in the script: untouched.
  EXPECT_EQ(instrument_.GetMeasSettings(1)->options.runUpMode, MeasPlaceOptions().runUpMode);
  EXPECT_EQ(reader_.applyToInstrument(), 1);
}

TEST_F(OnlineScriptReaderTest, WithoutEitherScriptTheLoadFailsNamingTheOwnScript) {
  std::vector<CString> errors;
  EXPECT_FALSE(reader_.load(&errors, true));
  EXPECT_FALSE(reader_.isLoaded());
  // Only the own script's failure reaches the caller's list. The absent online script appears in
  // the log alone.
  EXPECT_EQ(errors, (std::vector<CString>{GetRetText(m7100::FileDescriptor)}));
  const std::string dir = pm::WideToUtf8(dir_.wpath());
  // The online script is looked for although the own one is absent, and the load fails only when
  // neither is there. The two messages join directory and file name with different separators, and
  // the comparison is exact.
  EXPECT_EQ(Logged(), (std::vector<std::string>{"Ornat: " + dir + "/script.ornat not found.",
                                                    "Cannot load script " + dir + "\\script.m52 (File could not be opened)."}));
}

TEST_F(OnlineScriptReaderTest, ADamagedOwnScriptClearsTheReaderAndSkipsTheOnlineSystemsScript) {
  Write(L"script.ornat", {L"Plant C", {Board()}, {Measurement(21, kMeasSpectrum, 0)}});
  ASSERT_TRUE(reader_.load(nullptr, false));
  // A second owner of the map, standing in for an engine that was opened with it before the next
  // load.
  const std::shared_ptr<OnlineScriptReader::IdMap> engineIds = reader_.getMeasurementIds();
  Write(L"script.m52", {L"own", {Board()}, {Measurement(1, kMeasSpectrum, 0)}});
  const std::string path = pm::WideToUtf8(dir_.WFile(L"script.m52"));
  std::string bytes = pm::test::ReadFileBytes(path);
  bytes[0] = 2;  // a version the reader does not know
  pm::test::WriteFileBytes(path, bytes);
  // The first load has logged its own lines, so the comparison below starts after them.
  const std::size_t before = Logged().size();

  std::vector<CString> errors;
  EXPECT_FALSE(reader_.load(&errors, false));
  EXPECT_EQ(errors, (std::vector<CString>{GetRetText(m7100::BadVersion)}));
  EXPECT_FALSE(reader_.isLoaded());
  // A failed load leaves nothing of the earlier successful one: script, map, set-ups and name are
  // all reset.
  EXPECT_EQ(reader_.getScript(), OrnatScript());
  EXPECT_EQ(reader_.getMeasurementIds(), nullptr);
  EXPECT_TRUE(reader_.getBoardSetups().empty());
  EXPECT_TRUE(reader_.getSourceName().IsEmpty());
  const std::vector<std::string> lines = Logged();
  // This single line shows that script.ornat was not opened again, since reading it would have
  // logged an "Ornat:" line.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()),
            (std::vector<std::string>{"Cannot load script " + pm::WideToUtf8(dir_.wpath()) +
                                      "\\script.m52 (Bad Version)."}));
  // The engine that was opened with the map keeps it.
  ASSERT_NE(engineIds, nullptr);
  // The reader gave up its pointer without emptying the map, so the other owner still finds id 21.
  // Clearing the map in place would break this.
  EXPECT_EQ(engineIds->count(21), 1u);
}

TEST_F(OnlineScriptReaderTest, ADamagedOnlineSystemsScriptIsLoggedAndTheOwnOneRuns) {
  Write(L"script.m52", {L"own", {Board()}, {Measurement(1, kMeasSpectrum, 0)}});
  // The length is given because the text contains zero bytes, at the first of which a plain
  // literal would end.
  pm::test::WriteFileBytes(pm::WideToUtf8(dir_.WFile(L"script.ornat")), std::string("\x01\0\0\0\x05", 5));
  // The load still succeeds, unlike with a damaged own script.
  ASSERT_TRUE(reader_.load(nullptr, false));
  EXPECT_EQ(Ids(reader_.getScript()), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(reader_.getMeasurementIds(), nullptr);
  const std::vector<std::string> lines = Logged();
  // One line for the start of reading, one for the error and one for the success with the own
  // measurement alone.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].rfind("Ornat: err while reading script - ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "Script loaded succesfully (1 meases).");
}

}  // namespace
