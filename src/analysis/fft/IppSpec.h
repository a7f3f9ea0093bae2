#pragma once

// A real forward transform: N samples in, the CCS packing out (N + 2 values for even N, N + 1 for odd N:
// re/im of line 0 up to line N/2), divided by N.
class IppSpec {
 public:
  IppSpec() = default;
  virtual ~IppSpec() = default;
  IppSpec(const IppSpec&) = delete;
  IppSpec& operator=(const IppSpec&) = delete;

  // True when the transform ran.
  virtual bool Forward(const double* src, double* dst) = 0;
};
