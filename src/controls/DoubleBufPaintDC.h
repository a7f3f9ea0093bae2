#pragma once
// A paint device context for one paint message that collects all drawing in a memory
// bitmap and copies it to the window when it is destroyed. Used in place of CPaintDC.

#include "platform/ui/WndDc.h"

class DoubleBufPaintDC : public CDC {
 public:
  explicit DoubleBufPaintDC(CWnd* wnd);
  ~DoubleBufPaintDC() override;

 private:
  CPaintDC m_paintDC;
  CBitmap m_bitmap;
  CRect m_clientRect;
};
