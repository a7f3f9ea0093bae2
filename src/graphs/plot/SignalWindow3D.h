#pragma once
// The oblique cascade: a front plane (the abscissa and the ordinate), a back plane up and
// to the right, and a depth axis between them. Each trace is drawn in its depth layer: the
// two axes' pixel origins shift by the depth pixel times the depth steps.

#include "graphs/plot/PlotTrace.h"
#include "graphs/plot/SignalWindowDynamic.h"

class SignalWindow3D : public SignalWindowDynamic {
 public:
  SignalWindow3D();

  void ZoomAt(int x, int y, double factor, bool zoomX, bool zoomY) override;
  void SetPlotRect(const RECT& rect, int textLines, bool withAxes) override;
  Axe& GetDepthAxis() { return depthAxis_; }
  const RECT& GetFrontPlane() const { return frontPlane_; }
  const RECT& GetBackPlane() const { return backPlane_; }
  double GetDepthStepX() const { return depthStepX_; }
  double GetDepthStepY() const { return depthStepY_; }

  // Moves both axes into the layer of the depth value.
  void SetDepth(double depth);
  // The layer of a depth pixel.
  void SetDepthPixel(int depthPixel);
  // The polygon being filled: capacity points, none added yet.
  void StartPolygon(int capacity);
  int GetPolyPointCount() const { return polyCount_; }
  const POINT* GetPolyPoints() const { return polyPoints_.data(); }
  void AddPolyPoint(double x, double y, int depthPixel);
  void AddPolyPointAtDepth(double x, double y, double depth);
  bool MapPointInLayer(double x, double y, POINT& pixel) const;

  void SetCascadeLocator(const PlotTraceList* traces, std::span<const double> extra, double extraDepth, int last,
                         int first);
  void DrawFrameAndGrid(CDC* dc, bool withMinor);
  void DrawGradientTrace(CDC* dc, COLORREF colour, std::span<const double> values, int first, int last,
                         double depth);
  void DrawDepthSlice(CDC* dc, int index, double insertedValue, double insertedDepth, std::span<const double> values,
                      std::span<const double> depths, int count);
  void DrawDepthSliceSimple(CDC* dc, int index, std::span<const double> values, std::span<const double> depths,
                            int count);
  void DrawPolyline3D(CDC* dc, ThemeColourSet& style, std::span<const double> x, std::span<const double> y,
                      std::span<const double> depth, int first, int last, bool markers);

 protected:
  RECT frontPlane_{};
  RECT backPlane_{};
  Axe depthAxis_;
  double depthStepX_ = 1.0;
  double depthStepY_ = 1.0;

 private:
  void DrawSlice(CDC* dc, int index, const double* inserted, double insertedDepth, std::span<const double> values,
                 std::span<const double> depths, int count);

  std::vector<POINT> polyPoints_;
  int polyUsed_ = 0;
  int polyCount_ = 0;
};
