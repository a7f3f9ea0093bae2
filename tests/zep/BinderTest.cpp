/*
 * Binders hold one measurement's arrays, header and channels while it is being stored or loaded,
 * and these tests pin down that in-memory side. Each binder is built from a project item whose
 * measurement type decides its shape. Most cases fill the arrays through the mutable getters, call
 * one operation and read back through the const getters. The last test sends a binder through a
 * project on disk and compares it with a second binder.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/TempDir.h"
#include "files/MeasPlaceSetup.h"
#include "zep/Binder.h"
#include "zep/Project.h"
#include "zep/ZepFixture.h"

using pm::test::TempDir;

namespace {

// The item is copied by value, so the caller can use it after the local project is gone.
ProjectItem ItemOfType(MeasType type) {
  zep::Project project;
  ProjectItem item = project.GetMeasItem();
  item.node.measurement = zeptest::SetupOfType(project, type);
  return item;
}

}  // namespace

// The turned phase stays above -180 and at most 180 degrees: 30 becomes -150, 0 becomes 180 rather
// than -180, and both 180 and -180 become 0.
TEST(ZepBinder, NegatingTurnsThePhaseOfEveryKindByHalfATurn) {
  struct Case {
    double phase;
    double turned;
  } cases[] = {{30.0, -150.0}, {-30.0, 150.0}, {0.0, 180.0}, {180.0, 0.0}, {-180.0, 0.0}};
  for (const Case& c : cases) {
    zep::BinderAps aps(ItemOfType(kMeasAps));
    aps.GetArray(0)[0] = 2.0;
    aps.GetArray(1)[0] = c.phase;
    aps.NegateArrays();
    EXPECT_EQ(aps.GetArrayConst(1)[0], c.turned) << c.phase;
    EXPECT_EQ(aps.GetArrayConst(0)[0], 2.0) << c.phase;

    zep::BinderOrda orda(ItemOfType(kMeasOrda));
    ASSERT_EQ(orda.GetArrayLength(), 11u);
    // All 11 orders get the phase, so turning only the first one would show.
    for (int i = 0; i < 11; ++i) orda.GetArray(1)[i] = c.phase;
    orda.NegateArrays();
    for (int i = 0; i < 11; ++i) EXPECT_EQ(orda.GetArrayConst(1)[i], c.turned) << c.phase << " order " << i;
  }
}

TEST(ZepBinder, NegatingAFrequencyResponseFlipsRealAndImaginaryPartsOnly) {
  zep::BinderFresp fresp(ItemOfType(kMeasFrf));
  const std::uint32_t n = fresp.GetArrayLength();
  // More than two lines make the indices 0, 1 and n - 1 checked below three different places.
  ASSERT_GT(n, 2u);
  for (std::uint32_t i = 0; i < n; ++i) {
    fresp.GetArray(0)[i] = 1.0 + i;
    fresp.GetArray(1)[i] = -2.0 * i;
    fresp.GetArray(2)[i] = 0.25;
  }
  fresp.NegateArrays();
  for (std::uint32_t i : {0u, 1u, n - 1}) {
    EXPECT_EQ(fresp.GetArrayConst(0)[i], -(1.0 + i));
    EXPECT_EQ(fresp.GetArrayConst(1)[i], 2.0 * i);
    EXPECT_EQ(fresp.GetArrayConst(2)[i], 0.25);
  }
}

TEST(ZepBinder, ShapesAndChannelsFollowTheKind) {
  zep::BinderFresp fresp(ItemOfType(kMeasFrf));
  zep::BinderAps aps(ItemOfType(kMeasAps));
  EXPECT_EQ(fresp.GetChannelCount(), 2u);
  EXPECT_EQ(fresp.GetArrayCount(), 3u);
  EXPECT_EQ(aps.GetChannelCount(), 1u);
  EXPECT_EQ(aps.GetArrayCount(), 2u);
  EXPECT_EQ(aps.GetArrayLength(), 1u);
  // An index equal to the array count is already out of range and gives null, not the last array.
  EXPECT_EQ(aps.GetArrayConst(2), nullptr);
  EXPECT_EQ(fresp.GetArrayConst(3), nullptr);
  EXPECT_EQ(aps.GetFirstCharacteristic(), nullptr);
  ASSERT_NE(fresp.GetFirstCharacteristic(), nullptr);

  fresp.GetChannel(0).sensitivity = 11.0f;
  fresp.GetChannel(1).sensitivity = 22.0f;
  // A channel index past the end falls back to channel 0; the two different sensitivities show
  // which one answered.
  EXPECT_EQ(fresp.GetChannelConst(5).sensitivity, 11.0f);
  EXPECT_EQ(fresp.GetChannelConst(1).sensitivity, 22.0f);

  // The definition has no unit of its own here, so the common unit can only come from the
  // channels: equal ones give that unit, differing ones kUnitUndefined.
  ASSERT_EQ(fresp.GetMeasDefConst().GetUnitConst(), nullptr);
  fresp.GetChannel(0).unit = m7100::Unit{8, m7100::kNoPrefix};
  fresp.GetChannel(1).unit = m7100::Unit{8, m7100::kNoPrefix};
  EXPECT_TRUE(fresp.GetCommonUnit() == (m7100::Unit{8, m7100::kNoPrefix}));
  fresp.GetChannel(1).unit = m7100::Unit{13, m7100::kNoPrefix};
  EXPECT_TRUE(fresp.GetCommonUnit() == m7100::kUnitUndefined);
}

TEST(ZepBinder, ARecordStoredFromOneBinderLoadsIntoAnotherUnchanged) {
  for (MeasType type : {kMeasFrf, kMeasOrda}) {
    TempDir dir;
    zep::Project project;
    zeptest::MakeProject(project, dir.WFile(L"p"), type);
    std::unique_ptr<zep::Binder> stored;
    if (type == kMeasFrf) {
      stored = std::make_unique<zep::BinderFresp>(project.GetMeasItem());
    } else {
      stored = std::make_unique<zep::BinderOrda>(project.GetMeasItem());
    }
    zeptest::FillHeader(*stored, 3);
    const std::uint32_t n = stored->GetArrayLength();
    // Multiples of 0.125 are exact in binary, so the loaded values can be compared with ASSERT_EQ
    // instead of a tolerance.
    for (std::uint32_t j = 0; j < stored->GetArrayCount(); ++j)
      for (std::uint32_t i = 0; i < n; ++i) stored->GetArray(j)[i] = 0.5 * j + 0.125 * i + 1.0;
    double* input = stored->GetDerivedValue();
    // Input amplitudes are filled only for a kind that has them; the pointer may be null.
    if (input != nullptr)
      for (std::uint32_t i = 0; i < n; ++i) input[i] = 2.0;
    stored->GetChannel(0).sensitivity = 98.5f;
    project.AddRecord(4, *stored, stored->GetFirstCharacteristic(), MeasPlaceSetup());

    std::unique_ptr<zep::Binder> loaded;
    if (type == kMeasFrf) {
      loaded = std::make_unique<zep::BinderFresp>(project.GetMeasItem());
    } else {
      loaded = std::make_unique<zep::BinderOrda>(project.GetMeasItem());
    }
    project.LoadRecord(4, *loaded);
    for (std::uint32_t j = 0; j < stored->GetArrayCount(); ++j)
      for (std::uint32_t i = 0; i < n; ++i)
        ASSERT_EQ(loaded->GetArrayConst(j)[i], stored->GetArrayConst(j)[i]) << type << " " << j << " " << i;
    EXPECT_EQ(loaded->GetChannelConst(0).sensitivity, 98.5f) << type;
    EXPECT_EQ(loaded->GetHeaderConst().averages, 3u) << type;
  }
}
