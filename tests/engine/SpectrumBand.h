#pragma once
// The band, lines and averaging of a spectrum definition in one call, as the engine tests set them.

#include <cstdint>

#include "datamodel/measdef/MeasDef.h"

namespace pm::test {

inline void SetSpectrumBand(MeasDef& def, float low, float high, std::int32_t lines, std::uint32_t averages,
                            std::uint8_t overlap) {
  def.SetLowFrequency(&low);
  def.SetHighFrequency(&high);
  def.SetLines(&lines);
  def.SetAverageCount(&averages);
  def.SetOverlap(&overlap);
}

}  // namespace pm::test
