/*
 * Runs a full page of the instrument: its window, two status bars, keys, one popup menu and up to
 * two stacked lists. Creation sets up the bars, publishes them and the page in the globals and
 * pushes the page on PageStack; destruction takes it off and gives the globals to the page below.
 * Menus and lists report back by window messages, which are passed to the page's virtual handlers.
 * Whatever opens or closes a view changes the list pointers first, and RefreshViews then decides
 * from them which window gets the input.
 */
#include "shell/Screen.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/lists/MainMenuDialog.h"
#include "controls/lists/MyListBox.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/widgets/BatteryChecker.h"
#include "core/log/Logger.h"
#include "platform/ui/Messages.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "texts/DateTexts.h"

// The last entry of PageStack once a page is created or destroyed, null when the stack is empty.
// The stack holds plain pointers and owns no page.
Screen* CurrentPage = nullptr;
std::vector<Screen*> PageStack;
bool RestartRequested = false;
bool LogOffRequested = false;
bool RemoteScriptPresent = false;
bool LogOffAllowed = false;
std::vector<std::wstring> PendingUpdateCommand;

// The dialogs are made at the first call and shared by all callers.
SettingsDialogs& GetSettingsDialogs() {
  static SettingsDialogs dialogs;
  return dialogs;
}

Screen::Screen()
    : ftModuleMenu(this, &Screen::OpenModuleMenu, false),
      ftSensorMenu(this, &Screen::OpenSensorMenu, false),
      ftToolsMenu(this, &Screen::OpenToolsMenu, false),
      ftMainMenu(this, &Screen::OpenMainMenu, false),
      ftExit(this, &Screen::Exit, false),
      ftStart(this, &Screen::OnStartKey, false),
      ftStop(this, &Screen::OnStopKey, false),
      ftGraph1(this, &Screen::OnGraphKey1, false),
      ftGraph2(this, &Screen::OnGraphKey2, false),
      ftGraph3(this, &Screen::OnGraphKey3, false),
      ftGraph4(this, &Screen::OnGraphKey4, false),
      ftExtra1(this, &Screen::OnExtraKey1, false),
      ftExtra2(this, &Screen::OnExtraKey2, false),
      ftListAction(this, &Screen::OnListAction, false),
      ftDeleteEntry(this, &Screen::DeleteListEntry, false),
      ftProjectProperties(this, &Screen::ShowProjectProperties, false),
      ftRecordProperties(this, &Screen::ShowRecordProperties, false),
      ftPause(this, &Screen::TogglePause, false),
      ftLeft(this, &Screen::OnArrowLeft, true),
      ftRight(this, &Screen::OnArrowRight, true),
      ftUp(this, &Screen::OnArrowUp, true),
      ftDown(this, &Screen::OnArrowDown, true),
      ftMode0(this, &Screen::SelectMode0, false),
      ftNextMode(this, &Screen::NextViewMode, false),
      ftMode1(this, &Screen::SelectMode1, false),
      ftMode2(this, &Screen::SelectMode2, false),
      ftMode3(this, &Screen::SelectMode3, false),
      ftMode4(this, &Screen::SelectMode4, false),
      ftMode5(this, &Screen::SelectMode5, false),
      ftMode6(this, &Screen::SelectMode6, false),
      ftNothing(this, &Screen::DoNothing, false),
      ftExitToParent(this, &Screen::ExitToParent, false),
      ftExitAndRestoreKeys(this, &Screen::ExitAndRestoreKeys, false),
      ftHomeKey(this, &Screen::HomeKey, false),
      ftFind(this, &Screen::FindInCurrentList, false),
      ftButton0(this, &Screen::OnButton0, false),
      ftButton1(this, &Screen::OnButton1, false),
      ftButton2(this, &Screen::OnButton2, false),
      ftButton3(this, &Screen::OnButton3, false),
      ftButton4(this, &Screen::OnButton4, false),
      ftButton5(this, &Screen::OnButton5, false),
      ftButton6(this, &Screen::OnButton6, false),
      ftButton7(this, &Screen::OnButton7, false),
      ftButton8(this, &Screen::OnButton8, false) {
  SetMessageHandler(kMenuNotice, [this](WPARAM w, LPARAM l) { return OnMenuClosed(w, l); });
  SetMessageHandler(kListNotice, [this](WPARAM w, LPARAM l) { return OnListNotice(w, l); });
}

