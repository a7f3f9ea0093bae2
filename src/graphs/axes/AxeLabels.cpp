/*
 * Turns a value range and a pixel span into tick labels whose texts keep clear of each other. The
 * stepped layouts try the densest spacing first and coarser ones until an attempt fits. A built-in
 * layout sets its kind, because the number texts depend on it, then calls BeginLayout to check the
 * range, measure the font and store the cache key. PlaceLabel stores a label, postpones one that
 * sticks out of the span, or refuses it. Postponed labels and range ends come last, and
 * PruneOutside closes the layout. A custom creator fills the list by itself instead.
 */
#include "graphs/axes/AxeLabels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/PixelRounding.h"
#include "analysis/transforms/Transform.h"
#include "core/text/NiceNumbers.h"
#include "core/values/FileTimes.h"
#include "graphs/axes/Axe.h"
#include "texts/DateTexts.h"
#include "texts/EnumTexts.h"
#include "texts/NumberTexts.h"

namespace {

constexpr double kNoValue = DBL_MAX;
// The largest number of stepped values one attempt may visit: far more than any axis can
// show, so only a degenerate range meets it.
constexpr int kMaxValuesPerAttempt = 100000;

// DBL_MAX is itself a finite double, so std::isfinite alone would let the no-value mark through as
// a range end.
bool IsFiniteRange(double lo, double hi) { return std::isfinite(lo) && std::isfinite(hi) && lo != kNoValue && hi != kNoValue; }

// The text of a value on a logarithmic axis, three significant digits. A logarithmic axis
// has no common step and no common exponent, so each label is written as a linear axis
// writes a value of its size: fixed point from 0.001 to 1e8, else a mantissa and the
// axes' exponent text. The exponent is the value's own decade: lowered to a multiple of
// three, as on a linear axis, it would give "500e-06" beside "0.001".
CString FormatDecadeLabel(double value) {
  if (value == 0.0) return L"0";
  // Rounded to three digits first: 0.0009996 is 0.001 and reads in fixed point.
  char rounded[32];
  std::snprintf(rounded, sizeof(rounded), "%.2e", std::fabs(value));
  // For 0.05 the buffer holds "5.00e-02": the exponent is read behind the e, the whole buffer
  // gives the magnitude, and cutting it at the e leaves the mantissa 5.00.
  char* e = std::strchr(rounded, 'e');
  const int exponent = std::atoi(e + 1);
  const double magnitude = std::strtod(rounded, nullptr);
  *e = '\0';
  const double mantissa = std::strtod(rounded, nullptr);
  CString out;
  if (exponent >= -3 && magnitude <= 1e8) {
    // Three significant digits: 0.05 has exponent -2, so four decimals give "0.0500" before
    // trimming, while 12500 needs none. Only texts with decimals are trimmed, so 100 keeps its
    // zeros.
    const int decimals = std::max(0, 2 - exponent);
    out.Format(L"%.*f", decimals, value);
    if (decimals > 0) TrimZerosAndPoint(out);
    return out;
  }
  out.Format(L"%.2f", mantissa);
  TrimZerosAndPoint(out);
  // The mantissa was taken from the absolute value, so the sign has to be put back here.
  if (value < 0.0) out.Insert(0, L"-");
  out.AppendFormat(L"e%+03d", exponent);
  return out;
}

}  // namespace

// The no-value mark in cachedMin_ means that no layout is stored, whatever the other fields hold.
// The kind is part of the key because the same range and pixels give other labels in another kind.
bool AxeLabels::IsCached(int pixelStart, int pixelEnd, double lo, double hi, int kind) const {
  return cachedMin_ != kNoValue && pixelStart == pixelStart_ && pixelEnd == pixelEnd_ && lo == cachedMin_ &&
         hi == cachedMax_ && kind == layoutKind_;
}

void AxeLabels::Invalidate() {
  cachedMin_ = kNoValue;
  labels_.clear();
}

// Without a creator a value stands as it is. The no-value mark is passed on without asking the
// creator to convert it.
double AxeLabels::MapValue(double x) const {
  if (!creator_) return x;
  return x == kNoValue ? kNoValue : creator_->ToAxisValue(x);
}

int AxeLabels::ExtentOf(const AxeLabel& label, const AxeTextMeasure& measure) const {
  return horizontal_ ? measure.Measure(label.text).cx : digitHeight_;
}

