#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <json/json.h>

#include "common/JsonText.h"

#include "core/io/JsonLayer.h"
#include "datamodel/sensors/SensorList.h"

namespace {

SensorList Load(const std::string& text) {
  SensorList list;
  list.LoadJson(ParseJson(text));
  return list;
}

Sensor Named(const char* name) {
  Sensor entry;
  std::snprintf(entry.name, sizeof entry.name, "%s", name);
  return entry;
}

}  // namespace

TEST(SensorList, LaterEntryOfTheSameNameWins) {
  const SensorList list = Load(R"({"sensors": [
    {"name": "Probe", "sensitivity": 8, "offset": 1},
    {"name": "Accel", "icp": true, "sensitivity": 100, "unit": {"id": 8, "prefix": 4, "user": ""}},
    {"name": ""},
    {"icp": true},
    {"name": "Probe", "sensitivity": 7.5}
  ]})");
  ASSERT_EQ(list.size(), 2u);
  const Sensor& probe = list.at("Probe");
  EXPECT_EQ(probe.sensitivity, 7.5f);
  EXPECT_EQ(probe.offset, 0.0f);  // the later entry replaced the earlier one whole
  const Sensor& accel = list.at("Accel");
  EXPECT_EQ(accel.icp, 1);
  EXPECT_EQ(accel.unit, m7100::Unit(8, 4));
}

TEST(SensorList, MissingOrMistypedKeysKeepTheDefaults) {
  const SensorList list = Load(R"({"sensors": [
    {"name": "A", "icp": 1, "sensitivity": "10", "offset": null, "unit": "mm/s"},
    {"name": "B", "icp": false, "sensitivity": -3, "offset": 2.5, "unit": {"id": 5, "prefix": 5, "user": ""}},
    {"name": "C", "unit": {"id": -1, "prefix": "k"}},
    [1, 2],
    "D"
  ]})");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list.at("A") == Named("A"));
  const Sensor& b = list.at("B");
  EXPECT_EQ(b.icp, 0);
  EXPECT_EQ(b.sensitivity, -3.0f);
  EXPECT_EQ(b.offset, 2.5f);
  EXPECT_EQ(b.unit, m7100::Unit(5, 5));  // mm/s
  EXPECT_EQ(list.at("C").unit, m7100::Unit(0, 4));

  EXPECT_TRUE(Load(R"({"other": []})").empty());
  EXPECT_TRUE(Load(R"({"sensors": {"name": "A"}})").empty());
  EXPECT_TRUE(Load(R"([{"name": "A"}])").empty());
  SensorList list2;
  list2.LoadJson(Json::Value());
  EXPECT_TRUE(list2.empty());
}

// A sensitivity or offset that a float cannot hold would turn every value measured with
// the sensor into infinity; the entry keeps its default instead.
TEST(SensorList, NumbersAFloatCannotHoldAreRefused) {
  const SensorList list = Load(R"({"sensors": [
    {"name": "huge", "sensitivity": 1e300, "offset": -1e300},
    {"name": "fine", "sensitivity": 3.0e38, "offset": -1e-3}
  ]})");
  EXPECT_EQ(list.at("huge").sensitivity, 1.0f);
  EXPECT_EQ(list.at("huge").offset, 0.0f);
  EXPECT_EQ(list.at("fine").sensitivity, 3.0e38f);
  EXPECT_EQ(list.at("fine").offset, -1e-3f);
}

TEST(SensorList, LongNamesAreCutToTheField) {
  const std::string ascii(200, 'a');
  // 126 ASCII bytes and a two-byte character: the character does not fit in 127 bytes.
  const std::string utf8 = std::string(126, 'b') + "\xc3\xa9" + "tail";
  const SensorList list = Load(R"({"sensors": [{"name": ")" + ascii + R"("}, {"name": ")" + utf8 + R"("}]})");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.begin()->first, std::string(127, 'a'));
  EXPECT_EQ(std::string(list.begin()->second.name), std::string(127, 'a'));
  EXPECT_EQ(std::next(list.begin())->first, std::string(126, 'b'));
}