// The lists go before the page window, and the page window goes last but still inside this body,
// so that OnNcDestroy can take the page off PageStack while its members exist.
Screen::~Screen() {
  statusBar_.DestroyWindow();
  statusBarNew_.DestroyWindow();
  savedSensors_.clear();
  DestroyList(secondList_, false);
  DestroyList(listWindow_, false);
  DestroyMenuList();
  DestroyWindow();
}

// A mode outside 0 to kViewModes - 1 gives null, so a caller must test the result.
Ftion* Screen::ModeCallback(int mode) {
  Ftion* callbacks[kViewModes] = {&ftMode0, &ftMode1, &ftMode2, &ftMode3, &ftMode4, &ftMode5, &ftMode6};
  return mode >= 0 && mode < kViewModes ? callbacks[mode] : nullptr;
}

// ---- Life cycle ----

void Screen::SetNeutralKeys() {
  // The two key styles exclude each other: with soft keys the bar rebuilds its own default and the
  // classic panel is left alone.
  if (SoftKeyMode) {
    GetSoftKeyBar().RebuildDefault();
    return;
  }
  ButtonPanel& panel = GetStandardPanel();
  const std::pair<int, ButtonPicture> pictures[] = {{14, ButtonPicture::kUp},    {13, ButtonPicture::kDown},
                                                    {11, ButtonPicture::kLeft},  {10, ButtonPicture::kRight},
                                                    {12, ButtonPicture::kStart}, {2, ButtonPicture::kStop}};
  for (const auto& [button, picture] : pictures) panel.SetButtonWithText(button, GetButtonPicture(picture), CString(), 0, 0);
  // These four buttons lose picture and text, so nothing of the previous page's assignment stays
  // on them.
  for (int button : {0, 3, 4, 1}) panel.SetButtonWithText(button, nullptr, CString(), 0, 0);
  panel.SetButton(6, nullptr, &g_TextsMenu.Sensors, 1, 0);
  panel.SetButton(8, nullptr, &g_TextsMenu.Global, 1, 0);
}

BOOL Screen::CreatePage(CWnd* parent) {
  ShowButtonLabels(false);
  arrowStepCount_ = 1;
  arrowRepeat_ = 0;
  SetNeutralKeys();
  // The page fills the page area between the keys. The layout's default page rectangle is where
  // the main window itself stands on the instrument's screen, so as a child rectangle it would
  // cover the key columns and reach past the window's edge.
  if (!Create(nullptr, L"page", 0x54010000, PageArea, parent, 1)) return FALSE;
  // TWF_WANTPALM turns palm rejection off, so touches arrive without the delay that it costs.
  RegisterTouchWindow(GetSafeHwnd(), TWF_WANTPALM);
  return TRUE;
}

// Derives six tile heights from the text metrics and the configured minimums, most of them capped
// at one and a half times the available height. With available 400, a 20, b 30, m 10, t 20, s 50
// and d 80 the cap is 600, and the results are 88, 110, 135, 205, 295 and 290. They go to entries
// 14 to 19, apart from the entries read, so repeated calls do not build on each other.
void Screen::RecomputeTileHeights(int available) {
  const InstrumentGlobals& globals = GetInstrumentGlobals();
  const int h = (3 * available) / 2;
  const int a = GraphMetrics[11], b = GraphMetrics[12], m = GraphMetrics[2], t = GraphMetrics[7];
  const int s = static_cast<int>(globals.minimumStaticHeight);
  const int d = static_cast<int>(globals.minimumDynamicHeight);
  const int h1 = std::min(a + 6 + std::max(std::max(b, 3 * a) + 2, s), h);
  const int h2 = std::max(m + 5 * t, d);
  const int h3 = std::min(a + 6 + h2, h) - 1;
  const int dd = std::max(m + 4 * t, d);
  const int h4 = std::min(a + 6 + 2 * dd, h) - 1;
  const int h5 = std::min(a + 6 + 3 * dd, h) - 1;
  const int h6 = std::min(a + 6 + 3 * h1, h);
  const int heights[] = {h1, h2, h3, h4, h5, h6};
  std::copy(std::begin(heights), std::end(heights), GraphMetrics + 14);
}

