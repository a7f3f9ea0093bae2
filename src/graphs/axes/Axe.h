#pragma once
// One axis of a plot pane: the chain of transforms from buffer values to pixels, the full
// range (where the values come from and how it is rounded to nice numbers), the shown
// range inside it (zoom, pan, drag) and the tick labels drawn along the pane.
//
// Chains: valueChain maps a source value to a display value (scale and offset, phase
// wrap, square, amplitude factor); displayChain adds decibels on a decibel axis;
// displayToPixel maps a display value to a pixel and dataToPixel does both. The chains
// share their steps; the axis owns every step and rebuilds them all on any change, so no
// caller keeps a transform across a setter.

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/transforms/Transform.h"
#include "datamodel/units/Unit.h"
#include "graphs/axes/AxeLabels.h"
#include "platform/base/CString.h"

class AxeFeedbackI;
class MeasDef;
struct MeasEvalSettings;

class Axe {
 public:
  Axe();
  ~Axe();
  Axe(const Axe&) = delete;
  Axe& operator=(const Axe&) = delete;

  // ---- Building
  void FreeTransform();
  void BuildTransform();
  void BuildPixelTransforms(double lo, double hi);
  void RebuildTransformsKeepingView();
  void ResetView();

  // ---- Setters; each does nothing when the value is unchanged.
  // kind 0 linear, 1 logarithmic, 2 decibel; with topFlag a decibel request becomes a linear
  // axis of a fixed span below the top of the data.
  void SetScaleKind(int kind, bool topFlag);
  void SetRangeMode(int mode);
  void SetTickStyle(int style) { tickStyle_ = style; }
  void SetRoundRange(bool on);
  void SetWholeRangeFlag(bool on);
  bool GetWholeRangeFlag() const { return wholeRange_; }
  void SetIncludeZero(bool on);
  void SetZoomable(bool on);
  void SetPhaseWrap(bool on);
  void SetDbReference(double reference);
  void SetDynamicRange(double span);
  void SetScale(double scale);
  void SetOffset(double offset);
  void SetMarginFactor(double factor);
  void SetPixelSpan(int start, int end);
  void SetPixelOrigin(int origin);
  void SetTopExtension(double extension) { fixedTopExtension_ = extension; }
  void SetFeedback(AxeFeedbackI* feedback) { feedback_ = feedback; }

  // ---- Ranges. Ends that are not numbers a float can hold (NaN, infinities, the no-value
  // marks) are ignored.
  void SetFixedRange(double a, double b);
  void SetDataRange(double min, double max, double accMin, double accMax);
  void ResetDataRange();
  void SetIndexRange(int first, int last);
  void SetShownRange(double a, double b);

  // ---- Units and texts of a measurement
  void SetUnitsFromMeasDef(const MeasDef& definition, const MeasEvalSettings& settings);
  void SetupAmplitudeFromMeasDef(const MeasDef& definition, const MeasEvalSettings& settings);
  void SetUpSpectrumAxis(const MeasDef& definition, const MeasEvalSettings& settings, bool referenceFromData);
  double GetDbReferenceValue() const;
  CString GetTitleWithScale() const;

  // ---- Pan and zoom; ranges in display units.
  void KeepValueVisible(double value);
  void BeginDrag();
  void DragBy(int pixelFrom, int pixelTo);
  void ZoomAtPixel(int pixel, double factor);
  void ZoomInCentered();
  void ZoomOutCentered();
  void ZoomInAt(double value);
  void ZoomOutAt(double value);
  void PanBack();
  void PanForward();
  bool IsZoomable() const { return zoomable_; }
  // Both ends of the shown range map within +-100 000 pixels.
  bool IsRangeDrawable() const;

  // ---- Tick labels (laid out on a cache miss; the plot window draws them).
  void Draw(const AxeTextMeasure& measure);
  void DrawTimeAxis(const AxeTextMeasure& measure, FILETIME base);
  void DrawDurationAxis(const AxeTextMeasure& measure);
  AxeLabels& GetLabels() { return labels_; }
  const AxeLabels& GetLabels() const { return labels_; }

