/*
 * Checks which processor class the factory creates for a measurement, judged by its type, its
 * inner type and its flags. A helper builds a data buffer around a definition, the factory reads
 * the definition from that buffer, and the exact class of the result is compared. Some types have
 * no processor, and the factory then returns null. The last test goes through the creation with
 * set-up, which also reports a code and error texts.
 */
#include "engine/ProcessorFactory.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/DataProcessorAps.h"
#include "engine/DataProcessorCeps.h"
#include "engine/DataProcessorComplexSmax.h"
#include "engine/DataProcessorDc.h"
#include "engine/DataProcessorFOrbit.h"
#include "engine/DataProcessorFresp.h"
#include "engine/DataProcessorFullSpec.h"
#include "engine/DataProcessorGaps.h"
#include "engine/DataProcessorLevel.h"
#include "engine/DataProcessorOrbitSpeedControled.h"
#include "engine/DataProcessorOrdFullSpec.h"
#include "engine/DataProcessorPhaseShift.h"
#include "engine/DataProcessorOrda.h"
#include "engine/DataProcessorRealSmax.h"
#include "engine/DataProcessorSpec.h"
#include "engine/DataProcessorSpecZoom.h"
#include "engine/DataProcessorSpeed.h"
#include "engine/DataProcessorWideband.h"
#include "engine/DataProcessorTimeSpeedControled.h"
#include "files/ProjectItem.h"
#include "platform/base/TextCodec.h"
#include "datamodel/sensors/Sensors.h"
#include "settings/InstrumentGlobals.h"

namespace {

// Gives a buffer for any type, so that the factory can also be asked about types that have no
// buffer of their own. The inner type is set before the buffer is created, since the whole item is
// handed over at that point.
std::unique_ptr<m7100::DataBuffer> Buffer(MeasType type, MeasType inner = kMeasStat) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 4;
  MeasDef& def = item.node.measurement.definition;
  EXPECT_TRUE(def.SetType(type));
  def.innerType = inner;
  auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
  if (buffer == nullptr) {  // types without a buffer of their own: a static one holding the definition
    auto any = m7100::CreateDataBuffer(kMeasDc, kMeasStat, def);
    any->GetMeasDef() = def;
    return any;
  }
  return buffer;
}

