// The saves of the route and recorder projects, each killed with SIGKILL before every one
// of its file calls in turn: the next start finds the old or the new content (never a
// part or a mix of the two), and the next save works.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "RouteFixture.h"
#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "core/fs/FileOps.h"
#include "core/values/FileTimes.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/FileFind.h"
#include "platform/base/TextCodec.h"
#include "projects/ProjectAnalyser.h"
#include "projects/ProjectRecorder.h"
#include "projects/RouteProjectFiles.h"

namespace {

namespace fs = std::filesystem;
using m7100::ProjectAnalyser;
using m7100::ProjectRecorder;
using pm::test::Fill;
using pm::test::FourLevelTree;
using pm::test::IdsOf;
using pm::test::KillAtEachCall;
using pm::test::KillRun;
using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

std::wstring W(const std::string& s) { return pm::Utf8ToWide(s); }

std::string Where(const KillRun& run) {
  return run.killedAt == 0 ? std::string("completed run") : "killed before call " + std::to_string(run.killedAt);
}

bool There(const std::string& path) { return fs::exists(path); }

// ---- Route save

// The state flags of measurements 4, 5 and 8 of the four-level tree, and the "info"
// flags a save writes for them.
struct RouteVersion {
  std::uint8_t states[3];
  std::uint8_t infoFlags;
};
constexpr RouteVersion kOldRoute{{1, 0, 3}, 4 + 2};
constexpr RouteVersion kNewRoute{{1, 1, 1}, 5};
constexpr RouteVersion kNextRoute{{0, 0, 0}, 0};
constexpr std::uint32_t kMeasurements[3] = {4, 5, 8};
const std::vector<std::uint32_t> kTreeIds = {1, 2, 3, 4, 5, 6, 7, 8};

void SetStates(ProjectAnalyser& project, const RouteVersion& version) {
  for (int i = 0; i < 3; ++i) {
    ProjectItem item = *project.FindItem(kMeasurements[i]);
    item.node.measurement.stateFlags = version.states[i];
    ASSERT_EQ(project.ReplaceItem(item, 0), m7100::NoError);
  }
}

bool HasStates(const ProjectAnalyser& project, const RouteVersion& version) {
  for (int i = 0; i < 3; ++i) {
    const ProjectItem* item = project.FindItem(kMeasurements[i]);
    if (item == nullptr || item->node.measurement.stateFlags != version.states[i]) return false;
  }
  return true;
}

void MakeRoute(const std::string& root, const RouteVersion& version) {
  fs::create_directories(root + "/Route");
  ProjectAnalyser project;
  Fill(project, FourLevelTree());
  SetStates(project, version);
  ASSERT_EQ(project.SaveAs(W(root), L"Route"), m7100::NoError);
  Json::Value limits(Json::objectValue);
  limits["alarm_ids"].append(1);
  project.SetItemLimits(4, limits, Json::Value(Json::arrayValue));
  ASSERT_EQ(project.SaveScriptex(), m7100::NoError);
}

// The next start: the project opens with the old or the new tree, its summary (as the
// project listing reads it) is the one a save of that tree writes, and the next save
// works and leaves no temporary file.
void ExpectOldOrNewRoute(const KillRun& run) {
  ProjectAnalyser project;
  ASSERT_EQ(project.Open(W(run.root), L"Route", false), m7100::NoError) << Where(run);
  EXPECT_EQ(IdsOf(project), kTreeIds) << Where(run);
  const bool isNew = HasStates(project, kNewRoute);
  EXPECT_TRUE(isNew || HasStates(project, kOldRoute)) << Where(run);
  if (run.killedAt == 0) {
    EXPECT_TRUE(isNew);
  }
  ProjectInfo info;
  ReadProjectInfo(W(run.root), L"Route", info);
  EXPECT_EQ(info.summaryFlags, (isNew ? kNewRoute : kOldRoute).infoFlags) << Where(run);
  EXPECT_EQ(info.rootNodeType, 0u) << Where(run);

  SetStates(project, kNextRoute);
  ASSERT_EQ(project.Save(), m7100::NoError) << Where(run);
  const std::string folder = run.root + "/Route/";
  EXPECT_FALSE(There(folder + "script.tmp")) << Where(run);
  EXPECT_FALSE(There(folder + "info.tmp")) << Where(run);
  ProjectAnalyser again;
  ASSERT_EQ(again.Open(W(run.root), L"Route", false), m7100::NoError) << Where(run);
  EXPECT_TRUE(HasStates(again, kNextRoute)) << Where(run);
  ReadProjectInfo(W(run.root), L"Route", info);
  EXPECT_EQ(info.summaryFlags, kNextRoute.infoFlags) << Where(run);
}

// Opens the route, gives it the new states and saves it (with a new extension entry
// saved together with the tree when asked).
bool SaveNewRoute(const std::string& root, bool withExtension) {
  ProjectAnalyser project;
  if (project.Open(W(root), L"Route", false) != m7100::NoError) return false;
  SetStates(project, kNewRoute);
  if (!withExtension) return project.Save() == m7100::NoError;
  project.SetScriptexMember("generation", Json::Value("new"));
  return project.SaveWithScriptex() == m7100::NoError;
}

TEST(ProjectCrash, RouteSaveKilledAtEachCall) {
  TempDir dir(TempDir::Place::Memory);
  const unsigned kills = KillAtEachCall(
      dir.path(), [](const std::string& root) { MakeRoute(root, kOldRoute); },
      [](const std::string& root) { return SaveNewRoute(root, false); }, ExpectOldOrNewRoute);
  EXPECT_GE(kills, 8u);
}

// The tree and its extension saved together (the waveform-animation page binds extension
// entries to the items), killed at each call: the next open finds both old or both new.
TEST(ProjectCrash, TreeAndExtensionSavedTogetherAreFoundBothOldOrBothNew) {
  TempDir dir(TempDir::Place::Memory);
  const unsigned kills = KillAtEachCall(
      dir.path(), [](const std::string& root) { MakeRoute(root, kOldRoute); },
      [](const std::string& root) { return SaveNewRoute(root, true); },
      [](const KillRun& run) {
        ProjectAnalyser project;
        ASSERT_EQ(project.Open(W(run.root), L"Route", false), m7100::NoError) << Where(run);
        const bool isNew = HasStates(project, kNewRoute);
        EXPECT_TRUE(isNew || HasStates(project, kOldRoute)) << Where(run);
        EXPECT_EQ(project.GetScriptexMember("generation").isString(), isNew) << Where(run);
        if (run.killedAt == 0) {
          EXPECT_TRUE(isNew);
        }
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(run.root + "/Route")) names.insert(entry.path().filename());
        EXPECT_EQ(names.count("scripts") + names.count("scripts.tmp") + names.count("scripts.err"), 0u) << Where(run);
        ProjectInfo info;
        ReadProjectInfo(W(run.root), L"Route", info);
        EXPECT_EQ(info.summaryFlags, (isNew ? kNewRoute : kOldRoute).infoFlags) << Where(run);
      });
  EXPECT_GE(kills, 10u);
}

