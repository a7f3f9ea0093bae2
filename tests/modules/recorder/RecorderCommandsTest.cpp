// The recorder page's list commands on records made by the program's record writer: the
// menu by state, names refused and taken, delete and clear with their questions, the speed
// change with bad entries, the exports to the data volume read back from the files, and
// leftovers of a conversion killed half-way.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/entry/TypedNumbers.h"
#include "RecorderPageScene.h"
#include "common/FileFaults.h"
#include "common/KillAtEachCall.h"
#include "controls/dialogs/MessageBoxes.h"
#include "core/fs/UtilsError.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/lists/MyListBox.h"
#include "core/values/FileTimes.h"
#include "datamodel/records/MeasHeader.h"
#include "platform/base/FaultHooks.h"
#include "projects/ProjectRecorder.h"
#include "records/WavExportSettings.h"
#include "texts/ValueFormatters.h"

namespace {

namespace fs = std::filesystem;
using pm::test::ReadFileBytes;

class RecorderCommands : public pm::test::RecorderPageScene {
 protected:
  std::vector<std::string> MenuRows() {
    MyListBox menu;
    std::vector<std::string> rows;
    Page().FillModuleMenu(&menu);
    for (UINT i = 0; i < menu.GetCellCount(); ++i) {
      CString text;
      menu.GetRowText(i, text);
      rows.push_back(Utf8(text) + (menu.GetRow(i)->canTakeFocus != 0 ? "" : " (off)"));
    }
    return rows;
  }
  // Runs an export of the checked records whose target exists, answering its overwrite
  // question with the key; notes the box seen and whether a progress box stood under it.
  void ExportAnswering(int command, UINT key) {
    ReadOpen();
    ui.ScriptCall([this] {
      bool shown = false;
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) shown |= dynamic_cast<GuiLongProcessDlg*>(w) != nullptr;
      progressUnderTheBox.push_back(shown);
    });
    ui.ScriptKey(key);
    LetJobEnd();
    Command(command);
    // The question and the key are used up; the wait for the job's end stays over when the
    // job ended before its progress box first went idle.
    EXPECT_LE(ui.ScriptLeft(), 1u);
  }
  std::vector<bool> progressUnderTheBox;
};

std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

TEST_F(RecorderCommands, TheMenuOffersWhatTheCheckedRecordsAllow) {
  MakeRecord(L"A", 3);
  ASSERT_EQ(CreateRecorderProject(Records().wstring(), L"B"), m7100::NoError);
  GetInstrumentGlobals().enableChangeSpeed = false;
  AppPaths::Get();
  Enter();
  // Nothing checked: the commands work on the current row, here B without data.
  List()->SelectByText(CString(L"B"));
  const bool disc = HasFlashDisc();
  std::vector<std::string> expected = {"New", "Copy", "Rename", "Delete", "Clear Data (off)", "Notices"};
  if (disc) {
    for (const char* row : {"Export", "Export to wav (off)", "Export to wav Settings", "Export to csv (off)"})
      expected.push_back(row);
  }
  EXPECT_EQ(MenuRows(), expected);
  Check(L"A");
  GetInstrumentGlobals().enableChangeSpeed = true;
  std::vector<std::string> checked = {"New", "Copy (off)", "Rename (off)", "Delete", "Clear Data", "Notices (off)"};
  if (disc) {
    for (const char* row : {"Export", "Export to wav", "Export to wav Settings", "Export to csv"})
      checked.push_back(row);
  }
  checked.push_back("Change speed");
  EXPECT_EQ(MenuRows(), checked);
}

// The page records from the boards: the settings menu's signal source and its shortcut are off.
TEST_F(RecorderCommands, TheSignalSourceCannotBeChosenOnThePage) {
  Enter();
  std::vector<SettingsItem> items;
  Page().GetSettingsItems(items);
  const auto source = std::find_if(items.begin(), items.end(), [](const SettingsItem& i) { return i.id == 11; });
  ASSERT_NE(source, items.end());
  EXPECT_FALSE(source->allowed);
  MyListBox menu;
  Page().FillSettingsMenu(&menu);
  bool listed = false;
  for (UINT i = 0; i < menu.GetCellCount(); ++i) {
    if (menu.GetRow(i)->id != 11) continue;
    listed = true;
    EXPECT_EQ(menu.GetRow(i)->canTakeFocus, 0);
  }
  EXPECT_TRUE(listed);
  GetInstrumentGlobals().shortcuts.assign(10, 0);
  GetInstrumentGlobals().shortcuts[7] = 11;
  EXPECT_FALSE(IsShortcutUsable(Page(), 7));
}

// Button mode: button 5 opens the record list's menu and says so, whatever an earlier page left on it.
class RecorderButtons : public pm::test::RecorderPageScene {
 protected:
  RecorderButtons() : RecorderPageScene(1, 1140, 800) {}
};

TEST_F(RecorderButtons, ButtonFiveIsLabelledProjectWithTheList) {
  using pm::test::Narrow;
  GetStandardPanel().SetButtonWithText(5, nullptr, CString(L"Stale"), 1, 0);
  Enter();
  Page().SetupButtons();
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(Narrow(GetStandardPanel().GetEntry(5, 0).ShownText()), "Project");
  EXPECT_NE(GetStandardPanel().GetEntry(5, 0).enabled, 0);
}

// The characters a record name may not hold cannot be typed into the name entry, from any
// keyboard: they are left out as they are typed, not refused at Enter.
TEST_F(RecorderCommands, TheNameEntryLeavesOutWhatARecordNameMayNotHold) {
  Enter();
  for (wchar_t c : std::wstring(L"Pump:1/b*?\"<>|.")) ui.ScriptChar(c);
  ui.ScriptKey(VK_RETURN);
  Command(ScreenModulRecorder::kNew);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Pump1b"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(RecorderCommands, NamesAreRefusedTakenAndRenamedOnlyWhenChanged) {
  MakeRecord(L"Rec", 2);
  Enter();
  // A taken name tells why and asks again.
  ReadOpen();
  Type(L"Rec");
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  ReadOpen();
  ui.ScriptKey(VK_ESCAPE);
  Command(ScreenModulRecorder::kNew);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "entry Enter the name.|Recorder01");
  EXPECT_EQ(seen[1], "box Item exists|Rec");
  EXPECT_EQ(seen[2], "entry Enter the name.|Rec");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Rec"}));
  List()->SelectByText(CString(L"Rec"));

  // Rename to the same name: no box, nothing moved.
  seen.clear();
  const int exhausted = ui.ScriptExhaustedCount();
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  Command(ScreenModulRecorder::kRename);
  EXPECT_EQ(seen, (std::vector<std::string>{"entry Enter the name.|Rec"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), exhausted) << "a box came up";
  EXPECT_TRUE(fs::exists(Records() / "Rec" / "data"));

  // Copy takes the header only; rename moves the folder.
  seen.clear();
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  Command(ScreenModulRecorder::kCopy);
  EXPECT_EQ(seen, (std::vector<std::string>{"entry Enter the name.|Rec_copy01"}));
  EXPECT_TRUE(fs::exists(Records() / "Rec_copy01" / "header"));
  EXPECT_FALSE(fs::exists(Records() / "Rec_copy01" / "data"));
  EXPECT_EQ(Utf8(List()->GetCurText()), "Rec_copy01");
  Type(L"Moved");
  Command(ScreenModulRecorder::kRename);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Moved", "Rec"}));
  EXPECT_EQ(Utf8(List()->GetCurText()), "Moved");
}

