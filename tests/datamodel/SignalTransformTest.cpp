#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/values/ValueFunctions.h"
#include "datamodel/signals/SignalSet.h"
#include "datamodel/signals/SignalTransform.h"
#include "datamodel/signals/TransformUnit.h"

using m7100::SignalSet;
using m7100::SignalUnitAmpl;
using m7100::SignalUnitCommon;
using m7100::SignalUnitFrf;
using Values = std::vector<double>;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kSqrt2 = 1.4142135623730951;

void Fill(SignalSet& set, int channel, const Values& values) { set.EditValues(channel) = values; }

std::shared_ptr<const m7100::SignalAbscissa> Abscissa(double start, double step) {
  auto abscissa = std::make_shared<m7100::SignalAbscissa>();
  abscissa->start = start;
  abscissa->step = step;
  return abscissa;
}

// A set holding a curve in a unit, channel 0 filled.
struct Curve {
  Curve(std::shared_ptr<const m7100::SignalUnit> unit, const Values& values,
        std::shared_ptr<m7100::SignalCharacteristics> kind = std::make_shared<m7100::SignalCharacteristicsAmpl>())
      : set(L"curve", std::move(kind), nullptr) {
    set.SetUnit(std::move(unit));
    set.SetAbscissa(Abscissa(0.0, 1.0));
    Fill(set, 0, values);
  }
  SignalSet set;
};

std::shared_ptr<const m7100::SignalUnit> Frf(const m7100::Unit& first, const m7100::Unit& second, int mode = 0) {
  return std::make_shared<const SignalUnitFrf>(first, second, mode);
}

std::shared_ptr<const m7100::SignalUnit> Ampl(const m7100::Unit& unit, int detector = 3, int mode = 0,
                                              double scale = 1.0) {
  return std::make_shared<const SignalUnitAmpl>(unit, detector, mode, scale);
}

void ExpectNear(const Values& actual, const Values& expected, double tolerance, const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " [" << i << "]";
}

}  // namespace

TEST(TransformAmplPhase, ComplexToPolar) {
  Curve re(Frf(m7100::kUnitMmPerS, m7100::kUnitNewton), {3.0, 0.0, -1.0, 9.0});
  Curve im(Frf(m7100::kUnitMmPerS, m7100::kUnitNewton), {4.0, -2.0, 0.0});
  m7100::TransformAmplPhase transform(re.set, im.set);
  SignalSet& amplitude = transform.GetFirstOutput();
  SignalSet& phase = transform.GetSecondOutput();

  EXPECT_EQ(amplitude.GetNameSource().GetName(), L"A");
  EXPECT_EQ(phase.GetNameSource().GetName(), L"P");
  // Inputs of unequal length: the shorter counts.
  EXPECT_EQ(amplitude.Update(0).GetValueVector(0), (Values{5.0, 2.0, 1.0}));
  EXPECT_EQ(phase.Update(0).GetValueVector(0), (Values{53.13010235415598, -90.0, 180.0}));

  EXPECT_EQ(amplitude.GetUnit(), re.set.GetUnit());
  EXPECT_EQ(phase.GetUnit()->GetDenominatorUnit().id, 31u);
  EXPECT_EQ(amplitude.GetAbscissa(), re.set.GetAbscissa());
  EXPECT_NE(m7100::AsCharacteristicsAmpl(amplitude.GetCharacteristics(0).get()), nullptr);
  EXPECT_EQ(m7100::AsCharacteristicsAmpl(phase.GetCharacteristics(0).get()), nullptr);
  EXPECT_EQ(amplitude.GetCharacteristics(0)->GetMaxAbs(), 5.0);
  EXPECT_EQ(phase.GetCharacteristics(0)->GetMaxAbs(), 180.0);

  // Computed once: a value changed by hand survives another Update ...
  amplitude.GetOwnValueVector(0)[0] = 99.0;
  EXPECT_EQ(amplitude.Update(0).GetValueVector(0)[0], 99.0);
  // ... until the input changes.
  Fill(im.set, 0, {8.0, -2.0, 0.0});
  EXPECT_EQ(amplitude.Update(0).GetValueVector(0)[0], std::sqrt(73.0));
  EXPECT_EQ(amplitude.GetCharacteristics(0)->GetMaxAbs(), std::sqrt(73.0));
}

