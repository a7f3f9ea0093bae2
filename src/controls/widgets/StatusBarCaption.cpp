#include "controls/widgets/StatusBarCaption.h"

#include "controls/widgets/CMyStatusBar.h"
#include "settings/InstrumentGlobals.h"

StatusBarCaption::StatusBarCaption(const CString& caption) {
  if (GetInstrumentGlobals().interfaceStyle < 2) {
    bar_ = CurrentStatusBar;
    if (bar_ != nullptr) place_ = bar_->GetLastPaneIndex();
  } else {
    bar_ = CurrentStatusBarNew;
    place_ = CMyStatusBar::kTitlePlace;
  }
  if (bar_ != nullptr) bar_->ShowCaption(caption, place_);
}

StatusBarCaption::~StatusBarCaption() {
  // A page that went while the dialog ran took its bars with it.
  if (bar_ != nullptr && (bar_ == CurrentStatusBar || bar_ == CurrentStatusBarNew)) bar_->RemoveCaption(place_);
}
