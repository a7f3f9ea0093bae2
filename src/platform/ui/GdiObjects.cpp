#include "platform/ui/GdiObjects.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ui/GdiObjectData.h"
#include "platform/ui/GeometricPen.h"
#include "platform/ui/Recycling.h"

namespace pm {
namespace {

// Handles are counters, never reused, so a stale handle finds nothing instead of
// finding a newer object.
// Objects made and deleted in every paint recycle their entries.
struct HandleTable {
  using Entry = std::pair<const std::uintptr_t, std::shared_ptr<GdiObjectData>>;
  std::mutex lock;
  std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObjectData>, std::hash<std::uintptr_t>,
                     std::equal_to<std::uintptr_t>, Recycling<Entry>>
      objects;
  std::uintptr_t next = 0x1000;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

std::uintptr_t Key(HGDIOBJ h) { return reinterpret_cast<std::uintptr_t>(h); }

// The data of a new object, its storage recycled (pens, brushes and fonts are often made
// for one paint).
template <class T>
std::shared_ptr<T> MakeData() {
  return std::allocate_shared<T>(Recycling<T>());
}

std::shared_ptr<GdiObjectData> MakeStock(int index) {
  auto pen = [](int style, COLORREF c) {
    auto p = std::make_shared<PenData>();
    p->pen.lopnStyle = static_cast<UINT>(style);
    p->pen.lopnWidth.x = 1;
    p->pen.lopnColor = c;
    return std::shared_ptr<GdiObjectData>(p);
  };
  auto brush = [](UINT style, COLORREF c) {
    auto b = std::make_shared<BrushData>();
    b->brush.lbStyle = style;
    b->brush.lbColor = c;
    return std::shared_ptr<GdiObjectData>(b);
  };
  auto font = [](LONG height, LONG weight, const wchar_t* face) {
    auto f = std::make_shared<FontData>();
    f->font.lfHeight = height;
    f->font.lfWeight = weight;
    std::wcsncpy(f->font.lfFaceName, face, LF_FACESIZE - 1);
    return std::shared_ptr<GdiObjectData>(f);
  };
  switch (index) {
    case WHITE_BRUSH: return brush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return brush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return brush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return brush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return brush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return brush(BS_NULL, 0);
    case WHITE_PEN: return pen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return pen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN: return pen(PS_NULL, 0);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return font(16, FW_NORMAL, L"Courier New");
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT: return font(-11, FW_NORMAL, L"Arial");
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return font(16, FW_BOLD, L"Arial");
    default: return nullptr;
  }
}

}  // namespace

GdiObjectData::~GdiObjectData() {
  // The wrapper only borrows the handle.
  if (wrapper) wrapper->m_hObject = nullptr;
}

RegionData::RegionData() : GdiObjectData(GdiKind::Region), region(cairo_region_create()) {}

RegionData::~RegionData() { cairo_region_destroy(region); }

HGDIOBJ RegisterGdiObject(const std::shared_ptr<GdiObjectData>& data) {
  if (!data) return nullptr;
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  const std::uintptr_t key = t.next;
  t.next += 4;
  data->handle = reinterpret_cast<HGDIOBJ>(key);
  t.objects.emplace(key, data);
  return data->handle;
}

std::shared_ptr<GdiObjectData> LookupGdiObject(HGDIOBJ handle) {
  if (handle == nullptr) return nullptr;
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.objects.find(Key(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

bool DeleteGdiHandle(HGDIOBJ handle) {
  std::shared_ptr<GdiObjectData> doomed;  // destroyed after the lock is released
  HandleTable& t = Table();
  {
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(Key(handle));
    if (it == t.objects.end()) return false;
    if (it->second->stock) return true;
    doomed = std::move(it->second);
    // A DC may keep the object alive; it must not answer the gone owner any more.
    doomed->owner = nullptr;
    t.objects.erase(it);
  }
  return true;
}

void SetGdiOwner(HGDIOBJ handle, CGdiObject* object) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.objects.find(Key(handle));
  if (it != t.objects.end() && !it->second->stock && it->second->owner == nullptr) it->second->owner = object;
}

void ClearGdiOwner(HGDIOBJ handle, const CGdiObject* object) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.objects.find(Key(handle));
  if (it != t.objects.end() && it->second->owner == object) it->second->owner = nullptr;
}

std::shared_ptr<GdiObjectData> StockGdiObject(int index) {
  static std::mutex lock;
  static std::unordered_map<int, std::shared_ptr<GdiObjectData>> stock;
  std::lock_guard<std::mutex> guard(lock);
  auto it = stock.find(index);
  if (it != stock.end()) return it->second;
  auto data = MakeStock(index);
  if (!data) return nullptr;
  data->stock = true;
  RegisterGdiObject(data);
  stock.emplace(index, data);
  return data;
}

namespace {

std::unique_ptr<CGdiObject> MakeWrapper(GdiKind kind, HGDIOBJ handle) {
  std::unique_ptr<CGdiObject> w;
  switch (kind) {
    case GdiKind::Pen: w = std::make_unique<CPen>(); break;
    case GdiKind::Brush: w = std::make_unique<CBrush>(); break;
    case GdiKind::Font: w = std::make_unique<CFont>(); break;
    case GdiKind::Bitmap: w = std::make_unique<CBitmap>(); break;
    case GdiKind::Region: w = std::make_unique<CRgn>(); break;
  }
  w->m_hObject = handle;
  return w;
}

// This thread's temporary wrappers by handle. They only borrow their handles.
struct TemporaryWrappers {
  std::unordered_map<std::uintptr_t, std::unique_ptr<CGdiObject>> map;
  void Clear() {
    for (auto& entry : map) entry.second->m_hObject = nullptr;
    map.clear();
  }
  ~TemporaryWrappers() { Clear(); }
};
thread_local TemporaryWrappers t_temporary;

}  // namespace

CGdiObject* WrapperOf(const std::shared_ptr<GdiObjectData>& data) {
  if (!data) return nullptr;
  {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (data->owner != nullptr) return data->owner;
    if (data->stock) {
      if (!data->wrapper) data->wrapper = MakeWrapper(data->kind, data->handle);
      return data->wrapper.get();
    }
  }
  auto& slot = t_temporary.map[Key(data->handle)];
  if (!slot) slot = MakeWrapper(data->kind, data->handle);
  return slot.get();
}

void ReleaseTemporaryGdiWrappers() { t_temporary.Clear(); }

std::size_t LiveGdiObjectCount() {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.objects.size();
}

namespace {

// Rows of an A8 mask turned into a region of runs.
cairo_region_t* RegionFromMask(cairo_surface_t* mask, int originX, int originY) {
  cairo_surface_flush(mask);
  cairo_region_t* region = cairo_region_create();
  const int w = cairo_image_surface_get_width(mask);
  const int h = cairo_image_surface_get_height(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  const unsigned char* data = cairo_image_surface_get_data(mask);
  if (data == nullptr) return region;
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    int x = 0;
    while (x < w) {
      while (x < w && row[x] < 128) ++x;
      const int start = x;
      while (x < w && row[x] >= 128) ++x;
      if (x > start) {
        cairo_rectangle_int_t r{originX + start, originY + y, x - start, 1};
        cairo_region_union_rectangle(region, &r);
      }
    }
  }
  return region;
}

// Fills a path (built by the callback in device coordinates) into a mask over the box.
template <class Build>
cairo_region_t* RasterisePath(const RECT& box, cairo_fill_rule_t rule, Build build) {
  const int w = box.right - box.left;
  const int h = box.bottom - box.top;
  if (w <= 0 || h <= 0 || w > Surface::kMaxSide || h > Surface::kMaxSide) return cairo_region_create();
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cr = cairo_create(mask);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, rule);
  cairo_translate(cr, -box.left, -box.top);
  build(cr);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_region_t* region = RegionFromMask(mask, box.left, box.top);
  cairo_surface_destroy(mask);
  return region;
}

}  // namespace

_cairo_region* RasterisePolygonRegion(const POINT* points, const int* counts, int polygons, int fillMode) {
  if (points == nullptr || counts == nullptr || polygons <= 0) return cairo_region_create();
  RECT box{0, 0, 0, 0};
  bool first = true;
  int total = 0;
  for (int p = 0; p < polygons; ++p) {
    if (counts[p] < 0 || counts[p] > (1 << 24)) return cairo_region_create();
    total += counts[p];
  }
  for (int i = 0; i < total; ++i) {
    const POINT pt{ClampCoord(points[i].x), ClampCoord(points[i].y)};
    if (first) {
      box = RECT{pt.x, pt.y, pt.x, pt.y};
      first = false;
    }
    box.left = std::min(box.left, pt.x);
    box.top = std::min(box.top, pt.y);
    box.right = std::max(box.right, pt.x);
    box.bottom = std::max(box.bottom, pt.y);
  }
  const cairo_fill_rule_t rule = fillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
  return RasterisePath(box, rule, [&](cairo_t* cr) {
    int i = 0;
    for (int p = 0; p < polygons; ++p) {
      for (int k = 0; k < counts[p]; ++k, ++i) {
        if (k == 0) {
          cairo_move_to(cr, points[i].x, points[i].y);
        } else {
          cairo_line_to(cr, points[i].x, points[i].y);
        }
      }
      cairo_close_path(cr);
    }
  });
}

_cairo_region* RasteriseEllipseRegion(const RECT& box) {
  const RECT b = NormalisedRect(box.left, box.top, box.right, box.bottom);
  return RasterisePath(b, CAIRO_FILL_RULE_WINDING, [&](cairo_t* cr) {
    const double w = b.right - b.left;
    const double h = b.bottom - b.top;
    cairo_save(cr);
    cairo_translate(cr, b.left + w / 2.0, b.top + h / 2.0);
    cairo_scale(cr, w / 2.0, h / 2.0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * 3.14159265358979323846);
    cairo_restore(cr);
  });
}

_cairo_region* RasteriseRoundRectRegion(const RECT& box, int ellipseWidth, int ellipseHeight) {
  const RECT b = NormalisedRect(box.left, box.top, box.right, box.bottom);
  const double rx = std::min(std::abs(ellipseWidth), static_cast<int>(b.right - b.left)) / 2.0;
  const double ry = std::min(std::abs(ellipseHeight), static_cast<int>(b.bottom - b.top)) / 2.0;
  return RasterisePath(b, CAIRO_FILL_RULE_WINDING, [&](cairo_t* cr) {
    const double pi = 3.14159265358979323846;
    auto corner = [&](double cx, double cy, double a0) {
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, rx > 0 ? rx : 1e-6, ry > 0 ? ry : 1e-6);
      cairo_arc(cr, 0, 0, 1, a0, a0 + pi / 2);
      cairo_restore(cr);
    };
    corner(b.right - rx, b.top + ry, -pi / 2);
    corner(b.right - rx, b.bottom - ry, 0);
    corner(b.left + rx, b.bottom - ry, pi / 2);
    corner(b.left + rx, b.top + ry, pi);
    cairo_close_path(cr);
  });
}

int RegionType(const cairo_region_t* r) {
  const int n = r == nullptr ? 0 : cairo_region_num_rectangles(r);
  return n == 0 ? NULLREGION : (n == 1 ? SIMPLEREGION : COMPLEXREGION);
}

}  // namespace pm

