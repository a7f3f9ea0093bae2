/*
 * Keeps one bitmap per layer and two memory device contexts: m_drawDC receives the drawing,
 * m_sourceDC lends a finished bitmap for copying. OnCreate makes the contexts, each resize to a
 * real size makes the bitmaps anew and calls OnLayout, and OnPaint copies the top layer to the
 * window. At most one layer is open at a time: beginning, clearing or resizing closes an open one
 * first.
 */
#include "shell/LayerWnd.h"

#include "platform/ui/WndDc.h"

LayerWnd::~LayerWnd() {
  // The contexts go last, because ClearLayers may still have to select the old objects back into
  // m_drawDC.
  DestroyWindow();
  ClearLayers();
  m_region.DeleteObject();
  m_sourceDC.DeleteDC();
  m_drawDC.DeleteDC();
}

void LayerWnd::SetLayerCount(int count) {
  ClearLayers();
  for (int i = 0; i < count; ++i) m_layers.push_back(std::make_unique<CBitmap>());
}

void LayerWnd::ClearLayers() {
  if (layerBegun_) EndLayer();
  m_layers.clear();
}

bool LayerWnd::IsDrawable(int index) const {
  return index >= 0 && index < GetLayerCount() && m_layers[static_cast<std::size_t>(index)]->GetSafeHandle();
}

int LayerWnd::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  CDC* windowDc = GetDC();
  m_drawDC.CreateCompatibleDC(windowDc);
  m_sourceDC.CreateCompatibleDC(windowDc);
  ReleaseDC(windowDc);
  return 0;
}

void LayerWnd::OnDestroy() {
  m_region.DeleteObject();
  CWnd::OnDestroy();
}

void LayerWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  m_width = cx;
  m_height = cy;
  m_clientRect = CRect(0, 0, cx, cy);
  // An empty size keeps the old bitmaps, but m_width and m_height are already set to it.
  if (cx <= 0 || cy <= 0) return;
  // GDI does not delete a bitmap properly while it is selected into a device context, so an open
  // layer is closed first.
  if (layerBegun_) EndLayer();
  CDC* windowDc = GetDC();
  for (auto& layer : m_layers) {
    layer->DeleteObject();
    layer->CreateCompatibleBitmap(windowDc, cx, cy);
  }
  ReleaseDC(windowDc);
  m_region.DeleteObject();
  m_region.CreateRectRgn(0, 0, cx, cy);
  OnLayout();
}

void LayerWnd::BeginLayer(int index) {
  if (layerBegun_) EndLayer();
  m_oldPen = m_drawDC.GetCurrentPen();
  m_oldFont = m_drawDC.GetCurrentFont();
  m_oldBrush = m_drawDC.GetCurrentBrush();
  layerBegun_ = true;
  // A layer without a bitmap (before the first resize) draws into the DC's own 1 x 1
  // bitmap, which nobody shows.
  m_oldBitmap = IsDrawable(index) ? m_drawDC.SelectObject(m_layers[static_cast<std::size_t>(index)].get()) : nullptr;
  // m_oldBitmap is set only when this layer's own bitmap was selected; without one there is
  // nothing to copy into.
  if (index > 0 && m_oldBitmap && IsDrawable(index - 1)) {
    CBitmap* previous = m_sourceDC.SelectObject(m_layers[static_cast<std::size_t>(index - 1)].get());
    m_drawDC.BitBlt(0, 0, m_width, m_height, &m_sourceDC, 0, 0, SRCCOPY);
    // A bitmap can be selected into only one context at a time, so the lower layer is released for
    // its own next BeginLayer.
    m_sourceDC.SelectObject(previous);
  }
}

void LayerWnd::EndLayer() {
  if (!layerBegun_) return;
  if (m_oldPen) m_drawDC.SelectObject(m_oldPen);
  if (m_oldFont) m_drawDC.SelectObject(m_oldFont);
  if (m_oldBrush) m_drawDC.SelectObject(m_oldBrush);
  if (m_oldBitmap) m_drawDC.SelectObject(m_oldBitmap);
  m_oldPen = nullptr;
  m_oldFont = nullptr;
  m_oldBrush = nullptr;
  m_oldBitmap = nullptr;
  layerBegun_ = false;
}

void LayerWnd::OnPaint() {
  CPaintDC dc(this);
  const int top = GetLayerCount() - 1;
  if (!IsDrawable(top)) return;
  CBitmap* previous = m_sourceDC.SelectObject(m_layers[static_cast<std::size_t>(top)].get());
  dc.BitBlt(0, 0, m_width, m_height, &m_sourceDC, 0, 0, SRCCOPY);
  m_sourceDC.SelectObject(previous);
}
