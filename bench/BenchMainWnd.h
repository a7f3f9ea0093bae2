#pragma once
// The main window the page benchmarks put their pages in: the instrument's size, painted
// plain dark so a page's own drawing is what is measured.

#include "platform/ui/Wnd.h"
#include "platform/ui/WndDc.h"

namespace pm::bench {

constexpr int kMainWidth = 1225;
constexpr int kMainHeight = 864;

class BenchMain : public CWnd {
 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(30, 30, 30));
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

}  // namespace pm::bench
