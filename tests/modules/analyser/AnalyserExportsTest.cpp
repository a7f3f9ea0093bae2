#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AnalyserPageScene.h"
#include "buffers/DataBuffer.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/lists/MyListBox.h"
#include "controls/osk/MyOsk2.h"
#include "controls/progress/ProcessorsDlg.h"
#include "core/fs/DataVolume.h"
#include "files/ItemNames.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/trends/TrendGraphMakers.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/analyser/AnalyserExporters.h"
#include "modules/analyser/AnalyserMenus.h"
#include "projects/NotesFile.h"
#include "projects/Processor.h"
#include "settings/InstrumentGlobals.h"

namespace {

namespace fs = std::filesystem;

// 2024-03-01 10:20:30.456
constexpr FILETIME kShown{0x16677f80u, 0x01da6bc2u};
constexpr const char* kShownStamp = "2024_03_01_10_20_30_456";

// A job that only ends.
class EndingJob : public Processor {
 public:
  void Run() override { ClearRunning(); }
};

// What the page handed to the converters.
struct Handed {
  std::string kind;
  bool currentView = false;
  std::string notes;
  std::vector<std::pair<m7100::DataBuffer*, std::wstring>> entries;
  bool allRecords = false;
  double fullScale = 0.0;
};

class AnalyserExports : public pm::test::AnalyserPageScene {
 protected:
  void SetUp() override {
    AnalyserPageScene::SetUp();
    RegisterTrendGraphMakers();  // the graphs of the overall and DC values
    SetTryExternalFlash(false);
    disc_ = fs::path(WaitForFlashDisc());
    AnalyserExporters exporters;
    exporters.canCsv = [this](m7100::DataBuffer* buffer, bool) {
      return buffer->GetMeasDef().type != refusedCsvType_;
    };
    exporters.makeCsv = [this](bool currentView, const std::string& notes,
                               const std::vector<AnalyserExporters::CsvEntry>& entries) {
      Handed h;
      h.kind = "csv";
      h.currentView = currentView;
      h.notes = notes;
      h.entries = entries;
      handed_.push_back(h);
      return std::make_unique<EndingJob>();
    };
    exporters.canUff = [](const m7100::DataBuffer*) { return true; };
    exporters.makeUff = [this](m7100::DataBuffer* buffer, const std::wstring& target, bool all) {
      Handed h;
      h.kind = "uff";
      h.entries = {{buffer, target}};
      h.allRecords = all;
      handed_.push_back(h);
      return std::make_unique<EndingJob>();
    };
    exporters.canWav = [](const m7100::DataBuffer*) { return true; };
    exporters.absPeak = [this](const m7100::DataBuffer*) { return peak_; };
    exporters.makeWav = [this](m7100::DataBuffer* buffer, const std::wstring& path, double scale, std::int32_t) {
      Handed h;
      h.kind = "wav";
      h.entries = {{buffer, path}};
      h.fullScale = scale;
      handed_.push_back(h);
      return std::make_unique<EndingJob>();
    };
    SetAnalyserExporters(exporters);
  }
  void TearDown() override {
    GetRecordBrowse().recordMode = false;
    SetAnalyserExporters(AnalyserExporters());
    fs::remove_all(disc_);
    AnalyserPageScene::TearDown();
  }

  // Set01 in graphs, every buffer holding values of the shown time.
  void OpenSet() {
    Enter(1, L"Set01");
    ASSERT_NE(Page().GetGraphWindow(), nullptr);
    for (auto& buffer : *Page().GetCore().GetActualSetItems()) pm::test::GiveValues(*buffer, kShown);
  }
  // Caption / text of the open message box, closed with the key.
  void ScriptBox(std::vector<std::string>& seen, UINT key = VK_RETURN) {
    ui.ScriptCall([this, &seen] {
      if (auto* box = FindOpen<CMsgDlg>()) {
        seen.push_back(pm::test::Narrow(box->CaptionLabel().GetStoredText()) + " / " +
                       pm::test::Narrow(box->TextLabel().GetStoredText()));
      }
    });
    ui.ScriptKey(key);
  }
  std::wstring Disc(const char* sub, const std::string& name) const { return (disc_ / sub / name).wstring(); }

