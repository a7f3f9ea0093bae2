// A unit conversion set once and applied to values.

#include <gtest/gtest.h>

#include "core/fs/UtilsError.h"
#include "datamodel/units/UnitConverter.h"

namespace {

TEST(UnitConverterTest, ConvertsByTheUnitPair) {
  struct Case {
    m7100::Unit from;
    m7100::Unit to;
    double value;
    double expected;
    bool converting;
  };
  const Case cases[] = {
      {m7100::kUnitMmPerS, m7100::kUnitMPerS, 1000.0, 1.0, true},
      {m7100::kUnitMPerS, m7100::kUnitMmPerS, 0.0023, 2.3, true},
      {m7100::kUnitCelsius, m7100::kUnitFahrenheit, 100.0, 212.0, true},
      {m7100::kUnitMmPerS, m7100::kUnitMmPerS, 4.5, 4.5, false},
  };
  for (const Case& c : cases) {
    UnitConverter converter;
    converter.Set(c.from, c.to, false);
    EXPECT_NEAR(converter.Convert(c.value), c.expected, 1e-9) << c.value;
    EXPECT_EQ(converter.IsConverting(), c.converting) << c.value;
  }
}

TEST(UnitConverterTest, UnknownPair) {
  UnitConverter converter;
  converter.Set(m7100::kUnitMmPerS, m7100::kUnitMPerS, false);
  // Lenient: the identity.
  converter.Set(m7100::kUnitVolt, m7100::kUnitMPerS, true);
  EXPECT_FALSE(converter.IsConverting());
  EXPECT_EQ(converter.Convert(7.0), 7.0);
  converter.Set(m7100::kUnitUndefined, m7100::kUnitMPerS, true);
  EXPECT_FALSE(converter.IsConverting());

  converter.Set(m7100::kUnitMmPerS, m7100::kUnitMPerS, false);
  try {
    converter.Set(m7100::kUnitVolt, m7100::kUnitMPerS, false);
    FAIL() << "no error";
  } catch (const utils::UtilsError& e) {
    EXPECT_EQ(e.Join(L" "), L"Error while converting units: V, m/s");
  }
  EXPECT_NEAR(converter.Convert(1000.0), 1.0, 1e-12);  // the old state stays
}

}  // namespace
