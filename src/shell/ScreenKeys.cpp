// Keys of a page: the entry from the main window, the dispatch of the classic styles, the
// re-installation of the keys and the standard key sets of an open menu and an open list.

#include "controls/dialogs/ModalGuards.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/lists/DlgFind.h"
#include "controls/lists/MyListBox.h"
#include "controls/lists/MySelectDlg.h"
#include "platform/ui/Messages.h"
#include "settings/texts/TextsMenus.h"
#include "shell/LayerWndRecPreview.h"
#include "shell/Screen.h"

namespace {

// Virtual-key code of the letter B, which Windows gives the value of the ASCII capital.
constexpr UINT kKeyB = 0x42;
// Bit 30 of a key-down message's lParam is set when the key was already down, so it marks the
// auto-repeats of a held key.
constexpr LPARAM kRepeatBit = LPARAM(1) << 30;

// Soft keys by position.
enum SoftKey {
  // These are positions on the soft-key bar, not virtual-key codes. Positions 7 to 9 have no name
  // here and are addressed by number in SetListSoftKeys.
  kF2 = 0, kF3 = 1, kF4 = 2, kF5 = 3, kF6 = 4, kF7 = 5, kF8 = 6, kEsc = 10, kUp = 11, kLeft = 12, kRight = 13,
  kDown = 14, kEnter = 15, kBackspace = 16, kTab = 17, kHome = 18
};

}  // namespace

// Entry for a key press. With the soft-key bar active, the bar gets the key and runs what the last
// UpdateSoftKeys bound; otherwise HandleKey uses the fixed assignment in ArrowKey and ListKey.
// Either way the keys and the header are set again, because the key may have opened or closed a
// menu or list, or changed its row.
void Screen::OnKey(UINT vk, LPARAM keyData) {
  if (SoftKeyMode) {
    GetSoftKeyBar().HandleKey(vk, keyData);
  } else {
    HandleKey(vk, keyData);
  }
  // The key may have closed the page, and a page without a window has no keys or header to update.
  if (GetSafeHwnd() == nullptr) return;
  UpdateSoftKeys();
  UpdateHeader();
}

// Slows down a held arrow key and sends it to the foremost menu or list, or to the page. The first
// press acts at once with a step count of 1. After that three repeats are swallowed and the fourth
// acts: repeats 1 to 3 do nothing, repeat 4 acts with step count 2, repeat 8 with 3. Swallowed
// repeats still count as handled.
bool Screen::ArrowKey(UINT vk, bool repeat) {
  if (repeat) {
    if (arrowRepeat_ < 3) {
      ++arrowRepeat_;
      return true;
    }
    ++arrowStepCount_;
  } else {
    arrowStepCount_ = 1;
  }
  arrowRepeat_ = 0;
  // An open menu comes before the second list, and that before the first. The casts give the three
  // branches one common type; with nothing open the result is null.
  MyCellBox* target = menuList_ != nullptr     ? static_cast<MyCellBox*>(menuList_)
                      : secondList_ != nullptr ? static_cast<MyCellBox*>(secondList_)
                                               : static_cast<MyCellBox*>(listWindow_);
  if (target == nullptr) return OnArrowKey(static_cast<int>(vk));
  switch (vk) {
    case VK_LEFT: target->OnKeyLeft(); break;
    case VK_UP: target->OnKeyUp(); break;
    case VK_DOWN: target->OnKeyDown(); break;
    // Only VK_RIGHT gets here, since HandleKey passes just the four arrow codes. In a list with
    // properties, Right shows them instead of moving: the record's from the second list, the
    // project's from the first.
    default:
      if (target == secondList_ && secondList_->options.properties) {
        ShowRecordProperties();
      } else if (target == listWindow_ && listWindow_->options.properties) {
        ShowProjectProperties();
      } else {
        target->OnKeyRight();
      }
      break;
  }
  return true;
}