  fs::path disc_;
  std::vector<Handed> handed_;
  std::uint32_t refusedCsvType_ = 0;
  double peak_ = 0.0;
};

TEST_F(AnalyserExports, TheCsvNameOfTheSecondGraphFollowsTheView) {
  OpenSet();
  ASSERT_TRUE(Page().GetGraphWindow()->SelectGraph(1));  // the overall value
  std::vector<std::string> proposed;
  ui.ScriptCall([this] { Shot("csv-name-prompt"); });
  ScriptPrompt(proposed);
  ScriptSavingEnd();
  Tools(9);
  GetRecordBrowse().recordMode = true;  // the trend view
  ScriptPrompt(proposed);
  ScriptSavingEnd();
  Tools(9);
  const std::string current = std::string("overall_2_") + kShownStamp;
  ASSERT_EQ(proposed, (std::vector<std::string>{current, "overall_002"}));
  ASSERT_EQ(handed_.size(), 2u);
  EXPECT_TRUE(handed_[0].currentView);
  EXPECT_FALSE(handed_[1].currentView);
  const m7100::DataBuffer* rms = Page().GetGraphWindow()->GetSelectedBuffer();
  ASSERT_EQ(handed_[0].entries.size(), 1u);
  EXPECT_EQ(handed_[0].entries[0].first, rms);
  EXPECT_EQ(handed_[0].entries[0].second, Disc("csv", current));
  EXPECT_EQ(handed_[1].entries[0].second, Disc("csv", "overall_002"));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserExports, MarkedGraphsKeepTheirNumbersAndASecondExportReplacesTheFolder) {
  refusedCsvType_ = kMeasStat;  // the second of the three graphs cannot be written
  OpenSet();
  std::vector<std::string> proposed;
  ScriptPrompt(proposed, L"Survey");
  ScriptSavingEnd();
  Tools(10);
  ASSERT_EQ(handed_.size(), 1u);
  const fs::path folder = disc_ / "csv" / "Survey";
  ASSERT_EQ(handed_[0].entries.size(), 2u);
  const std::wstring computer = Instrument::GetComputerNameText().str();
  const std::vector<std::string> ends{"_spectrum_001", "_dc_003"};
  for (std::size_t i = 0; i < 2; ++i) {
    const fs::path file(handed_[0].entries[i].second);
    EXPECT_EQ(file.parent_path(), folder);
    const std::string name = file.filename().string();
    EXPECT_EQ(name.rfind(fs::path(computer + L"_").string(), 0), 0u) << name;
    EXPECT_TRUE(name.ends_with(ends[i])) << name;
  }
  EXPECT_EQ(proposed, std::vector<std::string>{"Set01"});  // the set's name
  ASSERT_TRUE(fs::is_directory(folder));

  std::ofstream(folder / "old.csv") << "first export";
  ScriptPrompt(proposed, L"Survey");
  ScriptSavingEnd();
  Tools(10);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::exists(folder / "old.csv"));
  EXPECT_EQ(handed_.size(), 2u);

