#include "buffers/values/DataBufferDensity.h"

namespace m7100 {

DataBufferDensity::DataBufferDensity(const MeasDef& def) { MakeInner(def); }

void DataBufferDensity::MakeInner(const MeasDef& def) {
  // A wrapper as inner type would wrap itself without end.
  if (def.innerType == kMeasDensity || def.innerType == kMeasMinMax) {
    inner_.MakeEmpty();
    return;
  }
  MeasDef innerDef = def;
  innerDef.type = def.innerType;
  inner_.ResetFromMeasDef(innerDef, 0);
}

void DataBufferDensity::PrepareInner() {
  MakeInner(GetCurrentMeasDef());
  histogram_.Clear();
}

}  // namespace m7100
