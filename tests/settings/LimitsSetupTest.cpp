// The editor of an item's limits entry: rows per type, adding, editing and deleting
// limits, the unit of the limits, the ISO rows, and entries of the wrong JSON types.

#include <json/json.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/JsonText.h"
#include "ExMessage.h"

#include "core/io/JsonLayer.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/sensors/IsoRecords.h"
#include "settings/TextCatalogue.h"
#include "settings/params/AlarmLevels.h"
#include "settings/params/LimitParams.h"
#include "settings/params/LimitsSetup.h"

namespace {

using m7100::Ex::LimitsSetup;
using m7100::Ex::Param;
using Rows = std::vector<std::shared_ptr<Param>>;

// Gives the keys in row order, so a single comparison checks both which rows exist and the
// sequence in which they are shown.
std::vector<std::string> Keys(const Rows& rows) {
  std::vector<std::string> keys;
  for (const auto& row : rows) keys.push_back(row->GetKey());
  return keys;
}

// The reference points into an object owned by the vector's shared_ptr, so the rows must outlive
// it. A missing key throws instead of returning null, which makes a wrong key fail the test with
// its name in the message.
const Param& Row(const Rows& rows, const std::string& key) {
  for (const auto& row : rows) {
    if (row->GetKey() == key) return *row;
  }
  throw std::runtime_error("no row " + key);
}

// Velocity RMS 10 to 1000 Hz: both an ISO velocity and a severity measurement.
MeasDef VelocityRms(const m7100::Unit& unit = m7100::kUnitMmPerS) {
  // Only the unit is set; detection and frequency band keep the defaults of MeasDef. Tests that
  // need another kind of measurement change single fields of the result, such as detection or
  // lowFrequency in TypeChoicesFollowTheMeasurement.
  MeasDef d;
  d.settings.stat.unit = unit;
  return d;
}

// Adding and editing report the same sentence, and it also covers a value equal to a neighbour and
// a first limit that is not above 0.
const wchar_t* const kNotSorted = L"Limit value must be greater than previous and lower than following value.";

class LimitsSetupTest : public ::testing::Test {
 protected:
  LimitsSetupTest() { g_TextCatalogue.RegisterAll(); }

  // A "user" entry in mm/s with the default levels (ids 1 to 4).
  LimitsSetup User(const std::string& limits, const std::string& ids) {
    // The stored unit is the one VelocityRms() has by default, so the constructor has nothing to
    // convert and the limits come back as given. LimitsAreEditedInTheMeasurementsUnit covers units
    // that differ.
    Json::Value entry = ParseJson(R"({"type": "user", "lim_unit": {"id": 5, "prefix": 5, "user": ""}})");
    entry["lim_vals"] = ParseJson(limits);
    entry["alarm_ids"] = ParseJson(ids);
    return LimitsSetup(entry, levels_, VelocityRms(), nullptr);
  }
  // Numbers as the floats they stand for ("[2,5.9]"), anything else as JSON.
  std::string Limits(const LimitsSetup& setup) {
    const Json::Value& limits = setup.GetSettings()["lim_vals"];
    // A missing or wrongly typed member is shown as its JSON text instead of as an empty list, so
    // a test can tell "[]" from no array at all.
    if (!limits.isArray()) return CompactJson(limits);
    std::ostringstream text;
    text << "[";
    for (Json::ArrayIndex i = 0; i < limits.size(); ++i) {
      if (i > 0) text << ",";
      if (limits[i].isNumeric()) {
        // Limits are entered as floats but read back from JSON as doubles, where 5.9 would carry
        // the float's rounding error. Casting back and printing with the stream's default six
        // digits gives "5.9"; 1e9 prints as "1e+09", which the expected texts have to match.
        text << static_cast<float>(limits[i].asDouble());
      } else {
        text << CompactJson(limits[i]);
      }
    }
    text << "]";
    return text.str();
  }
  std::string Ids(const LimitsSetup& setup) { return CompactJson(setup.GetSettings()["alarm_ids"]); }

