// Sensitivities: the unit relations, the nominal sensitivity, the table of a
// sensitivities file with its nearest keys, and every error text.

#include "calibration/KpSensitivities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/TempDir.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::TempDir;
using pm::test::WriteFileBytes;

// Checks how a sensor's unit and sensitivity become the factor and integration order that turn its
// signal into the measured unit. The ratio of the units is found first and then divided by a
// sensitivity, taken from the sensor itself or, when it names a file, from the table in that file
// at the keys nearest to the asked frequency and amplitude. Problems are reported through an error
// text, while the factor stays finite. The file tests write their tables into a temporary folder
// owned by the fixture.
struct Outcome {
  double factor;
  int order;
  const wchar_t* error;
  double sensitivity;
};

class KpSensitivitiesTest : public ::testing::Test {
 protected:
  static KpSensor Sensor(const wchar_t* unit, double sensitivity) {
    KpSensor s;
    s.unit = unit;
    s.sensitivity = sensitivity;
    return s;
  }
  // A sensor whose sensitivities file (written now) holds the bytes.
  KpSensor WithFile(const wchar_t* unit, double sensitivity, const std::string& bytes, const char* name) {
    KpSensor s = Sensor(unit, sensitivity);
    // Written under the same path that the sensor is given below; the temporary folder is a member
    // of the fixture, so the file is there for the whole test.
    WriteFileBytes(dir_.File(name), bytes);
    s.file = CString(pm::Utf8ToWide(dir_.File(name)));
    return s;
  }
  TempDir dir_;
};