TEST(ProcessorFactory, RowsPresent) {
  struct Case {
    MeasType type;
    MeasType inner;
    const std::type_info* processor;  // null: none
  };
  // Each row gives a type, an inner type and the class expected for them. The inner type counts
  // only for min/max measurements, which take the processor of what they hold: with DC inside it
  // is the DC processor. A min/max inside a min/max gives none, as looking up the inner type would
  // lead back to the same row.
  const Case cases[] = {
      {kMeasDc, kMeasStat, &typeid(DataProcessorDc)},
      {kMeasTime, kMeasStat, &typeid(DataProcessorTime)},
      {kMeasEnvTime, kMeasStat, &typeid(DataProcessorTime)},
      {kMeasMinMax, kMeasTime, &typeid(DataProcessorTime)},
      {kMeasOrda, kMeasStat, &typeid(DataProcessorOrda)},
      {kMeasOrbit, kMeasStat, &typeid(DataProcessorOrbit)},
      {kMeasPhaseShift, kMeasStat, &typeid(DataProcessorPhaseShift)},
      {kMeasFilteredOrbit, kMeasStat, &typeid(DataProcessorFOrbit)},
      {kMeasFrf, kMeasStat, &typeid(DataProcessorFresp)},
      {kMeasSpeed, kMeasStat, &typeid(DataProcessorSpeed)},
      {kMeasSmax, kMeasStat, &typeid(DataProcessorRealSmax)},
      {kMeasComplexSmax, kMeasStat, &typeid(DataProcessorComplexSmax)},
      {kMeasCenterLine, kMeasStat, &typeid(DataProcessorGaps)},
      {kMeasSoundLevel, kMeasStat, &typeid(DataProcessorLevel)},
      {kMeasEqSoundLevel, kMeasStat, &typeid(DataProcessorEqLevel)},
      {kMeasOrderSpectrum, kMeasStat, &typeid(DataProcessorOrdSpec)},
      {kMeasMinMax, kMeasDc, &typeid(DataProcessorDc)},  // the inner type's processor
      {kMeasMinMax, kMeasSpectrum2, nullptr},
      {kMeasMinMax, kMeasMinMax, nullptr},  // would apply the table without end
      {kMeasStat, kMeasStat, &typeid(DataProcessorWideband)},
      {kMeasEnvStat, kMeasStat, &typeid(DataProcessorWideband)},
      {kMeasSpectrum, kMeasStat, &typeid(DataProcessorSpec)},
      {kMeasEnvSpectrum, kMeasStat, &typeid(DataProcessorSpec)},
      {kMeasAps, kMeasStat, &typeid(DataProcessorAps)},
      {kMeasCepstrum, kMeasStat, &typeid(DataProcessorCeps)},
      {kMeasMinMax, kMeasSpectrum, &typeid(DataProcessorSpec)},
      {kMeasSpectrum2, kMeasStat, nullptr},
      {kMeasKlox2, kMeasStat, nullptr},
      {kMeasBinary, kMeasStat, nullptr},
      {kMeasIrTemperature, kMeasStat, nullptr},
      {kMeasIrCamera, kMeasStat, nullptr},
      {kMeasImage, kMeasStat, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.inner);
    auto buffer = Buffer(c.type, c.inner);
    ASSERT_NE(buffer, nullptr);
    // Both types are written again, so the factory sees exactly the pair of this row whatever
    // buffer the helper came up with.
    buffer->GetMeasDef().type = c.type;
    buffer->GetMeasDef().innerType = c.inner;
    auto processor = CreateDataProcessor(*buffer, false);
    if (c.processor == nullptr) {
      EXPECT_EQ(processor, nullptr);
    } else {
      // The check must end the test on null, because typeid of a dereferenced null pointer throws.
      ASSERT_NE(processor, nullptr);
      // typeid compares the exact class, so a class derived from the expected one would fail here.
      // That is what tells the plain kinds from their variants.
      EXPECT_EQ(typeid(*processor), *c.processor);
    }
  }
}

TEST(ProcessorFactory, ATriggerControlledTimeCountsRevolutions) {
  auto buffer = Buffer(kMeasTime);
  // The setter takes the address of the value, hence the named constant. Without the flag the same
  // type gives DataProcessorTime, as the table above expects.
  const std::uint8_t triggered = 1;
  ASSERT_TRUE(buffer->GetMeasDef().SetTriggerControl(&triggered));
  ASSERT_TRUE(buffer->GetMeasDef().IsTriggerControlled());
  auto processor = CreateDataProcessor(*buffer, false);
  ASSERT_NE(processor, nullptr);
  EXPECT_EQ(typeid(*processor), typeid(DataProcessorTimeSpeedControled));
}

TEST(ProcessorFactory, ATriggerControlledOrbitCountsRevolutions) {
  auto buffer = Buffer(kMeasOrbit);
  const std::uint8_t triggered = 1;
  ASSERT_TRUE(buffer->GetMeasDef().SetTriggerControl(&triggered));
  auto processor = CreateDataProcessor(*buffer, false);
  ASSERT_NE(processor, nullptr);
  // The plain orbit processor is the answer without the flag.
  EXPECT_EQ(typeid(*processor), typeid(DataProcessorOrbitSpeedControled));
}

TEST(ProcessorFactory, AFullOrderSpectrumHasTwoTrackers) {
  auto buffer = Buffer(kMeasOrderSpectrum);
  // This flag alone moves an order spectrum from DataProcessorOrdSpec to the class with two
  // trackers.
  const std::uint8_t full = 1;
  ASSERT_TRUE(buffer->GetMeasDef().SetFullSpectrumFlag(&full));
  auto processor = CreateDataProcessor(*buffer, false);
  ASSERT_NE(processor, nullptr);
  EXPECT_EQ(typeid(*processor), typeid(DataProcessorOrdFullSpec));
}

