#pragma once
// How the tick layouts measure their texts: in the font of the device context while
// drawing, or by any other rule (tests, benchmarks).

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDC;

class AxeTextMeasure {
 public:
  virtual ~AxeTextMeasure() = default;
  virtual SIZE Measure(const CString& text) const = 0;
};

// Texts measured in the font selected into a device context.
class DcTextMeasure : public AxeTextMeasure {
 public:
  explicit DcTextMeasure(CDC* dc) : dc_(dc) {}
  SIZE Measure(const CString& text) const override;
  CDC* GetDC() const { return dc_; }

 private:
  CDC* dc_;
};
