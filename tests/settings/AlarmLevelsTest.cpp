// Alarm levels: the default set, level objects made through their parameters, and the
// parameter that chooses a level for a zone of a limit.

#include <json/json.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "common/JsonText.h"

#include "core/io/JsonLayer.h"
#include "settings/TextCatalogue.h"
#include "settings/params/AlarmLevels.h"

namespace {

using m7100::Ex::ParamAlarm;

// The texts are registered before a parameter is asked for its label; the key alarm_ids is then
// shown as Alarm.
class AlarmLevelsTest : public ::testing::Test {
 protected:
  AlarmLevelsTest() { g_TextCatalogue.RegisterAll(); }
};

TEST_F(AlarmLevelsTest, TheFourDefaultLevelsExactly) {
  const Json::Value levels = m7100::Ex::MakeDefaultAlarmLevels();
  EXPECT_EQ(CompactJson(levels),
            R"([{"color":"#009900","id":1,"name":"Ok","severity":1},)"
            R"({"color":"#00F0FF","id":2,"name":"Warning","severity":2},)"
            R"({"color":"#0099FF","id":3,"name":"Alert","severity":3},)"
            R"({"color":"#0000FF","id":4,"name":"Danger","severity":4}])");
  for (const Json::Value& level : levels) {
    // A level whose id is not an unsigned number is left out of the choices, as the text id in the
    // next test shows, so the defaults must have proper ones.
    EXPECT_TRUE(level["id"].isUInt());
    EXPECT_TRUE(level["severity"].isUInt());
  }

  const ParamAlarm alarm(levels);
  EXPECT_EQ(alarm.GetKey(), "alarm_ids");
  // The default is the id of the least severe level, here 1 for Ok.
  EXPECT_EQ(alarm.GetDefault(), Json::Value(1u));
  EXPECT_EQ(alarm.ToText(Json::Value(1)), L"Ok");
  EXPECT_EQ(alarm.ToText(Json::Value(4)), L"Danger");
  EXPECT_EQ(alarm.GetLabel(), L"Alarm");
}

TEST_F(AlarmLevelsTest, LevelsAreOrderedBySeverity) {
  // The input is deliberately out of order. Sorted by severity it gives 0 for the text id and for
  // 20, then 2, 3 and 9, hence the choices 20, 10, 30, 40.
  const Json::Value levels = ParseJson(R"([
    {"id": 30, "severity": 3, "name": "c"},
    {"id": 10, "severity": 2, "name": "b"},
    {"id": "x", "severity": 0, "name": "text id"},
    {"id": 20, "name": "no severity"},
    {"id": 40, "severity": 9}
  ])");
  const ParamAlarm alarm(levels);
  // A missing severity counts as 0; a level without unsigned id has no choice.
  const std::vector<Json::Value> allowed = alarm.GetAllowedValues();
  ASSERT_EQ(allowed.size(), 4u);
  EXPECT_EQ(allowed[0], Json::Value(20u));
  EXPECT_EQ(allowed[1], Json::Value(10u));
  EXPECT_EQ(allowed[2], Json::Value(30u));
  EXPECT_EQ(allowed[3], Json::Value(40u));
  // The level with the text id also has severity 0 but cannot be the default, since it has no
  // usable id.
  EXPECT_EQ(alarm.GetDefault(), Json::Value(20u));
  // GetLevels keeps the level that the choices leave out, so it has five entries against four.
  EXPECT_EQ(alarm.GetLevels().size(), 5u);
  EXPECT_EQ(alarm.GetLevels().back()["id"].asUInt(), 40u);
}

TEST_F(AlarmLevelsTest, EqualSeveritiesBothAppear) {
  const ParamAlarm alarm(ParseJson(R"([{"id": 5, "severity": 2}, {"id": 6, "severity": 2}, {"id": 1, "severity": 1}])"));
  std::vector<Json::Value> allowed = alarm.GetAllowedValues();
  ASSERT_EQ(allowed.size(), 3u);
  EXPECT_EQ(allowed[0], Json::Value(1u));
  // The order among equal severities is left open, so the two ids are sorted before the
  // comparison. Keeping one level per severity would lose 5 or 6.
  std::vector<unsigned> rest = {allowed[1].asUInt(), allowed[2].asUInt()};
  std::sort(rest.begin(), rest.end());
  EXPECT_EQ(rest, (std::vector<unsigned>{5, 6}));
}

TEST_F(AlarmLevelsTest, LaterOfTwoEqualIdsWins) {
  const Json::Value levels = ParseJson(R"([{"id": 7, "severity": 1, "name": "first"},
                                       {"id": 7, "severity": 2, "name": "second"}])");
  const ParamAlarm alarm(levels);
  EXPECT_EQ(alarm.ToText(Json::Value(7)), L"second");
  EXPECT_EQ(alarm.GetLevel(7)["name"].asString(), "second");
  // ParseAlarmLevels is keyed by id, so the second entry with id 7 replaces the first, and
  // severity 2 is what remains.
  EXPECT_EQ(m7100::Ex::ParseAlarmLevels(levels).at(7)["severity"].asUInt(), 2u);
}

