#pragma once
// The base of every custom-drawn child window that must not flicker: all drawing goes
// into a memory device context with a bitmap of the client size (re-made on every
// resize), and painting is one block copy of it. Erasing is suppressed.
//
// Which bitmap helper: a custom-drawn child window that must not flicker derives from
// CWndDoubleBuffer; one with a slow background under a fast foreground from LayerWnd; a
// skin picture drawn often at one size (keys, buttons) is a MemBitmap; a skin picture
// loaded and drawn as it is (any size, metafiles too) is a Picture; a picture that a worker
// thread changes while the window draws it is a BitmapBuffer; frames of a folder shown as an
// animation are a BitmapPlayer; a bitmap the owner draws and a window just shows is a CWndBitmap.

#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

class CWndDoubleBuffer : public CWnd {
 public:
  CWndDoubleBuffer();
  ~CWndDoubleBuffer() override;

  // A visible child (clipping its siblings) without title.
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  BOOL CreateWithStyle(CWnd* parent, DWORD style, const RECT& rect, UINT id);
  using CWnd::Create;

  // Draws the whole content into the memory picture and invalidates without erasing.
  void Redraw();
  // Copies the memory picture to the window at once.
  void BlitNow();
  // Copies the memory picture to the origin of another device context.
  void CopyTo(CDC* dc);

  // Called after the memory picture was re-made for a size of at least 1 x 1.
  virtual void OnResize(int width, int height);
  // Draws the whole content into the memory device context.
  virtual void Draw(CDC* dc);

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;

  CBitmap m_memBitmap;
  CDC m_memDC;
  int m_width = 0;
  int m_height = 0;
  CRect m_clientRect;
  CRgn m_clipRgn;

 private:
  // A memory device context compatible with the given one, opaque, on the scheme's
  // background colour.
  void MakeMemoryDc(CDC* compatible);
};
