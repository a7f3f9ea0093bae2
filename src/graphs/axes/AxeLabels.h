#pragma once
// The tick labels of one axis: where the ticks go and what they say. Labels never overlap
// and never stick out of the axis: each layout tries the densest step that fits the axis
// length and falls back to fewer ticks when a label collides with one already placed.
// The list is cached and laid out again only when the range, the pixel span or the
// layout kind changed, or after the axis rebuilt its transforms.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphs/axes/AxeLabel.h"
#include "graphs/axes/AxeTextMeasure.h"
#include "graphs/axes/AxeValuesCreator.h"
#include "platform/base/WinTime.h"

class Axe;
class Transform;

class AxeLabels {
 public:
  enum LayoutKind { kCustom = 0, kLinear = 1, kLogarithmic = 2, kOrders = 3, kDuration = 4, kDateTime = 5 };

  AxeLabels() = default;
  AxeLabels(const AxeLabels&) = delete;
  AxeLabels& operator=(const AxeLabels&) = delete;

  bool IsCached(int pixelStart, int pixelEnd, double lo, double hi, int kind) const;
  void Invalidate();
  void SetValuesCreator(std::unique_ptr<AxeValuesCreator> creator) { creator_ = std::move(creator); }
  bool HasValuesCreator() const { return creator_ != nullptr; }
  AxeValuesCreator* GetValuesCreator() const { return creator_.get(); }
  // The value shown for an axis position (itself without a custom layout).
  double MapValue(double x) const;

  // strictFit false lets labels touch (no gap); fallbackEnds places both end values on any
  // axis when no step fits.
  void SetStrictFit(bool on) { strictFit_ = on; }
  void SetFallbackEnds(bool on) { fallbackEnds_ = on; }

  // ---- Layouts (pixels of the span without the axis's origin)
  void LayoutLinear(const AxeTextMeasure& m, int p0, int p1, double lo, double hi, int style);
  // displayToPixel includes the axis's pixel origin, which is taken off again.
  void LayoutLogarithmic(const AxeTextMeasure& m, int p0, int p1, double lo, double hi,
                         const Transform& displayToPixel, int pixelOrigin = 0);
  void LayoutOrders(const AxeTextMeasure& m, int p0, int p1, double lo, double hi);
  void LayoutDuration(const AxeTextMeasure& m, int p0, int p1, double lo, double hi);
  void LayoutDateTime(const AxeTextMeasure& m, int p0, int p1, double lo, double hi, FILETIME base);
  bool LayoutCustom(const AxeTextMeasure& m, const Axe& axis, double lo, double hi);

  const std::vector<AxeLabel>& GetLabels() const { return labels_; }
  int GetLayoutKind() const { return layoutKind_; }
  bool IsHorizontal() const { return horizontal_; }
  int GetDigitHeight() const { return digitHeight_; }
  // The extent of a label from its position: its width on a horizontal axis, the digit
  // height on a vertical one (measured as the layout measured it).
  int ExtentOf(const AxeLabel& label, const AxeTextMeasure& measure) const;

 private:
  struct Pending {
    CString text;
    int pixel = 0;
    bool emphasis = false;
  };

  bool BeginLayout(const AxeTextMeasure& m, int p0, int p1, double lo, double hi);
  void ResetLayout();
  bool PlaceLabel(bool isEnd, bool allowOutside);
  bool KeepPending(Pending& slot);
  void PlaceEnd(double value, bool low, bool fallback);
  void PlaceBothEnds(double lo, double hi);
  void PruneOutside();
  void ChooseFormat(double lo, double hi, double step);
  void FormatLabel(double value, CString& out) const;
  int LabelSize() const;
  // Both passes of a stepped layout (linear, duration) from first; false at the first refusal.
  template <class TextOf>
  bool PlaceSteps(double first, double step, double lo, double hi, double top, double k, double o, TextOf textOf);
  void AppendFixedTimeLabels(double lo, double hi, FILETIME base);

  std::unique_ptr<AxeValuesCreator> creator_;
  std::vector<AxeLabel> labels_;
  int layoutKind_ = kCustom;
  int pixelStart_ = 0, pixelEnd_ = 0;
  double cachedMin_ = 1.7976931348623157e308, cachedMax_ = 0.0;
  int gap_ = 0;
  AxeLabel current_;
  const AxeTextMeasure* measure_ = nullptr;
  bool horizontal_ = true;
  Pending pendingLow_, pendingHigh_;
  int frontHigh_ = 0, frontLow_ = 0;
  bool ascending_ = true;
  int digitHeight_ = 0, digitWidth_ = 0;
  int slotSize_ = 1;
  bool useNumberFormat_ = true;
  bool useExponent_ = false;
  int decimals_ = 0;
  double exponentScale_ = 1.0;
  CString exponentText_;
  int timeScale_ = 0;  // text class of the duration layout
  bool strictFit_ = true;
  bool fallbackEnds_ = false;
};
