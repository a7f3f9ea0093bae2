#include "platform/ui/Dc.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/base/TextCodec.h"
#include "platform/ui/FontMatch.h"
#include "platform/ui/GdiObjectData.h"
#include "platform/ui/Recycling.h"
#include "platform/ui/Surface.h"
#include "platform/ui/TextLayout.h"

namespace pm {
namespace {

constexpr double kPi = 3.14159265358979323846;

// An owned, copyable cairo region (null means "no region").
class Region {
 public:
  Region() = default;
  explicit Region(cairo_region_t* r) : r_(r) {}
  Region(const Region& o) : r_(o.r_ != nullptr ? cairo_region_copy(o.r_) : nullptr) {}
  Region& operator=(const Region& o) {
    if (this != &o) Reset(o.r_ != nullptr ? cairo_region_copy(o.r_) : nullptr);
    return *this;
  }
  ~Region() { Reset(); }
  void Reset(cairo_region_t* r = nullptr) {
    if (r_ != nullptr) cairo_region_destroy(r_);
    r_ = r;
  }
  cairo_region_t* get() const { return r_; }
  explicit operator bool() const { return r_ != nullptr; }

 private:
  cairo_region_t* r_ = nullptr;
};

cairo_region_t* RectRegion(const RECT& in) {
  const RECT r = ClampRect(in.left, in.top, in.right, in.bottom);
  cairo_rectangle_int_t c{r.left, r.top, std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top)};
  if (c.width == 0 || c.height == 0) return cairo_region_create();
  return cairo_region_create_rectangle(&c);
}

std::uint32_t Rop2(int rop, std::uint32_t d, std::uint32_t p) {
  const unsigned t = static_cast<unsigned>(rop - 1) & 0xF;  // truth table over (pen, destination)
  std::uint32_t r = 0;
  if ((t & 1) != 0) r |= ~p & ~d;
  if ((t & 2) != 0) r |= ~p & d;
  if ((t & 4) != 0) r |= p & ~d;
  if ((t & 8) != 0) r |= p & d;
  return 0xFF000000u | (r & 0xFFFFFFu);
}

std::uint32_t Rop3(unsigned code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (((code >> i) & 1) == 0) continue;
    r |= ((i & 4) != 0 ? p : ~p) & ((i & 2) != 0 ? s : ~s) & ((i & 1) != 0 ? d : ~d);
  }
  return 0xFF000000u | (r & 0xFFFFFFu);
}

bool RopUsesPattern(unsigned code) { return (((code >> 4) ^ code) & 0x0F) != 0; }
bool RopUsesSource(unsigned code) { return (((code >> 2) ^ code) & 0x33) != 0; }

bool HatchBit(std::uintptr_t hatch, int u, int v) {
  switch (hatch) {
    case HS_HORIZONTAL: return v == 0;
    case HS_VERTICAL: return u == 0;
    case HS_FDIAGONAL: return u == v;
    case HS_BDIAGONAL: return u + v == 7;
    case HS_CROSS: return u == 0 || v == 0;
    case HS_DIAGCROSS: return u == v || u + v == 7;
    default: return false;
  }
}

// Dash lengths of the 1-pixel styled pens (on, off, on, off ...).
const std::vector<int>& DashPattern(int style) {
  static const std::vector<int> none;
  static const std::vector<int> dash{18, 6};
  static const std::vector<int> dot{3, 3};
  static const std::vector<int> dashDot{9, 6, 3, 6};
  static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return none;
  }
}

struct Gc {
  // The selected objects by their data (which keeps a deleted object drawable while it is
  // selected); the wrappers answered for them come from the handle table.
  std::shared_ptr<PenData> pen;
  std::shared_ptr<BrushData> brush;
  std::shared_ptr<FontData> font;
  std::shared_ptr<const FontInstance> fontInst;
  std::shared_ptr<BitmapData> bitmap;
  Region clip;  // device coordinates; none when null
  COLORREF text = RGB(0, 0, 0);
  COLORREF bk = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT align = TA_LEFT | TA_TOP;
  int rop2 = R2_COPYPEN;
  int stretch = BLACKONWHITE;
  int polyFill = ALTERNATE;
  int arcDir = AD_COUNTERCLOCKWISE;
  POINT brushOrg{};
  POINT viewport{};
  POINT window{};
  POINT current{};
  int graphicsMode = GM_COMPATIBLE;
  XFORM world;
};

bool IsIdentity(const XFORM& x) {
  return x.eM11 == 1 && x.eM12 == 0 && x.eM21 == 0 && x.eM22 == 1 && x.eDx == 0 && x.eDy == 0;
}

// a then b.
XFORM Combine(const XFORM& a, const XFORM& b) {
  XFORM r;
  r.eM11 = a.eM11 * b.eM11 + a.eM12 * b.eM21;
  r.eM12 = a.eM11 * b.eM12 + a.eM12 * b.eM22;
  r.eM21 = a.eM21 * b.eM11 + a.eM22 * b.eM21;
  r.eM22 = a.eM21 * b.eM12 + a.eM22 * b.eM22;
  r.eDx = a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx;
  r.eDy = a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy;
  return r;
}

std::shared_ptr<BitmapData> DefaultBitmap() {
  static std::shared_ptr<BitmapData> bitmap = [] {
    auto b = std::make_shared<BitmapData>();
    b->surface.Create(1, 1);
    b->stock = true;
    RegisterGdiObject(b);
    return b;
  }();
  return bitmap;
}

std::mutex& DcRegistryLock() {
  static std::mutex lock;
  return lock;
}
// A paint makes and drops a DC for every window it draws: the entries are recycled.
using DcSet = std::unordered_set<const CDC*, std::hash<const CDC*>, std::equal_to<>, Recycling<const CDC*>>;
DcSet& DcRegistry() {
  static DcSet registry;
  return registry;
}
// DCs made by the handle-level CreateCompatibleDC, deleted by the handle-level DeleteDC.
std::unordered_set<CDC*>& HandleOwnedDcs() {
  static std::unordered_set<CDC*> owned;
  return owned;
}

// Pixel painting of GDI: what to put at a device pixel, or nothing.
using ColourAt = std::optional<std::uint32_t> (*)(const void* ctx, int devX, int devY);

}  // namespace
}  // namespace pm

using pm::BitmapData;
using pm::BrushData;
using pm::FontData;
using pm::PenData;
using pm::RegionData;

struct CDC::State {
  // A paint makes and drops a DC for every window it draws: their states are kept for reuse.
  static void* operator new(std::size_t);
  static void operator delete(void* p, std::size_t);

  pm::Surface* attached = nullptr;
  bool memory = false;
  POINT origin{};
  RECT baseClip{};
  pm::Region limit;  // surface pixels; none when null
  pm::Gc gc;
  std::vector<pm::Gc, pm::Recycling<pm::Gc>> saved;  // mostly one deep, made anew with every DC
  pm::DcSegmentSink* segmentSink = nullptr;

  pm::Surface* Target() const {
    if (memory) return gc.bitmap ? &gc.bitmap->surface : nullptr;
    return attached;
  }
  // Logical to surface pixels.
  int Dx() const { return origin.x + gc.viewport.x - gc.window.x; }
  int Dy() const { return origin.y + gc.viewport.y - gc.window.y; }
  // Device to surface pixels.
  int DevX() const { return origin.x; }
  int DevY() const { return origin.y; }

  void ResetObjects() {
    gc = pm::Gc();
    gc.pen = pm::LookupGdi<PenData>(GetStockObject(BLACK_PEN));
    gc.brush = pm::LookupGdi<BrushData>(GetStockObject(WHITE_BRUSH));
    gc.font = pm::LookupGdi<FontData>(GetStockObject(SYSTEM_FONT));
    if (memory) gc.bitmap = pm::DefaultBitmap();
    saved.clear();
  }

  const pm::FontInstance& Font() {
    if (!gc.fontInst) gc.fontInst = pm::FontForLogFont(gc.font->font);
    return *gc.fontInst;
  }

  // Where this DC may draw, in surface pixels.
  pm::Region Clip() const {
    pm::Surface* t = Target();
    if (t == nullptr) return pm::Region(cairo_region_create());
    RECT bounds{0, 0, t->Width(), t->Height()};
    if (!memory) {
      bounds.left = std::max(bounds.left, baseClip.left);
      bounds.top = std::max(bounds.top, baseClip.top);
      bounds.right = std::min(bounds.right, baseClip.right);
      bounds.bottom = std::min(bounds.bottom, baseClip.bottom);
    }
    pm::Region region(pm::RectRegion(bounds));
    if (limit && !memory) cairo_region_intersect(region.get(), limit.get());
    if (gc.clip) {
      cairo_region_t* c = cairo_region_copy(gc.clip.get());
      cairo_region_translate(c, DevX(), DevY());
      cairo_region_intersect(region.get(), c);
      cairo_region_destroy(c);
    }
    return region;
  }

  // The device area the clip region starts from when a call narrows "everything".
  RECT DeviceBounds() const {
    pm::Surface* t = Target();
    if (t == nullptr) return RECT{0, 0, 0, 0};
    if (memory) return RECT{0, 0, t->Width(), t->Height()};
    return RECT{baseClip.left - DevX(), baseClip.top - DevY(), baseClip.right - DevX(), baseClip.bottom - DevY()};
  }
};

void* CDC::State::operator new(std::size_t) { return pm::SpareBlocks<sizeof(State)>::Allocate(); }
void CDC::State::operator delete(void* p, std::size_t) { pm::SpareBlocks<sizeof(State)>::Free(p); }

