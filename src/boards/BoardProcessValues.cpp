#include "boards/BoardProcessValues.h"

std::atomic<DWORD> LastWakeTick{0};
std::atomic<std::int32_t> MinInitSeconds{0};

namespace {
std::atomic<bool> g_usbBusy{false};
}

namespace KeypadBusy {
bool IsBusy() { return g_usbBusy.load(); }
void SetBusy(bool busy) { g_usbBusy.store(busy); }
}  // namespace KeypadBusy
