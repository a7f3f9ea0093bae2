/*
 * Shows the modules as a grid of icons, keeps one icon focused and asks the parent window to open
 * the module of that icon. Creation runs in a fixed order: skin pictures, background buffer,
 * icons, layout, then the focus. Layout sets the grid numbers (columns, rows, icons per page,
 * pages) that paging, arrow keys, dots and button states all calculate with. Page changes go
 * through SetFocusIcon, so the visible page, the remembered tile and the dots stay in step.
 * Several handlers first look at which keys are physically held and then run a service action
 * instead of their normal one.
 */
#include "shell/ScreenLauncher.h"

#include <json/json.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "boards/Instrument.h"
#include "controls/Skin.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/draw/GdiplusDrawing.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/keys/UsbManager.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/io/JsonLayer.h"
#include "core/log/Logger.h"
#include "core/values/RectHelpers.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WndDc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/FlashDiscCommands.h"
#include "shell/ShellState.h"
#include "texts/MeasNames.h"

// Global because one launcher writes it in DestroyWindow and a later launcher object reads it in
// OnCreate.
int LastLauncherModul = 0;

namespace {

// Soft keys by position.
enum SoftKey { kF11 = 9, kEsc = 10, kUp = 11, kLeft = 12, kRight = 13, kDown = 14, kEnter = 15 };

// The top bit of GetAsyncKeyState means the key is down at this moment; the other bits are masked
// out, so an earlier, already released press does not count.
bool Held(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// A shortcut key without a command, which opens the shortcuts dialog for it.
bool IsUnassignedShortcut(int i) {
  // A position outside the table counts as not unassigned, so the lookup never reads past its end.
  const std::vector<std::uint32_t>& table = GetInstrumentGlobals().shortcuts;
  return i >= 0 && i < static_cast<int>(table.size()) && table[static_cast<std::size_t>(i)] == 0;
}

// The skin's picture set of a module number: the modules without a set of their own take
// the analyser's.
int PictureSetOf(int module) {
  // The mapping follows no formula (module 4 takes set 4, module 5 set 3, module 19 set 5), so a
  // new module with its own pictures needs its own case. Modules 10 and 13 are not listed and get
  // set 0.
  switch (module) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 4;
    case 5: return 3;
    case 6: return 7;
    case 7: return 8;
    case 8: return 6;
    case 9: return 9;
    case 11: return 10;
    case 12: return 11;
    case 14: return 12;
    case 15: return 13;
    case 16: return 14;
    case 17: return 15;
    case 18: return 16;
    case 19: return 5;
    case 20: return 17;
    default: return 0;
  }
}

}  // namespace

bool IsModuleHidden(const std::wstring& iconsFile, const std::string& keyword) {
  Json::Value root;
  std::string errors;
  if (JsonLoadFile(iconsFile.c_str(), root, errors, true) != 0 || !root.isObject()) return false;
  // The object check above has to come first: looking up a member by name is only valid on a JSON
  // object or null.
  const Json::Value& hidden = root["hidden"];
  if (!hidden.isObject() || !hidden.isMember(keyword)) return false;
  const Json::Value& value = hidden[keyword];
  // Only what the JSON library converts to a boolean counts; anything else hides nothing.
  if (!value.isConvertibleTo(Json::booleanValue)) return false;
  // Numbers pass the check too, so 1 hides the module while 0 and null leave it shown. A string,
  // even one reading true, was turned away above, because asBool would throw on it.
  return value.asBool();
}

ScreenLauncher::ScreenLauncher() = default;