namespace pm {
namespace {

using State = CDC::State;

// Calls f(row, y, x0, x1) for the spans of part (surface pixels, consumed) inside the clip.
template <class F>
void ForEachClippedSpan(State& s, Region part, const Region& clip, F f) {
  Surface* t = s.Target();
  if (t == nullptr) return;
  cairo_region_intersect(part.get(), clip.get());
  const int n = cairo_region_num_rectangles(part.get());
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(part.get(), i, &r);
    for (int y = r.y; y < r.y + r.height; ++y) f(t->Row(y), y, r.x, r.x + r.width);
  }
}

// The spans of an area given in surface pixels.
template <class F>
void ForEachSpan(State& s, const Region& clip, const RECT& area, F f) {
  if (s.Target() == nullptr || area.right <= area.left || area.bottom <= area.top) return;
  ForEachClippedSpan(s, Region(RectRegion(area)), clip, f);
}

// The spans of a region given in surface pixels.
template <class F>
void ForEachRegionSpan(State& s, const Region& clip, cairo_region_t* surfaceRegion, F f) {
  if (s.Target() == nullptr) return;
  ForEachClippedSpan(s, Region(cairo_region_copy(surfaceRegion)), clip, f);
}

void FillAreaWithColour(State& s, const Region& clip, const RECT& area, std::uint32_t argb) {
  ForEachSpan(s, clip, area, [&](std::uint32_t* row, int, int x0, int x1) { std::fill(row + x0, row + x1, argb); });
}

std::optional<std::uint32_t> BrushColour(const State& s, const BrushData& b, int devX, int devY) {
  switch (b.brush.lbStyle) {
    case BS_SOLID: return OpaqueArgb(b.brush.lbColor);
    case BS_HATCHED: {
      const int u = (devX - s.gc.brushOrg.x) & 7;
      const int v = (devY - s.gc.brushOrg.y) & 7;
      if (HatchBit(b.brush.lbHatch, u, v)) return OpaqueArgb(b.brush.lbColor);
      if (s.gc.bkMode == OPAQUE) return OpaqueArgb(s.gc.bk);
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

// Fills an area given in surface pixels with a brush through a binary raster operation.
void FillAreaWithBrush(State& s, const Region& clip, const RECT& area, const BrushData& brush, int rop2) {
  if (brush.brush.lbStyle == BS_NULL) return;
  const int devX0 = s.DevX();
  const int devY0 = s.DevY();
  if (brush.brush.lbStyle == BS_SOLID && rop2 == R2_COPYPEN) {
    FillAreaWithColour(s, clip, area, OpaqueArgb(brush.brush.lbColor));
    return;
  }
  ForEachSpan(s, clip, area, [&](std::uint32_t* row, int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x) {
      auto c = BrushColour(s, brush, x - devX0, y - devY0);
      if (c) row[x] = Rop2(rop2, row[x], *c);
    }
  });
}


// Shapes that are not rectangles: the path (in logical coordinates) is filled or stroked
// into a coverage mask without anti-aliasing, then the covered pixels are painted.
struct MaskPaint {
  bool stroke = false;
  double lineWidth = 1;
  double offset = 0.5;  // added to every coordinate: pixel centres for odd widths
  cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
  std::array<double, 6> dashes{};  // the longest styled pattern
  int dashCount = 0;
  cairo_fill_rule_t fillRule = CAIRO_FILL_RULE_EVEN_ODD;
};

template <class Build, class Paint>
void PaintCoverage(State& s, const RECT& logicalBounds, const MaskPaint& how, Build build, Paint paint) {
  Surface* t = s.Target();
  if (t == nullptr) return;
  const Region clip = s.Clip();
  cairo_rectangle_int_t ext;
  cairo_region_get_extents(clip.get(), &ext);
  const int pad = static_cast<int>(std::ceil(how.lineWidth)) + 2;
  RECT box = ClampRect(static_cast<long long>(logicalBounds.left) + s.Dx() - pad,
                       static_cast<long long>(logicalBounds.top) + s.Dy() - pad,
                       static_cast<long long>(logicalBounds.right) + s.Dx() + pad,
                       static_cast<long long>(logicalBounds.bottom) + s.Dy() + pad);
  // The mask spans the shape on the whole surface, not only inside the clip: the rasteriser
  // cuts a path at the mask's edges, and a cut at a clip edge can move a pixel there, so a
  // part repainted under a clip would differ from the same part of a whole repaint.
  box.left = std::max<LONG>(box.left, 0);
  box.top = std::max<LONG>(box.top, 0);
  box.right = std::min<LONG>(box.right, t->Width());
  box.bottom = std::min<LONG>(box.bottom, t->Height());
  if (box.right <= box.left || box.bottom <= box.top) return;
  if (box.right <= ext.x || box.left >= ext.x + ext.width || box.bottom <= ext.y || box.top >= ext.y + ext.height) {
    return;  // nothing of it inside the clip
  }
  const int w = box.right - box.left;
  const int h = box.bottom - box.top;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return;
  }
  cairo_t* cr = cairo_create(mask);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, s.Dx() - box.left + how.offset, s.Dy() - box.top + how.offset);
  build(cr);
  if (how.stroke) {
    cairo_set_line_width(cr, how.lineWidth);
    cairo_set_line_cap(cr, how.cap);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (how.dashCount > 0) {
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      cairo_set_dash(cr, how.dashes.data(), how.dashCount, 0);
    }
    cairo_stroke(cr);
  } else {
    cairo_set_fill_rule(cr, how.fillRule);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  const unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  ForEachSpan(s, clip, box, [&](std::uint32_t* row, int y, int x0, int x1) {
    const unsigned char* m = data + static_cast<std::ptrdiff_t>(y - box.top) * stride - box.left;
    for (int x = x0; x < x1; ++x) {
      if (m[x] >= 128) paint(row[x], x, y);
    }
  });
  cairo_surface_destroy(mask);
}

double StrokeOffset(int width) { return (width % 2 == 1) ? 0.5 : 1.0; }

// Paints the pixels a pen covers along a path.
template <class Build>
void StrokeWithPen(State& s, const RECT& bounds, Build build) {
  const PenData& pen = *s.gc.pen;
  if (pen.Style() == PS_NULL) return;
  MaskPaint how;
  how.stroke = true;
  how.lineWidth = pen.Width();
  how.offset = StrokeOffset(pen.Width());
  if (pen.EndCap() == PS_ENDCAP_FLAT) how.cap = CAIRO_LINE_CAP_BUTT;
  if (pen.EndCap() == PS_ENDCAP_SQUARE) how.cap = CAIRO_LINE_CAP_SQUARE;
  if (pen.Width() == 1) {
    for (int d : DashPattern(pen.Style())) {
      if (how.dashCount < static_cast<int>(how.dashes.size())) how.dashes[static_cast<std::size_t>(how.dashCount++)] = d;
    }
  }
  const std::uint32_t colour = OpaqueArgb(pen.pen.lopnColor);
  const int rop = s.gc.rop2;
  PaintCoverage(s, bounds, how, build, [&](std::uint32_t& px, int, int) { px = Rop2(rop, px, colour); });
}

template <class Build>
void FillWithBrush(State& s, const RECT& bounds, cairo_fill_rule_t rule, double offset, Build build) {
  const BrushData& brush = *s.gc.brush;
  if (brush.brush.lbStyle == BS_NULL) return;
  MaskPaint how;
  how.fillRule = rule;
  how.offset = offset;
  const int rop = s.gc.rop2;
  if (brush.brush.lbStyle == BS_SOLID && rop == R2_COPYPEN) {
    // The common case, one colour copied: no per-pixel brush or raster-operation lookup.
    const std::uint32_t colour = OpaqueArgb(brush.brush.lbColor);
    PaintCoverage(s, bounds, how, build, [colour](std::uint32_t& px, int, int) { px = colour; });
    return;
  }
  const int devX0 = s.DevX();
  const int devY0 = s.DevY();
  PaintCoverage(s, bounds, how, build, [&](std::uint32_t& px, int x, int y) {
    auto c = BrushColour(s, brush, x - devX0, y - devY0);
    if (c) px = Rop2(rop, px, *c);
  });
}

// One-pixel lines: Bresenham from the first point, the last point left out, styled
// pens dashed by pixel count (gaps in the background colour in opaque mode).
class PixelLine {
 public:
  PixelLine(State& s, const Region& clip) : s_(s), clip_(clip) {
    const PenData& pen = *s.gc.pen;
    colour_ = OpaqueArgb(pen.pen.lopnColor);
    bk_ = OpaqueArgb(s.gc.bk);
    opaqueGaps_ = s.gc.bkMode == OPAQUE;
    dashes_ = &DashPattern(pen.Style());
    for (int d : *dashes_) period_ += d;
    cairo_region_get_extents(clip.get(), &ext_);
    // One clip rectangle is its extents: the bounds test below is the whole clip test.
    oneRect_ = cairo_region_num_rectangles(clip.get()) == 1;
    copy_ = s.gc.rop2 == R2_COPYPEN;
    pixels_ = s.Target()->Row(0);
    rowPixels_ = s.Target()->Stride() / 4;
  }

  // The segments between the points. Solid vertical segments that follow each other in one
  // column (the columns of dense curves) cover one run of rows together, each from its start
  // up to its end and the next from there: that run is filled once.
  void Polyline(const POINT* points, int count) {
    for (int i = 1; i < count;) {
      if (!PlainVertical(points[i - 1], points[i])) {
        Segment(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
        ++i;
        continue;
      }
      long long from = LLONG_MAX;
      long long to = LLONG_MIN;
      for (; i < count && PlainVertical(points[i - 1], points[i]); ++i) {
        const long long y0 = points[i - 1].y;
        const long long y1 = points[i].y;
        if (y0 == y1) continue;
        step_ += std::llabs(y1 - y0);
        from = std::min(from, y0 < y1 ? y0 : y1 + 1);
        to = std::max(to, y0 < y1 ? y1 - 1 : y0);
      }
      if (from <= to) FillColumn(points[i - 1].x, from, to);
    }
  }

  void Segment(int x0, int y0, int x1, int y1) {
    const long long spanX = std::llabs(static_cast<long long>(x1) - x0);
    const long long spanY = std::llabs(static_cast<long long>(y1) - y0);
    // Lines far longer than any surface are cut to the clip box first, so that the walk
    // stays short (their dash phase then starts at the cut).
    if ((spanX > kLongLine || spanY > kLongLine) && !CutToClip(x0, y0, x1, y1)) return;
    if (x0 == x1 && dashes_->empty() && copy_ && oneRect_) {
      VerticalRun(x0, y0, y1);
      return;
    }
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0;
    int y = y0;
    while (x != x1 || y != y1) {
      Plot(x, y);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }

 private:
  static constexpr long long kLongLine = 1 << 16;

  // Liang-Barsky against the clip extents (logical, two pixels wider); false when the line
  // misses them.
  bool CutToClip(int& x0, int& y0, int& x1, int& y1) const {
    const double bx0 = ext_.x - s_.Dx() - 2.0;
    const double by0 = ext_.y - s_.Dy() - 2.0;
    const double bx1 = ext_.x + ext_.width - s_.Dx() + 2.0;
    const double by1 = ext_.y + ext_.height - s_.Dy() + 2.0;
    const double dx = static_cast<double>(x1) - x0;
    const double dy = static_cast<double>(y1) - y0;
    double t0 = 0;
    double t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - bx0, bx1 - x0, y0 - by0, by1 - y0};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return false;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
      if (t0 > t1) return false;
    }
    const double sx = x0;
    const double sy = y0;
    x0 = static_cast<int>(std::lround(sx + t0 * dx));
    y0 = static_cast<int>(std::lround(sy + t0 * dy));
    if (t1 < 1) {
      x1 = static_cast<int>(std::lround(sx + t1 * dx));
      y1 = static_cast<int>(std::lround(sy + t1 * dy));
    }
    return true;
  }

  // A solid vertical segment in one clip rectangle, as the walk would plot it (the rows from
  // y0 up to, not including, y1), without the walk: the columns of dense curves are mostly these.
  void VerticalRun(int lx, int y0, int y1) {
    if (y0 == y1) return;
    step_ += std::abs(y1 - y0);
    FillColumn(lx, y0 < y1 ? y0 : y1 + 1, y0 < y1 ? y1 - 1 : y0);
  }

  // A segment VerticalRun draws, short enough to need no cut to the clip box.
  bool PlainVertical(const POINT& a, const POINT& b) const {
    return a.x == b.x && dashes_->empty() && copy_ && oneRect_ &&
           std::llabs(static_cast<long long>(b.y) - a.y) <= kLongLine;
  }

  // The logical rows from .. to (both included) of a column in the pen's colour, within the clip.
  void FillColumn(int lx, long long from, long long to) {
    const long long x = static_cast<long long>(lx) + s_.Dx();
    if (x < ext_.x || x >= ext_.x + ext_.width) return;
    from = std::max<long long>(from + s_.Dy(), ext_.y);
    to = std::min<long long>(to + s_.Dy(), static_cast<long long>(ext_.y) + ext_.height - 1);
    for (long long y = from; y <= to; ++y) pixels_[static_cast<std::ptrdiff_t>(y) * rowPixels_ + x] = colour_;
  }

  void Plot(int lx, int ly) {
    bool on = true;
    if (!dashes_->empty()) {
      int pos = static_cast<int>(step_ % period_);
      for (std::size_t i = 0; i < dashes_->size(); ++i) {
        if (pos < (*dashes_)[i]) {
          on = (i % 2) == 0;
          break;
        }
        pos -= (*dashes_)[i];
      }
    }
    ++step_;
    if (!on && !opaqueGaps_) return;
    const long long xl = static_cast<long long>(lx) + s_.Dx();
    const long long yl = static_cast<long long>(ly) + s_.Dy();
    if (xl < ext_.x || yl < ext_.y || xl >= ext_.x + ext_.width || yl >= ext_.y + ext_.height) return;
    const int x = static_cast<int>(xl);
    const int y = static_cast<int>(yl);
    if (!oneRect_ && !cairo_region_contains_point(clip_.get(), x, y)) return;
    std::uint32_t& px = pixels_[static_cast<std::ptrdiff_t>(y) * rowPixels_ + x];
    const std::uint32_t c = on ? colour_ : bk_;
    px = copy_ ? c : Rop2(s_.gc.rop2, px, c);
  }

  State& s_;
  const Region& clip_;
  std::uint32_t colour_ = 0;
  std::uint32_t bk_ = 0;
  bool opaqueGaps_ = false;
  const std::vector<int>* dashes_ = nullptr;
  int period_ = 0;  // sum of the dash lengths
  cairo_rectangle_int_t ext_{};
  bool oneRect_ = false;
  bool copy_ = false;
  std::uint32_t* pixels_ = nullptr;
  std::ptrdiff_t rowPixels_ = 0;
  long step_ = 0;
};

bool IsThinPen(const PenData& pen) { return pen.Width() <= 1 && pen.Style() != PS_NULL; }

RECT PointsBounds(const POINT* points, int count) {
  long long l = points[0].x, t = points[0].y, r = points[0].x, b = points[0].y;
  for (int i = 1; i < count; ++i) {
    l = std::min<long long>(l, points[i].x);
    t = std::min<long long>(t, points[i].y);
    r = std::max<long long>(r, points[i].x);
    b = std::max<long long>(b, points[i].y);
  }
  return ClampRect(l, t, r + 1, b + 1);
}

// Angle of the radial through a point, in the ellipse's unit-circle space.
double RadialAngle(double cx, double cy, double rx, double ry, double px, double py) {
  return std::atan2((py - cy) / (ry > 0 ? ry : 1), (px - cx) / (rx > 0 ? rx : 1));
}

void RoundRectPath(cairo_t* cr, double l, double t, double r, double b, double rx, double ry) {
  rx = std::min(rx, (r - l) / 2);
  ry = std::min(ry, (b - t) / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, l, t, r - l, b - t);
    return;
  }
  auto corner = [&](double cx, double cy, double a0) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a0, a0 + kPi / 2);
    cairo_restore(cr);
  };
  cairo_new_sub_path(cr);
  corner(r - rx, t + ry, -kPi / 2);
  corner(r - rx, b - ry, 0);
  corner(l + rx, b - ry, kPi / 2);
  corner(l + rx, t + ry, kPi);
  cairo_close_path(cr);
}