TEST(TransformRealImag, PolarToComplex) {
  Curve amplitude(Ampl(m7100::kUnitMmPerS), {2.0, 1.0, 3.0});
  Curve phase(m7100::DegreeSignalUnit(), {90.0, 180.0}, std::make_shared<m7100::SignalCharacteristicsCommon>());
  m7100::TransformRealImag transform(amplitude.set, phase.set);
  SignalSet& re = transform.GetFirstOutput();
  SignalSet& im = transform.GetSecondOutput();
  EXPECT_EQ(re.GetNameSource().GetName(), L"Re");
  EXPECT_EQ(im.GetNameSource().GetName(), L"Im");
  ExpectNear(re.Update(0).GetValueVector(0), {0.0, -1.0}, 1e-15, "Re");
  ExpectNear(im.Update(0).GetValueVector(0), {2.0, 0.0}, 1e-15, "Im");
  EXPECT_EQ(im.GetValueVector(0)[0], 2.0);

  // Polar and back gives the parts again.
  Curve real(Frf(m7100::kUnitMmPerS, m7100::kUnitNewton), {3.0, -1.0, 0.25});
  Curve imaginary(Frf(m7100::kUnitMmPerS, m7100::kUnitNewton), {4.0, 0.5, -7.0});
  m7100::TransformAmplPhase polar(real.set, imaginary.set);
  m7100::TransformRealImag back(polar.GetFirstOutput(), polar.GetSecondOutput());
  ExpectNear(back.GetFirstOutput().Update(0).GetValueVector(0), {3.0, -1.0, 0.25}, 1e-14, "round trip Re");
  ExpectNear(back.GetSecondOutput().Update(0).GetValueVector(0), {4.0, 0.5, -7.0}, 1e-14, "round trip Im");
}

TEST(TransformAmplViewUnit, LinksForEqualUnitsAndConvertsOthers) {
  Curve input(Ampl(m7100::kUnitMmPerS), {0.5, 2.0});
  m7100::TransformAmplViewUnit view(input.set);
  SignalSet& output = view.GetOutput();

  // mm/s to mm/s (another but equal descriptor): linked, nothing copied.
  view.SetOutputUnit(Ampl(m7100::kUnitMmPerS));
  EXPECT_EQ(output.Update(0).GetValues(0), input.set.GetValues(0));
  EXPECT_TRUE(view.IsIdentity());

  // Into a unit of another quantity there is no conversion: the input shows unchanged.
  view.SetOutputUnit(Ampl(m7100::kUnitNewton));
  EXPECT_EQ(output.Update(0).GetValues(0), input.set.GetValues(0));

  // m/s to mm/s: factor 1000.
  input.set.SetUnit(Ampl(m7100::kUnitMPerS));
  view.SetOutputUnit(Ampl(m7100::kUnitMmPerS));
  EXPECT_EQ(output.Update(0).GetValueVector(0), (Values{500.0, 2000.0}));
  EXPECT_NE(output.GetValues(0), input.set.GetValues(0));
  EXPECT_NE(m7100::AsCharacteristicsAmpl(output.GetCharacteristics(0).get()), nullptr);
  EXPECT_EQ(output.GetCharacteristics(0)->GetMaxAbs(), 2000.0);
  Fill(input.set, 0, {0.001});
  EXPECT_EQ(output.Update(0).GetValueVector(0), Values{1.0});

  // Back to the input's unit: linked again.
  view.SetOutputUnit(Ampl(m7100::kUnitMPerS));
  EXPECT_EQ(output.Update(0).GetValues(0), input.set.GetValues(0));

  // An offset: degrees Celsius to kelvin.
  Curve temperature(std::make_shared<SignalUnitCommon>(m7100::kUnitCelsius), {0.0, 100.0});
  m7100::TransformAmplViewUnit kelvin(temperature.set);
  kelvin.SetOutputUnit(std::make_shared<SignalUnitCommon>(m7100::kUnitKelvin));
  ExpectNear(kelvin.GetOutput().Update(0).GetValueVector(0), {273.15, 373.15}, 1e-12, "kelvin");
}

