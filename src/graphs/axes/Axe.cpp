/*
 * Maps measured values to display values and pixels for one graph axis, and handles its units,
 * zoom, panning and tick labels. A chain of transforms turns source values into display values,
 * from which the full range is derived; the shown range is the visible part of it, and a final
 * linear step takes that to pixels. Changed settings rebuild the chain, either showing the full
 * range again or carrying the present view over. Dragging and zooming at a pixel only report a
 * wanted range to the feedback object, while the other zoom and pan calls change the shown range
 * directly.
 */
#include "graphs/axes/Axe.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

#include "analysis/transforms/TransformIdentity.h"
#include "analysis/transforms/TransformLin1.h"
#include "analysis/transforms/TransformLin2.h"
#include "analysis/transforms/TransformLin3.h"
#include "analysis/transforms/TransformLog1.h"
#include "analysis/transforms/TransformPhase.h"
#include "analysis/transforms/TransformSqr.h"
#include "core/text/NiceNumbers.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/AxeFeedbackI.h"
#include "graphs/axes/AxeRanges.h"
#include "settings/SpecSettings.h"
#include "texts/NumberTexts.h"
#include "texts/UnitTexts.h"

namespace {

// Marks an end without a value. The accumulated range starts reversed, minimum at +DBL_MAX and
// maximum at -DBL_MAX, so the first data range replaces both through min and max.
constexpr double kNoValue = DBL_MAX;
constexpr double kLargestFloat = FLT_MAX;
constexpr std::uint32_t kMeasTypeWithoutDetection = 33;
constexpr int kMaxLowerEndSteps = 300;

// A range end a float can hold: NaN, the infinities and the no-value marks are not.
bool IsUsableEnd(double x) { return std::fabs(x) < kLargestFloat; }

// Lets a setup method assign many fields and rebuild once at the end. The flag is only ever set
// here, so one flag can collect the result of several calls.
template <class T>
bool AssignIfChanged(T value, T& field, bool& changed) {
  if (field == value) return false;
  field = value;
  changed = true;
  return true;
}

bool AssignIfChanged(const m7100::Unit& value, m7100::Unit& field, bool& changed) {
  if (field == value) return false;
  field = value;
  changed = true;
  return true;
}

// Scales a shown end with the full range, leaving the no-value mark as it is.
double Carry(double x, double k, double d) { return x == kNoValue ? x : k * x + d; }

int GlobalDetection() { return GetSpecSettings().detect; }

bool IsNumber(double x) { return std::isfinite(x) && !m7100::IsUndefined(x); }

// x through the chain; no value, and a value the chain has none for, give no value.
double Through(const Transform* chain, double x) {
  if (!IsNumber(x)) return m7100::UndefinedValue();
  const double y = chain != nullptr ? chain->Apply(x) : x;
  return IsNumber(y) ? y : m7100::UndefinedValue();
}

}  // namespace

Axe::Axe() : accumulatedMin_(kNoValue), accumulatedMax_(-kNoValue) { RebuildTransformsKeepingView(); }

Axe::~Axe() { FreeTransform(); }

// The vector holds pointers, so its growth does not move the transforms themselves. The raw
// pointers handed out, including those given to later stages as their source, stay valid until
// FreeTransform clears the list.
template <class T, class... Args>
const Transform* Axe::Make(Args&&... args) {
  ownedTransforms_.push_back(std::make_unique<T>(std::forward<Args>(args)...));
  return ownedTransforms_.back().get();
}

// ---- Building

void Axe::FreeTransform() {
  // The chain pointers do not own anything and are cleared together with the list that does.
  // Between this and the next build they are null, so nothing may convert values in that gap. The
  // labels go too, since they were laid out for the old mapping.
  valueChain_ = logTransform_ = displayChain_ = displayToPixel_ = dataToPixel_ = nullptr;
  ownedTransforms_.clear();
  labels_.Invalidate();
}