  Json::Value levels_ = m7100::Ex::MakeDefaultAlarmLevels();
};

// A user entry with n limits has n + 1 zones, and the rows alternate between zone level and limit
// from the lowest zone up. Two limits give type, unit, three alarm rows, two limit rows and the
// add row, eight in all. An entry without limits still has one zone and so one alarm row.
TEST_F(LimitsSetupTest, RowsOfEachType) {
  struct Case {
    const char* entry;
    std::vector<std::string> keys;
    const wchar_t* typeText;
  };
  const Case cases[] = {
      {"{}", {"type"}, L"none"},
      {R"({"type": "none"})", {"type"}, L"none"},
      {R"({"type": "brenk", "coef": 2})", {"type", "coef"}, L"Brenk"},
      {R"({"type": "iso10816", "mach_grp": 2, "mach_fnd": "flexible"})", {"type", "mach_grp", "mach_fnd"},
       L"ISO 10816"},
      {R"({"type": "user"})", {"type", "lim_unit", "alarm_ids 1", "add_limit"}, L"user"},
      {R"({"type": "user", "lim_vals": [2, 5], "alarm_ids": [1, 2, 3]})",
       {"type", "lim_unit", "alarm_ids 1", "lim_vals 1", "alarm_ids 2", "lim_vals 2", "alarm_ids 3", "add_limit"},
       L"user"},
  };
  for (const Case& c : cases) {
    LimitsSetup setup(ParseJson(c.entry), levels_, VelocityRms(), nullptr);
    const Rows rows = setup.GetParams(false);
    EXPECT_EQ(Keys(rows), c.keys) << c.entry;
    // The type row is first for each type. Its value is read from the settings after GetParams, so
    // an entry without "type" has to read as "none" here.
    EXPECT_EQ(rows[0]->ToText(rows[0]->GetValue(setup.GetSettings())), c.typeText) << c.entry;
  }
}

TEST_F(LimitsSetupTest, LabelsAndTextsOfTheUserRows) {
  LimitsSetup setup = User("[2, 5]", "[1, 2, 3]");
  const Rows rows = setup.GetParams(false);
  const Json::Value& s = setup.GetSettings();
  EXPECT_EQ(Row(rows, "lim_unit").GetLabel(), L"Unit");
  EXPECT_EQ(Row(rows, "lim_unit").ToText(Row(rows, "lim_unit").GetValue(s)), L"mm/s");
  EXPECT_EQ(Row(rows, "alarm_ids 1").GetLabel(), L"Alarm 1");
  EXPECT_EQ(Row(rows, "alarm_ids 1").ToText(Row(rows, "alarm_ids 1").GetValue(s)), L"Ok");
  EXPECT_EQ(Row(rows, "alarm_ids 3").ToText(Row(rows, "alarm_ids 3").GetValue(s)), L"Alert");
  // Row keys count from 1 while the JSON array counts from 0: "lim_vals 2" shows lim_vals[1],
  // which is 5.
  const Param& limit = Row(rows, "lim_vals 2");
  EXPECT_EQ(limit.GetLabel(), L"Limit Value 2");
  EXPECT_EQ(limit.ToText(limit.GetValue(s)), L"5");
  EXPECT_TRUE(limit.textEntry);
  EXPECT_EQ(limit.textEntryCaption, L"edit");
  // Deleting is the only action of a limit row; the deletion test relies on this when it runs
  // actions[0].
  ASSERT_EQ(limit.actions.size(), 1u);
  EXPECT_EQ(limit.actions[0].text, L"delete");
  EXPECT_EQ(Row(rows, "add_limit").GetLabel(), L"Add Limit Value");
  EXPECT_TRUE(Row(rows, "add_limit").textEntry);
  // Every alarm row offers the levels from the least severe.
  const auto choices = Row(rows, "alarm_ids 2").GetAllowedValues();
  ASSERT_EQ(choices.size(), 4u);
  EXPECT_EQ(Row(rows, "alarm_ids 2").ToText(choices[3]), L"Danger");
}

TEST_F(LimitsSetupTest, UserOnAnEmptyEntryGetsTheDefaultLevel) {
  LimitsSetup setup(ParseJson(R"({"type": "user"})"), levels_, VelocityRms(), nullptr);
  // The rows themselves are not needed. The checks below look at what the constructor and this
  // call leave in the entry: one level for the single zone, the measurement's unit, and no empty
  // "lim_vals" member.
  setup.GetParams(false);
  EXPECT_EQ(Ids(setup), "[1]");
  EXPECT_FALSE(setup.GetSettings().isMember("lim_vals"));
  EXPECT_EQ(CompactJson(setup.GetSettings()["lim_unit"]), R"({"id":5,"prefix":5,"user":""})");

  // A measurement without unit has no unit row.
  MeasDef manual;
  manual.type = kMeasBinary;
  manual.LoadDefaultSettings(kMeasBinary);
  LimitsSetup noUnit(ParseJson(R"({"type": "user"})"), levels_, manual, nullptr);
  EXPECT_EQ(Keys(noUnit.GetParams(false)), (std::vector<std::string>{"type", "alarm_ids 1", "add_limit"}));
  // The unit row is missing, yet the entry still gets a "lim_unit", here with id 0, so the stored
  // unit agrees with the measurement in this case too.
  EXPECT_EQ(CompactJson(noUnit.GetSettings()["lim_unit"]), R"({"id":0,"prefix":4,"user":""})");
}

// Adding splits the zone the value falls into; the part above gets the next level.
TEST_F(LimitsSetupTest, AddingLimits) {
  struct Case {
    const char* limits;
    const char* ids;
    const wchar_t* typed;
    const char* expectedLimits;
    const char* expectedIds;
  };
  // The zone that holds the value keeps its level, and the level after it is inserted for the part
  // above. Typing 4 into limits 2 and 6 with levels 1, 2, 3 hits the middle zone with level 2: the
  // limits become 2, 4, 6 and a 3 goes in after the 2, giving 1, 2, 3, 3. A unit typed after the
  // number is accepted.
  const Case cases[] = {
      {"[2, 6]", "[1, 2, 3]", L"4", "[2,4,6]", "[1,2,3,3]"},
      {"[2, 6]", "[1, 2, 3]", L"10", "[2,6,10]", "[1,2,3,4]"},
      {"[2, 6]", "[1, 2, 3]", L"1", "[1,2,6]", "[1,2,2,3]"},
      {"[2, 6]", "[1, 4, 4]", L"10", "[2,6,10]", "[1,4,4,4]"},  // the last level stays
      {"[2, 6]", "[1, 9, 3]", L"4", "[2,4,6]", "[1,9,4,3]"},    // unknown level: the last
      {"[2, 6]", "[1, 2, 3]", L"4.5 mm/s", "[2,4.5,6]", "[1,2,3,3]"},
      {"[]", "[1]", L"2.5", "[2.5]", "[1,2]"},
  };
  for (const Case& c : cases) {
    LimitsSetup setup = User(c.limits, c.ids);
    setup.GetParams(false);
    Json::Value& s = setup.GetSettings();
    // The case's ids are written again after the first GetParams, so the add starts from exactly
    // these, including the unknown id 9, whatever that call has made of them. The rows are then
    // asked for anew.
    s["alarm_ids"] = ParseJson(c.ids);
    const Rows rows = setup.GetParams(false);
    Row(rows, "add_limit").SetValueFromText(s, c.typed);
    EXPECT_EQ(Limits(setup), c.expectedLimits) << c.limits << " + " << std::string(c.typed, c.typed + wcslen(c.typed));
    EXPECT_EQ(Ids(setup), c.expectedIds) << c.limits << " + " << std::string(c.typed, c.typed + wcslen(c.typed));
  }
  // Without any level id the zone gets 0; with an empty "alarm_ids" the first level.
  LimitsSetup noLevels(ParseJson(R"({"type": "user"})"), Json::Value(Json::arrayValue), VelocityRms(), nullptr);
  noLevels.GetParams(false);
  noLevels.AddLimit(noLevels.GetSettings(), 3.0F);
  EXPECT_EQ(Ids(noLevels), "[0,0]");
  LimitsSetup emptyIds = User("[]", "[]");
  // No GetParams runs between emptying the array and the add, so AddLimit itself has to cope with
  // a list that lacks the level of the zone it splits.
  emptyIds.GetSettings()["alarm_ids"] = Json::Value(Json::arrayValue);
  emptyIds.AddLimit(emptyIds.GetSettings(), 3.0F);
  EXPECT_EQ(Ids(emptyIds), "[1]");
}

// A text that is no number, a value equal to a limit and a first limit not above 0 are
// rejected and the entry stays as it was.
TEST_F(LimitsSetupTest, AddingRejectsWhatBreaksTheOrder) {
  struct Case {
    const wchar_t* typed;
    const wchar_t* message;
  };
  // Text that gives no finite number, "inf" included, is reported as an invalid value. Numbers
  // pass that step and fail on the order instead: 2 and 6 equal a limit, 0 and -1 are not above 0.
  const Case cases[] = {
      {L"abc", L"invalid value"}, {L"", L"invalid value"}, {L"2", kNotSorted}, {L"6", kNotSorted},
      {L"0", kNotSorted},         {L"-1", kNotSorted},     {L"inf", L"invalid value"},
  };
  for (const Case& c : cases) {
    LimitsSetup setup = User("[2, 6]", "[1, 2, 3]");
    const Rows rows = setup.GetParams(false);
    // This is a copy, not a reference, and it is taken after GetParams, which may itself complete
    // the entry. The comparison then shows only what the rejected text changed.
    const Json::Value before = setup.GetSettings();
    EXPECT_EQ(MessageOf<m7100::Ex::Error>(
                  [&] { Row(rows, "add_limit").SetValueFromText(setup.GetSettings(), c.typed); }),
              c.message);
    EXPECT_EQ(setup.GetSettings(), before);
  }
  LimitsSetup empty = User("[]", "[1]");
  EXPECT_THROW(empty.AddLimit(empty.GetSettings(), 0.0F), m7100::Ex::Error);
  // 1e-39 is greater than 0 but lies below the smallest normal float, about 1.18e-38, and is
  // treated as not above 0. The next line shows that 1e-30, a normal float, is accepted.
  EXPECT_THROW(empty.AddLimit(empty.GetSettings(), 1e-39F), m7100::Ex::Error);
  empty.AddLimit(empty.GetSettings(), 1e-30F);
  EXPECT_EQ(empty.GetSettings()["lim_vals"].size(), 1u);
}

// Deleting limit i removes the level of the zone above it, so the zone below keeps its level and
// grows upwards. From limits 2, 4, 6 with levels 1, 2, 3, 3, deleting the first takes out the 2
// and the second level, leaving 4, 6 and 1, 3, 3.
TEST_F(LimitsSetupTest, DeletingALimitMergesTheZoneAboveIntoTheOneBelow) {
  LimitsSetup setup = User("[2, 4, 6]", "[1, 2, 3, 3]");
  Rows rows = setup.GetParams(false);
  Row(rows, "lim_vals 1").actions[0].action(setup.GetSettings());
  EXPECT_EQ(Limits(setup), "[4,6]");
  EXPECT_EQ(Ids(setup), "[1,3,3]");
  // DeleteLimit takes an index, and one past the end must leave both arrays alone; otherwise
  // limits and levels would no longer match in number.
  setup.DeleteLimit(setup.GetSettings(), 5);
  EXPECT_EQ(Limits(setup), "[4,6]");
  EXPECT_EQ(Ids(setup), "[1,3,3]");
  // The rows are numbered by position, so after a deletion they have to be fetched again:
  // "lim_vals 2" now stands for the 6.
  rows = setup.GetParams(false);
  Row(rows, "lim_vals 2").actions[0].action(setup.GetSettings());
  EXPECT_EQ(Limits(setup), "[4]");
  EXPECT_EQ(Ids(setup), "[1,3]");
}

TEST_F(LimitsSetupTest, EditingALimitKeepsItBetweenItsNeighbours) {
  struct Case {
    const char* row;
    const wchar_t* typed;
    const wchar_t* message;
    const char* expected;
  };
  // The bounds are exclusive on both sides. The first limit has 0 as its lower bound and the last
  // has no upper one, so 1e9 is accepted there. Unlike the add row, a limit row answers "abc" with
  // the message about the order. "(none)" is what MessageOf gives when nothing is thrown.
  const Case cases[] = {
      {"lim_vals 2", L"6", kNotSorted, "[2,4,6]"},     {"lim_vals 2", L"2", kNotSorted, "[2,4,6]"},
      {"lim_vals 2", L"5.9", L"(none)", "[2,5.9,6]"},  {"lim_vals 1", L"0", kNotSorted, "[2,4,6]"},
      {"lim_vals 1", L"-1", kNotSorted, "[2,4,6]"},    {"lim_vals 1", L"0.001", L"(none)", "[0.001,4,6]"},
      {"lim_vals 3", L"1e9", L"(none)", "[2,4,1e+09]"}, {"lim_vals 2", L"abc", kNotSorted, "[2,4,6]"},
  };
  for (const Case& c : cases) {
    LimitsSetup setup = User("[2, 4, 6]", "[1, 2, 3, 3]");
    const Rows rows = setup.GetParams(false);
    EXPECT_EQ(MessageOf<m7100::Ex::Error>([&] { Row(rows, c.row).SetValueFromText(setup.GetSettings(), c.typed); }),
              c.message)
        << c.row;
    EXPECT_EQ(Limits(setup), c.expected) << c.row;
  }
}

TEST_F(LimitsSetupTest, LimitsAreEditedInTheMeasurementsUnit) {
  const Json::Value entry = ParseJson(R"({"type": "user", "lim_vals": [1000, 2500], "alarm_ids": [1, 2, 3],
                                      "lim_unit": {"id": 5, "prefix": 5, "user": ""}})");
  LimitsSetup setup(entry, levels_, VelocityRms(m7100::kUnitMPerS), nullptr);
  // The conversion is done by the constructor, as no GetParams has run yet: 1000 and 2500 mm/s
  // become 1 and 2.5 m/s, and the stored unit changes from prefix 5 to prefix 4 along with the
  // values.
  EXPECT_EQ(Limits(setup), "[1,2.5]");
  EXPECT_EQ(CompactJson(setup.GetSettings()["lim_unit"]), R"({"id":5,"prefix":4,"user":""})");