TEST_F(RecorderCommands, DeleteAsksWithTheNameOrTheCountAndNothingForNone) {
  for (const wchar_t* name : {L"A", L"B", L"C", L"D"}) MakeRecord(name, 1);
  Enter();
  Command(ScreenModulRecorder::kDelete);  // none checked: no question
  EXPECT_EQ(Rows().size(), 4u);
  Check(L"B");
  ReadOpen();
  ui.ScriptKey(VK_ESCAPE);
  Command(ScreenModulRecorder::kDelete);
  EXPECT_EQ(seen, (std::vector<std::string>{"box Delete B?|"}));
  EXPECT_EQ(Rows().size(), 4u);
  seen.clear();
  Check(L"A");
  Check(L"C");
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  LetJobEnd();
  Command(ScreenModulRecorder::kDelete);
  EXPECT_EQ(seen, (std::vector<std::string>{"box Delete (3 items)?|"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"D"}));
  EXPECT_EQ(Utf8(List()->GetCurText()), "D");
}

TEST_F(RecorderCommands, ClearStopsAtTheFirstFailureAndLeavesTheRest) {
  for (const wchar_t* name : {L"A", L"B", L"C", L"D"}) MakeRecord(name, 2);
  // The file calls of clearing one record, counted on D.
  pm::StartCountingCalls();
  ASSERT_EQ(ClearRecorderProject(Records().wstring(), L"D"), m7100::NoError);
  const unsigned perRecord = pm::CountedCalls(pm::kAnyCall);
  pm::ResetFaults();
  Enter();
  for (const wchar_t* name : {L"A", L"B", L"C"}) Check(name);
  ReadOpen();
  // B's first file call fails.
  ui.ScriptCall([perRecord] { pm::FailCall(pm::kAnyCall, perRecord + 1, ERROR_ACCESS_DENIED); });
  ui.ScriptKey(VK_RETURN);
  ReadOpen();
  ui.ScriptCall([] { pm::ResetFaults(); });
  ui.ScriptKey(VK_RETURN);
  Command(ScreenModulRecorder::kClearData);
  pm::ResetFaults();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "box Clear (3 items)?|");
  EXPECT_EQ(seen[1].rfind("box Cannot clear item|", 0), 0u) << seen[1];
  EXPECT_FALSE(RecorderHasData(Records().wstring(), L"A"));
  EXPECT_TRUE(RecorderHasData(Records().wstring(), L"C"));
  EXPECT_TRUE(fs::exists(Records() / "A" / "header"));
}

// A typed speed is the whole text as one number within what the tacho marks can follow, in
// the configured unit; anything else is refused with the limit it broke and nothing is
// written.
TEST_F(RecorderCommands, TheSpeedEntryTakesTheTypedSpeedAndRefusesOthersWithTheirLimit) {
  MakeRecord(L"Rec", 2);
  GetInstrumentGlobals().enableChangeSpeed = true;
  Enter();
  const std::string data = ReadFileBytes((Records() / "Rec" / "data").string());
  const double coef = GetSpeedUnitCoef();
  const std::string lowest = "box Error|Speed: must be greater or equal to " + Utf8(FormatNumberLimit(0.01 * coef));
  const std::string highest = "box Error|Speed: must be less or equal to " + Utf8(FormatNumberLimit(1000.0 * coef));
  const std::string invalid = "box Error|Speed: invalid value";
  const struct {
    const wchar_t* text;
    const std::string& told;
  } cases[] = {{L"abc", invalid},     {L"0", lowest},      {L"nan", invalid}, {L"1e400", highest},
               {L"1e9", highest},     {L"-1500", lowest},  {L"1500x", invalid}};
  for (const auto& c : cases) {
    SCOPED_TRACE(pm::WideToUtf8(c.text));
    seen.clear();
    ReadOpen();
    Type(c.text);
    ReadOpen();
    ui.ScriptKey(VK_RETURN);
    Command(ScreenModulRecorder::kChangeSpeed);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], c.told);
    EXPECT_EQ(ReadFileBytes((Records() / "Rec" / "data").string()), data) << "nothing is written";
  }
  // 900 in the configured unit: a pulse period of round(rate / 900 Hz).
  seen.clear();
  ReadOpen();
  Type(L"900");
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  Command(ScreenModulRecorder::kChangeSpeed);
  ASSERT_EQ(seen.size(), 2u);
  const std::string unit = Utf8(GetSpeedUnitText());
  EXPECT_EQ(seen[0], "entry Enter the speed [" + unit + "] for Rec|");
  const double hz = 900.0 / GetSpeedUnitCoef();
  const double obtained = 65536.0 / std::round(65536.0 / hz);
  EXPECT_EQ(seen[1], "box Done|Speed = " + Utf8(FormatSpeedNumber(obtained * GetSpeedUnitCoef(), 3, true)) + " " + unit);
  EXPECT_NE(ReadFileBytes((Records() / "Rec" / "data").string()), data);
}

