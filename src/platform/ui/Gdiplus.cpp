/*
 * Draws lines, shapes, paths and pictures with cairo behind the GDI+ class interface. A Graphics
 * holds one cairo context, opened over a DC or over an image's surface; when there is none,
 * drawing calls with valid arguments answer WrongState. Shape calls check their arguments, open an
 * Operation that saves the cairo state and sets smoothing and pixel grid, then build a path and
 * stroke or fill it, while Clear and DrawImage save and restore the state themselves. Pens,
 * brushes, paths and image attributes only hold values until a drawing call reads them. Failures
 * met by a Graphics are returned and also kept until GetLastStatus reads and resets them.
 */
#include "platform/ui/Gdiplus.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjectData.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Recycling.h"
#include "platform/ui/Surface.h"

namespace Gdiplus {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Starts at 1, so the first token handed out is already nonzero; atomic because startup may be
// called from several threads.
std::atomic<ULONG_PTR> gNextToken{1};

// Cairo takes straight (not premultiplied) components from 0 to 1 here and applies the alpha
// itself, so the colour must not be multiplied by its alpha first.
void SetSource(cairo_t* cr, const Color& c) {
  cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
}

cairo_line_cap_t CairoCap(LineCap cap) {
  switch (cap) {
    case LineCapSquare:
    case LineCapSquareAnchor: return CAIRO_LINE_CAP_SQUARE;
    case LineCapRound:
    case LineCapRoundAnchor: return CAIRO_LINE_CAP_ROUND;
    // Flat, custom and arrow caps end up here: an arrow is drawn as a separate triangle, so the
    // line under it needs a butt end.
    default: return CAIRO_LINE_CAP_BUTT;
  }
}

cairo_line_join_t CairoJoin(LineJoin join) {
  switch (join) {
    case LineJoinBevel: return CAIRO_LINE_JOIN_BEVEL;
    case LineJoinRound: return CAIRO_LINE_JOIN_ROUND;
    default: return CAIRO_LINE_JOIN_MITER;
  }
}

// The arrow a pen puts at one end: its own custom cap or the arrow anchor cap.
Pen::Arrow ArrowAt(const Pen& pen, bool end) {
  // A custom cap wins over the cap style. Without one, the arrow anchor style gives a filled head
  // 2 pen widths long and 2 wide; any other style gives an arrow whose present flag is false.
  const Pen::Arrow& custom = end ? pen.endArrow() : pen.startArrow();
  if (custom.present) return custom;
  if ((end ? pen.endCap() : pen.startCap()) == LineCapArrowAnchor) return Pen::Arrow{true, 2, 2, true};
  return Pen::Arrow{};
}

// A triangle with its tip at (x, y) pointing along (dx, dy).
void DrawArrowHead(cairo_t* cr, const Pen& pen, const Pen::Arrow& arrow, double x, double y, double dx, double dy) {
  const double len = std::hypot(dx, dy);
  // A zero direction has no angle to point along, and dividing by its length would give NaN
  // coordinates, so no head is drawn.
  if (len <= 0) return;
  dx /= len;
  dy /= len;
  // The head scales with the pen width but never below width 1, so a hairline pen still gets a
  // visible arrow.
  const double w = std::max(1.0, static_cast<double>(pen.GetWidth()));
  const double h = arrow.height * w;
  const double half = arrow.width * w / 2;
  // (bx, by) is the middle of the base, h behind the tip; the two base corners lie half to either
  // side along the perpendicular (-dy, dx). With width 3 and a 2 by 2 arrow pointing right at (20,
  // 0), the base is at x = 14 and the corners at y = 3 and y = -3.
  const double bx = x - dx * h;
  const double by = y - dy * h;
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, bx - dy * half, by + dx * half);
  cairo_line_to(cr, bx + dy * half, by - dx * half);
  cairo_close_path(cr);
  SetSource(cr, pen.color());
  if (arrow.filled) {
    cairo_fill(cr);
  } else {
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
  }
}

// Sets colour, width, cap, join and dashes for the next stroke. It changes the cairo state without
// saving it, so callers run it inside an Operation, whose end undoes it.
void ApplyPen(cairo_t* cr, const Pen& pen) {
  SetSource(cr, pen.color());
  const double w = std::max(0.0, static_cast<double>(pen.GetWidth()));
  // A pen of width 0 or less draws one unit wide, since cairo would draw nothing at width 0.
  cairo_set_line_width(cr, w <= 0 ? 1.0 : w);
  // Cairo has a single cap setting for both ends of a line and for every dash, and it is taken
  // from the pen's end cap.
  cairo_set_line_cap(cr, CairoCap(pen.endCap()));
  cairo_set_line_join(cr, CairoJoin(pen.join()));
  thread_local std::vector<double> dashes;  // kept: no allocation per stroke
  dashes.clear();
  switch (pen.GetDashStyle()) {
    case DashStyleCustom: dashes.assign(pen.dashPattern().begin(), pen.dashPattern().end()); break;
    case DashStyleDash: dashes = {3, 1}; break;
    case DashStyleDot: dashes = {1, 1}; break;
    case DashStyleDashDot: dashes = {3, 1, 1, 1}; break;
    case DashStyleDashDotDot: dashes = {3, 1, 1, 1, 1, 1}; break;
    default: break;
  }
  // Patterns are in multiples of the pen width while cairo wants user units: {3, 1} with a width
  // of 2 becomes 6 on and 2 off.
  for (double& d : dashes) d *= (w <= 0 ? 1.0 : w);
  // An empty list passes a count of 0, which turns dashing off, so a solid pen also clears dashes
  // set earlier in the same state.
  cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
}

}  // namespace

