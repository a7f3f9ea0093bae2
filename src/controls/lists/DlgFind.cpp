/*
 * Runs a search dialog whose rows come from a derived class. OnInitDialog calls the hooks in a
 * fixed order: BeginSearch before the window is set up, FillResults before the list window is
 * created, and SelectCurrent after it. From then on edits in the search field reach
 * SearchTextChanged through OnCommand, which keeps found_ and the hint in step.
 * PreTranslateMessage sorts keys and list notices, and a taken row is left in resultText_ for the
 * caller.
 */
#include "controls/lists/DlgFind.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/DialogKeys.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/osk/MyOsk2.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Messages.h"
#include "settings/texts/TextsMenus.h"

namespace {
constexpr int kF2 = 1;
constexpr int kF4 = 3;
constexpr int kF5 = 4;
constexpr int kF10 = 9;
constexpr int kMargin = 8;
// The function button panel's page of cursor keys, where Up and Down move in the list.
constexpr int kCursorPage = 1;
}  // namespace

DlgFind::DlgFind() : title_(g_TextsButtons.Find) {}

// The child windows go before the dialog's own window. A busy notice is still held here only when
// the initialisation did not reach the point that releases it.
DlgFind::~DlgFind() {
  HideOnScreenKeyboard();
  delete busy_;
  results_.DestroyWindow();
  searchField_.DestroyWindow();
  hintLabel_.DestroyWindow();
  titleLabel_.DestroyWindow();
  DestroyWindow();
}

bool DlgFind::IsHintShown() const { return hintLabel_.m_hWnd && hintLabel_.IsWindowVisible(); }

bool DlgFind::OnInitDialog() {
  // Runs ahead of all other setup so that a derived class can put up a busy notice before the slow
  // filling starts.
  BeginSearch();
  MyDialog::OnInitDialog();
  Theme& theme = GetTheme();
  framePen_ = &theme.interfacePens[Theme::kAccentFramePen];

  const CRect page(PageArea);
  const int contentTop = GetPageHeaderBottom();
  const int width = page.Width() * 3 / 4;
  const int height = std::max(0, (page.bottom - contentTop) / 2);
  // The dialog is centred over three quarters of the page width: a page 1000 wide gives a width of
  // 750, starting 125 from the page's left.
  SetWindowPos(nullptr, page.left + page.Width() / 2 - width / 2, contentTop, width, height, SWP_NOZORDER);
  const int inner = std::max(1, width - 2 * kMargin);

  const COLORREF textColour = theme.InterfaceColourOf(Theme::kTextColour);
  CBrush* background = &theme.interfaceBrushes[Theme::kDialogBackgroundBrush];
  CBrush* paper = &theme.interfaceBrushes[Theme::kPaperBrush];
  CString title = title_;
  const CSize titleSize = WrapTextToWidthInFont(&theme.Font(kF2), title, inner, true);
  titleLabel_.CreateAt(title, this, &theme.Font(kF2), textColour, background, kMargin, kMargin, titleSize.cx,
                       titleSize.cy, SS_LEFT, true);
  // The hint takes the rest of the title row. With a width of 750 and a title 200 wide it starts
  // at 209 and is 533 wide, ending at 742, one margin short of the edge.
  const int hintLeft = static_cast<int>(titleSize.cx) + kMargin + 1;
  hintLabel_.CreateAt(g_TextsDlgFind.ItemNotExists, this, &theme.Font(kF10), RGB(255, 0, 0), background, hintLeft,
                      kMargin, std::max(0, inner - hintLeft + kMargin), titleSize.cy, SS_RIGHT, false);

  const int fieldHeight = GetFontHeight(&theme.Font(kF4));
  searchField_.SetClickThrough(true);
  searchField_.Create(this, &theme.Font(kF4), textColour, paper, paper, 0, -1, kMargin,
                      static_cast<int>(titleSize.cy) + kMargin, inner, fieldHeight, false, true);
  // OnCommand recognises the field by this id; without it typing would not start a search.
  searchField_.SetDlgCtrlID(kSearchFieldId);

  results_.SetFonts(&theme.Font(kF4), &theme.Font(kF5));
  // The list has no window yet at this point, so an override may add rows but must not rely on the
  // window.
  FillResults();
  const int listTop = static_cast<int>(titleSize.cy) + fieldHeight + 2 * kMargin;
  const int listBottom = std::max(listTop, height - kMargin);
  results_.CreateIn(kMargin, inner + kMargin, listTop, listBottom, kMargin, inner + kMargin, listTop, listBottom, this,
                    this, kListId, 0);
  results_.ShowWindow(SW_SHOW);

  // The result of the preselection is not stored in found_, so the dialog opens without the hint
  // even when the caller's entry is not in the list.
  found_ = true;
  SelectCurrent();
  ShowHint();
  searchField_.SetTextIfChanged(L"");

  if (busy_) {
    busy_->CloseAndFlush();
    delete busy_;
    busy_ = nullptr;
  }
  searchField_.SetFocus();
  SetKeys();
  ShowOnScreenKeyboard(false, true);
  return false;  // the search field has the focus
}

void DlgFind::OnGotFocus() {
  if (searchField_.m_hWnd) searchField_.SetFocus();
}

void DlgFind::SetKeys() {
  if (DialogKeys::SoftKeyMode()) {
    SoftKeyBar& bar = GetSoftKeyBar();
    bar.Rebuild(CString(), false, true, false, false);
    for (int key : {15, 10, 11, 14, 12, 13}) bar.SetKey(key, nullptr, true, nullptr, nullptr);
    return;
  }
  GetActivePanel().LoadTextEntryPage(0, CString(), true, false);
}

void DlgFind::ShowHint() { hintLabel_.ShowWindow(found_ ? SW_HIDE : SW_SHOW); }

BOOL DlgFind::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kSearchFieldId && HIWORD(wParam) == EN_UPDATE) {
    SearchTextChanged();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

void DlgFind::SearchTextChanged() {
  CString text;
  searchField_.GetWindowText(text);
  // An empty text counts as found and skips the search, which leaves the current row where it is.
  found_ = text.IsEmpty() || results_.FindText(text);
  ShowHint();
}

bool DlgFind::TakeOnEnter() {
  if (!found_) {
    ShowHint();
    ShowMessage(g_TextsDlgFind.ItemNotExists, CString());
    return false;
  }
  resultText_ = results_.GetCurItemText();
  return true;
}

// The order of the tests matters. List notices come first, then keypad keys bypass the dialog's
// handling, and keys disabled on the active bar or panel are swallowed before any of them can act.
BOOL DlgFind::PreTranslateMessage(MSG* msg) {
  if (msg->message == MyCellBox::kDefaultNoticeMessage && msg->hwnd == GetSafeHwnd()) {
    // A notice from the list takes the current row without looking at found_, because the row was
    // chosen directly and not by the typed text.
    if (msg->wParam == MyCellBox::kNoticeEnter) {
      resultText_ = results_.GetCurItemText();
      EndIfModal(kOk);
    }
    return TRUE;
  }
  if (!IsKeyDown(*msg)) return MyDialog::PreTranslateMessage(msg);
  const UINT code = static_cast<UINT>(msg->wParam);
  if (IsKeypadKey(code)) return CWnd::PreTranslateMessage(msg);
  const bool softKeys = DialogKeys::SoftKeyMode();
  if (softKeys ? DialogKeys::IsDisabledOnBar(code) : !IsSoftKeyEnabledForKey(GetActivePanel(), code)) return TRUE;
  // The text is taken before the base class sees Enter, so it is ready when the dialog ends. With
  // no match the key stops here and the dialog stays open.
  if (code == VK_RETURN) return TakeOnEnter() ? MyDialog::PreTranslateMessage(msg) : TRUE;
  // Without soft keys, Up and Down move the list only on the panel's cursor page; on other pages
  // they go to the base class.
  if (!softKeys && GetActivePanelPage() != kCursorPage) return MyDialog::PreTranslateMessage(msg);
  if (code == VK_UP || code == VK_DOWN) {
    // The typed text no longer describes the row once the user moves by hand, so it is cleared
    // first.
    searchField_.SetTextIfChanged(L"");
    if (code == VK_UP) {
      results_.OnKeyUp();
    } else {
      results_.OnKeyDown();
    }
    return TRUE;
  }
  return MyDialog::PreTranslateMessage(msg);
}

// Rows are copied in the source's order; without a source the list stays empty.
void DlgFindFromSelect::FillResults() {
  if (!source_) return;
  for (UINT i = 0; i < source_->GetCellCount(); ++i) {
    CString text;
    source_->GetRowText(i, text);
    results_.AddCommandItem(text, 0);
  }
}

void DlgFindFromSelect::SelectCurrent() {
  if (source_) results_.FindText(source_->GetCurText());
}
