/*
 * Stacks a title and a description for each machine group in one disabled child window.
 * CreateLabels first wraps and measures all the texts, since the window's size and its
 * bottom-right position depend on their total, and only then creates the window and the labels
 * inside it. OnPaint draws just the frame and the paper; the labels show the texts themselves.
 */
#include "controls/dialogs/HelperWindow.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/layout/AppearanceSetup.h"
#include "platform/ui/WndDc.h"
#include "settings/texts/TextsDialogs.h"
#include "texts/EnumTexts.h"

namespace {
constexpr int kTitleFont = 4;
constexpr int kDescriptionFont = 3;
}  // namespace

HelperWindow::~HelperWindow() {
  DestroyWindow();
  for (auto& label : titles_) label.DestroyWindow();
  for (auto& label : descriptions_) label.DestroyWindow();
}

bool HelperWindow::CreateLabels() {
  CWnd* main = AfxGetMainWnd();
  if (!main) return false;
  Theme& theme = GetTheme();
  const CRect page(PageArea);
  const int limit = page.Width() * 3 / 4;
  std::array<CString, kGroups> titles, descriptions;
  std::array<CSize, kGroups> titleSizes, descriptionSizes;
  int width = 0, height = 0;
  for (int k = 0; k < kGroups; ++k) {
    // Groups are numbered from 1, while the arrays here start at 0.
    const BYTE group = static_cast<BYTE>(k + 1);
    titles[k] = g_TextsIsoSettingsDlg.Group + FormatMachineGroup(&group);
    titleSizes[k] = WrapTextToWidthInFont(&theme.Font(kTitleFont), titles[k], limit, false);
  }
  for (int k = 0; k < kGroups; ++k) {
    descriptions[k] = g_TextsIsoSettingsDlg.Groups[k];
    descriptionSizes[k] = WrapTextToWidthInFont(&theme.Font(kTitleFont), descriptions[k], limit, false);
  }
  for (int k = 0; k < kGroups; ++k) {
    // The panel is as wide as its widest text, so all the labels can share one width.
    width = std::max({width, static_cast<int>(titleSizes[k].cx), static_cast<int>(descriptionSizes[k].cx)});
    height += titleSizes[k].cy + 1 + descriptionSizes[k].cy + 1;
  }
  // The extra 10 pixels give the labels, placed at x = 5, a margin of 5 on either side.
  const CRect rect(page.right - width - 10, page.bottom - height, page.right, page.bottom);
  if (!Create(nullptr, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE, rect, main, 1)) return false;
  // A disabled window gets no mouse or keyboard input, so the panel cannot take the focus from the
  // dialog beside it.
  EnableWindow(FALSE);
  SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  CBrush* white = &theme.interfaceBrushes[Theme::kPaperBrush];
  int y = 1;
  for (int k = 0; k < kGroups; ++k) {
    titles_[k].CreateAt(titles[k], this, &theme.Font(kTitleFont), RGB(0, 0, 0), white, 5, y, width,
                        titleSizes[k].cy, SS_LEFT, true);
    // The height counted one more pixel per text than y advances. With eight texts 20 high the
    // window is 168 high and the labels fill 1 to 161, leaving the rest clear for the frame.
    y += titleSizes[k].cy;
    descriptions_[k].CreateAt(descriptions[k], this, &theme.Font(kDescriptionFont), RGB(0, 0, 0), white, 5, y, width,
                              descriptionSizes[k].cy, SS_LEFT, true);
    y += descriptionSizes[k].cy;
  }
  return true;
}

int HelperWindow::GetTop() { return GetWindowTop(this); }

void HelperWindow::OnPaint() {
  CPaintDC dc(this);
  Theme& theme = GetTheme();
  CRect client;
  GetClientRect(&client);
  CPen* oldPen = dc.SelectObject(&theme.interfacePens[Theme::kTextPen]);
  CBrush* oldBrush = dc.SelectObject(&theme.interfaceBrushes[Theme::kPaperBrush]);
  dc.Rectangle(&client);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}