// Clips a cairo context to a region.
void ClipTo(cairo_t* cr, const Region& clip) {
  const int n = cairo_region_num_rectangles(clip.get());
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(clip.get(), i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(cr);
}

// A cairo context over the DC's surface, clipped, in logical coordinates.
cairo_t* OpenCairo(State& s, const Region& clip) {
  Surface* t = s.Target();
  if (t == nullptr) return nullptr;
  cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(t->NativeHandle()));
  ClipTo(cr, clip);
  cairo_translate(cr, s.Dx(), s.Dy());
  if (!IsIdentity(s.gc.world)) {
    const XFORM& x = s.gc.world;
    cairo_matrix_t m;
    cairo_matrix_init(&m, x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
    cairo_transform(cr, &m);
  }
  return cr;
}

// Draws a source area of src scaled onto a destination area of d (logical, positive sizes)
// through pixman: op SOURCE copies, OVER blends premultiplied pixels; alpha scales the
// source; filter picks the sampling.
void PaintScaled(State& d, State& src, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                 cairo_operator_t op, double alpha, bool sourceAlpha, cairo_filter_t filter) {
  Surface* st = src.Target();
  Surface* dt = d.Target();
  cairo_surface_t* source = static_cast<cairo_surface_t*>(st->NativeHandle());
  cairo_surface_t* view = nullptr;
  if (!sourceAlpha) {
    // The same pixels read as opaque: the alpha byte is ignored.
    view = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(st->Row(0)), CAIRO_FORMAT_RGB24,
                                               st->Width(), st->Height(), st->Stride());
    source = view;
  }
  cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(dt->NativeHandle()));
  const int left = x + d.Dx();
  const int top = y + d.Dy();
  cairo_translate(cr, left, top);
  cairo_scale(cr, static_cast<double>(w) / ws, static_cast<double>(h) / hs);
  cairo_set_source_surface(cr, source, -(xs + src.Dx()), -(ys + src.Dy()));
  cairo_pattern_set_filter(cairo_get_source(cr), filter);
  cairo_pattern_set_extend(cairo_get_source(cr), filter == CAIRO_FILTER_NEAREST ? CAIRO_EXTEND_NONE
                                                                                : CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, op);
  cairo_identity_matrix(cr);
  // One rectangle of the clip at a time: a clip of several rectangles would make cairo
  // composite their whole bounding box through a mask.
  Region part(RectRegion(RECT{left, top, left + w, top + h}));
  cairo_region_intersect(part.get(), d.Clip().get());
  const int n = cairo_region_num_rectangles(part.get());
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(part.get(), i, &r);
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
    if (alpha >= 1.0) {
      cairo_paint(cr);
    } else {
      cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  if (view != nullptr) cairo_surface_destroy(view);
  cairo_surface_flush(static_cast<cairo_surface_t*>(dt->NativeHandle()));
}

// A blit's destination through a world transform that only scales and moves: the
// rectangle's corners are mapped and a mirrored side becomes a negative size.
bool MapBlitDest(const State& s, int& x, int& y, int& w, int& h) {
  const XFORM& t = s.gc.world;
  if (IsIdentity(t)) return true;
  if (t.eM12 != 0 || t.eM21 != 0) return false;
  // A side runs from edge c1 to edge c2 (c2 < c1 when mirrored); after mapping, a side
  // running backwards starts at the pixel just before its first edge.
  auto map = [](double scale, double offset, int& pos, int& size) {
    const double c1 = size >= 0 ? pos : pos + 1;
    const long a = std::lround(scale * c1 + offset);
    const long b = std::lround(scale * (c1 + size) + offset);
    pos = static_cast<int>(b >= a ? a : a - 1);
    size = static_cast<int>(b - a);
  };
  map(t.eM11, t.eDx, x, w);
  map(t.eM22, t.eDy, y, h);
  return true;
}

// Maps destination pixels of a stretch to source pixels (nearest sample; negative sizes mirror).
struct StretchMap {
  RECT dest{};  // logical, normalised
  std::vector<int> srcX;  // per dest column from dest.left: source surface x
  std::vector<int> srcY;

  StretchMap(int x, int y, int w, int h, int xs, int ys, int ws, int hs, int sdx, int sdy) {
    const int aw = std::abs(w);
    const int ah = std::abs(h);
    dest = RECT{w > 0 ? x : x + w + 1, h > 0 ? y : y + h + 1, 0, 0};
    dest.right = dest.left + aw;
    dest.bottom = dest.top + ah;
    srcX.resize(static_cast<std::size_t>(aw));
    srcY.resize(static_cast<std::size_t>(ah));
    for (int col = 0; col < aw; ++col) {
      const int i = w > 0 ? col : aw - 1 - col;  // index along the destination's direction
      const long long si = (2LL * i + 1) * std::abs(ws) / (2LL * aw);
      srcX[static_cast<std::size_t>(col)] = static_cast<int>((ws > 0 ? xs + si : xs - si) + sdx);
    }
    for (int row = 0; row < ah; ++row) {
      const int j = h > 0 ? row : ah - 1 - row;
      const long long sj = (2LL * j + 1) * std::abs(hs) / (2LL * ah);
      srcY[static_cast<std::size_t>(row)] = static_cast<int>((hs > 0 ? ys + sj : ys - sj) + sdy);
    }
  }
};

// Places and sizes beyond any surface are refused before any arithmetic on them.
bool BlitArgumentsInRange(int x, int y, int w, int h, int xs, int ys, int ws, int hs) {
  for (int v : {x, y, xs, ys}) {
    if (v < -kCoordLimit || v > kCoordLimit) return false;
  }
  for (int v : {w, h, ws, hs}) {
    if (v < -4 * Surface::kMaxSide || v > 4 * Surface::kMaxSide) return false;
  }
  return true;
}

// Runs a per-pixel blend of source into destination over the mapped area.
template <class F>
BOOL BlitPixels(State& d, State* src, int x, int y, int w, int h, int xs, int ys, int ws, int hs, F f) {
  Surface* dt = d.Target();
  if (dt == nullptr || w == 0 || h == 0 || !BlitArgumentsInRange(x, y, w, h, xs, ys, ws, hs)) return FALSE;
  Surface* st = src != nullptr ? src->Target() : nullptr;
  // A copy of the source when it is the destination itself, so overlaps read old pixels.
  Surface copy;
  if (st != nullptr && st == dt) {
    copy = st->Clone();
    st = &copy;
  }
  StretchMap map(x, y, w, h, xs, ys, ws, hs, src != nullptr ? src->Dx() : 0, src != nullptr ? src->Dy() : 0);
  const Region clip = d.Clip();
  const RECT area{map.dest.left + d.Dx(), map.dest.top + d.Dy(), map.dest.right + d.Dx(), map.dest.bottom + d.Dy()};
  const int sw = st != nullptr ? st->Width() : 0;
  const int sh = st != nullptr ? st->Height() : 0;
  ForEachSpan(d, clip, area, [&](std::uint32_t* row, int py, int x0, int x1) {
    const int sy = map.srcY[static_cast<std::size_t>(py - area.top)];
    const std::uint32_t* srow = (st != nullptr && sy >= 0 && sy < sh) ? st->Row(sy) : nullptr;
    for (int px = x0; px < x1; ++px) {
      const int sx = map.srcX[static_cast<std::size_t>(px - area.left)];
      std::optional<std::uint32_t> sp;
      if (srow != nullptr && sx >= 0 && sx < sw) sp = srow[sx];
      f(row[px], sp, px, py);
    }
  });
  return TRUE;
}

// A plain copy at the same size between two surfaces: whole rows at a time.
BOOL CopyRows(State& d, State& src, int x, int y, int w, int h, int xs, int ys) {
  Surface* st = src.Target();
  const Region clip = d.Clip();
  const RECT area{x + d.Dx(), y + d.Dy(), x + w + d.Dx(), y + h + d.Dy()};
  // Surface pixel of the source for a surface pixel of the destination.
  const int offX = xs + src.Dx() - area.left;
  const int offY = ys + src.Dy() - area.top;
  const int sw = st->Width();
  const int sh = st->Height();
  ForEachSpan(d, clip, area, [&](std::uint32_t* row, int py, int x0, int x1) {
    const int sy = py + offY;
    if (sy < 0 || sy >= sh) return;
    const int first = std::max(x0, -offX);
    const int last = std::min(x1, sw - offX);
    if (last <= first) return;
    std::memcpy(row + first, st->Row(sy) + first + offX, static_cast<std::size_t>(last - first) * 4);
  });
  return TRUE;
}

// The blits that blend a source (transparent, alpha) take it with positive sizes only.
bool SourceBlitUsable(const State* src, int w, int h, int ws, int hs) {
  return src != nullptr && src->Target() != nullptr && w > 0 && h > 0 && ws > 0 && hs > 0;
}

BOOL RasterBlit(State& d, State* src, int x, int y, int w, int h, int xs, int ys, int ws, int hs, DWORD rop) {
  const unsigned code = (rop >> 16) & 0xFF;
  if (!BlitArgumentsInRange(x, y, w, h, xs, ys, ws, hs)) return FALSE;
  if (code == 0xCC && src != nullptr && src->Target() != nullptr && d.Target() != nullptr &&
      src->Target() != d.Target() && w > 0 && h > 0 && ws == w && hs == h) {
    return CopyRows(d, *src, x, y, w, h, xs, ys);
  }
  const bool usesSource = RopUsesSource(code);
  if (usesSource && (src == nullptr || src->Target() == nullptr)) return FALSE;
  const bool usesPattern = RopUsesPattern(code);
  const BrushData& brush = *d.gc.brush;
  const int devX0 = d.DevX();
  const int devY0 = d.DevY();
  return BlitPixels(d, usesSource ? src : nullptr, x, y, w, h, xs, ys, ws, hs,
                    [&](std::uint32_t& px, std::optional<std::uint32_t> sp, int sx, int sy) {
                      if (usesSource && !sp) return;  // outside the source: left as it is
                      if (code == 0xCC) {
                        px = *sp;  // a plain copy keeps the source's alpha
                        return;
                      }
                      std::uint32_t pat = 0;
                      if (usesPattern) {
                        auto c = BrushColour(d, brush, sx - devX0, sy - devY0);
                        if (!c) return;
                        pat = *c;
                      }
                      px = Rop3(code, pat, sp.value_or(0), px);
                    });
}

}  // namespace
}  // namespace pm

