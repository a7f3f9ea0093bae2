#pragma once
// A plain page for the benchmarks of the page base and the main window: no keys of its own,
// painted in one colour, so that what is measured is the work around a page.

#include "platform/ui/WndDc.h"
#include "shell/Screen.h"

namespace pm::bench {

class BenchPage : public Screen {
 public:
  void Activate() override {}
  void Close(bool) override {}
  CString GetTitle() override { return L"Bench page"; }
  void SetupSoftKeys() override {}
  void SetupButtons() override {}
  void UpdateHeader() override { UpdateListHeader(); }

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(236, 233, 216));
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

}  // namespace pm::bench