// The stored response has the force on one side, the view on the other: it is shown as
// its reciprocal, and its phase negated.
TEST(TransformFrfViewUnit, SwappedResponseIsShownAsReciprocal) {
  Curve amplitude(Frf(m7100::kUnitNewton, m7100::kUnitMPerS2), {0.5, 1e-20, 4.0});
  Curve phase(m7100::DegreeSignalUnit(), {30.0, -170.0, 180.0}, std::make_shared<m7100::SignalCharacteristicsCommon>());
  m7100::TransformFrfViewUnit view(amplitude.set);
  m7100::TransformPhaseViewUnit phaseView(phase.set, view);

  // Same units: both link to their inputs.
  EXPECT_EQ(view.GetOutput().Update(0).GetValues(0), amplitude.set.GetValues(0));
  EXPECT_EQ(phaseView.GetOutput().Update(0).GetValues(0), phase.set.GetValues(0));

  view.SetOutputUnit(Frf(m7100::kUnitMPerS2, m7100::kUnitNewton));
  EXPECT_EQ(view.GetOutput().Update(0).GetValueVector(0), (Values{2.0, 0.0, 0.25}));
  EXPECT_TRUE(view.IsSwapped());
  EXPECT_EQ(view.GetIntegrationOrder(), 0);
  // The phase view hangs below the amplitude view's output: it follows without being told.
  EXPECT_EQ(phaseView.GetOutput().Update(0).GetValueVector(0), (Values{-30.0, 170.0, 180.0}));
}

TEST(TransformFrfViewUnit, IntegrationOrderScalesAndShiftsThePhase) {
  Curve amplitude(Frf(m7100::kUnitNewton, m7100::kUnitMPerS2), {3.0, kTwoPi, 2 * kTwoPi});
  Curve phase(m7100::DegreeSignalUnit(), {-100.0, 0.0, 100.0}, std::make_shared<m7100::SignalCharacteristicsCommon>());
  m7100::TransformFrfViewUnit view(amplitude.set);
  m7100::TransformPhaseViewUnit phaseView(phase.set, view);

  // Acceleration to velocity on the reference side: order 1 over the abscissa (0, 1 Hz).
  view.SetOutputUnit(Frf(m7100::kUnitNewton, m7100::kUnitMPerS));
  ExpectNear(view.GetOutput().Update(0).GetValueVector(0), {3.0, 1.0, 1.0}, 1e-15, "order 1");
  EXPECT_EQ(view.GetIntegrationOrder(), 1);
  EXPECT_FALSE(view.IsSwapped());
  // Convention false: -90 degrees, and -190 wraps to 170.
  EXPECT_EQ(phaseView.GetOutput().Update(0).GetValueVector(0), (Values{170.0, -90.0, 10.0}));
  phaseView.SetPhaseConvention(true);
  EXPECT_EQ(phaseView.GetOutput().Update(0).GetValueVector(0), (Values{-10.0, 90.0, -170.0}));
  phaseView.SetRange360(true);
  EXPECT_EQ(phaseView.GetOutput().Update(0).GetValueVector(0), (Values{350.0, 90.0, 190.0}));

  // The numerator in kN: the factor is that of the reference side over that of the numerator.
  view.SetOutputUnit(Frf(m7100::Unit(21, 3), m7100::kUnitMPerS));
  ExpectNear(view.GetOutput().Update(0).GetValueVector(0), {3000.0, 1000.0, 1000.0}, 1e-12, "kN");
}

