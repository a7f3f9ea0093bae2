/*
 * Draws shapes, gradients and text through a memory device context into a bitmap, then writes that
 * bitmap as a PNG. The canvas keeps its bitmap selected in the context for its whole life, so
 * whatever the free functions draw there is what SavePng reads. Those functions keep nothing
 * between calls; pens, brushes and fonts they select are locals, deselected before they go out of
 * scope.
 */
#include "SkinCanvas.h"

#include <cstdio>
#include <filesystem>

#include "platform/base/TextCodec.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"

namespace skingen {

SkinCanvas::SkinCanvas(int width, int height) : width_(width), height_(height) {
  bitmap_.CreateFromSurface(pm::Surface(width, height, 0));
  dc_.CreateCompatibleDC(nullptr);
  previous_ = dc_.SelectObject(&bitmap_);
  // Text then leaves the pixels between its strokes as they are instead of filling a background
  // box.
  dc_.SetBkMode(TRANSPARENT);
}

SkinCanvas::~SkinCanvas() {
  // The bitmap must leave the context before either is destroyed, as GDI does not delete a bitmap
  // that is still selected.
  if (previous_) dc_.SelectObject(previous_);
  dc_.DeleteDC();
}

bool SkinCanvas::SavePng(const std::wstring& folder, const std::wstring& name) {
  std::error_code error;
  // The error code keeps this call from throwing; a folder that could not be made shows up as a
  // failed write below.
  std::filesystem::create_directories(std::filesystem::path(folder), error);
  const std::wstring path = folder + L"/" + name + L".png";
  const pm::Surface* surface = bitmap_.GetSurface();
  if (surface == nullptr || pm::SaveImageFile(*surface, path, pm::ImageFormat::Png) != pm::ImageError::None) {
    std::fprintf(stderr, "skingen: cannot write %s\n", pm::WideToUtf8(path).c_str());
    return false;
  }
  return true;
}

void FillRoundRect(CDC& dc, const RECT& rect, int radius, COLORREF fill, COLORREF outline, int outlineWidth) {
  CBrush brush(fill);
  // Width 0 means no outline: the pen is then PS_NULL and the width of 1 is unused. PS_INSIDEFRAME
  // keeps a thick outline within the rectangle.
  CPen pen(outlineWidth > 0 ? PS_INSIDEFRAME : PS_NULL, std::max(outlineWidth, 1), outline);
  CBrush* oldBrush = dc.SelectObject(&brush);
  CPen* oldPen = dc.SelectObject(&pen);
  // RoundRect takes the full width and height of the corner ellipse, so a radius of 10 is passed
  // as 20.
  dc.RoundRect(rect.left, rect.top, rect.right, rect.bottom, 2 * radius, 2 * radius);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

void FillEllipse(CDC& dc, const RECT& rect, COLORREF fill, COLORREF outline, int outlineWidth) {
  CBrush brush(fill);
  CPen pen(outlineWidth > 0 ? PS_INSIDEFRAME : PS_NULL, std::max(outlineWidth, 1), outline);
  CBrush* oldBrush = dc.SelectObject(&brush);
  CPen* oldPen = dc.SelectObject(&pen);
  dc.Ellipse(rect.left, rect.top, rect.right, rect.bottom);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

void FillPolygon(CDC& dc, const POINT* points, int count, COLORREF colour) {
  CBrush brush(colour);
  CBrush* oldBrush = dc.SelectObject(&brush);
  // Without the null pen, the context's current pen would outline the polygon.
  CGdiObject* oldPen = dc.SelectStockObject(NULL_PEN);
  dc.Polygon(points, count);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

void DrawPolyline(CDC& dc, const POINT* points, int count, COLORREF colour, int width) {
  CPen pen(PS_SOLID, width, colour);
  CPen* oldPen = dc.SelectObject(&pen);
  dc.Polyline(points, count);
  dc.SelectObject(oldPen);
}

void DrawLine(CDC& dc, int x1, int y1, int x2, int y2, COLORREF colour, int width) {
  const POINT points[2] = {{x1, y1}, {x2, y2}};
  DrawPolyline(dc, points, 2, colour, width);
}

void FillVerticalGradient(CDC& dc, const RECT& rect, COLORREF top, COLORREF bottom) {
  TRIVERTEX vertices[2];
  vertices[0].x = rect.left;
  vertices[0].y = rect.top;
  // TRIVERTEX channels are 16 bits wide with the colour in the high byte: red 25 becomes 6400, and
  // alpha 0xFF00 is 255.
  vertices[0].Red = static_cast<USHORT>(GetRValue(top) << 8);
  vertices[0].Green = static_cast<USHORT>(GetGValue(top) << 8);
  vertices[0].Blue = static_cast<USHORT>(GetBValue(top) << 8);
  vertices[0].Alpha = 0xFF00;
  vertices[1].x = rect.right;
  vertices[1].y = rect.bottom;
  vertices[1].Red = static_cast<USHORT>(GetRValue(bottom) << 8);
  vertices[1].Green = static_cast<USHORT>(GetGValue(bottom) << 8);
  vertices[1].Blue = static_cast<USHORT>(GetBValue(bottom) << 8);
  vertices[1].Alpha = 0xFF00;
  GRADIENT_RECT mesh;
  mesh.UpperLeft = 0;
  mesh.LowerRight = 1;
  dc.GradientFill(vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

void DrawCentredText(CDC& dc, const RECT& rect, const wchar_t* text, int pixelHeight, COLORREF colour, bool bold) {
  CFont font;
  // A negative height asks for the character height, without the internal leading a positive one
  // would include.
  font.CreateFont(-pixelHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Arial");
  CFont* oldFont = dc.SelectObject(&font);
  const COLORREF oldColour = dc.SetTextColor(colour);
  RECT box = rect;
  // DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX draws an ampersand as itself.
  dc.DrawText(CString(text), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc.SetTextColor(oldColour);
  dc.SelectObject(oldFont);
}

}  // namespace skingen
