#pragma once
// A plain child window that shows a bitmap its owner draws into the public memory
// device context; the owner invalidates the window after drawing.

#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

class CWndBitmap : public CWnd {
 public:
  CWndBitmap() = default;
  ~CWndBitmap() override;

  CBitmap m_bitmap;
  // The bitmap the memory device context held before ours; null until the first resize.
  CBitmap* m_oldBitmap = nullptr;
  CDC m_memDC;

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
};
