#pragma once
// A window whose picture is a stack of off-screen bitmaps of its size, the layers. Each
// layer starts as a copy of the layer below and adds its own drawing; the top layer is
// the finished picture and the only one painted. A slow background and a fast
// foreground thus redraw independently: changing the foreground redraws only the upper
// layer. Subclasses draw every layer in OnLayout and later from the lowest changed one.
//
// Which bitmap helper: a custom-drawn child window that must not flicker derives from
// CWndDoubleBuffer; one with a slow background under a fast foreground from LayerWnd; a
// skin picture drawn often at one size (keys, buttons) is a MemBitmap; a skin picture
// loaded and drawn as it is (any size, metafiles too) is a Picture; a picture that a worker
// thread changes while the window draws it is a BitmapBuffer; frames of a folder shown as an
// animation are a BitmapPlayer; a bitmap the owner draws and a window just shows is a CWndBitmap.

#include <memory>
#include <vector>

#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

class LayerWnd : public CWnd {
 public:
  LayerWnd() = default;
  ~LayerWnd() override;

  // Deletes the layers and makes count empty ones (their bitmaps come with the next resize).
  void SetLayerCount(int count);
  void ClearLayers();
  int GetLayerCount() const { return static_cast<int>(m_layers.size()); }

  // Prepares the drawing device context for layer index: selects its bitmap and, above
  // layer 0, copies the layer below into it. Every drawing routine starts with it...
  void BeginLayer(int index);
  // ...and ends with this, which selects back what BeginLayer found.
  void EndLayer();

 protected:
  // After the layers were re-made for a new size: compute the layout, redraw all layers.
  virtual void OnLayout() = 0;

  int OnCreate(LPCREATESTRUCT create) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;

  std::vector<std::unique_ptr<CBitmap>> m_layers;
  CDC m_sourceDC;
  CDC m_drawDC;
  CPen* m_oldPen = nullptr;
  CFont* m_oldFont = nullptr;
  CBrush* m_oldBrush = nullptr;
  CBitmap* m_oldBitmap = nullptr;
  CRect m_clientRect;
  CRgn m_region;
  int m_width = 0;
  int m_height = 0;

 private:
  bool IsDrawable(int index) const;
  bool layerBegun_ = false;
};
