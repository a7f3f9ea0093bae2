#pragma once
// The part of GDI+ the program draws with: anti-aliased lines, arcs, ellipses and
// polygons with arrow caps, solid brushes, pictures loaded from files and drawn scaled
// (optionally with a colour key), over a device context or over a picture.
// Differences from Windows kept on purpose: GpGraphics and GpPen of the flat calls are the
// classes themselves; pictures are decoded by our own image files (PNG, JPEG, BMP).

#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/ui/GdiObjects.h"

namespace pm {
class Surface;
}

namespace Gdiplus {

using REAL = float;
using ARGB = DWORD;
using UINT32 = std::uint32_t;
using ULONG_PTR = std::uintptr_t;

enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  GdiplusNotInitialized = 18,
};
using GpStatus = Status;

struct GdiplusStartupInput {
  UINT32 GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
  void* NotificationHook = nullptr;
  void* NotificationUnhook = nullptr;
};
// Counted per token; nothing needs starting here, but the calls keep their contract.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

class Color {
 public:
  Color() = default;
  Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
  explicit Color(ARGB argb) : argb_(argb) {}
  BYTE GetA() const { return static_cast<BYTE>(argb_ >> 24); }
  BYTE GetR() const { return static_cast<BYTE>(argb_ >> 16); }
  BYTE GetG() const { return static_cast<BYTE>(argb_ >> 8); }
  BYTE GetB() const { return static_cast<BYTE>(argb_); }
  ARGB GetValue() const { return argb_; }
  void SetValue(ARGB argb) { argb_ = argb; }
  void SetFromCOLORREF(COLORREF c) { argb_ = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
  COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
  }

 private:
  ARGB argb_ = 0xFF000000u;
};

struct Point {
  Point() = default;
  Point(INT x, INT y) : X(x), Y(y) {}
  INT X = 0;
  INT Y = 0;
};
struct PointF {
  PointF() = default;
  PointF(REAL x, REAL y) : X(x), Y(y) {}
  REAL X = 0;
  REAL Y = 0;
};
struct Rect {
  Rect() = default;
  Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
  INT X = 0;
  INT Y = 0;
  INT Width = 0;
  INT Height = 0;
};
struct RectF {
  RectF() = default;
  RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
  REAL X = 0;
  REAL Y = 0;
  REAL Width = 0;
  REAL Height = 0;
};
using GpPoint = Point;
using GpPointF = PointF;

enum SmoothingMode {
  SmoothingModeInvalid = -1,
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
};
enum PixelOffsetMode {
  PixelOffsetModeInvalid = -1,
  PixelOffsetModeDefault = 0,
  PixelOffsetModeHighSpeed = 1,
  PixelOffsetModeHighQuality = 2,
  PixelOffsetModeNone = 3,
  PixelOffsetModeHalf = 4,
};
enum InterpolationMode {
  InterpolationModeInvalid = -1,
  InterpolationModeDefault = 0,
  InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2,
  InterpolationModeBilinear = 3,
  InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7,
};
enum LineCap {
  LineCapFlat = 0,
  LineCapSquare = 1,
  LineCapRound = 2,
  LineCapTriangle = 3,
  LineCapNoAnchor = 0x10,
  LineCapSquareAnchor = 0x11,
  LineCapRoundAnchor = 0x12,
  LineCapDiamondAnchor = 0x13,
  LineCapArrowAnchor = 0x14,
  LineCapCustom = 0xFF,
};
enum LineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };
enum DashStyle {
  DashStyleSolid = 0,
  DashStyleDash = 1,
  DashStyleDot = 2,
  DashStyleDashDot = 3,
  DashStyleDashDotDot = 4,
  DashStyleCustom = 5,
};
enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4, UnitDocument = 5, UnitMillimeter = 6 };
enum ColorAdjustType { ColorAdjustTypeDefault = 0, ColorAdjustTypeBitmap = 1 };
using PixelFormat = INT;
inline constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
inline constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

class CustomLineCap {
 public:
  virtual ~CustomLineCap() = default;
};

// An arrow head: height along the line and width across it, both in pen widths.
class AdjustableArrowCap : public CustomLineCap {
 public:
  AdjustableArrowCap(REAL height, REAL width, BOOL isFilled = TRUE)
      : height_(height), width_(width), filled_(isFilled != 0) {}
  REAL GetHeight() const { return height_; }
  REAL GetWidth() const { return width_; }
  BOOL IsFilled() const { return filled_ ? TRUE : FALSE; }
  Status SetHeight(REAL h) { height_ = h; return Ok; }
  Status SetWidth(REAL w) { width_ = w; return Ok; }
  Status SetFillState(BOOL filled) { filled_ = filled != 0; return Ok; }

 private:
  REAL height_;
  REAL width_;
  bool filled_;
};

