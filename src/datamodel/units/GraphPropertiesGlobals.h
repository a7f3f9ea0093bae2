#pragma once
// What graphs and data buffers ask of the global options without knowing their record:
// the phase range, the spectrum detector and the default units.

#include <cstdint>

#include "datamodel/units/Unit.h"

namespace m7100 {

class GraphPropertiesGlobals {
 public:
  virtual ~GraphPropertiesGlobals() = default;
  // Phases from 0 to 360 degrees, else from -180 to 180.
  virtual bool IsPhase0To360() const = 0;
  // 1 zero-to-peak, 2 peak-to-peak, 3 RMS.
  virtual std::int32_t GetDetector() const = 0;
  virtual Unit GetForceUnit() const = 0;
  virtual Unit GetAccelerationUnit() const = 0;
  virtual Unit GetVelocityUnit() const = 0;
  virtual Unit GetDisplacementUnit() const = 0;

 protected:
  GraphPropertiesGlobals() = default;
  GraphPropertiesGlobals(const GraphPropertiesGlobals&) = default;
  GraphPropertiesGlobals& operator=(const GraphPropertiesGlobals&) = default;
};

}  // namespace m7100