using pm::Region;

// ---- construction and binding ----

CDC::CDC() : st_(std::make_unique<State>()) {
  st_->ResetObjects();
  m_hDC = reinterpret_cast<HDC>(this);
  std::lock_guard<std::mutex> guard(pm::DcRegistryLock());
  pm::DcRegistry().insert(this);
}

CDC::~CDC() {
  std::lock_guard<std::mutex> guard(pm::DcRegistryLock());
  pm::DcRegistry().erase(this);
}

CDC* CDC::FromHandle(HDC handle) {
  auto* dc = reinterpret_cast<CDC*>(handle);
  std::lock_guard<std::mutex> guard(pm::DcRegistryLock());
  return pm::DcRegistry().count(dc) != 0 && dc->m_hDC == handle ? dc : nullptr;
}

void CDC::AttachSurface(pm::Surface* surface, POINT origin, const RECT& clip) {
  st_->memory = false;
  st_->attached = surface;
  st_->origin = origin;
  st_->baseClip = clip;
  st_->limit.Reset();
  st_->ResetObjects();
  m_hDC = reinterpret_cast<HDC>(this);
}

void CDC::LimitSurfaceClip(const RECT* rects, int count) {
  cairo_region_t* limit = cairo_region_create();
  for (int i = 0; rects != nullptr && i < count; ++i) {
    pm::Region part(pm::RectRegion(rects[i]));
    cairo_region_union(limit, part.get());
  }
  st_->limit.Reset(limit);
}

void CDC::DetachSurface() {
  st_->attached = nullptr;
  st_->limit.Reset();
  st_->ResetObjects();
}

pm::Surface* CDC::GetSurface() const { return st_->Target(); }
POINT CDC::GetSurfaceOrigin() const { return st_->origin; }

BOOL CDC::CreateCompatibleDC(CDC* /*dc*/) {
  st_->memory = true;
  st_->attached = nullptr;
  st_->origin = POINT{};
  st_->ResetObjects();
  m_hDC = reinterpret_cast<HDC>(this);
  return TRUE;
}

BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) return FALSE;
  st_->memory = false;
  st_->attached = nullptr;
  st_->ResetObjects();
  m_hDC = nullptr;
  return TRUE;
}

// ---- objects ----

namespace {

// Puts the object's data into the context's slot; the wrapper of the object selected
// before, or null (and nothing changed) when the object has no data of that kind.
template <class Object, class Data>
Object* SelectInto(Object* object, std::shared_ptr<Data>& slot) {
  auto data = object != nullptr ? pm::LookupGdi<Data>(object->m_hObject) : nullptr;
  if (!data) return nullptr;
  std::shared_ptr<Data> old = std::exchange(slot, data);
  return static_cast<Object*>(pm::WrapperOf(old));
}

template <class Object, class Data>
Object* WrapperOfSlot(const std::shared_ptr<Data>& slot) {
  return static_cast<Object*>(pm::WrapperOf(slot));
}

}  // namespace

CPen* CDC::SelectObject(CPen* pen) { return SelectInto(pen, st_->gc.pen); }

CBrush* CDC::SelectObject(CBrush* brush) { return SelectInto(brush, st_->gc.brush); }

CFont* CDC::SelectObject(CFont* font) {
  // The measured instance is made again from the selected font when next needed.
  st_->gc.fontInst.reset();
  return SelectInto(font, st_->gc.font);
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  if (!st_->memory) return nullptr;
  return SelectInto(bitmap, st_->gc.bitmap);
}

int CDC::SelectObject(CRgn* region) { return SelectClipRgn(region); }

CGdiObject* CDC::SelectObject(CGdiObject* object) {
  if (object == nullptr) return nullptr;
  switch (::GetObjectType(object->m_hObject)) {
    case OBJ_PEN: return SelectObject(static_cast<CPen*>(object));
    case OBJ_BRUSH: return SelectObject(static_cast<CBrush*>(object));
    case OBJ_FONT: return SelectObject(static_cast<CFont*>(object));
    case OBJ_BITMAP: return SelectObject(static_cast<CBitmap*>(object));
    case OBJ_REGION: SelectClipRgn(static_cast<CRgn*>(object)); return nullptr;
    default: return nullptr;
  }
}

HGDIOBJ CDC::SelectObject(HGDIOBJ handle) {
  auto data = pm::LookupGdiObject(handle);
  if (!data) return nullptr;
  CGdiObject* wrapper = pm::WrapperOf(data);
  if (data->kind == pm::GdiKind::Region) {
    // As on Windows: selecting a region answers the type of the new clip region.
    return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(static_cast<CRgn*>(wrapper))));
  }
  CGdiObject* old = SelectObject(wrapper);
  return old != nullptr ? old->m_hObject : nullptr;
}

CGdiObject* CDC::SelectStockObject(int index) {
  auto data = pm::StockGdiObject(index);
  return data ? SelectObject(pm::WrapperOf(data)) : nullptr;
}

CPen* CDC::GetCurrentPen() const { return WrapperOfSlot<CPen>(st_->gc.pen); }
CBrush* CDC::GetCurrentBrush() const { return WrapperOfSlot<CBrush>(st_->gc.brush); }
CFont* CDC::GetCurrentFont() const { return WrapperOfSlot<CFont>(st_->gc.font); }
CBitmap* CDC::GetCurrentBitmap() const { return WrapperOfSlot<CBitmap>(st_->gc.bitmap); }

// ---- modes ----

COLORREF CDC::SetTextColor(COLORREF color) { return std::exchange(st_->gc.text, color & 0xFFFFFF); }
COLORREF CDC::GetTextColor() const { return st_->gc.text; }
COLORREF CDC::SetBkColor(COLORREF color) { return std::exchange(st_->gc.bk, color & 0xFFFFFF); }
COLORREF CDC::GetBkColor() const { return st_->gc.bk; }

int CDC::SetBkMode(int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(st_->gc.bkMode, mode);
}
int CDC::GetBkMode() const { return st_->gc.bkMode; }
UINT CDC::SetTextAlign(UINT flags) { return std::exchange(st_->gc.align, flags); }
UINT CDC::GetTextAlign() const { return st_->gc.align; }

int CDC::SetROP2(int mode) {
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  return std::exchange(st_->gc.rop2, mode);
}
int CDC::GetROP2() const { return st_->gc.rop2; }

int CDC::SetStretchBltMode(int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return std::exchange(st_->gc.stretch, mode);
}
int CDC::GetStretchBltMode() const { return st_->gc.stretch; }

int CDC::SetPolyFillMode(int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return std::exchange(st_->gc.polyFill, mode);
}
int CDC::GetPolyFillMode() const { return st_->gc.polyFill; }

int CDC::SetArcDirection(int direction) {
  if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) return 0;
  return std::exchange(st_->gc.arcDir, direction);
}
int CDC::GetArcDirection() const { return st_->gc.arcDir; }

CPoint CDC::SetBrushOrg(int x, int y) {
  const POINT old = std::exchange(st_->gc.brushOrg, POINT{x, y});
  return CPoint(old);
}

int CDC::SaveDC() {
  st_->saved.push_back(st_->gc);
  return static_cast<int>(st_->saved.size());
}

BOOL CDC::RestoreDC(int savedDc) {
  const int count = static_cast<int>(st_->saved.size());
  int index = savedDc < 0 ? count + savedDc : savedDc - 1;
  if (index < 0 || index >= count) return FALSE;
  st_->gc = st_->saved[static_cast<std::size_t>(index)];
  st_->saved.resize(static_cast<std::size_t>(index));
  return TRUE;
}

// ---- coordinates ----

CPoint CDC::SetViewportOrg(int x, int y) { return CPoint(std::exchange(st_->gc.viewport, POINT{x, y})); }
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  const POINT old = st_->gc.viewport;
  st_->gc.viewport = POINT{old.x + dx, old.y + dy};
  return CPoint(old);
}
CPoint CDC::GetViewportOrg() const { return CPoint(st_->gc.viewport); }
CPoint CDC::SetWindowOrg(int x, int y) { return CPoint(std::exchange(st_->gc.window, POINT{x, y})); }
CPoint CDC::GetWindowOrg() const { return CPoint(st_->gc.window); }

void CDC::DPtoLP(LPPOINT points, int count) const {
  if (points == nullptr) return;
  for (int i = 0; i < count; ++i) {
    points[i].x += st_->gc.window.x - st_->gc.viewport.x;
    points[i].y += st_->gc.window.y - st_->gc.viewport.y;
  }
}
void CDC::DPtoLP(LPRECT rect) const {
  if (rect == nullptr) return;
  POINT p[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  DPtoLP(p, 2);
  *rect = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}
void CDC::LPtoDP(LPPOINT points, int count) const {
  if (points == nullptr) return;
  for (int i = 0; i < count; ++i) {
    points[i].x -= st_->gc.window.x - st_->gc.viewport.x;
    points[i].y -= st_->gc.window.y - st_->gc.viewport.y;
  }
}
void CDC::LPtoDP(LPRECT rect) const {
  if (rect == nullptr) return;
  POINT p[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  LPtoDP(p, 2);
  *rect = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

int CDC::SetGraphicsMode(int mode) {
  if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
  // Leaving the advanced mode needs the identity transform, as on Windows.
  if (mode == GM_COMPATIBLE && !pm::IsIdentity(st_->gc.world)) return 0;
  return std::exchange(st_->gc.graphicsMode, mode);
}

int CDC::GetGraphicsMode() const { return st_->gc.graphicsMode; }

BOOL CDC::SetWorldTransform(const XFORM* transform) {
  if (transform == nullptr || st_->gc.graphicsMode != GM_ADVANCED) return FALSE;
  st_->gc.world = *transform;
  return TRUE;
}

BOOL CDC::GetWorldTransform(XFORM* transform) const {
  if (transform == nullptr) return FALSE;
  *transform = st_->gc.world;
  return TRUE;
}

BOOL CDC::ModifyWorldTransform(const XFORM* transform, DWORD mode) {
  if (st_->gc.graphicsMode != GM_ADVANCED) return FALSE;
  switch (mode) {
    case MWT_IDENTITY: st_->gc.world = XFORM(); return TRUE;
    case MWT_LEFTMULTIPLY:
      if (transform == nullptr) return FALSE;
      st_->gc.world = pm::Combine(*transform, st_->gc.world);
      return TRUE;
    case MWT_RIGHTMULTIPLY:
      if (transform == nullptr) return FALSE;
      st_->gc.world = pm::Combine(st_->gc.world, *transform);
      return TRUE;
    default: return FALSE;
  }
}

int CDC::GetDeviceCaps(int index) const {
  pm::Surface* t = st_->Target();
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return t != nullptr ? t->Width() : 0;
    case VERTRES: return t != nullptr ? t->Height() : 0;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    default: return 0;
  }
}

// ---- clipping ----

int CDC::SelectClipRgn(CRgn* region) {
  if (region == nullptr) {
    st_->gc.clip.Reset();
    return pm::RegionType(st_->Clip().get());
  }
  auto data = pm::LookupGdi<RegionData>(region->m_hObject);
  if (!data) return RGN_ERROR;
  st_->gc.clip.Reset(cairo_region_copy(data->region));
  return pm::RegionType(st_->Clip().get());
}

int CDC::SelectClipRgn(CRgn* region, int mode) {
  if (mode == RGN_COPY) return SelectClipRgn(region);
  auto data = region != nullptr ? pm::LookupGdi<RegionData>(region->m_hObject) : nullptr;
  if (!data) return RGN_ERROR;
  if (!st_->gc.clip) st_->gc.clip.Reset(pm::RectRegion(st_->DeviceBounds()));
  cairo_region_t* c = st_->gc.clip.get();
  switch (mode) {
    case RGN_AND: cairo_region_intersect(c, data->region); break;
    case RGN_OR: cairo_region_union(c, data->region); break;
    case RGN_XOR: cairo_region_xor(c, data->region); break;
    case RGN_DIFF: cairo_region_subtract(c, data->region); break;
    default: return RGN_ERROR;
  }
  return pm::RegionType(st_->Clip().get());
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
  RECT r{x1, y1, x2, y2};
  LPtoDP(&r);
  Region rect(pm::RectRegion(r));
  if (!st_->gc.clip) {
    st_->gc.clip = rect;
  } else {
    cairo_region_intersect(st_->gc.clip.get(), rect.get());
  }
  return pm::RegionType(st_->Clip().get());
}

int CDC::IntersectClipRect(LPCRECT rect) {
  return rect == nullptr ? RGN_ERROR : IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom);
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) {
  RECT r{x1, y1, x2, y2};
  LPtoDP(&r);
  if (!st_->gc.clip) st_->gc.clip.Reset(pm::RectRegion(st_->DeviceBounds()));
  Region rect(pm::RectRegion(r));
  cairo_region_subtract(st_->gc.clip.get(), rect.get());
  return pm::RegionType(st_->Clip().get());
}

int CDC::ExcludeClipRect(LPCRECT rect) {
  return rect == nullptr ? RGN_ERROR : ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom);
}