// Builds the chain from the inside out: scale and offset, phase wrap, squaring, then the amplitude
// factor. The factor comes after the squaring and so is not squared itself: with a factor of 0.5,
// a value of 4 gives 16 * 0.5 = 8. Stages that would change nothing are left out.
void Axe::BuildTransform() {
  const Transform* chain = nullptr;
  if (scale_ != 1.0 || offset_ != 0.0) chain = Make<TransformLin2>(scale_, offset_, chain);
  if (phaseWrap_) chain = Make<TransformPhase>(chain);
  if (squared_) chain = Make<TransformSqr>(chain);
  if (amplitudeFactor_ != 1.0) chain = Make<TransformLin1>(amplitudeFactor_, 0.0, chain);
  // With every stage left out an identity stands in, so valueChain_ can be used without a null
  // check after a build.
  if (!chain) chain = Make<TransformIdentity>();
  valueChain_ = chain;

  const double f = DecibelFactor();
  // Must follow the assignment of valueChain_, because a reference taken from the data is
  // converted through that chain.
  const double r = GetDbReferenceValue();
  logTransform_ = Make<TransformLog1>(f, r, static_cast<const Transform*>(nullptr));
  displayChain_ = scaleKind_ == 2 ? Make<TransformLog1>(f, r, valueChain_) : valueChain_;

  // Mode 0 uses the accumulated range once there is one and the current range until then; mode 1
  // uses the current range. Other modes keep the fixed range.
  double srcMin = fixedMin_, srcMax = fixedMax_;
  if (rangeMode_ == 0 && accumulatedMin_ != kNoValue) {
    srcMin = accumulatedMin_;
    srcMax = accumulatedMax_;
  } else if (rangeMode_ == 0 || rangeMode_ == 1) {
    srcMin = currentMin_;
    srcMax = currentMax_;
  }
  // The ends are still linear values here, even for scale kind 2. AdjustRange turns them into
  // levels where the axis shows levels.
  double lo = valueChain_->Apply(srcMin);
  double hi = valueChain_->Apply(srcMax);
  AdjustRange(lo, hi);
  fullMin_ = lo;
  fullMax_ = hi;
}

void Axe::AdjustRange(double& lo, double& hi) {
  // A negative scale reverses the order of the ends; this restores it. A fixed range given in
  // descending order under a positive scale stays reversed.
  if (hi < lo && scale_ < 0.0) std::swap(lo, hi);
  if (topAnchored_) {
    if (rangeMode_ != 2 && roundRange_) RoundUpToStep(hi, static_cast<int>(std::trunc(dynamicRange_)));
    // The lower end depends only on the top: a top of 95 with a dynamic range of 60 gives 35 to
    // 95, and with a range of 0 the substitute 40 gives 55 to 95.
    lo = hi - (dynamicRange_ > 0.0 ? dynamicRange_ : 40.0);
    return;
  }
  if (scaleKind_ == 0) AdjustLinearRange(lo, hi);
  else AdjustLevelRange(lo, hi);
}

void Axe::AdjustLinearRange(double& lo, double& hi) {
  if (rangeMode_ == 2) {
    if (wholeRange_) RoundUpToNiceTop(hi);
  } else if (roundRange_) {
    // Rounding and the zero rule work on values without the offset, which is added back
    // afterwards. With an offset of 32, a range of 40 to 50 is treated as 8 to 18, so the zero
    // taken in ends up at 32 on the axis.
    lo -= offset_;
    hi -= offset_;
    if (includeZero_) {
      if (lo >= 0.0) {
        lo = 0.0;
      } else if (hi <= 0.0) {
        hi = 0.0;
      } else {
        // Data on both sides of zero get a symmetric range: -3 to 5 becomes -5 to 5.
        const double m = std::max(std::fabs(lo), std::fabs(hi));
        lo = -m;
        hi = m;
      }
    }
    WidenToNiceRange(lo, hi);
    lo += offset_;
    hi += offset_;
  }
  // Stretches the range about its centre: 0 to 10 with a factor of 1.2 has centre 5 and half width
  // 6, giving -1 to 11.
  if (marginFactor_ != 1.0) {
    const double c = (lo + hi) / 2;
    const double h = std::fabs(hi - lo) * marginFactor_ / 2;
    lo = c - h;
    hi = c + h;
  }
}

// Logarithmic and decibel axes: the top is the level of the data maximum, the bottom a
// dynamic range below it or the data minimum.
void Axe::AdjustLevelRange(double& lo, double& hi) {
  // A top without a level (0, negative, not finite) takes the reference instead: its
  // lower end could never be divided below it.
  if (!(hi > 0.0) || !std::isfinite(hi)) hi = dbReference_;
  // v and w are levels throughout. Scale kind 1 converts them back, because its range ends stay
  // linear values, while scale kind 2 takes the levels themselves as its ends.
  double v = logTransform_->Apply(hi);
  if (rangeMode_ != 2 && roundRange_) {
    RoundUpToStep(v, static_cast<int>(std::trunc(dynamicRange_)));
    if (scaleKind_ == 1) hi = logTransform_->ApplyInverse(v);
  }
  double w;
  if (dynamicRange_ > 0.0) {
    // For a top level of 40 and a dynamic range of 60 the bottom level is -20. Scale kind 2 then
    // shows -20 to 40, and scale kind 1 the linear values belonging to these levels.
    w = v - dynamicRange_;
    if (scaleKind_ == 1) lo = logTransform_->ApplyInverse(w);
  } else {
    // A minimum without a level is replaced by the display value of 1, then divided by ten until
    // it lies below the top: for a top of 0.05 it goes from 1 to 0.1 to 0.01. The step limit keeps
    // the loop finite.
    if (!(lo > 0.0) || !std::isfinite(lo)) lo = valueChain_->Apply(1.0);
    for (int i = 0; i < kMaxLowerEndSteps && lo >= hi; ++i) lo /= 10.0;
    w = logTransform_->Apply(lo);
  }
  if (scaleKind_ == 2) {
    hi = v;
    lo = w;
  }
}