// The copy of a record whose name has the longest length proposes a name of that length at
// most, and the proposal is taken.
TEST_F(RecorderCommands, TheCopyOfALongestNameProposesANameThatFits) {
  const std::wstring longest(ScreenModulRecorder::kMaxNameLength, L'R');
  MakeRecord(longest.c_str(), 1);
  Enter();
  List()->SelectByText(CString(longest.c_str()));
  seen.clear();
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  Command(ScreenModulRecorder::kCopy);
  const std::string proposal = Utf8(CString((longest.substr(0, longest.size() - 7) + L"_copy01").c_str()));
  EXPECT_EQ(seen, (std::vector<std::string>{"entry Enter the name.|" + proposal}));
  EXPECT_TRUE(fs::exists(Records() / proposal / "header"));
}

// The speed change rewrites the record's data: its row shows the data's new time, not the one
// the list was filled with.
TEST_F(RecorderCommands, AChangedSpeedShowsTheRecordsNewTimeInTheList) {
  MakeRecord(L"Old", 2);
  GetInstrumentGlobals().enableChangeSpeed = true;
  const fs::path data = Records() / "Old" / "data";
  fs::last_write_time(data, fs::last_write_time(data) - std::chrono::hours(24 * 400));
  Enter();
  List()->SelectByText(CString(L"Old"));
  const std::uint64_t before = List()->GetCurrentTag();
  Type(L"900");
  ui.ScriptKey(VK_RETURN);
  Command(ScreenModulRecorder::kChangeSpeed);
  const std::uint64_t now = FileTimeToU64(GetFileModifiedFileTime(data.wstring().c_str()));
  ASSERT_NE(now, before) << "the change rewrote the data";
  ASSERT_EQ(Utf8(List()->GetCurText()), "Old");
  EXPECT_EQ(List()->GetCurrentTag(), now);
}

TEST_F(RecorderCommands, WavExportsReadBackAndAskBeforeReplacing) {
  MakeRecord(L"Rec", 4);
  GetWavExportSettings() = WavExportSettings();
  Enter();
  ASSERT_TRUE(HasFlashDisc());
  Check(L"Rec");
  LetJobEnd();
  Command(ScreenModulRecorder::kExportWav);
  const fs::path wav = fs::path(WaitForFlashDisc()) / "wav" / "Rec.wav";
  ASSERT_TRUE(fs::exists(wav));
  const std::string bytes = ReadFileBytes(wav.string());
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WAVE");
  m7100::ProjectRecorder record;
  ASSERT_EQ(record.Open(Records().wstring(), L"Rec"), m7100::NoError);
  const std::uint16_t channels = U16(bytes, 22);
  EXPECT_EQ(channels, 2);  // AC 1 and 2 were recorded
  EXPECT_EQ(U32(bytes, 24), static_cast<std::uint32_t>(record.GetHeader().recordingSetup.GetSampleRate()));
  const std::uint16_t align = U16(bytes, 32);
  const std::size_t data = bytes.find("data", 36);
  ASSERT_NE(data, std::string::npos);
  const std::uint32_t dataBytes = U32(bytes, data + 4);
  EXPECT_EQ(bytes.size(), data + 8 + dataBytes);
  const std::int64_t frames = dataBytes / align;
  EXPECT_EQ(frames, record.BlockCount() * record.GetHeader().recordingSetup.SamplesPerBlock());

  // A second export asks before its progress box shows (never over it, hiding its title);
  // No keeps the file as it was, Yes replaces it.
  std::ofstream(wav, std::ios::app) << "mark";
  const std::string marked = ReadFileBytes(wav.string());
  ExportAnswering(ScreenModulRecorder::kExportWav, VK_ESCAPE);
  EXPECT_TRUE(ReadFileBytes(wav.string()) == marked) << "No replaced the file";
  ExportAnswering(ScreenModulRecorder::kExportWav, VK_RETURN);
  EXPECT_TRUE(ReadFileBytes(wav.string()) == bytes) << "Yes did not write the export anew";
  EXPECT_EQ(seen, (std::vector<std::string>{"box Overwrite Rec?|", "box Overwrite Rec?|"}));
  EXPECT_EQ(progressUnderTheBox, (std::vector<bool>{false, false}));
}

