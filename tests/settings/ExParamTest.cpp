// The typed JSON parameters: conversion, texts, checks, storing, the array element
// parameter and the typed-text row; wrong JSON types never escape as jsoncpp faults.

#include <json/json.h>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "common/JsonText.h"
#include "ExMessage.h"

#include "datamodel/units/Unit.h"
#include "settings/TextCatalogue.h"
#include "settings/params/ExParam.h"
#include "settings/params/ParamJson.h"
#include "settings/params/ParamTemplate.h"
#include "settings/params/ParamTextMap.h"

namespace {

using m7100::Ex::ActionOnUserEntry;
using m7100::Ex::Param;
using m7100::Ex::ParamInArray;
using m7100::Ex::ParamTemplate;

class ExParamTest : public ::testing::Test {
 protected:
  // Labels and the text of refusals are looked up by key, so the texts are registered before a
  // test asks for one.
  ExParamTest() { g_TextCatalogue.RegisterAll(); }

  // Accepts numbers strictly between 2 and 6. It is returned as a shared pointer because
  // ParamInArray wraps such a parameter.
  std::shared_ptr<ParamTemplate<float>> IntervalParam() {
    auto param = std::make_shared<ParamTemplate<float>>("lim_vals", 0.0F, std::vector<float>{});
    param->SetErrorSet(std::make_shared<m7100::Ex::ValidIntervalOpenedOpened<float>>(2.0F, 6.0F), L"out of range");
    return param;
  }
};

// The edge cases of the framework, one row each.
TEST_F(ExParamTest, IntervalErrorSetRejectsBoundsAndNonNumbers) {
  auto param = IntervalParam();
  struct Row {
    Json::Value value;
    bool valid;
  };
  // The bounds themselves are refused, whether written as real or integer, while 5.999 just fits.
  // Text, null and a boolean are no numbers here.
  const Row rows[] = {{Json::Value(2.0), false}, {Json::Value(6), false}, {Json::Value("abc"), false},
                      {Json::Value(4.0), true},  {Json::Value(5.999), true}, {Json::Value(), false},
                      {Json::Value(true), false}};
  for (const Row& row : rows) EXPECT_EQ(param->IsValid(row.value), row.valid) << row.value.toStyledString();

  Json::Value settings = ParseJson(R"({"lim_vals": 3})");
  const Json::Value before = settings;
  EXPECT_EQ(MessageOf<m7100::Ex::Error>([&] { param->SetValue(settings, Json::Value(6.0)); }), L"out of range");
  // A refused value must leave the settings as they were, so checking has to come before storing.
  EXPECT_EQ(settings, before);
  param->SetValue(settings, Json::Value(4.5));
  EXPECT_EQ(settings["lim_vals"].asDouble(), 4.5);
}

TEST_F(ExParamTest, NullAndWrongTypeAreRejectedWithTheBoundText) {
  auto param = IntervalParam();
  Json::Value settings(Json::objectValue);
  // The message tells two refusals apart: a wrong type gives "invalid value", a number outside the
  // interval gives "out of range".
  EXPECT_EQ(MessageOf<m7100::Ex::Error>([&] { param->SetValue(settings, Json::Value()); }), L"invalid value");
  // Read as a number, "4" would lie inside the interval, but text is not converted.
  EXPECT_EQ(MessageOf<m7100::Ex::Error>([&] { param->Validate(Json::Value("4")); }), L"invalid value");
  EXPECT_FALSE(settings.isMember("lim_vals"));

  ParamTemplate<unsigned> count("count", 1, {});
  EXPECT_EQ(MessageOf<m7100::Ex::Error>([&] { count.Validate(Json::Value(-1)); }), L"invalid value");
  EXPECT_EQ(MessageOf<m7100::Ex::Error>([&] { count.Validate(Json::Value(1.5)); }), L"invalid value");
  // 2.0 passes for an unsigned parameter because it has no fraction, unlike 1.5.
  EXPECT_EQ(MessageOf<m7100::Ex::Error>([&] { count.Validate(Json::Value(2.0)); }), L"(none)");
}

TEST_F(ExParamTest, WarningComesAfterTheValueWasStored) {
  m7100::Ex::ParamEnum type("type", "none", {"none", "iso10816"});
  // The two sets work in opposite ways: the error set holds the values that are allowed, the
  // warning set those that raise the warning.
  type.SetWarningSet(std::make_shared<m7100::Ex::ValidValues<std::string>>(std::set<std::string>{"iso10816"}),
                     L"take care");
  Json::Value settings(Json::objectValue);
  // A caller that catches Warning must not take the change as refused, since the new value is
  // already in the settings.
  EXPECT_EQ(MessageOf<m7100::Ex::Warning>([&] { type.SetValue(settings, Json::Value("iso10816")); }), L"take care");
  EXPECT_EQ(settings["type"].asString(), "iso10816");
  EXPECT_EQ(MessageOf<m7100::Ex::Warning>([&] { type.SetValue(settings, Json::Value("none")); }), L"(none)");
  EXPECT_EQ(type.ReadText(settings), "none");
  // A stored value of the wrong type, or settings that are no object, read as the default "none".
  EXPECT_EQ(type.ReadText(ParseJson(R"({"type": 3})")), "none");
  EXPECT_EQ(type.ReadText(ParseJson(R"([1])")), "none");
}

TEST_F(ExParamTest, TypedTextReadsTheLeadingNumber) {
  ParamTemplate<unsigned> count("count", 7, {});
  ParamTemplate<float> ratio("ratio", 1.0F, {});
  struct Row {
    const Param* param;
    std::wstring text;
    Json::Value expected;
  };
  // Reading stops at the first character that does not belong to the number: "12abc" gives 12 and
  // "1,5" gives 1, as the comma is no decimal point. Leading spaces are skipped, and a text
  // without a number gives 0.
  const Row rows[] = {
      {&count, L"12abc", Json::Value(12u)}, {&count, L"abc", Json::Value(0u)},  {&count, L" 42", Json::Value(42u)},
      {&ratio, L"1,5", Json::Value(1.0)},   {&ratio, L"2.25", Json::Value(2.25)}, {&ratio, L"x", Json::Value(0.0)},
  };
  for (const Row& row : rows) {
    const Json::Value value = row.param->FromText(row.text);
    // The row texts are plain ASCII, so narrowing them one character at a time is enough for the
    // failure output.
    EXPECT_TRUE(row.param->IsEqual(value, row.expected)) << std::string(row.text.begin(), row.text.end());
  }
  ParamTemplate<std::string> name("name", "", {});
  EXPECT_EQ(name.FromText(L"Pumpe \u00FC").asString(), "Pumpe \xC3\xBC");
  EXPECT_EQ(name.FromText(L"").asString(), "???");
}

TEST_F(ExParamTest, TextsOfValues) {
  ParamTemplate<float> ratio("ratio", 1.0F, {});
  EXPECT_EQ(ratio.ToText(Json::Value(1.5)), L"1.5");
  EXPECT_EQ(ratio.ToText(Json::Value(0.000012)), L"1.2e-05");
  // Floats are shown with six significant digits, so 123456789 loses its last three.
  EXPECT_EQ(ratio.ToText(Json::Value(123456789.0)), L"1.23457e+08");
  EXPECT_EQ(ratio.ToText(Json::Value("no number")), L"1");  // the default
  // What is shown reads back to the same float.
  const float stored = 0.1234567F;
  // 0.1234567 is shown as "0.123457", so the text reads back as the rounded number, which is what
  // it is compared with.
  EXPECT_TRUE(ratio.IsEqual(ratio.FromText(ratio.ToText(Json::Value(stored)).GetString()), Json::Value(0.123457)));

  ParamTemplate<unsigned> count("count", 3, {1, 2, 3});
  // 17 is not among the allowed values, yet it still has a text: showing a value does not check
  // it.
  EXPECT_EQ(count.ToText(Json::Value(17)), L"17");
  const auto allowed = count.GetAllowedValues();
  ASSERT_EQ(allowed.size(), 3u);
  EXPECT_EQ(allowed[2], Json::Value(3u));
  EXPECT_EQ(count.GetDefault(), Json::Value(3u));

  // A value with a bound text shows it; one without shows itself.
  ParamTemplate<std::string> type("type", "none", {});
  EXPECT_EQ(type.ToText(Json::Value("iso10816")), L"ISO 10816");
  EXPECT_EQ(type.ToText(Json::Value("no_such_value")), L"no_such_value");
  EXPECT_EQ(type.GetLabel(), L"Type");
  // A key without a bound text serves as its own label.
  EXPECT_EQ(ParamTemplate<float>("no_such_key", 0.0F, {}).GetLabel(), L"no_such_key");

  ParamTemplate<m7100::Unit> unit("lim_unit", m7100::kUnitUndefined, {m7100::kUnitMmPerS});
  Json::Value mmPerS(Json::objectValue);
  m7100::kUnitMmPerS.WriteJson(mmPerS);
  EXPECT_EQ(unit.ToText(mmPerS), L"mm/s");
  EXPECT_EQ(unit.GetAllowedValues().at(0), mmPerS);

  // Without a text provider there is no fallback and ToText throws. This comes last because ratio
  // can show no text afterwards.
  ratio.SetTextProvider(nullptr);
  EXPECT_THROW(ratio.ToText(Json::Value(1.0)), std::bad_function_call);
}

TEST_F(ExParamTest, EqualityByJsonThenByConvertedValue) {
  ParamTemplate<float> ratio("ratio", 1.0F, {});
  // As JSON, an integer 1 and a real 1.0 differ in type; both convert to the same float, and that
  // makes them equal. The text "1" below does not convert.
  EXPECT_TRUE(ratio.IsEqual(Json::Value(1), Json::Value(1.0)));
  EXPECT_TRUE(ratio.IsEqual(Json::Value(1u), Json::Value(1)));
  EXPECT_FALSE(ratio.IsEqual(Json::Value("1"), Json::Value(1)));
  EXPECT_FALSE(ratio.IsEqual(Json::Value(1.0), Json::Value(1.5)));
  // The base equality is that of JSON only.
  ActionOnUserEntry row("add_limit", nullptr);
  EXPECT_FALSE(row.IsEqual(Json::Value(1), Json::Value(1.0)));
  EXPECT_TRUE(row.IsEqual(Json::Value("a"), Json::Value("a")));

  ParamTemplate<m7100::Unit> unit("lim_unit", m7100::kUnitUndefined, {});
  // The objects differ as JSON by the empty "user" member but describe the same unit.
  Json::Value a = ParseJson(R"({"id": 5, "prefix": 5})");
  Json::Value b = ParseJson(R"({"id": 5, "prefix": 5, "user": ""})");
  EXPECT_TRUE(unit.IsEqual(a, b));
  EXPECT_FALSE(unit.IsEqual(a, ParseJson(R"({"id": 5, "prefix": 4})")));
}

TEST_F(ExParamTest, UnitParameterTakesTypedTextAsUserUnit) {
  ParamTemplate<m7100::Unit> unit("lim_unit", m7100::kUnitUndefined, {});
  const Json::Value typed = unit.FromText(L"bar/min");
  m7100::Unit read;
  ASSERT_TRUE(read.ReadJson(typed));
  EXPECT_TRUE(read.IsUser());
  EXPECT_EQ(read.UserName(), "bar/min");
  EXPECT_TRUE(unit.IsValid(Json::Value("no unit at all")));  // units always convert
  Json::Value settings(Json::objectValue);
  // Typed text takes the same way through FromText, so the stored JSON equals the one made above.
  unit.SetValueFromText(settings, L"bar/min");
  EXPECT_EQ(settings["lim_unit"], typed);
}

TEST_F(ExParamTest, ElementOfAnArray) {
  auto inner = IntervalParam();
  // The index counts from zero, while key and label count from one: index 2 is shown as 3.
  ParamInArray third(inner, 2);
  EXPECT_EQ(third.GetKey(), "lim_vals 3");
  EXPECT_EQ(third.GetLabel(), L"Limit Value 3");

  Json::Value settings = ParseJson(R"({"lim_vals": [3, 4]})");
  ParamInArray fifth(inner, 4);
  // Reading past the end gives null and does not extend the array.
  EXPECT_TRUE(fifth.GetValue(settings).isNull());
  // Writing index 4 of an array of two extends it to five: 3, 4, null, null, 5. Readers must
  // therefore cope with null elements.
  fifth.SetValue(settings, Json::Value(5.0));
  ASSERT_EQ(settings["lim_vals"].size(), 5u);
  EXPECT_TRUE(settings["lim_vals"][2].isNull());
  EXPECT_TRUE(settings["lim_vals"][3].isNull());
  EXPECT_EQ(fifth.GetValue(settings).asDouble(), 5.0);
  EXPECT_EQ(ParamInArray(inner, 1).GetValue(settings).asInt(), 4);

  // The inner checks hold; a rejected value changes nothing.
  const Json::Value before = settings;
  EXPECT_EQ(MessageOf<m7100::Ex::Error>([&] { ParamInArray(inner, 0).SetValue(settings, Json::Value(9.0)); }),
            L"out of range");
  EXPECT_EQ(settings, before);

  // A missing array is created.
  Json::Value empty(Json::objectValue);
  ParamInArray(inner, 0).SetValueFromText(empty, L"3.5");
  EXPECT_EQ(empty["lim_vals"][0].asDouble(), 3.5);
}

TEST_F(ExParamTest, WrongJsonTypesGiveAnErrorAndKeepTheSettings) {
  auto inner = IntervalParam();
  Json::Value notArray = ParseJson(R"({"lim_vals": "3, 4"})");
  const Json::Value before = notArray;
  // 3.0 is a valid limit, so the refusal is due to the text stored where the array belongs.
  EXPECT_EQ(MessageOf<m7100::Ex::Error>([&] { ParamInArray(inner, 0).SetValue(notArray, Json::Value(3.0)); }),
            L"invalid value");
  EXPECT_EQ(notArray, before);
  EXPECT_TRUE(ParamInArray(inner, 0).GetValue(notArray).isNull());

  // Here the settings themselves are a text. jsoncpp treats looking up a member in one as a usage
  // fault, so the type has to be tested first.
  Json::Value text("settings");
  EXPECT_EQ(MessageOf<m7100::Ex::Error>([&] { inner->SetValue(text, Json::Value(3.0)); }), L"invalid value");
  EXPECT_EQ(text, Json::Value("settings"));
  EXPECT_TRUE(inner->GetValue(text).isNull());
  EXPECT_TRUE(inner->GetValue(ParseJson("[1, 2]")).isNull());

  // A null settings value becomes an object.
  Json::Value null;
  inner->SetValue(null, Json::Value(3.0));
  EXPECT_EQ(null["lim_vals"].asDouble(), 3.0);
}

TEST_F(ExParamTest, ActionRowRunsItsActionOnTypedText) {
  std::wstring seen;
  // The action receives the settings by reference and decides itself what to write into them.
  ActionOnUserEntry row("add_limit", [&seen](Json::Value& settings, const std::wstring& text) {
    seen = text;
    settings["touched"] = true;
  });
  row.textEntry = true;
  Json::Value settings(Json::objectValue);
  row.SetValueFromText(settings, L"4.5");
  EXPECT_EQ(seen, L"4.5");
  EXPECT_TRUE(settings["touched"].asBool());
  EXPECT_EQ(row.GetLabel(), L"Add Limit Value");
  // The row has no value of its own, hence a null default, no choices, and no objection even to a
  // text.
  EXPECT_TRUE(row.GetDefault().isNull());
  EXPECT_TRUE(row.GetAllowedValues().empty());
  EXPECT_TRUE(row.IsValid(Json::Value("anything")));

  ActionOnUserEntry empty("add_limit", nullptr);
  // A row without an action can be built and asked for its label; it throws when text is entered.
  EXPECT_THROW(empty.SetValueFromText(settings, L"1"), std::bad_function_call);
}

TEST(ParamJsonTest, ReadsNeverAddMembers) {
  const Json::Value object = ParseJson(R"({"17": {"type": "user"}, "name": "x"})");
  EXPECT_EQ(GetJsonMemberByInt(object, 17)["type"].asString(), "user");
  EXPECT_TRUE(GetJsonMemberByInt(object, 18).isNull());
  EXPECT_TRUE(GetJsonMember(object, "missing").isNull());
  EXPECT_TRUE(GetJsonMember(Json::Value("text"), "name").isNull());
  EXPECT_TRUE(GetJsonMember(ParseJson("[1]"), "0").isNull());
  // The plain operator[] of jsoncpp adds a null member for a missing name, so the size is checked
  // to show that the lookups added nothing.
  EXPECT_EQ(object.size(), 2u);

  Json::Value target;
  // A null target becomes an object, and the number turns into the member name "-3".
  EXPECT_TRUE(SetJsonMemberByInt(target, -3, Json::Value(1)));
  EXPECT_EQ(target["-3"].asInt(), 1);
  Json::Value array = ParseJson("[1]");
  // An array is refused with false and not written to, even though a number could be taken for an
  // index.
  EXPECT_FALSE(SetJsonMemberByInt(array, 1, Json::Value(2)));
  EXPECT_EQ(array, ParseJson("[1]"));
  EXPECT_EQ(IntToStdString(-17), "-17");
}

TEST(ParamJsonTest, Utf8Texts) {
  // The literal is split because a hex escape takes in all hex digits that follow, and "be" would
  // be read as part of it.
  EXPECT_EQ(Utf8ToCString("\xC3\xBC" "ber"), L"\u00FCber");
  EXPECT_EQ(Utf8ToWide("caf\xC3\xA9"), L"caf\u00E9");
  EXPECT_EQ(DecodeUtf8("\xE2\x82\xAC"), L"\u20AC");
  EXPECT_EQ(Utf8ToCString(""), L"");
}

TEST(ParamTextMapTest, BoundTextFollowsItsTarget) {
  CString text(L"first");
  ParamTextMap::Bind("param_text_map_test", &text);
  EXPECT_EQ(ParamTextMap::GetText("param_text_map_test"), L"first");
  // The map holds the address and not a copy, so a changed text shows at once and the CString must
  // live as long as its binding.
  text = L"second";
  EXPECT_EQ(ParamTextMap::GetText("param_text_map_test"), L"second");
  CString other(L"other");
  ParamTextMap::Bind("param_text_map_test", &other);
  EXPECT_EQ(ParamTextMap::GetText("param_text_map_test"), L"other");
  // Binding null removes the entry, which must happen here because other is a local variable that
  // the map would still point to.
  ParamTextMap::Bind("param_text_map_test", nullptr);
  EXPECT_EQ(ParamTextMap::GetText("param_text_map_test"), L"param_text_map_test");
  // An unbound key is returned as its own text, decoded from UTF-8.
  EXPECT_EQ(ParamTextMap::GetText("unbound \xC3\xA4"), L"unbound \u00E4");
}

}  // namespace