using pm::BitmapData;
using pm::BrushData;
using pm::FontData;
using pm::GdiObjectData;
using pm::PenData;
using pm::RegionData;

// ---- CGdiObject ----

CGdiObject::~CGdiObject() {
  if (m_hObject != nullptr) {
    pm::ClearGdiOwner(m_hObject, this);
    pm::DeleteGdiHandle(m_hObject);
  }
}

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  // May destroy this very object when it is a stock object's wrapper; nothing of this
  // object is touched afterwards.
  return pm::DeleteGdiHandle(h) ? TRUE : FALSE;
}

BOOL CGdiObject::Attach(HGDIOBJ handle) {
  if (m_hObject != nullptr || !pm::LookupGdiObject(handle)) return FALSE;
  m_hObject = handle;
  pm::SetGdiOwner(handle, this);
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (h != nullptr) pm::ClearGdiOwner(h, this);
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::CreateStockObject(int index) {
  auto data = pm::StockGdiObject(index);
  if (!data || m_hObject != nullptr) return FALSE;
  m_hObject = data->handle;
  return TRUE;
}

int CGdiObject::GetObject(int count, void* buffer) const { return ::GetObject(m_hObject, count, buffer); }

UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }

BOOL CGdiObject::AttachNew(const std::shared_ptr<pm::GdiObjectData>& data) {
  if (m_hObject != nullptr) return FALSE;  // as on Windows: create into an empty wrapper only
  data->owner = this;
  m_hObject = pm::RegisterGdiObject(data);
  return m_hObject != nullptr ? TRUE : FALSE;
}