ScreenLauncher::~ScreenLauncher() {
  // In a destructor this call resolves to this class's own DestroyWindow, so the focused module is
  // still recorded while icons_ exists.
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

bool ScreenLauncher::IsServiceCombination() {
  // The keys are read when the handler runs, so they must still be down then. Each combination
  // contains the keys AreExportKeysHeld looks for, so whenever this is true that one is true as
  // well; a handler testing both has to test this one first.
  if (SoftKeyMode) return (Held(VK_ESCAPE) || Held(VK_DELETE)) && Held(VK_TAB);
  return Held(VK_F10) && Held(VK_ESCAPE);
}

bool ScreenLauncher::AreExportKeysHeld() {
  if (SoftKeyMode) return Held(VK_ESCAPE) || Held(VK_DELETE);
  return Held(VK_F10);
}

// ---- Creation ----

int ScreenLauncher::OnCreate(LPCREATESTRUCT create) {
  if (Screen::OnCreate(create) == -1) return -1;
  const Skin& skin = GetSkin();
  background_.Load(&skin.pictures[Skin::kMainPicture]);
  focusedFrame_.Load(&skin.pictures[Skin::kIconSelPicture]);
  normalFrame_.Load(&skin.pictures[Skin::kIconNselPicture]);
  CRect client;
  GetClientRect(&client);
  // The buffer is filled before the icons are built, as each icon is given its address as
  // background.
  PaintBackground(client.Width(), client.Height());
  BuildIcons();
  LayoutIcons();
  if (!SoftKeyMode) GetStandardPanel().SetButtonWithText(5, nullptr, CString(), 1, 0);
  pageStart_ = 0;
  if (!icons_.empty()) {
    // The first icon is the fallback; the loop then moves the focus to the icon of the remembered
    // module. If no icon has that module, for instance because it is now hidden, the first one
    // keeps the focus.
    SetFocusIcon(0);
    for (std::size_t i = 0; i < icons_.size(); ++i) {
      if (GetIconModule(static_cast<int>(i)) == LastLauncherModul) SetFocusIcon(static_cast<int>(i));
    }
  }
  StatusBar().SetLargeFirstPane(false);
  StatusBarNew().SetLargeFirstPane(false);
  UpdateSoftKeys();
  UpdateHeader();
  return 0;
}

// The icons go before their page's own destroy message, so the focus is read here.
BOOL ScreenLauncher::DestroyWindow() {
  if (GetSafeHwnd() != nullptr) {
    const int focused = GetFocusedIndex();
    LastLauncherModul = focused >= 0 ? GetIconModule(focused) : 0;
  }
  return Screen::DestroyWindow();
}

void ScreenLauncher::BuildIcons() {
  const std::wstring iconsFile = JoinPath(AppPaths::Get().DataDir, L"icons.json");
  // The order of the ids is the order of the icons on the grid. Hidden modules are left out before
  // an icon is made, so they leave no gap.
  for (int module : Instrument::GetModuleIds(GetInstrumentGlobals().interfaceStyle)) {
    if (IsModuleHidden(iconsFile, GetModulKeyword(module))) continue;
    AddIcon(module, &GetModulCaption(module), PictureSetOf(module));
  }
}

void ScreenLauncher::AddIcon(int id, const CString* caption, int pictureSet) {
  auto icon = std::make_unique<Icon>();
  icon->SetClickEvent(this);
  icon->SetLabelText(caption);
  // The buffer and both frames are members of the launcher passed by address, so all icons share
  // one set of them.
  icon->SetResources(&backgroundBuffer_, &focusedFrame_, &normalFrame_);
  icon->LoadPictures(pictureSet);
  // The module number becomes the control id of the window. GetIconModule reads it back from
  // there; no separate list of modules is kept.
  icon->CreateInParent(this, static_cast<UINT>(id));
  icons_.push_back(std::move(icon));
}

int ScreenLauncher::GetIconModule(int i) const {
  if (i < 0 || i >= GetIconCount()) return 0;
  return static_cast<int>(icons_[static_cast<std::size_t>(i)]->GetDlgCtrlID());
}

// The skin's top margin, kept below the page's own status bars.
int ScreenLauncher::TopMargin() const {
  // Height the status bars take from the page area. With a skin margin of 30 and bars of 40 the
  // icons start at 40 + 6 = 46; with a skin margin of 60 they start at 60.
  const int header = GetPageAreaTop() - static_cast<int>(PageArea.top);
  return std::max(GetSkin().iconTop, header + kHeaderGap);
}

void ScreenLauncher::LayoutIcons() {
  const Skin& skin = GetSkin();
  CRect client;
  GetClientRect(&client);
  const int n = GetIconCount();
  const int topMargin = TopMargin();
  // The lower limit of 1 here and for the height keeps a skin with zero sizes from causing a
  // division by zero.
  const int cellWidth = std::max(skin.iconWidth + skin.iconSpaceX, 1);
  const int cellHeight = std::max(skin.iconHeight, 1);
  // Example: 20 icons, 800 wide, cells of 150 give 5 columns. They need (20 + 4) / 5 = 4 rows; if
  // only 3 fit, a page holds 15 icons and there are (20 + 14) / 15 = 2 pages. Without icons,
  // columns, rows and icons per page are still 1, so later divisions stay valid, and the page
  // count is 0.
  columns_ = std::max(1, std::min(n, client.Width() / cellWidth));
  rows_ = std::max(1, std::min((n + columns_ - 1) / columns_,
                               (client.bottom - skin.iconSpaceY - topMargin) / cellHeight));
  perPage_ = rows_ * columns_;
  pages_ = (n + perPage_ - 1) / perPage_;
  // Centres the block of columns. Each cell includes one horizontal gap, and half of it is put
  // before the first icon so both sides look equal.
  const int x0 = client.left + (client.Width() - columns_ * cellWidth) / 2 + skin.iconSpaceX / 2;
  for (int i = 0; i < n; ++i) {
    const int inPage = i % perPage_;
    const int x = x0 + (inPage % columns_) * cellWidth;
    const int y = topMargin + (inPage / columns_) * (skin.iconHeight + skin.iconSpaceY);
    // Only the first page is made visible, so pageStart_ must be 0 after a layout; OnCreate sets
    // it. Otherwise ShowPageOf could take the wrong page for the one already shown.
    const UINT show = i < perPage_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    icons_[static_cast<std::size_t>(i)]->SetWindowPos(nullptr, x, y, skin.iconWidth, skin.iconHeight,
                                                       SWP_NOZORDER | SWP_NOACTIVATE | show);
  }
  moreThanColumns_ = columns_ < n;
  LayoutDots(client);
}

void ScreenLauncher::LayoutDots(const CRect& client) {
  dots_.clear();
  dotHits_.clear();
  strip_.SetRectEmpty();
  // With a single page the dots, their hit areas and the strip stay empty, and painting and
  // dragging check the page count before using them.
  if (pages_ < 2) return;
  const int r = GetFontHeight(&GetTheme().SmallFont());
  // The strip starts two text heights above the bottom, or lower if the icon rows reach further
  // down. With r = 16, a bottom of 480 and rows ending at 346 it starts at 448, so h is 32; two
  // pages give a width of 32 * 3 = 96 and dots of min(12, 31) = 12.
  const int top = std::max(rows_ * GetSkin().iconHeight + TopMargin(), static_cast<int>(client.bottom) - 2 * r);
  const int h = client.bottom - top;
  const int w = h * (3 * pages_ - 3);
  const int middle = (client.left + client.right) / 2;
  strip_.SetRect(middle - w / 2, top, middle - w / 2 + w, client.bottom);
  const int size = std::max(1, std::min(3 * r / 4, h - 1));
  dots_ = LayoutEvenRects(strip_, size, size, pages_);
  for (const CRect& dot : dots_) {
    CRect hit = dot;
    // InflateRect grows both sides, so a dot of 12 by 12 gets a hit area of 36 by 60. The outer
    // dots get one more dot width on their free side below.
    hit.InflateRect(dot.Width(), 2 * dot.Height());
    dotHits_.push_back(hit);
  }
  if (!dotHits_.empty()) {
    dotHits_.front().left -= dots_.front().Width();
    dotHits_.back().right += dots_.back().Width();
  }
}

// ---- Painting ----

void ScreenLauncher::PaintBackground(int width, int height) {
  if (width < 1 || height < 1) return;
  if (!backgroundBuffer_.Create(width, height)) return;
  CDC* dc = CDC::FromHandle(backgroundBuffer_.GetDC());
  if (dc == nullptr) return;
  const CRect all(0, 0, width, height);
  // The brush covers everything first, because the picture may be smaller than the window or have
  // transparent parts.
  dc->FillRect(&all, &GetTheme().interfaceBrushes[Theme::kSkinBackgroundBrush]);
  if (!background_.HasImage() && !background_.HasMetafile()) return;
  const int w = background_.GetWidth();
  const int h = background_.GetHeight();
  const bool desktop = GetMainLayout().type < 2;
  const COLORREF key = GetSkin().transparentColour;
  if (desktop && w <= width && h <= height) {
    background_.Draw(dc, CRect(0, 0, w, h), key);
  } else if (!desktop && w >= width - 15 && h >= height - 15) {
    // A picture up to 15 pixels short of the window is still drawn at its own size, so a window
    // 800 wide accepts one from 785 on. Smaller ones are drawn into the whole client rectangle
    // instead.
    background_.Draw(dc, CRect(0, 0, w, h), key);
  } else {
    background_.Draw(dc, all, key);
  }
}

// TRUE tells Windows that the background is done. OnPaint covers the area from the buffer, so
// erasing first would only cause flicker.
BOOL ScreenLauncher::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }

void ScreenLauncher::OnPaint() {
  CPaintDC dc(this);
  backgroundBuffer_.BlitTo(&dc, 0, 0);
  if (pages_ < 2) return;
  const COLORREF colour = GetSkin().mainScreenTextColour;
  const int onView = GetPageOnView();
  for (int p = 0; p < static_cast<int>(dots_.size()); ++p) {
    DrawCircleGdiplus(&dc, colour, dots_[static_cast<std::size_t>(p)]);
    // The page on view gets a filled circle over its outline. The blit above has already removed
    // the previous filling.
    if (p == onView) FillCircleGdiplus(&dc, colour, 255, dots_[static_cast<std::size_t>(p)]);
  }
}

void ScreenLauncher::OnSize(UINT type, int cx, int cy) {
  Screen::OnSize(type, cx, cy);
  // A minimised window reports a size of zero; the buffer then keeps its last contents.
  if (cx < 1 || cy < 1) return;
  PaintBackground(cx, cy);
  Invalidate();
}

// ---- Focus and pages ----

int ScreenLauncher::GetFocusedIndex() const {
  const HWND focus = ::GetFocus();
  for (std::size_t i = 0; i < icons_.size(); ++i) {
    if (icons_[i]->GetSafeHwnd() != nullptr && icons_[i]->GetSafeHwnd() == focus) return static_cast<int>(i);
  }
  return -1;
}

