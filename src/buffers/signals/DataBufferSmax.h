#pragma once
// The complex Smax value: amplitude and phase as the Aps kind, with the two Cartesian
// components in the other order.

#include "buffers/signals/DataBufferAps.h"

namespace m7100 {

class DataBufferSmax : public DataBufferAps {
 public:
  DataBufferSmax() = default;

  // -- records and payloads --

  // -- values and trends --
  // (a sin, a cos): the rows of the Aps buffer exchanged.
  void PolarToCartesian(double amplitude, double phase, double& first, double& second) const override;

  // -- conditions, references and durations --
};

}  // namespace m7100
