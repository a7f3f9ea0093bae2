/*
 * Turns a measurement type into a new buffer object owned by the caller. CreateDataBufferForItem
 * checks the item, takes type, inner type and definition from it, has CreateDataBuffer build the
 * object and then attaches the item and project. Failure shows as a null pointer, so callers must
 * test the result; a null doesn't tell an unsupported type from a lack of memory.
 */
#include "buffers/DataBufferFactory.h"

#include <new>

#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferCeps.h"
#include "buffers/signals/DataBufferFOrbit.h"
#include "buffers/signals/DataBufferFrf.h"
#include "buffers/signals/DataBufferKloxNew.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "buffers/signals/DataBufferOrda.h"
#include "buffers/signals/DataBufferPas.h"
#include "buffers/signals/DataBufferPhaseShift.h"
#include "buffers/signals/DataBufferSmax.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "buffers/values/DataBufferBinary.h"
#include "buffers/values/DataBufferDensity.h"
#include "buffers/values/DataBufferGaps.h"
#include "buffers/values/DataBufferImage.h"
#include "buffers/values/DataBufferKovan.h"
#include "buffers/values/DataBufferMca.h"
#include "buffers/values/DataBufferRecord.h"
#include "buffers/values/DataBufferStatic.h"
#include "buffers/values/DataBufferStaticTrend.h"
#include "buffers/values/DataBufferUltrasound.h"
#include "files/ProjectItem.h"

namespace m7100 {

namespace {

constexpr std::uint32_t kEstimatorPas = 3;

// The types that depend on an inner type. Build uses this test to refuse one of them as the inner
// type of another.
bool IsWrapper(MeasType type) { return type == kMeasDensity || type == kMeasMinMax; }

// The type is passed apart from the definition so that the minimum and maximum case can call again
// with the inner type while def stays unchanged.
std::unique_ptr<DataBuffer> Build(MeasType type, MeasType innerType, const MeasDef& def) {
  switch (type) {
    // These types share one class, so code in it that depends on the type has to ask the
    // definition, as DataBufferStatic::IsValueAccepted does for speed.
    case kMeasStat:
    case kMeasSpeed:
    case kMeasEnvStat:
    case kMeasDc:
    case kMeasSmax:
    case kMeasSoundLevel:
    case kMeasEqSoundLevel:
    case kMeasIrTemperature:
    case kMeasSeverity1:
    case kMeasIsoMach:
    case kMeasUnbalance:
    case kMeasLooseness:
    case kMeasMisalignment:
    case kMeasOther:
    case kMeasBear:
    case kMeasSeverity2:
    case kMeasSeverity3: return std::make_unique<DataBufferStatic>();
    case kMeasLongTermAvg: return std::make_unique<DataBufferStaticTrend>();
    case kMeasTime:
    case kMeasEnvTime: return std::make_unique<DataBufferTime>();
    case kMeasKlox: return std::make_unique<DataBufferKloxNew>();
    case kMeasOrbit: return std::make_unique<DataBufferOrbit>();
    case kMeasSpectrum:
    case kMeasEnvSpectrum:
    case kMeasOrderSpectrum:
    case kMeasMedSpectrum: return std::make_unique<DataBufferSpec>();
    case kMeasOrda: return std::make_unique<DataBufferOrda>();
    case kMeasFilteredOrbit: return std::make_unique<DataBufferFOrbit>();
    case kMeasOctave: return std::make_unique<DataBufferOctave>();
    case kMeasCepstrum: return std::make_unique<DataBufferCeps>();
    case kMeasAps: return std::make_unique<DataBufferAps>();
    case kMeasComplexSmax: return std::make_unique<DataBufferSmax>();
    case kMeasCenterLine: return std::make_unique<DataBufferGaps>();
    case kMeasBinary: return std::make_unique<DataBufferBinary>();
    case kMeasPhaseShift: return std::make_unique<DataBufferPhaseShift>();
    case kMeasUltrasound: return std::make_unique<DataBufferUltrasound>();
    case kMeasKovan: return std::make_unique<DataBufferKovan>();
    case kMeasMcsa: return std::make_unique<DataBufferMca>();
    case kMeasDensity:
      if (IsWrapper(innerType)) return nullptr;
      return std::make_unique<DataBufferDensity>(def);
    case kMeasIrCamera:
    case kMeasImage: return std::make_unique<DataBufferImage>();
    case kMeasRecord: return std::make_unique<DataBufferRecord>();
    case kMeasFrf:
      // Here the type alone isn't enough: the estimator in the definition decides, and any value
      // other than this one gives the FRF buffer.
      if (def.settings.frf.estimator == kEstimatorPas) return std::make_unique<DataBufferPas>();
      return std::make_unique<DataBufferFrf>();
    case kMeasMinMax:
      // One level only: a wrapper inside a wrapper would call the factory without end.
      if (IsWrapper(innerType)) return nullptr;
      // The inner type is passed in both places and isn't a wrapper here, so the recursion ends
      // after one step. With kMeasSpectrum inside, the call becomes Build(kMeasSpectrum,
      // kMeasSpectrum, def) and returns a DataBufferSpec.
      return Build(innerType, innerType, def);
    default: return nullptr;  // 5, 8 and codes outside 1 to 46 have no buffer
  }
}

}  // namespace

// Only std::bad_alloc becomes null; another exception from a constructor would reach the caller.
std::unique_ptr<DataBuffer> CreateDataBuffer(MeasType type, MeasType innerType, const MeasDef& def) {
  try {
    return Build(type, innerType, def);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<DataBuffer> CreateDataBufferForItem(const ProjectItem* item, ItemOwnerProject* project) {
  // The node type is checked before the measurement part of the node is read.
  if (item == nullptr || item->node.nodeType != kNodeMeasurement) return nullptr;
  const MeasDef& def = item->node.measurement.definition;
  std::unique_ptr<DataBuffer> buffer = CreateDataBuffer(def.type, def.innerType, def);
  if (!buffer) return nullptr;
  try {
    // Attaching can run out of memory too, outside the try block of CreateDataBuffer. The
    // unique_ptr then frees the partly attached buffer on return.
    buffer->AttachItem(*item, project);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return buffer;
}

}  // namespace m7100