// ---- CPen ----

CPen::CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
  LOGPEN lp;
  lp.lopnStyle = static_cast<UINT>(style);
  lp.lopnWidth.x = width;
  lp.lopnColor = color;
  return CreatePenIndirect(&lp);
}

BOOL CPen::CreatePenIndirect(const LOGPEN* logPen) {
  if (logPen == nullptr) return FALSE;
  const int style = static_cast<int>(logPen->lopnStyle) & PS_STYLE_MASK;
  if (style > PS_INSIDEFRAME) return FALSE;
  auto data = pm::MakeData<PenData>();
  data->pen = *logPen;
  if (data->pen.lopnWidth.x < 0) data->pen.lopnWidth.x = 0;
  // Wide pens draw solid whatever their style, as Windows' cosmetic styles are 1 pixel only.
  if (data->pen.lopnWidth.x > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT) {
    data->pen.lopnStyle = (data->pen.lopnStyle & ~static_cast<UINT>(PS_STYLE_MASK)) | PS_SOLID;
  }
  return AttachNew(data);
}

int CPen::GetLogPen(LOGPEN* logPen) const { return GetObject(sizeof(LOGPEN), logPen) != 0 ? TRUE : FALSE; }

CPen* CPen::FromHandle(HPEN handle) {
  auto data = pm::LookupGdi<PenData>(handle);
  return data ? static_cast<CPen*>(pm::WrapperOf(data)) : nullptr;
}

