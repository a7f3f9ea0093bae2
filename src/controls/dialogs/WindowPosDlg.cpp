/*
 * Lets the user adjust the main window's rectangle from the keyboard. rect_ is the working copy:
 * it is taken from the main window when the dialog opens, changed by key messages and handed to
 * the layout by Apply after each change. SetKeys labels the keys and stores the codes that
 * PreTranslateMessage compares, so it has to run before the first key arrives. The painted text
 * sets the working values beside the factory ones.
 */
#include "controls/dialogs/WindowPosDlg.h"

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "controls/draw/WindowHelpers.h"
#include "core/values/RectHelpers.h"
#include "platform/ui/WndDc.h"
#include "settings/texts/TextsMenus.h"

namespace {

// Soft keys of the navigation keys.
constexpr int kEscKey = 10;
constexpr int kUpKey = 11;
constexpr int kLeftKey = 12;
constexpr int kRightKey = 13;
constexpr int kDownKey = 14;
constexpr int kEnterKey = 15;

bool IsKeyUp(const MSG& msg) { return msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP; }

}  // namespace

void WindowPosDlg::SetKeys() {
  // The two key sets use different codes for shift and factory, so each branch sets its labels
  // together with shiftKey_ and factoryKey_; changing one alone would label the wrong key.
  if (SoftKeyMode) {
    SoftKeyBar& bar = GetSoftKeyBar();
    for (int key : {kEnterKey, kEscKey, kLeftKey, kRightKey, kUpKey, kDownKey}) {
      bar.SetKey(key, nullptr, true, nullptr, nullptr);
    }
    bar.SetKeyLabel(0, g_TextsButtons.Shift, true, nullptr, nullptr);
    bar.SetKeyLabel(5, g_TextsProfiles.Factory, true, nullptr, nullptr);
    shiftKey_ = VK_F2;
    factoryKey_ = VK_F7;
    return;
  }
  ButtonPanel& panel = GetKeyboardPanel();
  panel.Reset(1);
  panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Ok, 1, 0);
  panel.SetButton(2, GetButtonPicture(ButtonPicture::kStop), &g_TextsButtons.Close, 1, 0);
  panel.SetButton(14, GetButtonPicture(ButtonPicture::kUp), nullptr, 1, 0);
  panel.SetButton(13, GetButtonPicture(ButtonPicture::kDown), nullptr, 1, 0);
  panel.SetButton(11, GetButtonPicture(ButtonPicture::kLeft), nullptr, 1, 0);
  panel.SetButton(10, GetButtonPicture(ButtonPicture::kRight), nullptr, 1, 0);
  panel.SetButton(0, nullptr, &g_TextsButtons.Shift, 1, 0);
  panel.SetButtonWithText(4, nullptr, g_TextsProfiles.Factory, 1, 0);
  shiftKey_ = VK_F10;
  factoryKey_ = VK_F3;
}

bool WindowPosDlg::OnInitDialog() {
  MyDialog::OnInitDialog();
  SetKeys();
  rect_ = GetWindowRectOf(AfxGetMainWnd());
  PlaceDialog();
  return true;
}

void WindowPosDlg::PlaceDialog() {
  const int pageHeight = GuiMetrics.pageHeight;
  const CRect client = GetClientRectOf(AfxGetMainWnd());
  // A page height of 400 gives a dialog 200 high that starts 100 below the page top.
  SetWindowPos(nullptr, 0, pageHeight / 4 + GetPageAreaTop(), client.Width(), pageHeight / 2, SWP_NOZORDER);
}

void WindowPosDlg::Apply() {
  MainLayout& layout = GetMainLayout();
  layout.SetWindowRect(rect_.left, rect_.top, rect_.right, rect_.bottom);
  layout.Apply();
  // Comes after the layout's Apply because it reads the main window's client width, which the new
  // rectangle can change.
  PlaceDialog();
  Invalidate(FALSE);
}

bool WindowPosDlg::MoveEdge(UINT key) {
  // References into rect_, so a step changes the member itself. The opposite corner stays put:
  // with left 100 and right 500, the left key gives 99 to 500 with shift off and 100 to 499 with
  // shift on.
  LONG& x = shift_ ? rect_.right : rect_.left;
  LONG& y = shift_ ? rect_.bottom : rect_.top;
  switch (key) {
    case VK_LEFT: --x; return true;
    case VK_RIGHT: ++x; return true;
    case VK_UP: --y; return true;
    case VK_DOWN: ++y; return true;
    default: return false;
  }
}

BOOL WindowPosDlg::PreTranslateMessage(MSG* msg) {
  if (!IsKeyDown(*msg) && !IsKeyUp(*msg)) return MyDialog::PreTranslateMessage(msg);
  const UINT key = static_cast<UINT>(msg->wParam);
  // Tested before any key is swallowed: FALSE lets the message go on to normal dispatch, while the
  // TRUE returns below stop it here, even for keys without a function.
  if (IsKeypadKey(key)) return FALSE;
  if (IsKeyUp(*msg)) {
    if (key == VK_RETURN) EndIfModal(kOk);
    if (key == VK_ESCAPE) EndIfModal(kCancel);
    return TRUE;
  }
  if (key == shiftKey_) {
    shift_ = !shift_;
    Invalidate(FALSE);
  } else if (key == factoryKey_) {
    rect_ = GetMainLayout().GetKeyBarRect();
    Apply();
  } else if (MoveEdge(key)) {
    Apply();
  }
  return TRUE;
}

CString WindowPosDlg::GetText() const {
  const CRect factory = GetMainLayout().GetKeyBarRect();
  CString text;
  text.Format(L"x = %d (%d)\ny = %d (%d)\nw = %d (%d)\nh = %d (%d)\nshift = %d", rect_.left, factory.left, rect_.top,
              factory.top, rect_.right - rect_.left, factory.Width(), rect_.bottom - rect_.top, factory.Height(),
              shift_ ? 1 : 0);
  return text;
}

void WindowPosDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (background_ != nullptr) dc.FillRect(&client, background_);
  DrawBorder(dc, client);
  const int previousMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF previousColour = dc.SetTextColor(RGB(0, 0, 0));
  CFont* previousFont = dc.SelectObject(&GetTheme().Font(5));
  const CString text = GetText();
  // The font has to be selected by now, since the box is sized from the text as measured in this
  // DC.
  CRect box = CenterRectAt(client.CenterPoint(), GetTextSizeInDC(&dc, text));
  dc.DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
  dc.SelectObject(previousFont);
  dc.SetTextColor(previousColour);
  dc.SetBkMode(previousMode);
}
