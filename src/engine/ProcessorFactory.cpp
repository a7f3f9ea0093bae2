/*
 * Chooses a data processor class from a buffer's measurement definition and, on request, sets the
 * new object up. A linear search of a constant table maps the type number to a creator function,
 * and some creators look at a flag of the definition before they choose.
 * CreateAndSetupDataProcessor builds on that lookup, runs Setup and returns either a ready
 * processor or null with a code. Ownership stays in a unique_ptr throughout, so a processor whose
 * set-up fails is destroyed before the caller sees it.
 */
#include "engine/ProcessorFactory.h"

#include <new>

#include "buffers/DataBuffer.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/DataProcessor.h"
#include "engine/DataProcessorAps.h"
#include "engine/DataProcessorCeps.h"
#include "engine/DataProcessorComplexSmax.h"
#include "engine/DataProcessorDc.h"
#include "engine/DataProcessorDensity.h"
#include "engine/DataProcessorFOrbit.h"
#include "engine/DataProcessorFresp.h"
#include "engine/DataProcessorFullSpec.h"
#include "engine/DataProcessorGaps.h"
#include "engine/DataProcessorKloxNew.h"
#include "engine/DataProcessorKovan.h"
#include "engine/DataProcessorLevel.h"
#include "engine/DataProcessorLongTermAvg.h"
#include "engine/DataProcessorMca.h"
#include "engine/DataProcessorMedSpec.h"
#include "engine/DataProcessorOctave.h"
#include "engine/DataProcessorOrbitSpeedControled.h"
#include "engine/DataProcessorOrdFullSpec.h"
#include "engine/DataProcessorOrda.h"
#include "engine/DataProcessorPhaseShift.h"
#include "engine/DataProcessorRealSmax.h"
#include "engine/DataProcessorRecord.h"
#include "engine/DataProcessorSpec.h"
#include "engine/DataProcessorSpecEvaluation.h"
#include "engine/DataProcessorSpecZoom.h"
#include "engine/DataProcessorSpeed.h"
#include "engine/DataProcessorStatEvaluation.h"
#include "engine/DataProcessorTime.h"
#include "engine/DataProcessorTimeSpeedControled.h"
#include "engine/DataProcessorUltrasound.h"
#include "engine/DataProcessorWideband.h"
#include "files/ProjectItem.h"

namespace {

using Creator = std::unique_ptr<DataProcessor> (*)(const MeasDef& def);

// Gives classes that need no choice the Creator signature, so they can stand in the table beside
// the functions below. The definition is ignored: a kMeasEnvTime buffer gets DataProcessorTime
// even when it is trigger controlled.
template <class Processor>
std::unique_ptr<DataProcessor> Make(const MeasDef&) {
  return std::make_unique<Processor>();
}

std::unique_ptr<DataProcessor> MakeTime(const MeasDef& def) {
  if (def.IsTriggerControlled()) {
    return std::make_unique<DataProcessorTimeSpeedControled>();
  }
  return std::make_unique<DataProcessorTime>();
}

std::unique_ptr<DataProcessor> MakeOrbit(const MeasDef& def) {
  if (def.IsTriggerControlled()) {
    return std::make_unique<DataProcessorOrbitSpeedControled>();
  }
  return std::make_unique<DataProcessorOrbit>();
}

// The zoom flag is not consulted for order spectra; only MakeSpectrum looks at it.
std::unique_ptr<DataProcessor> MakeOrderSpectrum(const MeasDef& def) {
  if (def.IsFullSpectrum()) {
    return std::make_unique<DataProcessorOrdFullSpec>();
  }
  return std::make_unique<DataProcessorOrdSpec>();
}

std::unique_ptr<DataProcessor> MakeStat(const MeasDef& def) {
  if (def.IsTriggerControlled()) {
    return std::make_unique<DataProcessorWidebandSpeedControled>();
  }
  return std::make_unique<DataProcessorWideband>();
}

// The order of the tests decides when both flags are set: full spectrum wins over zoom, so such a
// definition gets DataProcessorFullSpec.
std::unique_ptr<DataProcessor> MakeSpectrum(const MeasDef& def) {
  if (def.IsFullSpectrum()) {
    return std::make_unique<DataProcessorFullSpec>();
  }
  if (def.GetZoomFlag()) {
    return std::make_unique<DataProcessorSpecZoom>();
  }
  return std::make_unique<DataProcessorSpec>();
}

// One table entry. The search stops at the first row with a matching type, so a second row for the
// same type would never be reached.
struct Row {
  int type;
  Creator create;  // null: no processor for the type
};

// The types without a processor and the rows of the processors built so far; a type not in the table has
// none either.
constexpr Row kRows[] = {
    {kMeasStat, MakeStat},
    {kMeasSpectrum, MakeSpectrum},
    {kMeasSpectrum2, nullptr},
    {kMeasKlox2, nullptr},
    {kMeasTime, MakeTime},
    {kMeasAps, Make<DataProcessorAps>},
    {kMeasEnvStat, Make<DataProcessorWideband>},
    {kMeasEnvSpectrum, Make<DataProcessorSpec>},
    {kMeasEnvTime, Make<DataProcessorTime>},
    {kMeasDc, Make<DataProcessorDc>},
    {kMeasOrbit, MakeOrbit},
    {kMeasOrda, Make<DataProcessorOrda>},
    {kMeasPhaseShift, Make<DataProcessorPhaseShift>},
    {kMeasFilteredOrbit, Make<DataProcessorFOrbit>},
    {kMeasFrf, Make<DataProcessorFresp>},
    {kMeasSpeed, Make<DataProcessorSpeed>},
    {kMeasSmax, Make<DataProcessorRealSmax>},
    {kMeasComplexSmax, Make<DataProcessorComplexSmax>},
    {kMeasCenterLine, Make<DataProcessorGaps>},
    {kMeasSoundLevel, Make<DataProcessorLevel>},
    {kMeasEqSoundLevel, Make<DataProcessorEqLevel>},
    {kMeasOrderSpectrum, MakeOrderSpectrum},
    {kMeasBinary, nullptr},  // binary buffers go to the on-line interfaces
    {kMeasCepstrum, Make<DataProcessorCeps>},
    {kMeasRecord, Make<DataProcessorRecord>},
    {kMeasSeverity1, Make<DataProcessorSeverity1>},
    {kMeasLongTermAvg, Make<DataProcessorLongTermAvg>},
    {kMeasIsoMach, Make<DataProcessorIsoMach>},
    {kMeasUnbalance, Make<DataProcessorUnbal>},
    {kMeasLooseness, Make<DataProcessorLoos>},
    {kMeasMisalignment, Make<DataProcessorMisal>},
    {kMeasOther, Make<DataProcessorOther>},
    {kMeasMedSpectrum, Make<DataProcessorMedSpec>},
    {kMeasBear, Make<DataProcessorBear>},
    {kMeasSeverity2, Make<DataProcessorSeverity2>},
    {kMeasSeverity3, nullptr},
    {kMeasIrTemperature, nullptr},
    {kMeasIrCamera, nullptr},
    {kMeasImage, nullptr},
    {kMeasKlox, Make<DataProcessorKloxNew>},
    {kMeasOctave, Make<DataProcessorOctave>},
    {kMeasKovan, Make<DataProcessorKovan>},
    {kMeasUltrasound, Make<DataProcessorUltrasound>},
    {kMeasMcsa, Make<DataProcessorMca>},
    {kMeasDensity, Make<DataProcessorDensity>},
};

}  // namespace