// The project list is the first to read the project after a kill: it shows the summary
// and root type of the tree that opening it then finds, not those of a folder without
// its "script".
void ExpectListedAsItOpens(const KillRun& run) {
  ProjectListFacts facts;
  ReadProjectListFacts(W(run.root), L"Route", true, true, facts);
  ProjectAnalyser project;
  ASSERT_EQ(project.Open(W(run.root), L"Route", false), m7100::NoError) << Where(run);
  const bool isNew = HasStates(project, kNewRoute);
  EXPECT_TRUE(isNew || HasStates(project, kOldRoute)) << Where(run);
  EXPECT_EQ(facts.info.summaryFlags, (isNew ? kNewRoute : kOldRoute).infoFlags) << Where(run);
  ASSERT_NE(project.GetRoot(), nullptr);
  EXPECT_EQ(facts.rootType, project.GetRoot()->node.nodeType) << Where(run);
}

TEST(ProjectCrash, RouteSaveKilledAtEachCallIsListedAsItOpens) {
  TempDir dir(TempDir::Place::Memory);
  const unsigned kills = KillAtEachCall(
      dir.path(), [](const std::string& root) { MakeRoute(root, kOldRoute); },
      [](const std::string& root) { return SaveNewRoute(root, false); }, ExpectListedAsItOpens);
  EXPECT_GE(kills, 8u);
}

// A save of what changed, where both the tree and its extension did (an item's limits
// follow it, and the clearing and reset of a route save through it), killed at each call:
// the list first shows the summary of the tree that opening then finds, and the tree and
// the extension are both old or both new.
TEST(ProjectCrash, ChangedTreeAndExtensionAreFoundBothOldOrBothNewAndListedAsTheyOpen) {
  TempDir dir(TempDir::Place::Memory);
  const unsigned kills = KillAtEachCall(
      dir.path(), [](const std::string& root) { MakeRoute(root, kOldRoute); },
      [](const std::string& root) {
        ProjectAnalyser project;
        if (project.Open(W(root), L"Route", false) != m7100::NoError) return false;
        SetStates(project, kNewRoute);
        project.SetScriptexMember("generation", Json::Value("new"));
        return project.SaveChanges() == m7100::NoError;
      },
      [](const KillRun& run) {
        ProjectListFacts facts;
        ReadProjectListFacts(W(run.root), L"Route", true, false, facts);
        ProjectAnalyser project;
        ASSERT_EQ(project.Open(W(run.root), L"Route", false), m7100::NoError) << Where(run);
        const bool isNew = HasStates(project, kNewRoute);
        EXPECT_TRUE(isNew || HasStates(project, kOldRoute)) << Where(run);
        EXPECT_EQ(project.GetScriptexMember("generation").isString(), isNew) << Where(run);
        EXPECT_FALSE(project.GetItemLimits(4).isNull()) << Where(run);
        EXPECT_EQ(facts.info.summaryFlags, (isNew ? kNewRoute : kOldRoute).infoFlags) << Where(run);
        if (run.killedAt == 0) {
          EXPECT_TRUE(isNew);
        }
      });
  EXPECT_GE(kills, 10u);
}

// ---- Copy of a route without its data

std::set<std::wstring> RepairListing(const std::string& root) {
  std::vector<WIN32_FIND_DATAW> listing;
  EXPECT_EQ(ListFolderRepair(listing, W(root), L"*"), m7100::NoError);
  std::set<std::wstring> names;
  for (const auto& entry : listing) names.insert(entry.cFileName);
  return names;
}

// A copy that is there opens whole: every item reset, the limits with it.
void ExpectWholeCopy(const std::string& root, const std::string& where) {
  ProjectAnalyser copy;
  ASSERT_EQ(copy.Open(W(root), L"Copy", false), m7100::NoError) << where;
  EXPECT_EQ(IdsOf(copy), kTreeIds) << where;
  EXPECT_TRUE(HasStates(copy, kNextRoute)) << where;  // reset
  EXPECT_FALSE(copy.GetItemLimits(4).isNull()) << where;
  EXPECT_FALSE(There(root + "/Copy/error.kt9")) << where;
  EXPECT_FALSE(There(root + "/Copy/data")) << where;
  ProjectInfo info;
  ASSERT_TRUE(ReadProjectInfoFile(W(root + "/Copy"), info)) << where;
  EXPECT_EQ(info.summaryFlags, 0) << where;
}

void ExpectNoCopyOrAWholeOne(const KillRun& run, const std::string& original) {
  // The next start lists the folder for repair: the copy is whole and listed, or gone.
  const std::set<std::wstring> names = RepairListing(run.root);
  const bool copied = names.count(L"Copy") == 1;
  EXPECT_EQ(names, copied ? (std::set<std::wstring>{L"Route", L"Copy"}) : (std::set<std::wstring>{L"Route"}))
      << Where(run);
  EXPECT_FALSE(There(run.root + "/Copy.tmp")) << Where(run);
  EXPECT_EQ(ReadFileBytes(run.root + "/Route/script"), original) << Where(run);
  if (run.killedAt == 0) {
    EXPECT_TRUE(copied);
  }
  if (copied) ExpectWholeCopy(run.root, Where(run));
  // The retry with the same name: refused onto the whole copy, else made.
  ProjectAnalyser project;
  ASSERT_EQ(project.Open(W(run.root), L"Route", false), m7100::NoError) << Where(run);
  EXPECT_EQ(project.SaveCopyAs(W(run.root), L"Copy"), copied ? m7100::ItemExists : m7100::NoError) << Where(run);
  ExpectWholeCopy(run.root, Where(run) + ", retried");
}