// ---- Placing

bool AxeLabels::BeginLayout(const AxeTextMeasure& m, int p0, int p1, double lo, double hi) {
  labels_.clear();
  cachedMin_ = kNoValue;
  // The negated comparison also catches NaN. A rejected range leaves the labels empty and the
  // cache key invalid, so IsCached stays false for it.
  if (p0 == p1 || !(lo <= hi) || !IsFiniteRange(lo, hi)) return false;
  measure_ = &m;
  pixelStart_ = p0;
  pixelEnd_ = p1;
  // Orientation is read from the pixel order: a horizontal axis runs to larger pixels, a vertical
  // one starts at the bottom and runs to smaller ones.
  horizontal_ = p0 < p1;
  cachedMin_ = lo;
  cachedMax_ = hi;
  gap_ = horizontal_ ? 5 : 0;
  const SIZE digits = m.Measure(L"88888");
  digitWidth_ = digits.cx;
  digitHeight_ = digits.cy;
  // A font that measures nothing still leaves one slot per pixel.
  slotSize_ = std::max(1, horizontal_ ? digitWidth_ : 3 * digitHeight_ / 2);
  ResetLayout();
  return true;
}

void AxeLabels::ResetLayout() {
  pendingLow_ = Pending();
  pendingHigh_ = Pending();
  labels_.clear();
  // frontHigh_ limits the next label towards higher values, frontLow_ the next one towards lower
  // values. Both start at the opposite end of the axis, so the first label is free to go anywhere
  // between them.
  frontHigh_ = pixelStart_;
  frontLow_ = pixelEnd_;
  ascending_ = true;
  current_.emphasis = false;
}

int AxeLabels::LabelSize() const { return horizontal_ ? measure_->Measure(current_.text).cx : digitHeight_; }

// Each end has room for one postponed label. A second one for the same end means the ticks are too
// dense, and the false result makes the attempt fail.
bool AxeLabels::KeepPending(Pending& slot) {
  if (!slot.text.IsEmpty()) return false;
  slot.text = current_.text;
  slot.pixel = current_.pixel;
  slot.emphasis = current_.emphasis;
  return true;
}

// Returns false only when the label collides or its end slot is taken. A tick outside the span
// returns true without storing anything, so it does not spoil an attempt. With isEnd the text is
// pushed inside the span instead of being postponed; allowOutside lets it hang over the left edge
// of a horizontal axis.
bool AxeLabels::PlaceLabel(bool isEnd, bool allowOutside) {
  if (!horizontal_) allowOutside = false;
  const int a = horizontal_ ? pixelStart_ : pixelEnd_;
  const int b = horizontal_ ? pixelEnd_ : pixelStart_;
  if (current_.pixel < a || current_.pixel > b) return true;
  const int s = LabelSize();
  const int g = strictFit_ ? gap_ : 0;
  // The text is centred on its tick: on a span from 0 to 400, a 30 pixel wide label at pixel 5
  // would start at -10 and is postponed as the low end.
  int left = current_.pixel - s / 2;
  if (left < a && !allowOutside) {
    if (!isEnd) return KeepPending(horizontal_ ? pendingLow_ : pendingHigh_);
    left = a;
  }
  if (left + s > b) {
    if (!isEnd) return KeepPending(horizontal_ ? pendingHigh_ : pendingLow_);
    left = b - s;
  }
  bool refused;
  if (horizontal_) {
    refused = ascending_ ? (!allowOutside && left < frontHigh_) || left + s > b
                         : (!allowOutside && left < a) || left + s > frontLow_;
  } else {
    refused = ascending_ ? left < a || left + s > frontHigh_ : left < frontLow_ || left + s > b;
  }
  if (refused) return false;
  if (horizontal_ == ascending_) {
    // Horizontal ascending or vertical descending: the next label goes to larger pixels.
    if (horizontal_) {
      frontHigh_ = left + s + g;
      // The front of the other direction moves too, so that a later pass downwards from the first
      // tick stops before the labels already placed.
      frontLow_ = std::min(frontLow_, left - g);
    } else {
      frontHigh_ = std::min(frontHigh_, left - g);
      frontLow_ = left + s + g;
    }
  } else if (horizontal_) {
    frontHigh_ = std::max(frontHigh_, left + s + g);
    frontLow_ = left - g;
  } else {
    frontHigh_ = left - g;
    frontLow_ = std::max(frontLow_, left + s + g);
  }
  AxeLabel label = current_;
  label.pos = left;
  labels_.push_back(std::move(label));
  return true;
}

