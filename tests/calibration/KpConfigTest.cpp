// The calibration configuration record: its defaults, deep copies and the stamp that decides
// whether a copy is taken over.

#include <gtest/gtest.h>

#include "calibration/KpConfig.h"

namespace {

// Pins the values a new configuration record starts with and the rule by which one record is taken
// over into another. The stamp drives the takeover: CopyIfNewer compares the stamps, copies the
// whole record including the stamp when they differ, and tells by its result whether it did. After
// a copy the two records share no text, so either can be edited alone.
TEST(KpConfig, DefaultsOfEveryPart) {
  const KpConfig config;
  EXPECT_EQ(config.stamp, 0u);
  EXPECT_EQ(config.device.sensor.file, CString());
  EXPECT_DOUBLE_EQ(config.device.sensor.sensitivity, 1.0);
  EXPECT_EQ(config.device.sensor.unit, CString(L"mV"));
  EXPECT_EQ(config.device.input.fsc, 32768);
  EXPECT_EQ(config.device.input.channel, 0);
  EXPECT_FALSE(config.device.input.icp);
  EXPECT_FALSE(config.device.input.turnOffHipass);
  EXPECT_FALSE(config.device.filters.useDcCanceler);
  EXPECT_FALSE(config.device.filters.useFir);
  EXPECT_DOUBLE_EQ(config.device.filters.hp, 0.0);
  EXPECT_DOUBLE_EQ(config.device.filters.lp, 0.0);
  EXPECT_FALSE(config.device.filters.useEnvelope);
  EXPECT_EQ(config.device.proc.settlingLen, 65536);
  EXPECT_EQ(config.device.proc.measLen, 32768u);
  EXPECT_EQ(config.device.proc.measCnt, 5u);
  EXPECT_EQ(config.device.proc.useSettlingHann, 0);
  EXPECT_EQ(config.device.proc.viewPeriods, 4u);
  EXPECT_EQ(config.output.view, 0);
  EXPECT_FALSE(config.output.exportCsv);
  EXPECT_EQ(config.output.csvPath, CString());
  EXPECT_DOUBLE_EQ(config.meas.value, 0.0);
  EXPECT_EQ(config.meas.unit, CString(L"mV"));
  EXPECT_DOUBLE_EQ(config.meas.tolerance, 10.0);
  EXPECT_DOUBLE_EQ(config.meas.maxDvt, 0.1);
  EXPECT_EQ(KpConfig(77).stamp, 77u);
}

TEST(KpConfig, CopiesAreDeepAndTakenOnlyForAnotherStamp) {
  KpConfig source(5);
  source.output.csvPath = L"/data/cal.csv";
  source.device.sensor.unit = L"g";
  source.device.input.channel = 3;
  // Has the source's stamp but other contents, which shows that the stamp alone decides: an edit
  // made without a new stamp is not passed on.
  KpConfig copy(5);
  EXPECT_FALSE(KpConfig::CopyIfNewer(source, copy));  // same stamp: nothing copied
  EXPECT_EQ(copy.output.csvPath, CString());
  EXPECT_EQ(copy.device.input.channel, 0);

  source.stamp = 6;
  EXPECT_TRUE(KpConfig::CopyIfNewer(source, copy));
  EXPECT_EQ(copy.stamp, 6u);
  EXPECT_EQ(copy.device.input.channel, 3);
  EXPECT_EQ(copy.output.csvPath, CString(L"/data/cal.csv"));
  // Both ways of changing a text are tried, assignment and appending in place; the source's unit
  // becomes "gx" while the copy keeps "g".
  source.output.csvPath = L"/other.csv";
  source.device.sensor.unit += L"x";
  EXPECT_EQ(copy.output.csvPath, CString(L"/data/cal.csv"));  // its own texts
  EXPECT_EQ(copy.device.sensor.unit, CString(L"g"));
}

}  // namespace