int ScreenLauncher::GetPageOnView() const {
  const int focused = GetFocusedIndex();
  // Without a focused icon, as while a dialog is open, the page last shown counts. The test of
  // perPage_ guards the division.
  if (focused < 0 || perPage_ < 1) return perPage_ < 1 ? 0 : pageStart_ / perPage_;
  return focused / perPage_;
}

void ScreenLauncher::ShowPageOf(int i) {
  // Rounds down to the first icon of the page: with 12 per page, icon 17 gives 17 - 5 = 12.
  const int start = i - i % perPage_;
  if (start == pageStart_) return;
  pageStart_ = start;
  for (int k = 0; k < GetIconCount(); ++k) {
    const bool onPage = k >= start && k < start + perPage_;
    icons_[static_cast<std::size_t>(k)]->ShowWindow(onPage ? SW_SHOW : SW_HIDE);
  }
  InvalidateRect(&strip_, FALSE);
}

void ScreenLauncher::SetFocusIcon(int i) {
  if (i < 0 || i >= GetIconCount()) return;
  // The page is switched first, so the icon that gets the focus is already visible.
  ShowPageOf(i);
  lastFocused_ = i;
  icons_[static_cast<std::size_t>(i)]->SetFocus();
  // Needed even if the page did not change, since the filled dot depends on which icon has the
  // focus.
  InvalidateRect(&strip_, FALSE);
}

void ScreenLauncher::OnSetFocus(CWnd* oldWnd) {
  Screen::OnSetFocus(oldWnd);
  // The tile that had the focus before a dialog took it gets it back.
  const bool shown = lastFocused_ >= pageStart_ && lastFocused_ < pageStart_ + perPage_ && lastFocused_ < GetIconCount();
  // Before any tile has had the focus lastFocused_ is -1, which fails the test above, so the first
  // tile of the page is taken. Without icons the launcher keeps the focus itself.
  const int tile = shown ? lastFocused_ : pageStart_;
  if (tile < GetIconCount()) icons_[static_cast<std::size_t>(tile)]->SetFocus();
  if (UsbConnected) GetUsbManager().Register(4, 1);
}

bool ScreenLauncher::NextPage() {
  // Paging stops at both ends, whereas the arrow keys wrap around. The button states in
  // SetupButtons use the same two conditions and have to be changed together with these.
  if (pageStart_ + perPage_ >= GetIconCount()) return false;
  SetFocusIcon(pageStart_ + perPage_);
  return true;
}

bool ScreenLauncher::PreviousPage() {
  if (pageStart_ < perPage_) return false;
  SetFocusIcon(pageStart_ - perPage_);
  return true;
}

bool ScreenLauncher::OnGraphKey1() {
  // The result is ignored: on the last page the key still counts as handled.
  NextPage();
  return true;
}

bool ScreenLauncher::OnGraphKey4() {
  PreviousPage();
  return true;
}

