/*
 * Opens the analyser page's template list and checks its rows, the stored template file and the
 * measurements made from a template. The tests open route point P03 and run the new-basic command,
 * which brings up the template list as the page's second list. Prompts and boxes are modal, so
 * keys are queued in the order the windows appear, before the call that opens them. The setup
 * dialog is replaced by a runner that records the settings it is given and answers from a counter.
 * The template list in memory is shared beyond one page, so the fixture forgets it before and
 * after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AnalyserPageScene.h"
#include "analysis/MeasTemplateList.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "core/MainLogCapture.h"
#include "core/text/FileTexts.h"
#include "datamodel/units/Unit.h"
#include "files/MeasurementSetup.h"
#include "modules/analyser/AnalyserMenus.h"
#include "modules/analyser/MeasSetupDialogSeam.h"
#include "texts/SettingStatusTexts.h"
#include "texts/ValueFormatters.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Narrow;

// The analyser page in the measurement list of route point P03, the template file in the
// test's work folder, a scripted setup dialog that records its calls and answers OK
// (changing nothing) while answers are queued.
class AnalyserTemplates : public pm::test::AnalyserPageScene {
 protected:
  // One run of the setup dialog. The definition is a copy taken when the dialog was called, so it
  // can be compared after the page has moved on.
  struct Call {
    bool viewOnly = false;
    MeasDef def;
  };
  // With the shared list forgotten and the template folder deleted, the first request for
  // templates starts from the defaults, whatever ran before.
  void SetUp() override {
    pm::test::AnalyserPageScene::SetUp();
    ForgetSharedList();
    fs::remove_all(AppPaths::Get().TemplatesDir);
    GetInstrumentGlobals().virtualUseWindow = true;  // a PC
    previous_ = SetMeasSetupDialogRunner([this](MeasurementSetup& setup, const MeasDefLimits*, bool viewOnly, bool,
                                                bool, bool, BYTE*) {
      // Recorded before the answer is chosen, so a cancelled dialog counts as a call too.
      calls_.push_back({viewOnly, setup.definition});
      if (oks_ == 0) return false;
      --oks_;
      return true;
    });
  }
  // The runner captures this fixture, so the previous one has to be back before the object goes
  // away.
  void TearDown() override {
    SetMeasSetupDialogRunner(previous_);
    ForgetSharedList();
    pm::test::AnalyserPageScene::TearDown();
  }
  // Walks from the route to the machine, then enters P03 by its id and asks for the item list,
  // which leaves the point's measurements on screen as rows.
  void OpenPoint() {
    Enter(2);
    Choose(L"Route01");
    Choose(L"Pump");
    MySelectDlg* list = Page().GetListWindow();
    list->SelectByText(L"P03");
    Page().EnterNode(list->GetCurItemId());
    Page().ShowItemList();
    ui.RunUntilIdle();
  }
  void NewBasic() {
    CString text;
    Page().OnModuleMenu(0, kCmdNewBasic, text);
    ui.RunUntilIdle();
  }
  // Null when no second list is open or when it is another kind of list, which lets the tests read
  // null as "no templates on offer".
  MySelectDlg* Templates() {
    MySelectDlg* list = Page().GetSecondList();
    return list != nullptr && list->GetDlgCtrlID() == ScreenModulAnalyser::kTemplateList ? list : nullptr;
  }
  // A closed template list gives no rows, so a match with a filled list also shows that it is
  // open.
  std::vector<std::string> TemplateRows() {
    std::vector<std::string> rows;
    if (MySelectDlg* list = Templates()) {
      for (UINT i = 0; i < list->GetCellCount(); ++i) rows.push_back(Narrow(list->GetCell(i)->GetText()));
    }
    return rows;
  }
  // Builds the expected rows with the same name formatter as the list's texts, so the tests need
  // no fixed names of the defaults.
  static std::vector<std::string> DefaultRows() {
    std::vector<std::string> rows;
    const MeasTemplateList defaults = MeasTemplateList::CreateDefaults();
    for (int i = 0; i < defaults.GetCount(); ++i) rows.push_back(Narrow(FormatSubtypeName(&defaults.GetAt(i))));
    return rows;
  }
  // Queues a step that notes the captions of the boxes open at that moment. It closes nothing: it
  // belongs after the key that raises a box and before the key that answers it.
  void Look() {
    ui.ScriptCall([this] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
        if (auto* box = dynamic_cast<CMsgDlg*>(w)) seen_.push_back(Narrow(box->CaptionLabel().GetStoredText()));
      }
    });
  }
  void Type(const std::wstring& text) {
    for (wchar_t c : text) ui.ScriptChar(c);
  }
  std::wstring TemplateFile() const { return AppPaths::Get().GetMeasTemplatesPath(); }

  MeasSetupDialogRunner previous_;
  std::vector<Call> calls_;
  // OK answers left for the setup dialog. Each OK uses one up, and at 0 the dialog is cancelled.
  int oks_ = 0;
  std::vector<std::string> seen_;
};

TEST_F(AnalyserTemplates, TheListShowsTheTemplatesAndItsKeysFollowTheInstrumentMode) {
  OpenPoint();
  NewBasic();
  ASSERT_NE(Templates(), nullptr);
  EXPECT_EQ(Narrow(Templates()->options.title), "Select required measurement");
  EXPECT_EQ(TemplateRows(), DefaultRows());
  EXPECT_GT(TemplateRows().size(), 3u);
  EXPECT_TRUE(Templates()->options.action);
  EXPECT_TRUE(Templates()->options.deleteKey);
  Page().UpdateSoftKeys();
  ui.RunUntilIdle();
  Shot("template-list");
  // On the instrument itself: no Insert and no Delete.
  GetInstrumentGlobals().virtualUseWindow = false;
  // The list is closed and requested again, so the options checked next belong to a list built
  // with the flag already false.
  Page().CloseSubList(true);
  NewBasic();
  ASSERT_NE(Templates(), nullptr);
  EXPECT_FALSE(Templates()->options.action);
  EXPECT_FALSE(Templates()->options.deleteKey);
}

TEST_F(AnalyserTemplates, ChoosingATemplateAddsItsMeasurementUnderAUniqueName) {
  OpenPoint();
  NewBasic();
  ASSERT_NE(Templates(), nullptr);
  Templates()->SelectCell(1, true);
  // Read now because accepting the template closes the list and its rows are gone afterwards.
  const std::string shown = TemplateRows()[1];
  MeasDef expected;
  GetSharedList().GetAt(1).MakeSettings(expected, GetSpeedUnit(), false);
  // The answer and the Enter for the name prompt must stand ready, since both windows run inside
  // HandleKey.
  oks_ = 1;
  ui.ScriptKey(VK_RETURN);  // the proposed name
  EXPECT_TRUE(Page().HandleKey(VK_RETURN, 0));
  ui.RunUntilIdle();
  EXPECT_EQ(Templates(), nullptr);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_FALSE(calls_[0].viewOnly);
  EXPECT_TRUE(calls_[0].def == expected);
  MySelectDlg* items = Page().GetListWindow();
  ASSERT_EQ(items->GetCellCount(), 2u);
  const ProjectItem* added = Page().GetCore().FindItem(items->GetCurItemId());
  ASSERT_NE(added, nullptr);
  // The new item carries the row's text followed by 01; a row reading "ISO RMS" would give "ISO
  // RMS01".
  EXPECT_EQ(Narrow(FormatStoredText(CodedText{added->name, added->codePage})), shown + "01");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserTemplates, InsertAppendsAfterTheLastRowAndRefusesADuplicateName) {
  OpenPoint();
  NewBasic();
  const std::vector<std::string> before = TemplateRows();
  Templates()->SelectLast();
  // The first name is refused with a box, after which the prompt takes another one. The final row
  // reads just "Gearbox", so nothing of the refused name is left in front of it.
  Type(FormatSubtypeName(&GetSharedList().GetAt(0)).str());  // the name of a template shown
  ui.ScriptKey(VK_RETURN);
  Look();
  ui.ScriptKey(VK_RETURN);  // the box
  Type(L"Gearbox");
  ui.ScriptKey(VK_RETURN);
  oks_ = 1;
  EXPECT_TRUE(Page().OnListAction());
  ui.RunUntilIdle();
  EXPECT_EQ(seen_, (std::vector<std::string>{"Item exists"}));
  std::vector<std::string> after = before;
  after.push_back("Gearbox");
  EXPECT_EQ(TemplateRows(), after);
  EXPECT_EQ(Narrow(Templates()->GetCurText()), "Gearbox");
  // Saved at once: the file read again holds it last.
  MeasTemplateList stored;
  ASSERT_TRUE(stored.LoadFile(TemplateFile()));
  ASSERT_EQ(stored.GetCount(), static_cast<int>(after.size()));
  EXPECT_EQ(stored.GetAt(stored.GetCount() - 1).name, "Gearbox");
  // Cancel in the setup dialog changes nothing.
  Templates()->SelectCell(0, true);
  // The single OK was used up by the Gearbox insert, so the setup dialog cancels this time.
  Type(L"Fan");
  ui.ScriptKey(VK_RETURN);
  EXPECT_TRUE(Page().OnListAction());
  ui.RunUntilIdle();
  EXPECT_EQ(GetSharedList().GetCount(), static_cast<int>(after.size()));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The name takes every character (the templates live in one file: no character names a file),
// and an empty name is refused with "Invalid name." and asked again.
TEST_F(AnalyserTemplates, InsertTakesEveryCharacterAndRefusesAnEmptyName) {
  OpenPoint();
  NewBasic();
  Templates()->SelectLast();
  // Starts as a character that is not expected back, so a step that finds no entry window fails
  // the check instead of passing as "nothing excluded".
  CString leftOut = L"?";
  ui.ScriptCall([&] {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* entry = dynamic_cast<CTextEditDlg*>(w)) leftOut = entry->GetExcluded();
  });
  ui.ScriptKey(VK_RETURN);  // nothing typed
  Look();
  ui.ScriptKey(VK_RETURN);  // the box
  const std::wstring name = L"Fan 1/2 <ISO>: \"a\"|b?*.\\";
  Type(name);
  ui.ScriptKey(VK_RETURN);
  oks_ = 1;
  EXPECT_TRUE(Page().OnListAction());
  ui.RunUntilIdle();
  EXPECT_EQ(seen_, (std::vector<std::string>{"Invalid name."}));
  EXPECT_EQ(Narrow(leftOut), "") << "the entry's keys leave characters out";
  EXPECT_EQ(Narrow(Templates()->GetCurText()), Narrow(CString(name.c_str())));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserTemplates, AfterADeleteTheRowInItsPlaceOrTheNewLastRowIsCurrent) {
  OpenPoint();
  NewBasic();
  std::vector<std::string> rows = TemplateRows();
  ASSERT_GE(rows.size(), 4u);
  struct Case {
    const char* what;
    std::size_t deleted;  // index of the current row
  };
  // The second index is worked out before anything is deleted. With 4 rows it is 2, and after the
  // first deletion 3 rows remain, whose last index is 2.
  const Case cases[] = {{"the second row", 1}, {"the last row", rows.size() - 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Templates()->SelectCell(static_cast<UINT>(c.deleted), true));
    ui.ScriptKey(VK_RETURN);  // Yes
    EXPECT_TRUE(Page().DeleteListEntry());
    ui.RunUntilIdle();
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(c.deleted));
    ASSERT_EQ(TemplateRows(), rows);
    // With 4 rows at the start, deleting index 1 leaves 3 and expects min(1, 2) = 1, the row that
    // moved up. Deleting index 2 then leaves 2 and expects min(2, 1) = 1, the new last row.
    const std::size_t expected = std::min(c.deleted, rows.size() - 1);
    EXPECT_EQ(Templates()->GetCurIndex(), expected);
    EXPECT_EQ(Narrow(Templates()->GetCurText()), rows[expected]);
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserTemplates, DeletingTheLastTemplateLeavesAnEmptyListUntilTheNextStart) {
  OpenPoint();
  NewBasic();
  const std::size_t count = TemplateRows().size();
  for (std::size_t i = 0; i < count; ++i) {
    // One look and one Yes per round, so the number of captions must equal the number of templates
    // deleted.
    Look();
    ui.ScriptKey(VK_RETURN);  // Yes
    EXPECT_TRUE(Page().DeleteListEntry());
    ui.RunUntilIdle();
  }
  ASSERT_EQ(seen_.size(), count);
  EXPECT_EQ(seen_.back().rfind("Do you really want to delete \"", 0), 0u) << seen_.back();
  EXPECT_EQ(GetSharedList().GetCount(), 0);
  EXPECT_EQ(Templates(), nullptr);
  MeasTemplateList stored;
  // The file still loads and holds zero templates, which differs from a file that is absent or
  // unreadable.
  ASSERT_TRUE(stored.LoadFile(TemplateFile()));
  EXPECT_EQ(stored.GetCount(), 0);
  // In this run nothing is offered; after a new start the defaults are back.
  NewBasic();
  EXPECT_EQ(Templates(), nullptr);
  // Forgetting the shared list stands for a new start: the next request goes back to the stored
  // file, finds it empty and offers the defaults.
  ForgetSharedList();
  NewBasic();
  EXPECT_EQ(TemplateRows(), DefaultRows());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserTemplates, ADamagedFileIsSetAsideAndTheDefaultsAreOffered) {
  fs::create_directories(AppPaths::Get().TemplatesDir);
  std::ofstream(fs::path(TemplateFile()), std::ios::binary) << "not a template list at all";
  OpenPoint();
  // The capture begins before the first request for templates, because the damaged file is read
  // there and not when the point is opened.
  pm::test::MainLogCapture log;
  NewBasic();
  const std::vector<std::string> lines = log.Lines();
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.find("Error loading") != std::string::npos; }),
            lines.end());
  EXPECT_EQ(TemplateRows(), DefaultRows());
  EXPECT_TRUE(fs::exists(fs::path(TemplateFile() + L".damaged")));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(AnalyserTemplates, PropertiesShowTheTemplatesSetupViewOnly) {
  OpenPoint();
  NewBasic();
  Templates()->SelectCell(2, true);
  MeasDef expected;
  GetSharedList().GetAt(2).MakeSettings(expected, GetSpeedUnit(), false);
  // The dialog answers OK, so the unchanged item count comes from the view-only call and not from
  // a cancel.
  oks_ = 1;
  EXPECT_TRUE(Page().ShowRecordProperties());
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_TRUE(calls_[0].viewOnly);
  EXPECT_TRUE(calls_[0].def == expected);
  EXPECT_EQ(Page().GetListWindow()->GetCellCount(), 1u);  // nothing added
}

}  // namespace

namespace {

TEST_F(AnalyserTemplates, TheOctaveUnitOptionMakesTemplateVelocitiesImperial) {
  OpenPoint();
  struct Case {
    std::int32_t option;
    bool imperial;
  } cases[] = {{0, false}, {1, true}, {2, false}};
  // Option 1 alone selects imperial units; 0 and 2 both keep the other system. The list is
  // reopened for each value, and as no OK is queued, none of the three rounds adds a measurement.
  for (const Case& c : cases) {
    GetInstrumentGlobals().octaveUnit = c.option;
    calls_.clear();
    Page().CloseSubList(true);
    NewBasic();
    ASSERT_NE(Templates(), nullptr);
    const int row = Templates()->FindRowByText(L"ISO RMS");
    ASSERT_GE(row, 0);
    Templates()->SelectCell(static_cast<UINT>(row), true);
    MeasDef expected;
    GetSharedList().GetAt(row).MakeSettings(expected, GetSpeedUnit(), c.imperial);
    ui.ScriptKey(VK_RETURN);  // the proposed name; the dialog is then cancelled
    EXPECT_TRUE(Page().HandleKey(VK_RETURN, 0));
    ui.RunUntilIdle();
    ASSERT_EQ(calls_.size(), 1u) << c.option;
    EXPECT_TRUE(calls_[0].def == expected) << c.option;
    const m7100::Unit* unit = calls_[0].def.GetUnitConst();
    ASSERT_NE(unit, nullptr);
    // Compares two truth values: the unit must be inches per second for option 1 and must differ
    // from it for the others.
    EXPECT_EQ(*unit == m7100::kUnitInPerS, c.imperial) << c.option;
  }
  EXPECT_EQ(Page().GetListWindow()->GetCellCount(), 1u);  // nothing added
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace
