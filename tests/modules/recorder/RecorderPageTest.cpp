// The recorder page driven by keys: making a record, recording into it from the
// demonstration source, the preview of the finished record and saving a part of it, the
// states the page passes through and the keys each state offers.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "RecorderPageScene.h"
#include "boards/FtdiDriver.h"
#include "boards/RecordPlayer.h"
#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "core/values/FileTimes.h"
#include "graphs/live/CGraphRecActual.h"
#include "platform/base/TextCodec.h"
#include "platform/usb/SoftwareBoard.h"
#include "records/RecConverter.h"
#include "settings/texts/TextsCommon.h"
#include "shell/CKT9Dlg.h"
#include "shell/MainWindowScene.h"
#include "texts/DateTexts.h"

namespace {

namespace fs = std::filesystem;
using pm::test::ReadFileBytes;

class RecorderPage : public pm::test::RecorderPageScene {};

// Whole blocks, header and tail of a record read back by the player.
struct ReadBack {
  std::int64_t blocks = -1;
  bool tail = false;
  std::int32_t rate = 0;
};
ReadBack ReadRecord(const std::wstring& name) {
  ReadBack out;
  RecordPlayer player;
  if (!player.OpenRecord(AppPaths::Get().RecorderDir, name)) return out;
  out.blocks = player.BlockCount();
  out.rate = player.GetHeader().recordingSetup.GetSampleRate();
  out.tail = fs::exists(fs::path(AppPaths::Get().RecorderDir) / name / "tail");
  player.Close();
  return out;
}

TEST_F(RecorderPage, ARecordIsMadeRecordedPreviewedAndAPartSavedByKeys) {
  Enter();
  ASSERT_NE(List(), nullptr);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Utf8(List()->options.title), "Project List");
  Shot("list-empty");