// Rebuilds after a change that should not lose the zoom. A view of the full range follows the new
// full range; a zoomed one is scaled along with it. The comparison has to come before
// BuildTransform, which overwrites the full range.
void Axe::RebuildTransformsKeepingView() {
  const bool showedAll = shownMin_ == fullMin_ && shownMax_ == fullMax_;
  FreeTransform();
  const double oldMin = fullMin_, oldMax = fullMax_;
  BuildTransform();
  if (showedAll) {
    shownMin_ = fullMin_;
    shownMax_ = fullMax_;
  } else if (fullMin_ != oldMin || fullMax_ != oldMax) {
    // Maps the old full range linearly onto the new one. When 0 to 10 becomes 0 to 20, k is 2 and
    // d is 0, so a view of 2 to 4 becomes 4 to 8. An old range of no width gives k = 0 and puts
    // both ends at the new minimum.
    const double k = oldMax == oldMin ? 0.0 : (fullMax_ - fullMin_) / (oldMax - oldMin);
    const double d = fullMin_ - k * oldMin;
    shownMin_ = Carry(shownMin_, k, d);
    shownMax_ = Carry(shownMax_, k, d);
  }
  BuildPixelTransforms(shownMin_, shownMax_);
}

// Builds two mappings with the same slope and intercept: displayToPixel_ starts from display
// values, dataToPixel_ from source values. For 0 to 10 on pixels 100 to 300 the slope is 20 and
// the intercept 100, so 5 lands on pixel 200.
void Axe::BuildPixelTransforms(double lo, double hi) {
  const double p0 = pixelOrigin_ + pixelStart_;
  const double p1 = pixelOrigin_ + pixelEnd_;
  const Transform* displayStep = nullptr;
  const Transform* dataStep = displayChain_;
  double a = lo, b = hi;
  // Scale kind 1 keeps linear display values and needs the logarithm only on the way to pixels.
  // For scale kind 2 displayChain_ already contains it, and a second one would be wrong.
  if (scaleKind_ == 1) {
    const double f = DecibelFactor();
    const double r = GetDbReferenceValue();
    displayStep = Make<TransformLog1>(f, r, static_cast<const Transform*>(nullptr));
    dataStep = Make<TransformLog1>(f, r, displayChain_);
    a = displayStep->Apply(lo);
    b = displayStep->Apply(hi);
  }
  // A range of no width, or one whose slope is not finite, gets slope 0, which puts all values on
  // the start pixel instead of spreading infinities.
  double k = a == b ? 0.0 : (p1 - p0) / (b - a);
  if (!std::isfinite(k)) k = 0.0;
  double intercept = p0 - k * a;
  if (!std::isfinite(intercept)) intercept = p0;
  displayToPixel_ = Make<TransformLin3>(k, intercept, displayStep);
  dataToPixel_ = Make<TransformLin3>(k, intercept, dataStep);
}

// Drops any zoom and shows the full range. It is used where the old view would have no sensible
// counterpart, such as after a change of scale kind.
void Axe::ResetView() {
  FreeTransform();
  BuildTransform();
  shownMin_ = fullMin_;
  shownMax_ = fullMax_;
  BuildPixelTransforms(shownMin_, shownMax_);
}

// ---- Setters

void Axe::SetScaleKind(int kind, bool topFlag) {
  if (!topFlag) {
    topAnchored_ = false;
  } else {
    topAnchored_ = kind == 2;
    // With the flag set, kind 2 is kept as a linear scale with an anchored top: the values are
    // taken as they are, without a logarithm, and AdjustRange hangs the range below the top.
    if (kind == 2) kind = 0;
  }
  if (kind == scaleKind_) return;
  scaleKind_ = kind;
  ResetView();
}

// Generates setters that do nothing for an unchanged value, which saves the rebuild and keeps the
// view. The last argument names the method that brings the transforms up to date.
#define PM_AXE_SETTER(Name, Type, field, then) \
  void Axe::Name(Type value) {                 \
    if (field == value) return;                \
    field = value;                             \
    then();                                    \
  }

