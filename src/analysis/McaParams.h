#pragma once
// The speed check's parameters: whether the measured speed is checked against the
// expected one, on which channel, with which tolerance and resolution.

#include <cstdint>

struct McaParams {
  bool use = false;
  std::uint8_t channel = 0;
  double expectedSpeedHz = 50.0;
  std::int32_t tolerancePercent = 5;
  double resolutionHz = 0.5;

  // All five fields; a change re-initialises the speed check.
  bool operator==(const McaParams& other) const = default;
};
