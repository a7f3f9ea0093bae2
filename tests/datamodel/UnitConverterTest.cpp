// A unit conversion set once and applied to values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
  // A fresh converter for each row keeps one pair's state from leaking into the next; the streamed
  // value names the failing row.
  for (const Case& c : cases) {
    UnitConverter converter;
    converter.Set(c.from, c.to, false);
    EXPECT_NEAR(converter.Convert(c.value), c.expected, 1e-9) << c.value;
    EXPECT_EQ(converter.IsConverting(), c.converting) << c.value;
  }
}

TEST(UnitConverterTest, UnknownPair) {
  UnitConverter converter;
  // This strict call first gives the converter a real conversion, so the lenient call after it has
  // to replace that state and not just leave a new converter untouched.
  converter.Set(m7100::kUnitMmPerS, m7100::kUnitMPerS, false);
  // Lenient: the identity.
  converter.Set(m7100::kUnitVolt, m7100::kUnitMPerS, true);
  EXPECT_FALSE(converter.IsConverting());
  EXPECT_EQ(converter.Convert(7.0), 7.0);
  converter.Set(m7100::kUnitUndefined, m7100::kUnitMPerS, true);
  EXPECT_FALSE(converter.IsConverting());

  // Puts a working mm/s to m/s pair back, because the check after the catch needs a state that the
  // refused call could have damaged.
  converter.Set(m7100::kUnitMmPerS, m7100::kUnitMPerS, false);
  try {
    converter.Set(m7100::kUnitVolt, m7100::kUnitMPerS, false);
    FAIL() << "no error";
  } catch (const utils::UtilsError& e) {
    EXPECT_EQ(e.Join(L" "), L"Error while converting units: V, m/s");
  }
  // Still 1000 mm/s * 0.001 = 1 m/s: a strict refusal throws before it changes the conversion,
  // unlike the lenient one above, which resets it to the identity.
  EXPECT_NEAR(converter.Convert(1000.0), 1.0, 1e-12);  // the old state stays
}

}  // namespace

namespace {

CString GermanError() { return L"Fehler beim Umrechnen"; }
// Shared by the tests through a plain function, so a test that counts calls must set it to zero
// first.
int g_unitTextCalls = 0;
CString CountedUnitText(const m7100::Unit& unit) {
  ++g_unitTextCalls;
  return L"<" + unit.ToWString() + L">";
}

// Installs a text source for one test and puts the previous one back.
class InstalledTexts {
 public:
  explicit InstalledTexts(const UnitConverterTexts& texts) : previous_(SetUnitConverterTexts(texts)) {}
  // Runs on an early return from FAIL or on an exception too, so a failing test does not leave its
  // texts installed for the tests after it.
  ~InstalledTexts() { SetUnitConverterTexts(previous_); }

 private:
  UnitConverterTexts previous_;
};

TEST(UnitConverterTest, ConstructedPairsKeepUnitsAndConvertBothWays) {
  struct Case {
    m7100::Unit source;
    m7100::Unit target;
    bool lenient;
    bool converting;
    bool throws;
  };
  const Case cases[] = {
      {m7100::kUnitMmPerS, m7100::kUnitMmPerS, false, false, false},   // equal units
      {m7100::kUnitCelsius, m7100::kUnitFahrenheit, false, true, false},
      {m7100::kUnitMicrometer, m7100::kUnitMil, false, true, false},
      {m7100::kUnitVolt, m7100::kUnitMPerS, true, false, false},       // other quantity, lenient
      {m7100::kUnitVolt, m7100::kUnitMPerS, false, false, true},       // other quantity, strict
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source.ToString().GetString() << " -> " << c.target.ToString().GetString()
                                    << (c.lenient ? " lenient" : ""));
    // A refused pair leaves no object to inspect, so the row ends here; the strict and lenient
    // volt rows differ in nothing but the flag.
    if (c.throws) {
      EXPECT_THROW(UnitConverter(c.source, c.target, c.lenient), utils::UtilsError);
      continue;
    }
    UnitConverter converter(c.source, c.target, c.lenient);
    EXPECT_EQ(converter.IsConverting(), c.converting);
    // The allowed error grows with the value: 1e-9 up to a magnitude of 1, but 1000 for 1e12,
    // where an absolute 1e-9 would be finer than a double can resolve.
    for (double x : {-40.0, 0.0, 1e-9, 3.5, 1e12}) {
      EXPECT_NEAR(converter.ConvertBack(converter.Convert(x)), x, 1e-9 * std::max(1.0, std::fabs(x))) << x;
    }
    EXPECT_EQ(converter.GetSourceUnitText(), c.source.ToWString());
    EXPECT_EQ(converter.GetTargetUnitText(), c.target.ToWString());
  }
}

TEST(UnitConverterTest, RefusalIsTranslatedWhileTheLogStaysEnglish) {
  {
    UnitConverterTexts texts;
    texts.errorText = GermanError;
    // Lives to the end of the inner block, so the second half of the test runs with the previous
    // texts back in place.
    InstalledTexts installed(texts);
    try {
      UnitConverter converter(m7100::kUnitVolt, m7100::kUnitMPerS, false);
      FAIL() << "no error";
    } catch (const utils::UtilsError& e) {
      EXPECT_EQ(e.Join(L" "), L"Fehler beim Umrechnen: V, m/s");
    }
  }
  // Without a source: the English text.
  UnitConverter converter;
  try {
    converter.Set(m7100::kUnitVolt, m7100::kUnitMPerS, false);
    FAIL() << "no error";
  } catch (const utils::UtilsError& e) {
    EXPECT_EQ(e.Join(L" "), L"Error while converting units: V, m/s");
  }
}

TEST(UnitConverterTest, UnitTextsAreMadeOnceAndKept) {
  UnitConverterTexts texts;
  texts.unitText = CountedUnitText;
  InstalledTexts installed(texts);
  // Reset after the source is installed and before the converter is built, so that calls made by
  // the constructor would show up in the next check.
  g_unitTextCalls = 0;
  UnitConverter converter(m7100::kUnitMmPerS, m7100::kUnitInPerS, false);
  EXPECT_EQ(g_unitTextCalls, 0);  // nothing made before it is asked for
  EXPECT_EQ(converter.GetSourceUnitText(), L"<mm/s>");
  EXPECT_EQ(converter.GetTargetUnitText(), L"<ips>");
  // One call for the source text and one for the target text.
  EXPECT_EQ(g_unitTextCalls, 2);
  // A later change of the source (a language loaded meanwhile) does not reach the cache;
  // neither does Set, which changes only the conversion.
  SetUnitConverterTexts(UnitConverterTexts{});
  // The source unit is now m/s while the kept text still reads mm/s, so the texts describe the
  // constructed pair and not the current conversion.
  converter.Set(m7100::kUnitMPerS, m7100::kUnitInPerS, false);
  EXPECT_EQ(converter.GetSourceUnitText(), L"<mm/s>");
  EXPECT_EQ(converter.GetTargetUnitText(), L"<ips>");
  // Proves that Set did take effect: 1 m/s is 1 / 0.0254 = 39.37007874 in/s, where the constructed
  // mm/s pair would give 0.03937.
  EXPECT_NEAR(converter.Convert(1.0), 39.37007874, 1e-6);
}

}  // namespace
