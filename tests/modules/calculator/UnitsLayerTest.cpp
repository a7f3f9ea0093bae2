// The units converter: its first start, values flowing from and back into the From row, the
// swap buttons, the units kept per type in the file "units" across openings, members it does
// not offer written back as they were, and files it cannot read (kept aside as
// "units.damaged", the defaults used, said once).

#include <gtest/gtest.h>

#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/TempDir.h"
#include "core/fs/UtilsError.h"
#include "core/io/JsonLayer.h"
#include "modules/calculator/CalculatorScene.h"
#include "modules/calculator/UnitsLayer.h"

namespace pm::test {
namespace {

class UnitsLayerTest : public CalculatorScene {
 protected:
  std::unique_ptr<UnitsLayer> Make() {
    auto layer = std::make_unique<UnitsLayer>(path());
    Open(*layer);
    return layer;
  }
  // Chooses the unit type by its place in the type list (arrow keys from the current one).
  void ChooseType(UnitsLayer& layer, int from, int to) {
    for (int i = from; i < to; ++i) ui.ScriptKey(VK_DOWN);
    ui.ScriptKey(VK_RETURN);
    EXPECT_TRUE(layer.TypeChoice().Execute(&layer.TypeChoice()));
    EXPECT_EQ(ui.ScriptLeft(), 0u);
  }
  // Chooses a unit of a row by arrow keys from the unit held (the first row when the list
  // does not hold it); negative counts go up.
  void ChooseUnit(smart::ValueEntry<double>& row, int downs) {
    for (int i = 0; i < std::abs(downs); ++i) ui.ScriptKey(downs > 0 ? VK_DOWN : VK_UP);
    ui.ScriptKey(VK_RETURN);
    EXPECT_TRUE(row.UnitBox().Execute(&row.UnitBox()));
    EXPECT_EQ(ui.ScriptLeft(), 0u);
  }
  Json::Value ReadFile() {
    Json::Value value;
    std::string errors;
    EXPECT_EQ(JsonLoadFile(path().c_str(), value, errors, true), 0) << errors;
    return value;
  }
  void WriteFile(const std::string& bytes) {
    std::ofstream(std::filesystem::path(path()), std::ios::binary) << bytes;
  }
  std::wstring path() const { return dir.wpath() + L"/units"; }
  TempDir dir;
};

TEST_F(UnitsLayerTest, FirstStartConvertsMicrometresIntoMilBothWays) {
  auto layer = Make();
  EXPECT_EQ(layer->GetCurrentType(), 2);
  EXPECT_EQ(layer->From().GetUnit(), m7100::kUnitMicrometer);
  EXPECT_EQ(layer->Result(0).GetUnit(), m7100::kUnitMil);
  for (int i = 1; i < UnitsLayer::kResultRows; ++i) EXPECT_TRUE(layer->Result(i).GetUnit().IsNone()) << i;
  Shot("units-empty");
  EXPECT_TRUE(Type(layer->From(), L"10"));
  EXPECT_EQ(layer->Result(0).GetText(), CString(L"0.39370079"));
  Shot("units-filled");
  // Row 0 typed into: From follows, the other rows from From's shown text.
  EXPECT_TRUE(Type(layer->Result(0), L"1"));
  EXPECT_EQ(layer->From().GetText(), CString(L"25.4"));
  // Swap with From 10 µm and row 0 in mil: From becomes 10 mil, row 0 shows 254 µm.
  EXPECT_TRUE(Type(layer->From(), L"10"));
  EXPECT_TRUE(layer->SwapButton(0).Execute(&layer->SwapButton(0)));
  EXPECT_EQ(layer->From().GetUnit(), m7100::kUnitMil);
  EXPECT_EQ(layer->From().GetText(), CString(L"10"));
  EXPECT_EQ(layer->Result(0).GetUnit(), m7100::kUnitMicrometer);
  EXPECT_EQ(layer->Result(0).GetText(), CString(L"254"));
  // A unit change on empty rows converts nothing and fills nothing.
  layer->From().Clear();
  ChooseUnit(layer->Result(1), 1);
  EXPECT_EQ(layer->Result(1).GetText(), CString());
  EXPECT_EQ(layer->From().GetText(), CString());
}

TEST_F(UnitsLayerTest, ChosenUnitsOfATypeComeBackAfterReopening) {
  constexpr int kUnbalance = 13;  // the last of the 14 types
  {
    auto layer = Make();
    ChooseType(*layer, 0, kUnbalance);
    EXPECT_EQ(layer->GetCurrentType(), 22);
    EXPECT_TRUE(layer->From().GetUnit().IsNone());
    for (int i = 0; i < UnitsLayer::kResultRows; ++i) EXPECT_TRUE(layer->Result(i).GetUnit().IsNone()) << i;
    ChooseUnit(layer->From(), 0);      // g·m
    ChooseUnit(layer->Result(0), -1);  // from "no unit", the last row, up to oz·m
    EXPECT_TRUE(Type(layer->From(), L"2"));
    EXPECT_NEAR(Number(layer->Result(0).GetText()), 2 / 28.349523125, 1e-6);
    Shot("units-unbalance");
    layer->DestroyWindow();
  }
  auto again = Make();
  ChooseType(*again, 0, kUnbalance);
  EXPECT_EQ(again->From().GetUnit(), m7100::kUnitGramMeter);
  EXPECT_EQ(again->Result(0).GetUnit(), m7100::kUnitOunceMeter);
  EXPECT_EQ(again->From().GetText(), CString());  // units, not values
}

TEST_F(UnitsLayerTest, MembersNotOfferedAreWrittenBackAndLongListsCutWhenShown) {
  Json::Value file(Json::objectValue);
  Json::Value& temperature = file["5"];
  m7100::kUnitCelsius.WriteJson(temperature["from"]);
  Json::Value to;
  m7100::kUnitKelvin.WriteJson(to);
  temperature["to"].append(to);
  for (const char* type : {"3", "4"}) {
    Json::Value& entry = file[type];
    m7100::Unit from(type[0] == '3' ? 5 : 7, m7100::kNoPrefix);
    from.WriteJson(entry["from"]);
    for (int i = 0; i < 8; ++i) entry["to"].append(to);
  }
  ASSERT_EQ(JsonSaveFile(path().c_str(), file), 0);
  {
    auto layer = Make();
    ChooseType(*layer, 0, 1);  // Velocity shown
    EXPECT_EQ(layer->From().GetUnit(), m7100::kUnitMPerS);
    layer->DestroyWindow();
  }
  const Json::Value saved = ReadFile();
  std::string savedText, fileText;
  JsonToCompactString(saved["5"], savedText);
  JsonToCompactString(file["5"], fileText);
  EXPECT_EQ(savedText, fileText);
  EXPECT_EQ(saved["3"]["to"].size(), 6u);
  JsonToCompactString(saved["4"], savedText);
  JsonToCompactString(file["4"], fileText);
  EXPECT_EQ(savedText, fileText);  // not shown: as it was read
  EXPECT_TRUE(saved.isMember("2"));
}

TEST_F(UnitsLayerTest, UnreadableFilesAreKeptAsideAndTheDefaultsUsed) {
  struct Case {
    const char* name;
    std::string bytes;
    int boxes;
    bool damaged;
  };
  const Case cases[] = {
      {"empty", "", 1, true},
      {"binary", std::string("\x00\xff\x13\x37\x80", 5), 1, true},
      {"not an object", "[1, 2]", 1, true},
      {"wrong member types", R"({"2": 5, "3": {"from": [1], "to": 7}, "x": {}, "4": {"from": {"id": "g"}}})", 0, false},
      {"unknown type numbers", R"({"99": {"from": {"id": 2, "prefix": 6}, "to": null}})", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path() + L".damaged");
    WriteFile(c.bytes);
    boxes.clear();
    // The errors' boxes as the shell shows them.
    const utils::ShowSink previous = utils::SetShowSink(
        [this](const CString& heading, const CString& body) { boxes.push_back(heading + L"\n" + body); });
    auto layer = std::make_unique<UnitsLayer>(path());
    utils::SetShowSink(previous);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    EXPECT_EQ(static_cast<int>(boxes.size()), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(boxes[0].Find(L"Units Converter: Error while reading units"), 0);
    }
    EXPECT_EQ(std::filesystem::exists(path() + L".damaged"), c.damaged);
    const auto defaults = UnitsLayer::BuildUnitTable();
    for (int type : {2, 3, 4, 7}) {
      ASSERT_TRUE(layer->GetTable().count(type));
      EXPECT_EQ(layer->GetTable().at(type).from, defaults.at(type).from) << type;
    }
    Open(*layer);
    EXPECT_EQ(layer->Result(0).GetUnit(), m7100::kUnitMil);
    layer->DestroyWindow();
    layer.reset();
    // The save after a failed load writes the defaults; the damaged file stays aside.
    const Json::Value saved = ReadFile();
    EXPECT_TRUE(saved.isMember("2"));
    if (std::string(c.name) == "unknown type numbers") {
      EXPECT_TRUE(saved.isMember("99"));
    }
  }
}

TEST_F(UnitsLayerTest, TypedTextsThatAreNoNumberLeaveTheRows) {
  auto layer = Make();
  EXPECT_TRUE(Type(layer->From(), L"10"));
  for (const wchar_t* typed : {L"abc", L"1e999", L"nan", L"-"}) {
    SCOPED_TRACE(WideToUtf8(typed));
    EXPECT_FALSE(Type(layer->From(), typed));
    EXPECT_EQ(layer->From().GetText(), CString(L"10"));
    EXPECT_EQ(layer->Result(0).GetText(), CString(L"0.39370079"));
  }
  // The editor takes 32 characters: the 33rd is not typed.
  EXPECT_TRUE(Type(layer->From(), L"123456789012345678901234567890123"));
  EXPECT_EQ(layer->From().GetText(), CString(L"12345678901234567890123456789012"));
}

}  // namespace
}  // namespace pm::test