// ---- CBrush ----

CBrush::CBrush(COLORREF color) { CreateSolidBrush(color); }
CBrush::CBrush(int hatchIndex, COLORREF color) { CreateHatchBrush(hatchIndex, color); }

BOOL CBrush::CreateSolidBrush(COLORREF color) {
  LOGBRUSH lb;
  lb.lbStyle = BS_SOLID;
  lb.lbColor = color;
  return CreateBrushIndirect(&lb);
}

BOOL CBrush::CreateHatchBrush(int index, COLORREF color) {
  LOGBRUSH lb;
  lb.lbStyle = BS_HATCHED;
  lb.lbColor = color;
  lb.lbHatch = static_cast<std::uintptr_t>(index);
  return CreateBrushIndirect(&lb);
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* logBrush) {
  if (logBrush == nullptr) return FALSE;
  if (logBrush->lbStyle != BS_SOLID && logBrush->lbStyle != BS_NULL && logBrush->lbStyle != BS_HATCHED) return FALSE;
  if (logBrush->lbStyle == BS_HATCHED && logBrush->lbHatch > static_cast<std::uintptr_t>(HS_DIAGCROSS)) return FALSE;
  auto data = pm::MakeData<BrushData>();
  data->brush = *logBrush;
  return AttachNew(data);
}

int CBrush::GetLogBrush(LOGBRUSH* logBrush) const {
  return GetObject(sizeof(LOGBRUSH), logBrush) != 0 ? TRUE : FALSE;
}

CBrush* CBrush::FromHandle(HBRUSH handle) {
  auto data = pm::LookupGdi<BrushData>(handle);
  return data ? static_cast<CBrush*>(pm::WrapperOf(data)) : nullptr;
}

// ---- CFont ----

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont) {
  if (logFont == nullptr) return FALSE;
  auto data = pm::MakeData<FontData>();
  data->font = *logFont;
  data->font.lfFaceName[LF_FACESIZE - 1] = L'\0';
  return AttachNew(data);
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const wchar_t* faceName) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  if (faceName != nullptr) std::wcsncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSizeTenths, const wchar_t* faceName, CDC* dc) {
  LOGFONT lf;
  lf.lfHeight = pointSizeTenths;
  if (faceName != nullptr) std::wcsncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* logFont, CDC* /*dc*/) {
  if (logFont == nullptr) return FALSE;
  LOGFONT lf = *logFont;
  // Tenths of a point to an em height in pixels at 96 dpi, rounded as MulDiv rounds.
  const long tenths = lf.lfHeight;
  const long pixels = (std::labs(tenths) * 96 + 360) / 720;
  lf.lfHeight = -static_cast<LONG>(pixels);
  return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* logFont) const {
  return GetObject(sizeof(LOGFONT), logFont) != 0 ? TRUE : FALSE;
}

CFont* CFont::FromHandle(HFONT handle) {
  auto data = pm::LookupGdi<FontData>(handle);
  return data ? static_cast<CFont*>(pm::WrapperOf(data)) : nullptr;
}

// ---- CBitmap ----

BOOL CBitmap::CreateCompatibleBitmap(CDC* /*dc*/, int width, int height) {
  auto data = pm::MakeData<BitmapData>();
  if (!data->surface.Create(width, height)) return FALSE;
  return AttachNew(data);
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || (bitsPerPixel != 32 && bitsPerPixel != 24)) return FALSE;
  auto data = pm::MakeData<BitmapData>();
  if (!data->surface.Create(width, height)) return FALSE;
  if (bits != nullptr) {
    const auto* src = static_cast<const BYTE*>(bits);
    const std::size_t bpp = bitsPerPixel / 8;
    const std::size_t stride = (static_cast<std::size_t>(width) * bpp + 1) & ~static_cast<std::size_t>(1);
    for (int y = 0; y < height; ++y) {
      std::uint32_t* row = data->surface.Row(y);
      const BYTE* s = src + stride * static_cast<std::size_t>(y);
      for (int x = 0; x < width; ++x, s += bpp) {
        row[x] = 0xFF000000u | (static_cast<std::uint32_t>(s[2]) << 16) | (static_cast<std::uint32_t>(s[1]) << 8) | s[0];
      }
    }
  }
  return AttachNew(data);
}

BOOL CBitmap::CreateFromSurface(pm::Surface&& surface) {
  if (surface.IsEmpty() || m_hObject != nullptr) return FALSE;
  auto data = pm::MakeData<BitmapData>();
  data->surface = std::move(surface);
  return AttachNew(data);
}

int CBitmap::GetBitmap(BITMAP* bitmap) const { return GetObject(sizeof(BITMAP), bitmap); }

CSize CBitmap::GetBitmapDimension() const {
  auto data = pm::LookupGdi<BitmapData>(m_hObject);
  return data ? CSize(data->surface.Width(), data->surface.Height()) : CSize(0, 0);
}

pm::Surface* CBitmap::GetSurface() const {
  auto data = pm::LookupGdi<BitmapData>(m_hObject);
  return data ? &data->surface : nullptr;
}