  // A stored unit that does not convert keeps the values and is replaced.
  Json::Value volts = entry;
  m7100::kUnitVolt.WriteJson(volts["lim_unit"]);
  LimitsSetup other(volts, levels_, VelocityRms(m7100::kUnitMPerS), nullptr);
  EXPECT_EQ(Limits(other), "[1000,2500]");
  EXPECT_EQ(CompactJson(other.GetSettings()["lim_unit"]), R"({"id":5,"prefix":4,"user":""})");

  // The unit row offers the velocity units only.
  const Rows rows = setup.GetParams(false);
  std::vector<std::wstring> texts;
  for (const Json::Value& unit : Row(rows, "lim_unit").GetAllowedValues()) {
    texts.push_back(Row(rows, "lim_unit").ToText(unit).GetString());
  }
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"mm/s", L"m/s", L"ips"}));
}

TEST_F(LimitsSetupTest, TypeChoicesFollowTheMeasurement) {
  MeasDef crest = VelocityRms();
  crest.settings.stat.detection = 3;
  LimitsSetup setup(ParseJson(R"({"type": "brenk", "coef": 2})"), levels_, crest, nullptr);
  const Rows rows = setup.GetParams(false);
  // The measurement allows neither Brenk nor ISO, so the stored type falls back to "none" and the
  // row for its coefficient goes with it.
  EXPECT_EQ(Keys(rows), std::vector<std::string>{"type"});
  EXPECT_EQ(setup.GetSettings()["type"].asString(), "none");
  EXPECT_FALSE(rows[0]->IsValid(Json::Value("brenk")));
  EXPECT_FALSE(rows[0]->IsValid(Json::Value("iso10816")));
  EXPECT_TRUE(rows[0]->IsValid(Json::Value("user")));
  // The type row checks the value before it writes, so a refused type leaves the entry at "none".
  EXPECT_EQ(MessageOf<m7100::Ex::Error>([&] { rows[0]->SetValue(setup.GetSettings(), Json::Value("brenk")); }),
            L"invalid value");
  EXPECT_EQ(setup.GetSettings()["type"].asString(), "none");

  // Severity but no ISO velocity measurement (band 2 to 1000 Hz): brenk yes, ISO no.
  MeasDef wide = VelocityRms();
  wide.settings.stat.lowFrequency = 2.0F;
  LimitsSetup brenk(ParseJson(R"({"type": "iso10816"})"), levels_, wide, nullptr);
  const Rows brenkRows = brenk.GetParams(false);
  EXPECT_TRUE(brenkRows[0]->IsValid(Json::Value("brenk")));
  EXPECT_EQ(brenk.GetSettings()["type"].asString(), "none");
}