// One step of Down (delta 1) or Up (-1) in grid order: rows of a column, then columns, then
// pages, wrapping after the last page.
int ScreenLauncher::Step(int i, int delta) const {
  const int pageCount = std::max(pages_, 1);
  int page = i / perPage_;
  int row = (i % perPage_) / columns_;
  int column = (i % perPage_) % columns_;
  // With 3 columns and 4 rows, Down from 9 leaves the last row and lands on 1, the top of the next
  // column; Down from 11 goes on to 12 on the next page. Up from 0 goes to the last cell of the
  // last page. The result can be a cell without an icon, which the caller must check.
  row += delta;
  if (row >= rows_) {
    row = 0;
    if (++column >= columns_) {
      column = 0;
      page = (page + 1) % pageCount;
    }
  } else if (row < 0) {
    row = rows_ - 1;
    if (--column < 0) {
      column = columns_ - 1;
      page = (page + pageCount - 1) % pageCount;
    }
  }
  return page * perPage_ + row * columns_ + column;
}

bool ScreenLauncher::OnArrowKey(int vk) {
  const int n = GetIconCount();
  if (n == 0) return false;
  // With no icon focused the move starts from the first one.
  int i = std::max(GetFocusedIndex(), 0);
  switch (vk) {
    case VK_RIGHT: i = i + 1 < n ? i + 1 : 0; break;
    case VK_LEFT: i = i > 0 ? i - 1 : n - 1; break;
    case VK_DOWN:
    case VK_UP: {
      const int delta = vk == VK_DOWN ? 1 : -1;
      // Cells without an icon (on a partly filled last page) are stepped over; a full round
      // of the grid ends the search.
      const int cells = std::max(pages_, 1) * perPage_;
      int next = i;
      // With 14 icons on pages of 3 by 4, Down from 12 tries 15, 18 and 21, which are empty, and
      // stops at 13.
      for (int k = 0; k < cells; ++k) {
        next = Step(next, delta);
        if (next < n) break;
      }
      if (next < n) i = next;
      break;
    }
    default: return false;
  }
  SetFocusIcon(i);
  return true;
}

// ---- Pointer ----

void ScreenLauncher::OnLButtonDown(UINT /*flags*/, CPoint point) {
  for (std::size_t p = 0; p < dotHits_.size(); ++p) {
    // The dot of the current page is skipped, so a click on it does not move the focus to the
    // first icon of that page.
    if (dotHits_[p].PtInRect(point) && static_cast<int>(p) != GetPageOnView()) {
      SetFocusIcon(static_cast<int>(p) * perPage_);
      break;
    }
  }
  pressed_ = true;
  lastPoint_ = point;
  // Capturing the mouse keeps the moves coming when a drag leaves the window or passes over an
  // icon.
  SetCapture();
}

void ScreenLauncher::OnMouseMove(UINT /*flags*/, CPoint point) {
  // With one page the strip is empty and its width 0, so without this check the smallest move
  // would count as a full drag.
  if (!pressed_ || pages_ < 2) return;
  const int width = strip_.Width();
  // A drag must cover more than the strip's width. With a strip of 96 and a press at x = 400, the
  // next page comes below 304. The start point is then moved, so one long drag can turn several
  // pages.
  if (point.x < lastPoint_.x - width) {
    NextPage();
    lastPoint_ = point;
  } else if (point.x > lastPoint_.x + width) {
    PreviousPage();
    lastPoint_ = point;
  }
}

void ScreenLauncher::OnLButtonUp(UINT /*flags*/, CPoint /*point*/) {
  pressed_ = false;
  ReleaseCapture();
}

// ---- Opening a module ----

void ScreenLauncher::OpenFocusedModule() {
  const int focused = GetFocusedIndex();
  if (focused < 0) {
    // OnSetFocus passes the focus on to a tile, so the next attempt finds a focused icon.
    SetFocus();
    return;
  }
  // Posted rather than sent, so this handler has returned before the parent acts on the message
  // and possibly destroys the launcher.
  if (CWnd* parent = GetParent()) parent->PostMessage(kLeaveMessage, 0, GetIconModule(focused));
}

// The icon passed in is not used; what opens is the module of the icon that has the focus.
void ScreenLauncher::OnClick(Icon* /*icon*/) { OpenFocusedModule(); }

bool ScreenLauncher::OnStartKey() {
  OpenFocusedModule();
  return true;
}

