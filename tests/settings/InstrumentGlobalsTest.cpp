/*
 * Checks the program-wide instrument settings: how stored values are normalised, which fallbacks
 * apply, and how units and spectrum or balancer settings reach their users. Most tests work on an
 * InstrumentGlobals object of their own. Some of the tested functions instead read state shared by
 * the whole process, such as GetInstrumentGlobals(), GetSpecSettings(), the current module and the
 * default for angle counting. Tests that change this state set it back before they end, because
 * later tests in the same process would see it.
 */
#include "settings/InstrumentGlobals.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "files/MeasurementSetup.h"
#include "settings/SpecSettings.h"

namespace {

TEST(InstrumentGlobalsTest, PhasesAreNormalisedIntoTheConfiguredRange) {
  struct Case {
    int range;
    double in;
    double out;
  };
  // Range 1 runs from 0 to 360 and range 0 from -180 to 180. So -30 becomes -30 + 360 = 330 in
  // range 1, and 190 becomes 190 - 360 = -170 in range 0, where 180 itself stays positive.
  const Case cases[] = {{1, -30.0, 330.0}, {0, -30.0, -30.0}, {0, 190.0, -170.0},
                        {1, 190.0, 190.0}, {0, 180.0, 180.0}, {1, 0.0, 0.0}};
  for (const Case& c : cases) {
    InstrumentGlobals g;
    g.phaseRange = c.range;
    EXPECT_EQ(g.NormalizePhase(c.in), c.out) << c.range << " " << c.in;
  }
}

TEST(InstrumentGlobalsTest, AValidModeIsPickedBeforeTheStoredOneAndRmsLast) {
  // Each row holds the two arguments and the result. The second argument wins if it is 1 to 3, as
  // in {1, 2} giving 2; otherwise the first is taken if valid, as in {2, 0} giving 2; if neither
  // is valid the result is 3.
  const int cases[][3] = {{2, 0, 2}, {0, 5, 3}, {1, 2, 2}, {3, -1, 3}, {4, 4, 3}, {2, 1, 1}};
  for (const auto& c : cases) EXPECT_EQ(PickValidMode(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(InstrumentGlobalsTest, ColourSchemesCompareTheirNamesOnlyForSchemeFiles) {
  InstrumentGlobals g;
  g.colorScheme = 2;
  g.colorSchemeName = L"night";
  EXPECT_FALSE(g.ColorSchemeDiffers(2, L"night"));
  EXPECT_TRUE(g.ColorSchemeDiffers(2, L"Night"));
  EXPECT_TRUE(g.ColorSchemeDiffers(1, L"night"));
  // Scheme 2 on both sides needs a name to compare, so a null name is an error here.
  EXPECT_THROW(g.ColorSchemeDiffers(2, nullptr), std::invalid_argument);
  g.colorScheme = 1;
  EXPECT_FALSE(g.ColorSchemeDiffers(1, L"any"));
  EXPECT_FALSE(g.ColorSchemeDiffers(1, nullptr));
  // The scheme numbers already differ, so the null name is not an error this time.
  EXPECT_TRUE(g.ColorSchemeDiffers(2, nullptr));
}

TEST(InstrumentGlobalsTest, VersionTextsHaveTwoDigitsPerPartAndDropTrailingZeroParts) {
  struct Case {
    int parts[4];
    const wchar_t* text;
  };
  const Case cases[] = {{{1, 2, 0, 0}, L"0102"},      {{1, 2, 3, 0}, L"010203"}, {{1, 2, 0, 4}, L"01020004"},
                        {{12, 34, 56, 78}, L"12345678"}, {{0, 0, 0, 0}, L"0000"},  {{1, 100, 0, 0}, L"01100"}};
  for (const Case& c : cases)
    EXPECT_EQ(FormatVersionText(c.parts[0], c.parts[1], c.parts[2], c.parts[3]), CString(c.text)) << c.text;
  // The program's own version changes from build to build, so only the form is checked: digits
  // throughout and at least the two fixed parts.
  BuildVersionText();
  const CString built = GetVersionText();
  ASSERT_GE(built.GetLength(), 4);
  for (int i = 0; i < built.GetLength(); ++i) EXPECT_TRUE(built[i] >= L'0' && built[i] <= L'9');
}

TEST(InstrumentGlobalsTest, GraphsReadTheUnitsOfTheUnitSystemThroughTheBase) {
  InstrumentGlobals g;
  // Bound once, before the fields change: the later checks show that the getters read the current
  // settings and keep no copy from the start.
  const m7100::GraphPropertiesGlobals& base = g;
  EXPECT_EQ(base.GetVelocityUnit(), m7100::kUnitMmPerS);
  EXPECT_EQ(base.GetDisplacementUnit(), m7100::kUnitMicrometer);
  g.unitsType = 1;
  EXPECT_EQ(base.GetVelocityUnit(), m7100::kUnitInPerS);
  EXPECT_EQ(base.GetDisplacementUnit(), m7100::kUnitMil);
  g.unitsType = 2;  // anything but 1 is metric
  EXPECT_EQ(base.GetVelocityUnit(), m7100::kUnitMmPerS);
  EXPECT_EQ(base.GetAccelerationUnit(), m7100::kUnitGAcc);
  EXPECT_EQ(base.GetForceUnit(), m7100::kUnitNewton);
  EXPECT_FALSE(base.IsPhase0To360());
  g.phaseRange = 1;
  EXPECT_TRUE(base.IsPhase0To360());
  // The detector comes from the shared spectrum settings and not from g, so the old value is kept
  // and put back.
  const int detect = GetSpecSettings().detect;
  GetSpecSettings().detect = 2;
  EXPECT_EQ(base.GetDetector(), 2);
  GetSpecSettings().detect = detect;
}

// The global spectrum settings land in the evaluation block's own fields; what they do
// not set stays as it was.
TEST(InstrumentGlobalsTest, SpectrumSettingsGoIntoTheEvaluationBlock) {
  // The limit flag changes only modes that are too high: with it 5 becomes 3 while 2 stays, and
  // without it 5 passes unchanged.
  struct Case {
    std::int32_t detect;
    bool limit;
    std::uint32_t mode;
  } cases[] = {{2, false, 2}, {2, true, 2}, {5, false, 5}, {5, true, 3}};
  for (const Case& c : cases) {
    SpecSettings spec;
    spec.detect = c.detect;
    spec.metricX = 1;
    spec.metricY = 2;
    spec.usePeakList = true;
    MeasEvalSettings eval;
    // These two fields start with values other than zero, so that an ApplyTo that cleared them
    // would be caught.
    eval.viewMode = 3;
    eval.bytes6and7[1] = 1;
    spec.ApplyTo(eval, c.limit);
    SCOPED_TRACE(c.detect);
    EXPECT_EQ(eval.amplitudeMode, c.mode);
    EXPECT_EQ(eval.words6and7[0], 1u);  // X axis type
    EXPECT_EQ(eval.words6and7[1], 2u);  // Y axis type
    EXPECT_EQ(eval.bytes6and7[0], 1);   // peaks list
    EXPECT_EQ(eval.bytes6and7[1], 1);   // statistics table untouched
    EXPECT_EQ(eval.viewMode, 3u);
  }
}

TEST(InstrumentGlobalsTest, DcInputsMeasureMillivoltsUnlessSetToCurrent) {
  InstrumentGlobals& g = GetInstrumentGlobals();
  const bool saved = g.dcInputInMa;
  g.dcInputInMa = false;
  EXPECT_EQ(GetDcInputUnit(), m7100::kUnitMillivolt);
  g.dcInputInMa = true;
  EXPECT_EQ(GetDcInputUnit(), m7100::kUnitMilliampere);
  g.dcInputInMa = saved;
}

TEST(InstrumentGlobalsTest, BalancerSettingsGetDefaultUnitsAndTheAngleCountingAndGiveBackOnlyUnits) {
  InstrumentGlobals g;
  g.unitsType = 1;
  g.anglesCounting = true;
  // Leaves the units unset, which is what makes GetBalancerSettings fill in defaults for the unit
  // system.
  g.balancerSettings.InitUnits();
  g.balancerSettings.mode = 2;
  BalancerSettings out;
  g.GetBalancerSettings(out);
  BalancerSettings imperial;
  imperial.SetDefaultUnits(true);
  EXPECT_EQ(out.amplitudeUnit, imperial.amplitudeUnit);
  EXPECT_EQ(out.massUnit, imperial.massUnit);
  EXPECT_EQ(out.angleCounting, 1);
  EXPECT_EQ(out.mode, 2u);
  EXPECT_TRUE(g.balancerSettings.amplitudeUnit.IsNone());  // the record itself is untouched

  // A unit that is set stays, whatever the unit system.
  g.balancerSettings.amplitudeUnit = m7100::kUnitMicrometer;
  g.GetBalancerSettings(out);
  EXPECT_EQ(out.amplitudeUnit, m7100::kUnitMicrometer);

  BalancerSettings edited = out;
  // The mode is changed along with the units to show that SetBalancerSettings does not take it
  // over: the record keeps 2.
  edited.mode = 7;
  edited.speedUnit = m7100::kUnitHz;
  edited.unbalanceUnit = m7100::kUnitOunceMeter;
  g.SetBalancerSettings(edited);
  EXPECT_EQ(g.balancerSettings.speedUnit, m7100::kUnitHz);
  EXPECT_EQ(g.balancerSettings.unbalanceUnit, m7100::kUnitOunceMeter);
  EXPECT_EQ(g.balancerSettings.mode, 2u);
}

TEST(InstrumentGlobalsTest, AngleCountingStartsFromTheBrandDefaultAndIsOffInModule12) {
  EXPECT_FALSE(InstrumentGlobals().anglesCounting);
  InstrumentGlobals::SetAnglesCountingDefault(true);
  InstrumentGlobals counting;
  // Set back before the checks: the default is read at construction, so the existing object keeps
  // true.
  InstrumentGlobals::SetAnglesCountingDefault(false);
  EXPECT_TRUE(counting.anglesCounting);
  EXPECT_TRUE(counting.GetAnglesCounting());
  SetCurrentModule(12);
  EXPECT_FALSE(counting.GetAnglesCounting());
  // Must come before the last check, since module 12 gives false whatever is set.
  SetCurrentModule(0);
  counting.SetAnglesCounting(false);
  EXPECT_FALSE(counting.GetAnglesCounting());
}

TEST(InstrumentGlobalsTest, ABatchMeasurementResetsItsThreeFlags) {
  InstrumentGlobals g;
  // All three start at the opposite of their reset values.
  g.recPlaySpeed = 1;
  g.alwaysAllChannels = true;
  g.fastMultipleChannels = false;
  g.ResetBatchMeasFlags();
  EXPECT_EQ(g.recPlaySpeed, 0u);
  EXPECT_FALSE(g.alwaysAllChannels);
  EXPECT_TRUE(g.fastMultipleChannels);
  EXPECT_TRUE(g.LimitLevel1Enabled() && g.LimitLevel2Enabled());
}

}  // namespace
