/*
 * Makes and destroys the soft-key windows, held in one array whose index ties each window to its
 * key and its place on the screen.
 */
#include "controls/keys/BtnWindows.h"

#include "controls/layout/AppearanceSetup.h"

const std::array<UINT, BtnWindows::kButtonCount> BtnWindows::kKeys = {
    VK_F10, VK_TAB, VK_ESCAPE, VK_F2, VK_F3, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9,
    VK_RIGHT, VK_LEFT, VK_RETURN, VK_DOWN, VK_UP};

BtnWindows& GetBtnWindows() {
  static auto* windows = new BtnWindows();
  return *windows;
}

void BtnWindows::CreateButtons(CWnd* parent) {
  DestroyButtons();
  constexpr int n = SoftKeyButtonRects::kPerGroup;
  for (int k = 0; k < n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    buttons_[i].CreateButton(parent, CMyButton::kLeftColumn, SoftKeyButtons.left[i], kKeys[i]);
    buttons_[i + n].CreateButton(parent, CMyButton::kBottomRow, SoftKeyButtons.bottom[i], kKeys[i + n]);
    // The right column counts from the bottom.
    const std::size_t right = static_cast<std::size_t>(n - 1 - k);
    // With five buttons per group, k = 0 pairs index 10 (VK_RIGHT) with right[4], and k = 4 pairs
    // index 14 (VK_UP) with right[0].
    buttons_[i + 2 * n].CreateButton(parent, CMyButton::kRightColumn, SoftKeyButtons.right[right], kKeys[i + 2 * n]);
  }
}

void BtnWindows::DestroyButtons() {
  for (CMyButton& button : buttons_) button.DestroyWindow();
}

CWnd* BtnWindows::GetParentWindow() const { return buttons_[0].m_hWnd ? buttons_[0].GetParent() : nullptr; }