// ---- Keys of the page ----

void ScreenLauncher::SetupSoftKeys() {
  SoftKeyBar& bar = GetSoftKeyBar();
  const bool menu = GetMenuList() != nullptr;
  const bool list = GetListWindow() != nullptr || GetSecondList() != nullptr;
  const bool popup = menu || list;
  FtionVoid<Screen>* buttons[] = {&ftButton0, &ftButton1, &ftButton2, &ftButton3, &ftButton4,
                                  &ftButton5, &ftButton6, &ftButton7, &ftButton8};
  for (int k = 0; k <= 8; ++k) {
    // A key without a command opens the shortcuts dialog for it; one whose command this page
    // never runs (Brightness without power management) looks unavailable, as it is.
    const bool runs = IsUnassignedShortcut(k) || IsShortcutUsable(*this, k);
    // An open menu or list switches off keys 0 to 6 and leaves 7 and 8 as they are. An unusable
    // key gets no handler either, so it does not merely look disabled.
    const bool usable = (k >= 7 || !popup) && runs;
    bar.SetKeyLabel(k, GetShortcutLabel(k), usable, nullptr, usable ? buttons[k] : nullptr);
  }
  // Set before the returns below, so the main menu key is assigned even while a menu or list is
  // open.
  bar.SetKey(kF11, &g_TextsMenuGlobals.MENU, true, nullptr, &ftMainMenu);
  // An open menu or list (the sensor menu, the profile list) takes Enter, Escape and the
  // arrows as it does on every other page; the tiles have them back once it closes.
  if (menu) return SetDefaultSoftKeys();
  if (list) return SetListSoftKeys(false);
  bar.SetKey(kEnter, nullptr, true, nullptr, &ftStart);
  bar.SetKey(kUp, nullptr, true, nullptr, &ftUp);
  bar.SetKey(kLeft, nullptr, true, nullptr, &ftLeft);
  bar.SetKey(kRight, nullptr, true, nullptr, &ftRight);
  bar.SetKey(kDown, nullptr, true, nullptr, &ftDown);
  bar.SetKey(kEsc, nullptr, true, nullptr, &ftNothing);
}

void ScreenLauncher::SetupButtons() {
  // The menu is tested before the lists, as in SetupSoftKeys, so both key sets serve the same
  // popup.
  if (GetMenuList() != nullptr) return SetDefaultButtons();
  if (GetListWindow() != nullptr || GetSecondList() != nullptr) return SetListButtons();
  ButtonPanel& panel = GetStandardPanel();
  const int n = GetIconCount();
  panel.SetButton(0, nullptr, &g_TextsButtons.PreviousModes, pageStart_ >= perPage_ ? 1 : 0, 0);
  panel.SetButton(1, nullptr, &g_TextsButtons.NextModes, pageStart_ + perPage_ < n ? 1 : 0, 0);
  panel.SetButtonWithText(2, nullptr, CString(), 0, 0);
  panel.SetButtonWithText(3, nullptr, CString(), 0, 0);
  panel.SetButtonWithText(4, nullptr, L"Remote", RemoteScriptPresent ? 1 : 0, 0);
  panel.SetButtonWithText(5, nullptr, CString(), 1, 0);
  panel.SetButton(6, nullptr, &g_TextsMenu.Sensors, 1, 0);
  const bool update = IsLauncher();
  if (update) {
    panel.SetButton(7, nullptr, &g_TextsMenu.Update, 1, 0);
  } else {
    panel.SetButtonWithText(7, nullptr, CString(), 0, 0);
  }
  panel.SetButton(8, nullptr, &g_TextsMenu.Global, 1, 0);
  panel.SetButton(9, nullptr, &g_TextsMenu.Exit, 1, 0);
  panel.SetButtonWithText(10, GetButtonPicture(ButtonPicture::kRight), CString(), 1, 0);
  panel.SetButtonWithText(11, GetButtonPicture(ButtonPicture::kLeft), CString(), 1, 0);
  panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Start, 1, 0);
  // Down and Up are enabled only if the icons need more than one row; within a single row Left and
  // Right reach every icon.
  panel.SetButtonWithText(13, GetButtonPicture(ButtonPicture::kDown), CString(), moreThanColumns_ ? 1 : 0, 0);
  panel.SetButtonWithText(14, GetButtonPicture(ButtonPicture::kUp), CString(), moreThanColumns_ ? 1 : 0, 0);
}

