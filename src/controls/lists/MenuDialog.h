#pragma once
// The full-page menu: an instrument dialog over the page area below the page's list top,
// holding one cell grid with the entries. Arrows move, Enter or a click chooses (result 1; the
// caller reads the chosen id from GetBox().GetCurItemId()), Esc or Home leaves (result 2; Home
// also makes the page put its own keys back).

#include "controls/dialogs/MyDialog.h"
#include "controls/keys/Ftion.h"
#include "controls/lists/MyCellBox.h"

class MenuDialog : public MyDialog {
 public:
  MenuDialog();
  ~MenuDialog() override;

  bool OnInitDialog() override;
  CString LogName() const override { return L"Menu"; }
  BOOL PreTranslateMessage(MSG* msg) override;

  // Adds the entries to the cell box.
  virtual void FillMenu() = 0;
  virtual void Cancel();
  virtual void CancelAndRestoreKeys();
  virtual void Choose();

  void SetKeys();
  MyCellBox& GetBox() { return box_; }
  const MyCellBox& GetBox() const { return box_; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  void OnSize(UINT type, int cx, int cy) override;

  MyCellBox box_;

 private:
  void CallCancel() { Cancel(); }
  void CallCancelAndRestoreKeys() { CancelAndRestoreKeys(); }
  void CallChoose() { Choose(); }
  FtionVoid<MenuDialog> ftCancel_;
  FtionVoid<MenuDialog> ftCancelAndRestoreKeys_;
  FtionVoid<MenuDialog> ftChoose_;
};
