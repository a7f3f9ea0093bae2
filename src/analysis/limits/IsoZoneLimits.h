#pragma once
// The ISO 10816-3 velocity zones A to D of a machine class, as values of one
// measurement (its unit and detection type), and the zone of a measured value.

#include <vector>

class MeasDef;
struct IsoMachineClass;

class IsoZoneLimits {
 public:
  IsoZoneLimits() = default;

  // Invalid unless the class is valid, the measurement is an ISO velocity measurement and
  // mm/s converts to its unit without integration.
  void Set(const MeasDef* measurement, const IsoMachineClass* machineClass);
  // Zone 1 to 4 (A to D) of |value| and the boundary it lies above (0 in zone A); a value
  // on a boundary stays in the lower zone. When not valid only exceeded is written (0).
  void Evaluate(double value, unsigned& zone, float& exceeded) const;
  // A/B, B/C and C/D in the measurement's unit; empty when not valid.
  std::vector<double> GetThresholds() const;
  bool IsValid() const { return valid_; }

 private:
  bool valid_ = false;
  double boundaryAB_ = 0.0;
  double boundaryBC_ = 0.0;
  double boundaryCD_ = 0.0;
};