TEST(TransformAmplDisplayUnit, DetectorAndDecibels) {
  Curve input(Ampl(m7100::kUnitMmPerS), {1e-6, 0.0, 1e-3});
  Fill(input.set, 2, {0.0, 1e-4});
  m7100::TransformAmplDisplayUnit display(input.set);
  SignalSet& output = display.GetOutput();

  // Decibels against 1e-6 mm/s, RMS detector: factor 1e6.
  display.SetOutputUnit(Ampl(m7100::kUnitMmPerS, 3, 2, 1e-6));
  const Values& levels = output.Update(0).GetValueVector(0);
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_NEAR(levels[0], 0.0, 1e-9);
  EXPECT_TRUE(m7100::IsUndefined(levels[1]));
  EXPECT_NEAR(levels[2], 60.0, 1e-9);
  EXPECT_NEAR(display.Apply(1e-6), 0.0, 1e-9);
  EXPECT_TRUE(m7100::IsUndefined(display.Apply(0.0)));
  EXPECT_TRUE(m7100::IsUndefined(display.Apply(m7100::UndefinedValue())));

  // The figures come from the input's, converted: never the no-value marker of a level
  // the output could not show, on channel 0 and on every other channel alike.
  EXPECT_NEAR(output.GetCharacteristics(0)->GetMaxAbs(), 60.0, 1e-9);
  EXPECT_NEAR(output.GetCharacteristics(0)->GetPeak(), 60.0, 1e-9);
  output.Update(2);
  EXPECT_NEAR(output.GetCharacteristics(2)->GetMaxAbs(), 40.0, 1e-9);
  Fill(input.set, 2, {1e-2});
  output.Update(2);
  EXPECT_NEAR(output.GetCharacteristics(2)->GetMaxAbs(), 80.0, 1e-9);

  // Peak and peak-to-peak detectors of the stored RMS values.
  display.SetOutputUnit(Ampl(m7100::kUnitMmPerS, 1));
  ExpectNear(output.Update(0).GetValueVector(0), {kSqrt2 * 1e-6, 0.0, kSqrt2 * 1e-3}, 1e-18, "peak");
  display.SetOutputUnit(Ampl(m7100::kUnitMmPerS, 2));
  ExpectNear(output.Update(0).GetValueVector(0), {2 * kSqrt2 * 1e-6, 0.0, 2 * kSqrt2 * 1e-3}, 1e-18, "p-p");
  EXPECT_NEAR(output.GetCharacteristics(0)->GetMaxAbs(), 2 * kSqrt2 * 1e-3, 1e-18);

  // RMS without decibels is the identity, whatever the scale says: linked.
  display.SetOutputUnit(Ampl(m7100::kUnitMmPerS, 3, 0, 5.0));
  EXPECT_EQ(output.Update(0).GetValues(0), input.set.GetValues(0));
}

TEST(TransformSwapSignals, SelectorDecidesTheOrder) {
  Curve first(Ampl(m7100::kUnitNewton), {1.0});
  Curve second(Ampl(m7100::kUnitMPerS2), {2.0});
  Curve response(Frf(m7100::kUnitNewton, m7100::kUnitMPerS2), {0.5});
  m7100::TransformFrfViewUnit selector(response.set);
  m7100::TransformSwapSignals swap(first.set, second.set, selector);
  SignalSet& out1 = swap.GetFirstOutput();
  SignalSet& out2 = swap.GetSecondOutput();

  EXPECT_EQ(out1.Update(0).GetValues(0), first.set.GetValues(0));
  EXPECT_EQ(out2.Update(0).GetValues(0), second.set.GetValues(0));

  selector.SetOutputUnit(Frf(m7100::kUnitMPerS2, m7100::kUnitNewton));
  EXPECT_EQ(out1.Update(0).GetValues(0), second.set.GetValues(0));
  EXPECT_EQ(out2.Update(0).GetValues(0), first.set.GetValues(0));
  EXPECT_EQ(out1.GetUnit(), second.set.GetUnit());
  EXPECT_EQ(&out1.GetNameSource(), &second.set);

  selector.SetOutputUnit(Frf(m7100::kUnitNewton, m7100::kUnitMPerS2));
  EXPECT_EQ(out1.Update(0).GetValues(0), first.set.GetValues(0));
}

