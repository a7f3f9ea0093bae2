// The factory rows of the special analyses, and what a wrapped definition without a processor of its own gives.

#include <gtest/gtest.h>

#include <typeinfo>

#include "SpecialRig.h"
#include "boards/Instrument.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/DataProcessorDensity.h"
#include "engine/DataProcessorKloxNew.h"
#include "engine/DataProcessorKovan.h"
#include "engine/DataProcessorMca.h"
#include "engine/DataProcessorOctave.h"
#include "engine/DataProcessorUltrasound.h"
#include "engine/ProcessorFactory.h"
#include "settings/InstrumentGlobals.h"

namespace {

// Builds a buffer for each listed type and compares the dynamic type of what the factory returns,
// so a row that yields a subclass or a sibling processor fails as well.
TEST(SpecialFactoryRows, EachTypeItsProcessor) {
  struct Case {
    MeasType type;
    const std::type_info* processor;
  };
  for (const Case& c : {Case{kMeasKlox, &typeid(DataProcessorKloxNew)}, Case{kMeasOctave, &typeid(DataProcessorOctave)},
                        Case{kMeasKovan, &typeid(DataProcessorKovan)},
                        Case{kMeasUltrasound, &typeid(DataProcessorUltrasound)},
                        Case{kMeasMcsa, &typeid(DataProcessorMca)}, Case{kMeasDensity, &typeid(DataProcessorDensity)}}) {
    SCOPED_TRACE(c.type);
    // The inner type is set on every row, but it is the density row that wraps another
    // measurement; DC stands here in contrast to the binary type refused in the next test.
    auto buffer = specialtest::MakeBuffer(c.type, [](MeasDef& def) { def.innerType = kMeasDc; });
    ASSERT_NE(buffer, nullptr);
    auto processor = CreateDataProcessor(*buffer, false);
    if (c.processor == nullptr) {
      EXPECT_EQ(processor, nullptr);
    } else {
      // Has to stop the test on null, because the typeid comparison dereferences the processor.
      ASSERT_NE(processor, nullptr);
      EXPECT_EQ(typeid(*processor), *c.processor);
    }
  }
}

// Checks the refusal at two levels: binding the inner measurement directly, then the factory's
// combined create and set-up, which must return null and also report why.
TEST(SpecialFactoryRows, ADensityOfAMeasurementWithoutProcessorIsRefused) {
  Instrument instrument;
  instrument.InitCnt(1, 1);
  InstrumentGlobals globals;
  MeasDefLimits limits;
  const ProcessorSetupContext context{&instrument, &globals, &limits};
  auto buffer = specialtest::MakeBuffer(kMeasDensity, [](MeasDef& def) { def.innerType = kMeasBinary; });
  ASSERT_NE(buffer, nullptr);
  DataProcessorDensity bound;
  EXPECT_FALSE(bound.BindInner(buffer.get()));
  // Starts at OK so that the later inequality proves the failing call itself wrote a code.
  std::uint32_t code = BUFFER_ERROR_OK;
  std::vector<CString> errors;
  EXPECT_EQ(CreateAndSetupDataProcessor(context, buffer.get(), nullptr, code, errors, nullptr, nullptr), nullptr);
  EXPECT_NE(code, BUFFER_ERROR_OK);
  EXPECT_FALSE(errors.empty());
}

}  // namespace