TEST(ProjectCrash, SaveCopyAsKilledAtEachCall) {
  TempDir dir(TempDir::Place::Memory);
  std::string original;
  ProjectAnalyser project;  // opened before the child starts: the kills fall on the copy
  const unsigned kills = KillAtEachCall(
      dir.path(),
      [&original, &project](const std::string& root) {
        MakeRoute(root, kNewRoute);
        fs::create_directories(root + "/Route/data");
        WriteFileBytes(root + "/Route/data/Data_00004.bin", "data");
        original = ReadFileBytes(root + "/Route/script");
        ASSERT_EQ(project.Open(W(root), L"Route", false), m7100::NoError);
      },
      [&project](const std::string& root) { return project.SaveCopyAs(W(root), L"Copy") == m7100::NoError; },
      [&original](const KillRun& run) { ExpectNoCopyOrAWholeOne(run, original); });
  EXPECT_GE(kills, 10u);
}

// A copy killed earlier left "Copy.tmp" (with or without its marker): the retry removes
// it and succeeds, and so does the repair listing.
TEST(ProjectCrash, ALeftoverCopyFolderGoesWithTheRetryAndWithTheRepairListing) {
  TempDir dir;
  MakeRoute(dir.path(), kNewRoute);
  fs::create_directories(dir.File("Copy.tmp"));
  WriteFileBytes(dir.File("Copy.tmp/script.tmp"), "part");
  WriteFileBytes(dir.File("Copy.tmp/error.kt9"), "");
  ProjectAnalyser project;
  ASSERT_EQ(project.Open(dir.wpath(), L"Route", false), m7100::NoError);
  ASSERT_EQ(project.SaveCopyAs(dir.wpath(), L"Copy"), m7100::NoError);
  ExpectWholeCopy(dir.path(), "retry");
  EXPECT_FALSE(There(dir.File("Copy.tmp")));

  fs::create_directories(dir.File("Other.tmp"));
  WriteFileBytes(dir.File("Other.tmp/script"), "whole but unfinished");
  WriteFileBytes(dir.File("Other.tmp/error.kt9"), "");
  EXPECT_EQ(RepairListing(dir.path()), (std::set<std::wstring>{L"Route", L"Copy"}));
  EXPECT_FALSE(There(dir.File("Other.tmp")));
}

// The copy without data killed at each call: the next start finds no copy, or one that
// opens whole with every measurement reset and the limits with it; the retry makes it
// (9 onto the whole one).
TEST(ProjectCrash, CopyRouteWithoutDataKilledAtEachCall) {
  TempDir dir(TempDir::Place::Memory);
  const auto expectWhole = [](const std::string& root, const std::string& where) {
    ProjectAnalyser copy;
    ASSERT_EQ(copy.Open(W(root), L"Copy", false), m7100::NoError) << where;
    EXPECT_EQ(IdsOf(copy), kTreeIds) << where;
    for (const std::uint32_t id : kMeasurements) {
      EXPECT_EQ(copy.FindItem(id)->node.measurement.stateFlags, 0) << where << ", item " << id;
    }
    EXPECT_FALSE(copy.GetItemLimits(4).isNull()) << where;
    EXPECT_FALSE(There(root + "/Copy/error.kt9")) << where;
  };
  const unsigned kills = KillAtEachCall(
      dir.path(), [](const std::string& root) { MakeRoute(root, kNewRoute); },
      [](const std::string& root) { return CopyRouteWithoutData(W(root), L"Copy", L"Route") == m7100::NoError; },
      [&expectWhole](const KillRun& run) {
        const std::set<std::wstring> names = RepairListing(run.root);
        const bool copied = names.count(L"Copy") == 1;
        EXPECT_EQ(names, copied ? (std::set<std::wstring>{L"Route", L"Copy"}) : (std::set<std::wstring>{L"Route"}))
            << Where(run);
        if (run.killedAt == 0) {
          EXPECT_TRUE(copied);
        }
        if (copied) expectWhole(run.root, Where(run));
        EXPECT_EQ(CopyRouteWithoutData(W(run.root), L"Copy", L"Route"), copied ? m7100::ItemExists : m7100::NoError)
            << Where(run);
        expectWhole(run.root, Where(run) + ", retried");
      });
  EXPECT_GE(kills, 8u);
}