// There is no library state to set up: the caller only gets a distinct token, and the input is
// checked for null but not read.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* /*output*/) {
  if (token == nullptr || input == nullptr) return InvalidParameter;
  *token = gNextToken.fetch_add(1);
  return Ok;
}

void GdiplusShutdown(ULONG_PTR /*token*/) {}

Status Pen::GetColor(Color* color) const {
  if (color == nullptr) return InvalidParameter;
  *color = color_;
  return Ok;
}

Status Pen::SetCustomStartCap(const CustomLineCap* cap) {
  // The cast gives null both for a null cap and for a cap that is not an adjustable arrow, and
  // both are refused with the pen unchanged. The arrow's values are copied, so the cap object need
  // not outlive this call.
  const auto* arrow = dynamic_cast<const AdjustableArrowCap*>(cap);
  if (arrow == nullptr) return InvalidParameter;
  startArrow_ = Arrow{true, arrow->GetHeight(), arrow->GetWidth(), arrow->IsFilled() != 0};
  startCap_ = LineCapCustom;
  return Ok;
}

Status Pen::SetCustomEndCap(const CustomLineCap* cap) {
  const auto* arrow = dynamic_cast<const AdjustableArrowCap*>(cap);
  if (arrow == nullptr) return InvalidParameter;
  endArrow_ = Arrow{true, arrow->GetHeight(), arrow->GetWidth(), arrow->IsFilled() != 0};
  endCap_ = LineCapCustom;
  return Ok;
}

Status Pen::SetDashPattern(const REAL* dashArray, INT count) {
  if (dashArray == nullptr || count <= 0) return InvalidParameter;
  for (INT i = 0; i < count; ++i) {
    // Written as a negated comparison so that NaN is refused as well as zero and negative lengths.
    // The whole array is checked before anything is stored, so a refused pattern leaves the old
    // one in force.
    if (!(dashArray[i] > 0)) return InvalidParameter;
  }
  dashPattern_.assign(dashArray, dashArray + count);
  dash_ = DashStyleCustom;
  return Ok;
}

namespace {

// Paths are mostly made for one paint: their segment lists are kept for the next paths.
struct SparePathLists {
  // Upper bound on the lists held back; a path destroyed while this many are waiting frees its
  // memory in the usual way.
  static constexpr std::size_t kKept = 16;
  std::mutex lock;
  std::vector<std::vector<GraphicsPath::Segment>> lists;
};

SparePathLists& SparePaths() {
  // Allocated once and never destroyed, so a path that is destroyed during program exit, after
  // other statics are gone, still finds a valid lock and list.
  static SparePathLists& spare = *new SparePathLists();
  return spare;
}

}  // namespace

GraphicsPath::GraphicsPath() {
  SparePathLists& spare = SparePaths();
  std::lock_guard<std::mutex> guard(spare.lock);
  if (spare.lists.empty()) return;
  // Takes over a list that the destructor emptied but whose capacity is still there, so adding
  // segments to this path may need no allocation.
  segments_ = std::move(spare.lists.back());
  spare.lists.pop_back();
}

GraphicsPath::~GraphicsPath() {
  // A path that never held a segment has no memory worth keeping, and storing it would use up one
  // of the limited places.
  if (segments_.capacity() == 0) return;
  // Must happen before the list is handed over, because the constructor takes a spare list as it
  // is and expects no segments in it.
  segments_.clear();
  SparePathLists& spare = SparePaths();
  std::lock_guard<std::mutex> guard(spare.lock);
  if (spare.lists.size() >= SparePathLists::kKept) return;
  // Room for the full number is reserved once, so the push_back below does not reallocate.
  if (spare.lists.capacity() == 0) spare.lists.reserve(SparePathLists::kKept);
  spare.lists.push_back(std::move(segments_));
}

Status GraphicsPath::AddLine(INT x1, INT y1, INT x2, INT y2) {
  return AddLine(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2) {
  Segment s;
  // The first segment after a start or close of a figure begins a new one; later segments are
  // joined to the end of the one before.
  s.newFigure = !figureOpen_;
  s.x = x1;
  s.y = y1;
  // For a line, width and height hold the second end point, not a size. PathSegments reads them
  // that way when arc is false.
  s.width = x2;
  s.height = y2;
  segments_.push_back(s);
  figureOpen_ = true;
  return Ok;
}

Status GraphicsPath::AddArc(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle) {
  return AddArc(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height),
                startAngle, sweepAngle);
}