TEST_F(RecorderCommands, CsvExportsWriteTheRecordsSamplesAsCells) {
  MakeRecord(L"Rec", 2);
  Enter();
  Check(L"Rec");
  LetJobEnd();
  Command(ScreenModulRecorder::kExportCsv);
  const fs::path csv = fs::path(WaitForFlashDisc()) / "csv" / "Rec.csv";
  ASSERT_TRUE(fs::exists(csv));
  const std::string text = ReadFileBytes(csv.string());
  EXPECT_EQ(text.rfind("fs:65536;\r\n", 0), 0u) << text.substr(0, 40);
  std::size_t rows = 0;
  for (char c : text) rows += c == '\n';
  m7100::ProjectRecorder record;
  ASSERT_EQ(record.Open(Records().wstring(), L"Rec"), m7100::NoError);
  EXPECT_EQ(static_cast<std::int64_t>(rows), 2 + record.BlockCount() * record.GetHeader().recordingSetup.SamplesPerBlock());

  // Again: asked before the progress box; No keeps the file, Yes writes it anew.
  std::ofstream(csv, std::ios::app) << "mark";
  const std::string marked = ReadFileBytes(csv.string());
  ExportAnswering(ScreenModulRecorder::kExportCsv, VK_ESCAPE);
  EXPECT_TRUE(ReadFileBytes(csv.string()) == marked) << "No replaced the file";
  ExportAnswering(ScreenModulRecorder::kExportCsv, VK_RETURN);
  EXPECT_TRUE(ReadFileBytes(csv.string()) == text) << "Yes did not write the export anew";
  EXPECT_EQ(seen, (std::vector<std::string>{"box Overwrite Rec?|", "box Overwrite Rec?|"}));
  EXPECT_EQ(progressUnderTheBox, (std::vector<bool>{false, false}));
}