int Screen::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  const int n = GetScreenType();
  Theme& theme = GetTheme();
  CFont* large = &theme.Font(Theme::kLargeStatusFont);
  CFont* normal = &theme.Font(Theme::kStatusFont);
  statusBarNew_.CreateBar(this, large, normal, std::max(n, 2), 0, 0, client.Width());
  statusBarNew_.SetClassic(false);
  statusBarNew_.SetNewStyleOnly(true);
  statusBar_.CreateBar(this, large, normal, std::max(n, 1), 0, 0, client.Width());
  statusBar_.SetClassic(true);
  statusBar_.SetNewStyleOnly(false);
  // Set before Activate, so that code which reaches the bars through these globals already finds
  // this page's bars.
  CurrentStatusBar = &statusBar_;
  CurrentStatusBarNew = &statusBarNew_;

  const int classicBottom = GetWindowBottom(&statusBar_);
  // The bar's bottom is measured in the page; adding PageArea.top turns it into a position in the
  // parent. With PageArea.top 40, a classic bar ending at 30 and a new one at 50, the header ends
  // at 70 and the page area starts at 90 in the new style, at 70 in the classic one.
  PageHeaderBottom = classicBottom + PageArea.top;
  PageAreaTop = GetInstrumentGlobals().interfaceStyle >= 2 ? GetWindowBottom(&statusBarNew_) + PageArea.top
                                                            : PageHeaderBottom;
  RecomputeTileHeights(client.Height() - classicBottom);

  Activate();
  UpdateWindow();
  SetFocus();
  // Registered only after Activate, during which CurrentPage still names the page below.
  CurrentPage = this;
  PageStack.push_back(this);
  return 0;
}

void Screen::OnNcDestroy() {
  CWnd::OnNcDestroy();
  // The page is removed wherever it stands, so pages may be destroyed out of order. If it was not
  // the top one, the assignments below just set the same top page again.
  PageStack.erase(std::remove(PageStack.begin(), PageStack.end(), this), PageStack.end());
  if (PageStack.empty()) {
    CurrentPage = nullptr;
    CurrentStatusBar = nullptr;
    CurrentStatusBarNew = nullptr;
    return;
  }
  CurrentPage = PageStack.back();
  CurrentStatusBar = &CurrentPage->statusBar_;
  CurrentStatusBarNew = &CurrentPage->statusBarNew_;
  if (SoftKeyMode) RefreshMainSoftKeys();
}

int Screen::DoModal() {
  // Must be set before the page can get input, since Exit and ExitToParent choose by it between
  // ending the modal loop and telling the parent.
  modal_ = true;
  CWnd* main = AfxGetMainWnd();
  // A page that cannot be created returns 2, the same result as a page left through Exit.
  if (!CreatePage(main)) return 2;
  const int result = RunChildModal(this);
  DestroyWindow();
  return result;
}

// True means that the key was handled, not that the page closed: it is also returned while a
// measurement runs or CanClose refuses. ExitToParent tells the two apart.
bool Screen::Exit() {
  if (IsMeasuring() || !CanClose()) return true;
  Close(false);
  if (modal_) {
    EndModalLoop(2);
  } else if (CWnd* parent = GetParent()) {
    // Posted, not sent, so the parent acts on it only after this method has returned and no page
    // code is still running below it.
    parent->PostMessage(kLeaveMessage, 0, 0);
  }
  return true;
}

bool Screen::ExitToParent() {
  if (IsMeasuring() || !CanClose()) return false;
  Close(false);
  viewMode_ = 0;
  if (modal_) {
    EndModalLoop(2);
  } else if (CWnd* parent = GetParent()) {
    parent->PostMessage(kLeaveMessage, 0, 0);
  }
  return true;
}

bool Screen::ExitAndRestoreKeys() {
  const bool wasModal = modal_;
  const bool left = ExitToParent();
  // Only a modal page that really closed asks for the keys to be restored; a refused exit leaves
  // them as they are.
  if (left && wasModal) PostRestoreKeys();
  return left;
}

bool Screen::HomeKey() {
  if (IsIdle()) return ExitAndRestoreKeys();
  // A page that is neither idle nor measuring falls through to false without any message.
  if (IsMeasuring()) {
    ShowMessageWhile(g_TextsDeviceMsg.Measuring, g_TextsMessages.StopMeasFirst, [this] { return IsMeasuring(); });
  }
  return false;
}

// Does nothing without soft keys and does not check the range, so the caller must pass a valid
// mode.
void Screen::SetViewMode(int mode) {
  if (!SoftKeyMode) return;
  viewMode_ = mode;
  RefreshMainSoftKeys();
}

// Works with either kind of keys and ignores a mode out of range, but does not redraw the soft
// keys as SetViewMode does.
void Screen::SelectViewMode(int mode) {
  if (mode >= 0 && mode < kViewModes) viewMode_ = mode;
}

void Screen::NextViewMode() {
  // Searches forward with wrap-around and stops before it comes back to the current mode. With
  // seven modes, 0 and 2 flagged and 2 current, it tries 3, 4, 5 and 6 and takes 0 at step 5. If
  // no other mode is flagged, the current one stays.
  for (int step = 1; step < kViewModes; ++step) {
    const int mode = (viewMode_ + step) % kViewModes;
    if (modeFlags_[mode]) {
      viewMode_ = mode;
      return;
    }
  }
}

bool Screen::CheckBattery(bool ask) { return GetBatteryChecker().Check(ask); }

// ---- Notices ----

LRESULT Screen::OnMenuClosed(WPARAM notice, LPARAM kind) {
  // Other notices leave the menu open and only bring the keys and the header up to date.
  if (menuList_ != nullptr && (notice == MyCellBox::kNoticeEnter || notice == MyCellBox::kNoticeCancel)) {
    const int row = static_cast<int>(menuList_->GetCurIndex());
    const int id = static_cast<int>(menuList_->GetCurItemId());
    // Row, id and text are taken out first because DestroyMenuList deletes the window that holds
    // them.
    CString text = menuList_->GetCurText();
    DestroyMenuList();
    RefreshViews();
    if (notice == MyCellBox::kNoticeEnter) {
      // The closed menu's caption goes before the command runs: its boxes and dialogs stand
      // over the page's header, not over a menu that is no longer there.
      UpdateHeader();
      switch (kind) {
        case kModuleMenu: OnModuleMenu(row, id, text); break;
        case kSensorMenu: OnSensorMenu(row, id, text); break;
        case kToolsMenu: OnToolsMenu(row, id, text); break;
        case kSettingsMenu: OnSettingsMenu(row, id, text); break;
        default: break;
      }
    }
  }
  // The command may have destroyed the page's window, for example by leaving the page; there are
  // then no keys or header to update.
  if (GetSafeHwnd() == nullptr) return 0;
  UpdateSoftKeys();
  UpdateHeader();
  return 0;
}

LRESULT Screen::OnListNotice(WPARAM notice, LPARAM kind) {
  // While a second list exists it lies over the first, so each notice is answered from its row and
  // goes to OnSoundCardCommand.
  MySelectDlg* list = secondList_ != nullptr ? secondList_ : listWindow_;
  if (list != nullptr) {
    const int row = static_cast<int>(list->GetCurIndex());
    const int id = static_cast<int>(list->GetCurItemId());
    CString text = list->GetCurText();
    if (list == secondList_) {
      OnSoundCardCommand(static_cast<int>(notice), static_cast<int>(kind), id, row, text);
    } else {
      OnUpdateCommand(static_cast<int>(notice), static_cast<int>(kind), id, row, text);
    }
  }
  if (GetSafeHwnd() == nullptr) return 0;
  UpdateSoftKeys();
  UpdateHeader();
  return 0;
}

// ---- List windows ----

void Screen::DestroyMenuList() {
  if (menuList_ == nullptr) return;
  headerText_.Empty();
  MyListBox* menu = menuList_;
  // Cleared before the window is destroyed, so code that runs during the destruction finds no menu
  // instead of a half-destroyed one.
  menuList_ = nullptr;
  menu->DestroyWindow();
  delete menu;
}

