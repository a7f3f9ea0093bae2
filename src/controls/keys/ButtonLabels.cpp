/*
 * Manages the text windows in two gaps of the right button column, with one label over a whole gap
 * and two over its halves. Setting a full text hides the halves and setting a split text hides the
 * full label, because they cover the same place. Positions are read from the button windows once,
 * at creation, so moved buttons need the labels made again.
 */
#include "controls/keys/ButtonLabels.h"

#include <array>

#include "controls/MyStaticDisplay.h"
#include "controls/Theme.h"
#include "controls/keys/BtnWindows.h"

namespace {

constexpr int kGroups = 2;
constexpr int kParts = 3;  // full, upper half, lower half
// The buttons above and below each gap.
constexpr int kUpperButton[kGroups] = {11, 14};
constexpr int kLowerButton[kGroups] = {10, 13};

using Labels = std::array<std::array<MyStaticDisplay, kParts>, kGroups>;

Labels& TheLabels() {
  static auto* labels = new Labels();
  return *labels;
}

MyStaticDisplay& Label(int group, int part) {
  return TheLabels()[static_cast<std::size_t>(group)][static_cast<std::size_t>(part)];
}

void Show(MyStaticDisplay& label, const CString& text) {
  label.SetText(text);
  if (label.m_hWnd) label.ShowWindow(SW_SHOW);
}

void Hide(MyStaticDisplay& label) {
  label.SetText(L"");
  if (label.m_hWnd) label.ShowWindow(SW_HIDE);
}

void SetFull(int group, const CString& text) {
  Show(Label(group, 0), text);
  Hide(Label(group, 1));
  Hide(Label(group, 2));
}

void SetSplit(int group, const CString& upper, const CString& lower) {
  Hide(Label(group, 0));
  Show(Label(group, 1), upper);
  Show(Label(group, 2), lower);
}

}  // namespace

void CreateButtonLabels(CWnd* mainWindow) {
  DestroyButtonLabels();
  Theme& theme = GetTheme();
  const COLORREF textColour = theme.InterfaceColourOf(Theme::kSkinColour2);
  CBrush* brush = &theme.interfaceBrushes[Theme::kSkinBackgroundBrush];
  for (int g = 0; g < kGroups; ++g) {
    WINDOWPLACEMENT upper;
    WINDOWPLACEMENT lower;
    // For a child window the placement rectangle is in its parent's client coordinates, so it fits
    // the labels unconverted as long as they share that parent.
    GetBtnWindows().Button(kUpperButton[g]).GetWindowPlacement(&upper);
    GetBtnWindows().Button(kLowerButton[g]).GetWindowPlacement(&lower);
    const int left = upper.rcNormalPosition.left;
    const int width = upper.rcNormalPosition.right - left;
    const int b = upper.rcNormalPosition.bottom;
    const int t = lower.rcNormalPosition.top;
    const int m = (b + t) / 2;
    // With b = 100 and t = 141, m is 120: the full label starts at 100 with height 41, the halves
    // start at 100 and 120 with height 21 each. Both halves use t - m, so they stay equally high
    // and share one row when the gap is odd.
    const int tops[kParts] = {b, b, m};
    const int heights[kParts] = {t - b, t - m, t - m};
    for (int p = 0; p < kParts; ++p) {
      Label(g, p).CreateAt(CString(), mainWindow, &theme.SmallFont(), textColour, brush, left, tops[p], width,
                           heights[p], SS_CENTER | SS_CENTERIMAGE, true);
    }
  }
}

void DestroyButtonLabels() {
  for (auto& group : TheLabels()) {
    for (MyStaticDisplay& label : group) {
      label.DestroyWindow();
      label.SetText(L"");
    }
  }
}

void SetButtonLabelsFont(CFont* font) {
  // The message passes a handle without ownership, so the font must stay alive while the labels
  // use it.
  const WPARAM handle = reinterpret_cast<WPARAM>(font != nullptr ? font->m_hObject : nullptr);
  for (auto& group : TheLabels()) {
    for (MyStaticDisplay& label : group) {
      if (label.GetSafeHwnd() != nullptr) label.SendMessage(WM_SETFONT, handle, 1);
    }
  }
}

void SetButtonLabel1(const CString& text) { SetFull(0, text); }
void SetButtonLabel2(const CString& text) { SetFull(1, text); }
void SetButtonLabel1Split(const CString& upper, const CString& lower) { SetSplit(0, upper, lower); }
void SetButtonLabel2Split(const CString& upper, const CString& lower) { SetSplit(1, upper, lower); }

bool ShowButtonLabels(bool show) {
  for (auto& group : TheLabels()) {
    for (MyStaticDisplay& label : group) label.SetVisibleText(show);
  }
  return true;
}

// Groups count from 1 here and from 0 inside; callers must keep to groups 1 and 2 and parts 0 to
// 2.
MyStaticDisplay& GetButtonLabel(int group, int part) { return Label(group - 1, part); }
