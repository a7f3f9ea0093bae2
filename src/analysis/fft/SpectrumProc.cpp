#include "analysis/fft/SpectrumProc.h"

#include <cmath>
#include <new>

#include "datamodel/signals/SpectrumOps.h"
#include "platform/dsp/ipps.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Below this angular frequency the kernel does not divide.
constexpr double kSmallestOmega = 1e-15;

// Degrees per integration step: +90 per integration with the lead sign set, -90 without.
double PhaseShiftOf(std::int32_t type, bool leadSign) {
  if (type < -2 || type > 2) return 0.0;
  const double shift = 90.0 * type;
  return leadSign ? shift : -shift;
}

void CopyUnlessSame(const double* src, double* dst, int count) {
  if (src != dst) ippsCopy_64f(src, dst, count);
}

}  // namespace

void NullProc::Apply(const double* src, double* dst, int count) {
  if (!src || !dst || count <= 0) return;
  CopyUnlessSame(src, dst, count);
}

void AmplIntegral::Convert(const double* src, double* dst, int count, int order) const {
  if (!src || !dst || count <= 0) return;
  CopyUnlessSame(src, dst, count);
  m7100::IntegrateSpectrum(dst, static_cast<std::size_t>(count), record_.df, order, record_.f0);
  if (order <= 0) return;
  // An integral has no finite value at 0 Hz: the lines the kernel leaves undivided there
  // (within half a line spacing of 0 Hz, where a summed abscissa misses 0 by rounding)
  // show 0 rather than the unconverted value. Derivation gives 0 there by itself.
  const double halfSpacing = 0.5 * std::fabs(record_.df);
  for (int k = 0; k < count; ++k) {
    const double frequency = static_cast<double>(k) * record_.df + record_.f0;
    if (std::fabs(frequency) < halfSpacing || std::fabs(kTwoPi * frequency) < kSmallestOmega) dst[k] = 0.0;
  }
}

PhaseIntegral::PhaseIntegral(const PhaseConversion& record)
    : type_(record.type),
      options_(static_cast<std::uint32_t>(record.option) | (static_cast<std::uint32_t>(record.leadSign) << 8)),
      shift_(PhaseShiftOf(record.type, record.leadSign != 0)) {}

void PhaseIntegral::Apply(const double* src, double* dst, int count) {
  if (!src || !dst || count <= 0) return;
  ippsAddC_64f(src, shift_, dst, count);
}

Proc* CreateAmplProc(const AmplConversion& record) {
  switch (record.type) {
    case 1: return new (std::nothrow) AmplIntegral1(record);
    case 2: return new (std::nothrow) AmplIntegral2(record);
    case -1: return new (std::nothrow) AmplDeriv1(record);
    case -2: return new (std::nothrow) AmplDeriv2(record);
    default: return new (std::nothrow) NullProc();
  }
}

Proc* CreatePhaseProc(const PhaseConversion& record) {
  if (record.type == 0) return new (std::nothrow) NullProc();
  return new (std::nothrow) PhaseIntegral(record);
}
