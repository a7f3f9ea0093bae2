/*
 * Checks the texts shown for the calibration date and its expiry. Asking for either text runs the
 * calibration check if none has run yet, and later calls reuse the stored result until the check
 * is run again. The date order is applied when a text is built, so it can change without a new
 * check. The options are global, and the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include "core/CalibFixture.h"
#include "settings/InstrumentGlobals.h"
#include "texts/CalibrationTexts.h"

namespace {

// The about box's date texts; the date order is a global option.
class CalibDateTextTest : public CalibCheckerTest {
 protected:
  void TearDown() override {
    GetInstrumentGlobals() = savedOptions_;
    CalibCheckerTest::TearDown();
  }
  const InstrumentGlobals savedOptions_ = GetInstrumentGlobals();
};

TEST_F(CalibDateTextTest, DatesInTheConfiguredOrderRunTheCheckOnce) {
  // The clock stands between the two dates written below, so the calibration is still valid.
  clock_.SetUtcFileTime(Utc(2025, 1, 15, 11, 0, 0));
  WriteInfo("2024-3-15\n2026-3-5\n");
  // Order 0 is day.month.year, 1 is year/month/day and 2 is month/day/year.
  GetInstrumentGlobals().dateFormat = 0;
  EXPECT_EQ(CalibChecker::GetState(), CalibChecker::kNotChecked);
  EXPECT_EQ(GetCalibrationDateText(), L"15.03.2024");
  EXPECT_EQ(CalibChecker::GetState(), CalibChecker::kCompared);
  EXPECT_EQ(GetCalibrationExpiryText(), L"05.03.2026");
  GetInstrumentGlobals().dateFormat = 1;
  EXPECT_EQ(GetCalibrationDateText(), L"2024/03/15");
  EXPECT_EQ(GetCalibrationExpiryText(), L"2026/03/05");
  GetInstrumentGlobals().dateFormat = 2;
  EXPECT_EQ(GetCalibrationExpiryText(), L"03/05/2026");
  // The stored result serves until the next check.
  WriteInfo("2020-1-1\n2021-1-1\n");
  EXPECT_EQ(GetCalibrationDateText(), L"03/15/2024");
  // The new expiry, 1 January 2021, lies before the test clock's January 2025.
  EXPECT_EQ(CalibChecker::Check(), L"Calibration is out of date");
  EXPECT_EQ(GetCalibrationDateText(), L"01/01/2020");
}

// A missing file gives empty texts, unlike a file whose dates cannot be read, which gives question
// marks.
TEST_F(CalibDateTextTest, NoInfoFileGivesEmptyTexts) {
  EXPECT_EQ(GetCalibrationExpiryText(), L"");
  EXPECT_EQ(CalibChecker::GetState(), CalibChecker::kNoInfoFile);
  EXPECT_EQ(GetCalibrationDateText(), L"");
}

TEST_F(CalibDateTextTest, ADateNotReadGivesQuestionMarks) {
  GetInstrumentGlobals().dateFormat = 0;
  // With the second line absent the check ends in an error, yet the first date is kept and shown.
  WriteInfo("2024-3-15\n");
  EXPECT_EQ(GetCalibrationDateText(), L"15.03.2024");
  EXPECT_EQ(CalibChecker::GetState(), CalibChecker::kCheckError);
  EXPECT_EQ(GetCalibrationExpiryText(), L"???");

  // A date that is no calendar day is still shown as it was written; a two-digit year
  // is taken as 20xx.
  WriteInfo("24-3-15\n2024-2-30\n");
  EXPECT_EQ(CalibChecker::Check(), L"Error while checkig calibration info:\nUnvalid date");
  EXPECT_EQ(GetCalibrationDateText(), L"15.03.2024");
  EXPECT_EQ(GetCalibrationExpiryText(), L"30.02.2024");

  WriteInfo("");
  // Without this call the texts would still come from the previous result.
  CalibChecker::Check();
  EXPECT_EQ(GetCalibrationDateText(), L"???");
  EXPECT_EQ(GetCalibrationExpiryText(), L"???");
}

}  // namespace