Status GraphicsPath::AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
  // An empty box is refused, with NaN caught by the negation: PathSegments scales by half of each
  // side, and a zero scale would put the cairo context into an error state. The path is unchanged
  // then.
  if (!(width > 0) || !(height > 0)) return InvalidParameter;
  Segment s;
  s.arc = true;
  s.newFigure = !figureOpen_;
  s.x = x;
  s.y = y;
  s.width = width;
  s.height = height;
  s.startAngle = startAngle;
  s.sweepAngle = sweepAngle;
  segments_.push_back(s);
  figureOpen_ = true;
  return Ok;
}

Status GraphicsPath::CloseFigure() {
  // The mark goes on the last segment, and PathSegments closes the figure after drawing it.
  // Without an open figure nothing is marked, so a second call in a row has no effect.
  if (figureOpen_ && !segments_.empty()) segments_.back().closes = true;
  figureOpen_ = false;
  return Ok;
}

Status GraphicsPath::StartFigure() {
  // Ends the current figure without closing it: the next segment starts apart, with no line back
  // to the figure's start.
  figureOpen_ = false;
  return Ok;
}

Status SolidBrush::GetColor(Color* color) const {
  if (color == nullptr) return InvalidParameter;
  *color = color_;
  return Ok;
}

Status ImageAttributes::SetColorKey(const Color& low, const Color& high, ColorAdjustType /*type*/) {
  // Only stores the range; DrawImage applies it to a copy of the picture. The adjust type is
  // ignored, so one range serves them all.
  keyed_ = true;
  low_ = low;
  high_ = high;
  return Ok;
}

Status ImageAttributes::ClearColorKey(ColorAdjustType /*type*/) {
  keyed_ = false;
  return Ok;
}

Status ImageAttributes::SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags /*flags*/,
                                       ColorAdjustType /*type*/) {
  if (matrix == nullptr) return InvalidParameter;
  // The matrix is copied, so the caller's may go away after the call.
  matrix_ = *matrix;
  matrixSet_ = true;
  return Ok;
}

Status ImageAttributes::ClearColorMatrix(ColorAdjustType /*type*/) {
  matrixSet_ = false;
  return Ok;
}

namespace {

// Only the alpha row and column differ from the identity, and only by a scale of alpha:
// cairo paints that directly.
bool IsAlphaScale(const ColorMatrix& c, double& alpha) {
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      if (!(i == 3 && j == 3) && c.m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
  // Written only on success, so a caller's default alpha survives a false answer. The value is
  // clamped: 1.5 paints as 1, fully opaque.
  alpha = std::clamp(static_cast<double>(c.m[3][3]), 0.0, 1.0);
  return true;
}

// Every pixel of the copy through the matrix, on colours with premultiplication undone.
void TransformColours(pm::Surface& image, const ColorMatrix& c) {
  for (int y = 0; y < image.Height(); ++y) {
    std::uint32_t* row = image.Row(y);
    for (int x = 0; x < image.Width(); ++x) {
      const double a = (row[x] >> 24) / 255.0;
      // The fifth input is a constant 1, so the matrix's last row acts as an offset added to each
      // output channel.
      double in[5] = {0, 0, 0, a, 1};
      // k = 0, 1, 2 picks red, green and blue from bits 16, 8 and 0. For 0x80400000, a is 128/255
      // and red is (64/255) / (128/255) = 0.5. A fully transparent pixel has no colour to recover,
      // so zeros are used instead of dividing by 0.
      for (int k = 0; k < 3; ++k) in[k] = a > 0 ? ((row[x] >> (16 - 8 * k)) & 0xFF) / 255.0 / a : 0.0;
      double out[4];
      for (int j = 0; j < 4; ++j) {
        double v = 0;
        // The pixel is a row vector: input channel i adds to output channel j by m[i][j]. Only the
        // first four columns are used.
        for (int i = 0; i < 5; ++i) v += in[i] * c.m[i][j];
        // Offsets and gains can leave the range; without the clamp a channel would spill into its
        // neighbour's bits when packed below.
        out[j] = std::clamp(v, 0.0, 1.0);
      }
      const auto byte = [](double v) { return static_cast<std::uint32_t>(v * 255.0 + 0.5); };
      // Colours are multiplied by the new alpha again, because surfaces hold premultiplied pixels;
      // each value is rounded to the nearest step of 255.
      row[x] = (byte(out[3]) << 24) | (byte(out[0] * out[3]) << 16) | (byte(out[1] * out[3]) << 8) |
               byte(out[2] * out[3]);
    }
  }
}

}  // namespace

// ---- images ----

Image::Image() = default;

Image::Image(const wchar_t* filename) {
  if (filename == nullptr) {
    lastStatus_ = InvalidParameter;
    return;
  }
  surface_ = std::make_unique<pm::Surface>();
  switch (pm::LoadImageFile(filename, *surface_)) {
    case pm::ImageError::None: lastStatus_ = Ok; break;
    case pm::ImageError::NotFound: lastStatus_ = FileNotFound; break;
    case pm::ImageError::Unsupported: lastStatus_ = UnknownImageFormat; break;
    case pm::ImageError::TooLarge: lastStatus_ = OutOfMemory; break;
    default: lastStatus_ = GenericError; break;
  }
  // A failed load leaves no surface, so a null GetSurface marks an image that cannot be drawn, and
  // its width and height answer 0.
  if (lastStatus_ != Ok) surface_.reset();
}

Image::~Image() = default;

// Does not answer null for a bad file: the caller owns the returned object and learns of a failure
// from GetLastStatus.
Image* Image::FromFile(const wchar_t* filename, BOOL /*useEmbeddedColorManagement*/) { return new Image(filename); }

UINT Image::GetWidth() const { return surface_ ? static_cast<UINT>(surface_->Width()) : 0; }
UINT Image::GetHeight() const { return surface_ ? static_cast<UINT>(surface_->Height()) : 0; }

Status Image::GetLastStatus() {
  // Reading resets the status, so a second call in a row answers Ok.
  const Status s = lastStatus_;
  lastStatus_ = Ok;
  return s;
}

pm::Surface* Image::GetSurface() const { return surface_.get(); }

Bitmap::Bitmap(const wchar_t* filename, BOOL /*useEmbeddedColorManagement*/) : Image(filename) {}

Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
  const bool alpha = format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB;
  // Formats with alpha start fully transparent, all others opaque black.
  surface_ = std::make_unique<pm::Surface>(width, height, alpha ? 0u : pm::Surface::kOpaqueBlack);
  if (surface_->IsEmpty()) {
    surface_.reset();
    // An empty surface with both sides at least 1 is reported as a memory failure, otherwise as a
    // bad size. Dropping the surface makes the later calls refuse this bitmap.
    lastStatus_ = (width < 1 || height < 1) ? InvalidParameter : OutOfMemory;
  }
}

