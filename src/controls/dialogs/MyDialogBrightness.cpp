/*
 * Lets the user step the display brightness and shows the level that is read back. OnInitDialog
 * sizes the box from its two texts, centres it in the page area, creates the labels and shows the
 * level just read. While the modal loop runs, PreTranslateMessage turns Up and Down into calls on
 * the shared power management object, and ShowLevel prints what those calls hand back, so the
 * dialog keeps no level of its own.
 */
#include "controls/dialogs/MyDialogBrightness.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeText.h"
#include "controls/dialogs/SystemPowerManagement.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"

// The labels are members and are gone before the MyDialog destructor runs, so all windows come
// down here while their objects still exist.
MyDialogBrightness::~MyDialogBrightness() {
  caption_.DestroyWindow();
  value_.DestroyWindow();
  DestroyWindow();
}

void MyDialogBrightness::SetKeys() {
  if (SoftKeyMode) {
    SoftKeyBar& bar = GetSoftKeyBar();
    for (int key : {10, 18, 15, 11, 14}) bar.SetKey(key, nullptr, true, nullptr, nullptr);
    return;
  }
  ButtonPanel& panel = GetKeyboardPanel();
  panel.Reset(1);
  panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Ok, 1, 0);
  panel.SetButton(14, GetButtonPicture(ButtonPicture::kUp), nullptr, 1, 0);
  panel.SetButton(13, GetButtonPicture(ButtonPicture::kDown), nullptr, 1, 0);
}

void MyDialogBrightness::ShowLevel(DWORD level) {
  CString text;
  text.Format(L"%d%%", level);
  value_.SetText(text);
}

bool MyDialogBrightness::OnInitDialog() {
  MyDialog::OnInitDialog();
  SetKeys();
  Theme& theme = GetTheme();
  CFont* captionFont = &theme.Font(1);
  CFont* valueFont = &theme.Font(3);
  const CRect page(PageArea);
  const int w = std::max(0, static_cast<int>(page.Width()));
  CString caption = g_TextsMessages.SetBrightness;
  const CSize captionSize = WrapTextToWidthInFont(captionFont, caption, std::max(1, w - 40), true);
  CString widest(L"100%");
  const CSize valueSize = WrapTextToWidthInFont(valueFont, widest, std::max(1, w - 40), true);
  // With a caption of 120 by 20 and a value of 60 by 30 the width is max(125, 63) + 16 = 141, at
  // most the page's. The height is 72: 8 above the caption, 3 between the labels, 11 below the
  // value.
  const int width = std::min(std::max(captionSize.cx + 5, valueSize.cx + 3) + 16, w);
  const int height = valueSize.cy > 0 ? captionSize.cy + valueSize.cy + 22 : captionSize.cy + 19;
  const int left = page.left + w / 2 - width / 2;
  const int top = page.top + page.Height() / 2 - height / 2;
  SetWindowPos(nullptr, left, top, width, height, SWP_NOZORDER);
  caption_.CreateAt(caption, this, captionFont, textColour_, background_, 8, 8, width - 16, captionSize.cy, SS_LEFT,
                    true);
  value_.CreateAt(L"", this, valueFont, textColour_, background_, 8, captionSize.cy + 11, width - 16, valueSize.cy,
                  SS_CENTER, true);
  DWORD level = 100;
  GetPowerManagement().ReadBrightness(&level);
  ShowLevel(level);
  return true;
}

// Replaces the key handling of MyDialog: Enter ends with 0 as Esc does, without AcceptsOk or OnOk.
// Other key presses stop here, except the keypad keys, which go on to CWnd.
BOOL MyDialogBrightness::PreTranslateMessage(MSG* msg) {
  if (!IsKeyDown(*msg)) return CWnd::PreTranslateMessage(msg);
  const UINT code = static_cast<UINT>(msg->wParam);
  if (IsKeypadKey(code)) return CWnd::PreTranslateMessage(msg);
  DWORD level = 100;
  switch (code) {
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_HOME:
      EndIfModal(0);
      break;
    case VK_UP:
      GetPowerManagement().BrightnessUp(&level);
      ShowLevel(level);
      break;
    case VK_DOWN:
      GetPowerManagement().BrightnessDown(&level);
      ShowLevel(level);
      break;
    default:
      break;
  }
  return TRUE;
}
