/*
 * Runs a modal choice from a list that a derived class fills. OnInitDialog creates title and list
 * at a provisional size, fills and selects, and then Place fits the dialog to what the list
 * became. Keys and list notices meet in Take, which calls OnOk to store the choice and then ends
 * the dialog. DlgSelectText is the variant over an array of strings, with selectedIndex carrying
 * the row in and out.
 */
#include "controls/lists/DlgSelect.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/DialogKeys.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "platform/ui/Messages.h"

namespace {
constexpr int kF2 = 1;
constexpr int kF4 = 3;
constexpr int kF5 = 4;
}  // namespace

DlgSelect::DlgSelect(const CString& title) : title_(title) {}

DlgSelect::~DlgSelect() {
  delete busy_;
  list_.DestroyWindow();
  titleLabel_.DestroyWindow();
  DestroyWindow();
}

// Takes ownership: the notice is deleted when it is replaced, after the list is filled or with the
// dialog.
void DlgSelect::SetBusyNotice(BusyNotifier* busy) {
  delete busy_;
  busy_ = busy;
}

bool DlgSelect::OnInitDialog() {
  BeginFill();
  MyDialog::OnInitDialog();
  Theme& theme = GetTheme();
  framePen_ = &theme.interfacePens[Theme::kAccentFramePen];

  const CRect page(PageArea);
  const int f = GetFontHeight(&theme.Font(kF4));
  const int top0 = page.top + 3 * f;
  const int width = page.Width() * 3 / 4;
  // The lower form reaches down to a quarter of the font height above the page bottom. With a page
  // from 0 to 600 and a font height of 20 it starts at 60 and is 535 high, ending at 595.
  const int height = tall ? (page.bottom - GetPageHeaderBottom()) * 3 / 4 : page.bottom - f / 4 - page.top - 3 * f;
  MoveWindow(page.left + page.Width() / 2 - width / 2, top0, width, height, FALSE);

  CString title = title_;
  const CSize titleSize = WrapTextToWidthInFont(&theme.Font(kF2), title, std::max(1, width - 16), true);
  titleLabel_.CreateAt(title, this, &theme.Font(kF2), textColour_, background_, 8, 8, titleSize.cx, titleSize.cy,
                       SS_LEFT, true);

  // Eight pixels of margin above the title and three between title and list.
  const int listTop = titleSize.cy + 11;
  list_.CreateIn(8, width - 8, listTop, height - 8, 8, width - 8, listTop, height - 8, this, this, kListId, 0);
  list_.SetFonts(&theme.Font(kF4), &theme.Font(kF5));
  FillList();
  list_.UpdateScroll(true);
  list_.ShowWindow(SW_SHOW);
  // Read only after FillList, so an override may still change selectedIndex while it fills.
  list_.SelectCell(static_cast<UINT>(selectedIndex), true);

  if (busy_) {
    busy_->CloseAndFlush();
    delete busy_;
    busy_ = nullptr;
  }
  Place(top0, width, height);
  SetKeys();
  return true;
}

// A tall dialog keeps the given size. Otherwise the size is read back from the child windows, so
// they must exist and be filled before this runs.
void DlgSelect::Place(int top0, int width, int height) {
  const CRect page(PageArea);
  if (!tall) {
    CRect listRect;
    list_.GetWindowRect(&listRect);
    ScreenToClient(&listRect);
    CRect titleRect;
    titleLabel_.GetWindowRect(&titleRect);
    ScreenToClient(&titleRect);
    width = std::max(listRect.right, titleRect.right) + 8;
    height = listRect.bottom + 8;
    // Centres the dialog between its first top and the page bottom: top 60, bottom 600 and height
    // 200 give 330 - 100 = 230.
    top0 = (page.bottom + top0) / 2 - height / 2;
  }
  SetWindowPos(nullptr, page.left + page.Width() / 2 - width / 2, top0, width, height, SWP_NOZORDER);
}

void DlgSelect::SetKeys() {
  if (SoftKeyMode) {
    SoftKeyBar& bar = GetSoftKeyBar();
    for (int key : {15, 10, 18, 11, 14}) bar.SetKey(key, nullptr, true, nullptr, nullptr);
    return;
  }
  GetStandardPanel().ResetStandard(0, 0, 1, 1);
}

// Without a current row this counts as cancelling. OnOk has to run before the dialog ends, because
// the override reads the row from the list and the caller looks at selectedIndex afterwards.
void DlgSelect::Take() {
  if (!list_.HasCurrent()) {
    EndIfModal(kCancel);
    return;
  }
  OnOk();
  EndIfModal(kOk);
}

BOOL DlgSelect::PreTranslateMessage(MSG* msg) {
  // Keys not handled in this block fall through to the base class at the end.
  if (IsKeyDown(*msg)) {
    const UINT code = static_cast<UINT>(msg->wParam);
    if (IsKeypadKey(code)) return CWnd::PreTranslateMessage(msg);
    if (DialogKeys::SoftKeyMode() && DialogKeys::IsDisabledOnBar(code)) return TRUE;
    switch (code) {
      case VK_UP:
        list_.OnKeyUp();
        return TRUE;
      case VK_DOWN:
        list_.OnKeyDown();
        return TRUE;
      case VK_RETURN:
        Take();
        return TRUE;
      default:
        break;
    }
  }
  if (msg->message == MySelectDlg::kAltNoticeMessage && msg->hwnd == GetSafeHwnd()) {
    // A move to the right in the list takes the row just as Enter does; other notices are
    // swallowed without effect.
    if (msg->wParam == MyCellBox::kNoticeEnter || msg->wParam == MyCellBox::kNoticeRight) Take();
    return TRUE;
  }
  return MyDialog::PreTranslateMessage(msg);
}

// The strings are not copied, so the array must stay alive until the dialog has filled its list. A
// null array or a negative count gives an empty list.
DlgSelectText::DlgSelectText(const CString& title, const CString* texts, int count, int selected)
    : DlgSelect(title), texts_(texts), count_(texts ? std::max(0, count) : 0) {
  selectedIndex = selected;
}

void DlgSelectText::FillList() {
  for (int i = 0; i < count_; ++i) list_.AddCommandItem(texts_[i], 0);
  list_.SelectCell(static_cast<UINT>(selectedIndex), true);
}

// Runs only when a row is taken, so after cancelling selectedIndex still holds the row given at
// the start.
void DlgSelectText::OnOk() { selectedIndex = static_cast<int>(list_.GetCurIndex()); }