Bitmap* Bitmap::FromFile(const wchar_t* filename, BOOL useEmbeddedColorManagement) {
  return new Bitmap(filename, useEmbeddedColorManagement);
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) const {
  if (!surface_ || color == nullptr || x < 0 || y < 0 || x >= surface_->Width() || y >= surface_->Height()) {
    return InvalidParameter;
  }
  const std::uint32_t p = surface_->PixelAt(x, y);
  const COLORREF c = pm::ArgbToColor(p);
  *color = Color(static_cast<BYTE>(p >> 24), GetRValue(c), GetGValue(c), GetBValue(c));
  return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->Width() || y >= surface_->Height()) return InvalidParameter;
  // The surface keeps premultiplied pixels, so the colour is combined with its alpha before it is
  // stored.
  surface_->SetPixelAt(x, y, pm::PremultipliedArgb(color.ToCOLORREF(), color.GetA()));
  return Ok;
}

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) const {
  if (!surface_ || out == nullptr) return InvalidParameter;
  pm::Surface flat(surface_->Width(), surface_->Height());
  if (flat.IsEmpty()) return OutOfMemory;
  // The background's own alpha is ignored: the result is opaque.
  const std::uint32_t bg = pm::OpaqueArgb(background.ToCOLORREF());
  for (int y = 0; y < flat.Height(); ++y) {
    const std::uint32_t* src = surface_->Row(y);
    std::uint32_t* dst = flat.Row(y);
    for (int x = 0; x < flat.Width(); ++x) {
      const unsigned a = src[x] >> 24;
      std::uint32_t v = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const unsigned s = (src[x] >> shift) & 0xFF;
        const unsigned b = (bg >> shift) & 0xFF;
        // Source-over on premultiplied channels, rounded. Red at half alpha, 0x80800000, over
        // white gives red 128 + (255 * 127 + 127) / 255 = 128 + 127 = 255 and green and blue 127,
        // so 0xFFFF7F7F. The min keeps a channel from overflowing into the next.
        v |= std::min(255u, s + (b * (255 - a) + 127) / 255) << shift;
      }
      dst[x] = v;
    }
  }
  CBitmap bitmap;
  // Detach hands the handle to the caller, who must delete it; if the local wrapper still held it,
  // its destructor would delete the bitmap on return.
  if (!bitmap.CreateFromSurface(std::move(flat))) return OutOfMemory;
  *out = static_cast<HBITMAP>(bitmap.Detach());
  return Ok;
}

// ---- graphics ----

struct Graphics::Impl {
  // Graphics are made for one paint: their state is recycled.
  static void* operator new(std::size_t) { return pm::SpareBlocks<sizeof(Impl)>::Allocate(); }
  // Blocks go back to the pool of exactly this size, so both operators must use the same
  // sizeof(Impl). Being class members, they are also what make_unique uses.
  static void operator delete(void* p, std::size_t) { pm::SpareBlocks<sizeof(Impl)>::Free(p); }

  cairo_t* cr = nullptr;
  ~Impl() {
    if (cr != nullptr) cairo_destroy(cr);
  }
};