// An end label: the one a refused attempt kept for that end, else (on a vertical axis, or as a
// fallback) the end value itself at the end pixel.
void AxeLabels::PlaceEnd(double value, bool low, bool fallback) {
  // The direction selects the front to test against: the low end must clear the lowest label so
  // far, the high end the highest. An end that does not fit is dropped, since the result of
  // PlaceLabel is not used.
  ascending_ = !low;
  const Pending& pending = low ? pendingLow_ : pendingHigh_;
  if (!pending.text.IsEmpty()) {
    current_.text = pending.text;
    current_.pixel = pending.pixel;
    current_.emphasis = pending.emphasis;
    // A postponed low label of a horizontal axis stays centred on its tick and may hang over the
    // left edge; a high one is shifted inwards.
    PlaceLabel(true, low && horizontal_);
  } else if (!horizontal_ || fallback) {
    FormatLabel(value, current_.text);
    current_.pixel = low ? pixelStart_ : pixelEnd_;
    current_.emphasis = false;
    PlaceLabel(true, false);
  }
}

void AxeLabels::PlaceBothEnds(double lo, double hi) {
  // Decided before either end is placed; otherwise the low end would fill the list and suppress
  // the fallback for the high end.
  const bool fallback = fallbackEnds_ && labels_.empty();
  PlaceEnd(lo, true, fallback);
  PlaceEnd(hi, false, fallback);
}

// Judged by the tick pixel and not by the text position, so a label that merely hangs over the
// edge stays.
void AxeLabels::PruneOutside() {
  const int a = std::min(pixelStart_, pixelEnd_);
  const int b = std::max(pixelStart_, pixelEnd_);
  std::erase_if(labels_, [&](const AxeLabel& l) { return l.pixel < a || l.pixel > b; });
}

// ---- Texts

void AxeLabels::ChooseFormat(double lo, double hi, double step) {
  if (step <= 0.0) {
    useNumberFormat_ = true;
    useExponent_ = true;
    decimals_ = 0;
    return;
  }
  useNumberFormat_ = false;
  const double m = std::max(std::fabs(lo), std::fabs(hi));
  if (m >= 0.001 && m <= 1e8) {
    useExponent_ = false;
    decimals_ = CountNeededDecimals(step, 6);
    if (!horizontal_) {
      // The ends of an ordinate show their exact values.
      const double l = std::fabs(lo), h = std::fabs(hi);
      if (l > 0.0 && l != step) decimals_ = std::max(decimals_, CountNeededDecimals(l, decimals_ + 1));
      if (h > 0.0 && h != step && h != l) decimals_ = std::max(decimals_, CountNeededDecimals(h, decimals_ + 1));
    }
    return;
  }
  useExponent_ = true;
  const int e = static_cast<int>(std::floor(std::log10(m)));
  // Rounds the exponent down to a multiple of three, shared by all labels: 2.5e8 has e = 8 and
  // becomes 6, so it reads as 250e+06. Integer division truncates towards zero, so negative
  // exponents need their own formula: -4 gives -6.
  const int e3 = e >= 0 ? e - e % 3 : -3 * ((-e + 2) / 3);
  exponentScale_ = std::pow(10.0, -e3);
  exponentText_.Format(L"e%+03d", e3);
  decimals_ = CountNeededDecimals(step * exponentScale_, 2);
}

// Relies on layoutKind_ and on the format fields that the current layout has set, so a value can
// read differently from one layout to the next.
void AxeLabels::FormatLabel(double value, CString& out) const {
  if (layoutKind_ == kDuration) {
    out = FormatTimeValue(value, timeScale_, decimals_ > 0 ? 0 : 1);
  } else if (layoutKind_ == kLogarithmic) {
    out = FormatDecadeLabel(value);
  } else if (useNumberFormat_) {
    FormatNumberTo(out, value, 3, true, true, true, false);
  } else if (!useExponent_) {
    out.Format(L"%.*f", decimals_, value);
  } else if (value == 0.0) {
    out = L"0";
  } else {
    out.Format(L"%.*f%s", decimals_, value * exponentScale_, exponentText_);
  }
}