// Setters with ResetView give up the zoom. The scale, offset, margin and pixel origin setters
// carry it over, since they only stretch or move what is shown.
PM_AXE_SETTER(SetRangeMode, int, rangeMode_, ResetView)
PM_AXE_SETTER(SetRoundRange, bool, roundRange_, ResetView)
PM_AXE_SETTER(SetWholeRangeFlag, bool, wholeRange_, ResetView)
PM_AXE_SETTER(SetIncludeZero, bool, includeZero_, ResetView)
PM_AXE_SETTER(SetZoomable, bool, zoomable_, ResetView)
PM_AXE_SETTER(SetPhaseWrap, bool, phaseWrap_, ResetView)
PM_AXE_SETTER(SetDbReference, double, dbReference_, ResetView)
PM_AXE_SETTER(SetDynamicRange, double, dynamicRange_, ResetView)
PM_AXE_SETTER(SetScale, double, scale_, RebuildTransformsKeepingView)
PM_AXE_SETTER(SetOffset, double, offset_, RebuildTransformsKeepingView)
PM_AXE_SETTER(SetMarginFactor, double, marginFactor_, RebuildTransformsKeepingView)
PM_AXE_SETTER(SetPixelOrigin, int, pixelOrigin_, RebuildTransformsKeepingView)

#undef PM_AXE_SETTER

void Axe::SetPixelSpan(int start, int end) {
  if (start == pixelStart_ && end == pixelEnd_) return;
  pixelStart_ = start;
  pixelEnd_ = end;
  RebuildTransformsKeepingView();
}

// ---- Ranges

void Axe::SetFixedRange(double a, double b) {
  if (!IsUsableEnd(a) || !IsUsableEnd(b)) return;
  // The extension is added before the comparison, because the stored maximum already contains it.
  b += fixedTopExtension_;
  if (a == fixedMin_ && b == fixedMax_) return;
  fixedMin_ = a;
  fixedMax_ = b;
  // Equal ends would give an axis of no width. They are opened by one percent of the value to each
  // side, 50 becoming 49.5 to 50.5, and zero becomes -1 to 1.
  if (a == b) {
    if (b == 0.0) {
      fixedMin_ = -1.0;
      fixedMax_ = 1.0;
    } else {
      fixedMin_ = a - std::fabs(b) / 100;
      fixedMax_ = b + std::fabs(b) / 100;
    }
  }
  // The range is stored in other modes as well and takes effect when mode 2 is set; only in mode 2
  // does it change the transforms now.
  if (rangeMode_ == 2) RebuildTransformsKeepingView();
}

void Axe::SetDataRange(double min, double max, double accMin, double accMax) {
  // An accumulated end given as a no-value mark (or not a number) leaves that end.
  if (std::isfinite(accMin) && !m7100::IsUndefined(accMin)) accumulatedMin_ = accMin;
  if (std::isfinite(accMax) && !m7100::IsUndefined(accMax)) accumulatedMax_ = accMax;
  // The accumulated ends above are already stored at this point, so an unusable current range does
  // not discard them.
  if (!IsUsableEnd(min) || !IsUsableEnd(max)) return;
  if (min != currentMin_ || max != currentMax_) {
    currentMin_ = min;
    currentMax_ = max;
    // The accumulated range only grows here. Data of 2 to 8 after an accumulated 0 to 5 make it 0
    // to 8, while the current range becomes 2 to 8.
    accumulatedMin_ = std::min(accumulatedMin_, min);
    accumulatedMax_ = std::max(accumulatedMax_, max);
    if (rangeMode_ == 0 || rangeMode_ == 1) RebuildTransformsKeepingView();
  }
  // When the reference follows the data, the maximum is the new reference. This shifts every
  // level, so the view is reset rather than carried over.
  if (referenceFromData_ && dbReference_ != max) {
    dbReference_ = max;
    ResetView();
  }
}

// Restores the reversed marks, so the next changed data range starts a new accumulation. The
// transforms are not rebuilt here.
void Axe::ResetDataRange() {
  accumulatedMin_ = kNoValue;
  accumulatedMax_ = -kNoValue;
}

// Sets the axis up for item numbers, giving each index a width of one. First 0 and last 9 span 0
// to 10; in descending order, first 9 and last 0 span 10 to 0, so index 9 keeps its full width.
void Axe::SetIndexRange(int first, int last) {
  scale_ = 1.0;
  offset_ = 0.0;
  rangeMode_ = 2;
  scaleKind_ = 0;
  phaseWrap_ = false;
  pixelOrigin_ = 1;
  if (first < last) {
    fixedMin_ = first;
    fixedMax_ = last + 1.0;
  } else {
    fixedMin_ = first + 1.0;
    fixedMax_ = last;
  }
  ResetView();
}

void Axe::SetShownRange(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b) || m7100::IsUndefined(a) || m7100::IsUndefined(b)) return;
  // Works on the parameters, so the shown range is assigned only after MoveRangeInto has handled
  // the request.
  MoveRangeInto(a, b, fullMin_, fullMax_);
  shownMin_ = a;
  shownMax_ = b;
  RebuildTransformsKeepingView();
}

// ---- Units and texts

// A reference taken from the data is a source value and goes through the value chain. The
// unit's reference is already in display units: passing it through the unit conversion again
// would shift every level by the conversion factor (60 dB for mm/s), so it is only squared
// on a power axis.
double Axe::GetDbReferenceValue() const {
  if (referenceFromData_) return valueChain_ ? valueChain_->Apply(dbReference_) : dbReference_;
  return squared_ ? dbReference_ * dbReference_ : dbReference_;
}

CString Axe::GetTitleWithScale() const {
  return unitText_ + L" / " + FormatNumber(GetDbReferenceValue(), 3, true, true, true, false);
}

namespace {

m7100::Unit SourceUnitOf(const MeasDef& definition) {
  m7100::Unit u;
  if (!definition.CopyUnitTo(u)) u = m7100::Unit();
  return u;
}

}  // namespace

// Shows the definition's own unit without conversion. A difference noted in changed resets the
// view, while one noted only in relay rebuilds with the zoom kept. The fixed range is symmetric
// about zero: a user scale of 10 gives -10 to 10.
void Axe::SetUnitsFromMeasDef(const MeasDef& definition, const MeasEvalSettings& settings) {
  const m7100::Unit u = SourceUnitOf(definition);
  bool changed = false, relay = false;
  AssignIfChanged(u, sourceUnit_, changed);
  AssignIfChanged(u, displayUnit_, changed);
  AssignIfChanged(0, scaleKind_, changed);
  AssignIfChanged(static_cast<int>(settings.GetScaleMode()), rangeMode_, changed);
  AssignIfChanged(false, phaseWrap_, changed);
  AssignIfChanged(false, squared_, changed);
  AssignIfChanged(1.0, scale_, changed);
  AssignIfChanged(0.0, offset_, changed);
  AssignIfChanged(u.GetDbReference(), dbReference_, changed);
  AssignIfChanged(settings.GetDbRange(), dynamicRange_, changed);
  AssignIfChanged(1.0, amplitudeFactor_, relay);
  FormatUnitTo(sourceUnitText_, &sourceUnit_);
  FormatUnitTo(unitText_, &displayUnit_);
  labelText_ = unitText_;
  if (changed) ResetView();
  else if (relay) RebuildTransformsKeepingView();
  const double v = settings.GetUserScale();
  SetFixedRange(-v, v);
}

void Axe::SetupAmplitudeFromMeasDef(const MeasDef& definition, const MeasEvalSettings& settings) {
  const m7100::Unit u = SourceUnitOf(definition);
  m7100::Unit display = settings.GetGraphUnit().IsNone() ? u : settings.GetGraphUnit();
  double factor = 1.0, offset = 0.0;
  // Without a linear conversion the axis falls back to the source unit, and the factors must go
  // back to 1 and 0 with it so that values and unit text agree.
  if (!m7100::GetLinearUnitConversion(u, display, factor, offset)) {
    display = u;
    factor = 1.0;
    offset = 0.0;
  }
  const bool withDetection = definition.GetEffectiveMeasType() != kMeasTypeWithoutDetection;
  const double amplitude =
      withDetection ? AmplitudeModeFactor(3, static_cast<int>(settings.GetDetection(GlobalDetection()))) : 1.0;
  bool changed = false, relay = false;
  AssignIfChanged(u, sourceUnit_, changed);
  AssignIfChanged(display, displayUnit_, changed);
  AssignIfChanged(0, scaleKind_, changed);
  AssignIfChanged(static_cast<int>(settings.GetScaleMode()), rangeMode_, changed);
  AssignIfChanged(false, phaseWrap_, changed);
  AssignIfChanged(false, squared_, changed);
  AssignIfChanged(factor, scale_, changed);
  AssignIfChanged(offset, offset_, changed);
  AssignIfChanged(display.GetDbReference(), dbReference_, changed);
  AssignIfChanged(settings.GetDbRange(), dynamicRange_, changed);
  AssignIfChanged(amplitude, amplitudeFactor_, relay);
  AssignIfChanged(1.0, densityDivisor_, relay);
  // The reference assigned above comes from the display unit. Left set, this flag would send it
  // through the value chain as if it were a source value.
  if (referenceFromData_) {
    referenceFromData_ = false;
    changed = true;
  }
  ApplyUnitTexts(settings, withDetection, 0);
  labelText_ = unitText_;
  if (changed) ResetView();
  else if (relay) RebuildTransformsKeepingView();
  SetFixedRange(0.0, settings.GetUserScale());
}