  // New proposes the first free numbered name.
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  Command(ScreenModulRecorder::kNew);
  ASSERT_EQ(seen, (std::vector<std::string>{"entry Enter the name.|Recorder01"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Recorder01"}));

  // Enter opens it; without data the settings dialog comes, F2 saves it.
  seen.clear();
  ReadOpen();
  ui.ScriptCall([this] { Shot("settings-dialog"); });
  ui.ScriptKey(VK_F2);
  Key(VK_RETURN);
  ASSERT_EQ(seen, (std::vector<std::string>{"settings"}));
  EXPECT_EQ(List(), nullptr);
  EXPECT_TRUE(Page().GetRecord().IsOpen());
  EXPECT_EQ(Pane(0), "Recorder01");
  EXPECT_TRUE(fs::exists(Records() / "Recorder01" / "header"));

  // Enter records: the live graph over the record buffer and the elapsed time in pane 1.
  Key(VK_RETURN);
  ASSERT_TRUE(Page().IsMeasuring());
  ASSERT_NE(Page().GetLiveGraph(), nullptr);
  EXPECT_FALSE(KeyEnabled(15));
  RecordFor(20'000'000);  // two seconds
  ui.AdvanceClock(ScreenModul::kPollMs);
  ui.RunUntilIdle();
  // The page's clock moves on while the board's thread records, further on a busy machine:
  // the pane shows an elapsed time, not exactly two seconds.
  EXPECT_TRUE(std::regex_match(Pane(1).substr(0, 8), std::regex("00:[0-5][0-9]:[0-5][0-9]"))) << Pane(1);
  Shot("recording");

  // Esc stops; the finished record opens in the preview with its start and duration.
  Key(VK_ESCAPE);
  RunToEnd();
  ASSERT_NE(Page().GetPreviewAll(), nullptr);
  EXPECT_EQ(Page().GetLiveGraph(), nullptr);
  SettlePreview();
  const ReadBack recorded = ReadRecord(L"Recorder01");
  ASSERT_GT(recorded.blocks, 2);
  EXPECT_TRUE(recorded.tail);
  {
    m7100::ProjectRecorder back;
    ASSERT_EQ(back.Open(Records().wstring(), L"Recorder01"), m7100::NoError);
    EXPECT_EQ(Pane(0), "Recorder01 - " + Utf8(FormatFileTime(back.GetStartTime())) + " (" +
                           Utf8(FormatHms(static_cast<std::uint64_t>(back.Duration()))) + ")");
  }
  EXPECT_EQ(PairLabel(0), "Length");
  EXPECT_EQ(KeyText(2), "Zoom");
  Shot("preview-cursor");

  // The zoom layer and the other view modes.
  Key(VK_F4);
  EXPECT_EQ(Page().GetViewMode(), 1);
  EXPECT_EQ(PairLabel(0), "Zoom X");
  EXPECT_EQ(PairLabel(1), "Zoom Y");
  Shot("preview-layer1");
  Key(VK_BACK);
  EXPECT_EQ(Page().GetViewMode(), 0);
  // The view modes in turn; the arrow keys follow the mode.
  std::vector<int> modes;
  for (int i = 0; i < 3; ++i) {
    Page().OnGraphKey1();
    ui.RunUntilIdle();
    modes.push_back(Page().GetPreviewAll()->GetViewMode());
    Shot("preview-mode-" + std::to_string(modes.back()));
  }
  EXPECT_NE(modes[0], LayerWndRecPreviewAll::kCursorMode);
  Page().GetPreviewAll()->SetCursorMode();
  Page().UpdateSoftKeys();

  // Up shrinks the selection: now a part can be saved.
  ASSERT_TRUE(KeyEnabled(11));
  Key(VK_UP, 20);
  ASSERT_TRUE(Page().GetPreviewAll()->IsPartialSelection());
  Page().UpdateSoftKeys();
  ASSERT_TRUE(KeyEnabled(4));
  std::int64_t first = 0;
  std::int64_t last = 0;
  Page().GetPreviewAll()->GetTimes(first, last);
  seen.clear();
  ReadOpen();
  ui.ScriptCall([this] { Shot("name-entry"); });
  Type(L"Recorder01_a");
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  Key(VK_F6);
  EXPECT_EQ(seen, (std::vector<std::string>{"entry Enter the name.|Recorder01_", "box Selection saved|"}));
  const ReadBack part = ReadRecord(L"Recorder01_a");
  EXPECT_EQ(part.blocks, last - first + 1);
  EXPECT_LT(part.blocks, recorded.blocks);
  EXPECT_TRUE(part.tail);

  // Esc closes the record: the list holds both with their times, the record selected, and
  // nothing of the closed preview stays on the screen.
  Key(VK_ESCAPE);
  ASSERT_NE(List(), nullptr);
  ExpectScreenAsRepainted();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Recorder01", "Recorder01_a"}));
  EXPECT_EQ(Utf8(List()->GetCurText()), "Recorder01");
  EXPECT_NE(List()->GetCurrentTag(), 0u);
  Shot("list-two-records");

  // Opened again, a record with data goes straight to its preview.
  Key(VK_RETURN);
  EXPECT_NE(Page().GetPreviewAll(), nullptr);
}

TEST_F(RecorderPage, TheStatusTellsTheDurationItsLimitAndTheTriggerWait) {
  struct Case {
    std::int64_t recorded, limit;
    bool waiting;
    const char* text;
  };
  const Case cases[] = {
      {620'000'000, 6'000'000'000, true, "00:01:02 (00:10:00) Waiting for trigger"},
      {620'000'000, 0, false, "00:01:02"},
      {0, -1, true, "00:00:00 Waiting for trigger"},
      {36'000'000'000, 72'000'000'000, false, "01:00:00 (02:00:00)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(ScreenModulRecorder::FormatRecordingStatus(c.recorded, c.limit, c.waiting)), c.text);
  }
}

// A recording triggered by a level the signal never reaches records nothing: the page says so,
// the frozen live waveform goes, and the record is again one without data (no tail).
TEST_F(RecorderPage, ARecordingWhoseTriggerNeverCameSaysSoAndLeavesNoTail) {
  ASSERT_EQ(CreateRecorderProject(Records().wstring(), L"Trig"), m7100::NoError);
  {
    m7100::ProjectRecorder record;
    ASSERT_EQ(record.Open(Records().wstring(), L"Trig"), m7100::NoError);
    AcqExtraParams trigger = record.GetHeader().trigger;
    trigger.triggerMode = 2;
    trigger.triggerLevel = 1.0e6f;
    trigger.triggerChannel = 0;
    ASSERT_TRUE(record.SetAcqExtraParams(&trigger));
    ASSERT_EQ(record.SaveHeader(), m7100::NoError);
  }
  ui.ScriptKey(VK_F2);
  Enter(CString(L"Trig"));
  ASSERT_TRUE(Page().GetRecord().IsOpen());
  Key(VK_RETURN);
  ASSERT_TRUE(Page().IsMeasuring());
  for (int round = 0; round < 40; ++round) {
    ui.AdvanceClock(ScreenModul::kPollMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  Key(VK_ESCAPE);
  RunToEnd();
  ui.RunUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::string>{"box Trig|Nothing was recorded."}));
  EXPECT_EQ(Page().GetLiveGraph(), nullptr);
  EXPECT_EQ(Page().GetPreviewAll(), nullptr);
  EXPECT_TRUE(fs::exists(Records() / "Trig" / "header"));
  EXPECT_FALSE(fs::exists(Records() / "Trig" / "tail"));
  EXPECT_FALSE(RecorderHasData(Records().wstring(), L"Trig"));
  Shot("nothing-recorded");
}

// A free-run recording stopped before its first whole block, and one whose boards could not
// start (a board that cannot be opened), record nothing either: each says so and leaves no
// live graph, no tail and no data; the record's notices stay.
TEST_F(RecorderPage, ARecordingWithoutAWholeBlockSaysSoWhateverEndedIt) {
  const struct {
    const char* name;
    bool noBoard;
    std::vector<std::string> boxes;
  } cases[] = {{"stopped at once", false, {"box Free|Nothing was recorded."}},
               // One box: that no board answers, when the boards told so before the stop (while
               // they tried, or at the end), else that nothing was recorded.
               {"no board",
                true,
                {"box Free|Signal board is not connected. Nothing is recorded without it.",
                 "box Free|Nothing was recorded."}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Records() / "Free");
    ASSERT_EQ(CreateRecorderProject(Records().wstring(), L"Free"), m7100::NoError);
    std::ofstream(Records() / "Free" / "notices.txt") << "checked";
    // Boards that send no frame make "at once" hold however slowly this machine runs
    // (the demonstration source could deliver a block before the stop on a busy machine).
    pm::RegisterSoftwareBoard();
    LoadFtdiDriver(pm::kSoftwareBoardLibrary);
    ASSERT_TRUE(IsFtdiDriverLoaded());
    pm::SoftwareBoard::Get().Reset();
    for (int b : {0, 1}) {
      pm::SoftwareBoard::Get().AddBoard(b);
      pm::SoftwareBoard::Get().SetFault(
          b, c.noBoard ? pm::SoftwareBoard::Fault::kAbsent : pm::SoftwareBoard::Fault::kStall);
    }
    GetInstrument().SetHwSource();
    ui.ScriptKey(VK_F2);
    Enter(CString(L"Free"));
    ASSERT_TRUE(Page().GetRecord().IsOpen());
    seen.clear();
    // The one box the recording shows is read and closed.
    ReadOpen();
    ui.ScriptKey(VK_RETURN);
    Key(VK_RETURN);
    // Stopped at once; the boards' start may have told its error by then (an answer left
    // over when it had not goes with the fixture).
    if (Page().IsMeasuring()) Key(VK_ESCAPE);
    RunToEnd();
    ui.RunUntilIdle();
    ASSERT_EQ(seen.size(), 1u);
    for (const std::string& box : seen)
      EXPECT_NE(std::find(c.boxes.begin(), c.boxes.end(), box), c.boxes.end()) << box;
    EXPECT_EQ(Page().GetLiveGraph(), nullptr);
    EXPECT_EQ(Page().GetPreviewAll(), nullptr);
    EXPECT_TRUE(fs::exists(Records() / "Free" / "header"));
    EXPECT_TRUE(fs::exists(Records() / "Free" / "notices.txt"));
    EXPECT_FALSE(fs::exists(Records() / "Free" / "tail"));
    EXPECT_FALSE(fs::exists(Records() / "Free" / "data"));
    Shot(std::string("nothing-recorded-") + (c.noBoard ? "no-board" : "stopped-at-once"));
    Page().Close(true);
    Page().DestroyWindow();
    recorder_.reset();
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
    if (c.noBoard) {
      pm::SoftwareBoard::Get().Reset();
      UnloadFtdiDriver();
    }
  }
}

TEST_F(RecorderPage, AStartNameWithoutDataOpensTheRecordAndItsSettings) {
  ASSERT_EQ(CreateRecorderProject(Records().wstring(), L"Empty"), m7100::NoError);
  ReadOpen();
  ui.ScriptKey(VK_ESCAPE);
  Enter(CString(L"Empty"));
  EXPECT_EQ(seen, (std::vector<std::string>{"settings"}));
  EXPECT_TRUE(Page().GetRecord().IsOpen());
  EXPECT_EQ(Page().GetPreviewAll(), nullptr);
  EXPECT_EQ(List(), nullptr);
  EXPECT_EQ(Utf8(Page().GetTitle()), "Empty");
}

// A damaged header: its backup stands in when it is of this recording and the user is told
// so; the backup of the recording before (the record recorded again two minutes later) is
// not taken, and the box says why the record stays closed.
TEST_F(RecorderPage, ADamagedHeaderSaysWhetherItsBackupWasLoadedOrBelongsToAnotherRecording) {
  const fs::path header = Records() / "Pump" / "header";
  const std::string headerPath = header.string();
  struct Case {
    const char* what;
    bool recordedAgain;
    std::string box;
    bool opens;
  };
  const Case cases[] = {
      {"settings saved since the start", false,
       "box Loading backup|" + headerPath + " was damaged; its backup was loaded", true},
      {"recorded again two minutes later", true,
       "box Cannot open|" + headerPath + " is damaged; its backup belongs to another recording and was not loaded",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Records() / "Pump");
    MakeRecord(L"Pump", 4);
    FILETIME first{};
    {
      m7100::ProjectRecorder project;
      ASSERT_EQ(project.Open(Records().wstring(), L"Pump"), m7100::NoError);
      first = project.GetStartTime();
      if (c.recordedAgain) {
        const std::string data = ReadFileBytes((Records() / "Pump" / "data").string());
        ASSERT_EQ(project.StartRecording(project.GetHeader().recordingSetup,
                                         FileTimeAdd(first, 120LL * 10'000'000), 60),
                  m7100::NoError);
        ASSERT_TRUE(project.WriteData(data.data(), static_cast<std::uint32_t>(data.size())));
        project.Finish(RecorderTail());
      } else {
        ASSERT_EQ(project.SaveHeader(), m7100::NoError);
      }
    }
    pm::test::WriteFileBytes(headerPath, "");
    seen.clear();
    const std::string shot = c.opens ? "header-from-backup" : "header-backup-of-another-recording";
    ReadOpen();
    ui.ScriptCall([&] { Shot(shot); });
    ui.ScriptKey(VK_RETURN);
    Enter(CString(L"Pump"));
    EXPECT_EQ(seen, std::vector<std::string>{c.box});
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    EXPECT_EQ(Page().GetRecord().IsOpen(), c.opens);
    if (c.opens) EXPECT_TRUE(FileTimeEqual(Page().GetRecord().GetStartTime(), first));
    Shot(shot + "-after");
    Page().Close(true);
    Page().DestroyWindow();
    recorder_.reset();
  }
}

TEST_F(RecorderPage, RecordingOverDataAnsweredNoKeepsItAndStartsNothing) {
  MakeRecord(L"Full", 8);
  Enter(CString(L"Full"));
  ASSERT_NE(Page().GetPreviewAll(), nullptr);
  const auto before = fs::file_size(Records() / "Full" / "data");
  ReadOpen();
  ui.ScriptKey(VK_ESCAPE);
  Key(VK_RETURN);
  EXPECT_EQ(seen, (std::vector<std::string>{"box Record contains data.\nData will be rewritten.|"}));
  EXPECT_FALSE(Page().IsMeasuring());
  EXPECT_EQ(Page().GetEngine(), nullptr);
  EXPECT_NE(Page().GetPreviewAll(), nullptr);
  EXPECT_EQ(fs::file_size(Records() / "Full" / "data"), before);
}

// A replayed record was the source, so the page records from boards that are not there:
// after "Data will be rewritten" > Yes the page says plainly, in one box, that no board answers
// and nothing is recorded without one, while the boards keep trying; OK gives up, the boards
// stop trying and nothing more is said; the record keeps its data and its preview comes back.
TEST_F(RecorderPage, RecordingWithNoBoardThereSaysSoAndKeepsTheRecordsData) {
  MakeRecord(L"Replay", 4);
  const std::string before = ReadFileBytes((Records() / "Replay" / "data").string());
  ASSERT_TRUE(GetInstrument().SetRecSource(Records().wstring(), L"Replay", 1));
  pm::RegisterSoftwareBoard();
  LoadFtdiDriver(pm::kSoftwareBoardLibrary);
  ASSERT_TRUE(IsFtdiDriverLoaded());
  pm::SoftwareBoard::Get().Reset();
  Enter();
  ASSERT_FALSE(GetInstrument().HasRecSource());
  Key(VK_RETURN);
  ASSERT_NE(Page().GetPreviewAll(), nullptr);
  ReadOpen();
  ui.ScriptKey(VK_F2);  // Yes, rewrite
  ReadOpen();
  ui.ScriptCall([this] { Shot("no-board-answers"); });
  ui.ScriptKey(VK_RETURN);  // OK: the user gives up
  Key(VK_RETURN);
  for (int round = 0; round < 400 && (Page().IsMeasuring() || ui.ScriptLeft() > 0); ++round) {
    ui.AdvanceClock(ScreenModul::kPollMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ui.RunUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::string>{"box Record contains data.\nData will be rewritten.|",
                                            "box Replay|Signal board is not connected. Nothing is recorded without it."}));
  EXPECT_FALSE(Page().IsMeasuring());
  EXPECT_EQ(Page().GetEngine(), nullptr) << "the boards stop trying";
  EXPECT_NE(Page().GetPreviewAll(), nullptr);
  EXPECT_EQ(Page().GetLiveGraph(), nullptr);
  EXPECT_EQ(ReadFileBytes((Records() / "Replay" / "data").string()), before);
  EXPECT_EQ(ReadRecord(L"Replay").blocks, 4);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  Shot("no-board-nothing-recorded");
  Page().Close(true);
  Page().DestroyWindow();
  recorder_.reset();
  pm::SoftwareBoard::Get().Reset();
  UnloadFtdiDriver();
  GetInstrument().SetHwSource();
}

// The page records from the boards: a replayed record is switched off while it is open and
// given back when it closes, unless the program keeps the boards on hardware.
TEST_F(RecorderPage, TheReplayedRecordIsGivenBackOnCloseUnlessHardwareIsKept) {
  MakeRecord(L"Replay", 4);
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    ASSERT_TRUE(GetInstrument().SetRecSource(Records().wstring(), L"Replay", 1));
    Enter();
    EXPECT_FALSE(GetInstrument().HasRecSource());
    EXPECT_EQ(Utf8(Page().GetReplaySourceName()), "Replay");
    EXPECT_EQ(Utf8(List()->GetCurText()), "Replay");
    Page().Close(keep);
    EXPECT_EQ(GetInstrument().HasRecSource(), !keep);
    if (!keep) {
      EXPECT_EQ(Utf8(GetInstrument().GetSourceName()), "Replay");
    }
    Page().DestroyWindow();
    recorder_.reset();
    GetInstrument().SetHwSource();
  }
}

// Leaving the page while it records stops the engine first: the record keeps whole blocks
// and gets its tail.
TEST_F(RecorderPage, LeavingWhileRecordingEndsTheRecordWhole) {
  ASSERT_EQ(CreateRecorderProject(Records().wstring(), L"Cut"), m7100::NoError);
  ReadOpen();
  ui.ScriptKey(VK_F2);
  Enter(CString(L"Cut"));
  Key(VK_RETURN);
  ASSERT_TRUE(Page().IsMeasuring());
  RecordFor(10'000'000);
  Page().DestroyWindow();
  recorder_.reset();
  const ReadBack back = ReadRecord(L"Cut");
  EXPECT_GT(back.blocks, 0);
  EXPECT_TRUE(back.tail);
  const auto header = fs::path(AppPaths::Get().RecorderDir) / "Cut";
  m7100::ProjectRecorder record;
  ASSERT_EQ(record.Open(AppPaths::Get().RecorderDir, L"Cut"), m7100::NoError);
  EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(header / "data")),
            record.BlockCount() * record.GetHeader().recordingSetup.BlockBytes());
}

TEST_F(RecorderPage, AnEmptySelectionKeepsAnEmptyRecordWithHeaderAndTail) {
  MakeRecord(L"Src", 6);
  ASSERT_EQ(CreateRecorderProject(Records().wstring(), L"Dst"), m7100::NoError);
  m7100::ProjectRecorder source;
  m7100::ProjectRecorder target;
  ASSERT_EQ(source.Open(Records().wstring(), L"Src"), m7100::NoError);
  ASSERT_EQ(target.Open(Records().wstring(), L"Dst"), m7100::NoError);
  EXPECT_TRUE(CopyRecordSelection(&source, &target, 4, 3));
  target.Close();
  m7100::ProjectRecorder back;
  ASSERT_EQ(back.Open(Records().wstring(), L"Dst"), m7100::NoError);
  EXPECT_EQ(back.BlockCount(), 0);
  EXPECT_EQ(back.GetHeader().recordingSetup.BlockBytes(), source.GetHeader().recordingSetup.BlockBytes());
  EXPECT_TRUE(back.GetHeader().requestedChannels == source.GetHeader().requestedChannels);
  EXPECT_TRUE(fs::exists(Records() / "Dst" / "tail"));
  // A closed source copies nothing.
  source.Close();
  EXPECT_FALSE(CopyRecordSelection(&source, &back, 0, 1));
  EXPECT_FALSE(CopyRecordSelection(nullptr, &back, 0, 1));
}

TEST_F(RecorderPage, ASelectionCopiesItsBlocksAndPreviewFramesByteForByte) {
  MakeRecord(L"Src", 6);
  ASSERT_EQ(CreateRecorderProject(Records().wstring(), L"Part"), m7100::NoError);
  m7100::ProjectRecorder source;
  m7100::ProjectRecorder target;
  ASSERT_EQ(source.Open(Records().wstring(), L"Src"), m7100::NoError);
  ASSERT_EQ(target.Open(Records().wstring(), L"Part"), m7100::NoError);
  ASSERT_TRUE(CopyRecordSelection(&source, &target, 2, 4));
  target.Close();
  const std::int64_t block = source.GetHeader().recordingSetup.BlockBytes();
  const int frame = source.PreviewFrameBytes();
  const std::string data = ReadFileBytes((Records() / "Src" / "data").string());
  const std::string preview = ReadFileBytes((Records() / "Src" / "preview").string());
  EXPECT_EQ(ReadFileBytes((Records() / "Part" / "data").string()),
            data.substr(static_cast<std::size_t>(2 * block), static_cast<std::size_t>(3 * block)));
  EXPECT_EQ(ReadFileBytes((Records() / "Part" / "preview").string()),
            preview.substr(static_cast<std::size_t>(2 * frame), static_cast<std::size_t>(3 * frame)));
  m7100::ProjectRecorder back;
  ASSERT_EQ(back.Open(Records().wstring(), L"Part"), m7100::NoError);
  EXPECT_EQ(FileTimeToU64(back.GetStartTime()), FileTimeToU64(source.TimeOfBlock(2)));
}

// "Save selection as" fills the new record under a temporary name: killed at each file
// call, the next listing shows it whole or not at all, and the name stays free for the
// next attempt when it is not listed.
TEST_F(RecorderPage, ASavedSelectionKilledAtEachCallIsListedOnlyWhole) {
  MakeRecord(L"Src", 6);
  std::string expected;
  {
    m7100::ProjectRecorder source;
    ASSERT_EQ(source.Open(Records().wstring(), L"Src"), m7100::NoError);
    const std::int64_t block = source.GetHeader().recordingSetup.BlockBytes();
    expected = ReadFileBytes((Records() / "Src" / "data").string())
                   .substr(static_cast<std::size_t>(2 * block), static_cast<std::size_t>(3 * block));
  }
  const auto save = [](const std::wstring& folder) {
    m7100::ProjectRecorder source;
    if (source.Open(folder, L"Src") != m7100::NoError) return m7100::Unknown;
    return CreateRecorderProject(folder, L"Part", [&source](m7100::ProjectRecorder& target) {
      return CopyRecordSelection(&source, &target, 2, 4) ? m7100::NoError : m7100::Write;
    });
  };
  pm::test::TempDir runs(pm::test::TempDir::Place::Memory);
  const unsigned kills = pm::test::KillAtEachCall(
      runs.path(),
      [&](const std::string& root) {
        fs::create_directories(root);
        fs::copy(Records() / "Src", fs::path(root) / "Src", fs::copy_options::recursive);
      },
      [&](const std::string& root) { return save(pm::Utf8ToWide(root)) == m7100::NoError; },
      [&](const pm::test::KillRun& run) {
        const std::wstring folder = pm::Utf8ToWide(run.root);
        std::vector<WIN32_FIND_DATAW> listing;
        ASSERT_EQ(RecConverter::ListRepaired(listing, folder), m7100::NoError);
        std::vector<std::string> names;
        for (const auto& entry : listing) names.push_back(pm::WideToUtf8(entry.cFileName));
        std::sort(names.begin(), names.end());
        const bool listed = std::find(names.begin(), names.end(), "Part") != names.end();
        EXPECT_EQ(names, listed ? (std::vector<std::string>{"Part", "Src"}) : (std::vector<std::string>{"Src"}))
            << "killed at " << run.killedAt;
        if (run.killedAt == 0) {
          EXPECT_TRUE(listed);
        }
        if (listed) {
          EXPECT_TRUE(ReadFileBytes(run.root + "/Part/data") == expected) << "killed at " << run.killedAt;
          m7100::ProjectRecorder part;
          EXPECT_EQ(part.Open(folder, L"Part"), m7100::NoError) << "killed at " << run.killedAt;
        } else {
          EXPECT_EQ(save(folder), m7100::NoError) << "the name is refused after a kill at " << run.killedAt;
        }
      });
  EXPECT_GE(kills, 20u);
}

// Keys typed faster than the page opens and closes records, each under its loading notice:
// every key waits for the step before it and acts on what that step left, as if typed one at
// a time, and the page answers the keys after them.
TEST_F(RecorderPage, KeysTypedAheadOfOpeningAndClosingActOnWhatEachStepLeft) {
  MakeRecord(L"A", 1);
  MakeRecord(L"B", 1);
  Enter();
  ASSERT_EQ(Rows(), (std::vector<std::string>{"A", "B"}));
  const auto typeAhead = [this](std::initializer_list<UINT> keys) {
    // As the program's main window hands keys on: to the page, whichever of its windows has
    // the focus.
    for (UINT vk : keys) Page().PostMessage(WM_KEYDOWN, vk, 1);
    ui.RunUntilIdle();
    if (Page().GetPreviewAll() != nullptr) SettlePreview();
  };
  // A opened, then closed by the Escape that waited for the opening.
  typeAhead({VK_RETURN, VK_ESCAPE});
  ASSERT_NE(Page().GetSafeHwnd(), nullptr);
  EXPECT_FALSE(Page().GetRecord().IsOpen());
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(Utf8(List()->GetCurText()), "A");
  EXPECT_EQ(main.Count(0x800A), 0) << "the page asked to be left";
  typeAhead({VK_DOWN, VK_RETURN});
  EXPECT_TRUE(Page().GetRecord().IsOpen());
  EXPECT_EQ(Utf8(Page().GetTitle()), "B");
  EXPECT_EQ(List(), nullptr);
}

// The recorder as the program's module page, in the main window, recording from the
// demonstration source.
class RecorderInTheMainWindow : public pm::test::MainWindowScene {
 protected:
  static constexpr int kRecorderModule = 5;

  void SetUp() override {
    MainWindowScene::SetUp();
    std::filesystem::remove_all(Records());
    std::filesystem::create_directories(Records());
    // The record writer wants room for the recording (the scene's disc is a small one).
    pm::SetDiskSpaceSource([](const std::string&, pm::DiskSpace& space) {
      space.total = 1ull << 40;
      space.freeToCaller = space.totalFree = 1ull << 39;
      return true;
    });
    CKT9Dlg::RegisterModulePage(kRecorderModule, [](const CString& name) -> std::unique_ptr<Screen> {
      return std::make_unique<ScreenModulRecorder>(name);
    });
  }
  void TearDown() override {
    MainWindowScene::TearDown();
    std::filesystem::remove_all(Records());
  }
  static fs::path Records() { return fs::path(AppPaths::Get().RecorderDir); }
  // After the window's start-up, which counts the boards: two boards on the demonstration.
  static void UseDemoSource() {
    GetInstrument() = Instrument();
    GetInstrument().InitCnt(2, 2);
    const AppPaths& paths = AppPaths::Get();
    fs::create_directories(paths.GetDemoPath());
    fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                  fs::path(paths.GetDemoPath()) / "KT9demo.txt", fs::copy_options::overwrite_existing);
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
  }
  ScreenModulRecorder* Recorder() { return dynamic_cast<ScreenModulRecorder*>(dlg->GetModulePage()); }
  // The whole blocks the record being recorded holds so far.
  std::int64_t Recorded() {
    auto* buffer = dynamic_cast<m7100::DataBufferRecord*>(Recorder()->GetRecordBuffer());
    if (buffer == nullptr) return 0;
    buffer->Lock();
    const std::int64_t recorded = buffer->GetRecording().recorded;
    buffer->Unlock();
    return recorded;
  }
  // Lets the clock and the boards' threads run until the condition holds (real time as a
  // guard only).
  template <typename Condition>
  bool RunUntil(Condition holds) {
    for (int round = 0; round < 3000 && !holds(); ++round) {
      ui.AdvanceClock(ScreenModul::kPollMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return holds();
  }
};

// A termination request while the recorder records is not dropped: the recording ends as its
// Stop key ends it, the record is stored whole (whole blocks, its tail) and shown in its
// preview, and only then "Power off the instrument?" comes; Yes ends the program.
TEST_F(RecorderInTheMainWindow, ATerminationRequestWhileRecordingSavesTheRecordWholeThenAsks) {
  ASSERT_EQ(CreateRecorderProject(Records().wstring(), L"Ended"), m7100::NoError);
  Make();
  UseDemoSource();
  ui.ScriptKey(VK_F2);  // the new record's settings are saved
  dlg->OpenModule(kRecorderModule, CString(L"Ended"));
  ui.RunUntilIdle();
  ASSERT_NE(Recorder(), nullptr);
  Key(VK_RETURN);
  ASSERT_TRUE(Recorder()->IsMeasuring());
  ASSERT_TRUE(RunUntil([this] { return Recorded() >= 10'000'000; }));

  pm::test::MainLogCapture log;
  EXPECT_EQ(dlg->SendMessage(WM_QUERYENDSESSION, 0, 0), 0);
  // What stands when the question shows.
  struct AtQuestion {
    bool asked = false;
    bool measuring = true;
    bool preview = false;
    std::string box;
    ReadBack record;
    std::int64_t dataBytes = -1;
    std::int64_t wholeBytes = -2;
  } at;
  ui.ScriptCall([&] {
    for (CWnd* w : ListChildWindows(dlg.get(), nullptr, nullptr, true))
      if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
        at.asked = true;
        at.box = pm::WideToUtf8((box->CaptionLabel().GetStoredText() + L"|" + box->TextLabel().GetStoredText()).str());
      }
    at.measuring = Recorder()->IsMeasuring();
    at.preview = Recorder()->GetPreviewAll() != nullptr;
    at.record = ReadRecord(L"Ended");
    m7100::ProjectRecorder record;
    if (record.Open(Records().wstring(), L"Ended") == m7100::NoError) {
      at.dataBytes = static_cast<std::int64_t>(fs::file_size(Records() / "Ended" / "data"));
      at.wholeBytes = record.BlockCount() * record.GetHeader().recordingSetup.BlockBytes();
    }
    Shot("recorder-termination-question");
  });
  ui.ScriptKey(VK_F2);  // Yes
  EXPECT_TRUE(RunUntil([this] { return Closed(); }));
  EXPECT_TRUE(at.asked);
  EXPECT_EQ(at.box, "|Power off the instrument?");
  EXPECT_FALSE(at.measuring);
  EXPECT_TRUE(at.preview);
  EXPECT_GT(at.record.blocks, 0);
  EXPECT_TRUE(at.record.tail);
  EXPECT_EQ(at.dataBytes, at.wholeBytes);
  const std::vector<std::string> lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Meas stopped"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Power Off Question: answered yes"), lines.end());
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace
