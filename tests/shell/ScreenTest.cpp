// The page base: creation, the page stack, the menu and list notices, the key dispatch of
// the classic styles and the re-installation of the soft keys.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controls/Theme.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/widgets/StatusBarCaption.h"
#include "platform/ui/FullRepaint.h"
#include "shell/ScreenScene.h"
#include "texts/DateTexts.h"
#include "texts/MeasNames.h"

namespace pm::test {
namespace {

// A page run modally over another: it leaves with Exit from inside its loop.
class ModalPage : public TestPage {
 public:
  // The message is posted, not sent, so Activate returns first and the handler runs later from the
  // message loop that DoModal pumps.
  void Activate() override {
    TestPage::Activate();
    PostMessage(WM_APP + 0x77, 0, 0);
  }
  ModalPage() {
    // The stack depth and the current page are read before Exit, while this page still stands on
    // top; after Exit they could describe the page beneath.
    SetMessageHandler(WM_APP + 0x77, [this](WPARAM, LPARAM) {
      stackWhileOpen = PageStack.size();
      wasCurrent = CurrentPage == this;
      Exit();
      return LRESULT(0);
    });
  }
  // Both results start at values the test rejects, so a handler that did not run shows up as a
  // failure.
  std::size_t stackWhileOpen = 0;
  bool wasCurrent = false;
};

// The tile heights for the metrics, S, D and the available height, computed apart.
std::array<int, 6> ExpectedTiles(int available, int s, int d) {
  // The cap on the tile heights is one and a half times the available height in integer
  // arithmetic: 401 gives 1203 / 2 = 601.
  const int h = 3 * available / 2;
  const int a = GraphMetrics[11], b = GraphMetrics[12], m = GraphMetrics[2], t = GraphMetrics[7];
  // The larger of b and 3a gets 2 added, then s may raise it, then a + 6 goes on top and h cuts it
  // off. With a = 20, b = 50, s = 0 and a large h: max(50, 60) + 2 = 62, and 20 + 6 + 62 = 88.
  // With s = 900 it is 926, or h if that is smaller.
  const int h1 = std::min(a + 6 + std::max(std::max(b, 3 * a) + 2, s), h);
  // d is a lower bound for one tile here and in the next line; neither value is capped yet, since
  // the cap applies to the sums in the return.
  const int h2 = std::max(m + 5 * t, d);
  const int dd = std::max(m + 4 * t, d);
  // The order matches GraphMetrics[14] to [19]. The three middle sums lose 1 after the cap, so a
  // capped one is h - 1, while the first and last can reach h itself. The last sum uses h1, which
  // already holds a + 6 and its own cap.
  return {h1, h2, std::min(a + 6 + h2, h) - 1, std::min(a + 6 + 2 * dd, h) - 1, std::min(a + 6 + 3 * dd, h) - 1,
          std::min(a + 6 + 3 * h1, h)};
}

// Gives an empty string when the screen equals a full repaint, otherwise the corners of the
// differing area, so a failed comparison with "" prints where the stale pixels are.
std::string RepaintDifference() {
  const CRect d = pm::ScreenDifferenceFromFullRepaint();
  return d.IsRectEmpty() ? std::string()
                         : std::to_string(d.left) + "," + std::to_string(d.top) + "-" + std::to_string(d.right) +
                               "," + std::to_string(d.bottom);
}

// The status bar while a box or dialog raised by a menu command stands: a box stands under
// the page's header, never under the caption of the menu that closed; a dialog's own caption
// ("Limits") stands over whatever the page writes to its header meanwhile (a notice or a timer
// beneath); a settings command's dialog likewise. When it closes, the header the page wrote
// last is back and painted. The caption stands where the style puts it: the second bar's
// title in the new style, the classic bar's last line in the old styles.
void CheckTheCaptionsOfMenuCommands(UiHarness& ui, TestPage& page, const std::string& shots) {
  // The style is read once and decides the expected layout for the whole run, so the same scenario
  // serves both fixtures.
  const bool newStyle = GetInstrumentGlobals().interfaceStyle >= 2;
  page.passMenus = true;
  page.header = L"Route01";
  page.secondLine = L"Actual";
  page.UpdateHeader();
  ui.RunUntilIdle();
  const std::vector<std::string> first{"Route01", "Actual"};
  const std::vector<std::string> rewritten{"Route02", "Trend"};
  // The caption over the header: the whole second bar, or the classic bar's last line (the
  // page's first line beside it is what the page wrote last).
  const auto under = [newStyle](const char* caption, const char* firstLine) {
    // under("Limits", "Route02") is {"Limits"} in the new style and {"Route02", "Limits"} in the
    // old ones, so a header rewritten under a dialog can be seen only in the classic result.
    return newStyle ? std::vector<std::string>{caption} : std::vector<std::string>{firstLine, caption};
  };
  std::vector<std::string> underBox, underDialog, underRewrite;
  std::string stale;
  page.moduleCommand = [&](int id) {
    // Id 11 belongs to the first module row and raises a plain box; the second row, id 12, falls
    // through to the dialog with its own caption.
    if (id == 11) {
      // The call and the key are queued before ShowMessage, because this code gets no turn of its
      // own while the box is open. The order matters too: the snapshot has to be taken before
      // Return closes the box.
      ui.ScriptCall([&] {
        underBox = ShownHeader(page);
        stale = RepaintDifference();
      });
      ui.ScriptKey(VK_RETURN);
      ShowMessage(L"Balancing Report saved", CString());
      return;
    }
    // The caption object lives to the end of the callback, so it stands for as long as the message
    // box below is open and goes when the callback returns.
    const StatusBarCaption caption(L"Limits");
    // Two snapshots are taken: one with the old header beneath, one after the page has written a
    // new header under the open dialog. The idle run between them lets pending painting and
    // messages finish, so a caption that was overwritten late is caught as well.
    ui.ScriptCall([&] {
      underDialog = ShownHeader(page);
      page.header = L"Route02";
      page.secondLine = L"Trend";
      page.UpdateHeader();
      ui.RunUntilIdle();
      underRewrite = ShownHeader(page);
    });
    ui.ScriptKey(VK_RETURN);
    ShowMessage(L"Limits dialog", CString());
  };
  // Row 0 takes the box branch of the callback and row 1 the dialog branch. The order matters: the
  // dialog leaves Route02 and Trend in the header, while the box check expects Route01 and Actual.
  for (int row : {0, 1}) {
    SCOPED_TRACE(row == 0 ? "a box" : "a dialog with its caption");
    ASSERT_TRUE(page.OpenModuleMenu());
    page.UpdateSoftKeys();
    // The header is written while the menu is open, so the menu's caption is really in the bar
    // before the command runs; otherwise there would be no stale caption to detect.
    page.UpdateHeader();
    ui.RunUntilIdle();
    ASSERT_NE(page.GetMenuList(), nullptr);
    // The row is made current first, because the notice carries only the menu kind and the handler
    // takes the command from the current row.
    page.GetMenuList()->SelectCell(static_cast<UINT>(row), false);
    // SendMessage returns after the handler has finished, so the box or dialog has opened, been
    // answered by the script and closed by the time the next line runs.
    page.SendMessage(Screen::kMenuNotice, 1, Screen::kModuleMenu);
    ui.RunUntilIdle();
  }
  // A plain box brings no caption, so both header lines of the page are expected in either style.
  EXPECT_EQ(underBox, first) << "the closed menu's caption under the box";
  EXPECT_EQ(stale, "");
  // This snapshot precedes the rewrite, so the classic bar still shows Route01 beside the caption;
  // the next check differs in exactly that line.
  EXPECT_EQ(underDialog, under("Limits", "Route01"));
  EXPECT_EQ(underRewrite, under("Limits", "Route02")) << "the page's header over the dialog's caption";
  EXPECT_EQ(ShownHeader(page), rewritten);
  EXPECT_EQ(RepaintDifference(), "");

  // A settings command's dialog, run from a shortcut: nothing of the page's runs after it.
  page.header = L"Route01";
  page.secondLine = L"Actual";
  page.UpdateHeader();
  std::vector<std::string> underSettings;
  // The dialog is replaced by a callback that rewrites the header and takes its snapshot at once,
  // so no scripted key is needed here.
  GetSettingsDialogs().runup = [&](RunupGlobals&) {
    page.header = L"Route02";
    page.secondLine = L"Trend";
    page.UpdateHeader();
    ui.RunUntilIdle();
    underSettings = ShownHeader(page);
    return false;
  };
  CString text;
  // The command is called directly with id 13 and no menu open, so no menu closing afterwards can
  // restore the header by accident.
  page.OnSettingsMenu(0, 13, text);
  ui.RunUntilIdle();
  // The expected caption is the menu item's own label in its one-line form, looked up at run time,
  // so the check does not depend on the wording.
  const std::string runup = Narrow(GetMenuItemLabelOneLine(13));
  EXPECT_EQ(underSettings, under(runup.c_str(), "Route02"));
  EXPECT_EQ(ShownHeader(page), rewritten);
  EXPECT_EQ(RepaintDifference(), "");
  ui.SaveWindowPng(*page.GetParent(), (std::filesystem::path(PM_SCREENS_DIR) / "page" / (shots + ".png")).wstring());
  // Together these show that the script fitted the run: no prompt asked for more input than was
  // queued, and no queued call or key was left over by a box that failed to open.
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
}

TEST_F(SoftKeyPage, MenuCommandsBoxesAndDialogsStandUnderTheirOwnCaption) {
  OpenPage();
  CheckTheCaptionsOfMenuCommands(ui, page, "header-after-menu-commands-style2");
}

TEST_F(ButtonPage, MenuCommandsBoxesAndDialogsStandUnderTheirOwnCaption) {
  OpenPage();
  CheckTheCaptionsOfMenuCommands(ui, page, "header-after-menu-commands-style1");
}

TEST_F(SoftKeyPage, CreationMakesBothBarsSetsTheListTopAndTheTileHeights) {
  struct Case {
    int screenType;
    std::uint32_t s, d;
  };
  // Types 1 and 3 run with no minimum heights; type 2 sets S = 900 and D = 700, large enough to
  // outweigh the metrics.
  for (const Case& c : {Case{1, 0, 0}, Case{3, 0, 0}, Case{2, 900, 700}}) {
    SCOPED_TRACE(c.screenType);
    // The minimum heights and the screen type are set before OpenPage, because the bars and the
    // tile heights are made during creation.
    GetInstrumentGlobals().minimumStaticHeight = c.s;
    GetInstrumentGlobals().minimumDynamicHeight = c.d;
    page.screenType = c.screenType;
    OpenPage();
    // The second bar has at least two panes and the classic bar at least one: type 1 gives 2 and
    // 1, type 2 gives 2 and 2, type 3 gives 3 and 3.
    EXPECT_EQ(page.StatusBarNew().GetPaneCount(), std::max(c.screenType, 2));
    EXPECT_EQ(page.StatusBar().GetPaneCount(), std::max(c.screenType, 1));
    EXPECT_EQ(CurrentStatusBar, &page.StatusBar());
    EXPECT_EQ(CurrentStatusBarNew, &page.StatusBarNew());
    // The bar's bottom is counted from the top of the page, so adding PageArea.top brings it into
    // the coordinates of the page area.
    EXPECT_EQ(PageHeaderBottom, GetWindowBottom(&page.StatusBar()) + PageArea.top);
    EXPECT_EQ(PageAreaTop, GetWindowBottom(&page.StatusBarNew()) + PageArea.top);
    CRect client;
    page.GetClientRect(&client);
    // The available height is counted from the bottom of the classic bar, even though the list top
    // in this style follows the second bar.
    const auto tiles = ExpectedTiles(client.Height() - GetWindowBottom(&page.StatusBar()), static_cast<int>(c.s),
                                     static_cast<int>(c.d));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(GraphMetrics[14 + i], tiles[static_cast<std::size_t>(i)]) << "h" << i + 1;
    if (c.s > 0) {
      // GraphMetrics[17] is the fourth tile height, the one with two dynamic tiles. Adding 1
      // undoes the deduction, and 2 * 700 stands in the sum because D = 700 exceeds the height the
      // metrics would give. The formula is written out again so the check does not lean on
      // ExpectedTiles alone.
      EXPECT_EQ(GraphMetrics[17] + 1, std::min(GraphMetrics[11] + 6 + 2 * 700, 3 * (client.Height() - GetWindowBottom(&page.StatusBar())) / 2));
    }
    EXPECT_EQ(page.calls.front(), "Activate");
    EXPECT_EQ(CurrentPage, &page);
    ASSERT_EQ(PageStack.size(), 1u);
    // The same page object is created again in the next round. Clearing the calls after the
    // destruction keeps anything recorded on the way out from standing before the next "Activate".
    page.DestroyWindow();
    page.calls.clear();
    EXPECT_EQ(CurrentPage, nullptr);
    EXPECT_TRUE(PageStack.empty());
  }
}

TEST_F(ButtonPage, ClassicStyleListTopIsTheHeaderBottom) {
  OpenPage();
  // With no second bar in this style, lists may start directly under the classic bar, so both tops
  // are the same value.
  EXPECT_EQ(PageAreaTop, PageHeaderBottom);
  EXPECT_EQ(PageHeaderBottom, GetWindowBottom(&page.StatusBar()) + PageArea.top);
}

TEST_F(SoftKeyPage, ModalPageOverAnotherStacksAndHandsBackTheBarsAndKeys) {
  OpenPage();
  ModalPage modal;
  // The counter is compared with its value before the modal page opened, so refreshes from opening
  // the first page do not count.
  const int refreshBefore = main.refreshKeys;
  // DoModal returns only after the modal page has left its loop; 2 is the value of IDCANCEL.
  EXPECT_EQ(modal.DoModal(), 2);
  EXPECT_EQ(modal.stackWhileOpen, 2u);
  EXPECT_TRUE(modal.wasCurrent);
  EXPECT_EQ(std::count(modal.calls.begin(), modal.calls.end(), "Close"), 1);
  EXPECT_EQ(CurrentPage, &page);
  ASSERT_EQ(PageStack.size(), 1u);
  // The bar pointer must be handed back as well as the page: left on the modal page's bar it would
  // refer to a window that is gone.
  EXPECT_EQ(CurrentStatusBar, &page.StatusBar());
  // The refresh message waits in the queue, so it can be counted only after the loop has run.
  ui.RunUntilIdle();
  EXPECT_EQ(main.refreshKeys - refreshBefore, 1) << "one 0x801E when the top page goes";
  // The last page going sends none.
  page.DestroyWindow();
  ui.RunUntilIdle();
  EXPECT_EQ(main.refreshKeys - refreshBefore, 1);
  EXPECT_EQ(CurrentPage, nullptr);
}

TEST_F(SoftKeyPage, ExitRefusesWhileMeasuringOrRefusingAndPostsTheLeaveMessageOtherwise) {
  OpenPage();
  page.measuring = true;
  // Exit answers true even when it refuses, so its result does not tell whether the page leaves;
  // the posted 0x800A does. ExitToParent does report a refusal, with false.
  EXPECT_TRUE(page.Exit());
  page.measuring = false;
  page.canClose = false;
  EXPECT_TRUE(page.Exit());
  EXPECT_FALSE(page.ExitToParent());
  // The queue is drained before counting, so a leave message wrongly posted by one of the three
  // refused attempts would be seen.
  ui.RunUntilIdle();
  EXPECT_EQ(main.Count(0x800A), 0);
  EXPECT_EQ(std::count(page.calls.begin(), page.calls.end(), "Close"), 0);
  page.canClose = true;
  // A mode other than 0 is chosen first, to show that leaving to the parent also puts the view
  // mode back to 0.
  page.SelectViewMode(4);
  EXPECT_TRUE(page.ExitToParent());
  ui.RunUntilIdle();
  EXPECT_EQ(page.GetViewMode(), 0);
  ASSERT_EQ(main.Count(0x800A), 1);
  EXPECT_EQ(main.posted.back().w, 0u);
  EXPECT_EQ(main.posted.back().l, 0);
}

// 0x8005 and 0x8006 as a table: which handler runs with what, whether the menu closes.
TEST_F(SoftKeyPage, MenuAndListNoticesRunTheRightHandler) {
  OpenPage();
  struct Case {
    UINT message;
    WPARAM notice;
    int menuKind;  // 0: no menu open
    int listKind;  // 0: no list open
    // The record expected last, empty for none. For a menu it reads row, id and text: "module 1
    // 12" is row 1 with id 12. For a list it reads notice, list kind, id, row and text: "sound 1 5
    // 7 1" is notice 1 from list 5, id 7, row 1.
    const char* call;
    bool menuStays;
    int headerWrites;  // a menu's command comes between two: the closed menu's caption goes first
  };
  // Notice 1 runs the current row's command and closes the menu, notice 2 closes it without a
  // command, and notice 8 leaves it open. Notice 1 with no menu open, and notice 2 with no list,
  // must pass without a call.
  const Case cases[] = {
      {0x8005, 1, 1, 0, "module 1 12 Second module row", false, 2},
      {0x8005, 1, 3, 0, "tools 0 21 Tool", false, 2},
      {0x8005, 2, 1, 0, "", false, 1},
      {0x8005, 8, 1, 0, "", true, 1},
      {0x8005, 1, 0, 0, "", false, 1},
      {0x8006, 1, 0, 5, "sound 1 5 7 1 Second source", false, 1},
      {0x8006, 1, 0, 1, "update 1 1 4 0 Package", false, 1},
      {0x8006, 2, 0, 0, "", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.message) + " notice " + std::to_string(c.notice) + " menu " +
                 std::to_string(c.menuKind) + " list " + std::to_string(c.listKind));
    page.CloseViews();
    if (c.menuKind == 1) {
      page.OpenModuleMenu();
      // The second row is chosen so that the handler has to read the current row; the tools menu
      // below is left as it opens, on row 0.
      page.GetMenuList()->SelectCell(1, false);
    } else if (c.menuKind == 3) {
      page.OpenToolsMenu();
    }
    if (c.listKind == 5) {
      page.ReplaceList(5);
      page.GetSecondList()->AddOption(L"First source", 0);
      page.GetSecondList()->AddOption(L"Second source", 7);
      page.GetSecondList()->SelectCell(1, false);
    } else if (c.listKind == 1) {
      page.OpenList(1);
      page.GetListWindow()->AddOption(L"Package", 4);
      page.GetListWindow()->SelectCell(0, false);
    }
    // Messages from opening the views are worked off before the baselines are taken, so the
    // differences below come from the notice alone.
    ui.RunUntilIdle();
    page.calls.clear();
    const int keysBefore = page.setupSoftKeys;
    const int headerBefore = page.headerUpdates;
    // The last parameter is the kind of the menu, or of the list if no menu is open; it is 0 when
    // neither is.
    page.SendMessage(c.message, c.notice, c.menuKind != 0 ? c.menuKind : c.listKind);
    EXPECT_EQ(page.Last(), c.call);
    if (c.menuKind != 0) {
      EXPECT_EQ(page.GetMenuList() != nullptr, c.menuStays);
    }
    // Each notice sets up the soft keys exactly once, even one that closes nothing, since the
    // views they belong to may have changed.
    EXPECT_EQ(page.setupSoftKeys, keysBefore + 1);
    EXPECT_EQ(page.headerUpdates, headerBefore + c.headerWrites);
  }
}

TEST_F(SoftKeyPage, MenuNoticeOfAnUnknownKindClosesTheMenuWithoutACommand) {
  OpenPage();
  page.OpenModuleMenu();
  page.calls.clear();
  // The open menu is kind 1 and the notice names kind 9, which has no handler: the menu still has
  // to close, and nothing may be recorded.
  page.SendMessage(0x8005, 1, 9);
  EXPECT_EQ(page.GetMenuList(), nullptr);
  EXPECT_EQ(page.Last(), "");
}

TEST_F(SoftKeyPage, NoticeForADestroyedPageIsDropped) {
  OpenPage();
  page.OpenModuleMenu();
  // The notice is still in the queue when the window is destroyed, which is the situation under
  // test; SendMessage would have run the command at once.
  page.PostMessage(0x8005, 1, 1);
  page.DestroyWindow();
  ui.RunUntilIdle();
  // Records starting with "module" are counted rather than all records, because opening and
  // destroying the page may leave others.
  EXPECT_EQ(std::count_if(page.calls.begin(), page.calls.end(),
                          [](const std::string& c) { return c.rfind("module", 0) == 0; }),
            0);
}

TEST_F(SoftKeyPage, MenuKeysToggleAndReplaceTheMenu) {
  OpenPage();
  EXPECT_TRUE(page.OpenModuleMenu());
  ASSERT_NE(page.GetMenuList(), nullptr);
  // The control id of the menu window is the menu's kind, 1 for the module menu and 2 for the
  // sensor menu, which is how the replacement below is recognised.
  EXPECT_EQ(page.GetMenuList()->GetDlgCtrlID(), 1);
  EXPECT_TRUE(page.OpenModuleMenu());
  EXPECT_EQ(page.GetMenuList(), nullptr) << "the menu key toggles its menu";
  page.OpenModuleMenu();
  page.OpenSensorMenu();
  ASSERT_NE(page.GetMenuList(), nullptr);
  EXPECT_EQ(page.GetMenuList()->GetDlgCtrlID(), 2) << "another menu key replaces it";
}

TEST_F(ButtonPage, FunctionKeysFiveAndSixOpenCloseAndReplaceMenus) {
  OpenPage();
  // F5 and F6 go through the key path here, where the previous test calls the page directly;
  // toggling and replacing must behave the same.
  Key(VK_F5);
  ASSERT_NE(page.GetMenuList(), nullptr);
  EXPECT_EQ(page.GetMenuList()->GetDlgCtrlID(), 1);
  Key(VK_F5);
  EXPECT_EQ(page.GetMenuList(), nullptr);
  Key(VK_F5);
  Key(VK_F6);
  ASSERT_NE(page.GetMenuList(), nullptr);
  EXPECT_EQ(page.GetMenuList()->GetDlgCtrlID(), 2);
}

// Every key row of the classic dispatch with no list, with either list and with a menu.
TEST_F(ButtonPage, HandleKeyDispatchesEveryKeyRow) {
  OpenPage();
  // Disabled panel entries could swallow a key, so all are enabled first, and again in each round
  // after the views of the round before are closed.
  GetStandardPanel().ResetEnabled(1);
  enum Where { kNone, kList, kSecond, kMenu };
  struct Case {
    UINT vk;
    Where where;
    const char* call;  // what the page records; "" for nothing
    bool taken;
  };
  // Without a list F2 and F3 switch graphs; over the page's list they become its extra keys, and
  // over the second list F2 is the action. An open menu leaves Tab, F2, F3 and F10 untaken, yet
  // Space still pauses. In "arrow37/1", 37 is the code of VK_LEFT and 1 the step.
  const Case cases[] = {
      {VK_TAB, kNone, "graph1", true},       {VK_RETURN, kNone, "start", true},
      {VK_ESCAPE, kNone, "stop", true},      {VK_SPACE, kNone, "pause", true},
      {0x42, kNone, "project", true},        {VK_F2, kNone, "graph2", true},
      {VK_F3, kNone, "graph3", true},        {VK_F10, kNone, "graph4", true},
      {'Q', kNone, "", false},               {VK_SPACE, kList, "pause", true},
      {VK_F2, kList, "extra1", true},        {VK_F3, kList, "extra2", true},
      {VK_F2, kSecond, "action", true},      {VK_TAB, kMenu, "", false},
      {VK_F2, kMenu, "", false},             {VK_F3, kMenu, "", false},
      {VK_F10, kMenu, "", false},            {VK_SPACE, kMenu, "pause", true},
      {VK_LEFT, kNone, "arrow37/1", true},   {VK_DOWN, kNone, "arrow40/1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.vk) + " where " + std::to_string(c.where));
    page.CloseViews();
    GetStandardPanel().ResetEnabled(1);
    if (c.where == kList || c.where == kSecond) {
      if (c.where == kList) page.OpenList(1); else page.ReplaceList(5);
      MySelectDlg* list = c.where == kList ? page.GetListWindow() : page.GetSecondList();
      // Both options are on for either list, so the different results of F2 come from which list
      // is open, not from its options.
      list->options.action = list->options.deleteKey = true;
      list->AddOption(L"a", 1);
      list->AddOption(L"b", 2);
    } else if (c.where == kMenu) {
      page.OpenModuleMenu();
    }
    page.calls.clear();
    // The return value and the record are checked apart, because a key can be taken without the
    // page recording anything.
    EXPECT_EQ(page.HandleKey(c.vk, 0), c.taken);
    EXPECT_EQ(page.Last(), c.call);
  }
  // Enter and Esc go to the open menu: Enter on the menu posts its notice.
  page.CloseViews();
  page.OpenModuleMenu();
  page.calls.clear();
  EXPECT_TRUE(page.HandleKey(VK_RETURN, 0));
  // Enter makes the menu post its notice, so the command is recorded only once the loop has run.
  // No row was chosen, so the command comes from row 0.
  ui.RunUntilIdle();
  EXPECT_EQ(page.Last(), "module 0 11 First module row");
  // F9 leaves; F4 with no language file changes nothing.
  page.calls.clear();
  const CString language = GetInstrumentGlobals().language;
  EXPECT_TRUE(page.HandleKey(VK_F4, 0));
  EXPECT_EQ(GetInstrumentGlobals().language, language);
  EXPECT_TRUE(page.HandleKey(VK_F9, 0));
  ui.RunUntilIdle();
  // Exactly one leave message also proves that none of the keys tried before F9 made the page
  // leave.
  EXPECT_EQ(main.Count(0x800A), 1);
}

TEST_F(ButtonPage, ArrowsMoveTheForemostListAndRepeatsActOnEveryFourth) {
  OpenPage();
  GetStandardPanel().ResetEnabled(1);
  page.ReplaceList(5);
  for (int i = 0; i < 5; ++i) page.GetSecondList()->AddOption(L"row", static_cast<UINT>(i));
  page.GetSecondList()->SelectCell(0, false);
  // With a list open the arrow moves its current row, here from 0 to 1; with the views closed,
  // further down, the same kind of key goes to the page.
  EXPECT_TRUE(page.HandleKey(VK_DOWN, 0));
  EXPECT_EQ(page.GetSecondList()->GetCurIndex(), 1u);
  page.CloseViews();

  // Bit 30 of the lParam of a key message is set when the key was already down, which marks an
  // automatic repeat.
  const LPARAM repeat = LPARAM(1) << 30;
  page.calls.clear();
  page.HandleKey(VK_RIGHT, 0);
  std::vector<std::string> acted = page.calls;
  for (int i = 1; i <= 8; ++i) {
    // Cleared before each repeat, so a record found afterwards belongs to this repeat and can be
    // labelled with its number.
    page.calls.clear();
    EXPECT_TRUE(page.HandleKey(VK_RIGHT, repeat));
    if (!page.calls.empty()) acted.push_back(std::to_string(i) + ":" + page.calls.back());
  }
  // The first press acts at once with step 1. Repeats 1 to 3 are taken silently and the 4th acts
  // with step 2; 5 to 7 are silent and the 8th acts with step 3.
  const std::vector<std::string> expected = {"arrow39/1", "4:arrow39/2", "8:arrow39/3"};
  EXPECT_EQ(acted, expected);
  // Any other repeated key is taken without effect.
  page.calls.clear();
  EXPECT_TRUE(page.HandleKey(VK_RETURN, repeat));
  EXPECT_TRUE(page.calls.empty());
}

TEST_F(ButtonPage, EmptyListDisablesEnterUpDownAndFind) {
  OpenPage();
  page.OpenList(1);
  MySelectDlg::Options& o = page.GetListWindow()->options;
  // Everything is allowed by the options, so the entries found disabled below are off because the
  // list has no rows.
  o.enterAllowed = o.escAllowed = o.find = true;
  o.okText = L"OK";
  page.UpdateSoftKeys();
  const ButtonPanel& panel = GetStandardPanel();
  EXPECT_EQ(panel.GetEntry(12, 0).enabled, 0);
  EXPECT_EQ(panel.GetEntry(14, 0).enabled, 0);
  EXPECT_EQ(panel.GetEntry(13, 0).enabled, 0);
  EXPECT_EQ(panel.GetEntry(3, 0).enabled, 0);
  // An entry that needs no row stays enabled, which shows that the panel was not simply switched
  // off as a whole.
  EXPECT_EQ(panel.GetEntry(2, 0).enabled, 1);
}

TEST_F(ButtonPage, FindSelectsTheRowFoundAndEscapeLeavesTheRow) {
  OpenPage();
  page.OpenList(1);
  MySelectDlg* list = page.GetListWindow();
  UINT id = 0;
  // The ids run from 1 to 4, as the counter is raised before each use.
  for (const wchar_t* row : {L"6204", L"6205", L"6305", L"6306"}) list->AddOption(row, ++id);
  list->options.find = true;
  list->SelectByText(L"6205");
  const struct {
    const wchar_t* typed;
    UINT key;
    const char* current;
  } cases[] = {{L"63", VK_RETURN, "6305"}, {L"6306", VK_ESCAPE, "6305"}, {L"6306", VK_RETURN, "6306"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.typed));
    // The characters and the closing key are queued first, because FindInCurrentList returns only
    // when its input has ended.
    for (const wchar_t* ch = c.typed; *ch != 0; ++ch) ui.ScriptChar(*ch);
    ui.ScriptKey(c.key);
    page.FindInCurrentList();
    EXPECT_EQ(Narrow(list->GetCurText()), c.current);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
  }
}

TEST_F(SoftKeyPage, UpdateSoftKeysGivesDefaultsOnlyToFreeKeysAndRecomputesModesInModeZero) {
  // Set before OpenPage, so that the first setup of the keys already sees the mode key bound.
  page.bindMode1 = true;
  OpenPage();
  SoftKeyBar& bar = GetSoftKeyBar();
  EXPECT_TRUE(bar.IsKeyIndexEnabled(18)) << "Home answers on a busy page too, as the window's close does";
  // Callbacks are compared by address: the bar must point to this page's own member, not merely to
  // something that behaves alike.
  EXPECT_EQ(bar.GetKeyCallback(18), &page.ftHomeKey);
  page.idle = true;
  page.UpdateSoftKeys();
  EXPECT_TRUE(bar.IsKeyIndexEnabled(18));
  EXPECT_EQ(bar.GetKeyCallback(18), &page.ftHomeKey);
  EXPECT_EQ(bar.GetKeyCallback(17), &page.ftNextMode);
  EXPECT_TRUE(bar.IsKeyIndexEnabled(17));
  EXPECT_FALSE(bar.IsKeyIndexEnabled(16)) << "Backspace only outside mode 0";
  // Modes 1 and 3 come out enabled and 2 does not, so the flags follow the keys that are bound and
  // are not a plain range.
  EXPECT_TRUE(page.IsViewModeEnabled(1));
  EXPECT_TRUE(page.IsViewModeEnabled(3));
  EXPECT_FALSE(page.IsViewModeEnabled(2));
  EXPECT_EQ(bar.GetCallback(VK_SPACE), &page.ftPause);

  // The page now binds the Home key itself; the default may fill a key only while it is free.
  page.ownHome = true;
  page.UpdateSoftKeys();
  EXPECT_EQ(bar.GetKeyCallback(18), &page.ftOwnHome) << "the page's own Home key stays";

  // In mode 3 the flags stay, so Tab still cycles through the modes found in mode 0.
  page.SelectViewMode(3);
  // The binding goes away while the page is in mode 3. The flag of mode 1 must outlast this
  // update, because modes are recomputed in mode 0 alone.
  page.bindMode1 = false;
  page.UpdateSoftKeys();
  EXPECT_TRUE(page.IsViewModeEnabled(1));
  EXPECT_TRUE(bar.IsKeyIndexEnabled(16));
  EXPECT_EQ(bar.GetKeyCallback(16), &page.ftMode0);
  // From 3 the search passes the modes not enabled and wraps to 0; the next step reaches 1 through
  // the flag kept from before.
  page.NextViewMode();
  EXPECT_EQ(page.GetViewMode(), 0);
  page.NextViewMode();
  EXPECT_EQ(page.GetViewMode(), 1);
  // Back in mode 0 without the mode keys: recomputed, nothing else reachable.
  page.SelectViewMode(0);
  page.UpdateSoftKeys();
  EXPECT_FALSE(page.HasExtraModes());
  page.NextViewMode();
  EXPECT_EQ(page.GetViewMode(), 0) << "stays when no other mode is enabled";
}

TEST_F(SoftKeyPage, NextViewModeWrapsFromSixToZero) {
  page.bindMode1 = true;
  OpenPage();
  // Mode 1 is enabled too, so landing on 0 shows that the search wraps to 0 and does not skip it.
  page.SelectViewMode(6);
  page.NextViewMode();
  EXPECT_EQ(page.GetViewMode(), 0);
}

TEST_F(SoftKeyPage, KeysUnderADialogAreLeftUntouched) {
  OpenPage();
  const int before = page.setupSoftKeys;
  // A modal dialog disables its owner window, so a disabled page stands here for a page under a
  // dialog. Updating the keys then would take them from the dialog.
  page.EnableWindow(FALSE);
  page.UpdateSoftKeys();
  EXPECT_EQ(page.setupSoftKeys, before);
  // The page is enabled again so that it is closed in its normal state.
  page.EnableWindow(TRUE);
}

// The keys of an open list as a table over the list's options and rows.
TEST_F(SoftKeyPage, ListSoftKeysFollowTheOptions) {
  OpenPage();
  SoftKeyBar& bar = GetSoftKeyBar();
  struct Case {
    int kind;
    int rows;
    bool action, find, del, paging, properties, checkOnSelect;
    int currentId;  // id of the current row
    // Expected: key 1 text and enabled, key 2 text and enabled, paging keys, Enter, Up/Down.
    const char* key1;
    bool key1On;
    const char* key2;
    bool key2On;
  };
  // A key may keep its text while disabled: "Go" with no rows, "Find" with a single row, "Del" on
  // a row with id 3. In list kind 6 the delete key works on id 4 but not on id 3. In list kind 1
  // the second key switches the multiple selection that checkOnSelect turned on.
  const Case cases[] = {
      {5, 3, true, false, false, false, false, false, 0, "Go", true, "", false},
      {5, 0, true, false, false, false, false, false, 0, "Go", false, "", false},
      {5, 3, false, true, false, true, true, false, 0, "Find", true, "", false},
      {5, 1, false, true, false, false, false, false, 0, "Find", false, "", false},
      {6, 3, false, false, true, false, false, false, 4, "", false, "Del", true},
      {6, 3, false, false, true, false, false, false, 3, "", false, "Del", false},
      {1, 3, false, false, false, false, false, true, 0, "", false, "Multi\noff", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.rows) + "/" + c.key1 + "/" + c.key2);
    page.CloseViews();
    MySelectDlg* list = nullptr;
    if (c.kind == 1) {
      page.OpenList(1);
      list = page.GetListWindow();
    } else {
      page.ReplaceList(c.kind);
      list = page.GetSecondList();
    }
    MySelectDlg::Options& o = list->options;
    o.action = c.action;
    o.actionText = L"Go";
    o.find = c.find;
    o.deleteKey = c.del;
    o.deleteText = L"Del";
    o.paging = c.paging;
    o.properties = c.properties;
    // Enter, Esc and Right are allowed in each case, so the state of the Enter key below depends
    // on the number of rows alone.
    o.enterAllowed = o.escAllowed = o.rightAllowed = true;
    list->SetCheckOnSelect(c.checkOnSelect);
    // Row 1 gets the id under test and the others get 9; row 1 is then made current if it exists.
    // With one row that id is not used.
    for (int i = 0; i < c.rows; ++i) list->AddOption(L"row", i == 1 ? static_cast<UINT>(c.currentId) : 9u);
    if (c.rows > 1) list->SelectCell(1, false);
    page.UpdateSoftKeys();
    EXPECT_EQ(Narrow(bar.GetKeyText(1)), c.key1);
    EXPECT_EQ(bar.IsKeyIndexEnabled(1), c.key1On);
    EXPECT_EQ(Narrow(bar.GetKeyText(2)), c.key2);
    EXPECT_EQ(bar.IsKeyIndexEnabled(2), c.key2On);
    EXPECT_EQ(bar.IsKeyIndexEnabled(4), c.paging);
    EXPECT_EQ(bar.IsKeyIndexEnabled(5), c.paging);
    EXPECT_EQ(bar.IsKeyIndexEnabled(0), c.properties);
    // Enter needs a row to act on; the two keys that move the current row need a second row to
    // move to.
    EXPECT_EQ(bar.IsKeyIndexEnabled(15), c.rows >= 1);
    EXPECT_EQ(bar.IsKeyIndexEnabled(11), c.rows >= 2);
    EXPECT_EQ(bar.IsKeyIndexEnabled(14), c.rows >= 2);
    // With no rows the key must have no callback at all, not just be disabled; the same holds for
    // Page Down without paging.
    EXPECT_EQ(bar.GetKeyCallback(15), c.rows >= 1 ? &list->ftEnter : nullptr);
    EXPECT_EQ(bar.GetCallback(VK_NEXT), c.paging ? &list->ftScrollDown : nullptr);
  }
}

TEST_F(SoftKeyPage, OverLongHeaderAndRowTextsAreClippedAndTheMenuShows) {
  OpenPage();
  page.ReplaceList(5);
  CString longText;
  // Forty copies of 21 characters make 840, far wider than any page can show.
  for (int i = 0; i < 40; ++i) longText += L"Very long title text ";
  page.GetSecondList()->options.title = longText;
  page.GetSecondList()->AddOption(longText, 0);
  // The list is laid out again after its title and rows have changed, since its size depends on
  // them.
  page.ResetList();
  ui.RunUntilIdle();
  const CRect list = GetWindowRectOf(page.GetSecondList());
  CRect pageRect = GetWindowRectOf(&page);
  EXPECT_LE(list.right, pageRect.right);
  page.CloseViews();
  page.OpenModuleMenu();
  ui.RunUntilIdle();
  const CRect menu = GetWindowRectOf(page.GetMenuList());
  // The menu is opened after the over-long list has closed, so a size left over from that list
  // would push it out of these bounds.
  EXPECT_GE(menu.top, PageAreaTop);
  EXPECT_LE(menu.bottom, pageRect.bottom);
}

// Opens the page's list with one row whose tag is the file time, the title in the bar asked for.
void ShowTimedList(UiHarness& ui, TestPage& page, const std::uint64_t& tag, bool inSecondBar) {
  page.OpenList(1);
  MySelectDlg* list = page.GetListWindow();
  // A fatal failure leaves just this helper, so the callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop as well.
  ASSERT_NE(list, nullptr);
  list->options.title = L"Route List";
  list->options.fileTimes = true;
  list->options.titleInSecondBar = inSecondBar;
  // tag comes in by reference, so this is the address of the caller's variable; a parameter taken
  // by value would be gone once the helper returns.
  list->AddOptionWithTag(L"Route01", &tag, 1);
  page.ResetList();
  ui.RunUntilIdle();
}

// In the new style the second bar lies over the classic one: a list's title stays in sight,
// with the file time of the current row beside it, in whichever bar holds the title.
TEST_F(SoftKeyPage, AListsTitleAndTheFileTimeOfItsCurrentRowShowTogether) {
  OpenPage();
  const std::uint64_t tag = 134102664000000000ull;  // 2025-12-14 12:00:00 UTC
  // The 64-bit time is split into its low and high halves for FILETIME. The expected text comes
  // from the same formatter, so the test checks where the time stands, not how it is written.
  const CString time = FormatFileTime(FILETIME{static_cast<DWORD>(tag), static_cast<DWORD>(tag >> 32)});
  for (bool inSecondBar : {false, true}) {
    SCOPED_TRACE(inSecondBar ? "title in the second bar" : "title in the classic bar");
    ASSERT_NO_FATAL_FAILURE(ShowTimedList(ui, page, tag, inSecondBar));
    CMyStatusBar& classic = page.StatusBar();
    CMyStatusBar& second = page.StatusBarNew();
    // The second bar must be hidden when the title is in the classic bar, as it would cover that
    // title.
    EXPECT_EQ(second.IsWindowVisible() != FALSE, inSecondBar);
    if (inSecondBar) {
      EXPECT_EQ(Narrow(second.GetTitle()), "Route List");
      // The second bar has a title of its own, so the time is the main text of its last pane. In
      // the classic bar the last pane holds the title as main text and the time as its right text.
      EXPECT_EQ(second.GetPane(second.GetLastPaneIndex()).mainText, time);
    } else {
      EXPECT_TRUE(classic.IsWindowVisible());
      const StatusPane& pane = classic.GetPane(classic.GetLastPaneIndex());
      EXPECT_EQ(Narrow(pane.mainText), "Route List");
      EXPECT_EQ(pane.rightText, time);
    }
  }
}

// A list with file times that is left, however it is closed, takes its row's time with it: the
// caption of a menu or dialog shown next in either bar stands alone.
TEST_F(SoftKeyPage, AListThatIsLeftTakesTheTimeOfItsRowWithIt) {
  OpenPage();
  const std::uint64_t tag = 134102664000000000ull;
  struct Leave {
    const char* name;
    std::function<void()> leave;
  };
  // Three ways to leave the list; the last opens another list over it without closing the first
  // explicitly.
  const Leave leaves[] = {
      {"closed", [this] { page.CloseList(true); }},
      {"all views closed", [this] { page.CloseViews(); }},
      {"replaced by a new list", [this] { page.OpenList(2); }},
  };
  for (const Leave& l : leaves) {
    for (bool inSecondBar : {false, true}) {
      SCOPED_TRACE(std::string(l.name) + (inSecondBar ? ", title in the second bar" : ", title in the classic bar"));
      // Closes what the round before left open, such as the new list of the last case.
      page.CloseViews();
      ASSERT_NO_FATAL_FAILURE(ShowTimedList(ui, page, tag, inSecondBar));
      l.leave();
      ui.RunUntilIdle();
      // The caption is set after the list has gone, so a time still shown beside it must be left
      // over. It ends with the round, before the next list opens.
      StatusBarCaption caption(L"MENU");
      for (CMyStatusBar* bar : {&page.StatusBar(), &page.StatusBarNew()}) {
        const StatusPane& pane = bar->GetPane(bar->GetLastPaneIndex());
        EXPECT_TRUE(pane.rightText.IsEmpty()) << Narrow(pane.rightText);
        // The main text is checked in the second bar alone, because that is where the time stood
        // there; in the classic bar it may hold the caption itself.
        if (bar == &page.StatusBarNew()) {
          EXPECT_TRUE(pane.mainText.IsEmpty()) << Narrow(pane.mainText);
        }
      }
    }
  }
}

// ---- Where the page and its lists stand ----

// A way to open one of the page's list windows; it answers the window it opened.
struct PageWindowCase {
  const char* name;
  std::function<CWnd*()> open;
  bool tallerThanThePage = false;  // more rows than the page can show: the list must scroll
};

// The windows of the keys: every visible child of the main window that is not the page or one
// of its lists.
std::vector<CRect> KeyWindowRects(CWnd& main, Screen& page) {
  std::vector<CRect> keys;
  // Walks the direct children of the main window. w is not null inside the loop, so a view that is
  // closed and answers null matches nothing and excludes nothing.
  for (CWnd* w = main.GetWindow(GW_CHILD); w != nullptr; w = w->GetWindow(GW_HWNDNEXT)) {
    if (w == &page || w == page.GetMenuList() || w == page.GetListWindow() || w == page.GetSecondList()) continue;
    if (w->IsWindowVisible()) keys.push_back(GetWindowRectOf(w));
  }
  return keys;
}

std::string Text(const CRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The page fills the page area; every list it opens stays inside the page area below the list
// top, overlaps no key, and shows its last row once that row is current.
void ExpectPageWindowsInThePageArea(UiHarness& ui, CWnd& main, TestPage& page, const std::vector<PageWindowCase>& cases) {
  const CRect area(PageArea);
  // An empty page area would make the bounds below meaningless, and without a key window the
  // overlap check would pass with nothing to compare.
  ASSERT_FALSE(area.IsRectEmpty());
  EXPECT_EQ(GetWindowRectOf(&page), area) << Text(GetWindowRectOf(&page)) << " in " << Text(area);
  ASSERT_FALSE(KeyWindowRects(main, page).empty());
  for (const PageWindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    page.CloseViews();
    // The cast gives null both for a window that did not open and for one of another class; the
    // assertion after the idle run catches either.
    auto* list = dynamic_cast<MyCellBox*>(c.open());
    ui.RunUntilIdle();
    ASSERT_NE(list, nullptr);
    const CRect rect = GetWindowRectOf(list);
    EXPECT_FALSE(rect.IsRectEmpty());
    EXPECT_GE(rect.left, area.left) << Text(rect);
    EXPECT_LE(rect.right, area.right) << Text(rect);
    // Both limits apply, so the larger one counts; the type is named because area.top is a LONG.
    EXPECT_GE(rect.top, std::max<int>(PageAreaTop, area.top)) << Text(rect);
    EXPECT_LE(rect.bottom, area.bottom) << Text(rect);
    // The key windows are collected again for each case, because opening a list can change which
    // keys are visible.
    for (const CRect& key : KeyWindowRects(main, page)) {
      CRect overlap;
      // IntersectRect reports nonzero only for an overlap with an area, so a list that just
      // touches a key's edge passes.
      EXPECT_FALSE(overlap.IntersectRect(rect, key)) << Text(rect) << " covers the key at " << Text(key);
    }
    if (c.tallerThanThePage) {
      // Makes sure the case is really too tall; otherwise the last row would be in sight without
      // any scrolling.
      EXPECT_GT(list->GetContentHeight(), GetClientRectOf(list).Height());
    }
    // The count is unsigned, so each case must give at least one row; with none this would wrap
    // round to a huge index.
    const UINT last = list->GetCellCount() - 1;
    list->SelectCell(last, true);
    // The cell rectangle is taken after the selection and in the list's client coordinates, so a
    // top of 0 or more and a bottom within the client area mean that the whole row shows.
    const CRect row(list->GetCellRect(last));
    EXPECT_GE(row.top, 0) << Text(row);
    EXPECT_LE(row.bottom, GetClientRectOf(list).bottom) << Text(row) << " in a list of " << Text(rect);
  }
}

// The cases hold the page by reference and open their windows only when called, so the page must
// outlive the returned list.
std::vector<PageWindowCase> CommonPageWindows(TestPage& page) {
  return {
      {"module menu", [&page]() -> CWnd* {
         page.OpenModuleMenu();
         return page.GetMenuList();
       }},
      {"module menu taller than the page", [&page]() -> CWnd* {
         // The extra rows count while the menu is being opened, so they are set just before and
         // taken back at once, to keep later menus at their normal length.
         page.extraModuleRows = 60;
         page.OpenModuleMenu();
         page.extraModuleRows = 0;
         return page.GetMenuList();
       },
       true},
      {"sensor menu", [&page]() -> CWnd* {
         page.OpenSensorMenu();
         return page.GetMenuList();
       }},
      {"list window", [&page]() -> CWnd* {
         page.OpenList(1);
         // Forty rows and, in the next case, a single one test the placement at both ends;
         // ResetList follows the filling so that the size fits the rows.
         for (UINT i = 0; i < 40; ++i) page.GetListWindow()->AddOption(L"Record", i);
         page.ResetList();
         return page.GetListWindow();
       }},
      {"second list", [&page]() -> CWnd* {
         page.ReplaceList(5);
         page.GetSecondList()->AddOption(L"Only row", 0);
         page.ResetList();
         return page.GetSecondList();
       }},
  };
}

TEST_F(ButtonPage, PageAndItsListsStayInThePageAreaClearOfTheButtons) {
  OpenPage();
  GetStandardPanel().ResetEnabled(1);
  std::vector<PageWindowCase> cases = CommonPageWindows(page);
  // The settings menu is opened with F8 through the key path and is added for this style alone;
  // the other cases are shared with the soft key style.
  cases.push_back({"settings menu", [this]() -> CWnd* {
                     Key(VK_F8);
                     return page.GetMenuList();
                   }});
  ExpectPageWindowsInThePageArea(ui, main, page, cases);
}

TEST_F(SoftKeyPage, PageAndItsListsStayInThePageAreaClearOfTheSoftKeys) {
  OpenPage();
  ExpectPageWindowsInThePageArea(ui, main, page, CommonPageWindows(page));
}

}  // namespace
}  // namespace pm::test
