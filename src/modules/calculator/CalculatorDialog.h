#pragma once
// The modal dialog around one calculator tool: over the page area like a menu, the tool's
// window filling it. In soft-key mode Escape and Home leave and Enter confirms unless the
// tool binds them itself; with the function buttons only button 2 ("Cancel") is offered and
// the tool is worked with the pointer.

#include "controls/dialogs/MyDialog.h"
#include "controls/keys/Ftion.h"

class CalculatorLayer;

class CalculatorDialog : public MyDialog {
 public:
  explicit CalculatorDialog(CalculatorLayer* layer);
  ~CalculatorDialog() override;

  bool OnInitDialog() override;
  CalculatorLayer* GetLayer() const { return layer_; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void Cancel() { EndIfModal(kCancel); }
  void CancelAndRestoreKeys();
  void Confirm() { EndIfModal(kOk); }

  CalculatorLayer* layer_;
  FtionVoid<CalculatorDialog> ftCancel_;
  FtionVoid<CalculatorDialog> ftCancelAndRestoreKeys_;
  FtionVoid<CalculatorDialog> ftConfirm_;
};