// A full disc while the limits are copied: no copy is left that would open without them.
TEST(ProjectCrash, CopyRouteWithoutDataFailingOnAFullDiscLeavesNoCopy) {
  TempDir dir;
  MakeRoute(dir.path(), kNewRoute);
  {
    pm::FaultScope faults;
    pm::FailCall("CopyFileData", 1, 112 /* disc full */);
    EXPECT_EQ(CopyRouteWithoutData(dir.wpath(), L"Copy", L"Route"), m7100::NoSpace);
  }
  EXPECT_EQ(RepairListing(dir.path()), (std::set<std::wstring>{L"Route"}));
  EXPECT_FALSE(There(dir.File("Copy.tmp")));
  EXPECT_EQ(CopyRouteWithoutData(dir.wpath(), L"Copy", L"Route"), m7100::NoError);
}

// ---- Recorder

// Blocks of the default geometry, one preview frame each; the bytes say which version.
void Record(ProjectRecorder& project, int blocks, char fill) {
  const RecordingSetup& setup = project.GetHeader().recordingSetup;
  const std::string block(static_cast<std::size_t>(setup.BlockBytes()), fill);
  const std::string frame(static_cast<std::size_t>(project.PreviewFrameBytes()), fill);
  for (int b = 0; b < blocks; ++b) {
    ASSERT_TRUE(project.WriteData(block.data(), static_cast<std::uint32_t>(block.size())));
    ASSERT_TRUE(project.WritePreview(frame.data(), static_cast<std::uint32_t>(frame.size())));
  }
}