  // Nothing marked can be written: nothing is asked, nothing written.
  refusedCsvType_ = 0;
  for (auto& buffer : *Page().GetCore().GetActualSetItems()) buffer->GetItem().node.measurement.valid = 0;
  Tools(10);
  EXPECT_EQ(handed_.size(), 2u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserExports, FileNamesAreCheckedAsTheirKindNeeds) {
  struct Case {
    int tool;
    bool trend;
    UINT answer;  // of "Export (All/One)?" in the trend view
    std::wstring first;
    bool firstRefused;
  };
  const Case cases[] = {
      {9, false, 0, L"..csv", true},       // a leading dot
      {9, false, 0, L"   ", true},         // blanks only
      {9, false, 0, L"a.b", false},        // a dot inside a file name
      {7, true, VK_F4, L"a.b", false},     // One: a file name
      {8, false, 0, L"sig.wav", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pm::test::Narrow(CString(c.first)));
    handed_.clear();
    OpenSet();
    GetRecordBrowse().recordMode = c.trend;
    std::vector<std::string> proposed, seen;
    if (c.trend) ScriptBox(seen, c.answer);
    ScriptPrompt(proposed, c.first);
    if (c.firstRefused) {
      ScriptBox(seen);
      ScriptPrompt(proposed, L"Good");
    }
    if (c.tool == 8) {
      ScriptPrompt(proposed, L"2");  // the full scale
    }
    ScriptSavingEnd();
    Tools(c.tool);
    GetRecordBrowse().recordMode = false;
    ASSERT_EQ(handed_.size(), 1u);
    const std::wstring name = c.firstRefused ? L"Good" : c.first;
    EXPECT_EQ(fs::path(handed_[0].entries[0].second).filename().wstring(), name);
    if (c.firstRefused) {
      EXPECT_EQ(seen.back(), "Invalid name. / ");
    }
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    analyser_.reset();
  }
}

// Every export's name prompt is a name entry: no on-screen keyboard covers the page under it
// (the key strip types), and a character no name may hold is left out as it is typed. The
// WAV full scale is a number and keeps its pad.
TEST_F(AnalyserExports, NamePromptsLeaveThePageInSightAndLeaveOutWhatANameMayNotHold) {
  GetInstrumentGlobals().enableTouchscreen = true;
  struct Case {
    int tool;
    const char* what;
  };
  for (const Case& c : {Case{9, "csv"}, Case{10, "csv (all)"}, Case{7, "uff"}, Case{8, "wav"}}) {
    SCOPED_TRACE(c.what);
    handed_.clear();
    OpenSet();
    std::vector<bool> keyboards;
    auto noteKeyboard = [&] { ui.ScriptCall([&] { keyboards.push_back(GetOnScreenKeyboard() != nullptr); }); };
    noteKeyboard();
    if (c.tool == 9) ui.ScriptCall([this] { Shot("csv-name-entry"); });
    ui.ScriptKey(VK_END);
    for (wchar_t typed : std::wstring(L"x:y*")) ui.ScriptChar(typed);
    ui.ScriptKey(VK_RETURN);
    // Read by the script while the export runs: it lives as long as the case.
    std::vector<std::string> proposed;
    if (c.tool == 8) {
      noteKeyboard();
      ScriptPrompt(proposed, L"2");
    }
    ScriptSavingEnd();
    Tools(c.tool);
    ASSERT_EQ(handed_.size(), 1u);
    ASSERT_FALSE(handed_[0].entries.empty());
    // The typed characters stand after the proposal; ":" and "*" never got in.
    const fs::path target(handed_[0].entries[0].second);
    const std::wstring name = c.tool == 10 ? target.parent_path().filename().wstring() : target.filename().wstring();
    EXPECT_TRUE(name.ends_with(L"xy")) << pm::test::Narrow(CString(name));
    EXPECT_EQ(keyboards, c.tool == 8 ? (std::vector<bool>{false, true}) : (std::vector<bool>{false}));
    EXPECT_EQ(GetOnScreenKeyboard(), nullptr);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    analyser_.reset();
  }
}

TEST_F(AnalyserExports, AllRecordsOfAUffExportNeedStoredRecordsAndABaseName) {
  OpenSet();
  ASSERT_TRUE(Page().GetGraphWindow()->SelectGraph(0));
  GetRecordBrowse().recordMode = true;
  // No stored records yet: All is refused with "No Data".
  std::vector<std::string> seen, proposed;
  ScriptBox(seen, VK_F2);  // All
  ScriptBox(seen);
  Tools(7);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "Export (All/One)? / ");
  EXPECT_EQ(seen[1], "Error / No Data");
  EXPECT_TRUE(handed_.empty());