class Pen {
 public:
  explicit Pen(const Color& color, REAL width = 1.0f) : color_(color), width_(width) {}
  Status SetColor(const Color& color) { color_ = color; return Ok; }
  Status GetColor(Color* color) const;
  Status SetWidth(REAL width) { width_ = width; return Ok; }
  REAL GetWidth() const { return width_; }
  Status SetStartCap(LineCap cap) { startCap_ = cap; return Ok; }
  Status SetEndCap(LineCap cap) { endCap_ = cap; return Ok; }
  Status SetLineCap(LineCap start, LineCap end, int /*dashCap*/) { startCap_ = start; endCap_ = end; return Ok; }
  Status SetCustomStartCap(const CustomLineCap* cap);
  Status SetCustomEndCap(const CustomLineCap* cap);
  Status SetLineJoin(LineJoin join) { join_ = join; return Ok; }
  Status SetDashStyle(DashStyle style) { dash_ = style; return Ok; }
  DashStyle GetDashStyle() const { return dash_; }
  // Dash and gap lengths in pen widths, alternating; sets the custom dash style.
  Status SetDashPattern(const REAL* dashArray, INT count);
  const std::vector<REAL>& dashPattern() const { return dashPattern_; }
  Status GetLastStatus() { return Ok; }

  // What the drawing code reads.
  struct Arrow {
    bool present = false;
    REAL height = 0;
    REAL width = 0;
    bool filled = true;
  };
  const Color& color() const { return color_; }
  LineCap startCap() const { return startCap_; }
  LineCap endCap() const { return endCap_; }
  const Arrow& startArrow() const { return startArrow_; }
  const Arrow& endArrow() const { return endArrow_; }
  LineJoin join() const { return join_; }

 private:
  Color color_;
  REAL width_;
  LineCap startCap_ = LineCapFlat;
  LineCap endCap_ = LineCapFlat;
  Arrow startArrow_;
  Arrow endArrow_;
  LineJoin join_ = LineJoinMiter;
  DashStyle dash_ = DashStyleSolid;
  std::vector<REAL> dashPattern_;
};
using GpPen = Pen;

// A figure of lines and elliptic arcs, drawn as one connected stroke: each segment begins
// where the one before ended (joined by a straight line when they do not meet).
class GraphicsPath {
 public:
  GraphicsPath();
  ~GraphicsPath();
  GraphicsPath(const GraphicsPath&) = delete;
  GraphicsPath& operator=(const GraphicsPath&) = delete;

  Status AddLine(INT x1, INT y1, INT x2, INT y2);
  Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
  // The arc of the ellipse in the rectangle; angles in degrees, clockwise from the x axis.
  Status AddArc(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
  Status AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
  // Joins the figure's end to its start; the next segment starts a new figure.
  Status CloseFigure();
  Status StartFigure();
  INT GetPointCount() const { return static_cast<INT>(segments_.size()); }

  struct Segment {
    bool arc = false;
    bool newFigure = false;
    bool closes = false;  // a figure end: close back to its start
    REAL x = 0, y = 0, width = 0, height = 0;  // the line's two points (x, y)-(width, height) or the arc's box
    REAL startAngle = 0, sweepAngle = 0;
  };
  const std::vector<Segment>& segments() const { return segments_; }

 private:
  std::vector<Segment> segments_;
  bool figureOpen_ = false;
};

class Brush {
 public:
  virtual ~Brush() = default;
  Status GetLastStatus() { return Ok; }
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& color) : color_(color) {}
  Status GetColor(Color* color) const;
  Status SetColor(const Color& color) { color_ = color; return Ok; }
  const Color& color() const { return color_; }

 private:
  Color color_;
};

// Colour transform of a drawn image: (r g b a 1) times the matrix, channels from 0 to 1.
struct ColorMatrix {
  REAL m[5][5];
  static ColorMatrix Identity() {
    ColorMatrix c{};
    for (int i = 0; i < 5; ++i) c.m[i][i] = 1.0f;
    return c;
  }
};
enum ColorMatrixFlags { ColorMatrixFlagsDefault = 0, ColorMatrixFlagsSkipGrays = 1, ColorMatrixFlagsAltGray = 2 };

class ImageAttributes {
 public:
  Status SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags = ColorMatrixFlagsDefault,
                        ColorAdjustType type = ColorAdjustTypeDefault);
  Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
  const ColorMatrix* GetColorMatrix() const { return matrixSet_ ? &matrix_ : nullptr; }
  // Pixels whose red, green and blue lie each between low's and high's are not drawn.
  Status SetColorKey(const Color& low, const Color& high, ColorAdjustType type = ColorAdjustTypeDefault);
  Status ClearColorKey(ColorAdjustType type = ColorAdjustTypeDefault);
  bool HasColorKey() const { return keyed_; }
  const Color& KeyLow() const { return low_; }
  const Color& KeyHigh() const { return high_; }

 private:
  bool keyed_ = false;
  Color low_;
  Color high_;
  bool matrixSet_ = false;
  ColorMatrix matrix_{};
};