int CDC::GetClipBox(LPRECT rect) const {
  if (rect == nullptr) return RGN_ERROR;
  const Region clip = st_->Clip();
  cairo_rectangle_int_t e;
  cairo_region_get_extents(clip.get(), &e);
  *rect = RECT{e.x - st_->Dx(), e.y - st_->Dy(), e.x + e.width - st_->Dx(), e.y + e.height - st_->Dy()};
  if (e.width == 0 || e.height == 0) *rect = RECT{0, 0, 0, 0};
  return pm::RegionType(clip.get());
}

BOOL CDC::PtVisible(int x, int y) const {
  const Region clip = st_->Clip();
  return cairo_region_contains_point(clip.get(), x + st_->Dx(), y + st_->Dy()) ? TRUE : FALSE;
}

BOOL CDC::RectVisible(LPCRECT rect) const {
  if (rect == nullptr) return FALSE;
  const Region clip = st_->Clip();
  cairo_rectangle_int_t r{rect->left + st_->Dx(), rect->top + st_->Dy(), rect->right - rect->left,
                          rect->bottom - rect->top};
  if (r.width <= 0 || r.height <= 0) return FALSE;
  return cairo_region_contains_rectangle(clip.get(), &r) != CAIRO_REGION_OVERLAP_OUT ? TRUE : FALSE;
}

// ---- lines and shapes ----

CPoint CDC::MoveTo(int x, int y) { return CPoint(std::exchange(st_->gc.current, POINT{x, y})); }
CPoint CDC::GetCurrentPosition() const { return CPoint(st_->gc.current); }

BOOL CDC::LineTo(int x, int y) {
  const POINT from = st_->gc.current;
  const POINT pts[2] = {from, POINT{x, y}};
  Polyline(pts, 2);
  st_->gc.current = POINT{x, y};
  return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count) {
  if (points == nullptr || count < 2) return FALSE;
  if (st_->segmentSink) {
    for (int i = 1; i < count; ++i) st_->segmentSink->Segment(points[i - 1], points[i]);
  }
  const PenData& pen = *st_->gc.pen;
  if (pen.Style() == PS_NULL || st_->Target() == nullptr) return TRUE;
  if (pm::IsThinPen(pen)) {
    const Region clip = st_->Clip();
    pm::PixelLine line(*st_, clip);
    line.Polyline(points, count);
    return TRUE;
  }
  pm::StrokeWithPen(*st_, pm::PointsBounds(points, count), [&](cairo_t* cr) {
    cairo_move_to(cr, points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) cairo_line_to(cr, points[i].x, points[i].y);
  });
  return TRUE;
}

BOOL CDC::PolyPolyline(const POINT* points, const DWORD* counts, int polylines) {
  if (points == nullptr || counts == nullptr || polylines <= 0) return FALSE;
  for (int i = 0; i < polylines; ++i) {
    Polyline(points, static_cast<int>(counts[i]));
    points += counts[i];
  }
  return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count) {
  if (points == nullptr || count < 2) return FALSE;
  const INT counts[1] = {count};
  return PolyPolygon(points, counts, 1);
}

BOOL CDC::PolyPolygon(const POINT* points, const INT* counts, int polygons) {
  if (points == nullptr || counts == nullptr || polygons <= 0) return FALSE;
  int total = 0;
  for (int p = 0; p < polygons; ++p) {
    if (counts[p] < 2) return FALSE;
    total += counts[p];
  }
  if (st_->Target() == nullptr) return TRUE;
  const RECT bounds = pm::PointsBounds(points, total);
  const cairo_fill_rule_t rule = st_->gc.polyFill == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
  // The interior: pixels whose centres lie inside the outline.
  pm::FillWithBrush(*st_, bounds, rule, 0.0, [&](cairo_t* cr) {
    const POINT* p = points;
    for (int k = 0; k < polygons; ++k) {
      cairo_move_to(cr, p[0].x, p[0].y);
      for (int i = 1; i < counts[k]; ++i) cairo_line_to(cr, p[i].x, p[i].y);
      cairo_close_path(cr);
      p += counts[k];
    }
  });
  const PenData& pen = *st_->gc.pen;
  if (pen.Style() == PS_NULL) return TRUE;
  const POINT* p = points;
  if (pm::IsThinPen(pen)) {
    const Region clip = st_->Clip();
    pm::PixelLine line(*st_, clip);
    for (int k = 0; k < polygons; ++k) {
      for (int i = 0; i < counts[k]; ++i) {
        const POINT& a = p[i];
        const POINT& b = p[(i + 1) % counts[k]];
        line.Segment(a.x, a.y, b.x, b.y);
      }
      p += counts[k];
    }
    return TRUE;
  }
  pm::StrokeWithPen(*st_, bounds, [&](cairo_t* cr) {
    const POINT* q = points;
    for (int k = 0; k < polygons; ++k) {
      cairo_move_to(cr, q[0].x, q[0].y);
      for (int i = 1; i < counts[k]; ++i) cairo_line_to(cr, q[i].x, q[i].y);
      cairo_close_path(cr);
      q += counts[k];
    }
  });
  return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
  const RECT r = pm::NormalisedRect(x1, y1, x2, y2);
  if (st_->Target() == nullptr) return TRUE;
  const PenData& pen = *st_->gc.pen;
  const int style = pen.Style();
  const int w = pen.Width();
  const Region clip = st_->Clip();
  const int dx = st_->Dx();
  const int dy = st_->Dy();
  const bool inside = style == PS_INSIDEFRAME;
  // The brush fills what lies inside the pen's centre line (one pixel less without a pen).
  RECT fill{r.left, r.top, r.right - 1, r.bottom - 1};
  if (inside) fill = r;
  pm::FillAreaWithBrush(*st_, clip, RECT{fill.left + dx, fill.top + dy, fill.right + dx, fill.bottom + dy},
                        *st_->gc.brush, st_->gc.rop2);
  if (style == PS_NULL) return TRUE;
  if (w <= 1 && !inside) {
    pm::PixelLine line(*st_, clip);
    const LONG r1 = r.right - 1;
    const LONG b1 = r.bottom - 1;
    if (r1 <= r.left || b1 <= r.top) {
      // One pixel wide or high: the outline is the whole box.
      const std::uint32_t colour = pm::OpaqueArgb(pen.pen.lopnColor);
      const int rop = st_->gc.rop2;
      pm::ForEachSpan(*st_, clip, RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy},
                      [&](std::uint32_t* row, int, int a, int b) {
                        for (int x = a; x < b; ++x) row[x] = pm::Rop2(rop, row[x], colour);
                      });
      return TRUE;
    }
    line.Segment(r.left, r.top, r1, r.top);
    line.Segment(r1, r.top, r1, b1);
    line.Segment(r1, b1, r.left, b1);
    line.Segment(r.left, b1, r.left, r.top);
    return TRUE;
  }
  // Wide pens: a frame of w pixels centred on the outline (inside the box for inside-frame pens).
  RECT outer;
  if (inside) {
    outer = r;
  } else {
    const int a = (w - 1) / 2;
    outer = RECT{r.left - a, r.top - a, r.right - 1 - a + w, r.bottom - 1 - a + w};
  }
  RECT inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
  Region frame(pm::RectRegion(RECT{outer.left + dx, outer.top + dy, outer.right + dx, outer.bottom + dy}));
  if (inner.right > inner.left && inner.bottom > inner.top) {
    Region hole(pm::RectRegion(RECT{inner.left + dx, inner.top + dy, inner.right + dx, inner.bottom + dy}));
    cairo_region_subtract(frame.get(), hole.get());
  }
  const std::uint32_t colour = pm::OpaqueArgb(pen.pen.lopnColor);
  const int rop = st_->gc.rop2;
  pm::ForEachRegionSpan(*st_, clip, frame.get(), [&](std::uint32_t* row, int, int a, int b) {
    for (int x = a; x < b; ++x) row[x] = pm::Rop2(rop, row[x], colour);
  });
  return TRUE;
}