TEST_F(LimitsSetupTest, IsoRows) {
  IsoMachineClass group2{2, 0};
  LimitsSetup withClass(ParseJson(R"({"type": "iso10816"})"), levels_, VelocityRms(), &group2);
  // With a machine class given, the group comes from the class: the two ISO rows are not offered,
  // and no group is written into the entry.
  EXPECT_EQ(Keys(withClass.GetParams(false)), std::vector<std::string>{"type"});
  EXPECT_FALSE(withClass.GetSettings().isMember("mach_grp"));

  LimitsSetup noClass(ParseJson(R"({"type": "iso10816"})"), levels_, VelocityRms(), nullptr);
  const Rows rows = noClass.GetParams(false);
  EXPECT_EQ(Keys(rows), (std::vector<std::string>{"type", "mach_grp", "mach_fnd"}));
  // Without a class the entry is completed with group 1 and a rigid foundation. JsonCpp keeps
  // object members sorted by name, so this text does not depend on the order in which they were
  // set.
  EXPECT_EQ(CompactJson(noClass.GetSettings()), R"({"mach_fnd":"rigid","mach_grp":1,"type":"iso10816"})");
  EXPECT_EQ(rows[1]->GetLabel(), L"Group");
  EXPECT_EQ(rows[2]->ToText(rows[2]->GetValue(noClass.GetSettings())), L"rigid");

  // Stored group and foundation are shown even with a class.
  LimitsSetup stored(ParseJson(R"({"type": "iso10816", "mach_grp": 3, "mach_fnd": "flexible"})"), levels_, VelocityRms(),
                     &group2);
  EXPECT_EQ(Keys(stored.GetParams(false)).size(), 3u);

  // A class without group: choosing ISO stores it, then warns.
  IsoMachineClass undefined{0, 0};
  LimitsSetup warn(ParseJson("{}"), levels_, VelocityRms(), &undefined);
  const Rows warnRows = warn.GetParams(false);
  // The type is stored before the warning is thrown. Code that catches this warning must therefore
  // treat the change as made, unlike an Ex::Error from the same row.
  EXPECT_EQ(MessageOf<m7100::Ex::Warning>([&] { warnRows[0]->SetValue(warn.GetSettings(), Json::Value("iso10816")); }),
            L"The Machine Group is not defined");
  EXPECT_EQ(warn.GetSettings()["type"].asString(), "iso10816");
}