CBitmap* CBitmap::FromHandle(HBITMAP handle) {
  auto data = pm::LookupGdi<BitmapData>(handle);
  return data ? static_cast<CBitmap*>(pm::WrapperOf(data)) : nullptr;
}

// ---- CRgn ----

namespace {

std::shared_ptr<RegionData> RegionOf(const CRgn* rgn) {
  return rgn == nullptr ? nullptr : pm::LookupGdi<RegionData>(rgn->m_hObject);
}

}  // namespace

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) {
  auto data = pm::MakeData<RegionData>();
  const RECT c = pm::NormalisedRect(x1, y1, x2, y2);
  cairo_rectangle_int_t r{c.left, c.top, c.right - c.left, c.bottom - c.top};
  if (r.width > 0 && r.height > 0) cairo_region_union_rectangle(data->region, &r);
  return AttachNew(data);
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) {
  return rect == nullptr ? FALSE : CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) {
  auto data = pm::MakeData<RegionData>();
  cairo_region_destroy(data->region);
  data->region = pm::RasteriseEllipseRegion(RECT{x1, y1, x2, y2});
  return AttachNew(data);
}

BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT rect) {
  return rect == nullptr ? FALSE : CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int polyFillMode) {
  if (points == nullptr || count < 2) return FALSE;
  auto data = pm::MakeData<RegionData>();
  cairo_region_destroy(data->region);
  data->region = pm::RasterisePolygonRegion(points, &count, 1, polyFillMode);
  return AttachNew(data);
}

BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight) {
  auto data = pm::MakeData<RegionData>();
  cairo_region_destroy(data->region);
  data->region = pm::RasteriseRoundRectRegion(RECT{x1, y1, x2, y2}, ellipseWidth, ellipseHeight);
  return AttachNew(data);
}

void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) {
  auto data = RegionOf(this);
  if (!data) return;
  cairo_region_destroy(data->region);
  data->region = cairo_region_create();
  const RECT c = pm::NormalisedRect(x1, y1, x2, y2);
  cairo_rectangle_int_t r{c.left, c.top, c.right - c.left, c.bottom - c.top};
  if (r.width > 0 && r.height > 0) cairo_region_union_rectangle(data->region, &r);
}

void CRgn::SetRectRgn(LPCRECT rect) {
  if (rect != nullptr) SetRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  return ::CombineRgn(static_cast<HRGN>(m_hObject), a ? static_cast<HRGN>(a->m_hObject) : nullptr,
                      b ? static_cast<HRGN>(b->m_hObject) : nullptr, mode);
}

int CRgn::CopyRgn(const CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }

BOOL CRgn::EqualRgn(const CRgn* other) const {
  auto a = RegionOf(this);
  auto b = RegionOf(other);
  if (!a || !b) return FALSE;
  return cairo_region_equal(a->region, b->region) ? TRUE : FALSE;
}

int CRgn::OffsetRgn(int dx, int dy) {
  auto data = RegionOf(this);
  if (!data) return RGN_ERROR;
  cairo_region_translate(data->region, dx, dy);
  return pm::RegionType(data->region);
}

int CRgn::GetRgnBox(LPRECT rect) const {
  auto data = RegionOf(this);
  if (!data || rect == nullptr) return RGN_ERROR;
  cairo_rectangle_int_t e;
  cairo_region_get_extents(data->region, &e);
  *rect = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
  return pm::RegionType(data->region);
}

BOOL CRgn::PtInRegion(int x, int y) const {
  auto data = RegionOf(this);
  return data && cairo_region_contains_point(data->region, x, y) ? TRUE : FALSE;
}

BOOL CRgn::RectInRegion(LPCRECT rect) const {
  auto data = RegionOf(this);
  if (!data || rect == nullptr) return FALSE;
  cairo_rectangle_int_t r{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
  if (r.width <= 0 || r.height <= 0) return FALSE;
  return cairo_region_contains_rectangle(data->region, &r) != CAIRO_REGION_OVERLAP_OUT ? TRUE : FALSE;
}

std::vector<RECT> pm::RegionRects(const CRgn& region) {
  std::vector<RECT> out;
  auto data = RegionOf(&region);
  if (!data) return out;
  const int n = cairo_region_num_rectangles(data->region);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(data->region, i, &r);
    out.push_back(RECT{r.x, r.y, r.x + r.width, r.y + r.height});
  }
  return out;
}