void Screen::DestroyList(MySelectDlg*& list, bool /*keepState*/) {
  if (list == nullptr) return;
  MySelectDlg* gone = list;
  list = nullptr;
  // The time of its current row goes with the list, from whichever bar shows it: else it
  // would stand beside the caption of the menu or dialog that shows the bar next.
  if (gone->options.fileTimes) {
    if (statusBar_.GetSafeHwnd() != nullptr) {
      statusBar_.SetPaneText(CString(), statusBar_.GetLastPaneIndex(), CMyStatusBar::kRightText);
    }
    if (statusBarNew_.GetSafeHwnd() != nullptr) statusBarNew_.ClearPaneTexts(statusBarNew_.GetLastPaneIndex());
  }
  // Must come before the delete, because it compares the list's own title with the text in the
  // bar.
  RemoveListTitle(gone);
  gone->DestroyWindow();
  delete gone;
}

void Screen::RefreshViews() {
  if (GetSafeHwnd() == nullptr) return;
  const bool newStyle = GetInstrumentGlobals().interfaceStyle >= 2;
  // Ordered from front to back. The first window that exists is shown, enabled and focused; those
  // behind it are disabled, and in the new style hidden too, except the page itself. With a menu
  // over the first list, the menu gets the keys and the list waits until the menu is gone.
  CWnd* candidates[] = {menuList_, secondList_, listWindow_, this};
  bool first = true;
  for (CWnd* wnd : candidates) {
    if (wnd == nullptr) continue;
    if (first) {
      wnd->ShowWindow(SW_SHOW);
      wnd->EnableWindow(TRUE);
      ForceFocus(wnd);
      first = false;
      continue;
    }
    if (newStyle && wnd != this) {
      wnd->ShowWindow(SW_HIDE);
    }
    wnd->EnableWindow(FALSE);
  }
  // Two lists are never visible together, in the classic style either.
  if (listWindow_ != nullptr && secondList_ != nullptr) listWindow_->ShowWindow(SW_HIDE);
  UpdateWindow();
}

void Screen::CloseViews() {
  headerText_.Empty();
  DestroyMenuList();
  DestroyList(secondList_, false);
  DestroyList(listWindow_, true);
  RefreshViews();
}

void Screen::CloseList(bool refresh) {
  DestroyList(listWindow_, true);
  if (refresh) RefreshViews();
}

void Screen::CloseSubList(bool refresh) {
  DestroyList(secondList_, false);
  if (refresh) RefreshViews();
}

// The list spans the page's width from the page area's top to the page's bottom. The caller owns
// it and must keep it in a member that DestroyList later clears.
MySelectDlg* Screen::CreateListWindow(int kind) {
  auto* list = new MySelectDlg();
  const CRect rect = GetWindowRectOf(this);
  const int top = GetPageAreaTop();
  list->CreateIn(rect.left, rect.right, top, rect.bottom, rect.left, rect.right, top, top, GetParent(), this, kind, 0);
  return list;
}

bool Screen::OpenList(int kind) {
  DestroyMenuList();
  DestroyList(secondList_, false);
  DestroyList(listWindow_, true);
  listWindow_ = CreateListWindow(kind);
  return true;
}

// Leaves the first list alive underneath, so that CloseSubList can bring it back through
// RefreshViews. OpenList, in contrast, discards both.
bool Screen::ReplaceList(int kind) {
  headerText_.Empty();
  DestroyMenuList();
  DestroyList(secondList_, false);
  secondList_ = CreateListWindow(kind);
  return true;
}

void Screen::ResetList() {
  MySelectDlg* list = secondList_ != nullptr ? secondList_ : listWindow_;
  if (list != nullptr) {
    list->UpdateScroll(false);
    UpdateListHeader();
  }
  RefreshViews();
}

bool Screen::OpenPopupMenu(int preferredLeft, int rightAnchor, int kind, int softKey) {
  // Read before DestroyMenuList clears the pointer. The key that opened a menu thus closes it
  // again and gets false, while a key for another kind replaces the menu.
  const bool toggled = menuList_ != nullptr && menuList_->GetDlgCtrlID() == kind;
  DestroyMenuList();
  if (toggled) return false;
  menuList_ = new MyListBox();
  const CRect rect = GetWindowRectOf(this);
  menuList_->CreateIn(rect.left, rect.right, GetPageAreaTop(), rect.bottom, preferredLeft, rightAnchor, rect.bottom,
                      rect.bottom, GetParent(), this, kind, 1);
  if (SoftKeyMode) {
    headerText_ = GetSoftKeyBar().GetKeyText(softKey);
    // The pair is replaced first so that it becomes one blank: "Data\r\nMenu" gives "Data Menu".
    // Replacing the single line feed first would leave the carriage return in the caption.
    headerText_.Replace(L"\r\n", L" ");
    headerText_.Replace(L"\n", L" ");
  } else {
    headerText_.Empty();
  }
  SetDefaultButtons();
  return menuList_ != nullptr;
}

