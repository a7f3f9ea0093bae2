/*
 * Checks the factory functions for signal units and abscissas: the defaults they fill in, the
 * arguments they pass on, and that a unit given plainly or inside another descriptor leads to an
 * equal result. Each test builds its own descriptors, so no state is shared and the order of the
 * tests does not matter.
 */
#include <gtest/gtest.h>

#include "datamodel/signals/SignalDescriptors.h"

namespace m7100 {
namespace {

TEST(SignalDescriptors, AmplitudeUnitFromUnitAloneHasTheDefaults) {
  const auto unit = MakeSignalUnitAmpl(kUnitMmPerS);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetDenominatorUnit(), kUnitMmPerS);
  // Left out, the detector is 3 and not 0, so a caller who wants another one has to name it.
  EXPECT_EQ(unit->GetDetector(), 3);
  EXPECT_EQ(unit->GetMode(), 0);
  EXPECT_EQ(unit->GetScale(), 1.0);
  EXPECT_EQ(unit->GetOption(), 0);
}

TEST(SignalDescriptors, AmplitudeUnitTakesDetectorModeAndScale) {
  const auto direct = MakeSignalUnitAmpl(kUnitGAcc, 1, 2, 1e-6);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(direct->GetDetector(), 1);
  EXPECT_EQ(direct->GetMode(), 2);
  EXPECT_EQ(direct->GetScale(), 1e-6);
  EXPECT_EQ(direct->GetOption(), 0);
  const SignalUnitCommon holder(kUnitGAcc);
  const auto viaHolder = MakeSignalUnitAmpl(holder, 1, 2, 1e-6);
  ASSERT_NE(viaHolder, nullptr);
  EXPECT_TRUE(viaHolder->Equals(*direct));
}

TEST(SignalDescriptors, CommonUnitCopiesTheUnit) {
  Unit unit = kUnitUserDefined;
  unit.SetUserName(L"rev");
  const auto common = MakeSignalUnitCommon(unit);
  // Renaming the source afterwards shows that the descriptor keeps its own copy of the unit.
  unit.SetUserName(L"other");
  ASSERT_NE(common, nullptr);
  EXPECT_EQ(common->GetDenominatorUnit().UserName(), "rev");
  const auto fromHolder = MakeSignalUnitCommon(*common);
  ASSERT_NE(fromHolder, nullptr);
  EXPECT_TRUE(fromHolder->Equals(*common));
  EXPECT_NE(fromHolder.get(), common.get());
}

TEST(SignalDescriptors, AbscissaHoldsItsFields) {
  const auto abscissa = MakeSignalAbscissa(-2.0, 0.25, L"f", kUnitHz);
  ASSERT_NE(abscissa, nullptr);
  EXPECT_EQ(abscissa->start, -2.0);
  EXPECT_EQ(abscissa->step, 0.25);
  EXPECT_EQ(abscissa->label, L"f");
  EXPECT_EQ(abscissa->unit, kUnitHz);
}

}  // namespace
}  // namespace m7100