void Axe::SetUpSpectrumAxis(const MeasDef& definition, const MeasEvalSettings& settings, bool referenceFromData) {
  const m7100::Unit u = SourceUnitOf(definition);
  m7100::Unit display = settings.GetGraphUnit().IsNone() ? u : settings.GetGraphUnit();
  double factor = 1.0, offset = 0.0;
  int order = 0;
  if (!m7100::GetUnitConversion(u, display, factor, offset, order)) {
    display = u;
    factor = 1.0;
    offset = 0.0;
    order = 0;
  }
  // Accumulated values from another order cannot be combined with the new ones. The comparison
  // must come before integrationOrder_ is updated further down.
  if (order != integrationOrder_) ResetDataRange();

  const double g = AmplitudeModeFactor(3, static_cast<int>(settings.GetDetection(GlobalDetection())));
  const int density = static_cast<int>(settings.GetFftOutput());
  bool squared = false;
  double divisor = 1.0, amplitude = g;
  // Bandwidth is the window factor times the line spacing. With a spacing of 2 and a window factor
  // of 2 it is 4: mode 2 scales by g / 2, mode 3 squares and scales by g / 4, and mode 4 squares
  // and scales by g / 8.
  if (density >= 1 && density <= 4) {
    const double df = definition.GetAbscissaStep();
    const double bandwidth = definition.GetWindowBandwidthFactor() * df;
    switch (density) {
      case 1:
        squared = true;
        break;
      case 2:
        // Mode 2 leaves the values unsquared, so the square root of the bandwidth is the matching
        // divisor.
        divisor = std::sqrt(bandwidth);
        amplitude = g / divisor;
        break;
      case 3:
        squared = true;
        divisor = bandwidth;
        amplitude = g / bandwidth;
        break;
      default:
        squared = true;
        // The divisor holds the bandwidth alone. DisplayedTotal therefore takes only that back
        // out, and the division by the line spacing stays in the result.
        divisor = bandwidth;
        amplitude = (g / df) / bandwidth;
        break;
    }
  }
  bool changed = false, relay = false;
  AssignIfChanged(u, sourceUnit_, changed);
  AssignIfChanged(display, displayUnit_, changed);
  AssignIfChanged(static_cast<int>(settings.GetAxisKindY()), scaleKind_, changed);
  AssignIfChanged(static_cast<int>(settings.GetScaleMode()), rangeMode_, changed);
  AssignIfChanged(false, phaseWrap_, changed);
  AssignIfChanged(squared, squared_, changed);
  AssignIfChanged(factor, scale_, changed);
  AssignIfChanged(offset, offset_, changed);
  AssignIfChanged(order, integrationOrder_, changed);
  AssignIfChanged(display.GetDbReference(), dbReference_, changed);
  AssignIfChanged(settings.GetDbRange(), dynamicRange_, changed);
  AssignIfChanged(referenceFromData, referenceFromData_, changed);
  // The amplitude factor and the divisor go to relay: they rescale the values without changing the
  // kind of axis, so the zoom can be kept.
  AssignIfChanged(amplitude, amplitudeFactor_, relay);
  AssignIfChanged(divisor, densityDivisor_, relay);
  ApplyUnitTexts(settings, true, density);
  if (changed) ResetView();
  else if (relay) RebuildTransformsKeepingView();
  labelText_ = unitText_;
  if (scaleKind_ == 2) {
    labelText_ = L"dB";
    // The reference is named only when it belongs to the unit; one that follows the data would
    // change with each new maximum.
    if (!referenceFromData_) labelText_ += L" (" + GetTitleWithScale() + L")";
  }
  SetFixedRange(0.0, settings.GetUserScale());
}

// Uses displayUnit_, so the units must be assigned before the call. The density mode decides how
// the unit is written, and modes outside 1 to 4 leave it plain; the detection is appended last.
void Axe::ApplyUnitTexts(const MeasEvalSettings& settings, bool withDetection, int densityMode) {
  FormatUnitTo(sourceUnitText_, &sourceUnit_);
  CString unit;
  FormatUnitTo(unit, &displayUnit_);
  switch (densityMode) {
    case 1:
      unitText_ = L"(" + unit + L")\u00b2";
      break;
    case 2:
      unitText_ = unit + L"/\u221aHz";
      break;
    case 3:
      unitText_ = L"(" + unit + L")\u00b2/Hz";
      break;
    case 4:
      unitText_ = L"(" + unit + L")\u00b2s/Hz";
      break;
    default:
      unitText_ = unit;
      break;
  }
  if (withDetection) {
    unitText_ += L" ";
    unitText_ += FormatDetectionV(static_cast<int>(settings.GetDetection(GlobalDetection())));
  }
}

// Without an axis the source value is returned as it is, apart from values that are not numbers,
// which become the undefined value.
double Axe::DisplayedValue(const Axe* axis, double source) {
  return Through(axis != nullptr ? axis->displayChain_ : nullptr, source);
}