// Sets wrote and pane only when the title goes to the classic bar. With an empty title or one in
// the second bar they keep the caller's values.
void Screen::ShowListTitle(MySelectDlg* list, bool& wrote, int& pane) {
  const bool newStyle = GetInstrumentGlobals().interfaceStyle >= 2;
  if (list->options.title.IsEmpty()) return;
  if (newStyle && list->options.titleInSecondBar) {
    statusBarNew_.SetTitle(list->options.title);
    return;
  }
  pane = statusBar_.GetLastPaneIndex();
  // Notes whether the bar was hidden before the first title. While a title is up this is not asked
  // again, as the bar may be visible only because of that title, and RemoveListTitle would then
  // fail to hide it.
  if (titledList_ == nullptr) titleShowedBar_ = (statusBar_.GetStyle() & WS_VISIBLE) == 0;
  titledList_ = list;
  statusBar_.SetPaneText(list->options.title, pane, CMyStatusBar::kMainText);
  statusBarNew_.Hide();
  wrote = true;
}

void Screen::RemoveListTitle(const MySelectDlg* gone) {
  // A list whose title has since been replaced by another list's must not clear that one.
  if (gone != titledList_ || statusBar_.GetSafeHwnd() == nullptr) return;
  titledList_ = nullptr;
  // A header the page wrote over the title meanwhile stays.
  if (statusBar_.ClearMainTextIf(gone->options.title, statusBar_.GetLastPaneIndex()) && titleShowedBar_) {
    statusBar_.Hide();
  }
}

// Returns the classic bar's pane that took a list title, or -1 when none did.
int Screen::UpdateListHeader() {
  const bool newStyle = GetInstrumentGlobals().interfaceStyle >= 2;
  bool timeInSecondBar = false;
  const int pane = WriteListHeader(newStyle, timeInSecondBar);
  // That time is all the second bar's panes ever hold: the time of a list that is gone would
  // stand beside the title of the menu or dialog that shows the bar next.
  if (!timeInSecondBar) statusBarNew_.ClearPaneTexts(statusBarNew_.GetLastPaneIndex());
  return pane;
}

int Screen::WriteListHeader(bool newStyle, bool& timeInSecondBar) {
  // The menu's caption takes precedence only in the new style; in the classic style the header
  // goes on showing the list behind the menu.
  if (menuList_ != nullptr && newStyle) {
    statusBarNew_.SetTitle(headerText_);
    return -1;
  }
  bool wrote = false;
  int pane = -1;
  if (secondList_ != nullptr) {
    ShowListTitle(secondList_, wrote, pane);
    return wrote ? pane : -1;
  }
  if (listWindow_ != nullptr) {
    ShowListTitle(listWindow_, wrote, pane);
    if (listWindow_->options.fileTimes && listWindow_->HasCurrent()) {
      FILETIME time{};
      // The tag carries the file time as one 64-bit number, split here into its halves:
      // 0x0000000200000005 gives high 2 and low 5.
      const std::uint64_t tag = listWindow_->GetCurrentTag();
      time.dwLowDateTime = static_cast<DWORD>(tag);
      time.dwHighDateTime = static_cast<DWORD>(tag >> 32);
      // A row without a time (tag 0) shows none rather than a date four centuries back.
      const CString text = tag != 0 ? FormatFileTime(time) : CString();
      // The second bar lies over the classic one: showing it for the time would hide a
      // title that went into the classic bar, so the time then joins that title.
      if (newStyle && !wrote) {
        statusBarNew_.SetPaneText(text, statusBarNew_.GetLastPaneIndex(), CMyStatusBar::kMainText);
        timeInSecondBar = true;
      } else {
        statusBar_.SetPaneText(text, statusBar_.GetLastPaneIndex(), CMyStatusBar::kRightText);
      }
    }
    return wrote ? pane : -1;
  }
  // Reached when no list is open. An open menu can still be there in the classic style, and its
  // caption is then kept.
  statusBarNew_.Hide();
  if (menuList_ == nullptr) headerText_.Empty();
  return -1;
}