class Image {
 public:
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  static Image* FromFile(const wchar_t* filename, BOOL useEmbeddedColorManagement = FALSE);
  UINT GetWidth() const;
  UINT GetHeight() const;
  // The status of the last call, reset to Ok by reading it.
  Status GetLastStatus();
  // The pixels (ours; null when loading failed).
  pm::Surface* GetSurface() const;

 protected:
  Image();
  explicit Image(const wchar_t* filename);
  std::unique_ptr<pm::Surface> surface_;
  Status lastStatus_ = Ok;
};

class Bitmap : public Image {
 public:
  explicit Bitmap(const wchar_t* filename, BOOL useEmbeddedColorManagement = FALSE);
  Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
  static Bitmap* FromFile(const wchar_t* filename, BOOL useEmbeddedColorManagement = FALSE);
  Status GetPixel(INT x, INT y, Color* color) const;
  Status SetPixel(INT x, INT y, const Color& color);
  // A GDI bitmap of the picture laid over the background colour.
  Status GetHBITMAP(const Color& background, HBITMAP* out) const;
};

class Graphics {
 public:
  explicit Graphics(HDC dc);
  explicit Graphics(Image* image);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  static Graphics* FromHDC(HDC dc) { return new Graphics(dc); }
  static Graphics* FromImage(Image* image) { return new Graphics(image); }

  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const { return smoothing_; }
  Status SetPixelOffsetMode(PixelOffsetMode mode);
  Status SetInterpolationMode(InterpolationMode mode);
  Status Clear(const Color& color);

  Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
  Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
  Status DrawLine(const Pen* pen, const Point& a, const Point& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
  Status DrawLine(const Pen* pen, const PointF& a, const PointF& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
  Status DrawLines(const Pen* pen, const Point* points, INT count);
  Status DrawLines(const Pen* pen, const PointF* points, INT count);
  // Angles in degrees, clockwise from the x axis.
  Status DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
  Status DrawArc(const Pen* pen, const Rect& r, REAL startAngle, REAL sweepAngle) {
    return DrawArc(pen, static_cast<REAL>(r.X), static_cast<REAL>(r.Y), static_cast<REAL>(r.Width),
                   static_cast<REAL>(r.Height), startAngle, sweepAngle);
  }
  Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
  Status DrawEllipse(const Pen* pen, const Rect& r) {
    return DrawEllipse(pen, static_cast<REAL>(r.X), static_cast<REAL>(r.Y), static_cast<REAL>(r.Width),
                       static_cast<REAL>(r.Height));
  }
  Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
  Status FillEllipse(const Brush* brush, const Rect& r) {
    return FillEllipse(brush, static_cast<REAL>(r.X), static_cast<REAL>(r.Y), static_cast<REAL>(r.Width),
                       static_cast<REAL>(r.Height));
  }
  Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
  Status DrawRectangle(const Pen* pen, const Rect& r) {
    return DrawRectangle(pen, static_cast<REAL>(r.X), static_cast<REAL>(r.Y), static_cast<REAL>(r.Width),
                         static_cast<REAL>(r.Height));
  }
  Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
  Status FillRectangle(const Brush* brush, const Rect& r) {
    return FillRectangle(brush, static_cast<REAL>(r.X), static_cast<REAL>(r.Y), static_cast<REAL>(r.Width),
                         static_cast<REAL>(r.Height));
  }
  Status DrawPolygon(const Pen* pen, const Point* points, INT count);
  Status DrawPath(const Pen* pen, const GraphicsPath* path);
  Status FillPolygon(const Brush* brush, const Point* points, INT count);
  Status FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
  Status DrawPie(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);

  Status DrawImage(Image* image, INT x, INT y);
  Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
  Status DrawImage(Image* image, const Rect& dest) { return DrawImage(image, dest.X, dest.Y, dest.Width, dest.Height); }
  Status DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit unit,
                   const ImageAttributes* attributes = nullptr);

  // The status of the last failed call, reset to Ok by reading it.
  Status GetLastStatus();

  struct Impl;

 private:
  // The checks, state and final stroke or fill that every shape call shares; `build`
  // adds the shape's path to the drawing context.
  template <class BuildPath>
  Status StrokeShape(const Pen* pen, bool shapeValid, BuildPath build);
  template <class BuildPath>
  Status FillShape(const Brush* brush, bool shapeValid, BuildPath build);

  std::unique_ptr<Impl> impl_;
  SmoothingMode smoothing_ = SmoothingModeDefault;
  PixelOffsetMode pixelOffset_ = PixelOffsetModeDefault;
  InterpolationMode interpolation_ = InterpolationModeDefault;
  Status lastStatus_ = Ok;
};
using GpGraphics = Graphics;

// The flat calls the program makes.
GpStatus GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2);
GpStatus GdipDrawLinesI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count);

}  // namespace Gdiplus
