/*
 * Checks the unit text, label, range and amplitude factor that an Axe derives from a measurement
 * definition and its evaluation settings. Each test builds a spectrum definition with one helper
 * and settings with the other, passes both to one of the axis's three set-up calls and reads the
 * results back. The suite registers the global text catalogue before its first test and resets it
 * after the last, because the expected texts include catalogue entries.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/units/Unit.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "settings/TextCatalogue.h"

namespace {

const m7100::Unit kMmPerS(5, 5);
const m7100::Unit kMPerS2(7, m7100::kNoPrefix);  // decibel reference 1e-06

// The detection texts come from the text catalogue's defaults.
class AxeUnits : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_TextCatalogue.RegisterAll(); }
  static void TearDownTestSuite() { g_TextCatalogue.ResetAll(); }
};

MeasDef Spectrum(const m7100::Unit& unit) {
  MeasDef def;
  // EXPECT is used because ASSERT returns without a value, which does not compile in a function
  // returning MeasDef.
  EXPECT_TRUE(def.SetType(kMeasSpectrum));
  EXPECT_TRUE(def.SetUnit(&unit));
  return def;
}

// Detection 3 yields the "RMS" suffix in the expected texts; a test wanting another one overrides
// it on the returned copy.
MeasEvalSettings Settings(int axisKind, int fftOutput, double userScale) {
  MeasEvalSettings s;
  s.SetAxisKindY(axisKind);
  s.SetFftOutput(fftOutput);
  s.SetScaleMode(2);
  s.SetUserScale(userScale);
  s.SetDetection(3);
  s.SetDbRange(80);
  return s;
}

TEST_F(AxeUnits, SpectrumAxisTexts) {
  const MeasDef def = Spectrum(kMmPerS);
  const struct {
    int fftOutput;
    const wchar_t* unitText;
    bool squared;
  } cases[] = {
      {0, L"mm/s RMS", false},
      {1, L"(mm/s)\u00b2 RMS", true},
      {2, L"mm/s/\u221aHz RMS", false},
      {3, L"(mm/s)\u00b2/Hz RMS", true},
      {4, L"(mm/s)\u00b2s/Hz RMS", true},
  };
  for (const auto& c : cases) {
    Axe axis;
    axis.SetUpSpectrumAxis(def, Settings(0, c.fftOutput, 5.0), false);
    // Wrapped in std::wstring so that the characters are compared, not two pointers.
    EXPECT_EQ(std::wstring(axis.GetUnitText().GetString()), c.unitText) << c.fftOutput;
    EXPECT_EQ(std::wstring(axis.GetLabelText().GetString()), c.unitText) << c.fftOutput;
    EXPECT_EQ(axis.IsSquared(), c.squared) << c.fftOutput;
    EXPECT_EQ(axis.GetRangeMode(), 2);
    // The user scale is given in unsquared units, so a squared axis squares it before applying the
    // factor: 5 becomes 25.
    EXPECT_NEAR(axis.GetFullMax(), c.squared ? 25.0 * axis.GetAmplitudeFactor() : 5.0 * axis.GetAmplitudeFactor(), 1e-9)
        << c.fftOutput;
  }
  // Power density divides by the noise bandwidth: the factor of the window times the
  // line spacing.
  Axe density;
  density.SetUpSpectrumAxis(def, Settings(0, 3, 5.0), false);
  const double bandwidth = def.GetWindowBandwidthFactor() * def.GetAbscissaStep();
  // Stops the test here, since the next line divides by this value.
  ASSERT_GT(bandwidth, 0.0);
  EXPECT_NEAR(density.GetAmplitudeFactor(), 1.0 / bandwidth, 1e-12);
}

TEST_F(AxeUnits, DecibelLabelWithItsReference) {
  const MeasDef def = Spectrum(kMPerS2);
  Axe axis;
  axis.SetUpSpectrumAxis(def, Settings(2, 0, 1.0), false);
  EXPECT_EQ(axis.GetScaleKind(), 2);
  EXPECT_NEAR(axis.GetDbReferenceValue(), 1e-06, 1e-18);
  EXPECT_EQ(axis.GetLabelText(), L"dB (" + axis.GetUnitText() + L" / 1e-06)");
  EXPECT_EQ(axis.GetUnitText(), L"m/s\u00b2 RMS");
  Axe fromData;
  // With true as the last argument the label drops the reference and is plain "dB".
  fromData.SetUpSpectrumAxis(def, Settings(2, 0, 1.0), true);
  EXPECT_EQ(fromData.GetLabelText(), L"dB");
}

TEST_F(AxeUnits, AmplitudeAndSymmetricAxes) {
  const MeasDef def = Spectrum(kMmPerS);
  MeasEvalSettings peak = Settings(0, 0, 4.0);
  peak.SetDetection(1);
  Axe amplitude;
  amplitude.SetupAmplitudeFromMeasDef(def, peak);
  EXPECT_EQ(amplitude.GetUnitText(), L"mm/s 0-P");
  EXPECT_NEAR(amplitude.GetAmplitudeFactor(), std::sqrt(2.0), 1e-12);  // RMS values shown as peaks
  EXPECT_NEAR(amplitude.GetFullMin(), 0.0, 1e-12);
  // The factor scales the limit too: 4 RMS becomes about 5.657 peak.
  EXPECT_NEAR(amplitude.GetFullMax(), 4.0 * std::sqrt(2.0), 1e-9);
  // A graph unit converts the values: in/s from mm/s.
  MeasEvalSettings inches = Settings(0, 0, 4.0);
  inches.SetGraphUnit(m7100::Unit(6, m7100::kNoPrefix));
  Axe converted;
  converted.SetupAmplitudeFromMeasDef(def, inches);
  // 1 mm/s is about 0.03937 in/s.
  EXPECT_NEAR(converted.GetScale(), 1 / 25.4, 1e-12);
  EXPECT_EQ(converted.GetUnitText(), L"ips RMS");

  Axe symmetric;
  symmetric.SetUnitsFromMeasDef(def, Settings(0, 0, 3.0));
  // This set-up leaves out the detection suffix and mirrors the user scale about zero, giving -3
  // to 3.
  EXPECT_EQ(symmetric.GetUnitText(), L"mm/s");
  EXPECT_NEAR(symmetric.GetFullMin(), -3.0, 1e-12);
  EXPECT_NEAR(symmetric.GetFullMax(), 3.0, 1e-12);
}

}  // namespace