double Axe::DisplayedTotal(const Axe* axis, double source) {
  if (axis == nullptr) return Through(nullptr, source);
  const double linear = Through(axis->valueChain_, source);
  if (!IsNumber(linear)) return linear;
  // Multiplies the density divisor back in while the value is still linear; after the logarithm
  // this would no longer be a product. A density of 0.5 with a divisor of 4 gives 2, and only then
  // is the level taken for scale kind 2.
  const double total = linear * axis->densityDivisor_;
  return axis->scaleKind_ == 2 ? Through(axis->logTransform_, total) : total;
}

// ---- Pan and zoom

void Axe::KeepValueVisible(double value) {
  if (m7100::IsUndefined(value) || !std::isfinite(value)) return;
  // Zero and negative values have no place on a logarithmic scale, so the shown range is left
  // alone.
  if (scaleKind_ != 0 && value <= 0.0) {
    RebuildTransformsKeepingView();
    return;
  }
  double v = displayChain_->Apply(value);
  if (!IsUsableEnd(v)) return;
  KeepValueInRange(shownMin_, shownMax_, v, fullMin_, fullMax_);
  RebuildTransformsKeepingView();
}

// Must run before the first DragBy. Each step is measured from this copy and not from the last
// shown range, so the steps do not add up.
void Axe::BeginDrag() {
  dragStartMin_ = shownMin_;
  dragStartMax_ = shownMax_;
}

void Axe::DragBy(int pixelFrom, int pixelTo) {
  if (!feedback_) return;
  const double u1 = displayToPixel_->ApplyInverse(pixelFrom);
  const double u2 = displayToPixel_->ApplyInverse(pixelTo);
  // A zero-width axis has no value under its pixels.
  if (!IsUsableEnd(u1) || !IsUsableEnd(u2)) return;
  // With 0 to 10 shown on pixels 0 to 100, a drag from 50 to 70 gives 5 - 7 = -2 and asks for -2
  // to 8, so the value under the pointer follows it. The range is only reported, not applied.
  const double d = u1 - u2;
  const double a = dragStartMin_ + d, b = dragStartMax_ + d;
  if (!IsUsableEnd(a) || !IsUsableEnd(b)) return;
  feedback_->OnRangeChanged(this, a, b);
}

// Keeps the value under the pixel in place. On pixels 0 to 100, a factor of 2 at pixel 25 selects
// the values at pixels 12.5 and 62.5, and pixel 25 again lies a quarter of the way along. Factors
// below 1 zoom out.
void Axe::ZoomAtPixel(int pixel, double factor) {
  if (!feedback_ || !(factor > 0.0) || !std::isfinite(factor)) return;
  const double start = pixelOrigin_ + pixelStart_;
  const double end = pixelOrigin_ + pixelEnd_;
  const double p = pixel;
  const double a = displayToPixel_->ApplyInverse(p - (p - start) / factor);
  const double b = displayToPixel_->ApplyInverse(p + (end - p) / factor);
  if (!IsUsableEnd(a) || !IsUsableEnd(b)) return;
  feedback_->OnRangeChanged(this, a, b);
}

// Picks the value to zoom around. A linear view that touches a full range end lying at zero keeps
// that end fixed, and on other scales a view starting at the full minimum keeps its lower end.
// Everything else zooms around the middle.
double Axe::CentredAnchor() const {
  const double c = shownMin_ + (shownMax_ - shownMin_) * 0.5;
  if (scaleKind_ == 0) {
    if (fullMin_ == 0.0 && shownMin_ == 0.0) return shownMin_;
    if (fullMax_ == 0.0 && shownMax_ == 0.0) return shownMax_;
    return c;
  }
  return shownMin_ == fullMin_ ? shownMin_ : c;
}

void Axe::ZoomInCentered() {
  if (!zoomable_) return;
  double anchor = CentredAnchor();
  ZoomInRange(shownMin_, shownMax_, anchor, fullMin_, fullMax_);
  RebuildTransformsKeepingView();
}

void Axe::ZoomInAt(double value) {
  if (!zoomable_) return;
  // Only a usable value serves as the anchor. No-value marks, and values at or below zero on a
  // logarithmic scale, fall through to the centred zoom.
  if (value < kNoValue && std::isfinite(value) && (scaleKind_ == 0 || value > 0.0)) {
    double v = displayChain_->Apply(value);
    if (IsUsableEnd(v)) {
      ZoomInRange(shownMin_, shownMax_, v, fullMin_, fullMax_);
      RebuildTransformsKeepingView();
      return;
    }
  }
  ZoomInCentered();
  RebuildTransformsKeepingView();
}