  // A set with a stored record, shown in the trend view.
  analyser_.reset();
  GetRecordBrowse().recordMode = false;
  const std::wstring folder = AppPaths::Get().AnalyserDir;
  WriteProject(folder, L"Rms01", {pm::test::Item(1, 0, kNodeMeasPlace, "Rms01"), pm::test::RmsOfAc0(2, 1)});
  {
    AnalyzerCore core;
    int code = -1;
    AnalyzerCore::MessageList messages;
    ASSERT_TRUE(core.OpenProjectByPath(folder.c_str(), L"Rms01", code, messages));
    ASSERT_TRUE(core.LoadSetById(1));
    for (auto& buffer : *core.GetActualSetItems()) pm::test::GiveValues(*buffer, kShown);
    ASSERT_TRUE(core.SaveActualSet());
    core.CloseAll();
  }
  Enter(1, L"Rms01");
  Page().ViewTrend();
  ui.RunUntilIdle();
  ASSERT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), 1);
  ASSERT_NE(Page().GetGraphWindow()->GetSelectedBuffer(), nullptr);
  ASSERT_FALSE(Page().GetGraphWindow()->GetSelectedBuffer()->GetIndex().Entries().empty());
  ScriptBox(seen, VK_F2);  // All
  ScriptPrompt(proposed, L"a.b");  // refused for a series of files
  ScriptBox(seen);
  ScriptPrompt(proposed, L"series");
  ScriptSavingEnd();
  Tools(7);
  ASSERT_EQ(handed_.size(), 1u);
  EXPECT_TRUE(handed_[0].allRecords);
  EXPECT_EQ(handed_[0].entries[0].second, Disc("uff", "series"));
  EXPECT_EQ(proposed.front(), "overall_001");
  EXPECT_EQ(seen.back(), "Invalid name. / ");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The whole text is the full scale: "50x" is not 50. A negative one counts as its absolute
// value.
TEST_F(AnalyserExports, TheWavFullScaleMustBeAFiniteNumberAboveZero) {
  peak_ = 0.0;  // a silent signal proposes 0, which cannot be taken
  OpenSet();
  std::vector<std::string> proposed, seen;
  int caretStart = -1, caretEnd = -1;  // the caret stands before the extension
  ui.ScriptCall([&] {
    if (auto* entry = FindOpen<CTextEditDlg>()) entry->Edit().GetSel(caretStart, caretEnd);
  });
  ScriptPrompt(proposed);  // the file name
  const std::string name = "Error / Enter the wav full scale value: ";
  const struct {
    const wchar_t* text;
    std::string told;
  } refused[] = {{L"0", name + "must be greater than 0"},
                 {L"abc", name + "invalid value"},
                 {L"inf", name + "invalid value"},
                 {L"nan", name + "invalid value"},
                 {L"50x", name + "invalid value"},
                 {L"1-5", name + "invalid value"},
                 {L"1e999", name + "must be less or equal to 1000000000"}};
  for (const auto& r : refused) {
    ScriptPrompt(proposed, r.text);
    ScriptBox(seen);
  }
  ScriptPrompt(proposed, L"-2.5");
  ScriptSavingEnd();
  Tools(8);
  ASSERT_EQ(proposed.size(), 2u + std::size(refused));
  EXPECT_EQ(proposed[0], std::string("spectrum_1_") + kShownStamp + ".wav");
  EXPECT_EQ(proposed[1], "0");
  EXPECT_EQ(caretStart, static_cast<int>(proposed[0].rfind('.')));
  EXPECT_EQ(caretEnd, caretStart);
  ASSERT_EQ(seen.size(), std::size(refused));
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], refused[i].told);
  ASSERT_EQ(handed_.size(), 1u);
  EXPECT_EQ(handed_[0].fullScale, 2.5);
  EXPECT_EQ(handed_[0].entries[0].second, Disc("wav", proposed[0]));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);

  // A peak rounds up to a nice number.
  peak_ = -3.7;
  handed_.clear();
  proposed.clear();
  ScriptPrompt(proposed);
  ScriptPrompt(proposed);
  ScriptSavingEnd();
  Tools(8);
  ASSERT_EQ(proposed.size(), 2u);
  EXPECT_EQ(proposed[1], "4");
  ASSERT_EQ(handed_.size(), 1u);
  EXPECT_EQ(handed_[0].fullScale, 4.0);
}

