#pragma once
// A value mapping with an optional inner mapping applied first. The inner mapping is
// either owned (a chain built once and kept whole) or borrowed (chains that share their
// first steps, such as the value, display and pixel chains of an axis; the owner of the
// borrowed mapping keeps it alive). The no-value marker (m7100::IsUndefined) passes
// through unchanged in both directions, whatever the mapping.

#include <climits>
#include <memory>
#include <span>

class Transform {
 public:
  explicit Transform(std::unique_ptr<Transform> inner = nullptr);
  explicit Transform(const Transform* inner);
  virtual ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  // x through the inner mapping (when there is one), then through this one.
  double Apply(double x) const;
  // y back through this mapping, then back through the inner one. A value that has no
  // preimage (a zero slope, the root of a negative square) gives the no-value marker.
  double ApplyInverse(double y) const;
  // False only for mappings that fold values (the phase wrap), whose inverse is not unique.
  virtual bool IsMonotonic() const { return true; }

  // Apply, clamped to +-10000 and rounded to a pixel. A value without a pixel (no value,
  // NaN) gives the clamped marker or 0; renderers use MapToPixel instead.
  int ApplyToPixel(double x) const;
  // Apply rounded to a pixel; false (pixel untouched) when the mapped value is no value,
  // NaN or infinite, so that renderers break their lines there.
  bool MapToPixel(double x, int& pixel) const;
  // MapToPixel of many values at a time, each as it gives it alone: the values are mapped in
  // place and the pixels written, kNoPixel for a value without one.
  static constexpr int kNoPixel = INT_MIN;
  void MapToPixels(std::span<double> values, int* pixels) const;

  const Transform* GetInner() const { return inner_; }

 protected:
  // This mapping alone; never given the no-value marker.
  virtual double Map(double x) const = 0;
  virtual double MapInverse(double y) const = 0;
  // Map of each value that is not the no-value marker, in place; mappings that are plain
  // arithmetic do it in one loop.
  virtual void MapMany(std::span<double> values) const;

 private:
  void ApplyMany(std::span<double> values) const;

  std::unique_ptr<Transform> ownedInner_;
  const Transform* inner_;
};
