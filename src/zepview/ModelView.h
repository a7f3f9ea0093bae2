#pragma once
// The 3-D view of a machine model that the ZEP model window and the animation window
// share: the camera and the stored client size, the view transform, the selection of
// measuring directions, mouse drag and wheel zoom, and the drawing. The drawing is a wire
// frame in a fixed order (dots, edges, directions, axes, then the selection and the ring
// on top), projected orthographically; there is no depth sorting, so what is drawn later
// always lies on top. Each paint draws everything anew into the memory picture.
//
// A window derived from it supplies the model, the deflection of the vertices at its time,
// its text font and the corner of its axes; the rest is here.

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "controls/CWndDoubleBuffer.h"
#include "zep/Animation.h"
#include "zep/MeshModel.h"
#include "zepview/PixelStamp.h"
#include "zepview/ViewMatrix.h"

class CFont;

// The pan step of the ZEP page and the move step of the animation window, in pixels: 10
// for a single press, 20 more for every five repeats of a held key.
int ZepPanStep(int repeatCount);

namespace zep {

// A window point; doubles until they are drawn.
struct ViewPoint {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const ViewPoint&) const = default;
};

class ModelView : public CWndDoubleBuffer {
 public:
  // The theme colour of the axes and their labels.
  static constexpr int kAxesColourWord = 41;

  ~ModelView() override;
  ModelView(const ModelView&) = delete;
  ModelView& operator=(const ModelView&) = delete;

  // ---- Camera ----
  void Rotate(double da, double de);
  void Shift(double dx, double dy);
  // Scale and both shifts times f (about the window centre); a factor that would make the
  // scale 0 or not finite does nothing.
  void Zoom(double f);
  Matrix4 UpdateTransform() const;
  // The window point of a model point (the stored size), with no deflection.
  ViewPoint Project(const Point3& p) const;
  // The end of a direction's segment from start: 30 pixels along the projected unit vector
  // u, shorter the more u points at the viewer.
  ViewPoint ProjectDirection(const Point3& u, ViewPoint start) const;

  // Over the vertices with finite coordinates; the origin when there are none.
  Point3 GetCentroid() const;
  // Largest distance of such a vertex from the centre; 0 without vertices.
  double GetRadius(const Point3& centre) const;

  // ---- Deflection ----
  // The factor k of the drawn deflection (model point + k · deflection).
  virtual double GetDeflectionFactor() = 0;
  // The sum over the directions on the vertex of their unit vectors times their values at
  // the window's time.
  Point3 GetVertexDeflection(const std::string& id);

  // ---- Selection ----
  std::string GetNameOfId(int id) const;
  // (x, y, z, 1) of the first vertex named by the selected direction, the origin without.
  std::array<double, 4> GetSelectedPosition() const;
  bool CanSelect(int id) const;
  bool HasData(int id) const;
  bool SelectPoint(int id);
  bool SelectPointRight();
  bool SelectPointLeft();
  bool SelectPointDown();
  bool SelectPointUp();
  bool SelectRememberedPoint();
  bool SelectNextUnmeasured();
  bool SelectedNameDiffers() const;
  // True when some direction is on the point; set in any case, without repainting.
  bool SetSuggestedName(const std::string& name);
  std::set<int> GetIdsOfName(const std::string& name) const;
  std::set<std::string> GetPointNames(const std::string& name) const;

  // ---- Flags and values ----
  void SetMeasuredIds(const std::set<int>& ids);
  std::set<int> GetMeasuredIds() const { return measuredIds_; }
  void SetSelectUnmeasuredOnly(bool on);
  bool GetSelectUnmeasuredOnly() const { return selectUnmeasuredOnly_; }
  void SetBlinkUnmeasured(bool on) { blinkUnmeasured_ = on; }
  bool GetBlinkUnmeasured() const { return blinkUnmeasured_; }
  void SetPointsVisible(bool on);
  bool GetPointsVisible() const { return pointsVisible_; }
  void SetShowDirectionLabels(bool on);
  bool GetShowDirectionLabels() const { return showDirectionLabels_; }
  void SetShowVertexLabels(bool on);
  bool GetShowVertexLabels() const { return showVertexLabels_; }
  void SetVertexRadius(int r);
  int GetVertexRadius() const { return vertexRadius_; }
  void SetSelectedVertexRadius(int r);
  int GetSelectedVertexRadius() const { return selectedVertexRadius_; }
  void SetReferenceId(int id);
  int GetReferenceId() const { return referenceId_; }
  int GetSelectedPoint() const { return selectedId_; }
  const std::string& GetSuggestedName() const { return suggestedName_; }