// A conversion killed in its swap of names left the old file set aside as ".old" with its
// companion marker: the next listing puts it back under its name, or, beside the whole
// converted folder, keeps it under its backup name. A file that merely has such a name
// (none of the program's marks beside it) is the user's: listed as it is, never renamed.
// The export copies each checked record as its own files, byte for byte: the header's safe-save
// backup and what a cut save left stay behind, and an earlier copy on the volume is replaced
// whole.
TEST_F(RecorderCommands, AnExportCopiesOnlyTheRecordsOwnFiles) {
  MakeRecord(L"Rec", 3);
  const fs::path record = Records() / "Rec";
  // A second save of the header leaves its backup, as every save after the first does.
  {
    m7100::ProjectRecorder project;
    ASSERT_EQ(project.Open(Records().wstring(), L"Rec"), m7100::NoError);
    ASSERT_EQ(project.SaveHeader(), m7100::NoError);
    project.Close();
  }
  ASSERT_TRUE(fs::exists(record / "header.backup"));
  std::ofstream(record / "notices.txt") << "bearing noise";
  std::ofstream(record / "header.tmp") << "cut";
  const fs::path copy = fs::path(WaitForFlashDisc()) / "KT9recorder" / "Rec";
  fs::create_directories(copy);
  std::ofstream(copy / "header.backup") << "an earlier export's";
  Enter();
  Check(L"Rec");
  LetJobEnd();
  Command(ScreenModulRecorder::kExport);
  std::set<std::string> copied;
  for (const auto& entry : fs::directory_iterator(copy)) copied.insert(entry.path().filename().string());
  EXPECT_EQ(copied, (std::set<std::string>{"data", "header", "notices.txt", "preview", "tail"}));
  for (const std::string& name : copied) {
    EXPECT_TRUE(ReadFileBytes((copy / name).string()) == ReadFileBytes((record / name).string())) << name;
  }
  EXPECT_TRUE(fs::exists(record / "header.backup")) << "the record keeps its own backup";
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// Beside a record's copy on the volume, an empty folder under the name an old copy is set
// aside under ("Rec.bck") is taken for what the program left and goes, while a folder of
// the user's under a removal name ("Rec.err", a picture in it) stays: neither blocks an
// export, and each export replaces the copy.
TEST_F(RecorderCommands, LeftoversBesideARecordsCopyBlockNoLaterExport) {
  MakeRecord(L"Rec", 3);
  const fs::path volume = fs::path(WaitForFlashDisc()) / "KT9recorder";
  fs::create_directories(volume / "Rec.bck");
  fs::create_directories(volume / "Rec.err");
  pm::test::WriteFileBytes((volume / "Rec.err" / "photo.jpg").string(), "a picture");
  Enter();
  for (const char* notes : {"first", "second", "third"}) {
    pm::test::WriteFileBytes((Records() / "Rec" / "notices.txt").string(), notes);
    Check(L"Rec");
    LetJobEnd();
    Command(ScreenModulRecorder::kExport);
    EXPECT_EQ(ReadFileBytes((volume / "Rec" / "notices.txt").string()), notes);
    const std::string data = ReadFileBytes((Records() / "Rec" / "data").string());
    EXPECT_TRUE(ReadFileBytes((volume / "Rec" / "data").string()) == data) << notes;
  }
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(volume)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"Rec", "Rec.err"}));
  EXPECT_EQ(ReadFileBytes((volume / "Rec.err" / "photo.jpg").string()), "a picture");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A row that is no record (a folder or a file the user put there) shows its own time, never the
// time of the listing; a record shows the time of its data.
TEST_F(RecorderCommands, RowsThatAreNoRecordsShowTheirOwnTime) {
  MakeRecord(L"Rec", 2);
  fs::create_directories(Records() / "Keep");
  std::ofstream(Records() / "notes") << "pump 3";
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  for (const char* name : {"Keep", "notes"}) fs::last_write_time(Records() / name, longAgo);
  Enter();
  const struct {
    const wchar_t* row;
    fs::path timeOf;
  } cases[] = {{L"Rec", Records() / "Rec" / "data"}, {L"Keep", Records() / "Keep"}, {L"notes", Records() / "notes"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(CString(c.row)));
    ASSERT_GE(List()->FindRowByText(c.row), 0);
    List()->SelectByText(CString(c.row));
    EXPECT_EQ(List()->GetCurrentTag(), FileTimeToU64(GetFileModifiedFileTime(c.timeOf.wstring().c_str())));
  }
  List()->SelectByText(CString(L"Keep"));
  Page().UpdateHeader();
  ui.RunUntilIdle();
  Shot("list-row-of-a-user-folder");
}

TEST_F(RecorderCommands, AConversionLeftoverIsListedUnderItsNameOrKeptAsBackup) {
  const std::string oldBytes(300, '\x02');
  for (const std::string name : {"Old.old", "Conv.old"}) {
    std::ofstream(Records() / name) << oldBytes;
    std::ofstream(Records() / (name + ".setaside.kt9"));
  }
  const std::vector<std::string> users = {"Lone.bck", "notes.old", "Pump", "Pump.old", "Conv2.bck"};
  for (const std::string& name : users) std::ofstream(Records() / name) << name;
  MakeRecord(L"Conv", 2);
  MakeRecord(L"Conv2", 2);
  Enter();
  std::vector<std::string> rows = Rows();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"Conv", "Conv2", "Conv2.bck", "Conv_back01", "Lone.bck", "Old", "Pump",
                                            "Pump.old", "notes.old"}));
  for (const char* name : {"Old", "Conv_back01"}) EXPECT_EQ(ReadFileBytes((Records() / name).string()), oldBytes) << name;
  for (const std::string& name : users) EXPECT_EQ(ReadFileBytes((Records() / name).string()), name);
  for (const char* mark : {"Old.old.setaside.kt9", "Conv.old.setaside.kt9"}) EXPECT_FALSE(fs::exists(Records() / mark));
  EXPECT_TRUE(fs::exists(Records() / "Conv" / "data"));
  EXPECT_TRUE(fs::exists(Records() / "Conv2" / "data"));
}