TEST_F(AnalyserExports, TheCsvNotesAreTheCurrentItemsNotesOfTheShownTime) {
  OpenSet();
  const ProjectItem* item = Page().GetCore().GetNode();
  ASSERT_NE(item, nullptr);
  const fs::path notices = fs::path(Page().GetCore().GetProjectFolder().str()) / "notices";
  fs::create_directories(notices);
  const DateTime shown = FileTimeToDateTime(kShown);
  DateTime other = shown;
  other.minute += 1;
  const NotesList notes{{shown, "Bearing noise\r\nchecked  "}, {other, "Not this one"}, {shown, "Oil\nlow \xC3\xA9"}};
  ASSERT_TRUE(NotesFileWriter().Write(MakeNoticesFilePath(notices.wstring(), item->id), notes));
  EXPECT_EQ(Page().CollectExportNotes(), "Bearing noise checked Oil low \xE9");  // 8-bit text
  GetRecordBrowse().recordMode = true;
  EXPECT_EQ(Page().CollectExportNotes(), "");  // the trend view has none
  GetRecordBrowse().recordMode = false;

  std::vector<std::string> proposed;
  ScriptPrompt(proposed);
  ScriptSavingEnd();
  Tools(9);
  ASSERT_EQ(handed_.size(), 1u);
  EXPECT_EQ(handed_[0].notes, "Bearing noise checked Oil low \xE9");
}

// A note typed in the set's view is a note of the shown data: the CSV export carries it, in a
// project of one set (the root's notes) and in a levelled one (the notes of the set's point,
// not those of the level shown above it).
TEST_F(AnalyserExports, ANoteMadeInTheSetsViewReachesTheCsvExport) {
  WriteProject(AppPaths::Get().AnalyserDir, L"Line",
               {pm::test::Item(1, 0, kNodeMachine, "Line"), pm::test::Item(2, 1, kNodeMeasPlace, "S1"),
                pm::test::SpectrumOfAc0(3, 2, "Spectrum", 800.0f, 3200), pm::test::RmsOfAc0(4, 2)});
  for (const wchar_t* project : {L"Set01", L"Line"}) {
    SCOPED_TRACE(pm::test::Narrow(project));
    handed_.clear();
    analyser_.reset();
    Enter(1, project);
    if (std::wstring(project) == L"Line") Choose(L"S1");
    ASSERT_NE(Page().GetGraphWindow(), nullptr);
    for (auto& buffer : *Page().GetCore().GetActualSetItems()) pm::test::GiveValues(*buffer, kShown);
    // The notes editor's own keys: a new note, its text, kept on leaving.
    ui.ScriptKey(VK_F2);
    ui.ScriptKey(VK_F3);
    for (wchar_t c : std::wstring(L"New bearing")) ui.ScriptChar(c);
    ui.ScriptKey(VK_ESCAPE);
    ui.ScriptKey(VK_ESCAPE);  // "Save changes?"
    ui.ScriptKey(VK_F2);      // yes
    ui.ScriptKey(VK_ESCAPE);
    CString text;
    Page().OnModuleMenu(0, kCmdSetNotices, text);
    ui.RunUntilIdle();
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    EXPECT_EQ(Page().CollectExportNotes(), "New bearing");
    std::vector<std::string> proposed;
    ScriptPrompt(proposed);
    ScriptSavingEnd();
    Tools(9);
    ASSERT_EQ(handed_.size(), 1u);
    EXPECT_EQ(handed_[0].notes, "New bearing");
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserExports, TheToolsMenuOffersTheFileExportsOnlyWithConvertersInstalled) {
  OpenSet();
  auto exportIds = [this] {
    MyListBox menu;
    Page().FillToolsMenu(&menu);
    std::vector<UINT> ids;
    for (UINT i = 0; i < menu.GetCellCount(); ++i) {
      const UINT id = menu.GetCell(i)->id;
      if (id >= 7 && id <= 10) ids.push_back(id);
    }
    return ids;
  };
  EXPECT_EQ(exportIds(), (std::vector<UINT>{7, 8, 9, 10}));
  SetAnalyserExporters(AnalyserExporters());
  EXPECT_TRUE(exportIds().empty());
  Tools(9);  // nothing is asked
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace
