#pragma once
// The one global description of the measuring hardware. So far it holds the edition's
// brand, which picks the brand folders of the skin and of the language files; the
// board table joins it later.

#include <cstdint>

#include "platform/base/CString.h"

class Instrument {
 public:
  static constexpr int kBrandCount = 5;

  std::uint8_t GetBrand() const { return brand_; }
  // The brand table entry as narrow text ("None" for brand 0).
  const char* GetBrandName() const;
  // The brand table entry of the program's instrument as wide text, empty for brand 0.
  static CString GetBrandText();
  // Takes brand b when it differs from the current one and is at most 4, and logs it.
  void SetBrandIndex(int b);
  // The same for the brand whose table name equals the text exactly; no match is 0.
  void SetBrandByName(const char* name);

 private:
  std::uint8_t brand_ = 0;
};

// The program-wide instance, built at its first use.
Instrument& GetInstrument();