TEST_F(RecorderCommands, ADamagedHeaderCannotBeOpenedAndLosesNothing) {
  MakeRecord(L"Bad", 2);
  std::ofstream(Records() / "Bad" / "header", std::ios::trunc) << "garbage";
  fs::remove(Records() / "Bad" / "header.backup");
  const std::string data = ReadFileBytes((Records() / "Bad" / "data").string());
  Enter();
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  List()->SelectByText(CString(L"Bad"));
  Key(VK_RETURN);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rfind("box Cannot open|", 0), 0u) << seen[0];
  EXPECT_FALSE(Page().GetRecord().IsOpen());
  EXPECT_NE(List(), nullptr);
  EXPECT_EQ(ReadFileBytes((Records() / "Bad" / "data").string()), data);
}

}  // namespace

namespace {

// Every file of a record folder with its bytes, by name.
std::map<std::string, std::string> FilesOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  return files;
}

// A delete the disc refuses: where the recorder's folder may not be written (the record
// folder cannot leave its name), nothing of the records goes and the box names them with
// the system's reason; where a file of a record cannot go, the box says that record went
// in part and names the records left, and the list shows what is on disc.
TEST_F(RecorderCommands, ADeleteTheDiscRefusesSaysWhatIsLeftAndTheListShowsIt) {
  const utils::ShowSink previous =
      utils::SetShowSink([](const CString& heading, const CString& body) { ShowMessage(heading, body); });
  const struct {
    const char* name;
    std::function<void()> arm;
    bool whole;  // the failing record keeps all its files
    std::string told;
  } cases[] = {
      {"read-only recorder folder",
       [] { pm::test::FailFileStep(pm::test::FileStep::Rename, pm::test::FileFault::PermissionDenied); }, true,
       "Not deleted: A, B"},
      {"a file that cannot go", [] { pm::FailCall("DeleteFileW", 2, ERROR_ACCESS_DENIED); }, false,
       "Deleted in part, the rest is kept: A\nNot deleted: B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Records());
    fs::create_directories(Records());
    for (const wchar_t* name : {L"A", L"B", L"C"}) MakeRecord(name, 2);
    const std::map<std::string, std::string> a = FilesOf(Records() / "A");
    const std::map<std::string, std::string> b = FilesOf(Records() / "B");
    Enter();
    Check(L"A");
    Check(L"B");
    seen.clear();
    ReadOpen();
    ui.ScriptCall([&c] { c.arm(); });
    ui.ScriptKey(VK_RETURN);
    LetJobEnd();
    ReadOpen();
    ui.ScriptKey(VK_RETURN);
    Command(ScreenModulRecorder::kDelete);
    pm::ResetFaults();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "box Delete (2 items)?|");
    EXPECT_NE(seen[1].find("Permission denied"), std::string::npos) << seen[1];
    EXPECT_NE(seen[1].find(c.told), std::string::npos) << seen[1];
    // What is left of A stands under its name, and the list shows it.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(FilesOf(Records() / "B"), b) << "the record after the failing one is untouched";
    if (c.whole) {
      EXPECT_EQ(FilesOf(Records() / "A"), a) << "nothing of A went";
    } else {
      EXPECT_LT(FilesOf(Records() / "A").size(), a.size());
    }
    EXPECT_FALSE(fs::exists(Records() / "A.err"));
    Page().Close(true);
    Page().DestroyWindow();
  }
  utils::SetShowSink(previous);
}

}  // namespace