CRgn* CRgn::FromHandle(HRGN handle) {
  auto data = pm::LookupGdi<RegionData>(handle);
  return data ? static_cast<CRgn*>(pm::WrapperOf(data)) : nullptr;
}

// ---- handle-level calls ----

HGDIOBJ GetStockObject(int index) {
  auto data = pm::StockGdiObject(index);
  return data ? data->handle : nullptr;
}

BOOL DeleteObject(HGDIOBJ handle) { return pm::DeleteGdiHandle(handle) ? TRUE : FALSE; }

DWORD GetObjectType(HGDIOBJ handle) {
  auto data = pm::LookupGdiObject(handle);
  return data ? static_cast<DWORD>(data->kind) : 0;
}

int GetObject(HGDIOBJ handle, int count, void* buffer) {
  auto data = pm::LookupGdiObject(handle);
  if (!data) return 0;
  auto copy = [&](const void* src, int size) {
    if (buffer == nullptr) return size;
    if (count < size) return 0;
    std::memcpy(buffer, src, static_cast<std::size_t>(size));
    return size;
  };
  switch (data->kind) {
    case pm::GdiKind::Pen: return copy(&static_cast<PenData&>(*data).pen, sizeof(LOGPEN));
    case pm::GdiKind::Brush: return copy(&static_cast<BrushData&>(*data).brush, sizeof(LOGBRUSH));
    case pm::GdiKind::Font: return copy(&static_cast<FontData&>(*data).font, sizeof(LOGFONT));
    case pm::GdiKind::Bitmap: {
      const pm::Surface& s = static_cast<BitmapData&>(*data).surface;
      BITMAP bm;
      bm.bmWidth = s.Width();
      bm.bmHeight = s.Height();
      bm.bmWidthBytes = s.Stride();
      bm.bmBitsPixel = 32;
      return copy(&bm, sizeof(BITMAP));
    }
    case pm::GdiKind::Region: return 0;
  }
  return 0;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  CPen pen;
  return pen.CreatePen(style, width, color) ? static_cast<HPEN>(pen.Detach()) : nullptr;
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* /*styles*/) {
  if (brush == nullptr || brush->lbStyle != BS_SOLID || styleCount != 0) return nullptr;
  return CreatePen(static_cast<int>(style), static_cast<int>(width), brush->lbColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  CBrush brush;
  return brush.CreateSolidBrush(color) ? static_cast<HBRUSH>(brush.Detach()) : nullptr;
}

HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
  CFont font;
  return font.CreateFontIndirect(logFont) ? static_cast<HFONT>(font.Detach()) : nullptr;
}

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
  CRgn rgn;
  return rgn.CreateRectRgn(x1, y1, x2, y2) ? static_cast<HRGN>(rgn.Detach()) : nullptr;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto d = pm::LookupGdi<RegionData>(dest);
  auto ra = pm::LookupGdi<RegionData>(a);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
  cairo_region_t* result = cairo_region_copy(ra->region);
  if (mode != RGN_COPY) {
    auto rb = pm::LookupGdi<RegionData>(b);
    if (!rb) {
      cairo_region_destroy(result);
      return RGN_ERROR;
    }
    switch (mode) {
      case RGN_AND: cairo_region_intersect(result, rb->region); break;
      case RGN_OR: cairo_region_union(result, rb->region); break;
      case RGN_XOR: cairo_region_xor(result, rb->region); break;
      case RGN_DIFF: cairo_region_subtract(result, rb->region); break;
      default: break;
    }
  }
  cairo_region_destroy(d->region);
  d->region = result;
  return pm::RegionType(result);
}