// Fixed assignment of the non-arrow keys in the classic styles. True means the key is used up,
// even if it did nothing: Tab, F2, F3 and F10 are swallowed under an open menu, so they cannot
// reach the list or page behind it. With neither menu nor list open, they go to the page's own
// handlers.
bool Screen::ListKey(UINT vk) {
  MySelectDlg* list = secondList_ != nullptr ? secondList_ : listWindow_;
  const bool menu = menuList_ != nullptr;
  const bool second = list != nullptr && list == secondList_;
  switch (vk) {
    case VK_TAB:
      if (menu) return true;
      if (list == nullptr) return OnGraphKey1();
      if (list->options.paging) list->ScrollDown();
      return true;
    case VK_RETURN:
      if (menu) {
        menuList_->OnKeyEnter();
      } else if (list != nullptr) {
        list->OnKeyEnter();
      } else {
        return OnStartKey();
      }
      return true;
    case VK_ESCAPE:
      if (menu) {
        menuList_->OnKeyEscape();
      } else if (list != nullptr) {
        list->OnKeyEscape();
      } else {
        return OnStopKey();
      }
      return true;
    case VK_SPACE: return TogglePause();
    // B starts nothing here; it merely counts as handled when the page has a project.
    case kKeyB: return HasProject();
    case VK_F2:
      if (menu) return true;
      if (list == nullptr) return OnGraphKey2();
      // An action takes precedence over Find, so a list offering both gets only the action. The
      // second list and the first report to different page handlers, the same pairs that
      // SetListSoftKeys binds.
      if (list->options.action) return second ? OnListAction() : OnExtraKey1();
      if (list->options.find) FindInList(list);
      return true;
    case VK_F3:
      if (menu) return true;
      if (list == nullptr) return OnGraphKey3();
      // Deleting takes precedence over switching the mark mode, which needs a list that checks
      // rows on selection.
      if (list->options.deleteKey) return second ? DeleteListEntry() : OnExtraKey2();
      if (list->IsCheckOnSelect()) list->ToggleMarkMode();
      return true;
    // From here to F9 the commands run without looking at an open menu or list.
    case VK_F4: ChooseLanguage(); return true;
    case VK_F5: return OpenModuleMenu();
    case VK_F6: return OpenSensorMenu();
    case VK_F7: return OpenToolsMenu();
    case VK_F8: return OpenMainMenu();
    case VK_F9: return Exit();
    case VK_F10:
      if (menu) return true;
      if (list == nullptr) return OnGraphKey4();
      if (list->options.paging) list->ScrollUp();
      return true;
    default: return false;
  }
}

// The active panel decides first: a key whose button is disabled is reported as not handled. What
// SetDefaultButtons and SetListButtons enable therefore limits the keyboard as well.
bool Screen::HandleKey(UINT vk, LPARAM keyData) {
  if (!IsSoftKeyEnabledForKey(GetActivePanel(), vk)) return false;
  const bool repeat = (keyData & kRepeatBit) != 0;
  // The codes run without a gap from 37 to 40: left, up, right, down. Only these keys repeat while
  // held.
  if (vk >= VK_LEFT && vk <= VK_DOWN) return ArrowKey(vk, repeat);
  // Swallowed but reported as handled, so that holding a key such as F9 runs its command just
  // once.
  if (repeat) return true;
  return ListKey(vk);
}

