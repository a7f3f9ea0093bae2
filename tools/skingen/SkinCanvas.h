#pragma once
// A transparent picture to draw on with the device context of the window stand-in, and
// saved as PNG.

#include <string>

#include "platform/ui/Dc.h"

namespace skingen {

class SkinCanvas {
 public:
  // A fully transparent picture of that size with a memory DC over it.
  SkinCanvas(int width, int height);
  ~SkinCanvas();
  SkinCanvas(const SkinCanvas&) = delete;
  SkinCanvas& operator=(const SkinCanvas&) = delete;

  CDC& Dc() { return dc_; }
  CRect Bounds() const { return CRect(0, 0, width_, height_); }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Writes folder/name.png (folders made as needed); false, with a message on stderr,
  // when it cannot be written.
  bool SavePng(const std::wstring& folder, const std::wstring& name);

 private:
  int width_;
  int height_;
  CBitmap bitmap_;
  CDC dc_;
  CBitmap* previous_ = nullptr;
};

// Solid drawing helpers: each selects its own pen and brush and restores the old ones.
void FillRoundRect(CDC& dc, const RECT& rect, int radius, COLORREF fill, COLORREF outline, int outlineWidth);
void FillEllipse(CDC& dc, const RECT& rect, COLORREF fill, COLORREF outline, int outlineWidth);
void FillPolygon(CDC& dc, const POINT* points, int count, COLORREF colour);
void DrawPolyline(CDC& dc, const POINT* points, int count, COLORREF colour, int width);
void DrawLine(CDC& dc, int x1, int y1, int x2, int y2, COLORREF colour, int width);
// A vertical gradient from top to bottom colour over the rectangle.
void FillVerticalGradient(CDC& dc, const RECT& rect, COLORREF top, COLORREF bottom);
// Text centred in the rectangle in a bold face of that pixel height.
void DrawCentredText(CDC& dc, const RECT& rect, const wchar_t* text, int pixelHeight, COLORREF colour, bool bold);

}  // namespace skingen
