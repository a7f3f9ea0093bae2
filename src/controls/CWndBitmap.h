#pragma once
// A plain child window that shows a bitmap its owner draws into the public memory
// device context; the owner invalidates the window after drawing.
//
// Which bitmap helper: a custom-drawn child window that must not flicker derives from
// CWndDoubleBuffer; one with a slow background under a fast foreground from LayerWnd; a
// skin picture drawn often at one size (keys, buttons) is a MemBitmap; a skin picture
// loaded and drawn as it is (any size, metafiles too) is a Picture; a picture that a worker
// thread changes while the window draws it is a BitmapBuffer; frames of a folder shown as an
// animation are a BitmapPlayer; a bitmap the owner draws and a window just shows is a CWndBitmap.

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