BOOL CDC::Rectangle(LPCRECT rect) {
  return rect == nullptr ? FALSE : Rectangle(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight) {
  const RECT r = pm::NormalisedRect(x1, y1, x2, y2);
  if (st_->Target() == nullptr) return TRUE;
  const double rx = std::abs(ellipseWidth) / 2.0;
  const double ry = std::abs(ellipseHeight) / 2.0;
  // The interior: pixels whose centres lie inside the outline's centre line (the same path
  // the pen follows), so that the corners' fill never reaches past the pen.
  pm::FillWithBrush(*st_, r, CAIRO_FILL_RULE_WINDING, 0.5, [&](cairo_t* cr) {
    pm::RoundRectPath(cr, r.left, r.top, r.right - 1, r.bottom - 1, rx, ry);
  });
  const PenData& pen = *st_->gc.pen;
  const double inset = pen.Style() == PS_INSIDEFRAME ? (pen.Width() - 1) / 2.0 : 0.0;
  pm::StrokeWithPen(*st_, r, [&](cairo_t* cr) {
    // Pixel-centre coordinates of the outline: the last column is right - 1.
    const double off = pm::StrokeOffset(pen.Width());
    cairo_translate(cr, -off, -off);
    cairo_translate(cr, 0.5, 0.5);
    pm::RoundRectPath(cr, r.left + inset, r.top + inset, r.right - 1 - inset, r.bottom - 1 - inset, rx, ry);
  });
  return TRUE;
}

BOOL CDC::RoundRect(LPCRECT rect, POINT ellipse) {
  return rect == nullptr ? FALSE : RoundRect(rect->left, rect->top, rect->right, rect->bottom, ellipse.x, ellipse.y);
}

namespace pm {
namespace {

enum class ArcKind { Ellipse, Arc, Pie, Chord };

BOOL DrawArcShape(State& s, ArcKind kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  const RECT r = NormalisedRect(x1, y1, x2, y2);
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return FALSE;
  if (s.Target() == nullptr) return TRUE;
  const double cx = (r.left + r.right) / 2.0;
  const double cy = (r.top + r.bottom) / 2.0;
  const double rx = (r.right - r.left) / 2.0;
  const double ry = (r.bottom - r.top) / 2.0;
  const double a0 = RadialAngle(cx, cy, rx, ry, x3, y3);
  double a1 = RadialAngle(cx, cy, rx, ry, x4, y4);
  const bool clockwise = s.gc.arcDir == AD_CLOCKWISE;
  // Screen y grows downwards: a counter-clockwise arc on screen runs to smaller angles.
  if (!clockwise) {
    while (a1 >= a0) a1 -= 2 * kPi;
  } else {
    while (a1 <= a0) a1 += 2 * kPi;
  }
  auto arcPath = [&](cairo_t* cr, double erx, double ery) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, erx > 0 ? erx : 1e-6, ery > 0 ? ery : 1e-6);
    if (kind == ArcKind::Ellipse) {
      cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    } else {
      if (kind == ArcKind::Pie) cairo_move_to(cr, 0, 0);
      if (clockwise) {
        cairo_arc(cr, 0, 0, 1, a0, a1);
      } else {
        cairo_arc_negative(cr, 0, 0, 1, a0, a1);
      }
      if (kind != ArcKind::Arc) cairo_close_path(cr);
    }
    cairo_restore(cr);
  };
  if (kind != ArcKind::Arc) {
    FillWithBrush(s, r, CAIRO_FILL_RULE_WINDING, 0.0, [&](cairo_t* cr) { arcPath(cr, rx, ry); });
  }
  const PenData& pen = *s.gc.pen;
  // The outline runs through the centres of the outermost pixels (inside the box for
  // inside-frame pens).
  const double inset = pen.Style() == PS_INSIDEFRAME ? pen.Width() / 2.0 : 0.5;
  const double off = StrokeOffset(pen.Width());
  StrokeWithPen(s, r, [&](cairo_t* cr) {
    cairo_translate(cr, -off, -off);
    arcPath(cr, rx - inset, ry - inset);
  });
  return TRUE;
}

}  // namespace
}  // namespace pm

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) {
  return pm::DrawArcShape(*st_, pm::ArcKind::Ellipse, x1, y1, x2, y2, 0, 0, 0, 0);
}
BOOL CDC::Ellipse(LPCRECT rect) {
  return rect == nullptr ? FALSE : Ellipse(rect->left, rect->top, rect->right, rect->bottom);
}
BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return pm::DrawArcShape(*st_, pm::ArcKind::Arc, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Arc(LPCRECT rect, POINT start, POINT end) {
  return rect == nullptr ? FALSE
                         : Arc(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y);
}
BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return pm::DrawArcShape(*st_, pm::ArcKind::Pie, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Pie(LPCRECT rect, POINT start, POINT end) {
  return rect == nullptr ? FALSE
                         : Pie(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y);
}
BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return pm::DrawArcShape(*st_, pm::ArcKind::Chord, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Chord(LPCRECT rect, POINT start, POINT end) {
  return rect == nullptr ? FALSE
                         : Chord(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y);
}

// ---- fills ----

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
  auto data = brush != nullptr ? pm::LookupGdi<BrushData>(brush->m_hObject) : nullptr;
  if (rect == nullptr || !data || st_->Target() == nullptr) return;
  const RECT r{rect->left + st_->Dx(), rect->top + st_->Dy(), rect->right + st_->Dx(), rect->bottom + st_->Dy()};
  pm::FillAreaWithBrush(*st_, st_->Clip(), r, *data, R2_COPYPEN);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  if (rect == nullptr) return;
  // As in the class library, the colour stays the background colour afterwards.
  SetBkColor(color);
  if (st_->Target() == nullptr) return;
  const RECT n = pm::NormalisedRect(rect->left, rect->top, rect->right, rect->bottom);
  const RECT r{n.left + st_->Dx(), n.top + st_->Dy(), n.right + st_->Dx(), n.bottom + st_->Dy()};
  pm::FillAreaWithColour(*st_, st_->Clip(), r, pm::OpaqueArgb(color));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  const RECT r = pm::ClampRect(x, y, static_cast<long long>(x) + cx, static_cast<long long>(y) + cy);
  FillSolidRect(&r, color);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
  if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) return;
  const RECT r = pm::ClampRect(rect->left, rect->top, rect->right, rect->bottom);
  const RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                         {r.left, r.bottom - 1, r.right, r.bottom},
                         {r.left, r.top + 1, r.left + 1, r.bottom - 1},
                         {r.right - 1, r.top + 1, r.right, r.bottom - 1}};
  for (const RECT& side : sides) FillRect(&side, brush);
}

void CDC::InvertRect(LPCRECT rect) {
  if (rect == nullptr || st_->Target() == nullptr) return;
  const RECT r{rect->left + st_->Dx(), rect->top + st_->Dy(), rect->right + st_->Dx(), rect->bottom + st_->Dy()};
  pm::ForEachSpan(*st_, st_->Clip(), r, [](std::uint32_t* row, int, int x0, int x1) {
    for (int x = x0; x < x1; ++x) row[x] = 0xFF000000u | (~row[x] & 0xFFFFFFu);
  });
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
  if (rect != nullptr) {
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
  }
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
  FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

void CDC::DrawFocusRect(LPCRECT rect) {
  if (rect == nullptr || st_->Target() == nullptr) return;
  const RECT r = pm::ClampRect(rect->left, rect->top, rect->right, rect->bottom);
  const Region clip = st_->Clip();
  const int dx = st_->Dx();
  const int dy = st_->Dy();
  cairo_rectangle_int_t ext;
  cairo_region_get_extents(clip.get(), &ext);
  // Only the part of each side inside the clip extents is walked.
  const LONG xFrom = std::max<LONG>(r.left, ext.x - dx);
  const LONG xTo = std::min<LONG>(r.right, ext.x + ext.width - dx);
  const LONG yFrom = std::max<LONG>(r.top + 1, ext.y - dy);
  const LONG yTo = std::min<LONG>(r.bottom - 1, ext.y + ext.height - dy);
  // Every other pixel of the border inverted, so drawing it twice removes it.
  auto invert = [&](int lx, int ly) {
    const int x = lx + dx;
    const int y = ly + dy;
    if (((lx + ly) & 1) != 0 || !cairo_region_contains_point(clip.get(), x, y)) return;
    std::uint32_t& px = st_->Target()->Row(y)[x];
    px = 0xFF000000u | (~px & 0xFFFFFFu);
  };
  for (int x = xFrom; x < xTo; ++x) {
    invert(x, r.top);
    if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
  }
  for (int y = yFrom; y < yTo; ++y) {
    invert(r.left, y);
    if (r.right - 1 > r.left) invert(r.right - 1, y);
  }
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush) {
  auto rgn = region != nullptr ? pm::LookupGdi<RegionData>(region->m_hObject) : nullptr;
  auto br = brush != nullptr ? pm::LookupGdi<BrushData>(brush->m_hObject) : nullptr;
  if (!rgn || !br) return FALSE;
  if (st_->Target() == nullptr) return TRUE;
  Region surfaceRgn(cairo_region_copy(rgn->region));
  cairo_region_translate(surfaceRgn.get(), st_->Dx(), st_->Dy());
  const Region clip = st_->Clip();
  if (br->brush.lbStyle == BS_SOLID) {
    // One colour: whole spans at once.
    const std::uint32_t argb = pm::OpaqueArgb(br->brush.lbColor);
    pm::ForEachRegionSpan(*st_, clip, surfaceRgn.get(),
                          [&](std::uint32_t* row, int, int x0, int x1) { std::fill(row + x0, row + x1, argb); });
    return TRUE;
  }
  const int devX0 = st_->DevX();
  const int devY0 = st_->DevY();
  pm::ForEachRegionSpan(*st_, clip, surfaceRgn.get(), [&](std::uint32_t* row, int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x) {
      auto c = pm::BrushColour(*st_, *br, x - devX0, y - devY0);
      if (c) row[x] = *c;
    }
  });
  return TRUE;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height) {
  auto rgn = region != nullptr ? pm::LookupGdi<RegionData>(region->m_hObject) : nullptr;
  if (!rgn || brush == nullptr || width < 0 || height < 0) return FALSE;
  // The frame is what the region loses when it is shrunk by width and height on every side:
  // the pixels whose neighbours that far away are not all inside.
  Region inner(cairo_region_copy(rgn->region));
  const int shifts[4][2] = {{width, 0}, {-width, 0}, {0, height}, {0, -height}};
  for (const auto& s : shifts) {
    Region moved(cairo_region_copy(rgn->region));
    cairo_region_translate(moved.get(), s[0], s[1]);
    cairo_region_intersect(inner.get(), moved.get());
  }
  Region frame(cairo_region_copy(rgn->region));
  cairo_region_subtract(frame.get(), inner.get());
  CRgn frameRgn;
  if (!frameRgn.CreateRectRgn(0, 0, 0, 0)) return FALSE;
  auto fd = pm::LookupGdi<RegionData>(frameRgn.m_hObject);
  cairo_region_destroy(fd->region);
  fd->region = cairo_region_copy(frame.get());
  return FillRgn(&frameRgn, brush);
}

BOOL CDC::PaintRgn(CRgn* region) { return FillRgn(region, GetCurrentBrush()); }

BOOL CDC::InvertRgn(CRgn* region) {
  auto rgn = region != nullptr ? pm::LookupGdi<RegionData>(region->m_hObject) : nullptr;
  if (!rgn) return FALSE;
  if (st_->Target() == nullptr) return TRUE;
  Region surfaceRgn(cairo_region_copy(rgn->region));
  cairo_region_translate(surfaceRgn.get(), st_->Dx(), st_->Dy());
  pm::ForEachRegionSpan(*st_, st_->Clip(), surfaceRgn.get(), [](std::uint32_t* row, int, int x0, int x1) {
    for (int x = x0; x < x1; ++x) row[x] = 0xFF000000u | (~row[x] & 0xFFFFFFu);
  });
  return TRUE;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
  const unsigned code = (rop >> 16) & 0xFF;
  if (pm::RopUsesSource(code)) return FALSE;
  // A solid brush copied as it is: one fill, not a raster operation per pixel.
  if (rop == PATCOPY && st_->gc.brush->brush.lbStyle == BS_SOLID && st_->Target() != nullptr) {
    const long long x2 = static_cast<long long>(x) + width;
    const long long y2 = static_cast<long long>(y) + height;
    const RECT n = pm::ClampRect(std::min<long long>(x, x2), std::min<long long>(y, y2), std::max<long long>(x, x2),
                                 std::max<long long>(y, y2));
    const RECT r{n.left + st_->Dx(), n.top + st_->Dy(), n.right + st_->Dx(), n.bottom + st_->Dy()};
    pm::FillAreaWithColour(*st_, st_->Clip(), r, pm::OpaqueArgb(st_->gc.brush->brush.lbColor));
    return TRUE;
  }
  return pm::RasterBlit(*st_, nullptr, x, y, width, height, 0, 0, width, height, rop);
}

// ---- pixels ----

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  if (st_->Target() == nullptr || !PtVisible(x, y)) return CLR_INVALID;
  st_->Target()->SetPixelAt(x + st_->Dx(), y + st_->Dy(), pm::OpaqueArgb(color));
  return color & 0xFFFFFF;
}

BOOL CDC::SetPixelV(int x, int y, COLORREF color) { return SetPixel(x, y, color) != CLR_INVALID ? TRUE : FALSE; }

COLORREF CDC::GetPixel(int x, int y) const {
  if (st_->Target() == nullptr || !PtVisible(x, y)) return CLR_INVALID;
  return st_->Target()->ColorAt(x + st_->Dx(), y + st_->Dy());
}