void Axe::ZoomOutCentered() {
  if (!zoomable_ || ShowsEverything()) return;
  double anchor = CentredAnchor();
  ZoomOutRange(shownMin_, shownMax_, anchor, fullMin_, fullMax_);
  RebuildTransformsKeepingView();
}

void Axe::ZoomOutAt(double value) {
  if (!zoomable_ || ShowsEverything()) return;
  // The anchor has to be a display value, so a source value that cannot be converted leads to the
  // centred zoom here and again below.
  if (m7100::IsUndefined(value) || !std::isfinite(value) || (scaleKind_ != 0 && value <= 0.0)) {
    ZoomOutCentered();
    return;
  }
  double v = displayChain_->Apply(value);
  if (!IsUsableEnd(v)) {
    ZoomOutCentered();
    return;
  }
  ZoomOutRange(shownMin_, shownMax_, v, fullMin_, fullMax_);
  RebuildTransformsKeepingView();
}

// Moves the view by a fifth of its width: 10 to 20 becomes 8 to 18. The move may overshoot the
// full range, which is why MoveRangeInto follows.
void Axe::PanBack() {
  if (shownMin_ <= fullMin_) return;
  const double d = (shownMax_ - shownMin_) / 5;
  shownMin_ -= d;
  shownMax_ -= d;
  MoveRangeInto(shownMin_, shownMax_, fullMin_, fullMax_);
  RebuildTransformsKeepingView();
}

void Axe::PanForward() {
  if (shownMax_ >= fullMax_) return;
  const double d = (shownMax_ - shownMin_) / 5;
  shownMin_ += d;
  shownMax_ += d;
  MoveRangeInto(shownMin_, shownMax_, fullMin_, fullMax_);
  RebuildTransformsKeepingView();
}

bool Axe::IsRangeDrawable() const {
  // Bounds the pixel coordinates of both shown ends. The comparison is also false for NaN, so such
  // an end counts as not drawable.
  constexpr double kLimit = 100000.0;
  const double a = displayToPixel_->Apply(shownMin_);
  const double b = displayToPixel_->Apply(shownMax_);
  return std::fabs(a) <= kLimit && std::fabs(b) <= kLimit;
}

// ---- Tick labels

void Axe::Draw(const AxeTextMeasure& measure) {
  // Custom labels are laid out on each call and bypass the cache.
  if (labels_.HasValuesCreator()) {
    labels_.LayoutCustom(measure, *this, shownMin_, shownMax_);
    return;
  }
  if (scaleKind_ == 2) {
    // Levels of scale kind 2 are already evenly spaced display values, so they take the linear
    // layout. The cache is keyed by pixel span, shown range and label kind; other changes reach it
    // through FreeTransform, which invalidates it.
    if (!labels_.IsCached(pixelStart_, pixelEnd_, shownMin_, shownMax_, AxeLabels::kLinear))
      labels_.LayoutLinear(measure, pixelStart_, pixelEnd_, shownMin_, shownMax_, 4);
  } else if (scaleKind_ == 1) {
    if (!labels_.IsCached(pixelStart_, pixelEnd_, shownMin_, shownMax_, AxeLabels::kLogarithmic))
      labels_.LayoutLogarithmic(measure, pixelStart_, pixelEnd_, shownMin_, shownMax_, *displayToPixel_, pixelOrigin_);
  } else if (tickStyle_ == 2) {
    if (!labels_.IsCached(pixelStart_, pixelEnd_, shownMin_, shownMax_, AxeLabels::kOrders))
      labels_.LayoutOrders(measure, pixelStart_, pixelEnd_, shownMin_, shownMax_);
  } else if (!labels_.IsCached(pixelStart_, pixelEnd_, shownMin_, shownMax_, AxeLabels::kLinear)) {
    // An anchored top uses the same layout argument as scale kind 2 and overrides the tick style.
    labels_.LayoutLinear(measure, pixelStart_, pixelEnd_, shownMin_, shownMax_, topAnchored_ ? 4 : tickStyle_);
  }
}

void Axe::DrawTimeAxis(const AxeTextMeasure& measure, FILETIME base) {
  if (!labels_.IsCached(pixelStart_, pixelEnd_, shownMin_, shownMax_, AxeLabels::kDateTime))
    labels_.LayoutDateTime(measure, pixelStart_, pixelEnd_, shownMin_, shownMax_, base);
}

// Its own label kind in the cache key keeps labels made by another layout for the same range from
// being reused here.
void Axe::DrawDurationAxis(const AxeTextMeasure& measure) {
  if (!labels_.IsCached(pixelStart_, pixelEnd_, shownMin_, shownMax_, AxeLabels::kDuration))
    labels_.LayoutDuration(measure, pixelStart_, pixelEnd_, shownMin_, shownMax_);
}