Graphics::Graphics(HDC dc) : impl_(std::make_unique<Impl>()) {
  CDC* d = CDC::FromHandle(dc);
  if (d == nullptr) {
    lastStatus_ = InvalidParameter;
    return;
  }
  // A DC that gives no context leaves cr null; the drawing calls test for that before they touch
  // cairo.
  impl_->cr = static_cast<cairo_t*>(pm::DcAccess::OpenCairo(*d));
  if (impl_->cr == nullptr) lastStatus_ = WrongState;
}

Graphics::Graphics(Image* image) : impl_(std::make_unique<Impl>()) {
  pm::Surface* s = image != nullptr ? image->GetSurface() : nullptr;
  if (s == nullptr) {
    lastStatus_ = InvalidParameter;
    return;
  }
  // cairo_create takes its own reference to the cairo surface, and Impl's destructor releases it
  // together with the context.
  impl_->cr = cairo_create(static_cast<cairo_surface_t*>(s->NativeHandle()));
}

Graphics::~Graphics() = default;

Status Graphics::GetLastStatus() {
  const Status s = lastStatus_;
  lastStatus_ = Ok;
  return s;
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  // A refused mode keeps the previous one. An accepted mode is only stored and takes effect with
  // the next drawing call; it does not clear an earlier failure from the last status.
  if (mode == SmoothingModeInvalid) return lastStatus_ = InvalidParameter;
  smoothing_ = mode;
  return Ok;
}

Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode) {
  if (mode == PixelOffsetModeInvalid) return lastStatus_ = InvalidParameter;
  pixelOffset_ = mode;
  return Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  if (mode == InterpolationModeInvalid) return lastStatus_ = InvalidParameter;
  interpolation_ = mode;
  return Ok;
}