// ---- blits ----

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop) {
  return StretchBlt(x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     DWORD rop) {
  if (srcWidth == 0 || srcHeight == 0) return FALSE;
  if (!pm::MapBlitDest(*st_, x, y, width, height)) return FALSE;
  pm::State* source = src != nullptr ? src->st_.get() : nullptr;
  if (st_->gc.stretch == HALFTONE && rop == SRCCOPY && (width != srcWidth || height != srcHeight) &&
      pm::SourceBlitUsable(source, width, height, srcWidth, srcHeight) && st_->Target() != nullptr &&
      source->Target() != st_->Target() &&
      pm::BlitArgumentsInRange(x, y, width, height, xSrc, ySrc, srcWidth, srcHeight)) {
    // Halftone: each destination pixel averages the source pixels it covers (area sampling).
    pm::PaintScaled(*st_, *source, x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, CAIRO_OPERATOR_SOURCE,
                    1.0, true, CAIRO_FILTER_GOOD);
    return TRUE;
  }
  return pm::RasterBlit(*st_, src != nullptr ? src->st_.get() : nullptr, x, y, width, height, xSrc, ySrc, srcWidth,
                        srcHeight, rop);
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                         int srcHeight, UINT transparentColor) {
  if (!pm::SourceBlitUsable(src != nullptr ? src->st_.get() : nullptr, width, height, srcWidth, srcHeight)) {
    return FALSE;
  }
  const COLORREF key = transparentColor & 0xFFFFFF;
  const std::uint32_t keyRgb = pm::OpaqueArgb(key) & 0xFFFFFFu;
  if (!pm::MapBlitDest(*st_, x, y, width, height)) return FALSE;
  return pm::BlitPixels(*st_, src->st_.get(), x, y, width, height, xSrc, ySrc, srcWidth, srcHeight,
                        [&](std::uint32_t& px, std::optional<std::uint32_t> sp, int, int) {
                          if (!sp) return;
                          // Opaque pixels compare as they are; others with premultiplication undone.
                          const bool isKey = (*sp >> 24) == 255 ? (*sp & 0xFFFFFFu) == keyRgb
                                                                : pm::ArgbToColor(*sp) == key;
                          if (isKey) return;
                          px = *sp | 0xFF000000u;
                        });
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     BLENDFUNCTION blend) {
  if (!pm::SourceBlitUsable(src != nullptr ? src->st_.get() : nullptr, width, height, srcWidth, srcHeight) ||
      blend.BlendOp != AC_SRC_OVER) {
    return FALSE;
  }
  const unsigned ca = blend.SourceConstantAlpha;
  if (!pm::MapBlitDest(*st_, x, y, width, height)) return FALSE;
  const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
  pm::State* source = src->st_.get();
  if (width == srcWidth && height == srcHeight && width > 0 && height > 0 && source->Target() != st_->Target() &&
      pm::BlitArgumentsInRange(x, y, width, height, xSrc, ySrc, srcWidth, srcHeight)) {
    // Unscaled: pixman's "over" with the constant alpha as a mask, the same arithmetic as below.
    pm::PaintScaled(*st_, *source, x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, CAIRO_OPERATOR_OVER,
                    ca / 255.0, perPixel, CAIRO_FILTER_NEAREST);
    return TRUE;
  }
  return pm::BlitPixels(*st_, src->st_.get(), x, y, width, height, xSrc, ySrc, srcWidth, srcHeight,
                        [&](std::uint32_t& px, std::optional<std::uint32_t> sp, int, int) {
                          if (!sp) return;
                          const std::uint32_t s = perPixel ? *sp : (*sp | 0xFF000000u);
                          // Premultiplied source scaled by the constant alpha, then "over".
                          std::uint32_t out = 0;
                          const unsigned sa = (((s >> 24) & 0xFF) * ca + 127) / 255;
                          for (int shift = 0; shift <= 24; shift += 8) {
                            const unsigned sc = (((s >> shift) & 0xFF) * ca + 127) / 255;
                            const unsigned dc = (px >> shift) & 0xFF;
                            const unsigned v = sc + (dc * (255 - sa) + 127) / 255;
                            out |= static_cast<std::uint32_t>(std::min(v, 255u)) << shift;
                          }
                          px = out;
                        });
}

BOOL CDC::GradientFill(const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh, ULONG meshCount, ULONG mode) {
  if (vertices == nullptr || mesh == nullptr || mode > GRADIENT_FILL_TRIANGLE) return FALSE;
  for (ULONG i = 0; i < vertexCount; ++i) {
    if (std::abs(static_cast<long long>(vertices[i].x)) > pm::kCoordLimit ||
        std::abs(static_cast<long long>(vertices[i].y)) > pm::kCoordLimit) {
      return FALSE;
    }
  }
  if (st_->Target() == nullptr) return TRUE;
  const Region clip = st_->Clip();
  const int dx = st_->Dx();
  const int dy = st_->Dy();
  auto channel = [](USHORT a, USHORT b, double t) {
    const double v = (a >> 8) + ((b >> 8) - (a >> 8)) * t;
    return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
  };
  if (mode == GRADIENT_FILL_TRIANGLE) {
    const auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
    for (ULONG i = 0; i < meshCount; ++i) {
      const GRADIENT_TRIANGLE& t = tris[i];
      if (t.Vertex1 >= vertexCount || t.Vertex2 >= vertexCount || t.Vertex3 >= vertexCount) return FALSE;
      const TRIVERTEX& a = vertices[t.Vertex1];
      const TRIVERTEX& b = vertices[t.Vertex2];
      const TRIVERTEX& c = vertices[t.Vertex3];
      const double det = static_cast<double>(b.y - c.y) * (a.x - c.x) + static_cast<double>(c.x - b.x) * (a.y - c.y);
      if (det == 0) continue;
      const RECT box{std::min({a.x, b.x, c.x}) + dx, std::min({a.y, b.y, c.y}) + dy,
                     std::max({a.x, b.x, c.x}) + dx, std::max({a.y, b.y, c.y}) + dy};
      pm::ForEachSpan(*st_, clip, box, [&](std::uint32_t* row, int py, int x0, int x1) {
        for (int px = x0; px < x1; ++px) {
          const double lx = px - dx + 0.5;
          const double ly = py - dy + 0.5;
          const double w1 = ((b.y - c.y) * (lx - c.x) + (c.x - b.x) * (ly - c.y)) / det;
          const double w2 = ((c.y - a.y) * (lx - c.x) + (a.x - c.x) * (ly - c.y)) / det;
          const double w3 = 1 - w1 - w2;
          if (w1 < 0 || w2 < 0 || w3 < 0) continue;
          auto mix = [&](USHORT va, USHORT vb, USHORT vc) {
            const double v = (va >> 8) * w1 + (vb >> 8) * w2 + (vc >> 8) * w3;
            return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
          };
          row[px] = 0xFF000000u | (mix(a.Red, b.Red, c.Red) << 16) | (mix(a.Green, b.Green, c.Green) << 8) |
                    mix(a.Blue, b.Blue, c.Blue);
        }
      });
    }
    return TRUE;
  }
  const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
  for (ULONG i = 0; i < meshCount; ++i) {
    if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount) return FALSE;
    const TRIVERTEX& a = vertices[rects[i].UpperLeft];
    const TRIVERTEX& b = vertices[rects[i].LowerRight];
    const RECT r = pm::NormalisedRect(a.x, a.y, b.x, b.y);
    const bool horizontal = mode == GRADIENT_FILL_RECT_H;
    // Colours run from the first vertex's side to the second's.
    const TRIVERTEX& from = horizontal ? (a.x <= b.x ? a : b) : (a.y <= b.y ? a : b);
    const TRIVERTEX& to = &from == &a ? b : a;
    const int span = horizontal ? r.right - r.left : r.bottom - r.top;
    pm::ForEachSpan(*st_, clip, RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy},
                    [&](std::uint32_t* row, int py, int x0, int x1) {
                      for (int px = x0; px < x1; ++px) {
                        const int pos = horizontal ? px - dx - r.left : py - dy - r.top;
                        const double t = span > 1 ? static_cast<double>(pos) / (span - 1) : 0.0;
                        row[px] = 0xFF000000u | (channel(from.Red, to.Red, t) << 16) |
                                  (channel(from.Green, to.Green, t) << 8) | channel(from.Blue, to.Blue, t);
                      }
                    });
  }
  return TRUE;
}

// ---- text ----

namespace pm {
namespace {

// Draws one line of text with its cell's top-left corner at (x, y), logical.
void DrawTextRun(State& s, int x, int y, std::wstring_view text, int width, const RECT* clipRect,
                 bool expandTabs = false) {
  Surface* t = s.Target();
  if (t == nullptr) return;
  const FontInstance& font = s.Font();
  const TEXTMETRICW& m = font.Metrics();
  Region clip = s.Clip();
  if (clipRect != nullptr) {
    Region r(RectRegion(RECT{clipRect->left + s.Dx(), clipRect->top + s.Dy(), clipRect->right + s.Dx(),
                             clipRect->bottom + s.Dy()}));
    cairo_region_intersect(clip.get(), r.get());
  }
  if (s.gc.bkMode == OPAQUE && width > 0) {
    FillAreaWithColour(s, clip, RECT{x + s.Dx(), y + s.Dy(), x + width + s.Dx(), y + m.tmHeight + s.Dy()},
                       OpaqueArgb(s.gc.bk));
  }
  if (text.empty()) return;
  cairo_t* cr = OpenCairo(s, clip);
  if (cr == nullptr) return;
  const COLORREF c = s.gc.text;
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
  const LONG escapement = s.gc.font->font.lfEscapement;
  cairo_translate(cr, x, y);
  if (escapement != 0) cairo_rotate(cr, -escapement * kPi / 1800.0);
  font.Draw(cr, text, expandTabs);
  const double thickness = std::max(1.0, std::round(font.EmPixels() / 14.0));
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  if (s.gc.font->font.lfUnderline != 0) {
    cairo_rectangle(cr, 0, m.tmAscent + 1, width, thickness);
    cairo_fill(cr);
  }
  if (s.gc.font->font.lfStrikeOut != 0) {
    cairo_rectangle(cr, 0, m.tmAscent - std::round(font.EmPixels() * 0.3), width, thickness);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
}

}  // namespace
}  // namespace pm

BOOL CDC::TextOut(int x, int y, const CString& text) { return TextOut(x, y, text.GetString(), text.GetLength()); }

BOOL CDC::TextOut(int x, int y, const wchar_t* text, int count) {
  if (text == nullptr || count < 0) return FALSE;
  const std::wstring_view view(text, static_cast<std::size_t>(count));
  const pm::FontInstance& font = st_->Font();
  const TEXTMETRICW& m = font.Metrics();
  const int width = font.TextWidth(view);
  const UINT align = st_->gc.align;
  const bool updateCp = (align & TA_UPDATECP) != 0;
  if (updateCp) {
    x = st_->gc.current.x;
    y = st_->gc.current.y;
  }
  int left = x;
  if ((align & TA_CENTER) == TA_CENTER) {
    left = x - width / 2;
  } else if ((align & TA_RIGHT) != 0) {
    left = x - width;
  }
  int top = y;
  if ((align & TA_BASELINE) == TA_BASELINE) {
    top = y - m.tmAscent;
  } else if ((align & TA_BOTTOM) != 0) {
    top = y - m.tmHeight;
  }
  pm::DrawTextRun(*st_, left, top, view, width, nullptr);
  if (updateCp) {
    if ((align & TA_CENTER) == TA_CENTER) {
      // the current position stays
    } else if ((align & TA_RIGHT) != 0) {
      st_->gc.current.x = x - width;
    } else {
      st_->gc.current.x = x + width;
    }
  }
  return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, const INT* /*dx*/) {
  if (rect != nullptr && (options & ETO_OPAQUE) != 0) {
    const COLORREF bk = st_->gc.bk;
    const RECT r = *rect;
    const Region clip = st_->Clip();
    pm::FillAreaWithColour(*st_, clip,
                           RECT{r.left + st_->Dx(), r.top + st_->Dy(), r.right + st_->Dx(), r.bottom + st_->Dy()},
                           pm::OpaqueArgb(bk));
  }
  if (text.IsEmpty()) return TRUE;
  if (rect != nullptr && (options & ETO_CLIPPED) != 0) {
    const int saved = SaveDC();
    IntersectClipRect(rect);
    const BOOL ok = TextOut(x, y, text);
    RestoreDC(saved);
    return ok;
  }
  return TextOut(x, y, text);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
  return DrawText(text.GetString(), text.GetLength(), rect, format);
}

int CDC::DrawText(const wchar_t* text, int count, LPRECT rect, UINT format) {
  if (text == nullptr || rect == nullptr) return 0;
  if (count < 0) count = static_cast<int>(std::wcslen(text));
  const pm::FontInstance& font = st_->Font();
  const TEXTMETRICW& m = font.Metrics();
  const int lineHeight = m.tmHeight + ((format & DT_EXTERNALLEADING) != 0 ? m.tmExternalLeading : 0);
  const int boxWidth = rect->right - rect->left;
  const bool expandTabs = (format & DT_EXPANDTABS) != 0;
  // Kept per thread, so that texts drawn again reuse the lines' storage.
  thread_local pm::TextLines lines;
  pm::LayoutTextLines(std::wstring_view(text, static_cast<std::size_t>(count)), format, boxWidth,
                      [&font, expandTabs](std::wstring_view t) { return font.TextWidth(t, expandTabs); }, lines);
  if (count == 0 && (format & DT_SINGLELINE) == 0) lines.clear();
  int textWidth = 0;
  for (const auto& line : lines) textWidth = std::max(textWidth, line.width);
  const int textHeight = static_cast<int>(lines.size()) * lineHeight;
  if ((format & DT_CALCRECT) != 0) {
    rect->right = rect->left + textWidth;
    rect->bottom = rect->top + textHeight;
    return textHeight;
  }
  int y = rect->top;
  const bool single = (format & DT_SINGLELINE) != 0;
  if (single && (format & DT_VCENTER) != 0) {
    y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  } else if (single && (format & DT_BOTTOM) != 0) {
    y = rect->bottom - lineHeight;
  }
  const RECT* clip = (format & DT_NOCLIP) != 0 ? nullptr : rect;
  for (const auto& line : lines) {
    int x = rect->left;
    if ((format & DT_CENTER) != 0) {
      x = rect->left + (boxWidth - line.width) / 2;
    } else if ((format & DT_RIGHT) != 0) {
      x = rect->right - line.width;
    }
    pm::DrawTextRun(*st_, x, y, line.text, line.width, clip, expandTabs);
    y += lineHeight;
  }
  if (single && (format & (DT_VCENTER | DT_BOTTOM)) != 0) return y - rect->top;
  return textHeight;
}

CSize CDC::GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }

CSize CDC::GetTextExtent(const wchar_t* text, int count) const {
  const pm::FontInstance& font = st_->Font();
  if (text == nullptr || count <= 0) return CSize(0, font.Metrics().tmHeight);
  return CSize(font.TextWidth(std::wstring_view(text, static_cast<std::size_t>(count))), font.Metrics().tmHeight);
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC metrics) const {
  if (metrics == nullptr) return FALSE;
  *metrics = st_->Font().Metrics();
  return TRUE;
}

int CDC::GetTextFace(int count, wchar_t* faceName) const {
  const wchar_t* face = st_->gc.font->font.lfFaceName;
  const int length = static_cast<int>(std::wcslen(face));
  if (faceName == nullptr || count <= 0) return length + 1;
  const int n = std::min(length, count - 1);
  std::wmemcpy(faceName, face, static_cast<std::size_t>(n));
  faceName[n] = L'\0';
  return n;
}

void* pm::DcAccess::OpenCairo(CDC& dc) {
  const Region clip = dc.st_->Clip();
  return pm::OpenCairo(*dc.st_, clip);
}

// ---- handle-level calls ----

namespace {
CDC* Dc(HDC h) { return CDC::FromHandle(h); }
}  // namespace

HDC CreateCompatibleDC(HDC dc) {
  auto* created = new CDC();
  created->CreateCompatibleDC(Dc(dc));
  std::lock_guard<std::mutex> guard(pm::DcRegistryLock());
  pm::HandleOwnedDcs().insert(created);
  return created->m_hDC;
}

BOOL DeleteDC(HDC dc) {
  CDC* d = Dc(dc);
  if (d == nullptr) return FALSE;
  bool owned = false;
  {
    std::lock_guard<std::mutex> guard(pm::DcRegistryLock());
    owned = pm::HandleOwnedDcs().erase(d) != 0;
  }
  // A DC made by the handle-level call goes with its handle; the class library's
  // objects only lose theirs.
  if (owned) {
    delete d;
  } else {
    d->DeleteDC();
  }
  return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  CBitmap bitmap;
  return bitmap.CreateCompatibleBitmap(Dc(dc), width, height) ? static_cast<HBITMAP>(bitmap.Detach()) : nullptr;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  CDC* d = Dc(dc);
  return d != nullptr ? d->SelectObject(object) : nullptr;
}
int SaveDC(HDC dc) { CDC* d = Dc(dc); return d != nullptr ? d->SaveDC() : 0; }
BOOL RestoreDC(HDC dc, int saved) { CDC* d = Dc(dc); return d != nullptr ? d->RestoreDC(saved) : FALSE; }
COLORREF SetTextColor(HDC dc, COLORREF c) { CDC* d = Dc(dc); return d != nullptr ? d->SetTextColor(c) : CLR_INVALID; }
COLORREF SetBkColor(HDC dc, COLORREF c) { CDC* d = Dc(dc); return d != nullptr ? d->SetBkColor(c) : CLR_INVALID; }
int SetBkMode(HDC dc, int mode) { CDC* d = Dc(dc); return d != nullptr ? d->SetBkMode(mode) : 0; }
UINT SetTextAlign(HDC dc, UINT flags) { CDC* d = Dc(dc); return d != nullptr ? d->SetTextAlign(flags) : GDI_ERROR; }
int SetROP2(HDC dc, int mode) { CDC* d = Dc(dc); return d != nullptr ? d->SetROP2(mode) : 0; }
int GetDeviceCaps(HDC dc, int index) {
  CDC* d = Dc(dc);
  if (d != nullptr) return d->GetDeviceCaps(index);
  return (index == LOGPIXELSX || index == LOGPIXELSY) ? 96 : 0;
}

int SetGraphicsMode(HDC dc, int mode) { CDC* d = Dc(dc); return d != nullptr ? d->SetGraphicsMode(mode) : 0; }
BOOL SetWorldTransform(HDC dc, const XFORM* t) { CDC* d = Dc(dc); return d != nullptr ? d->SetWorldTransform(t) : FALSE; }
BOOL GetWorldTransform(HDC dc, XFORM* t) { CDC* d = Dc(dc); return d != nullptr ? d->GetWorldTransform(t) : FALSE; }
BOOL ModifyWorldTransform(HDC dc, const XFORM* t, DWORD mode) {
  CDC* d = Dc(dc);
  return d != nullptr ? d->ModifyWorldTransform(t, mode) : FALSE;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
  CDC* d = Dc(dc);
  if (d == nullptr) return FALSE;
  const CPoint old = d->MoveTo(x, y);
  if (previous != nullptr) *previous = old;
  return TRUE;
}
BOOL LineTo(HDC dc, int x, int y) { CDC* d = Dc(dc); return d != nullptr ? d->LineTo(x, y) : FALSE; }
BOOL Polyline(HDC dc, const POINT* p, int n) { CDC* d = Dc(dc); return d != nullptr ? d->Polyline(p, n) : FALSE; }
BOOL Polygon(HDC dc, const POINT* p, int n) { CDC* d = Dc(dc); return d != nullptr ? d->Polygon(p, n) : FALSE; }
BOOL Rectangle(HDC dc, int x1, int y1, int x2, int y2) {
  CDC* d = Dc(dc);
  return d != nullptr ? d->Rectangle(x1, y1, x2, y2) : FALSE;
}
BOOL Ellipse(HDC dc, int x1, int y1, int x2, int y2) {
  CDC* d = Dc(dc);
  return d != nullptr ? d->Ellipse(x1, y1, x2, y2) : FALSE;
}
BOOL Arc(HDC dc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  CDC* d = Dc(dc);
  return d != nullptr ? d->Arc(x1, y1, x2, y2, x3, y3, x4, y4) : FALSE;
}
BOOL Pie(HDC dc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  CDC* d = Dc(dc);
  return d != nullptr ? d->Pie(x1, y1, x2, y2, x3, y3, x4, y4) : FALSE;
}
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  CDC* d = Dc(dc);
  CBrush* b = CBrush::FromHandle(brush);
  if (d == nullptr || b == nullptr || rect == nullptr) return 0;
  d->FillRect(rect, b);
  return 1;
}
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  CDC* d = Dc(dc);
  CBrush* b = CBrush::FromHandle(brush);
  if (d == nullptr || b == nullptr || rect == nullptr) return 0;
  d->FrameRect(rect, b);
  return 1;
}
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  CDC* d = Dc(dc);
  return d != nullptr ? d->FillRgn(CRgn::FromHandle(region), CBrush::FromHandle(brush)) : FALSE;
}
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
  CDC* d = Dc(dc);
  return d != nullptr ? d->FrameRgn(CRgn::FromHandle(region), CBrush::FromHandle(brush), width, height) : FALSE;
}
int SelectClipRgn(HDC dc, HRGN region) {
  CDC* d = Dc(dc);
  if (d == nullptr) return RGN_ERROR;
  if (region == nullptr) return d->SelectClipRgn(nullptr);
  CRgn* r = CRgn::FromHandle(region);
  return r != nullptr ? d->SelectClipRgn(r) : RGN_ERROR;
}
COLORREF SetPixel(HDC dc, int x, int y, COLORREF c) {
  CDC* d = Dc(dc);
  return d != nullptr ? d->SetPixel(x, y, c) : CLR_INVALID;
}
COLORREF GetPixel(HDC dc, int x, int y) { CDC* d = Dc(dc); return d != nullptr ? d->GetPixel(x, y) : CLR_INVALID; }
BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
  CDC* d = Dc(dest);
  return d != nullptr ? d->BitBlt(x, y, w, h, Dc(src), xs, ys, rop) : FALSE;
}
BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
  CDC* d = Dc(dest);
  return d != nullptr ? d->StretchBlt(x, y, w, h, Dc(src), xs, ys, ws, hs, rop) : FALSE;
}
BOOL TransparentBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, UINT key) {
  CDC* d = Dc(dest);
  return d != nullptr ? d->TransparentBlt(x, y, w, h, Dc(src), xs, ys, ws, hs, key) : FALSE;
}
BOOL AlphaBlend(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, BLENDFUNCTION blend) {
  CDC* d = Dc(dest);
  return d != nullptr ? d->AlphaBlend(x, y, w, h, Dc(src), xs, ys, ws, hs, blend) : FALSE;
}
BOOL GradientFill(HDC dc, const TRIVERTEX* v, ULONG nv, const void* mesh, ULONG nm, ULONG mode) {
  CDC* d = Dc(dc);
  return d != nullptr ? d->GradientFill(v, nv, mesh, nm, mode) : FALSE;
}
BOOL TextOutW(HDC dc, int x, int y, const wchar_t* text, int count) {
  CDC* d = Dc(dc);
  return d != nullptr ? d->TextOut(x, y, text, count) : FALSE;
}
int DrawTextW(HDC dc, const wchar_t* text, int count, LPRECT rect, UINT format) {
  CDC* d = Dc(dc);
  return d != nullptr ? d->DrawText(text, count, rect, format) : 0;
}
BOOL GetTextExtentPoint32W(HDC dc, const wchar_t* text, int count, SIZE* size) {
  CDC* d = Dc(dc);
  if (d == nullptr || size == nullptr) return FALSE;
  *size = d->GetTextExtent(text, count);
  return TRUE;
}
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  CDC* d = Dc(dc);
  return d != nullptr ? d->GetTextMetrics(metrics) : FALSE;
}

void pm::DcAccess::SetSegmentSink(CDC& dc, DcSegmentSink* sink) { dc.st_->segmentSink = sink; }

void pm::SetDcSegmentSink(CDC& dc, DcSegmentSink* sink) { DcAccess::SetSegmentSink(dc, sink); }