TEST(SensorList, SavesEveryEntryInNameOrder) {
  SensorList list;
  Sensor b = Named("b");
  b.icp = 1;
  b.sensitivity = 100.0f;
  b.offset = -0.5f;
  b.unit = m7100::Unit(5, 5);
  list["b"] = b;
  Sensor capital = Named("Z");
  capital.unit.SetUserName("lbf", 65001);
  list["Z"] = capital;
  list["a"] = Named("a");

  Json::Value root(Json::objectValue);
  list.SaveJson(root);
  const Json::Value& sensors = root["sensors"];
  ASSERT_TRUE(sensors.isArray());
  ASSERT_EQ(sensors.size(), 3u);
  EXPECT_EQ(sensors[0]["name"].asString(), "Z");  // byte order: 'Z' before 'a'
  EXPECT_EQ(sensors[1]["name"].asString(), "a");
  EXPECT_EQ(sensors[2]["name"].asString(), "b");
  const Json::Value& entry = sensors[2];
  EXPECT_EQ(entry.size(), 5u);
  EXPECT_TRUE(entry["icp"].isBool());
  EXPECT_TRUE(entry["icp"].asBool());
  EXPECT_EQ(entry["sensitivity"].asDouble(), 100.0);
  EXPECT_EQ(entry["offset"].asDouble(), -0.5);
  EXPECT_EQ(entry["unit"]["id"].asUInt(), 5u);
  EXPECT_EQ(entry["unit"]["prefix"].asUInt(), 5u);
  EXPECT_EQ(entry["unit"]["user"].asString(), "");
  EXPECT_EQ(sensors[0]["unit"]["user"].asString(), "lbf");

  // Through the text and back, everything is kept.
  SensorList back;
  back.LoadJson(ParseJson(root.toStyledString()));
  ASSERT_EQ(back.size(), 3u);
  for (const auto& [name, sensor] : list) EXPECT_TRUE(back.at(name) == sensor) << name;
}

// JSON has no number for NaN or infinity; what the writer would put there instead made
// the whole file unreadable. They go as texts, and a sensor refuses them on reading (they
// would poison every value measured with it), as it refuses the nulls of older files.
TEST(SensorList, NonFiniteNumbersAreSavedAsTextsAndReadAsTheDefault) {
  SensorList list;
  Sensor entry = Named("broken");
  entry.sensitivity = std::numeric_limits<float>::quiet_NaN();
  entry.offset = std::numeric_limits<float>::infinity();
  list["broken"] = entry;
  list["fine"] = Named("fine");
  Json::Value root(Json::objectValue);
  list.SaveJson(root);
  EXPECT_EQ(root["sensors"][0]["sensitivity"], Json::Value("NaN"));
  EXPECT_EQ(root["sensors"][0]["offset"], Json::Value("Infinity"));
  SensorList back;
  back.LoadJson(ParseJson(root.toStyledString()));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.at("broken").sensitivity, 1.0f);
  EXPECT_EQ(back.at("broken").offset, 0.0f);

  SensorList older;
  older.LoadJson(ParseJson(R"({"sensors": [{"name": "old", "sensitivity": null, "offset": null}]})"));
  ASSERT_EQ(older.size(), 1u);
  EXPECT_EQ(older.at("old").sensitivity, 1.0f);
  EXPECT_EQ(older.at("old").offset, 0.0f);
}

// A name written in an old page instead of UTF-8 is read as that page's text once and
// then stays the same through every save and reload.
TEST(SensorList, NamesThatAreNotUtf8SurviveSaveAndReload) {
  SensorList list;
  list.LoadJson(ParseJson("{\"sensors\": [{\"name\": \"Probe \xB5m\"}]}"));
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list.count("Probe \xC2\xB5m"), 1u);
  for (int round = 0; round < 2; ++round) {
    Json::Value root(Json::objectValue);
    list.SaveJson(root);
    SensorList back;
    back.LoadJson(ParseJson(root.toStyledString()));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.count("Probe \xC2\xB5m"), 1u) << round << ": " << back.begin()->first;
    list = back;
  }
}