TEST_F(KpSensitivitiesTest, UnitRelationsAndNominalSensitivities) {
  struct Case {
    const wchar_t* sensorUnit;
    const wchar_t* measuredUnit;
    double sensitivity;
    Outcome expected;
  };
  // The factor is the unit ratio / sensitivity: g to mm/s is 9.81 / 0.001 = 9810 with one
  // integration, and mV to V at 10 is 0.001 / 10 = 0.0001. Units are matched exactly, so "MV" and
  // a superscript two are unknown. Without a relation the factor is 1 and the order 0; with a bad
  // sensitivity the ratio is kept undivided.
  const Case cases[] = {
      {L"mV", L"mV", 4.0, {0.25, 0, L"", 4.0}},
      {L"g", L"mm/s", 1.0, {9810.0, 1, L"", 1.0}},
      {L"g", L"\u00b5m", 2.0, {9.81 / 0.000001 / 2.0, 2, L"", 2.0}},
      {L"mV", L"V", 10.0, {0.0001, 0, L"", 10.0}},
      {L"mm/s", L"g", 1.0, {0.001 / 9.81, -1, L"", 1.0}},
      {L"V", L"m/s2", 1.0, {1.0, 0, L"Error unit relation", 0.0}},
      {L"m/s\u00b2", L"m/s2", 1.0, {1.0, 0, L"Error unit relation", 0.0}},
      {L"MV", L"mV", 1.0, {1.0, 0, L"Error unit relation", 0.0}},
      // A sensitivity of 0, or one that is no number, would make every value infinite.
      {L"mV", L"mV", 0.0, {1.0, 0, L"Error sensitivity 0", 0.0}},
      {L"g", L"mm/s", std::nan(""), {9810.0, 1, L"Error sensitivity nan", NAN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
    const KpSensitivities s(Sensor(c.sensorUnit, c.sensitivity), CString(c.measuredUnit), 0.0, 0.0);
    // The tolerance is relative because the factors run from about 0.0001 to several million.
    EXPECT_NEAR(s.factor, c.expected.factor, 1e-9 * std::fabs(c.expected.factor));
    EXPECT_TRUE(std::isfinite(s.factor));
    EXPECT_EQ(s.order, c.expected.order);
    EXPECT_EQ(s.errorText, CString(c.expected.error));
    EXPECT_FALSE(s.fromTable);
  }
  // The start values 0 and 9 are both wrong answers, so the checks below pass only if the call has
  // set both outputs.
  double ratio = 0;
  int order = 9;
  EXPECT_TRUE(GetUnitRelation(CString(L"um"), CString(L"mil"), ratio, order));
  EXPECT_NEAR(ratio, 0.000001 / 0.0000254, 1e-12);
  EXPECT_EQ(order, 0);
}

TEST_F(KpSensitivitiesTest, TheFileTableIsLookedUpAtTheNearestKeys) {
  const std::string file = "10;0.5;1.02;\n100;0.5;1.00;\n";
  KpSensitivities s(WithFile(L"mV", 3.0, file, "sens.txt"), CString(L"mV"), 0.0, 0.0);
  EXPECT_EQ(s.errorText, CString());
  EXPECT_TRUE(s.fromTable);
  // The frequency asked for was 0 and is raised to 0.1, for which 10 is the nearest key. The
  // sensitivity 1.02 then comes from the table and the sensor's own 3.0 plays no part.
  EXPECT_DOUBLE_EQ(s.frequency, 0.1);
  EXPECT_DOUBLE_EQ(s.tableFrequency, 10.0);
  EXPECT_DOUBLE_EQ(s.tableAmplitude, 0.5);
  EXPECT_DOUBLE_EQ(s.sensitivity, 1.02);
  EXPECT_DOUBLE_EQ(s.factor, 1.0 / 1.02);

  // Text between a number and its ";" is skipped; CR LF lines; a later entry replaces.
  const std::string second = "40 Hz;1 mV;2.0;\r\n60;1;3.0;\r\n40;1;2.5;x\r\n";
  // The same object is used again, so the entries of the first file must be gone: the two entries
  // counted below are those at 40 and 60. The frequency 50 is 10 away from both.
  s.CheckUnits(WithFile(L"mV", 1.0, second, "other.txt"), CString(L"mV"), 50.0, 1.0);
  EXPECT_EQ(s.errorText, CString());
  EXPECT_DOUBLE_EQ(s.tableFrequency, 40.0) << "of two equally near keys the smaller";
  EXPECT_DOUBLE_EQ(s.sensitivity, 2.5);
  EXPECT_EQ(s.table.size(), 2u);

  const std::map<double, int> keys = {{40, 0}, {60, 0}};
  EXPECT_EQ(NearestKey(keys, 50.0), 40.0);
  // From 50.1 the distances are 10.1 to key 40 and 9.9 to key 60. An empty map gives 0, so callers
  // cannot tell that from a real key of 0 by the value alone.
  EXPECT_EQ(NearestKey(keys, 50.1), 60.0);
  EXPECT_EQ(NearestKey(std::map<double, int>(), 5.0), 0.0);
}

TEST_F(KpSensitivitiesTest, BadFilesGiveTheirErrorsAndNeverADivisionByAMissingSensitivity) {
  struct Case {
    const char* name;
    std::string bytes;
    const wchar_t* error;
  };
  std::string many;
  // Each line is valid by itself, so only the number of lines can stop the reader: it accepts
  // 100000 and reports the next one.
  for (int i = 0; i < 1000000; ++i) many += std::to_string(i) + ";1;1;\n";
  // The line in the error text counts from 1, and an empty line counts as a bad one. A character
  // must follow the third number, even at the end of the file. The binary row passes its length of
  // 5 explicitly, since the text would otherwise end at its leading zero byte.
  const Case cases[] = {
      {"no character after the third number", "100;0.5;1.00", L"Error format sensitivities (line 1)"},
      {"second line bad", "1;1;1;\nabc;1;1;\n", L"Error format sensitivities (line 2)"},
      {"empty line", "1;1;1;\n\n2;1;1;\n", L"Error format sensitivities (line 2)"},
      {"empty file", "", L"Error no sensitivities"},
      {"binary", std::string("\x00\x01\x02;\xFF", 5), L"Error format sensitivities (line 1)"},
      {"out of range", "1e999;1;1;\n", L"Error format sensitivities (line 1)"},
      {"a line of 1 MB", std::string(1 << 20, '1') + ";1;1;\n", L"Error format sensitivities (line 1)"},
      {"a million lines", many, L"Error format sensitivities (line 100001)"},
      {"sensitivity 0", "1;1;0;\n", L"Error sensitivity 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir_.File("bad.txt"), c.bytes);
    KpSensor sensor;
    sensor.unit = L"g";
    // The sensor keeps its default sensitivity, but a bad file does not fall back to it quietly:
    // the error is reported and the factor stays at 9.81 / 0.001.
    sensor.file = CString(pm::Utf8ToWide(dir_.File("bad.txt")));
    const KpSensitivities s(sensor, CString(L"mm/s"), 0.0, 0.0);
    EXPECT_EQ(s.errorText, CString(c.error));
    EXPECT_DOUBLE_EQ(s.factor, 9810.0) << "the unit ratio stays";
  }
  KpSensor missing;
  missing.file = CString(pm::Utf8ToWide(dir_.File("missing.txt")));
  const KpSensitivities s(missing, CString(L"mV"), 0.0, 0.0);
  // The first 25 characters, line break included, are fixed. What follows depends on the system,
  // so only its presence is checked.
  EXPECT_EQ(s.errorText.Left(25), CString(L"Error open sensitivities\n"));
  EXPECT_GT(s.errorText.GetLength(), 25) << "with the system's text";
}

}  // namespace
