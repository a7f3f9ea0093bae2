/*
 * Forwards a dialog's key requests to the soft-key bar and the button panel, and keeps the page's
 * key state in Scope. Scopes must end in reverse order of their start, because the bar's sets are
 * pushed and popped as a stack.
 */
#include "controls/dialogs/DialogKeys.h"

#include "controls/keys/BtnKeyboardSwitcher.h"
#include "controls/keys/BtnWindows.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "platform/ui/Wnd.h"

namespace DialogKeys {

struct Scope::State {
  BtnKeyboardSwitcher switcher;
  bool pushed = false;
};

bool SoftKeyMode() { return ::SoftKeyMode; }

Scope::Scope() : state_(std::make_unique<State>()) {
  ShowButtonLabels(false);
  state_->switcher.Enter();
  if (::SoftKeyMode) {
    GetSoftKeyBar().PushLayerSet();
    // Remembered so that the destructor pops only what was pushed, even if the mode changes
    // meanwhile.
    state_->pushed = true;
  }
}

Scope::~Scope() {
  state_->switcher.Restore();
  if (CWnd* owner = Owner()) owner->UpdateWindow();
  if (state_->pushed) GetSoftKeyBar().PopLayerSet();
}

CWnd* Owner() {
  CWnd* parent = GetBtnWindows().GetParentWindow();
  return parent ? parent : AfxGetMainWnd();
}

bool IsDisabledOnBar(UINT code) { return !GetSoftKeyBar().IsKeyEnabled(code); }

bool BarHandlesKey(UINT code, LPARAM keyData) { return GetSoftKeyBar().HandleKey(code, keyData); }

void NextPanelPage() { ::NextPanelPage(); }

}  // namespace DialogKeys
