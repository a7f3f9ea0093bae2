#pragma once
// What a GDI handle stands for, and the handle table. Only the drawing .cpp files of
// src/platform/ui include this.

#include <algorithm>
#include <memory>

#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/GeometricPen.h"
#include "platform/ui/Surface.h"

struct _cairo_region;

namespace pm {

enum class GdiKind : DWORD {
  Pen = OBJ_PEN,
  Brush = OBJ_BRUSH,
  Font = OBJ_FONT,
  Bitmap = OBJ_BITMAP,
  Region = OBJ_REGION,
};

class GdiObjectData {
 public:
  explicit GdiObjectData(GdiKind k) : kind(k) {}
  virtual ~GdiObjectData();
  GdiObjectData(const GdiObjectData&) = delete;
  GdiObjectData& operator=(const GdiObjectData&) = delete;

  const GdiKind kind;
  HGDIOBJ handle = nullptr;
  bool stock = false;
  // The class-library object that made or attached the handle (its permanent wrapper);
  // null once that object let go of it. Read and written under the handle table's lock.
  CGdiObject* owner = nullptr;
  // A stock object's wrapper (made on first request, never owning, never deleted).
  std::unique_ptr<CGdiObject> wrapper;
};

class PenData : public GdiObjectData {
 public:
  PenData() : GdiObjectData(GdiKind::Pen) {}
  LOGPEN pen;
  int Width() const { return pen.lopnWidth.x < 1 ? 1 : pen.lopnWidth.x; }
  int Style() const { return static_cast<int>(pen.lopnStyle) & PS_STYLE_MASK; }
  int EndCap() const { return static_cast<int>(pen.lopnStyle) & PS_ENDCAP_MASK; }
};

class BrushData : public GdiObjectData {
 public:
  BrushData() : GdiObjectData(GdiKind::Brush) {}
  LOGBRUSH brush;
};

class FontData : public GdiObjectData {
 public:
  FontData() : GdiObjectData(GdiKind::Font) {}
  LOGFONT font;
};

class BitmapData : public GdiObjectData {
 public:
  BitmapData() : GdiObjectData(GdiKind::Bitmap) {}
  Surface surface;
};

// A set of pixels as a list of rectangles (cairo's integer region).
class RegionData : public GdiObjectData {
 public:
  RegionData();
  ~RegionData() override;
  _cairo_region* region = nullptr;
};

// Coordinates are limited to this range before any arithmetic, so that no sum or
// difference of them can overflow; nothing drawable lies that far out.
inline constexpr long long kCoordLimit = 1LL << 27;
inline LONG ClampCoord(long long v) {
  return static_cast<LONG>(v < -kCoordLimit ? -kCoordLimit : (v > kCoordLimit ? kCoordLimit : v));
}
inline RECT ClampRect(long long l, long long t, long long r, long long b) {
  return RECT{ClampCoord(l), ClampCoord(t), ClampCoord(r), ClampCoord(b)};
}
// The rectangle between two corners given in any order, clamped.
inline RECT NormalisedRect(int x1, int y1, int x2, int y2) {
  return ClampRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// Enters the object in the handle table and gives it its handle (null when out of memory).
HGDIOBJ RegisterGdiObject(const std::shared_ptr<GdiObjectData>& data);
// The live object of a handle, or null for an unknown or deleted handle.
std::shared_ptr<GdiObjectData> LookupGdiObject(HGDIOBJ handle);
template <class T>
std::shared_ptr<T> LookupGdi(HGDIOBJ handle) {
  return std::dynamic_pointer_cast<T>(LookupGdiObject(handle));
}
// Removes the object from the table (stock objects stay). False for an unknown handle.
bool DeleteGdiHandle(HGDIOBJ handle);
// The stock object of an index (created on first use); null for an unknown index.
std::shared_ptr<GdiObjectData> StockGdiObject(int index);
// The wrapper of an object for FromHandle and for what SelectObject returns, as the class
// library answers it: the object that owns the handle, else (stock objects aside) a
// temporary wrapper of this thread, deleted by ReleaseTemporaryGdiWrappers. The data may
// already be out of the table (deleted while selected); the wrapper then holds a dead handle.
CGdiObject* WrapperOf(const std::shared_ptr<GdiObjectData>& data);
// The owner of a handle is set by the object that made or attached it and cleared when it
// lets go (only when it is that object).
void SetGdiOwner(HGDIOBJ handle, CGdiObject* object);
void ClearGdiOwner(HGDIOBJ handle, const CGdiObject* object);

// What other drawing code of the platform (the GDI+ subset) needs of a DC.
struct DcAccess {
  // A cairo_t* over the DC's surface, clipped like the DC and in its logical coordinates;
  // null without a surface. The caller destroys it.
  static void* OpenCairo(CDC& dc);
  static void SetSegmentSink(CDC& dc, DcSegmentSink* sink);
};

// Pixels in a region given as a polygon (ALTERNATE or WINDING) or an ellipse, rasterised
// by pixel centres; the result is owned by the caller (cairo_region_destroy).
_cairo_region* RasterisePolygonRegion(const POINT* points, const int* counts, int polygons, int fillMode);
_cairo_region* RasteriseEllipseRegion(const RECT& box);
_cairo_region* RasteriseRoundRectRegion(const RECT& box, int ellipseWidth, int ellipseHeight);
// NULLREGION, SIMPLEREGION or COMPLEXREGION by the rectangles a region has (null: none).
int RegionType(const _cairo_region* region);

}  // namespace pm