// Installs all keys anew for the current state. The page's SetupSoftKeys runs on cleared key maps,
// then the view-mode flags are derived from what it bound, and last the standard keys fill the
// positions it left empty. This order matters, as both later steps read the page's bindings back
// from the bar.
void Screen::UpdateSoftKeys() {
  const bool anyEnabled = (GetSafeHwnd() != nullptr && IsWindowEnabled()) ||
                          (menuList_ != nullptr && menuList_->IsWindowEnabled()) ||
                          (listWindow_ != nullptr && listWindow_->IsWindowEnabled()) ||
                          (secondList_ != nullptr && secondList_->IsWindowEnabled());
  keysStale_ = !anyEnabled || IsModalRunning();
  // With the page, menu and lists all disabled, the installed keys stay untouched; the stale flag
  // set above records that this update is still owed.
  if (!anyEnabled) return;
  if (!SoftKeyMode) {
    SetupButtons();
    return;
  }
  SoftKeyBar& bar = GetSoftKeyBar();
  bar.ClearKeyMaps();
  // Cleared before SetupSoftKeys so that only a MarkPreviewKeys call made during this pass sets it
  // again.
  previewKeys_ = false;
  SetupSoftKeys();
  // A remembered overlay whose keys the page did not install again is told so.
  if (!previewKeys_ && preview_ != nullptr) {
    // The overlay is fetched afresh; the remembered pointer is only tested for null, not followed,
    // since its object may no longer exist.
    if (LayerWndRecPreview* overlay = GetPreview()) overlay->Show(false, true);
    preview_ = nullptr;
  }
  // The flags are rebuilt only in mode 0. In the other modes the result of the last mode 0 pass
  // stays, so Tab keeps working there. For example, an enabled key at position 2 bound to
  // ModeCallback(3) sets modeFlags_[3] and extraModes_.
  if (viewMode_ == 0) {
    extraModes_ = false;
    modeFlags_[0] = true;
    for (int m = 1; m < kViewModes; ++m) modeFlags_[m] = false;
    for (int key = 0; key <= 5; ++key) {
      if (!bar.IsKeyIndexEnabled(key)) continue;
      Ftion* callback = bar.GetKeyCallback(key);
      for (int m = 1; m < kViewModes; ++m) {
        if (callback != nullptr && callback == ModeCallback(m)) {
          modeFlags_[m] = true;
          extraModes_ = true;
        }
      }
    }
  }
  // Home, Tab and Backspace are filled in only where the page bound no callback. Tab needs a
  // further view mode to switch to, and Backspace, which returns to mode 0, also needs to be
  // outside it.
  if (bar.GetKeyCallback(kHome) == nullptr) bar.SetKey(kHome, nullptr, true, nullptr, &ftHomeKey);
  if (bar.GetKeyCallback(kTab) == nullptr) bar.SetKey(kTab, nullptr, extraModes_, nullptr, &ftNextMode);
  if (bar.GetKeyCallback(kBackspace) == nullptr) {
    bar.SetKey(kBackspace, nullptr, extraModes_ && viewMode_ != 0, nullptr, &ftMode0);
  }
  bar.BindKeyCode(VK_SPACE, true, &ftPause);
}

void Screen::LeaveIfIdle() {
  if (IsIdle()) ExitAndRestoreKeys();
}

// Key set of an open menu: only Enter, Up, Down, Esc and Home lead to it, and the callbacks belong
// to the menu list itself.
void Screen::SetDefaultSoftKeys() {
  SoftKeyBar& bar = GetSoftKeyBar();
  // The braces around kLeft and kRight turn them into int; a list mixing int and SoftKey would not
  // compile.
  for (int key : {0, 1, 2, 3, 4, 5, int{kLeft}, int{kRight}}) bar.ClearKey(key);
  MyCellBox* menu = menuList_;
  bar.SetKey(kEnter, nullptr, true, nullptr, menu ? &menu->ftEnter : nullptr);
  bar.SetKey(kUp, nullptr, true, nullptr, menu ? &menu->ftUp : nullptr);
  bar.SetKey(kDown, nullptr, true, nullptr, menu ? &menu->ftDown : nullptr);
  bar.SetKey(kEsc, nullptr, true, nullptr, menu ? &menu->ftEscape : nullptr);
  bar.SetKey(kHome, nullptr, true, nullptr, menu ? &menu->ftCancel : nullptr);
}

// Panel counterpart of SetDefaultSoftKeys for the classic styles. Buttons left enabled here also
// let their keys through HandleKey.
void Screen::SetDefaultButtons() {
  if (SoftKeyMode) return;
  ShowButtonLabels(false);
  RefreshFixedPanelButtons();
  ButtonPanel& panel = GetStandardPanel();
  panel.SetButtonEnabled(14, 1, 0);
  panel.SetButtonEnabled(13, 1, 0);
  panel.SetButtonEnabled(11, 0, 0);
  panel.SetButtonEnabled(10, 0, 0);
  panel.SetButtonTextRef(12, &g_TextsButtons.Ok, 0);
  panel.SetButtonEnabled(12, 1, 0);
  panel.SetButtonTextRef(2, &g_TextsButtons.Cancel, 0);
  panel.SetButtonEnabled(2, 1, 0);
  for (int button : {0, 3, 4, 1}) panel.SetButtonEnabled(button, 0, 0);
}

