/*
 * Hosts one calculator layer as a modal dialog over the page area. OnCreate sizes the dialog,
 * creates the layer as its child and sets up either soft keys or panel buttons; from then on
 * OnSize keeps the layer filling the client area. The calculating itself is left to the layer.
 */
#include "modules/calculator/CalculatorDialog.h"

#include "controls/Theme.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "modules/calculator/CalculatorLayer.h"
#include "settings/texts/TextsMenus.h"

namespace {
enum SoftKey { kEsc = 10, kEnter = 15, kHome = 18 };
constexpr int kCancelButton = 2;
}  // namespace

CalculatorDialog::CalculatorDialog(CalculatorLayer* layer)
    : layer_(layer),
      ftCancel_(this, &CalculatorDialog::Cancel, false),
      ftCancelAndRestoreKeys_(this, &CalculatorDialog::CancelAndRestoreKeys, false),
      ftConfirm_(this, &CalculatorDialog::Confirm, false) {
  background_ = &GetTheme().cellBrushes[0][0];
  framePen_ = nullptr;
}

// Destroys the window while the key actions and the rest of this class still exist.
CalculatorDialog::~CalculatorDialog() { DestroyWindow(); }

void CalculatorDialog::CancelAndRestoreKeys() {
  EndIfModal(kCancel);
  PostRestoreKeys();
}

int CalculatorDialog::OnCreate(LPCREATESTRUCT create) {
  if (MyDialog::OnCreate(create) == -1) return -1;
  const CRect page(PageArea);
  const int top = GetPageAreaTop();
  // The dialog takes its final size before the client area is measured for the layer. The size
  // message this sends arrives before the layer has a window, which is why OnSize tests for one.
  MoveWindow(page.left, top, page.Width(), page.bottom - top, FALSE);
  CRect client;
  GetClientRect(&client);
  if (!layer_ || !layer_->Create(nullptr, L"calculator", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                                 this, 0)) {
    // Without a working layer the dialog has nothing to show, so its own creation fails too.
    return -1;
  }
  layer_->MoveWindow(0, 0, client.Width(), client.Height(), TRUE);
  if (SoftKeyMode) {
    SoftKeyBar& bar = GetSoftKeyBar();
    bar.SetKey(kEsc, nullptr, true, nullptr, &ftCancel_);
    bar.SetKey(kEnter, nullptr, true, nullptr, &ftConfirm_);
    bar.SetKey(kHome, nullptr, true, nullptr, &ftCancelAndRestoreKeys_);
    // The layer sets its keys last, so they can replace those set above.
    layer_->SetupSoftKeys(bar);
  } else {
    // The dialog's run hands the buttons to the keyboard panel: what is set on the
    // standard one is not shown until the dialog ends.
    ButtonPanel& panel = GetActivePanel();
    panel.ResetStandard(0, 0, 0, 0);
    panel.SetButton(kCancelButton, GetButtonPicture(ButtonPicture::kStop), &g_TextsButtons.Cancel, 1, 0);
  }
  return 0;
}

bool CalculatorDialog::OnInitDialog() {
  MyDialog::OnInitDialog();
  if (layer_ && layer_->GetSafeHwnd()) layer_->SetFocus();
  // False tells the dialog handling that the focus has been placed here and should not be moved to
  // a default control.
  return false;
}

void CalculatorDialog::OnSize(UINT type, int cx, int cy) {
  MyDialog::OnSize(type, cx, cy);
  if (layer_ && layer_->GetSafeHwnd()) layer_->MoveWindow(0, 0, cx, cy, TRUE);
}