void ScreenLauncher::UpdateHeader() {
  const int answer = UpdateListHeader();
  // The prompt is written only in layouts of type 0 and 1, and only if the base class's header
  // update returned something other than 0.
  if (GetMainLayout().type < 2 && answer != 0) StatusBar().SetPaneText(g_TextsLauncher.SelectMode, 0, 0);
}

bool ScreenLauncher::OpenModuleMenu() {
  // The launcher has no module menu of its own, so without the export keys this does nothing but
  // still reports the key as handled.
  if (AreExportKeysHeld()) ExportConfig();
  return true;
}

bool ScreenLauncher::OpenSensorMenu() {
  if (IsServiceCombination()) {
    ToggleCursor();
    return true;
  }
  return Screen::OpenSensorMenu();
}

bool ScreenLauncher::OpenMainMenu() {
  if (IsServiceCombination()) {
    RunButtonCommands();
    return true;
  }
  return Screen::OpenMainMenu();
}

void ScreenLauncher::Terminate() {
  MainLog.WriteLog(Logger::kDefaultLevel, L"terminating shortcut pressed");
  // Set before leaving, so the flag is already in place while the exit runs. The base class's Exit
  // is called by name because this class's own would find the keys still held and come straight
  // back here.
  ShutdownBlocked = true;
  Screen::Exit();
}

bool ScreenLauncher::Exit() {
  if (IsServiceCombination()) {
    Terminate();
    return true;
  }
  MainLog.WriteLog(Logger::kDefaultLevel, L"exit button pressed");
  return Screen::Exit();
}

void ScreenLauncher::OnButton0() {
  if (IsServiceCombination()) return Terminate();
  Screen::OnButton0();
}

void ScreenLauncher::OnButton6() {
  if (AreExportKeysHeld()) {
    // The service combination also gets here, since it includes the export keys.
    ExportConfig();
    return;
  }
  Screen::OnButton6();
}

void ScreenLauncher::OnButton7() {
  if (IsServiceCombination()) return ToggleCursor();
  Screen::OnButton7();
}

void ScreenLauncher::OnButton8() {
  if (IsServiceCombination()) return;
  Screen::OnButton8();
}

bool ScreenLauncher::OnGraphKey3() {
  RunRemoteScript();
  return true;
}

void ScreenLauncher::ToggleCursor() {
  // The cursor is shown while the display count is not negative, and the start-up raised it:
  // one step down would leave it shown. The count itself says what is shown, whichever
  // launcher toggled it last.
  if (pm::IsCursorShown()) {
    // ShowCursor returns the new count. From 1 the calls give 0 and then -1, where the cursor
    // disappears and the loop ends; back from -1 a single call gives 0 and shows it again.
    while (ShowCursor(FALSE) >= 0) {
    }
  } else {
    while (ShowCursor(TRUE) < 0) {
    }
  }
}

void ScreenLauncher::RunButtonCommands() {
  MainLog.WriteLog(Logger::kDefaultLevel, L"Execute cmd on button");
  // All matching .bat files are handed over before the .cmd files, whatever their names.
  RunFlashDiscCommands(L"OnButton*.bat");
  RunFlashDiscCommands(L"OnButton*.cmd");
}

bool ScreenLauncher::ExportConfig() {
  if (ShowYesNoMessage(g_TextsMessages.ExportConfigQuestion, CString()) != 8) return false;
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return false;
  SettingsStore& store = GetSettingsStore();
  // Saving first brings the file up to date, so the copy holds the current settings and not those
  // of the last save.
  store.Save();
  const std::wstring target = JoinPath(root, L"KT9.cfg.cpy");
  const m7100::Ret ret = CopyFileNew(store.GetOwnFile().GetString(), target);
  if (ret == 0) return true;
  // A copy already on the volume is never replaced; the user is told so, as of any failure.
  CString text;
  // The reason is worked out only after the copy has failed: a file at the target is reported as
  // an existing copy, anything else as a general failure with both paths.
  if (IsFile(target)) {
    text.Format(L"%s: copy already exists", target);
  } else {
    text.Format(L"Could not copy file\n%s\nto\n%s", store.GetOwnFile(), target);
  }
  MainLog.WriteLog(Logger::kDefaultLevel, L"Export config failed (%d): %s", static_cast<int>(ret), text);
  ShowMessage(g_TextsMessages.Error, text);
  return false;
}