TEST_F(LimitsSetupTest, LeavingUserRemovesLimitsAndLevels) {
  LimitsSetup setup = User("[2, 6]", "[1, 2, 3]");
  Rows rows = setup.GetParams(false);
  rows[0]->SetValue(setup.GetSettings(), Json::Value("none"));
  // The type decides which rows exist, so they are fetched again after the change; the entry is
  // checked after that call.
  rows = setup.GetParams(false);
  EXPECT_EQ(Keys(rows), std::vector<std::string>{"type"});
  EXPECT_FALSE(setup.GetSettings().isMember("lim_vals"));
  EXPECT_FALSE(setup.GetSettings().isMember("alarm_ids"));
  EXPECT_TRUE(setup.GetSettings().isMember("lim_unit"));  // other members may stay
}

TEST_F(LimitsSetupTest, NoAddLeavesTheOtherRowsEditable) {
  LimitsSetup setup = User("[2, 6]", "[1, 2, 3]");
  // The argument true leaves out the add row only. Every other row stays, and setting "alarm_ids
  // 3" below still writes the third id.
  const Rows rows = setup.GetParams(true);
  EXPECT_EQ(Keys(rows), (std::vector<std::string>{"type", "lim_unit", "alarm_ids 1", "lim_vals 1", "alarm_ids 2",
                                                  "lim_vals 2", "alarm_ids 3"}));
  Row(rows, "alarm_ids 3").SetValue(setup.GetSettings(), Json::Value(4u));
  EXPECT_EQ(Ids(setup), "[1,2,4]");
}

