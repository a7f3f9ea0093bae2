/*
 * Builds and runs the shared progress box: opening it sets the cancel keys, lays out title and
 * bar, and resets the percentage shown. Key messages are filtered before dispatch, and Esc or Home
 * opens a nested modal question whose Yes reaches the derived class through OnCancelConfirmed.
 */
#include "controls/progress/JobProgressDlg.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "settings/texts/TextsMenus.h"

namespace {

constexpr int kPadding = 8;
// Title, bar and the gaps around them.
constexpr int kExtraHeight = 29;
constexpr int kCancelButton = 2;

}  // namespace

JobProgressDlg::~JobProgressDlg() {
  question_.DestroyWindow();
  bar_.DestroyWindow();
  titleLabel_.DestroyWindow();
  DestroyWindow();
}

bool JobProgressDlg::OnInitDialog() {
  MyDialog::OnInitDialog();
  SetKeys();
  Layout();
  // 101 lies outside 0 to 100, so even a first report of 0 differs from it and is drawn.
  shownPercent_ = kNothingShown;
  return true;
}

void JobProgressDlg::SetKeys() {
  if (SoftKeyMode) {
    SoftKeyBar& bar = GetSoftKeyBar();
    for (int key : {10, 18}) bar.SetKey(key, nullptr, true, nullptr, nullptr);
    return;
  }
  ButtonPanel& panel = GetKeyboardPanel();
  panel.Reset(1);
  panel.SetButton(kCancelButton, GetButtonPicture(ButtonPicture::kStop), &g_TextsButtons.Cancel, 1, 0);
}

// The box takes the wider of the wrapped title and a quarter of the usable width, plus padding,
// but no more than the page. On an 800 pixel page the title may take 760 and the bar 190; a 300
// pixel title gives a box 316 wide.
void JobProgressDlg::Layout() {
  Theme& theme = GetTheme();
  CFont* font = &theme.Font(1);
  const CRect page(PageArea);
  const int maxWidth = std::max(1, static_cast<int>(page.Width()) - kTitleMargin);
  CString title = title_;
  const CSize titleSize = WrapTextToWidthInFont(font, title, maxWidth, true);
  const int barHeight = 3 * GetFontHeight(font) / 4;
  const int barWidth = maxWidth / 4;
  const int width = std::min(std::max(barWidth, static_cast<int>(titleSize.cx)) + 2 * kPadding,
                             static_cast<int>(page.Width()));
  const int height = titleSize.cy + barHeight + kExtraHeight;
  SetWindowPos(nullptr, page.left + page.Width() / 2 - width / 2, page.top + page.Height() / 2 - height / 2, width,
               height, SWP_NOZORDER);
  titleLabel_.CreateAt(title, this, font, theme.InterfaceColourOf(Theme::kDialogFrameColour),
                       &theme.interfaceBrushes[Theme::kDialogBackgroundBrush], kPadding, kPadding,
                       width - 2 * kPadding, titleSize.cy, SS_LEFT, true);
  bar_.Create(this, width / 2 - barWidth / 2, height - barHeight - kPadding, width / 2 + barWidth / 2,
              height - kPadding, &theme.interfaceBrushes[Theme::kProgressBrush]);
}

void JobProgressDlg::ShowPercent(int percent) {
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  CString text;
  text.Format(L"%d%%", percent);
  bar_.SetPos(percent, text);
}

int JobProgressDlg::BoxTop() { return GetPlacementBottom(this); }

void JobProgressDlg::CloseCancelQuestion() {
  // Ending it as No makes the DoModal waiting in AskCancel return without confirming a cancel.
  if (question_.IsModal()) question_.EndIfModal(CMsgDlg::kNo);
}

void JobProgressDlg::AskCancel() {
  CString text;
  text.Format(L"%s?", g_TextsButtons.Cancel);
  question_.SetTexts(L"", CMsgDlg::kYes | CMsgDlg::kNo, BoxTop(), text);
  if (MyDialog::DoModal(question_) == CMsgDlg::kYes) OnCancelConfirmed();
}

// Keypad keys and messages other than key-down take the normal route. Returning TRUE stops the
// rest here, so they never reach a control.
BOOL JobProgressDlg::PreTranslateMessage(MSG* msg) {
  if (!IsKeyDown(*msg)) return CWnd::PreTranslateMessage(msg);
  const UINT code = static_cast<UINT>(msg->wParam);
  if (IsKeypadKey(code)) return CWnd::PreTranslateMessage(msg);
  if (code == VK_ESCAPE || code == VK_HOME) AskCancel();
  return TRUE;
}