  double GetAzimuth() const { return azimuth_; }
  double GetElevation() const { return elevation_; }
  double GetScale() const { return scale_; }
  double GetShiftX() const { return shiftX_; }
  double GetShiftY() const { return shiftY_; }
  int GetStoredWidth() const { return width_; }
  int GetStoredHeight() const { return height_; }
  double GetTime() const { return time_; }
  int GetBlinkPhase() const { return blink_; }
  bool IsAnimating() const { return animationTimer_ != 0; }

  // The model shown.
  virtual const MeshModel& Model() const = 0;

 protected:
  ModelView(double azimuth, double elevation, bool showDirectionLabels);

  // Creates the window with the style at the rectangle (child id 0) and stores its size.
  bool CreateView(CWnd* parent, const RECT& rect, DWORD style);

  // The value of a direction at the window's time (its segment's factor in the deflection).
  virtual double GetDirectionValue(const MeshDirection& direction) = 0;
  virtual CFont* TextFont() const = 0;
  // The start of the axes in the client rectangle, with the text font selected into dc.
  virtual POINT AxesOrigin(CDC* dc, const CRect& client) const = 0;
  // Drawn last (the legend).
  virtual void DrawAdditions(CDC* /*dc*/, const CRect& /*client*/) {}
  // Takes the new stored size of an accepted size message.
  virtual void ApplyStoredSize(int width, int height);

  // Invalidates the client area and paints at once.
  void Repaint();
  // Puts the centroid at the middle of the client area (the last step of a fit).
  void Centre();
  // The saved camera of the model, when it has one (the azimuth turns the other way).
  void TakeCamera(const MeshModel& model);
  void SetCamera(double azimuth, double elevation, double scale, double shiftX, double shiftY);
  // Moves the view without repainting.
  void AddShift(double dx, double dy);
  // Scale from a fit; kept when not above 0 or not finite.
  void SetFitScale(double scale);
  void KillAnimationTimer();
  // Starts (or restarts) the animation timer and repaints: the selection is drawn only while
  // the view stands still, so the picture changes with the start.
  void StartAnimationTimer(UINT_PTR id, UINT periodMs);
  void ResetSelection(int id, const std::string& name);
  void ClearReferenceId() { referenceId_ = 0; }

  void Draw(CDC* dc) override;
  void OnPaint() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

  int width_ = 0;
  int height_ = 0;
  double time_ = 0.0;
  UINT_PTR animationTimer_ = 0;
  int blink_ = 1;

 private:
  struct PaintKit;
  class FramePoints;

  // The dot of the vertex radius, or of the selected vertex radius when selected.
  void DrawVertexDot(CDC* dc, PaintKit& kit, const std::string& id, ViewPoint at, bool selected) const;
  void DrawDirection(CDC* dc, PaintKit& kit, const Matrix4& m, const MeshDirection& d, ViewPoint start) const;
  // The stroke of a direction pen (selected into dc) from one point to the other, filled from
  // a stamp of its vector with the brush of the pen's colour; drawn as a line where no stamp
  // fits.
  void DrawDirectionStroke(CDC* dc, POINT from, POINT to, CBrush* fill) const;
  void DrawAxes(CDC* dc, PaintKit& kit, const Matrix4& m, POINT origin) const;
  bool ValidScaleStep(double f) const;

  int selectedId_ = 0;
  int referenceId_ = 0;
  std::string suggestedName_;
  double azimuth_;
  double elevation_;
  double scale_ = 1.0;
  double shiftX_ = 0.0;
  double shiftY_ = 0.0;
  bool showVertexLabels_ = false;
  bool showDirectionLabels_;
  bool pointsVisible_ = true;
  bool selectUnmeasuredOnly_ = false;
  bool blinkUnmeasured_ = false;
  int vertexRadius_ = 2;
  int selectedVertexRadius_ = 4;
  std::set<int> measuredIds_;
  CPoint dragAnchor_{0, 0};
  // Stroke stamps of the direction pen by the stroke's whole-pixel vector; the shape of a
  // stroke depends on nothing else, so they serve every paint.
  mutable std::map<std::pair<int, int>, std::unique_ptr<PixelStamp>> strokeStamps_;
};

}  // namespace zep