const FILETIME kOldStart = FileTimeAdd(FILETIME{}, 133'000'000'000'000'000LL);
const FILETIME kNewStart = FileTimeAdd(FILETIME{}, 133'100'000'000'000'000LL);

RecorderTail FlaggedTail() {
  RecorderTail tail;
  tail.stopStatus = 9;
  tail.acFlagA[1] = 1;
  tail.dcFlag[3] = 1;
  return tail;
}

void MakeRecording(const std::string& root) {
  ASSERT_EQ(CreateRecorderProject(W(root), L"Rec"), m7100::NoError);
  ProjectRecorder project;
  ASSERT_EQ(project.Open(W(root), L"Rec"), m7100::NoError);
  ASSERT_EQ(project.StartRecording(DefaultRecordingSetup(), kOldStart, 0), m7100::NoError);
  Record(project, 3, 'o');
  project.Finish(FlaggedTail());
}

struct RecordingFiles {
  std::string data, preview, tail;
  bool operator==(const RecordingFiles&) const = default;
};

RecordingFiles FilesOf(const std::string& root) {
  const std::string folder = root + "/Rec/";
  return {ReadFileBytes(folder + "data"), ReadFileBytes(folder + "preview"), ReadFileBytes(folder + "tail")};
}

// The next start opens the old recording whole, or a recording without blocks, preview
// or tail flags (under the old header when the kill came before the new one took its
// name); a new recording then works.
void ExpectOldOrEmptyRecording(const KillRun& run, const RecordingFiles& old) {
  ProjectRecorder project;
  ASSERT_EQ(project.Open(W(run.root), L"Rec"), m7100::NoError) << Where(run);
  const bool newHeader = FileTimeEqual(project.GetStartTime(), kNewStart);
  EXPECT_TRUE(newHeader || FileTimeEqual(project.GetStartTime(), kOldStart)) << Where(run);
  const bool oldWhole = !newHeader && FilesOf(run.root) == old;
  if (oldWhole) {
    EXPECT_EQ(project.BlockCount(), 3) << Where(run);
    EXPECT_EQ(project.GetTail(), FlaggedTail()) << Where(run);
  } else {
    EXPECT_EQ(project.BlockCount(), 0) << Where(run);
    EXPECT_EQ(project.PreviewFrameCount(), 0) << Where(run);
    EXPECT_EQ(project.GetTail(), RecorderTail()) << Where(run);
  }
  if (run.killedAt == 0) {
    EXPECT_TRUE(newHeader);
    // A zero status under the new recording's start.
    const std::uint64_t ticks = (static_cast<std::uint64_t>(kNewStart.dwHighDateTime) << 32) | kNewStart.dwLowDateTime;
    std::string start;
    for (int i = 0; i < 8; ++i) start += static_cast<char>(ticks >> (8 * i));
    EXPECT_EQ(ReadFileBytes(run.root + "/Rec/tail"),
              std::string("\x1d\0\0\0\0", 5) + start + std::string(16, '\0'));
  }
  ASSERT_EQ(project.StartRecording(DefaultRecordingSetup(), kNewStart, 0), m7100::NoError) << Where(run);
  Record(project, 2, 'n');
  project.Finish(FlaggedTail());
  ProjectRecorder again;
  ASSERT_EQ(again.Open(W(run.root), L"Rec"), m7100::NoError) << Where(run);
  EXPECT_EQ(again.BlockCount(), 2) << Where(run);
  EXPECT_EQ(again.PreviewFrameCount(), 2) << Where(run);
  EXPECT_EQ(again.GetTail(), FlaggedTail()) << Where(run);
  EXPECT_FALSE(There(run.root + "/Rec/tail.tmp")) << Where(run);
  EXPECT_FALSE(There(run.root + "/Rec/header.tmp")) << Where(run);
}

TEST(ProjectCrash, StartRecordingKilledAtEachCall) {
  TempDir dir(TempDir::Place::Memory);
  RecordingFiles old;
  // Opened before the child starts, as the recorder screen holds it open: the kills fall
  // on the start alone.
  ProjectRecorder project;
  const unsigned kills = KillAtEachCall(
      dir.path(),
      [&old, &project](const std::string& root) {
        MakeRecording(root);
        old = FilesOf(root);
        ASSERT_EQ(project.Open(W(root), L"Rec"), m7100::NoError);
      },
      [&project](const std::string&) {
        return project.StartRecording(DefaultRecordingSetup(), kNewStart, 0) == m7100::NoError;
      },
      [&old](const KillRun& run) { ExpectOldOrEmptyRecording(run, old); });
  EXPECT_GE(kills, 8u);
}

// Creating a recorder project, empty or from another one's header, killed at each call:
// the next start finds no folder, or one that opens with the header; the retry makes it
// (9 onto the whole one).
TEST(ProjectCrash, CreateRecorderProjectKilledAtEachCall) {
  struct Case {
    const char* name;
    bool fromSource;
  };
  for (const Case c : {Case{"empty", false}, Case{"from a source", true}}) {
    TempDir dir(TempDir::Place::Memory);
    const auto create = [&c](const std::string& root) {
      return c.fromSource ? CreateRecorderProjectFrom(W(root), L"New", L"Rec") : CreateRecorderProject(W(root), L"New");
    };
    // One recording without blocks (its header is what is copied), copied into each
    // run's folder.
    const std::string model = dir.File("model");
    {
      ASSERT_EQ(CreateRecorderProject(W(model), L"Rec"), m7100::NoError);
      ProjectRecorder project;
      ASSERT_EQ(project.Open(W(model), L"Rec"), m7100::NoError);
      ASSERT_EQ(project.StartRecording(DefaultRecordingSetup(), kOldStart, 0), m7100::NoError);
    }
    const unsigned kills = KillAtEachCall(
        dir.path() + "/runs",
        [&model](const std::string& root) {
          fs::create_directories(root);
          fs::copy(model, root, fs::copy_options::recursive);
        },
        [&create](const std::string& root) { return create(root) == m7100::NoError; },
        [&](const KillRun& run) {
          const std::string where = std::string(c.name) + ", " + Where(run);
          const std::set<std::wstring> names = RepairListing(run.root);
          const bool made = names.count(L"New") == 1;
          EXPECT_EQ(names, made ? (std::set<std::wstring>{L"Rec", L"New"}) : (std::set<std::wstring>{L"Rec"})) << where;
          if (run.killedAt == 0) {
            EXPECT_TRUE(made) << where;
          }
          const auto expectOpens = [&](const std::string& what) {
            ProjectRecorder project;
            ASSERT_EQ(project.Open(W(run.root), L"New"), m7100::NoError) << what;
            EXPECT_EQ(project.BlockCount(), 0) << what;
            if (c.fromSource) {
              EXPECT_TRUE(FileTimeEqual(project.GetStartTime(), kOldStart)) << what;
            }
          };
          if (made) expectOpens(where);
          EXPECT_EQ(create(run.root), made ? m7100::ItemExists : m7100::NoError) << where;
          expectOpens(where + ", retried");
        });
    EXPECT_GE(kills, 4u) << c.name;
  }
}

// Finishing replaces the tail whole: the old one or the new one, never a torn one.
TEST(ProjectCrash, FinishKilledAtEachCall) {
  TempDir dir(TempDir::Place::Memory);
  RecorderTail newer;
  newer.stopStatus = 0x44;
  newer.acFlagB[0] = 1;
  newer.acFlagB[3] = 1;
  ProjectRecorder finishing;
  const unsigned kills = KillAtEachCall(
      dir.path(),
      [&finishing](const std::string& root) {
        MakeRecording(root);
        ASSERT_EQ(finishing.Open(W(root), L"Rec"), m7100::NoError);
      },
      [&finishing, &newer](const std::string&) {
        finishing.Finish(newer);
        return true;
      },
      [&newer](const KillRun& run) {
        ProjectRecorder project;
        ASSERT_EQ(project.Open(W(run.root), L"Rec"), m7100::NoError) << Where(run);
        EXPECT_EQ(project.BlockCount(), 3) << Where(run);
        const bool isNew = project.GetTail() == newer;
        EXPECT_TRUE(isNew || project.GetTail() == FlaggedTail()) << Where(run);
        EXPECT_EQ(ReadFileBytes(run.root + "/Rec/tail").size(), RecorderTail::kChunkSize) << Where(run);
        if (run.killedAt == 0) {
          EXPECT_TRUE(isNew);
        }
      });
  EXPECT_GE(kills, 3u);
}

// What a copy from another system can bring into a set of files saved together (a name
// that is no UTF-8, holds "\\" or a control character) or put under the set's name (a
// plain file) never keeps a route ("scripts") or a recording ("speed") from opening, nor
// from opening again; what cannot be finished is kept beside the files, and the next save
// works.
TEST(ProjectCrash, AProjectOpensWhateverItsSetOfFilesHolds) {
  struct Kind {
    const char* what;
    const char* folder;
    const char* set;
    std::function<void(const std::string& root)> make;
    std::function<void(const std::string& root, const std::string& where, bool again)> opensAndSaves;
  };
  const Kind kinds[] = {
      {"route", "Route", "scripts", [](const std::string& root) { MakeRoute(root, kOldRoute); },
       [](const std::string& root, const std::string& where, bool again) {
         ProjectAnalyser project;
         ASSERT_EQ(project.Open(W(root), L"Route", false), m7100::NoError) << where;
         EXPECT_TRUE(HasStates(project, again ? kNewRoute : kOldRoute)) << where;
         SetStates(project, kNewRoute);
         EXPECT_EQ(project.Save(), m7100::NoError) << where;
       }},
      {"recording", "Rec", "speed", [](const std::string& root) { MakeRecording(root); },
       [](const std::string& root, const std::string& where, bool) {
         ProjectRecorder project;
         ASSERT_EQ(project.Open(W(root), L"Rec"), m7100::NoError) << where;
         EXPECT_EQ(project.BlockCount(), 3) << where;
         double obtained = 0.0;
         EXPECT_EQ(project.ChangeSpeed(25.0, obtained), m7100::NoError) << where;
       }},
  };
  // Relative to the set's path; an empty name puts a plain file under the set's name.
  const char* const strays[] = {"/odd\xff", "/a\\b", "/a\x01", ""};
  for (const Kind& kind : kinds) {
    for (const char* stray : strays) {
      const std::string where = std::string(kind.what) + ", stray \"" + stray + "\"";
      TempDir dir;
      kind.make(dir.path());
      const std::string folder = dir.path() + "/" + kind.folder;
      if (*stray != '\0') fs::create_directories(folder + "/" + kind.set);
      WriteFileBytes(folder + "/" + kind.set + stray, "from elsewhere");
      kind.opensAndSaves(dir.path(), where, false);
      kind.opensAndSaves(dir.path(), where + ", again", true);
      EXPECT_EQ(ReadFileBytes(folder + "/" + kind.set + "_back01" + stray), "from elsewhere") << where;
      EXPECT_FALSE(There(folder + "/" + kind.set)) << where;
    }
  }
}

}  // namespace
