#include "boards/Instrument.h"

#include <cstring>

#include "core/log/Logger.h"
#include "platform/base/TextCodec.h"

namespace {

// Brands 2 and 3 are the editions sold under a partner's name.
constexpr const char* kBrandNames[Instrument::kBrandCount] = {"None", "Brenk", "Brand2", "Brand3", "BrenkEx"};

}  // namespace

const char* Instrument::GetBrandName() const { return kBrandNames[brand_ < kBrandCount ? brand_ : 0]; }

CString Instrument::GetBrandText() {
  const std::uint8_t brand = GetInstrument().brand_;
  if (brand == 0 || brand >= kBrandCount) return CString();
  return CString(pm::Utf8ToWide(kBrandNames[brand]));
}

void Instrument::SetBrandIndex(int b) {
  if (b == brand_ || b < 0 || b >= kBrandCount) return;
  brand_ = static_cast<std::uint8_t>(b);
  MainLog.WriteLog(0, L"Instruemnt: brand: %hs", kBrandNames[brand_]);
}

void Instrument::SetBrandByName(const char* name) {
  int found = 0;
  for (int i = 0; name && i < kBrandCount; ++i) {
    if (std::strcmp(name, kBrandNames[i]) == 0) found = i;
  }
  SetBrandIndex(found);
}

Instrument& GetInstrument() {
  static Instrument instrument;
  return instrument;
}