  // ---- State
  int GetScaleKind() const { return scaleKind_; }
  int GetRangeMode() const { return rangeMode_; }
  int GetTickStyle() const { return tickStyle_; }
  bool IsTopAnchored() const { return topAnchored_; }
  bool IsSquared() const { return squared_; }
  double GetScale() const { return scale_; }
  double GetOffset() const { return offset_; }
  double GetDbReference() const { return dbReference_; }
  double GetDynamicRange() const { return dynamicRange_; }
  double GetAmplitudeFactor() const { return amplitudeFactor_; }
  int GetIntegrationOrder() const { return integrationOrder_; }
  double GetDensityDivisor() const { return densityDivisor_; }
  int GetPixelOrigin() const { return pixelOrigin_; }
  int GetPixelStart() const { return pixelStart_; }
  int GetPixelEnd() const { return pixelEnd_; }
  double GetFixedMin() const { return fixedMin_; }
  double GetFixedMax() const { return fixedMax_; }
  double GetFullMin() const { return fullMin_; }
  double GetFullMax() const { return fullMax_; }
  double GetShownMin() const { return shownMin_; }
  double GetShownMax() const { return shownMax_; }
  const m7100::Unit& GetSourceUnit() const { return sourceUnit_; }
  const m7100::Unit& GetDisplayUnit() const { return displayUnit_; }
  const CString& GetSourceUnitText() const { return sourceUnitText_; }
  const CString& GetUnitText() const { return unitText_; }
  const CString& GetLabelText() const { return labelText_; }
  const Transform* GetValueChain() const { return valueChain_; }
  const Transform* GetDisplayChain() const { return displayChain_; }
  const Transform* GetDisplayToPixel() const { return displayToPixel_; }
  const Transform* GetDataToPixel() const { return dataToPixel_; }
  // A source value as the plot shows it: through the display chain, so in decibels on a
  // decibel axis. No value, and a value without a level (not above 0 on a decibel axis),
  // give no value; without an axis the value stands as it is.
  static double DisplayedValue(const Axe* axis, double source);
  // A total over lines (a band value, the spectrum total) as the plot's units show it: the
  // density divisor is taken back out, so the total reads as the level of the whole band,
  // then decibels against the axis's reference on a decibel axis.
  static double DisplayedTotal(const Axe* axis, double source);

 private:
  template <class T, class... Args>
  const Transform* Make(Args&&... args);
  void AdjustRange(double& lo, double& hi);
  void AdjustLinearRange(double& lo, double& hi);
  void AdjustLevelRange(double& lo, double& hi);
  double DecibelFactor() const { return squared_ ? 10.0 : 20.0; }
  // The anchor of the centred zooms: a view that starts (ends) at a zero end keeps it.
  double CentredAnchor() const;
  bool ShowsEverything() const { return shownMax_ >= fullMax_ && shownMin_ <= fullMin_; }
  void ApplyUnitTexts(const MeasEvalSettings& settings, bool withDetection, int densityMode);

  AxeFeedbackI* feedback_ = nullptr;
  int scaleKind_ = 0;
  int rangeMode_ = 2;
  int tickStyle_ = 0;
  bool roundRange_ = true;
  bool wholeRange_ = false;
  bool includeZero_ = true;
  bool zoomable_ = true;
  bool phaseWrap_ = false;
  bool squared_ = false;
  bool referenceFromData_ = false;
  bool topAnchored_ = false;
  double scale_ = 1.0;
  double offset_ = 0.0;
  int integrationOrder_ = 0;
  double marginFactor_ = 1.0;
  double dbReference_ = 1.0;
  double dynamicRange_ = 0.0;
  double amplitudeFactor_ = 1.0;
  double densityDivisor_ = 1.0;
  int pixelOrigin_ = 0;
  int pixelStart_ = 0;
  int pixelEnd_ = 1;
  double currentMin_ = 0.0, currentMax_ = 0.9;
  double accumulatedMin_, accumulatedMax_;
  double fixedMin_ = 0.0, fixedMax_ = 0.9;
  double shownMin_ = 0.0, shownMax_ = 0.9;
  double fullMin_ = 0.0, fullMax_ = 0.9;
  double dragStartMin_ = 0.0, dragStartMax_ = 0.9;
  double fixedTopExtension_ = 0.0;
  const Transform* valueChain_ = nullptr;
  const Transform* logTransform_ = nullptr;
  const Transform* displayChain_ = nullptr;
  const Transform* displayToPixel_ = nullptr;
  const Transform* dataToPixel_ = nullptr;
  std::vector<std::unique_ptr<Transform>> ownedTransforms_;
  m7100::Unit sourceUnit_, displayUnit_;
  CString sourceUnitText_, unitText_, labelText_;
  AxeLabels labels_;
};