namespace {

// Starts one drawing operation: smoothing and the pixel grid of the graphics' modes.
class Operation {
 public:
  Operation(cairo_t* cr, SmoothingMode smoothing, PixelOffsetMode offset) : cr_(cr) {
    // Paired with the restore in the destructor, so colour, width, fill rule and translation set
    // during one drawing call do not leak into the next, whichever way the call returns.
    cairo_save(cr_);
    const bool smooth = smoothing == SmoothingModeAntiAlias || smoothing == SmoothingModeHighQuality;
    cairo_set_antialias(cr_, smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // Without a half-pixel offset, pixel centres lie on whole coordinates.
    if (offset != PixelOffsetModeHalf && offset != PixelOffsetModeHighQuality) cairo_translate(cr_, 0.5, 0.5);
  }
  ~Operation() { cairo_restore(cr_); }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

 private:
  cairo_t* cr_;
};

void EllipsePath(cairo_t* cr, double x, double y, double w, double h) {
  // The scale must be undone before the caller strokes, or the pen would be stretched with the
  // ellipse. The path itself keeps its shape, as cairo transforms points when they are added.
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}

// A polyline of count (>= 2) points with the pen's arrows; the line stops at an arrow's base.
void StrokePolyline(cairo_t* cr, const Pen& pen, const PointF* points, std::size_t count) {
  if (count < 2) return;
  const Pen::Arrow start = ArrowAt(pen, false);
  const Pen::Arrow end = ArrowAt(pen, true);
  const double w = std::max(1.0, static_cast<double>(pen.GetWidth()));
  const PointF first = points[0];
  const PointF second = points[1];
  const PointF last = points[count - 1];
  const PointF beforeLast = points[count - 2];
  // Copies, so the stroke can be shortened while the arrow heads below still use the original end
  // points as their tips.
  PointF from = first;
  PointF to = last;
  auto pull = [](PointF& p, const PointF& towards, double by) {
    const double dx = towards.X - p.X;
    const double dy = towards.Y - p.Y;
    const double len = std::hypot(dx, dy);
    if (len <= 0) return;
    // The pull never goes past the neighbouring point. A line from (0, 0) to (10, 0), width 1,
    // with a 2 by 2 end arrow is stroked only to x = 8, and the head covers 8 to 10; a thick line
    // run to the tip would show beside the point.
    const double t = std::min(by, len) / len;
    p.X = static_cast<REAL>(p.X + dx * t);
    p.Y = static_cast<REAL>(p.Y + dy * t);
  };
  if (end.present) pull(to, beforeLast, end.height * w);
  if (start.present) pull(from, second, start.height * w);
  ApplyPen(cr, pen);
  cairo_move_to(cr, from.X, from.Y);
  for (std::size_t i = 1; i + 1 < count; ++i) cairo_line_to(cr, points[i].X, points[i].Y);
  cairo_line_to(cr, to.X, to.Y);
  cairo_stroke(cr);
  // Drawn after the stroke because DrawArrowHead starts a new path and may change the line width.
  // Each head points outwards, away from the neighbouring point.
  if (end.present) DrawArrowHead(cr, pen, end, last.X, last.Y, last.X - beforeLast.X, last.Y - beforeLast.Y);
  if (start.present) DrawArrowHead(cr, pen, start, first.X, first.Y, first.X - second.X, first.Y - second.Y);
}

}  // namespace

Status Graphics::Clear(const Color& color) {
  if (impl_->cr == nullptr) return lastStatus_ = WrongState;
  cairo_save(impl_->cr);
  // Replaces pixels including their alpha instead of blending, so clearing with a transparent
  // colour really empties the target. The restore brings back normal blending.
  cairo_set_operator(impl_->cr, CAIRO_OPERATOR_SOURCE);
  SetSource(impl_->cr, color);
  cairo_paint(impl_->cr);
  cairo_restore(impl_->cr);
  return Ok;
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
  return DrawLine(pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  const PointF pts[2] = {PointF(x1, y1), PointF(x2, y2)};
  return DrawLines(pen, pts, 2);
}

Status Graphics::DrawLines(const Pen* pen, const Point* points, INT count) {
  if (points == nullptr || count < 2) return lastStatus_ = InvalidParameter;
  // Each thread has its own buffer, refilled per call. The pointer passed on is read only until
  // the inner DrawLines returns, which also does the null check of the pen.
  thread_local std::vector<PointF> pts;  // kept: no allocation per call
  pts.clear();
  for (INT i = 0; i < count; ++i) pts.emplace_back(static_cast<REAL>(points[i].X), static_cast<REAL>(points[i].Y));
  return DrawLines(pen, pts.data(), count);
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count) {
  if (pen == nullptr || points == nullptr || count < 2) return lastStatus_ = InvalidParameter;
  if (impl_->cr == nullptr) return lastStatus_ = WrongState;
  Operation op(impl_->cr, smoothing_, pixelOffset_);
  StrokePolyline(impl_->cr, *pen, points, static_cast<std::size_t>(count));
  return Ok;
}

Status Graphics::DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                         REAL sweepAngle) {
  if (pen == nullptr || width <= 0 || height <= 0) return lastStatus_ = InvalidParameter;
  if (impl_->cr == nullptr) return lastStatus_ = WrongState;
  Operation op(impl_->cr, smoothing_, pixelOffset_);
  cairo_t* cr = impl_->cr;
  const double a0 = startAngle * kPi / 180.0;
  const double a1 = (startAngle + sweepAngle) * kPi / 180.0;
  const double cx = x + width / 2.0;
  const double cy = y + height / 2.0;
  const double rx = width / 2.0;
  const double ry = height / 2.0;
  ApplyPen(cr, *pen);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  if (sweepAngle >= 0) {
    // cairo_arc raises the end angle by full turns until it is not below the start, so start 0 and
    // sweep -90 would draw the other 270 degrees; the negative variant runs backwards instead.
    cairo_arc(cr, 0, 0, 1, a0, a1);
  } else {
    cairo_arc_negative(cr, 0, 0, 1, a0, a1);
  }
  // Back to unscaled units before stroking, so the line has the same width all round an ellipse.
  cairo_restore(cr);
  cairo_stroke(cr);
  // Arrows point along the arc's direction at its ends.
  const double dir = sweepAngle >= 0 ? 1.0 : -1.0;
  const Pen::Arrow end = ArrowAt(*pen, true);
  if (end.present) {
    // The direction is the derivative of (rx cos a, ry sin a), turned round for a negative sweep.
    // On a circle of radius 10 with start 0 and sweep 90, the tip is at the bottom, (cx, cy + 10),
    // and points left, (-10, 0).
    DrawArrowHead(cr, *pen, end, cx + rx * std::cos(a1), cy + ry * std::sin(a1), -rx * std::sin(a1) * dir,
                  ry * std::cos(a1) * dir);
  }
  const Pen::Arrow start = ArrowAt(*pen, false);
  if (start.present) {
    // The opposite sign of the end arrow's direction, so the head points out of the arc and not
    // along it.
    DrawArrowHead(cr, *pen, start, cx + rx * std::cos(a0), cy + ry * std::sin(a0), rx * std::sin(a0) * dir,
                  -ry * std::cos(a0) * dir);
  }
  return Ok;
}

namespace {
void PolygonPath(cairo_t* cr, const Point* points, INT count) {
  // Reads the first point unconditionally, so callers must have checked that the array is not null
  // and not empty.
  cairo_move_to(cr, points[0].X, points[0].Y);
  for (INT i = 1; i < count; ++i) cairo_line_to(cr, points[i].X, points[i].Y);
  cairo_close_path(cr);
}
}  // namespace

template <class BuildPath>
Status Graphics::StrokeShape(const Pen* pen, bool shapeValid, BuildPath build) {
  // build runs only after this check, so callers may pass lambdas that dereference a pointer or
  // divide a size covered by shapeValid.
  if (pen == nullptr || !shapeValid) return lastStatus_ = InvalidParameter;
  if (impl_->cr == nullptr) return lastStatus_ = WrongState;
  Operation op(impl_->cr, smoothing_, pixelOffset_);
  ApplyPen(impl_->cr, *pen);
  build(impl_->cr);
  cairo_stroke(impl_->cr);
  return Ok;
}

template <class BuildPath>
Status Graphics::FillShape(const Brush* brush, bool shapeValid, BuildPath build) {
  // Only solid brushes can fill; a null brush and any other kind both give null here and are
  // refused.
  const auto* solid = dynamic_cast<const SolidBrush*>(brush);
  if (solid == nullptr || !shapeValid) return lastStatus_ = InvalidParameter;
  if (impl_->cr == nullptr) return lastStatus_ = WrongState;
  Operation op(impl_->cr, smoothing_, pixelOffset_);
  SetSource(impl_->cr, solid->color());
  // Fills cover pixel areas: the shape's own coordinates, without the centre offset.
  cairo_translate(impl_->cr, -0.5, -0.5);
  build(impl_->cr);
  cairo_fill(impl_->cr);
  return Ok;
}

Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height) {
  // Zero sizes are refused because EllipsePath scales by half the size, and a zero scale would
  // leave the cairo context in an error state for all later drawing.
  return StrokeShape(pen, width > 0 && height > 0, [&](cairo_t* cr) { EllipsePath(cr, x, y, width, height); });
}

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
  return FillShape(brush, width > 0 && height > 0, [&](cairo_t* cr) { EllipsePath(cr, x, y, width, height); });
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height) {
  // No scaling is involved here, so zero sizes are allowed: a rectangle of height 0 is stroked as
  // a line.
  return StrokeShape(pen, width >= 0 && height >= 0, [&](cairo_t* cr) { cairo_rectangle(cr, x, y, width, height); });
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
  return FillShape(brush, width >= 0 && height >= 0, [&](cairo_t* cr) { cairo_rectangle(cr, x, y, width, height); });
}

