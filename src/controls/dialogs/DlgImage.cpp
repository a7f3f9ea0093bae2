/*
 * Shows a title above a bitmap that the caller has filled beforehand. Layout divides the window
 * rectangle between the two and hands out the buffer's DC; OnInitDialog later gives the window
 * that same rectangle, and OnPaint copies the buffer to the place Layout chose. SetRect and
 * SetTitle must therefore come before Layout, as neither lays anything out again.
 */
#include "controls/dialogs/DlgImage.h"

#include "controls/Theme.h"
#include "controls/ThemeText.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "platform/ui/WndDc.h"
#include "settings/texts/TextsMenus.h"

DlgImage::DlgImage() : titleFont_(&GetTheme().Font(1)) {}

DlgImage::~DlgImage() { DestroyWindow(); }

void DlgImage::SetRect(int left, int top, int right, int bottom) { windowRect_ = CRect(left, top, right, bottom); }

HDC DlgImage::Layout() {
  const int w = windowRect_.Width();
  const int h = windowRect_.Height();
  CString title = title_;
  const int e = w > 10 ? WrapTextToWidthInFont(titleFont_, title, w - 10, false).cy : 0;
  titleRect_ = CRect(5, 5, w - 5, e + 5);
  pictureRect_ = CRect(5, e + 10, w - 5, h - 5);
  const int bufferWidth = w - 10;
  // Matches pictureRect_, which runs from e + 10 to h - 5. A window of 400 by 300 with a title 20
  // high gives a buffer of 390 by 265 at (5, 30).
  const int bufferHeight = h - e - 15;
  // A window too small for the title gets no picture rather than a buffer of negative size.
  if (bufferWidth <= 0 || bufferHeight <= 0) {
    picture_.Release();
    return nullptr;
  }
  if (!picture_.Create(bufferWidth, bufferHeight)) return nullptr;
  return picture_.GetDC();
}

bool DlgImage::OnInitDialog() {
  MyDialog::OnInitDialog();
  if (SoftKeyMode) {
    SoftKeyBar& bar = GetSoftKeyBar();
    // In the bar's key order these are ENTER, ESC and HOME.
    for (int key : {15, 10, 18}) bar.SetKey(key, nullptr, true, nullptr, nullptr);
  } else {
    ButtonPanel& panel = GetKeyboardPanel();
    panel.Reset(1);
    panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Ok, 1, 0);
  }
  SetWindowPos(nullptr, windowRect_.left, windowRect_.top, windowRect_.Width(), windowRect_.Height(), SWP_NOZORDER);
  return true;
}

void DlgImage::OnPaint() {
  CPaintDC dc(this);
  Theme& theme = GetTheme();
  CRect client;
  GetClientRect(&client);
  CPen frame(PS_SOLID, 3, theme.InterfaceColourOf(Theme::kDialogFrameColour));
  CPen* oldPen = dc.SelectObject(&frame);
  CBrush* oldBrush = dc.SelectObject(&theme.interfaceBrushes[Theme::kPaperBrush]);
  dc.Rectangle(&client);
  dc.SelectObject(oldBrush);
  // The pen is a local object destroyed before the DC, and GDI does not delete a pen that is still
  // selected.
  dc.SelectObject(oldPen);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  CFont* oldFont = dc.SelectObject(titleFont_);
  CRect title = titleRect_;
  dc.DrawText(title_, &title, DT_CENTER | DT_NOPREFIX);
  dc.SelectObject(oldFont);
  dc.SetBkMode(oldMode);
  picture_.BlitTo(&dc, pictureRect_.left, pictureRect_.top);
}