// Binds the keys to the foremost list, the second before the first, from its options and row
// count. Moving, Find and marking need two rows; Enter, Right, the action and deleting need one.
// With a single row, Up and Down are off while Enter can work. Many callbacks are members of the
// list, so the keys must be installed again once it is gone.
void Screen::SetListSoftKeys(bool clearKeys7To9) {
  MySelectDlg* list = secondList_ != nullptr ? secondList_ : listWindow_;
  if (list == nullptr) return;
  const bool second = list == secondList_;
  const MySelectDlg::Options& o = list->options;
  const int rows = static_cast<int>(list->GetCellCount());
  SoftKeyBar& bar = GetSoftKeyBar();

  bar.SetKey(kF2, &g_TextsButtons.Properties, o.properties, nullptr,
             second ? &ftRecordProperties : &ftProjectProperties);
  // The action or Find sits on F3 here because F2 shows the properties; in the classic styles
  // ListKey has them on F2.
  if (o.action) {
    bar.SetKeyLabel(kF3, o.actionText, rows >= 1, nullptr, second ? &ftListAction : &ftExtra1);
  } else if (o.find) {
    bar.SetKey(kF3, &g_TextsButtons.Find, rows >= 2, nullptr, &ftFind);
  } else {
    bar.ClearKey(kF3);
  }
  if (o.deleteKey) {
    bool enabled = rows >= 1;
    // In the profile list only an entry with id 4 can be deleted, so the key depends on the
    // current row.
    if (second && list->GetDlgCtrlID() == kProfileList) enabled = enabled && list->GetCurItemId() == 4;
    bar.SetKeyLabel(kF4, o.deleteText, enabled, nullptr, second ? &ftDeleteEntry : &ftExtra2);
  } else if (list->IsCheckOnSelect()) {
    // The label tells the present state of the mark mode, not the one the key switches to.
    bar.SetKey(kF4, list->IsMarkMode() ? &g_TextsButtons.MultiOn : &g_TextsButtons.MultiOff, rows >= 2, nullptr,
               &list->ftMarkMode);
  } else {
    bar.ClearKey(kF4);
  }
  bar.SetKey(kF5, nullptr, false, nullptr, nullptr);
  bar.SetKey(kF6, &g_TextsButtons.PageUp, o.paging, nullptr, &list->ftScrollUp);
  bar.BindKeyCode(VK_PRIOR, o.paging, &list->ftScrollUp);
  bar.SetKey(kF7, &g_TextsButtons.PageDown, o.paging, nullptr, &list->ftScrollDown);
  bar.BindKeyCode(VK_NEXT, o.paging, &list->ftScrollDown);
  // Without a module menu the position is left as it was, not cleared.
  if (o.moduleMenu) bar.SetKeyLabel(kF8, o.moduleMenuText, true, nullptr, &ftModuleMenu);
  bar.SetKey(kUp, nullptr, rows >= 2, nullptr, &list->ftUp);
  bar.SetKey(kDown, nullptr, rows >= 2, nullptr, &list->ftDown);
  bar.SetKey(kLeft, nullptr, o.leftAllowed, nullptr, &list->ftLeft);
  bar.SetKey(kRight, nullptr, rows >= 1 && o.rightAllowed, nullptr, &list->ftRight);
  bar.SetKey(kEnter, nullptr, rows >= 1 && o.enterAllowed, nullptr, &list->ftEnter);
  // Checked rows keep Esc enabled even where the list does not allow it otherwise; Home follows
  // escAllowed alone.
  bar.SetKey(kEsc, nullptr, (list->IsCheckOnSelect() && list->HasChecked()) || o.escAllowed, nullptr, &list->ftEscape);
  bar.SetKey(kHome, nullptr, o.escAllowed, nullptr, &list->ftCancel);
  if (clearKeys7To9) {
    for (int key : {7, 8, 9}) bar.ClearKey(key);
  }
}