TEST_F(AlarmLevelsTest, UnknownOrBrokenValuesShowQuestionMarks) {
  const ParamAlarm alarm(ParseJson(R"([{"id": 1, "severity": 1, "name": "Ok"}, {"id": 2, "severity": 2},
                                   {"id": 3, "severity": 3, "name": 5}])"));
  EXPECT_EQ(alarm.ToText(Json::Value(9)), L"???");
  EXPECT_EQ(alarm.ToText(Json::Value("1")), L"???");
  EXPECT_EQ(alarm.ToText(Json::Value()), L"???");
  EXPECT_EQ(alarm.ToText(Json::Value(2)), L"???");  // no name
  EXPECT_EQ(alarm.ToText(Json::Value(3)), L"???");  // name is no text
  // A real number without a fraction still finds its level, whereas the text "1" above does not.
  EXPECT_EQ(alarm.ToText(Json::Value(1.0)), L"Ok");
  EXPECT_TRUE(alarm.GetLevel(9).isNull());
}

TEST_F(AlarmLevelsTest, NoLevelsAtAll) {
  // The inputs are null, an empty list, an object where a list belongs, and a list whose elements
  // are a number, a text and a negative id. Each yields no level, and the default falls back to 0.
  for (const char* text : {"null", "[]", R"({"id": 1})", R"([1, "x", {"id": -1}])"}) {
    const ParamAlarm alarm(ParseJson(text));
    EXPECT_EQ(alarm.GetDefault(), Json::Value(0u)) << text;
    EXPECT_TRUE(alarm.GetAllowedValues().empty()) << text;
    EXPECT_TRUE(m7100::Ex::ParseAlarmLevels(ParseJson(text)).empty()) << text;
  }
  const std::vector<Json::Value> sorted = {Json::Value(3), ParseJson(R"({"id": "2"})"), ParseJson(R"({"id": 8})")};
  // The search takes the first object with an unsigned id: the plain number 3 and the text id "2"
  // are passed over, which leaves 8.
  EXPECT_EQ(m7100::Ex::FirstAlarmLevelId(sorted), 8u);
  EXPECT_EQ(m7100::Ex::FirstAlarmLevelId({}), 0u);
}

TEST_F(AlarmLevelsTest, LevelMadeThroughItsParameters) {
  const Json::Value level = m7100::Ex::MakeAlarmLevel(12, 5, "#123456", "Stop");
  // The arguments go id, severity, colour, name, while the text lists the members alphabetically,
  // because jsoncpp keeps object members sorted by key.
  EXPECT_EQ(CompactJson(level), R"({"color":"#123456","id":12,"name":"Stop","severity":5})");
  EXPECT_EQ(m7100::Ex::ParamColor().GetDefault().asString(), "#000000");
  EXPECT_EQ(m7100::Ex::ParamSeverity().GetDefault().asUInt(), 1u);
  EXPECT_EQ(m7100::Ex::ParamId().GetDefault().asUInt(), 0u);
  EXPECT_EQ(m7100::Ex::ParamName().GetDefault().asString(), "");
}

}  // namespace
