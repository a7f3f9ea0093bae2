#pragma once
// Bounds of settings. A LimitValue is the bound a value crossed, attached to a reported
// violation so that its message can name it. An Extreme is one bound that an entry field
// tests a typed number against; a constraint list holds the bounds of one field.

#include <memory>
#include <vector>

namespace m7100 {

struct Unit;

class LimitValue {
 public:
  virtual ~LimitValue() = default;

  int valueClass = 1;  // 1 whole numbers, 2 other decimal settings, 3 frequencies
};

// Used with unsigned short, int, unsigned int, float and double.
template <class T>
class LimitValueTempl : public LimitValue {
 public:
  LimitValueTempl() = default;
  LimitValueTempl(int boundClass, T bound) : value(bound) { valueClass = boundClass; }

  T value{};
};

// One bound. Check gives 0 for an accepted value, else the code of the bound's class.
// The comparisons are written so that a value that is not a number fails every bound.
template <class T>
class Extreme {
 public:
  explicit Extreme(T bound) : bound_(bound) {}
  virtual ~Extreme() = default;
  virtual int Check(T value) const = 0;

  T GetBound() const { return bound_; }

 protected:
  T bound_;
};

// Fails when value <= bound: 1.
template <class T>
class StrongMin : public Extreme<T> {
 public:
  using Extreme<T>::Extreme;
  int Check(T value) const override { return value > this->bound_ ? 0 : 1; }
};

// Fails when value < bound: 2.
template <class T>
class WeakMin : public Extreme<T> {
 public:
  using Extreme<T>::Extreme;
  int Check(T value) const override { return value >= this->bound_ ? 0 : 2; }
};

// Fails when value >= bound: 3.
template <class T>
class StrongMax : public Extreme<T> {
 public:
  using Extreme<T>::Extreme;
  int Check(T value) const override { return value < this->bound_ ? 0 : 3; }
};

// Fails when value > bound: 4.
template <class T>
class WeakMax : public Extreme<T> {
 public:
  using Extreme<T>::Extreme;
  int Check(T value) const override { return value <= this->bound_ ? 0 : 4; }
};

using ConstraintList = std::vector<std::shared_ptr<Extreme<double>>>;

// 0 when every bound of the list accepts the value, else the first non-zero result.
int CheckConstraints(const ConstraintList& constraints, double value);

}  // namespace m7100

// The bounds of an integer entry field.
using IntConstraintList = std::vector<std::shared_ptr<m7100::Extreme<int>>>;

// The bounds of the balancer's inputs, in their fixed order.
struct BalancerLimitsTable {
  double value0 = 5.0;
  double value1 = 0.2;
  double value2 = 0.01;
  float value3 = 0.0099f;
  float value4 = 100.0f;
  double value5 = 1e-6;
  double value6 = 9999999.0;
  double minAngle = -360.0;  // degrees
  double maxAngle = 360.0;
  double value9 = 0.01;
  double maxFrequency = 5000.0;  // Hz
  double value11 = 1e-5;
  double maxMass = 1000000.0;  // g
};
inline constexpr BalancerLimitsTable BalancerLimits{};

// Builders of the constraint lists of entry fields. Each replaces the list's content.
// The frequency and mass bounds are converted from Hz and g into the target unit; they
// stay unconverted when the units do not convert (or no target is given).
void MakePositiveConstraints(m7100::ConstraintList& list);                                   // > 0
void MakeAngleConstraints(m7100::ConstraintList& list);                                      // -360 .. 360
void MakeFrequencyConstraints(m7100::ConstraintList& list, const m7100::Unit* targetUnit);  // > 0, < 5000 Hz
void MakeMassConstraints(m7100::ConstraintList& list, const m7100::Unit* targetUnit);       // > 0, < 1 000 000 g
void MakeSymmetricConstraints(m7100::ConstraintList& list);                                  // -1000 .. 1000
void MakeBoundedNonNegativeConstraints(m7100::ConstraintList& list);                         // 0 .. 1000