Status Graphics::DrawPolygon(const Pen* pen, const Point* points, INT count) {
  // Two points are enough for an outline, which then runs there and back; filling needs three.
  return StrokeShape(pen, points != nullptr && count >= 2, [&](cairo_t* cr) { PolygonPath(cr, points, count); });
}

namespace {
void PathSegments(cairo_t* cr, const GraphicsPath& path) {
  for (const GraphicsPath::Segment& s : path.segments()) {
    // Drops the current point, so a new figure that starts with an arc is not joined to the
    // previous figure by a line.
    if (s.newFigure) cairo_new_sub_path(cr);
    if (!s.arc) {
      if (s.newFigure) {
        cairo_move_to(cr, s.x, s.y);
      } else {
        // Joins the previous segment's end to this line's start; it adds nothing visible when the
        // two are the same point. For an arc inside a figure, cairo_arc draws that joining line
        // itself.
        cairo_line_to(cr, s.x, s.y);
      }
      cairo_line_to(cr, s.width, s.height);
    } else {
      const double a0 = s.startAngle * kPi / 180.0;
      const double a1 = (s.startAngle + s.sweepAngle) * kPi / 180.0;
      cairo_save(cr);
      cairo_translate(cr, s.x + s.width / 2.0, s.y + s.height / 2.0);
      cairo_scale(cr, s.width / 2.0, s.height / 2.0);
      if (s.sweepAngle >= 0) {
        cairo_arc(cr, 0, 0, 1, a0, a1);
      } else {
        cairo_arc_negative(cr, 0, 0, 1, a0, a1);
      }
      // Undone per segment, because the next one gives its coordinates in the unscaled space.
      cairo_restore(cr);
    }
    if (s.closes) cairo_close_path(cr);
  }
}
}  // namespace

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
  return StrokeShape(pen, path != nullptr, [&](cairo_t* cr) { PathSegments(cr, *path); });
}

Status Graphics::FillPolygon(const Brush* brush, const Point* points, INT count) {
  const auto* solid = dynamic_cast<const SolidBrush*>(brush);
  if (solid == nullptr || points == nullptr || count < 3) return lastStatus_ = InvalidParameter;
  if (impl_->cr == nullptr) return lastStatus_ = WrongState;
  Operation op(impl_->cr, smoothing_, pixelOffset_);
  SetSource(impl_->cr, solid->color());
  // Areas covered twice stay empty: a five-pointed star drawn in one stroke has a hollow middle.
  // The rule is part of the saved state, so other fills keep their own.
  cairo_set_fill_rule(impl_->cr, CAIRO_FILL_RULE_EVEN_ODD);
  PolygonPath(impl_->cr, points, count);
  cairo_fill(impl_->cr);
  return Ok;
}

namespace {
void PiePath(cairo_t* cr, double x, double y, double w, double h, double start, double sweep) {
  const double a0 = start * kPi / 180.0;
  const double a1 = (start + sweep) * kPi / 180.0;
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  // With the centre as current point, the arc first adds a line from it to the arc's start, and
  // closing the path adds the line back.
  cairo_move_to(cr, 0, 0);
  if (sweep >= 0) {
    cairo_arc(cr, 0, 0, 1, a0, a1);
  } else {
    cairo_arc_negative(cr, 0, 0, 1, a0, a1);
  }
  cairo_close_path(cr);
  cairo_restore(cr);
}
}  // namespace