TEST_F(LimitsSetupTest, WrongJsonTypesInTheEntry) {
  // Strings among the limits stay as they are and are passed over when adding.
  LimitsSetup strings = User(R"([2, "x", 6])", R"([1, "2", 3, 4])");
  Rows rows = strings.GetParams(false);
  EXPECT_EQ(Row(rows, "lim_vals 2").ToText(Row(rows, "lim_vals 2").GetValue(strings.GetSettings())), L"0");
  EXPECT_EQ(Row(rows, "alarm_ids 2").ToText(Row(rows, "alarm_ids 2").GetValue(strings.GetSettings())), L"???");
  Row(rows, "add_limit").SetValueFromText(strings.GetSettings(), L"4");
  EXPECT_EQ(Limits(strings), R"([2,"x",4,6])");
  // The neighbours of a limit next to a string are the string's outer bounds.
  rows = strings.GetParams(false);
  // A string neighbour sets no bound. After the add the list is 2, "x", 4, 6, so limit 1 has only
  // "x" above it, and 5 is accepted although the next number is 4.
  EXPECT_EQ(MessageOf<m7100::Ex::Error>(
                [&] { Row(rows, "lim_vals 1").SetValueFromText(strings.GetSettings(), L"5"); }),
            L"(none)");

  // Members of another kind: type an object, arrays that are none, an entry that is no object.
  for (const char* text : {R"({"type": {"a": 1}})", R"({"type": "user", "lim_vals": "2, 6", "alarm_ids": 3})",
                           R"("user")", R"([1, 2])", R"({"type": "iso10816", "mach_grp": "2", "mach_fnd": 1})"}) {
    LimitsSetup setup(ParseJson(text), levels_, VelocityRms(), nullptr);
    Rows all;
    // The assignment stands inside the macro so that the rows remain available for the checks
    // after it. Each row must also give a text for whatever the entry holds.
    EXPECT_NO_THROW(all = setup.GetParams(false)) << text;
    EXPECT_FALSE(all.empty()) << text;
    for (const auto& row : all) EXPECT_NO_THROW(row->ToText(row->GetValue(setup.GetSettings()))) << text;
  }
  LimitsSetup broken(ParseJson(R"({"type": "user", "lim_vals": "2, 6", "alarm_ids": 3})"), levels_, VelocityRms(), nullptr);
  rows = broken.GetParams(false);
  // Members that should be arrays are replaced by usable ones, an empty limit list and the first
  // level, so the add below works as on a new entry.
  EXPECT_EQ(CompactJson(broken.GetSettings()["lim_vals"]), "[]");
  EXPECT_EQ(Ids(broken), "[1]");
  Row(rows, "add_limit").SetValueFromText(broken.GetSettings(), L"3");
  EXPECT_EQ(Limits(broken), "[3]");
  EXPECT_EQ(Ids(broken), "[1,2]");
}