// Uses nothing of the buffer but its definition, so the processor returned here still needs its
// Setup call.
std::unique_ptr<DataProcessor> CreateDataProcessor(m7100::DataBuffer& buffer, bool useInnerType) {
  const MeasDef& def = buffer.GetMeasDef();
  const int type = useInnerType ? def.innerType : def.type;
  if (type == kMeasMinMax) {
    // A kMeasMinMax buffer whose innerType is kMeasTime goes round once more and reaches MakeTime,
    // which reads the trigger flag from the same definition. If innerType is kMeasMinMax again,
    // the second call returns null, so the recursion is at most one level deep.
    return useInnerType ? nullptr : CreateDataProcessor(buffer, true);
  }
  for (const Row& row : kRows) {
    if (row.type == type) {
      // A row with a null creator ends the search with the same result as a type that has no row;
      // the row merely records that the type is known.
      return row.create != nullptr ? row.create(def) : nullptr;
    }
  }
  return nullptr;
}

std::unique_ptr<DataProcessor> CreateAndSetupDataProcessor(const ProcessorSetupContext& context,
                                                           m7100::DataBuffer* buffer, m7100::IDataBufferById* buffers,
                                                           std::uint32_t& code, std::vector<CString>& errors,
                                                           std::vector<CString>* warnings,
                                                           std::shared_ptr<InitConditions> conditions) {
  // The null buffer exit returns with this value. Once a processor exists, code is whatever Setup
  // leaves in it, on success too.
  code = BUFFER_ERROR_UNKNOWN;
  if (buffer == nullptr) {
    DataProcessor::FormatAssertion(errors, CString(L"null buffer"), "MeasEngine", 883);
    return nullptr;
  }
  std::unique_ptr<DataProcessor> processor;
  // Running out of memory while the object is made becomes a null processor, so the caller gets
  // the same code and text as for a type without one. Setup runs outside this block, so an
  // exception thrown there goes on to the caller.
  try {
    processor = CreateDataProcessor(*buffer, false);
  } catch (const std::bad_alloc&) {
    processor.reset();
  }
  if (processor == nullptr) {
    code = BUFFER_ERROR_UNKNOWN_DATA_TYPE;
    errors.push_back(CString(L"unknown data type"));
    return nullptr;
  }
  // Setup gets the caller's code, errors and warnings directly, so its findings need no copying
  // here. The shared start conditions are moved in and must not be used after this call.
  if (!processor->Setup(context, buffer, buffers, code, errors, warnings, std::move(conditions))) {
    return nullptr;
  }
  return processor;
}
