#pragma once
// The shared unit and abscissa descriptors that signal sets carry. Each is made with
// one allocation for object and count; an empty pointer when memory runs out.

#include <memory>
#include <string>

#include "datamodel/signals/SignalAbscissa.h"
#include "datamodel/signals/SignalUnit.h"
#include "datamodel/units/Unit.h"

namespace m7100 {

std::shared_ptr<const SignalAbscissa> MakeSignalAbscissa(double start, double step, const std::wstring& label,
                                                         const Unit& unit);

std::shared_ptr<const SignalUnitCommon> MakeSignalUnitCommon(const Unit& unit);
// The unit held by another unit descriptor (its denominator unit).
std::shared_ptr<const SignalUnitCommon> MakeSignalUnitCommon(const SignalUnit& holder);

// Detector 3 (RMS), mode 0, scale 1.0, option 0.
std::shared_ptr<const SignalUnitAmpl> MakeSignalUnitAmpl(const Unit& unit);
// Option 0.
std::shared_ptr<const SignalUnitAmpl> MakeSignalUnitAmpl(const Unit& unit, int detector, int mode, double scale);
std::shared_ptr<const SignalUnitAmpl> MakeSignalUnitAmpl(const SignalUnit& holder, int detector, int mode,
                                                         double scale);

}  // namespace m7100