// Panel counterpart of SetListSoftKeys, with the same choice of list and the same row limits; it
// does nothing while the soft-key bar is in use.
void Screen::SetListButtons() {
  MySelectDlg* list = secondList_ != nullptr ? secondList_ : listWindow_;
  if (list == nullptr || SoftKeyMode) return;
  const MySelectDlg::Options& o = list->options;
  const int rows = static_cast<int>(list->GetCellCount());
  const bool c = rows >= 2;
  ShowButtonLabels(false);
  RefreshFixedPanelButtons();
  ButtonPanel& panel = GetStandardPanel();
  panel.SetButtonEnabled(14, c, 0);
  panel.SetButtonEnabled(13, c, 0);
  panel.SetButtonEnabled(11, o.leftAllowed, 0);
  // Button 10 shows the properties text or the right arrow, matching ArrowKey, where Right opens
  // the properties of such a list.
  if (o.properties) {
    panel.SetButtonWithText(10, nullptr, g_TextsButtons.Properties, rows >= 1, 0);
  } else {
    panel.SetButton(10, GetButtonPicture(ButtonPicture::kRight), nullptr, rows >= 1 && o.rightAllowed, 0);
  }
  panel.SetButtonWithText(12, GetButtonPicture(ButtonPicture::kStart), o.okText, rows >= 1 && o.enterAllowed, 0);
  // With rows checked the button reads Cancel and is enabled regardless of escAllowed; otherwise
  // the list's own text and permission apply.
  if (list->IsCheckOnSelect() && list->HasChecked()) {
    panel.SetButton(2, GetButtonPicture(ButtonPicture::kStop), &g_TextsButtons.Cancel, 1, 0);
  } else {
    panel.SetButtonWithText(2, GetButtonPicture(ButtonPicture::kStop), o.cancelText, o.escAllowed, 0);
  }
  if (o.paging) {
    panel.SetButton(0, nullptr, &g_TextsButtons.PageUp, c, 0);
    panel.SetButton(1, nullptr, &g_TextsButtons.PageDown, c, 0);
  } else {
    panel.SetButtonEnabled(0, 0, 0);
    panel.SetButtonEnabled(1, 0, 0);
  }
  // Buttons 3 and 4 keep the precedence of ListKey: action before Find, deleting before the mark
  // mode.
  if (o.action) {
    panel.SetButtonWithText(3, nullptr, o.actionText, rows >= 1, 0);
  } else if (o.find) {
    panel.SetButton(3, nullptr, &g_TextsButtons.Find, c, 0);
  } else {
    panel.SetButtonEnabled(3, 0, 0);
  }
  if (o.deleteKey) {
    bool enabled = rows >= 1;
    if (list == secondList_ && list->GetDlgCtrlID() == kProfileList) enabled = enabled && list->GetCurItemId() == 4;
    panel.SetButtonWithText(4, nullptr, o.deleteText, enabled, 0);
  } else if (list->IsCheckOnSelect()) {
    panel.SetButton(4, nullptr, list->IsMarkMode() ? &g_TextsButtons.MultiOn : &g_TextsButtons.MultiOff, c, 0);
  } else {
    panel.SetButtonEnabled(4, 0, 0);
  }
}

// Asks for an entry of the list and selects it by its text. A null or empty list opens no dialog.
void Screen::FindInList(MySelectDlg* list) {
  if (list == nullptr || list->GetCellCount() == 0) return;
  DlgFindFromSelect find(list);
  if (find.DoModal() == 1) list->SelectByText(find.GetResultText());
  // Runs after a cancelled search too.
  RefreshViews();
}

// May pass null when no list is open, which FindInList accepts.
void Screen::FindInCurrentList() { FindInList(secondList_ != nullptr ? secondList_ : listWindow_); }
