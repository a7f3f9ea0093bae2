/*
 * Compares signal units by exact class first and then by their fields, and hands out two shared
 * common units, one undefined and one in degrees.
 */
#include "datamodel/signals/SignalUnit.h"

#include <typeinfo>

namespace m7100 {

namespace {

template <class T>
const T* SameClass(const SignalUnit& self, const SignalUnit& other) {
  // typeid demands the same dynamic class, so a derived unit never equals its base and the
  // static_cast is valid; otherwise the null makes Equals false.
  return typeid(self) == typeid(other) ? static_cast<const T*>(&other) : nullptr;
}

}  // namespace

bool SignalUnitCommon::Equals(const SignalUnit& other) const {
  const auto* o = SameClass<SignalUnitCommon>(*this, other);
  return o && unit_ == o->unit_;
}

bool SignalUnitAmpl::Equals(const SignalUnit& other) const {
  const auto* o = SameClass<SignalUnitAmpl>(*this, other);
  return o && unit_ == o->unit_ && detector_ == o->detector_ && mode_ == o->mode_ && scale_ == o->scale_ &&
         option_ == o->option_;
}

bool SignalUnitFrf::Equals(const SignalUnit& other) const {
  const auto* o = SameClass<SignalUnitFrf>(*this, other);
  return o && first_ == o->first_ && second_ == o->second_ && mode_ == o->mode_;
}

const std::shared_ptr<const SignalUnit>& DefaultSignalUnit() {
  // Built on the first call; later calls return the same object.
  static const std::shared_ptr<const SignalUnit> unit = std::make_shared<const SignalUnitCommon>(Unit());
  return unit;
}

const std::shared_ptr<const SignalUnit>& DegreeSignalUnit() {
  static const std::shared_ptr<const SignalUnit> unit = std::make_shared<const SignalUnitCommon>(kUnitDegree);
  return unit;
}

}  // namespace m7100