TEST(TransformPhaseViewUnit, RangeAndMissingValues) {
  Curve amplitude(Ampl(m7100::kUnitMmPerS), {1.0, 1.0, 1.0, 1.0});
  Curve phase(m7100::DegreeSignalUnit(), {-100.0, 180.0, m7100::UndefinedValue(), -180.0},
              std::make_shared<m7100::SignalCharacteristicsCommon>());
  m7100::TransformAmplViewUnit view(amplitude.set);
  m7100::TransformPhaseViewUnit phaseView(phase.set, view);
  SignalSet& output = phaseView.GetOutput();

  EXPECT_EQ(output.Update(0).GetValues(0), phase.set.GetValues(0));
  phaseView.SetRange360(true);
  const Values& shown = output.Update(0).GetValueVector(0);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], 260.0);
  EXPECT_EQ(shown[1], 180.0);
  EXPECT_TRUE(m7100::IsUndefined(shown[2]));
  EXPECT_EQ(shown[3], 180.0);
  EXPECT_EQ(m7100::AsCharacteristicsAmpl(output.GetCharacteristics(0).get()), nullptr);  // the input's kind
  phaseView.SetRange360(false);
  EXPECT_EQ(output.Update(0).GetValues(0), phase.set.GetValues(0));
}

// The chain of a response buffer: real and imaginary parts, amplitude and phase, a view
// in other units with its phase view, and a decibel display.
TEST(TransformChain, RecomputesBelowBothOutputsAndCopiesNothingWhenIdentity) {
  Curve re(Frf(m7100::kUnitNewton, m7100::kUnitMPerS2), {3.0, 0.0});
  Curve im(Frf(m7100::kUnitNewton, m7100::kUnitMPerS2), {4.0, 1.0});
  im.set.SetUnitLink(&re.set);
  m7100::TransformAmplPhase polar(re.set, im.set);
  m7100::TransformFrfViewUnit view(polar.GetFirstOutput());
  m7100::TransformPhaseViewUnit phaseView(polar.GetSecondOutput(), view);
  m7100::TransformAmplDisplayUnit display(view.GetOutput());

  // Identity all the way: the display shows the amplitude output's own array.
  EXPECT_EQ(display.GetOutput().Update(0).GetValues(0), polar.GetFirstOutput().Update(0).GetValues(0));
  EXPECT_EQ(phaseView.GetOutput().Update(0).GetValues(0), polar.GetSecondOutput().GetValues(0));

  view.SetOutputUnit(Frf(m7100::kUnitMPerS2, m7100::kUnitNewton));  // swapped
  display.SetOutputUnit(Frf(m7100::kUnitMPerS2, m7100::kUnitNewton, 2));  // decibels against 1
  ExpectNear(display.GetOutput().Update(0).GetValueVector(0), {20 * std::log10(0.2), 0.0}, 1e-12, "dB");
  ExpectNear(phaseView.GetOutput().Update(0).GetValueVector(0), {-53.13010235415598, -90.0}, 1e-12, "phase");

  // New parts reach every reader, the phase view below the second output included.
  Fill(re.set, 0, {-3.0, 1.0});
  ExpectNear(display.GetOutput().Update(0).GetValueVector(0), {20 * std::log10(0.2), 20 * std::log10(1 / std::sqrt(2.0))},
             1e-12, "dB after");
  ExpectNear(phaseView.GetOutput().Update(0).GetValueVector(0), {-126.86989764584402, -45.0}, 1e-12, "phase after");
}
