/*
 * Shows a grid of entries over the page area and ends its modal loop with 1 or 2. Soft keys,
 * keyboard and grid notices all lead to the same three virtual functions, Choose, Cancel and
 * CancelAndRestoreKeys. The subclass's FillMenu is called while the window is being created,
 * before the grid has a window of its own.
 */
#include "controls/lists/MenuDialog.h"

#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "platform/ui/Messages.h"
#include "settings/texts/TextsMenus.h"

namespace {
enum SoftKey { kEsc = 10, kUp = 11, kLeft = 12, kRight = 13, kDown = 14, kEnter = 15, kHome = 18 };
constexpr int kCancelButton = 2;
}  // namespace

MenuDialog::MenuDialog()
    : ftCancel_(this, &MenuDialog::CallCancel, false),
      ftCancelAndRestoreKeys_(this, &MenuDialog::CallCancelAndRestoreKeys, false),
      ftChoose_(this, &MenuDialog::CallChoose, false) {}

MenuDialog::~MenuDialog() {
  box_.DestroyWindow();
  DestroyWindow();
}

bool MenuDialog::OnInitDialog() {
  MyDialog::OnInitDialog();
  return true;
}

int MenuDialog::OnCreate(LPCREATESTRUCT create) {
  // Returning -1 makes the creation of the window fail.
  if (MyDialog::OnCreate(create) == -1) return -1;
  const CRect page(PageArea);
  const int top = GetPageAreaTop();
  MoveWindow(page.left, top, page.Width(), page.bottom - top, FALSE);
  // Set before the grid is filled and created, so that its first notices already find a handler.
  SetMessageHandler(MyCellBox::kDefaultNoticeMessage, [this](WPARAM kind, LPARAM) -> LRESULT {
    if (kind == MyCellBox::kNoticeEnter) {
      Choose();
    } else if (kind == MyCellBox::kNoticeChanged) {
      SetKeys();
    }
    return 0;
  });
  // Four columns would fill the page: 800 pixels of width give 200 for each column.
  box_.SetDefaultColumnWidth(page.Width() / 4);
  FillMenu();
  CRect client;
  GetClientRect(&client);
  if (!box_.Create(nullptr, L"menu", WS_CHILD | WS_VISIBLE, client, this, 0)) return -1;
  // Cell 0 is the heading in the menus that have one.
  box_.SelectCell(1, false);
  SetKeys();
  return 0;
}

void MenuDialog::OnSize(UINT type, int cx, int cy) {
  MyDialog::OnSize(type, cx, cy);
  // The MoveWindow in OnCreate can bring a size message before the grid has its window, hence the
  // test.
  if (box_.GetSafeHwnd()) box_.MoveWindow(0, 0, cx, cy);
}

void MenuDialog::SetKeys() {
  if (SoftKeyMode) {
    SoftKeyBar& bar = GetSoftKeyBar();
    bar.SetKey(kEsc, nullptr, true, nullptr, &ftCancel_);
    bar.SetKey(kEnter, nullptr, true, nullptr, &ftChoose_);
    bar.SetKey(kHome, nullptr, true, nullptr, &ftCancelAndRestoreKeys_);
    // Each arrow is enabled only if the grid can move that way from the current cell, so these
    // keys go stale with every move; the grid's changed notice calls SetKeys again.
    bar.SetKey(kUp, nullptr, box_.CanMoveUp(), nullptr, &box_.ftUp);
    bar.SetKey(kDown, nullptr, box_.CanMoveDown(), nullptr, &box_.ftDown);
    bar.SetKey(kLeft, nullptr, box_.CanMoveLeft(), nullptr, &box_.ftLeft);
    bar.SetKey(kRight, nullptr, box_.CanMoveRight(), nullptr, &box_.ftRight);
    return;
  }
  ButtonPanel& panel = GetStandardPanel();
  panel.ResetStandard(0, 0, 0, 0);
  panel.SetButton(kCancelButton, GetButtonPicture(ButtonPicture::kStop), &g_TextsButtons.Cancel, 1, 0);
}

BOOL MenuDialog::PreTranslateMessage(MSG* msg) {
  // With the function buttons the keyboard's arrows still move over the entries.
  if (!SoftKeyMode && IsKeyDown(*msg)) {
    switch (msg->wParam) {
      case VK_UP: box_.OnKeyUp(); return TRUE;
      case VK_DOWN: box_.OnKeyDown(); return TRUE;
      case VK_LEFT: box_.OnKeyLeft(); return TRUE;
      case VK_RIGHT: box_.OnKeyRight(); return TRUE;
      case VK_RETURN: Choose(); return TRUE;
      default: break;
    }
  }
  return MyDialog::PreTranslateMessage(msg);
}

void MenuDialog::Cancel() { EndIfModal(kCancel); }

// The result is the same 2 as for Cancel; only the posted request to restore the keys tells Home
// from Esc.
void MenuDialog::CancelAndRestoreKeys() {
  EndIfModal(kCancel);
  PostRestoreKeys();
}

void MenuDialog::Choose() { EndIfModal(kOk); }
