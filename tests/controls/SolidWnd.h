#pragma once
// A window for the control tests: fills its client area with one colour when painted
// (also when erasing), so that a pixel of a child shows whether the child drew there.

#include "platform/ui/Wnd.h"
#include "platform/ui/WndDc.h"

namespace pm::test {

class SolidWnd : public CWnd {
 public:
  explicit SolidWnd(COLORREF fill) : fill_(fill) {}
  ~SolidWnd() override { DestroyWindow(); }

  bool MakeTop(const RECT& rect) {
    return CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, rect, nullptr, 0) != FALSE;
  }
  bool MakeChild(CWnd* parent, const RECT& rect) {
    return Create(nullptr, L"", WS_CHILD | WS_VISIBLE, rect, parent, 0) != FALSE;
  }

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, fill_);
    return TRUE;
  }
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, fill_);
  }

 private:
  COLORREF fill_;
};

}  // namespace pm::test