// ---- Stepped layouts

template <class TextOf>
bool AxeLabels::PlaceSteps(double first, double step, double lo, double hi, double top, double k, double o,
                           TextOf textOf) {
  // Sums of steps drift by a rounding error: an end that is a multiple of the step counts.
  const double slack = step * 1e-9;
  for (int i = 0; i < kMaxValuesPerAttempt; ++i) {
    // Each value is computed from the first tick instead of summed up, so errors do not build up.
    // When the range holds zero, the first tick is exactly 0, which the emphasis test relies on.
    const double v = first + i * step;
    if (v > hi + slack || v > top + slack) break;
    current_.text = textOf(v);
    current_.pixel = RoundToPixel(k * v + o);
    current_.emphasis = v == 0.0;
    if (!PlaceLabel(false, false)) return false;
  }
  // The second pass walks down from the tick below the first one and is checked against the low
  // front. It supplies the negative half of a range that spans zero.
  ascending_ = false;
  for (int i = 1; i < kMaxValuesPerAttempt; ++i) {
    const double v = first - i * step;
    if (v < lo - slack) break;
    current_.text = textOf(v);
    current_.pixel = RoundToPixel(k * v + o);
    current_.emphasis = v == 0.0;
    if (!PlaceLabel(false, false)) return false;
  }
  return true;
}

namespace {

// Zero is the starting tick whenever the range contains it; otherwise it is the first multiple of
// the step not below lo, so lo 12 with step 5 gives 15. The loop repairs a product that rounding
// left just under lo.
double FirstTick(double lo, double hi, double step) {
  if (lo <= 0.0 && 0.0 <= hi) return 0.0;
  double first = std::ceil(lo / step) * step;
  for (int i = 0; i < 4 && first < lo; ++i) first += step;
  return first;
}

void RoundStep(double& step, int style) {
  switch (style) {
    case 1: NiceDegreeStep(step); break;
    case 4: RoundUpToTen(step); break;
    default: RoundUpTo125(step); break;
  }
}

}  // namespace

void AxeLabels::LayoutLinear(const AxeTextMeasure& m, int p0, int p1, double lo, double hi, int style) {
  layoutKind_ = kLinear;
  if (!BeginLayout(m, p0, p1, lo, hi)) return;
  const double k = hi == lo ? 0.0 : (p1 - p0) / (hi - lo);
  const double o = p0 - k * lo;
  const double top = style == 3 ? 1.0 : hi;
  double previous = 0.0;
  // With 400 pixels and slots of 35, n starts at 11. A range of 100 then asks for a step of about
  // 9.09, which the rounding turns into a nice one; every refusal lowers n and so widens the step.
  for (int n = std::abs(p1 - p0) / slotSize_; n >= 1; --n) {
    ResetLayout();
    double step = (hi - lo) / n;
    RoundStep(step, style);
    // A step too small to change hi would produce the same value again and again. This also ends
    // the search for an empty range, leaving only the end labels.
    if (!(step > 0.0) || !std::isfinite(step) || hi + step == hi) break;
    // Rounding often gives the same step for neighbouring n, and a step that was refused once
    // would be refused again.
    if (step == previous) continue;
    ChooseFormat(lo, hi, step);
    const double first = FirstTick(lo, hi, step);
    CString text;
    if (PlaceSteps(first, step, lo, hi, top, k, o, [&](double v) {
          FormatLabel(v, text);
          return text;
        }))
      break;
    // Wipes the postponed labels as well, so PlaceEnd sees only those of the accepted attempt.
    ResetLayout();
    previous = step;
  }
  current_.emphasis = false;
  // In style 3 the ticks stop at 1, so a range reaching beyond it gets no label at its upper end.
  if (style == 3 && hi > 1.0) PlaceEnd(lo, true, fallbackEnds_ && labels_.empty());
  else PlaceBothEnds(lo, hi);
  PruneOutside();
}

void AxeLabels::LayoutDuration(const AxeTextMeasure& m, int p0, int p1, double lo, double hi) {
  layoutKind_ = kDuration;
  if (!BeginLayout(m, p0, p1, lo, hi)) return;
  const double k = hi == lo ? 0.0 : (p1 - p0) / (hi - lo);
  const double o = p0 - k * lo;
  // Taken once from the upper end, so all labels of the axis share one time scale.
  timeScale_ = TimeScaleOf(hi);
  decimals_ = 0;
  double previous = 0.0;
  for (int n = std::abs(p1 - p0) / slotSize_; n >= 1; --n) {
    ResetLayout();
    double step = 0.0;
    DurationStep(n, lo, hi, step);
    if (!(step > 0.0) || hi + step == hi) break;
    if (step == previous) continue;
    // Steps below a second need the milliseconds.
    decimals_ = step < 1.0 ? 3 : 0;
    const double first = FirstTick(lo, hi, step);
    CString text;
    if (PlaceSteps(first, step, lo, hi, hi, k, o, [&](double v) {
          FormatLabel(v, text);
          return text;
        }))
      break;
    ResetLayout();
    previous = step;
  }
  current_.emphasis = false;
  PlaceBothEnds(lo, hi);
  PruneOutside();
}

void AxeLabels::LayoutLogarithmic(const AxeTextMeasure& m, int p0, int p1, double lo, double hi,
                                  const Transform& displayToPixel, int pixelOrigin) {
  layoutKind_ = kLogarithmic;
  useNumberFormat_ = true;
  if (!BeginLayout(m, p0, p1, lo, hi)) return;
  if (lo > 0.0) {
    const int slots = std::max(1, std::abs(p1 - p0) / slotSize_);
    // Decades per slot, rounded up: 12 decades on 5 slots give 3, so only every third power of ten
    // is tried. With at most one decade per slot, the values 1, 2 and 5 of each decade are tried
    // first.
    const int decades = static_cast<int>(std::ceil((std::log10(hi) - std::log10(lo)) / slots));
    std::vector<double> mantissas = {1.0, 2.0, 5.0};
    int stride = 1;  // decades from one labelled decade to the next
    if (decades >= 2) {
      mantissas = {1.0};
      stride = decades;
    }
    // Each decade is computed on its own: a product of steps drifts, and a top decade a
    // rounding error above hi would lose its label. The slack keeps values that equal an end.
    const int k0 = static_cast<int>(std::floor(std::log10(lo)));
    const double below = lo * (1.0 - 1e-12), above = hi * (1.0 + 1e-12);
    // A refusal first drops the 2 and 5, then widens the stride by one decade at a time. Once the
    // stride reaches 8 no ticks are placed and only the ends remain.
    while (stride < 8) {
      ResetLayout();
      bool placed = true;
      for (int k = k0; placed && std::pow(10.0, k) <= above; k += stride) {
        const double c = std::pow(10.0, k);
        for (double t : mantissas) {
          const double v = c * t;
          if (v < below) continue;
          if (v > above) break;
          FormatLabel(v, current_.text);
          // The ticks of this layout come from the axis's own transform, since a straight line
          // between the ends would misplace them; the origin is subtracted to get pixels in the
          // label's own frame.
          current_.pixel = RoundToPixel(displayToPixel.Apply(v)) - pixelOrigin;
          current_.emphasis = false;
          if (!PlaceLabel(false, false)) {
            placed = false;
            break;
          }
        }
      }
      if (placed) break;
      if (mantissas.size() == 1) ++stride;
      else mantissas = {1.0};
      ResetLayout();
    }
  }
  // A range reaching 0 or below has no decades: only its ends (on an ordinate).
  PlaceBothEnds(lo, hi);
  PruneOutside();
}

void AxeLabels::LayoutOrders(const AxeTextMeasure& m, int p0, int p1, double lo, double hi) {
  layoutKind_ = kOrders;
  if (!BeginLayout(m, p0, p1, lo, hi)) return;
  const double k = hi == lo ? 0.0 : (p1 - p0) / (hi - lo);
  const double o = p0 - k * lo;
  ascending_ = true;
  // No more orders can be labelled than the axis has pixels.
  const double firstOrder = std::max(1.0, std::floor(lo));
  const int maxCount = std::abs(p1 - p0) + 2;
  for (int n = 0; n < maxCount && firstOrder + n <= hi; ++n) {
    const double order = firstOrder + n;
    current_.text = FormatHalfOrInt(static_cast<int>(order));
    current_.pixel = RoundToPixel(k * order + o);
    current_.emphasis = false;
    // The result is ignored on purpose of thinning: an order that would overlap its neighbour is
    // left out and the next one is tried, without a new attempt at a wider step.
    PlaceLabel(true, false);
  }
  // This label sits at the pixel of 0.5, not of 0. It lies below order 1, so the direction is
  // switched to test it against the low front.
  if (lo == 0.0) {
    ascending_ = false;
    current_.text = FormatHalfOrInt(0);
    current_.pixel = RoundToPixel(k * 0.5 + o);
    current_.emphasis = false;
    PlaceLabel(true, false);
  }
  PruneOutside();
}

// These labels go straight into the list without moving the fronts, so LayoutDateTime has to keep
// its ticks away from them. With a text height of 12 and a start at pixel 300, the date begins at
// 288 and the time at 276.
void AxeLabels::AppendFixedTimeLabels(double lo, double hi, FILETIME base) {
  if (horizontal_) return;
  const int h = digitHeight_;
  const FILETIME tLo = FileTimeAddSeconds(lo, base);
  const FILETIME tHi = FileTimeAddSeconds(hi, base);
  labels_.push_back({FormatFileDate(tLo), pixelStart_ - h, pixelStart_, false});
  labels_.push_back({FormatFileTimeOfDay(tLo), pixelStart_ - 2 * h, pixelStart_, false});
  labels_.push_back({FormatFileTimeOfDay(tHi), pixelEnd_, pixelEnd_, false});
  labels_.push_back({FormatFileDate(tHi), pixelEnd_ + h, pixelEnd_, false});
}

void AxeLabels::LayoutDateTime(const AxeTextMeasure& m, int p0, int p1, double lo, double hi, FILETIME base) {
  layoutKind_ = kDateTime;
  if (!BeginLayout(m, p0, p1, lo, hi)) return;
  const double k = hi == lo ? 0.0 : (p1 - p0) / (hi - lo);
  const double o = p0 - k * lo;
  const int h = digitHeight_;
  // Ticks stay clear of the four fixed labels of an ordinate.
  const int bandLow = horizontal_ ? p0 : p1 + h - 1 + 3 * h / 2;
  // For a text height of 12 and an ordinate from 300 to 0, ticks are allowed from pixel 29 to 271,
  // leaving two text lines and half a label free at either end.
  const int bandHigh = horizontal_ ? p1 : p0 - 2 * h - h / 2 + 1;
  const FILETIME end = FileTimeAddSeconds(hi, base);
  std::int64_t previous = 0;
  for (int n = std::abs(p1 - p0) / slotSize_; n >= 1; --n) {
    ResetLayout();
    AppendFixedTimeLabels(lo, hi, base);
    FILETIME start{};
    std::int64_t step = 0;
    int timeClass = 0;
    TimeStepFor(n, lo, hi, base, start, step, timeClass);
    if (step <= 0 || step == previous) continue;
    bool placed = true;
    int visited = 0;
    for (FILETIME t = start; FileTimeLess(t, end) && visited < kMaxValuesPerAttempt; t = FileTimeAdd(t, step), ++visited) {
      const double v = FileTimeDiffSeconds(t, base);
      current_.pixel = RoundToPixel(k * v + o);
      if (current_.pixel < bandLow || current_.pixel > bandHigh) continue;
      current_.text = FormatTimeAxisLabel(t, timeClass);
      current_.emphasis = false;
      // Until a first label exists, a horizontal axis lets it hang over the left edge instead of
      // postponing it. On an ordinate the fixed labels already fill the list.
      if (!PlaceLabel(false, labels_.empty())) {
        placed = false;
        break;
      }
    }
    if (placed) break;
    ResetLayout();
    // Put back at once because this may have been the last attempt; an ordinate then still shows
    // its four fixed labels.
    AppendFixedTimeLabels(lo, hi, base);
    previous = step;
  }
  PruneOutside();
}

// Returns false without a creator and changes nothing, so the caller can tell that no custom
// layout took place.
bool AxeLabels::LayoutCustom(const AxeTextMeasure& m, const Axe& axis, double lo, double hi) {
  if (!creator_) return false;
  layoutKind_ = kCustom;
  measure_ = &m;
  creator_->CreateLabels(labels_, m, axis, lo, hi);
  return true;
}
