/*
 * Builds the immutable unit and abscissa descriptors, all through one helper that turns a failed
 * allocation into an empty pointer. The overloads differ in where the unit comes from and which
 * amplitude settings they fix.
 */
#include "datamodel/signals/SignalDescriptors.h"

#include <new>
#include <utility>

namespace m7100 {

namespace {

// One allocation for object and count; empty when memory runs out.
template <class T, class... Args>
std::shared_ptr<const T> MakeShared(Args&&... args) {
  try {
    return std::make_shared<const T>(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    // Only running out of memory is turned into null here; other exceptions reach the caller.
    return nullptr;
  }
}

}  // namespace

std::shared_ptr<const SignalAbscissa> MakeSignalAbscissa(double start, double step, const std::wstring& label,
                                                         const Unit& unit) {
  // The braces fill the struct in member order, so they must follow any reordering of its fields.
  return MakeShared<SignalAbscissa>(SignalAbscissa{start, step, label, unit});
}

std::shared_ptr<const SignalUnitCommon> MakeSignalUnitCommon(const Unit& unit) {
  return MakeShared<SignalUnitCommon>(unit);
}

std::shared_ptr<const SignalUnitCommon> MakeSignalUnitCommon(const SignalUnit& holder) {
  return MakeShared<SignalUnitCommon>(holder.GetDenominatorUnit());
}

std::shared_ptr<const SignalUnitAmpl> MakeSignalUnitAmpl(const Unit& unit) {
  return MakeShared<SignalUnitAmpl>(unit, SignalUnitAmpl::kDetectorRms, 0, 1.0, 0);
}

std::shared_ptr<const SignalUnitAmpl> MakeSignalUnitAmpl(const Unit& unit, int detector, int mode, double scale) {
  return MakeShared<SignalUnitAmpl>(unit, detector, mode, scale, 0);
}

std::shared_ptr<const SignalUnitAmpl> MakeSignalUnitAmpl(const SignalUnit& holder, int detector, int mode,
                                                         double scale) {
  // Only the denominator unit is taken from the holder; detector, mode and scale are the caller's.
  return MakeShared<SignalUnitAmpl>(holder.GetDenominatorUnit(), detector, mode, scale, 0);
}

}  // namespace m7100
