// The project list's commands of the analyser page on projects made by the project writer:
// the marks of the rows, new, copy, rename, delete, clear, notes, lock and unlock, with the
// data volume kept in step, and names and folders that are refused or damaged.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AnalyserPageScene.h"
#include "controls/JobSteps.h"
#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/lists/MyListBox.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "core/fs/DataVolume.h"
#include "core/log/Ret.h"
#include "platform/base/TextCodec.h"
#include "projects/RouteProjectFiles.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Item;
using pm::test::Measurement;

// UTF-8, so that marks compare as they read.
std::string Narrow(const CString& text) { return pm::WideToUtf8(text.str()); }

// A route of one machine and one point whose two measurements carry the state flags.
std::vector<ProjectItem> RouteWithStates(std::uint8_t first, std::uint8_t second) {
  std::vector<ProjectItem> items{Item(1, 0, kNodeRoot, "R"), Item(2, 1, kNodeMachine, "M"),
                                 Item(3, 2, kNodeMeasPlace, "P"), Measurement(4, 3, "A", kMeasStat),
                                 Measurement(5, 3, "B", kMeasStat)};
  items[3].node.measurement.stateFlags = first;
  items[4].node.measurement.stateFlags = second;
  return items;
}

class AnalyserProjects : public pm::test::AnalyserPageScene {
 protected:
  void SetUp() override {
    AnalyserPageScene::SetUp();
    GetInstrumentGlobals().virtualUseWindow = false;  // the instrument: rows carry the disc mark
    fs::remove_all(Disc());
  }
  void TearDown() override {
    fs::remove_all(Disc());
    AnalyserPageScene::TearDown();
  }

  static fs::path Disc() { return fs::path(GetFlashDiscPath()); }
  static fs::path Routes() { return fs::path(AppPaths::Get().RouteDir); }
  static fs::path Sets() { return fs::path(AppPaths::Get().AnalyserDir); }

  // Records what is open when the script gets there: "box <caption>" or "entry <title>|<text>".
  void ReadOpen() {
    ui.ScriptCall([this] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
        if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
          seen_.push_back("box " + Narrow(box->CaptionLabel().GetStoredText()));
          return;
        }
      }
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
        if (auto* entry = dynamic_cast<CTextEditDlg*>(w)) {
          std::string title;
          for (CWnd* child : ListChildWindows(entry, nullptr, nullptr, true)) {
            if (auto* label = dynamic_cast<MyStaticDisplay*>(child)) {
              title = Narrow(label->GetStoredText());
              break;
            }
          }
          seen_.push_back("entry " + title + "|" + Narrow(GetWindowTextOf(&entry->Edit())));
          return;
        }
      }
    });
  }
  // Types into the open entry (its text is selected, so it is replaced) and confirms.
  void Type(const std::wstring& text) {
    for (wchar_t c : text) ui.ScriptChar(c);
    ui.ScriptKey(VK_RETURN);
  }
  // Types a refused name, reads the box, confirms it and reads the entry asked again.
  void TypeRefused(const std::wstring& text) {
    Type(text);
    ReadOpen();
    ui.ScriptKey(VK_RETURN);
    ReadOpen();
  }
  // Lets the progress dialog of a long job end.
  void LetJobEnd() {
    ui.ScriptCall([this] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
        if (auto* dialog = dynamic_cast<GuiLongProcessDlg*>(w)) {
          ASSERT_TRUE(pm::test::WaitForPosted(*dialog, GuiLongProcessDlg::kJobEndedMessage));
        }
    });
  }
  void Command(int id) {
    CString text;
    Page().OnModuleMenu(0, id, text);
    ui.RunUntilIdle();
  }
  MySelectDlg& List() { return *Page().GetListWindow(); }
  void Check(const wchar_t* name) { List().GetCell(static_cast<UINT>(List().FindRowByText(name)))->checkMark = 1; }
  // Every row as "mark|name|note|notices".
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (UINT i = 0; i < List().GetCellCount(); ++i) {
      const MyListBoxCell* row = List().GetRow(i);
      rows.push_back(Narrow(row->prefix) + "|" + Narrow(row->label) + "|" + Narrow(row->secondText) + "|" +
                     Narrow(row->rightText));
    }
    return rows;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (UINT i = 0; i < List().GetCellCount(); ++i) names.push_back(Narrow(List().GetRow(i)->label));
    return names;
  }
  std::vector<std::string> Menu() {
    MyListBox menu;
    Page().FillModuleMenu(&menu);
    std::vector<std::string> rows;
    for (UINT i = 0; i < menu.GetCellCount(); ++i) {
      rows.push_back(std::to_string(menu.GetCell(i)->id) + (menu.GetCell(i)->canTakeFocus ? "" : "-"));
    }
    return rows;
  }

  std::vector<std::string> seen_;
};

TEST_F(AnalyserProjects, RouteRowsShowStateMarksDiscMarkLocksAndNotices) {
  struct Case {
    const wchar_t* name;
    std::uint8_t first, second;
    const char* mark;
  } cases[] = {
      {L"AllMeasured", 1, 1, "\u2713"}, {L"AllWithAlarm", 1, 3, "!"}, {L"None", 0, 0, ""},
      {L"Partly", 1, 0, "\""},          {L"PartlyAlarm", 3, 0, "!"}, {L"SecondFlagOnly", 2, 0, ""},
  };
  for (const Case& c : cases) WriteProject(Routes().wstring(), c.name, RouteWithStates(c.first, c.second));
  // Locked, with notes of its root, and one exported whole (no placeholder): no disc mark.
  std::ofstream(Routes() / "Partly" / "lock") << "";
  fs::create_directories(Routes() / "None" / "notices");
  std::ofstream(Routes() / "None" / "notices" / "Notices_00001.txt") << "bearing noise";
  fs::create_directories(Disc() / "KT9route" / "AllMeasured");
  // A broken copy disappears; a stray desktop script goes.
  fs::create_directories(Routes() / "Broken");
  std::ofstream(Routes() / "Broken" / "error.kt9") << "";
  std::ofstream(Routes() / "Route01" / "script.hwb") << "x";
  ASSERT_TRUE(GetInstrumentGlobals().IsInstrumentMode());
  Enter(2);
  Shot("projects-marks");
  const std::string disc = "\u2717";
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "\u2713|AllMeasured||", "!|AllWithAlarm|" + disc + "|", "|None|" + disc + "|(N)",
                        "\"|Partly|" + disc + ", locked|", "!|PartlyAlarm|" + disc + "|", "|Route01|" + disc + "|",
                        "|SecondFlagOnly|" + disc + "|"}));
  EXPECT_FALSE(fs::exists(Routes() / "Broken"));
  EXPECT_FALSE(fs::exists(Routes() / "Route01" / "script.hwb"));
  EXPECT_TRUE(fs::exists(Routes() / "Route01" / "script"));
}

TEST_F(AnalyserProjects, AnalyserRowsNoteTheLevelOfTheRoot) {
  WriteProject(Sets().wstring(), L"Plant", {Item(1, 0, kNodeRoot, "Plant"), Item(2, 1, kNodeMachine, "Fan")});
  WriteProject(Sets().wstring(), L"Line", {Item(1, 0, kNodeMachine, "Line")});
  fs::create_directories(Sets() / "NoScript");  // listed, no level
  std::ofstream(Sets() / "Line" / "lock") << "";
  ASSERT_TRUE(GetInstrument().HasAnalyserLevels());
  Enter(1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"|Line|L1, locked|", "|NoScript||", "|Plant|L2|", "|Set01|S|"}));
}

// A project name of 100 characters is cut to its column ("..."), so that the level note of
// every row, its own included, stays in the list: ink in each row's note column, which lies
// inside the window.
TEST_F(AnalyserProjects, AHundredCharacterNameLeavesEveryRowItsNote) {
  const std::wstring longName(100, L'W');
  WriteProject(Sets().wstring(), L"Plant", {Item(1, 0, kNodeRoot, "Plant"), Item(2, 1, kNodeMachine, "Fan")});
  WriteProject(Sets().wstring(), L"Line", {Item(1, 0, kNodeMachine, "Line")});
  WriteProject(Sets().wstring(), longName, {Item(1, 0, kNodeMachine, "Long")});
  Enter(1);
  ASSERT_EQ(Names().size(), 4u);
  Shot("projects-long-name");
  const MySelectDlg& list = List();
  const ListRowContext& ctx = list.GetRowContext();
  CRect client;
  List().GetClientRect(&client);
  // The note column: after the marker and the label column, up to the window's right edge.
  const int noteLeft = 12 + ctx.labelColumnWidth;
  ASSERT_LT(noteLeft, client.right) << "the notes' column starts outside the window";
  // Left of the scroll bar's place.
  const int noteRight = static_cast<int>(client.right) - MyCellBox::ScrollBarWidth();
  const pm::Surface shot = ui.Capture(List());
  for (UINT i = 0; i < list.GetCellCount(); ++i) {
    const MyListBoxCell& row = *list.GetRow(i);
    SCOPED_TRACE(Narrow(row.label).substr(0, 8));
    const RECT cell = list.GetCellRect(i);
    // The row's own background: the gap before the note column, at the row's foot.
    const COLORREF background = shot.ColorAt(static_cast<int>(cell.left) + noteLeft - 2, static_cast<int>(cell.bottom) - 2);
    int ink = 0;
    for (int y = static_cast<int>(cell.top); y < cell.bottom; ++y)
      for (int x = static_cast<int>(cell.left) + noteLeft; x < noteRight; ++x) ink += shot.ColorAt(x, y) != background;
    EXPECT_GT(ink, 0) << "no note in sight";
  }
  const MyListBoxCell& cut = *list.GetRow(static_cast<UINT>(list.FindRowByText(longName.c_str())));
  EXPECT_EQ(cut.displayText.Right(3), CString(L"..."));
  EXPECT_EQ(Narrow(cut.secondText), "L1");
}

TEST_F(AnalyserProjects, DamagedProjectFoldersStillListAndKeepTheirFiles) {
  WriteProject(Routes().wstring(), L"Damaged", RouteWithStates(1, 1));
  std::ofstream(Routes() / "Damaged" / "info", std::ios::binary | std::ios::trunc) << "not a summary";
  fs::create_directories(Routes() / "Bare");                      // no "script"
  std::ofstream(Routes() / "Route01" / "notices") << "a file";  // where the notes folder belongs
  Enter(2);
  // The summary is rebuilt from the tree; the rest has no mark.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Bare", "Damaged", "Route01"}));
  EXPECT_EQ(Narrow(List().GetRow(1)->prefix), "\u2713");
  EXPECT_EQ(Narrow(List().GetRow(0)->prefix), "");
  EXPECT_EQ(Narrow(List().GetRow(2)->rightText), "");
  EXPECT_TRUE(fs::is_regular_file(Routes() / "Route01" / "notices"));
  // Notes of a folder without a tree: nothing opens.
  List().SelectByText(L"Bare");
  Command(10);
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserProjects, NewProposesTheFirstFreeNumberAndPlacesTheDiscPlaceholder) {
  WriteProject(Routes().wstring(), L"Route03", RouteWithStates(0, 0));
  Enter(2);
  ReadOpen();
  ui.ScriptCall([this] { Shot("project-name-prompt"); });
  Type(L"Plant");
  Command(1);
  EXPECT_EQ(seen_, (std::vector<std::string>{"entry Enter the route name.|Route02"}));
  EXPECT_TRUE(fs::is_regular_file(Disc() / "KT9route" / "Plant" / "script.kt9"));
  EXPECT_EQ(ReadRootItemType(Routes().wstring(), L"Plant"), static_cast<std::uint32_t>(kNodeRoot));
  EXPECT_EQ(Current(), "Plant");
  EXPECT_EQ(Narrow(List().GetRow(static_cast<UINT>(List().FindRowByText(L"Plant")))->secondText), "\u2717");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserProjects, NewInTheAnalyserMakesTheChosenLevel) {
  struct Case {
    int id;
    std::uint32_t level;
    const char* prompt;
  } cases[] = {{2, kNodeMeasPlace, "Enter the set name."},
               {3, kNodeMachine, "Enter the L1 name."},
               {4, kNodeRoot, "Enter the L2 name."}};
  Enter(1);
  for (const Case& c : cases) {
    seen_.clear();
    ReadOpen();
    Type(L"Level" + std::to_wstring(c.id));
    Command(c.id);
    EXPECT_EQ(seen_, std::vector<std::string>{std::string("entry ") + c.prompt + "|Analyzer01"}) << c.id;
    EXPECT_EQ(ReadRootItemType(Sets().wstring(), L"Level" + std::to_wstring(c.id)), c.level) << c.id;
  }
  // A new set measures as board 0 is set up.
  ProjectItem root;
  ASSERT_TRUE(ReadRootItem(Sets().wstring(), L"Level2", root));
  EXPECT_TRUE(root.node.measPlace == *GetInstrument().GetMeasSettings(0));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserProjects, RefusedNamesAreToldAndAskedAgainLeavingNothingBehind) {
  Enter(2);
  // The characters a name may not hold are left out as they are typed, from the entry keys or
  // a keyboard beside them.
  Type(L"a:b*c?d<e>f|g\"h\\i/j.k");
  Command(1);
  EXPECT_EQ(Current(), "abcdefghijk");
  TypeRefused(std::wstring(5, L' '));
  TypeRefused(L"Route01");  // there already
  // 200 characters: the entry keeps 100.
  Type(std::wstring(200, L'x'));
  Command(1);
  // A name of blanks ends with a blank: the entry refuses it with the reason and keeps it
  // (selected, so that the next typing replaces it).
  EXPECT_EQ(seen_, (std::vector<std::string>{"box " + Narrow(g_TextsMessages.InvalidName),
                                             "entry Enter the route name.|     ",
                                             "box " + Narrow(GetRetText(m7100::ItemExists)),
                                             "entry Enter the route name.|Route01"}));
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(Routes())) folders.push_back(entry.path().filename().string());
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::string>{"Route01", "abcdefghijk", std::string(100, 'x')}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A new project may have a name of 100 characters; a copied or renamed one at most 49. The
// copy of a long name is proposed within that length, a longer name given is refused and
// told, and the entry comes again.
TEST_F(AnalyserProjects, CopyAndRenameOfALongNameKeepWithinTheNameLength) {
  const std::wstring longName(100, L'x');
  WriteProject(Routes().wstring(), longName, RouteWithStates(0, 0));
  Enter(2);
  List().SelectByText(longName.c_str());
  ReadOpen();
  ui.ScriptKey(VK_RETURN);  // the proposal
  Command(5);
  const std::string copy = std::string(42, 'x') + "_copy01";
  EXPECT_EQ(seen_, (std::vector<std::string>{"entry Enter the route name.|" + copy}));
  EXPECT_EQ(Current(), copy);
  EXPECT_TRUE(fs::exists(Routes() / copy / "script"));
  // A pasted text of 50 characters in the rename entry.
  seen_.clear();
  List().SelectByText(longName.c_str());
  ui.ScriptCall([this] {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* entry = dynamic_cast<CTextEditDlg*>(w)) entry->Edit().SetWindowText(std::wstring(50, L'y').c_str());
  });
  ui.ScriptKey(VK_RETURN);
  ui.ScriptCall([this] {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
        seen_.push_back(Narrow(box->CaptionLabel().GetStoredText()) + " / " + Narrow(box->TextLabel().GetStoredText()));
      }
  });
  ui.ScriptKey(VK_RETURN);
  ReadOpen();
  ui.ScriptKey(VK_ESCAPE);
  Command(6);
  EXPECT_EQ(seen_, (std::vector<std::string>{"Invalid name. / At most 49 characters",
                                             "entry Enter the route name.|" + std::string(50, 'y')}));
  EXPECT_TRUE(fs::exists(Routes() / longName));
  EXPECT_FALSE(fs::exists(Routes() / std::wstring(50, L'y')));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserProjects, CopyKeepsTheDotAndRemovesTheData) {
  WriteProject(Routes().wstring(), L"Plant.A", RouteWithStates(1, 3));
  Enter(2);
  List().SelectByText(L"Plant.A");
  ReadOpen();
  ui.ScriptKey(VK_RETURN);  // the proposal
  Command(5);
  EXPECT_EQ(seen_, (std::vector<std::string>{"entry Enter the route name.|Plant_copy.A01"}));
  EXPECT_EQ(Current(), "Plant_copy.A01");
  EXPECT_EQ(Narrow(List().GetRow(static_cast<UINT>(List().FindRowByText(L"Plant_copy.A01")))->prefix), "");
  EXPECT_TRUE(fs::is_regular_file(Disc() / "KT9route" / "Plant_copy.A01" / "script.kt9"));
  // With a row checked nothing is copied.
  Check(L"Route01");
  Command(5);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserProjects, RenameAsksAgainOnATakenNameAndMovesTheDiscCopy) {
  WriteProject(Routes().wstring(), L"Pumps", RouteWithStates(0, 0));
  fs::create_directories(Disc() / "KT9route" / "Pumps");
  Enter(2);
  List().SelectByText(L"Pumps");
  ReadOpen();
  TypeRefused(L"Route01");
  Type(L"Pumps");  // the same text: nothing changes
  Command(6);
  EXPECT_EQ(seen_, (std::vector<std::string>{"entry Enter the route name.|Pumps",
                                             "box " + Narrow(GetRetText(m7100::ItemExists)),
                                             "entry Enter the route name.|Route01"}));
  EXPECT_TRUE(fs::exists(Routes() / "Pumps"));
  Type(L"Fans");
  Command(6);
  EXPECT_FALSE(fs::exists(Routes() / "Pumps"));
  EXPECT_TRUE(fs::exists(Routes() / "Fans" / "script"));
  EXPECT_TRUE(fs::exists(Disc() / "KT9route" / "Fans"));
  EXPECT_EQ(Current(), "Fans");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A folder named outside the program with a name the program would not give ("Pump.", the
// trailing dot no file name on the instrument's volume carries): it is listed, opening it
// either works or says why naming the folder, and a rename to a valid name rescues it.
TEST_F(AnalyserProjects, AFolderNamedOutsideTheProgramOpensOrSaysWhyAndARenameRescuesIt) {
  WriteProject(Routes().wstring(), L"Pump", RouteWithStates(0, 0));
  fs::rename(Routes() / "Pump", Routes() / "Pump.");
  Enter(2);
  const std::vector<std::string> listed = Names();
  ASSERT_NE(std::find(listed.begin(), listed.end(), "Pump."), listed.end());
  // Opening: a box that opens is read and closed where it stands.
  std::vector<std::string> told;
  ui.ScriptCall([&] {
    if (auto* box = FindOpen<CMsgDlg>()) {
      told.push_back(Narrow(box->CaptionLabel().GetStoredText()) + "|" + Narrow(box->TextLabel().GetStoredText()));
      Shot("folder-named-outside-opened");
      box->EndIfModal(CMsgDlg::kOk);
    }
  });
  const bool opened = Page().OpenProject(L"Pump.");
  ui.RunUntilIdle();
  if (opened) {
    EXPECT_TRUE(told.empty()) << told[0];
  } else {
    EXPECT_EQ(told, std::vector<std::string>{"Cannot open (Pump.)|A name cannot end with a blank or a dot"});
  }
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  // The rename checks only the new name: the folder is rescued under it and opens.
  Enter(2);
  List().SelectByText(L"Pump.");
  Type(L"PumpTwo");
  Command(6);
  EXPECT_FALSE(fs::exists(Routes() / "Pump."));
  EXPECT_TRUE(fs::exists(Routes() / "PumpTwo" / "script"));
  EXPECT_EQ(Current(), "PumpTwo");
  EXPECT_TRUE(Page().OpenProject(L"PumpTwo"));
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserProjects, ARenameWhoseDiscPartFailsIsMovedBack) {
  WriteProject(Routes().wstring(), L"Pumps", RouteWithStates(0, 0));
  fs::create_directories(Disc() / "KT9route" / "Pumps");
  fs::create_directories(Disc() / "KT9route" / "Fans" / "in the way");  // the disc move fails
  std::ofstream(Disc() / "KT9route" / "Fans" / "in the way" / "file") << "x";
  Enter(2);
  List().SelectByText(L"Pumps");
  Type(L"Fans");
  ReadOpen();               // the disc step's box
  ui.ScriptKey(VK_RETURN);  // its OK
  ReadOpen();               // asked again
  ui.ScriptKey(VK_ESCAPE);
  Command(6);
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].rfind("box ", 0), 0u);
  EXPECT_EQ(seen_[1], "entry Enter the route name.|Fans");
  EXPECT_TRUE(fs::exists(Routes() / "Pumps" / "script"));
  EXPECT_FALSE(fs::exists(Routes() / "Fans"));
  EXPECT_TRUE(fs::exists(Disc() / "KT9route" / "Pumps"));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserProjects, DeleteAsksWithTheNameOrTheCount) {
  for (const wchar_t* name : {L"A", L"B", L"C"}) WriteProject(Routes().wstring(), name, RouteWithStates(0, 0));
  fs::create_directories(Disc() / "KT9route" / "Route01");
  Enter(2);
  List().SelectByText(L"Route01");
  ReadOpen();
  ui.ScriptKey(VK_RETURN);  // Yes
  LetJobEnd();
  Command(7);
  EXPECT_FALSE(fs::exists(Routes() / "Route01"));
  EXPECT_FALSE(fs::exists(Disc() / "KT9route" / "Route01"));
  for (const wchar_t* name : {L"A", L"B", L"C"}) Check(name);
  ReadOpen();
  ui.ScriptKey(VK_ESCAPE);  // No
  Command(7);
  EXPECT_EQ(seen_, (std::vector<std::string>{"box Delete Route01?", "box Delete (3 items)?"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A long name of words joined by underscores wraps at them in the list and in the delete
// question, and no underscore is lost at a wrap: the user reads the folder's own name.
TEST_F(AnalyserProjects, AWrappedLongNameKeepsEveryUnderscore) {
  const std::wstring name =
      L"Pump_station_north_bearing_housing_drive_end_vertical_check_after_repair_of_the_coupling_and_of_the_motor_"
      L"side_bearings_2024_03_01";
  WriteProject(Sets().wstring(), name, {Item(1, 0, kNodeMachine, "Pump")});
  const auto underscores = [](const CString& text) { return std::count(text.str().begin(), text.str().end(), L'_'); };
  const auto lineBreaks = [](const CString& text) { return std::count(text.str().begin(), text.str().end(), L'\n'); };
  Enter(1);
  const MyListBoxCell& row = *List().GetRow(static_cast<UINT>(List().FindRowByText(name.c_str())));
  Shot("projects-wrapped-underscores");
  ASSERT_GT(lineBreaks(row.displayText), 0) << "the name must wrap for the check";
  CString joined = row.displayText;
  joined.Remove(L'\n');
  EXPECT_EQ(joined, CString(name)) << Narrow(row.displayText);

  CString caption;
  ui.ScriptCall([&] {
    if (auto* box = FindOpen<CMsgDlg>()) caption = box->CaptionLabel().GetStoredText();
    Shot("projects-delete-wrapped-underscores");
  });
  ui.ScriptKey(VK_ESCAPE);  // No
  List().SelectByText(name.c_str());
  Command(7);
  ASSERT_GT(lineBreaks(caption), 0) << Narrow(caption);
  EXPECT_EQ(underscores(caption), underscores(CString(name))) << Narrow(caption);
  EXPECT_TRUE(fs::is_directory(Sets() / name));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserProjects, ClearDataAsksAndClearChecksDoesNot) {
  WriteProject(Routes().wstring(), L"Done", RouteWithStates(1, 1));
  Enter(2);
  List().SelectByText(L"Done");
  Command(9);  // no question
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(Narrow(List().GetRow(static_cast<UINT>(List().FindRowByText(L"Done")))->prefix), "");
  EXPECT_EQ(Current(), "Done");
  EXPECT_TRUE(fs::is_regular_file(Disc() / "KT9route" / "Done" / "script.kt9"));
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  Command(8);
  EXPECT_EQ(seen_, (std::vector<std::string>{"box Clear Done?"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserProjects, ClearStopsAtTheFirstLockedProject) {
  for (const wchar_t* name : {L"A", L"B", L"C"}) {
    WriteProject(Routes().wstring(), name, RouteWithStates(1, 1));
    fs::create_directories(Routes() / name / "data");
  }
  std::ofstream(Routes() / "B" / "lock") << "";
  Enter(2);
  for (const wchar_t* name : {L"A", L"B", L"C"}) Check(name);
  ReadOpen();
  ui.ScriptKey(VK_RETURN);  // Yes
  ReadOpen();
  ui.ScriptKey(VK_RETURN);  // OK on the failure
  Command(8);
  EXPECT_EQ(seen_, (std::vector<std::string>{"box Clear (3 items)?", "box Cannot clear item"}));
  EXPECT_FALSE(fs::exists(Routes() / "A" / "data"));
  EXPECT_TRUE(fs::exists(Routes() / "B" / "data"));
  EXPECT_TRUE(fs::exists(Routes() / "C" / "data"));  // not reached
  EXPECT_EQ(Current(), "A");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserProjects, ALockedProjectAmongTheChosenOnesClosesTheChangingCommands) {
  WriteProject(Routes().wstring(), L"Locked", RouteWithStates(1, 1));
  std::ofstream(Routes() / "Locked" / "lock") << "";
  Enter(2);
  Check(L"Locked");
  Check(L"Route01");
  // Delete, Clear Data, Clear Checks and Export are closed; Unlock only for one project.
  EXPECT_EQ(Menu(), (std::vector<std::string>{"1", "5-", "6-", "7-", "8-", "9-", "10-", "11-", "50-"}));
  // The commands that take one project refuse the locked one silently.
  List().GetCell(static_cast<UINT>(List().FindRowByText(L"Locked")))->checkMark = 0;
  List().GetCell(static_cast<UINT>(List().FindRowByText(L"Route01")))->checkMark = 0;
  List().SelectByText(L"Locked");
  Command(6);
  Command(10);
  EXPECT_TRUE(fs::exists(Routes() / "Locked"));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserProjects, LockAndUnlockTakeTheCodeOfTheSettings) {
  Enter(2);
  const fs::path lock = Routes() / "Route01" / "lock";
  ReadOpen();
  Type(L"727");
  Command(49);
  EXPECT_TRUE(fs::exists(lock));
  EXPECT_EQ(Narrow(List().GetRow(0)->secondText), "\u2717, locked");
  Type(L"727");  // a second lock keeps the one file
  Command(49);
  EXPECT_TRUE(fs::is_regular_file(lock));
  // Another text changes nothing.
  Type(L"123");
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  Command(50);
  EXPECT_TRUE(fs::exists(lock));
  Type(L"727");
  Command(50);
  EXPECT_FALSE(fs::exists(lock));
  Type(L"727");  // unlocking an unlocked project succeeds
  Command(50);
  EXPECT_FALSE(fs::exists(lock));
  // The code comes from the settings.
  GetInstrumentGlobals().lockCode = L"4711";
  ReadOpen();
  Type(L"4711");
  Command(49);
  EXPECT_TRUE(fs::exists(lock));
  EXPECT_EQ(seen_, (std::vector<std::string>{"entry Enter 727|", "box invalid value", "entry Enter 4711|"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserProjects, NotesOfAProjectMarkItsRow) {
  Enter(2);
  ui.ScriptKey(VK_F2);      // add a note
  ui.ScriptKey(VK_DOWN);
  ui.ScriptKey(VK_RETURN);  // a text of the list
  ui.ScriptKey(VK_ESCAPE);  // "Save changes?"
  ui.ScriptKey(VK_F2);      // yes: back to the notes
  ui.ScriptKey(VK_ESCAPE);  // keeps them
  ReadOpen();               // "Export Route01 to PX6_DISC?"
  ui.ScriptKey(VK_ESCAPE);  // No: the placeholder
  Command(10);
  EXPECT_TRUE(fs::is_regular_file(Routes() / "Route01" / "notices" / "Notices_00001.txt"));
  EXPECT_EQ(Narrow(List().GetRow(0)->rightText), "(N)");
  EXPECT_EQ(seen_, (std::vector<std::string>{"box Export Route01 to PX6_DISC?"}));
  EXPECT_TRUE(fs::is_regular_file(Disc() / "KT9route" / "Route01" / "script.kt9"));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace
