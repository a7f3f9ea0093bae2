#pragma once
// A value mapping with an optional inner mapping applied first. The no-value marker
// (m7100::IsUndefined) passes through unchanged, whatever the mapping.

#include <memory>

class Transform {
 public:
  explicit Transform(std::unique_ptr<Transform> inner = nullptr);
  virtual ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  // x through the inner mapping (when there is one), then through this one.
  double Apply(double x) const;

 protected:
  // This mapping alone; never given the no-value marker.
  virtual double Map(double x) const = 0;

 private:
  std::unique_ptr<Transform> inner_;
};
