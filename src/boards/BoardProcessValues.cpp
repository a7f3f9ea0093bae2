#include "boards/BoardProcessValues.h"

#include <cmath>

std::atomic<DWORD> LastWakeTick{0};
std::atomic<std::int32_t> MinInitSeconds{0};

namespace {
std::atomic<bool> g_usbBusy{false};
std::atomic<double> g_measuringDelay{0.0};
}  // namespace

namespace MeasuringDelay {
double Get() { return g_measuringDelay.load(); }
// A delay that is no finite number would make the initial blocks unbounded: it counts as none.
void Set(double seconds) { g_measuringDelay.store(std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0); }
}  // namespace MeasuringDelay

namespace KeypadBusy {
bool IsBusy() { return g_usbBusy.load(); }
void SetBusy(bool busy) { g_usbBusy.store(busy); }
}  // namespace KeypadBusy