// These readers are strict where the editor rows are tolerant: a missing member, a number stored
// as a string, a negative group or an entry that is no object throws instead of giving a default.
// The foundation is compared with regard to case and gives 0 for "rigid" and 1 for "flexible".
TEST(LimitParamsTest, MachineGroupAndFoundationReaders) {
  EXPECT_EQ(m7100::Ex::ParamMachineGroup::Read(ParseJson(R"({"mach_grp": 3})")), 3u);
  EXPECT_THROW(m7100::Ex::ParamMachineGroup::Read(ParseJson(R"({})")), m7100::Ex::Error);
  EXPECT_THROW(m7100::Ex::ParamMachineGroup::Read(ParseJson(R"({"mach_grp": "3"})")), m7100::Ex::Error);
  EXPECT_THROW(m7100::Ex::ParamMachineGroup::Read(ParseJson(R"({"mach_grp": -1})")), m7100::Ex::Error);
  EXPECT_THROW(m7100::Ex::ParamMachineGroup::Read(ParseJson("[3]")), m7100::Ex::Error);
  EXPECT_EQ(m7100::Ex::ParamMachineFoundation::ReadIndex(ParseJson(R"({"mach_fnd": "rigid"})")), 0u);
  EXPECT_EQ(m7100::Ex::ParamMachineFoundation::ReadIndex(ParseJson(R"({"mach_fnd": "flexible"})")), 1u);
  EXPECT_THROW(m7100::Ex::ParamMachineFoundation::ReadIndex(ParseJson(R"({"mach_fnd": "Rigid"})")), m7100::Ex::Error);
  EXPECT_THROW(m7100::Ex::ParamMachineFoundation::ReadIndex(ParseJson(R"({})")), m7100::Ex::Error);
  EXPECT_THROW(m7100::Ex::ParamMachineFoundation::ReadIndex(ParseJson(R"("rigid")")), m7100::Ex::Error);
}

}  // namespace