Status Graphics::FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                         REAL sweepAngle) {
  return FillShape(brush, width > 0 && height > 0,
                   [&](cairo_t* cr) { PiePath(cr, x, y, width, height, startAngle, sweepAngle); });
}

Status Graphics::DrawPie(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                         REAL sweepAngle) {
  return StrokeShape(pen, width > 0 && height > 0,
                     [&](cairo_t* cr) { PiePath(cr, x, y, width, height, startAngle, sweepAngle); });
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
  if (image == nullptr || image->GetSurface() == nullptr) return lastStatus_ = InvalidParameter;
  return DrawImage(image, x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
  if (image == nullptr || image->GetSurface() == nullptr) return lastStatus_ = InvalidParameter;
  return DrawImage(image, Rect(x, y, width, height), 0, 0, static_cast<INT>(image->GetWidth()),
                   static_cast<INT>(image->GetHeight()), UnitPixel, nullptr);
}

Status Graphics::DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight,
                           Unit unit, const ImageAttributes* attributes) {
  pm::Surface* src = image != nullptr ? image->GetSurface() : nullptr;
  // The source size divides the scale below and must not be 0 or negative.
  if (src == nullptr || srcWidth <= 0 || srcHeight <= 0 || unit != UnitPixel) return lastStatus_ = InvalidParameter;
  if (impl_->cr == nullptr) return lastStatus_ = WrongState;
  // Nothing to paint, and a zero scale would put the cairo context into an error state.
  if (dest.Width == 0 || dest.Height == 0) return Ok;
  pm::Surface keyed;
  cairo_surface_t* source = static_cast<cairo_surface_t*>(src->NativeHandle());
  double paintAlpha = 1.0;
  const ColorMatrix* matrix = attributes != nullptr ? attributes->GetColorMatrix() : nullptr;
  // IsAlphaScale fills paintAlpha when it answers true, and the picture is then painted directly
  // with that alpha; otherwise paintAlpha stays 1 and the pixels go through the matrix.
  const bool transform = matrix != nullptr && !IsAlphaScale(*matrix, paintAlpha);
  // Key and matrix change pixels, so they work on a copy and the caller's image stays as it is.
  if (transform || (attributes != nullptr && attributes->HasColorKey())) keyed = src->Clone();
  if (attributes != nullptr && attributes->HasColorKey()) {
    // The key range is left out by making those pixels fully transparent in a copy.
    const Color& lo = attributes->KeyLow();
    const Color& hi = attributes->KeyHigh();
    for (int py = 0; py < keyed.Height(); ++py) {
      std::uint32_t* row = keyed.Row(py);
      for (int px = 0; px < keyed.Width(); ++px) {
        const COLORREF c = pm::ArgbToColor(row[px]);
        // Both limits belong to the range, and all three channels must lie within it; equal limits
        // key out exactly one colour.
        if (GetRValue(c) >= lo.GetR() && GetRValue(c) <= hi.GetR() && GetGValue(c) >= lo.GetG() &&
            GetGValue(c) <= hi.GetG() && GetBValue(c) >= lo.GetB() && GetBValue(c) <= hi.GetB()) {
          row[px] = 0;
        }
      }
    }
  }
  // Runs after the key test, so the key is compared with the picture's own colours and not with
  // the transformed ones.
  if (transform) TransformColours(keyed, *matrix);
  if (!keyed.IsEmpty()) source = static_cast<cairo_surface_t*>(keyed.NativeHandle());
  cairo_t* cr = impl_->cr;
  cairo_save(cr);
  cairo_rectangle(cr, dest.X, dest.Y, dest.Width, dest.Height);
  cairo_clip(cr);
  cairo_translate(cr, dest.X, dest.Y);
  // From here one unit is one source pixel. A source 10 wide drawn 30 wide gives a scale of 3; a
  // negative destination size mirrors the picture.
  cairo_scale(cr, static_cast<double>(dest.Width) / srcWidth, static_cast<double>(dest.Height) / srcHeight);
  // Shifts the picture so that source pixel (srcX, srcY) lands on the destination's corner; the
  // clip set above cuts off what lies outside the wanted part.
  cairo_set_source_surface(cr, source, -srcX, -srcY);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  // Repeats the edge pixels outwards. Otherwise the filter would mix transparent surroundings into
  // the borders of a scaled picture. The pattern belongs to the context and is not destroyed here.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, interpolation_ == InterpolationModeNearestNeighbor ? CAIRO_FILTER_NEAREST
                                                                                        : CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr, paintAlpha);
  cairo_restore(cr);
  return Ok;
}

GpStatus GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2) {
  // Without a graphics there is nowhere to keep a status, so this failure is only returned; a null
  // pen is caught by the method and also kept there.
  if (graphics == nullptr) return InvalidParameter;
  return graphics->DrawLine(pen, x1, y1, x2, y2);
}

GpStatus GdipDrawLinesI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count) {
  if (graphics == nullptr) return InvalidParameter;
  return graphics->DrawLines(pen, points, count);
}

}  // namespace Gdiplus
