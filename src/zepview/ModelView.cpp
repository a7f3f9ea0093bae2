/*
 * Keeps the camera, the selection and the display flags of a mesh model and paints it into a
 * double-buffered window. The public setters mostly store a value and repaint at once, while
 * SetCamera, AddShift and SetFitScale only store, so that callers can combine them before one
 * repaint. A paint builds a single transform from the camera, projects the deflected vertices,
 * notes one window point for each vertex id and then draws edges, directions and selection from
 * those points. Derived classes supply the model, the values of the directions, the place of the
 * axes and their additions.
 */
#include "zepview/ModelView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "controls/Theme.h"
#include "controls/draw/TextPlacement.h"
#include "core/values/AngleMath.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/GeometricPen.h"
#include "platform/ui/WndDc.h"
#include "zepview/PixelStamp.h"

// The integer division makes steps: counts 0 to 4 give 10 pixels, 5 to 9 give 30, and 12 gives 10
// + 20 * 2 = 50.
int ZepPanStep(int repeatCount) { return 10 + 20 * (repeatCount / 5); }

namespace zep {

namespace {

// In pixels, whatever the zoom; the axes use it too.
constexpr double kDirectionLength = 30.0;
constexpr int kRingRadius = 8;
// Dots and texts whose anchor lies this far outside the window cannot show.
constexpr long long kFarOutside = 1 << 20;

// PaintKit loads these colour words as one unbroken run and indexes them by their distance from
// the first, so they must stay consecutive, with the vertices first and the axes last.
constexpr int kVerticesWord = 34;
constexpr int kSelectedVerticesWord = 35;
constexpr int kSuggestedVerticesWord = 36;
constexpr int kEdgesWord = 37;
constexpr int kDirsWord = 38;
constexpr int kMeasuredDirsWord = 39;
constexpr int kSelectedDirsWord = 40;
constexpr int kAxesWord = ModelView::kAxesColourWord;

bool IsFiniteVertex(const MeshVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A window coordinate as the drawing calls take it: truncated, within the int range.
int ToPixel(double v) {
  // Converting NaN or a value outside the int range to int is undefined in C++, hence this test
  // and the clamp.
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Rounded half away from zero, within the int range.
int RoundPixel(double v) { return ToPixel(std::round(v)); }

POINT ToPoint(ViewPoint p) { return POINT{ToPixel(p.x), ToPixel(p.y)}; }

// u = (cos azim · cos elev, sin azim · cos elev, sin elev).
Point3 DirectionVector(double azim, double elev) {
  return {std::cos(azim) * std::cos(elev), std::sin(azim) * std::cos(elev), std::sin(elev)};
}

// sum += u / |u| · value for the direction's unit vector u; a value or angle that is not
// finite adds nothing.
void AddDeflection(Point3& sum, const MeshDirection& d, double value) {
  const Point3 u = DirectionVector(d.azim, d.elev);
  const double length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
  // For finite angles the length is 1 up to rounding; an infinite or NaN angle makes it NaN, which
  // the negated comparison catches as well. One such term would otherwise spoil the whole sum.
  if (!std::isfinite(value) || !(length > 0.0) || !std::isfinite(length)) return;
  sum.x += u.x / length * value;
  sum.y += u.y / length * value;
  sum.z += u.z / length * value;
}

// The sums are made in 64 bits, so points clamped to the ends of the int range compare correctly.
// Callers test before they add radii to a point, which could overflow there.
bool Near(POINT p, const CRect& client) {
  return p.x > client.left - kFarOutside && p.x < client.right + kFarOutside && p.y > client.top - kFarOutside &&
         p.y < client.bottom + kFarOutside;
}

void BottomLeftText(CDC* dc, const CString& text, int x, int y) {
  // An empty rectangle without clipping serves as an anchor: DT_BOTTOM and DT_LEFT put the lower
  // left corner of the text at (x, y). DT_BOTTOM works only together with DT_SINGLELINE.
  RECT r{x, y, x, y};
  dc->DrawText(text, &r, DT_SINGLELINE | DT_NOCLIP | DT_BOTTOM | DT_NOPREFIX | DT_LEFT);
}

// Pens and stroke stamps are both made with this style and width, so a stroke should look the same
// whichever way it is painted.
constexpr int kFlatPenStyle = PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT;
constexpr int kDirectionPenWidth = 2;
// Distinct stroke stamps kept at most: a direction's stroke of 30 pixels (31 once rounded)
// has fewer whole-pixel vectors than this, so a view turned every way keeps all of them.
constexpr std::size_t kStrokeStampLimit = 4096;

bool MakeFlatPen(CPen& pen, int width, COLORREF colour) {
  LOGBRUSH brush;
  brush.lbColor = colour;
  return pen.Attach(ExtCreatePen(kFlatPenStyle, static_cast<DWORD>(width), &brush, 0, nullptr)) != FALSE;
}

}  // namespace

// The brushes and pens of one paint, from the current colour scheme.
struct ModelView::PaintKit {
  PaintKit(int vertexRadius, int selectedVertexRadius)
      : dot(PixelStamp::Dot(vertexRadius)),
        selectedDot(PixelStamp::Dot(selectedVertexRadius)),
        dotRadius(vertexRadius),
        selectedDotRadius(selectedVertexRadius) {
    const Theme& theme = GetTheme();
    // Must run before the brushes and pens are made, since they read their colours from this
    // array.
    for (int word = kVerticesWord; word <= kAxesWord; ++word) colour[word - kVerticesWord] = theme.Colour(word);
    background.CreateSolidBrush(theme.Colour(Theme::kGraphBackgroundWord));
    vertices.CreateSolidBrush(Colour(kVerticesWord));
    selectedVertices.CreateSolidBrush(Colour(kSelectedVerticesWord));
    ring.CreatePen(PS_SOLID, 2, Colour(kSuggestedVerticesWord));
    edges.CreatePen(PS_SOLID, 1, Colour(kEdgesWord));
    MakeFlatPen(dirs, kDirectionPenWidth, Colour(kDirsWord));
    MakeFlatPen(measuredDirs, kDirectionPenWidth, Colour(kMeasuredDirsWord));
    MakeFlatPen(selectedDirs, kDirectionPenWidth, Colour(kSelectedDirsWord));
    dirsFill.CreateSolidBrush(Colour(kDirsWord));
    measuredDirsFill.CreateSolidBrush(Colour(kMeasuredDirsWord));
    selectedDirsFill.CreateSolidBrush(Colour(kSelectedDirsWord));
    MakeFlatPen(axes, 1, Colour(kAxesWord));
  }
  COLORREF Colour(int word) const { return colour[word - kVerticesWord]; }

  std::array<COLORREF, kAxesWord - kVerticesWord + 1> colour{};
  CBrush background, vertices, selectedVertices;
  CPen ring, edges, dirs, measuredDirs, selectedDirs, axes;
  // The direction colours as brushes, for their strokes filled from stamps.
  CBrush dirsFill, measuredDirsFill, selectedDirsFill;
  PixelStamp dot, selectedDot;
  int dotRadius, selectedDotRadius;
};

// The vertex ids of one paint, each with a slot for its first vertex: the deflection summed
// over the directions on the id, and the window point of the first of its vertices that
// projects. Edges and directions find their points here by id; an id without a point gives
// (0, 0). Keys view the model's own strings, which outlive the paint.
class ModelView::FramePoints {
 public:
  struct Slot {
    Point3 deflection;
    bool deflected = false;  // some direction is on the id
    ViewPoint at;
    bool placed = false;  // a vertex of the id projected
    bool asked = false;   // an edge or direction looked for the id
  };

  // An id that occurs again keeps the slot of its first vertex: ids A, B, A give A slot 0 and B
  // slot 1. The slots are sized only after all ids are counted, so pointers from Find stay valid
  // for the whole paint.
  explicit FramePoints(const std::vector<MeshVertex>& vertices) {
    slotOf_.reserve(vertices.size());
    for (const MeshVertex& v : vertices) slotOf_.try_emplace(v.id, slotOf_.size());
    slots_.resize(slotOf_.size());
  }

  // Null when no vertex carries the id, as can happen with a direction on an unknown point.
  Slot* Find(const std::string& id) {
    const auto it = slotOf_.find(id);
    return it == slotOf_.end() ? nullptr : &slots_[it->second];
  }

  ViewPoint PositionOf(const std::string& id) {
    Slot* slot = Find(id);
    if (slot == nullptr) return ViewPoint{};
    // The mark is why this method is not const: Draw later uses it to decide whether a selected id
    // without a placed point still gets its dot.
    slot->asked = true;
    return slot->at;
  }

 private:
  std::unordered_map<std::string_view, std::size_t> slotOf_;
  std::vector<Slot> slots_;
};

ModelView::ModelView(double azimuth, double elevation, bool showDirectionLabels)
    : azimuth_(azimuth), elevation_(elevation), showDirectionLabels_(showDirectionLabels) {}

// Destroyed here, while the handlers of the view still run: timers and capture end with it.
ModelView::~ModelView() { DestroyWindow(); }

bool ModelView::CreateView(CWnd* parent, const RECT& rect, DWORD style) {
  // The transform takes the middle of the view from this stored size. It is set before creation,
  // because handlers can run while the window is being made.
  width_ = rect.right - rect.left;
  height_ = rect.bottom - rect.top;
  return CreateWithStyle(parent, style, rect, 0) != FALSE;
}

// ---- Camera

void ModelView::Rotate(double da, double de) {
  azimuth_ += da;
  elevation_ += de;
  Repaint();
}

void ModelView::Shift(double dx, double dy) {
  AddShift(dx, dy);
  Repaint();
}

// Does not repaint, so that Centre can be followed by other changes.
void ModelView::AddShift(double dx, double dy) {
  shiftX_ += dx;
  shiftY_ += dy;
}

// A scale of 0 or infinity could not be undone by any later factor, so a step that would lead
// there, as endless zooming out would by underflow, is refused before anything changes.
bool ModelView::ValidScaleStep(double f) const {
  const double scale = scale_ * f;
  return std::isfinite(scale) && scale != 0.0 && std::isfinite(shiftX_ * f) && std::isfinite(shiftY_ * f);
}

// The shift is scaled as well, which keeps the model point at the middle of the window in place:
// what lay 100 pixels to the right of it lies at 150 after a factor of 1.5.
void ModelView::Zoom(double f) {
  if (!ValidScaleStep(f)) return;
  scale_ *= f;
  shiftX_ *= f;
  shiftY_ *= f;
  Repaint();
}

// A point passes the factors from the last to the first: the centroid moves to the origin, then
// come the scale, the turn about z by the azimuth, the turn about x by the elevation, and the move
// to the window's middle plus the shift. The shift is thus in pixels and independent of zoom and
// rotation, and the model turns about its centroid.
Matrix4 ModelView::UpdateTransform() const {
  const Point3 c = GetCentroid();
  Matrix4 m = TranslationMatrix4(width_ / 2.0 + shiftX_, height_ / 2.0 + shiftY_, 0.0);
  MultiplyMatrix4(m.data(), m.data(), RotationXMatrix4(elevation_).data());
  MultiplyMatrix4(m.data(), m.data(), RotationZMatrix4(azimuth_).data());
  MultiplyMatrix4(m.data(), m.data(), ScaleMatrix4(scale_).data());
  MultiplyMatrix4(m.data(), m.data(), TranslationMatrix4(-c.x, -c.y, -c.z).data());
  return m;
}

namespace {

ViewPoint ProjectWith(const Matrix4& m, const Point3& p) {
  const double in[4] = {p.x, p.y, p.z, 1.0};
  double out[4];
  TransformPoint(m.data(), in, out);
  return {out[0] / out[3], out[1] / out[3]};
}

// With a fourth component of 0 the translations drop out, so only rotation and scale act. The
// length is taken in three dimensions, so a direction that points towards the viewer looks
// shorter: a transformed (3, 0, 4) has length 5 and reaches 30 * 3 / 5 = 18 pixels to the right.
ViewPoint DirectionEnd(const Matrix4& m, const Point3& u, ViewPoint start) {
  const double in[4] = {u.x, u.y, u.z, 0.0};
  double out[4];
  TransformPoint(m.data(), in, out);
  const double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  // A collapsed view (scale 0) or a direction of no finite angle draws no segment.
  if (!(length > 0.0) || !std::isfinite(length)) return start;
  return {start.x + kDirectionLength * out[0] / length, start.y + kDirectionLength * out[1] / length};
}

}  // namespace

// Builds the whole transform, centroid included, for a single point; Draw makes the matrix once
// and calls ProjectWith for its many points.
ViewPoint ModelView::Project(const Point3& p) const { return ProjectWith(UpdateTransform(), p); }

ViewPoint ModelView::ProjectDirection(const Point3& u, ViewPoint start) const {
  return DirectionEnd(UpdateTransform(), u, start);
}

// Uses the vertices at rest, so the centre does not shake while the model is deflected.
Point3 ModelView::GetCentroid() const { return FiniteCentroid(Model().vertices); }

double ModelView::GetRadius(const Point3& centre) const { return LargestFiniteDistance(Model().vertices, centre); }

void ModelView::SetCamera(double azimuth, double elevation, double scale, double shiftX, double shiftY) {
  azimuth_ = azimuth;
  elevation_ = elevation;
  scale_ = scale;
  shiftX_ = shiftX;
  shiftY_ = shiftY;
}

void ModelView::TakeCamera(const MeshModel& model) {
  // The model counts its azimuth the other way round, so 0.5 there becomes -0.5 here. A model
  // without a camera leaves the current one untouched.
  if (model.hasCamera) SetCamera(-model.azimuth, model.elevation, model.scale, model.shift_x, model.shift_y);
}

void ModelView::SetFitScale(double scale) {
  // Zero, negative, infinite and NaN scales are ignored, and callers need not test their
  // divisions.
  if (scale > 0.0 && std::isfinite(scale)) scale_ = scale;
}

// The centroid projects to the stored middle plus the shift, so this brings the shift to 0 when
// the stored size matches the client area, and otherwise makes up for the difference.
void ModelView::Centre() {
  CRect client;
  if (m_hWnd != nullptr) GetClientRect(&client);
  const ViewPoint c = Project(GetCentroid());
  const double dx = client.Width() / 2.0 - c.x;
  const double dy = client.Height() / 2.0 - c.y;
  if (std::isfinite(dx) && std::isfinite(dy)) AddShift(dx, dy);
}

// ---- Deflection

Point3 ModelView::GetVertexDeflection(const std::string& id) {
  // Sums over all directions on the id, as Draw does for the whole model: values 3 and 4 along two
  // directions at right angles give a deflection of length 5.
  Point3 sum;
  for (const MeshDirection& d : Model().dirs) {
    if (d.vert_id == id) AddDeflection(sum, d, GetDirectionValue(d));
  }
  return sum;
}

// ---- Selection

std::string ModelView::GetNameOfId(int id) const {
  for (const MeshDirection& d : Model().dirs) {
    if (d.id == id) return d.vert_id;
  }
  return std::string();
}

// The fourth component is 1, so the result can go straight into a 4 by 4 transform. Without a
// usable vertex it is the origin.
std::array<double, 4> ModelView::GetSelectedPosition() const {
  const std::string name = GetNameOfId(selectedId_);
  for (const MeshVertex& v : Model().vertices) {
    if (v.id == name && IsFiniteVertex(v)) return {v.x, v.y, v.z, 1.0};
  }
  return {0.0, 0.0, 0.0, 1.0};
}

// Tests only the flags and the measured ids; whether the id exists in the model is for SelectPoint
// to find out.
bool ModelView::CanSelect(int id) const { return pointsVisible_ && (!selectUnmeasuredOnly_ || !HasData(id)); }

bool ModelView::HasData(int id) const { return measuredIds_.count(id) != 0; }

// Moves the suggested name along with the id, so SelectedNameDiffers is false after a success. A
// refusal changes nothing and does not repaint.
bool ModelView::SelectPoint(int id) {
  if (!pointsVisible_) return false;
  if (selectUnmeasuredOnly_ && HasData(id)) return false;
  for (const MeshDirection& d : Model().dirs) {
    if (d.id != id) continue;
    selectedId_ = id;
    suggestedName_ = d.vert_id;
    Repaint();
    return true;
  }
  return false;
}

// Sets both values unchecked and without a repaint, so it also works for an id the model does not
// have.
void ModelView::ResetSelection(int id, const std::string& name) {
  selectedId_ = id;
  suggestedName_ = name;
}

std::set<int> ModelView::GetIdsOfName(const std::string& name) const {
  std::set<int> ids;
  for (const MeshDirection& d : Model().dirs) {
    if (d.vert_id == name && CanSelect(d.id)) ids.insert(d.id);
  }
  return ids;
}

// The point itself and the points one edge away, as far as they carry at least one direction that
// can be selected. Edges count both ways. The set gives the names in string order, which is the
// order SelectPointDown and SelectPointUp walk in.
std::set<std::string> ModelView::GetPointNames(const std::string& name) const {
  std::set<std::string> neighbours{name};
  for (const MeshEdge& e : Model().edges) {
    if (e.a == name) neighbours.insert(e.b);
    if (e.b == name) neighbours.insert(e.a);
  }
  std::set<std::string> names;
  for (const MeshDirection& d : Model().dirs) {
    if (neighbours.count(d.vert_id) != 0 && CanSelect(d.id)) names.insert(d.vert_id);
  }
  return names;
}

namespace {

// The element after current in the set, the first one after the last or when current is
// not in it; backwards the element before, the last one before the first.
template <class T>
T CyclicNeighbour(const std::set<T>& set, const T& current, bool forward) {
  // The set must not be empty; callers test that first. With {2, 5, 9}, forward from 5 gives 9 and
  // from 9 gives 2; from 4, which is missing, it gives 2 and not the next larger 5, and backward
  // it gives 9.
  const auto it = set.find(current);
  if (forward) {
    if (it == set.end() || std::next(it) == set.end()) return *set.begin();
    return *std::next(it);
  }
  if (it == set.end() || it == set.begin()) return *set.rbegin();
  return *std::prev(it);
}

}  // namespace

// Left and right stay on the selected point and step through its selectable ids in ascending
// order; down and up go through point names instead.
bool ModelView::SelectPointRight() {
  const std::string name = GetNameOfId(selectedId_);
  const std::set<int> ids = GetIdsOfName(name);
  if (name.empty() || ids.empty()) return false;
  return SelectPoint(CyclicNeighbour(ids, selectedId_, true));
}

bool ModelView::SelectPointLeft() {
  const std::string name = GetNameOfId(selectedId_);
  const std::set<int> ids = GetIdsOfName(name);
  if (name.empty() || ids.empty()) return false;
  return SelectPoint(CyclicNeighbour(ids, selectedId_, false));
}

// Only the suggestion moves, not the selection. The names are gathered around the selected point,
// so repeated calls go round the same neighbourhood until SelectRememberedPoint takes the
// suggestion over.
bool ModelView::SelectPointDown() {
  const std::set<std::string> names = GetPointNames(GetNameOfId(selectedId_));
  if (names.empty()) return false;
  suggestedName_ = CyclicNeighbour(names, suggestedName_, true);
  Repaint();
  return true;
}

bool ModelView::SelectPointUp() {
  const std::set<std::string> names = GetPointNames(GetNameOfId(selectedId_));
  if (names.empty()) return false;
  suggestedName_ = CyclicNeighbour(names, suggestedName_, false);
  Repaint();
  return true;
}

// Turns the suggested name into a selection by the first direction on it that can be selected.
bool ModelView::SelectRememberedPoint() {
  for (const MeshDirection& d : Model().dirs) {
    if (d.vert_id == suggestedName_ && CanSelect(d.id)) return SelectPoint(d.id);
  }
  return false;
}

bool ModelView::SelectNextUnmeasured() {
  // A selected id without data is already a valid target, so it stays and counts as success.
  if (!HasData(selectedId_)) return true;
  const std::string name = GetNameOfId(selectedId_);
  const std::set<std::string> names = GetPointNames(name);
  const MeshDirection* neighbour = nullptr;
  const MeshDirection* anywhere = nullptr;
  // One pass with three ranks: a direction on the same point wins at once, even if better-placed
  // list entries were noted before; then the first on a neighbouring point, then the first
  // anywhere. Id 0 is passed over.
  for (const MeshDirection& d : Model().dirs) {
    if (d.id == 0 || HasData(d.id)) continue;
    if (d.vert_id == name) return SelectPoint(d.id);
    if (neighbour == nullptr && names.count(d.vert_id) != 0) neighbour = &d;
    if (anywhere == nullptr) anywhere = &d;
  }
  if (neighbour != nullptr) return SelectPoint(neighbour->id);
  if (anywhere != nullptr) return SelectPoint(anywhere->id);
  return false;
}

bool ModelView::SelectedNameDiffers() const { return suggestedName_ != GetNameOfId(selectedId_); }

// The name is kept even when no direction carries it; the result only tells the caller which case
// it was. It does not repaint.
bool ModelView::SetSuggestedName(const std::string& name) {
  suggestedName_ = name;
  return std::any_of(Model().dirs.begin(), Model().dirs.end(),
                     [&](const MeshDirection& d) { return d.vert_id == name; });
}

// ---- Flags

void ModelView::SetMeasuredIds(const std::set<int>& ids) {
  measuredIds_ = ids;
  Repaint();
}

void ModelView::SetSelectUnmeasuredOnly(bool on) {
  selectUnmeasuredOnly_ = on;
  Repaint();
}

// Hidden points can be neither drawn nor selected, as CanSelect and SelectPoint test the same
// flag.
void ModelView::SetPointsVisible(bool on) {
  pointsVisible_ = on;
  Repaint();
}

void ModelView::SetShowDirectionLabels(bool on) {
  showDirectionLabels_ = on;
  Repaint();
}

void ModelView::SetShowVertexLabels(bool on) {
  showVertexLabels_ = on;
  Repaint();
}

void ModelView::SetVertexRadius(int r) {
  vertexRadius_ = r;
  Repaint();
}

void ModelView::SetSelectedVertexRadius(int r) {
  selectedVertexRadius_ = r;
  Repaint();
}

void ModelView::SetReferenceId(int id) {
  referenceId_ = id;
  Repaint();
}

// The id is cleared even without a window, since OnTimer compares incoming ticks with it.
void ModelView::KillAnimationTimer() {
  if (animationTimer_ != 0 && m_hWnd != nullptr) KillTimer(animationTimer_);
  animationTimer_ = 0;
}

void ModelView::StartAnimationTimer(UINT_PTR id, UINT periodMs) {
  // Ends a running timer first, so the view has one at most.
  KillAnimationTimer();
  if (m_hWnd == nullptr) return;
  // SetTimer returns 0 on failure, which is also the value for no timer.
  animationTimer_ = SetTimer(id, periodMs);
  Repaint();
}

// ---- Window

void ModelView::Repaint() {
  if (m_hWnd == nullptr) return;
  Invalidate(TRUE);
  UpdateWindow();
}

void ModelView::OnPaint() {
  // Made before the size test, because beginning the paint is what validates the window; leaving
  // without it would bring the paint message back again and again.
  CPaintDC dc(this);
  if (m_width <= 0 || m_height <= 0) return;
  // The picture is completed in memory and copied in one go, so the cleared background does not
  // flicker.
  Draw(&m_memDC);
  dc.BitBlt(0, 0, m_width, m_height, &m_memDC, 0, 0, SRCCOPY);
}

void ModelView::OnSize(UINT type, int cx, int cy) {
  CWndDoubleBuffer::OnSize(type, cx, cy);
  if (cx != 0 && cy != 0 && cx != width_ && cy != height_) ApplyStoredSize(cx, cy);
}

void ModelView::ApplyStoredSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void ModelView::OnLButtonDown(UINT /*flags*/, CPoint point) {
  // With the capture, moves still arrive when the pointer leaves the window during a drag.
  SetCapture();
  dragAnchor_ = point;
}

void ModelView::OnLButtonUp(UINT /*flags*/, CPoint /*point*/) {
  if (GetCapture() == this) ReleaseCapture();
}

void ModelView::OnMouseMove(UINT /*flags*/, CPoint point) {
  // Holding the capture is what marks a drag; there is no separate flag.
  if (GetCapture() != this) return;
  shiftX_ += point.x - dragAnchor_.x;
  shiftY_ += point.y - dragAnchor_.y;
  // The anchor follows the pointer, so each move adds only its own part: from 100 to 107 to 110
  // adds 7 and then 3.
  dragAnchor_ = point;
  Repaint();
}

BOOL ModelView::OnMouseWheel(UINT /*flags*/, short delta, CPoint point) {
  const double f = delta > 0 ? 1.2 : 1.0 / 1.2;
  // Wheel messages carry screen coordinates, unlike the other mouse messages.
  ScreenToClient(&point);
  CRect client;
  GetClientRect(&client);
  const double mx = point.x - (client.left + client.right) / 2;
  const double my = point.y - (client.top + client.bottom) / 2;
  if (!ValidScaleStep(f)) return TRUE;
  scale_ *= f;
  // Zooms about the pointer: its offset from the middle is taken out, the rest scaled, and the
  // offset put back. With a shift of 10, the pointer at 110 and a factor of 1.2, the shift becomes
  // -100 * 1.2 + 110 = -10; the model point under the pointer, 100 from the centroid before and
  // 120 after, stays at 110.
  shiftX_ = (shiftX_ - mx) * f + mx;
  shiftY_ = (shiftY_ - my) * f + my;
  Repaint();
  return TRUE;
}

// ---- Drawing

void ModelView::DrawVertexDot(CDC* dc, PaintKit& kit, const std::string& id, ViewPoint at, bool selected) const {
  const POINT p = ToPoint(at);
  CRect client(0, 0, m_width, m_height);
  if (!Near(p, client)) return;
  CBrush* brush = selected ? &kit.selectedVertices : &kit.vertices;
  dc->SelectObject(brush);
  // The stamp fills pixels directly and ignores the raster operation, so it serves only for plain
  // copying. The ellipse takes over otherwise or when Fill declines, and relies on the caller
  // having selected the null pen.
  if (dc->GetROP2() != R2_COPYPEN || !(selected ? kit.selectedDot : kit.dot).Fill(dc, p, brush)) {
    const int r = selected ? kit.selectedDotRadius : kit.dotRadius;
    dc->Ellipse(p.x - r, p.y - r, p.x + r, p.y + r);
  }
  if (!showVertexLabels_) return;
  // The selected dot's label goes exactly over the plain one (a larger radius would set a
  // second copy of the text beside the first).
  dc->SetTextColor(kit.Colour(kVerticesWord));
  BottomLeftText(dc, CString(pm::Utf8ToWide(id).c_str()), ToPixel(at.x + 2 * vertexRadius_),
                 ToPixel(at.y - 2 * vertexRadius_));
}

void ModelView::DrawDirectionStroke(CDC* dc, POINT from, POINT to, CBrush* fill) const {
  // Widened first, since the difference of two clamped coordinates can exceed the int range.
  const long long dx = static_cast<long long>(to.x) - from.x;
  const long long dy = static_cast<long long>(to.y) - from.y;
  PixelStamp* stamp = nullptr;
  // Stamps are filled without the raster operation, as a copy pen paints.
  if (std::llabs(dx) <= PixelStamp::kMaxSide && std::llabs(dy) <= PixelStamp::kMaxSide &&
      dc->GetROP2() == R2_COPYPEN && Near(from, CRect(0, 0, m_width, m_height))) {
    // A stroke's pixels are keyed by its vector alone, so all strokes with the same rounded-off
    // vector share one stamp wherever they start.
    const std::pair<int, int> key{static_cast<int>(dx), static_cast<int>(dy)};
    auto found = strokeStamps_.find(key);
    if (found == strokeStamps_.end()) {
      // The whole cache is dropped when full. This happens before the new stamp goes in, so the
      // pointer taken below stays valid.
      if (strokeStamps_.size() >= kStrokeStampLimit) strokeStamps_.clear();
      std::unique_ptr<PixelStamp> made(
          new PixelStamp(PixelStamp::Stroke(key.first, key.second, kDirectionPenWidth, kFlatPenStyle)));
      found = strokeStamps_.emplace(key, std::move(made)).first;
    }
    stamp = found->second.get();
  }
  if (stamp != nullptr && stamp->Fill(dc, from, fill)) {
    // Leaves the current position where LineTo would have left it.
    dc->MoveTo(to);
    return;
  }
  // Uses the pen the caller has selected, so that pen and the fill brush must have the same
  // colour.
  dc->MoveTo(from);
  dc->LineTo(to);
}

void ModelView::DrawDirection(CDC* dc, PaintKit& kit, const Matrix4& m, const MeshDirection& d,
                              ViewPoint start) const {
  if (!pointsVisible_) return;
  const bool selected = d.id == selectedId_;
  // The selected direction is drawn even when the flags would no longer allow selecting it.
  if (!selected && !CanSelect(d.id)) return;
  // In blink phase 1 the directions without data are left out, the selected one included.
  if (blinkUnmeasured_ && !HasData(d.id) && blink_ == 1) return;
  const ViewPoint end = DirectionEnd(m, DirectionVector(d.azim, d.elev), start);
  CPen* pen = selected ? &kit.selectedDirs : (HasData(d.id) ? &kit.measuredDirs : &kit.dirs);
  CBrush* fill = selected ? &kit.selectedDirsFill : (HasData(d.id) ? &kit.measuredDirsFill : &kit.dirsFill);
  const int word = selected ? kSelectedDirsWord : (HasData(d.id) ? kMeasuredDirsWord : kDirsWord);
  const POINT from = ToPoint(start);
  const POINT to = ToPoint(end);
  dc->SelectObject(pen);
  DrawDirectionStroke(dc, from, to, fill);
  if (!showDirectionLabels_) return;
  // The label is placed from rounded points, while the stroke uses truncated ones.
  const POINT roundedStart{RoundPixel(start.x), RoundPixel(start.y)};
  const POINT roundedEnd{RoundPixel(end.x), RoundPixel(end.y)};
  if (!Near(roundedEnd, CRect(0, 0, m_width, m_height))) return;
  CString label;
  // The reference id carries an R, as in 12R.
  label.Format(d.id == referenceId_ ? L"%dR" : L"%d", d.id);
  dc->SetTextColor(kit.Colour(word));
  PlaceTextAtAngle(dc, label, roundedEnd, AngleBetweenPoints(roundedEnd, roundedStart) + 180.0f);
}

// The axes turn with the model but ignore shift and zoom, as DirectionEnd drops the translation
// and fixes the length. An axis pointing at the viewer shrinks to a point.
void ModelView::DrawAxes(CDC* dc, PaintKit& kit, const Matrix4& m, POINT origin) const {
  static const wchar_t* const kNames[] = {L"x", L"y", L"z"};
  static const Point3 kUnits[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  dc->SelectObject(&kit.axes);
  dc->SetTextColor(kit.Colour(kAxesWord));
  const ViewPoint o{static_cast<double>(origin.x), static_cast<double>(origin.y)};
  for (int i = 0; i < 3; ++i) {
    const POINT e = ToPoint(DirectionEnd(m, kUnits[i], o));
    dc->MoveTo(origin);
    dc->LineTo(e);
    BottomLeftText(dc, kNames[i], e.x + 1, e.y - 1);
  }
}

// Later steps cover earlier ones: plain dots, edges, directions, axes, then the selection, the
// ring and the additions. The points noted while the dots are drawn serve all the steps after
// them.
void ModelView::Draw(CDC* dc) {
  const MeshModel& model = Model();
  PaintKit kit(vertexRadius_, selectedVertexRadius_);
  const CRect client(0, 0, m_width, m_height);
  CFont* font = TextFont();
  if (font != nullptr && font->GetSafeHandle() != nullptr) dc->SelectObject(font);
  dc->FillRect(&client, &kit.background);
  dc->SetBkMode(TRANSPARENT);

  const double k = GetDeflectionFactor();
  FramePoints points(model.vertices);
  // The deflection of each vertex id, one pass over the directions (in list order).
  for (const MeshDirection& d : model.dirs) {
    const double value = GetDirectionValue(d);
    FramePoints::Slot* slot = points.Find(d.vert_id);
    if (slot == nullptr) continue;
    AddDeflection(slot->deflection, d, value);
    slot->deflected = true;
  }

  const Matrix4 m = UpdateTransform();
  dc->SelectStockObject(NULL_PEN);
  for (const MeshVertex& v : model.vertices) {
    if (!IsFiniteVertex(v)) continue;
    Point3 p{v.x, v.y, v.z};
    FramePoints::Slot& slot = *points.Find(v.id);
    // With a factor that is 0 or not finite the vertices are drawn at rest.
    if (slot.deflected && k != 0.0 && std::isfinite(k)) {
      p.x += k * slot.deflection.x;
      p.y += k * slot.deflection.y;
      p.z += k * slot.deflection.z;
    }
    const ViewPoint at = ProjectWith(m, p);
    // NaN would turn into pixel 0 and show a dot at the edge; infinite values are clamped and then
    // dropped by Near.
    if (std::isnan(at.x) || std::isnan(at.y)) continue;
    // Further vertices with the same id still get their own dots, but edges and directions attach
    // to the first.
    if (!slot.placed) {
      slot.at = at;
      slot.placed = true;
    }
    DrawVertexDot(dc, kit, v.id, at, false);
  }

  dc->SelectObject(&kit.edges);
  for (const MeshEdge& e : model.edges) {
    dc->MoveTo(ToPoint(points.PositionOf(e.a)));
    dc->LineTo(ToPoint(points.PositionOf(e.b)));
  }

  for (const MeshDirection& d : model.dirs) DrawDirection(dc, kit, m, d, points.PositionOf(d.vert_id));

  DrawAxes(dc, kit, m, AxesOrigin(dc, client));

  if (!IsAnimating()) {
    const std::string name = GetNameOfId(selectedId_);
    dc->SelectStockObject(NULL_PEN);
    // The selected dot goes where the id's point is, or at (0, 0) where an edge or a
    // direction already looked for it in vain.
    const FramePoints::Slot* at = points.Find(name);
    if (at != nullptr && (at->placed || at->asked)) {
      for (const MeshVertex& v : model.vertices) {
        if (v.id == name && IsFiniteVertex(v)) DrawVertexDot(dc, kit, v.id, at->at, true);
      }
    }
    // Drawn a second time, so that it lies over the selected dot and the other strokes.
    for (const MeshDirection& d : model.dirs) {
      if (d.id == selectedId_) DrawDirection(dc, kit, m, d, points.PositionOf(d.vert_id));
    }
  }

  if (blink_ == 0 && !IsAnimating()) {
    const POINT c = ToPoint(points.PositionOf(suggestedName_));
    dc->SelectObject(&kit.ring);
    // Without the hollow brush the ring would cover the dot inside it.
    dc->SelectStockObject(NULL_BRUSH);
    if (Near(c, client)) dc->Ellipse(c.x - kRingRadius, c.y - kRingRadius, c.x + kRingRadius, c.y + kRingRadius);
  }

  DrawAdditions(dc, client);

  // The memory context outlives this paint, but the kit's pens and brushes do not, and GDI does
  // not properly delete a pen or brush that is still selected. The stock objects take their place
  // first.
  dc->SelectStockObject(BLACK_PEN);
  dc->SelectStockObject(NULL_BRUSH);
  dc->SelectStockObject(SYSTEM_FONT);
}

}  // namespace zep