TEST(ProcessorFactory, FlagsChooseTheVariants) {
  struct Case {
    MeasType type;
    MeasType inner;
    std::uint8_t triggered;
    std::uint8_t full;
    std::uint8_t zoom;
    const std::type_info* processor;
  };
  // The columns after the types are trigger control, full spectrum and zoom. With full and zoom
  // both at 1 the full spectrum is chosen, so the order in which the factory asks matters. A
  // min/max around a spectrum follows the flags in the same way as the spectrum itself.
  const Case cases[] = {
      {kMeasStat, kMeasStat, 1, 0, 0, &typeid(DataProcessorWidebandSpeedControled)},
      {kMeasSpectrum, kMeasStat, 0, 1, 0, &typeid(DataProcessorFullSpec)},
      {kMeasSpectrum, kMeasStat, 0, 0, 1, &typeid(DataProcessorSpecZoom)},
      {kMeasSpectrum, kMeasStat, 0, 1, 1, &typeid(DataProcessorFullSpec)},  // full wins
      {kMeasMinMax, kMeasSpectrum, 0, 1, 0, &typeid(DataProcessorFullSpec)},
      // The demodulated types have neither a speed-controlled nor a zoomed kind.
      {kMeasEnvStat, kMeasStat, 1, 0, 0, &typeid(DataProcessorWideband)},
      {kMeasEnvSpectrum, kMeasStat, 0, 0, 1, &typeid(DataProcessorSpec)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.inner);
    auto buffer = Buffer(c.type, c.inner);
    ASSERT_NE(buffer, nullptr);
    MeasDef& def = buffer->GetMeasDef();
    // All three flags are written in each row, past the definition's setters. So a flag also
    // stands on a type that has no such variant, and the row shows that the factory ignores it
    // there.
    def.settings.stat.triggerControl = c.triggered;
    def.settings.spectrum.fullSpectrum = c.full;
    def.settings.spectrum.zoom = c.zoom;
    auto processor = CreateDataProcessor(*buffer, false);
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(typeid(*processor), *c.processor);
  }
}

TEST(ProcessorFactory, CodesAndTexts) {
  Instrument instrument;
  instrument.InitCnt(1, 1);
  InstrumentGlobals globals;
  MeasDefLimits limits;
  // The context holds only the addresses of the three objects above. They are declared before the
  // processor and so outlive it.
  const ProcessorSetupContext context{&instrument, &globals, &limits};
  // The start value 99 is none of the results expected below, so each comparison shows that the
  // call has written the code.
  std::uint32_t code = 99;
  std::vector<CString> errors;
  EXPECT_EQ(CreateAndSetupDataProcessor(context, nullptr, nullptr, code, errors, nullptr, nullptr), nullptr);
  EXPECT_EQ(code, BUFFER_ERROR_UNKNOWN);
  ASSERT_EQ(errors.size(), 1u);
  // The whole text is compared, with the file name and the number in it, so it is a fixed message
  // that must stay as it is.
  EXPECT_EQ(std::wstring(errors[0].GetString()), L"null buffer, file: MeasEngine, line: 883");

  // The list is emptied before each call, so the count of one error belongs to that call alone.
  errors.clear();
  auto binary = Buffer(kMeasBinary);
  EXPECT_EQ(CreateAndSetupDataProcessor(context, binary.get(), nullptr, code, errors, nullptr, nullptr), nullptr);
  EXPECT_EQ(code, BUFFER_ERROR_UNKNOWN_DATA_TYPE);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(std::wstring(errors[0].GetString()), L"unknown data type");

  errors.clear();
  auto dc = Buffer(kMeasDc);
  // The sensor is copied, given the unit of the measurement and written back, so that the two
  // agree when the set-up runs. The sensor is the instrument's first, index 0.
  DcSensor sensor = *instrument.GetDcSensor(0);
  sensor.unit = dc->GetMeasDef().GetUnitOrDefault();
  instrument.SetDcSensor(0, &sensor);
  auto processor = CreateAndSetupDataProcessor(context, dc.get(), nullptr, code, errors, nullptr, nullptr);
  EXPECT_NE(processor, nullptr);
  // If the set-up fails, its first error text is printed with the failure; the test for an empty
  // list keeps that message from reading a missing entry.
  EXPECT_EQ(code, BUFFER_ERROR_OK) << (errors.empty() ? std::string() : pm::WideToUtf8(errors[0].GetString()));
}

}  // namespace
