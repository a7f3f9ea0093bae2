// Alarm pens from the levels' colours, zones with their band texts, and the limits
// checkers built from a route item's limits entry.

#include <json/json.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "common/JsonText.h"

#include "analysis/limits/SpeedLimit.h"
#include "controls/AlarmPens.h"
#include "platform/ui/GdiObjects.h"
#include "controls/LimitZone.h"
#include "controls/LimitsChecker.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/sensors/IsoRecords.h"
#include "settings/TextCatalogue.h"
#include "settings/params/AlarmLevels.h"

namespace {

// Casts each wide character to one byte, so it gives the right text only for plain ASCII. The band
// texts compared through it hold just digits, signs, commas, points and spaces.
std::string Narrow(const CString& text) {
  std::string out;
  for (wchar_t c : std::wstring(text.GetString())) out.push_back(static_cast<char>(c));
  return out;
}

// These are COLORREF values, with red in the lowest byte: 0x0000FF is pure red, and 0x0099FF is
// red 0xFF with green 0x99.
constexpr COLORREF kOk = 0x009900;
constexpr COLORREF kWarning = 0x00F0FF;
constexpr COLORREF kAlert = 0x0099FF;
constexpr COLORREF kDanger = 0x0000FF;

// The colour of a zone's pen; -1 for a zone without pen.
long long ColourOf(const PenBrush* pen) { return pen == nullptr ? -1 : static_cast<long long>(pen->GetColour()); }

// Only the unit is set here; the rest is what a new MeasDef holds. Callers get a copy and change
// its detection or band before they make a checker.
MeasDef VelocityRms(const m7100::Unit& unit = m7100::kUnitMmPerS) {
  MeasDef d;  // stat, RMS, 10 to 1000 Hz
  d.settings.stat.unit = unit;
  return d;
}

// gtest builds a new fixture for each test, so levels and pens start fresh each time. The fixture
// also outlives the test body, which keeps the pens alive while local checkers and zones point to
// them.
class LimitsCheckerTest : public ::testing::Test {
 protected:
  LimitsCheckerTest() { g_TextCatalogue.RegisterAll(); }

  // Builds a checker from JSON text with the fixture's levels and pens. The zones carry plain
  // pointers to pens that pens_ owns, so clearing pens_ would leave them dangling.
  std::unique_ptr<LimitsChecker> Make(const std::string& entry, const MeasDef& measurement = VelocityRms(),
                                      const IsoMachineClass* machineClass = nullptr) {
    return CreateLimitsCheckerForEntry(ParseJson(entry), levels_, measurement, machineClass, pens_);
  }
  // Entries that give no limits yield a LimitsCheckerNone object, not a null pointer. A null
  // checker would make the cast give null and this return false, so the tests that expect no
  // checker would fail on it.
  static bool IsNone(const std::unique_ptr<LimitsChecker>& checker) {
    return dynamic_cast<LimitsCheckerNone*>(checker.get()) != nullptr;
  }

  Json::Value levels_ = m7100::Ex::MakeDefaultAlarmLevels();
  AlarmPens pens_;
};

// The hex digits are read as one number and used directly as the COLORREF, without swapping red
// and blue. A short form is not widened either: "#abc" is 0xABC. Text without the #, with no
// digits, with a bad digit or with seven digits gives 0, as do negative numbers and other JSON
// types.
TEST(AlarmPensTest, ColoursOfTheLevels) {
  struct Case {
    const char* json;
    COLORREF colour;
  };
  const Case cases[] = {
      {R"("#0099FF")", 0x0099FF}, {R"("#00f0ff")", 0x00F0FF}, {R"("#abc")", 0xABC},  {"255", 255},
      {R"("#GG0000")", 0},        {R"("0099FF")", 0},         {R"("#")", 0},        {R"("#1234567")", 0},
      {"-1", 0},                  {"true", 0},                {"null", 0},          {R"({"r": 1})", 0},
  };
  for (const Case& c : cases) {
    // The value is wrapped in a one-element array and taken out again, so the parser sees it as a
    // member of a larger document.
    EXPECT_EQ(ParseAlarmColour(ParseJson(std::string("[") + c.json + "]")[0]), c.colour) << c.json;
  }
}

// Get looks for a stored pen first and reads the levels only on a miss. A miss stores pens for the
// whole array, not just for the id asked for, which is why id 4 is later found with no levels
// given.
TEST(AlarmPensTest, PensAreMadeOnceAndKept) {
  AlarmPens pens;
  const Json::Value levels = m7100::Ex::MakeDefaultAlarmLevels();
  PenBrush* ok = pens.Get(1, levels);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->GetColour(), kOk);
  EXPECT_EQ(pens.Get(1, levels), ok);
  EXPECT_EQ(pens.Get(4, Json::Value())->GetColour(), kDanger);  // made with the first miss
  EXPECT_EQ(pens.Get(9, levels), nullptr);
  // A later array adds its new ids and keeps the pens handed out.
  const Json::Value other = ParseJson(R"([{"id": 1, "color": "#FFFFFF"}, {"id": 9, "color": 17}, {"id": "10"}])");
  // Id 9 is missing, so this call reads the new array. Id 1 is already stored and keeps its old
  // pen, because replacing it would leave pointers already handed out dangling. The entry whose id
  // is the text "10" is not stored.
  EXPECT_EQ(pens.Get(9, other)->GetColour(), 17u);
  EXPECT_EQ(pens.Get(1, other), ok);
  EXPECT_EQ(ok->GetColour(), kOk);
  EXPECT_EQ(pens.Get(10, other), nullptr);
  // Levels that are not an array are treated as holding no entries: the answer is null, with no
  // exception from the JSON library.
  EXPECT_EQ(pens.Get(11, Json::Value("no levels")), nullptr);
}

// A look-up of an id never stored answers null and makes nothing; clearing deletes every
// pen and brush once (the destructor after it deletes nothing twice).
TEST(AlarmPensTest, FindMakesNothingAndClearDeletesEachObjectOnce) {
  // The count covers the whole process, so the checks compare with this starting value and not
  // with zero.
  const std::size_t before = pm::LiveGdiObjectCount();
  {
    AlarmPens pens;
    const Json::Value levels = m7100::Ex::MakeDefaultAlarmLevels();
    EXPECT_EQ(pens.Find(1), nullptr);
    EXPECT_EQ(pens.Count(), 0u);
    ASSERT_NE(pens.Get(1, levels), nullptr);
    const std::size_t made = pens.Count();
    ASSERT_GT(made, 1u);
    // Each entry owns two GDI objects, a pen and a brush, so four entries would add eight.
    EXPECT_EQ(pm::LiveGdiObjectCount(), before + 2 * made);
    EXPECT_EQ(pens.Find(1), pens.Get(1, levels));
    EXPECT_EQ(pens.Find(77), nullptr);
    EXPECT_EQ(pens.Count(), made);
    pens.Clear();
    EXPECT_EQ(pens.Count(), 0u);
    EXPECT_EQ(pens.Find(1), nullptr);
    EXPECT_EQ(pm::LiveGdiObjectCount(), before);
    pens.Clear();
    // The table is left filled on purpose: the count after the block then shows that the
    // destructor frees what was made after the clearing.
    ASSERT_NE(pens.Get(4, levels), nullptr);  // made again after clearing
  }
  EXPECT_EQ(pm::LiveGdiObjectCount(), before);
}

// The table under the drawing's names: At never makes a slot, Set makes an empty one that
// takes a pen, and filling from levels skips entries without an id.
TEST(AlarmPensTest, AtThrowsForUnknownIdsAndSetMakesTheSlot) {
  const std::size_t before = pm::LiveGdiObjectCount();
  {
    ColourTable table;
    const Json::Value levels = ParseJson(R"([{"id": 1, "color": 255}, {"color": 3}, {"id": 2}])");
    ASSERT_NE(table.Get(1, levels), nullptr);
    // Of the three entries, the one without an id is skipped. Id 2 has no colour but is still
    // stored, with colour 0.
    EXPECT_EQ(table.Count(), 2u);
    EXPECT_EQ(table.At(1).GetColour(), 255u);
    EXPECT_EQ(table.At(2).GetColour(), 0u);
    EXPECT_THROW(table.At(3), std::out_of_range);
    EXPECT_EQ(table.Count(), 2u);  // the failed look-up made nothing
    // The reference points into the table, so filling it later needs no second call. It is valid
    // only until Clear removes the slot, and must not be used after that.
    std::unique_ptr<ColourPenBrush>& slot = table.Set(5);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(table.Count(), 3u);
    EXPECT_THROW(table.At(5), std::out_of_range);  // an empty slot holds no pen
    slot = std::make_unique<ColourPenBrush>(RGB(1, 2, 3));
    EXPECT_EQ(&table.At(5), slot.get());
    EXPECT_EQ(&table.Set(5), &slot);  // the same slot again
    // Ids 1, 2 and 5 each hold a pen and a brush, which makes six objects. The slot for 5 added
    // none while it was empty.
    EXPECT_EQ(pm::LiveGdiObjectCount(), before + 2 * 3);
    table.Clear();
    EXPECT_EQ(pm::LiveGdiObjectCount(), before);
  }
  EXPECT_EQ(pm::LiveGdiObjectCount(), before);
}

// Numbers are shown with three significant digits and no trailing zeros: 0.7924 becomes 0.792 and
// 0.04567 becomes 0.0457. A bound of -DBL_MAX or DBL_MAX means open on that side and is left out,
// so a zone open on both sides has an empty text.
TEST(LimitZoneTest, BandTexts) {
  struct Case {
    double lower, upper;
    const char* text;
  };
  const Case cases[] = {{-DBL_MAX, 2, "< 2"},       {2, 5, "> 2, < 5"},        {5, DBL_MAX, "> 5"},
                        {-DBL_MAX, DBL_MAX, ""},    {0.3962, 0.7924, "> 0.396, < 0.792"},
                        {-1.5, 0, "> -1.5, < 0"}, {2.8, DBL_MAX, "> 2.8"},
                        {0.0123, 0.04567, "> 0.0123, < 0.0457"}, {-DBL_MAX, 0.001234, "< 0.00123"}};
  for (const Case& c : cases) EXPECT_EQ(Narrow(LimitZone(nullptr, c.lower, c.upper, CString(), L' ').bandText), c.text);
  const LimitZone none;
  EXPECT_EQ(none.pen, nullptr);
  EXPECT_EQ(none.bandText, L"");
  EXPECT_EQ(none.description, L"");
  EXPECT_EQ(none.letter, L' ');
}

TEST_F(LimitsCheckerTest, UserLimits) {
  // Two limits part the values into three zones, so there must be one more alarm id than limits: 1
  // below 2, 2 from 2 up to 5, and 3 from 5 on.
  const auto checker = Make(R"({"type": "user", "lim_vals": [2, 5], "alarm_ids": [1, 2, 3],
                                "lim_unit": {"id": 5, "prefix": 5, "user": ""}})");
  ASSERT_FALSE(IsNone(checker));
  struct Case {
    double value;
    COLORREF colour;
    const char* band;
  };
  // A limit belongs to the zone above it: 2 is already a warning though the band reads "> 2". NaN
  // is neither below nor above a limit and lands in the top zone.
  const Case cases[] = {{1.9, kOk, "< 2"},   {2, kWarning, "> 2, < 5"}, {4.99, kWarning, "> 2, < 5"},
                        {5, kAlert, "> 5"},  {7, kAlert, "> 5"},        {NAN, kAlert, "> 5"},
                        {-1e300, kOk, "< 2"}};
  for (const Case& c : cases) {
    const LimitZone zone = checker->Evaluate(c.value, 25.0);
    EXPECT_EQ(ColourOf(zone.pen), c.colour) << c.value;
    EXPECT_EQ(Narrow(zone.bandText), c.band) << c.value;
    EXPECT_EQ(zone.description, L"");
    EXPECT_EQ(zone.letter, L' ');
  }
  // There is one line per limit, with the pen of the zone that starts there. The lowest zone has
  // no line, so its pen does not appear.
  const std::vector<LimitLine> lines = checker->GetZones();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].value, 2.0);
  EXPECT_EQ(ColourOf(lines[0].pen), kWarning);
  EXPECT_EQ(lines[1].value, 5.0);
  EXPECT_EQ(ColourOf(lines[1].pen), kAlert);
}

TEST_F(LimitsCheckerTest, UserLimitsInAnotherUnit) {
  // Limits are converted from the entry's unit to the measurement's: 2 mm/s becomes 0.002 m/s.
  // Values passed to Evaluate are therefore in the measurement's unit, and 0.003 falls between the
  // two limits.
  const auto checker = Make(R"({"type": "user", "lim_vals": [2, 5], "alarm_ids": [1, 2, 3],
                                "lim_unit": {"id": 5, "prefix": 5}})",
                            VelocityRms(m7100::kUnitMPerS));
  const std::vector<LimitLine> lines = checker->GetZones();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(lines[0].value, 0.002);
  EXPECT_DOUBLE_EQ(lines[1].value, 0.005);
  EXPECT_EQ(ColourOf(checker->Evaluate(0.003, 0).pen), kWarning);

  // A measurement without unit keeps the values.
  MeasDef binary;
  binary.type = kMeasBinary;
  binary.LoadDefaultSettings(kMeasBinary);
  const auto noUnit =
      Make(R"({"type": "user", "lim_vals": [2], "alarm_ids": [1, 2], "lim_unit": {"id": 5, "prefix": 5}})", binary);
  ASSERT_EQ(noUnit->GetZones().size(), 1u);
  EXPECT_EQ(noUnit->GetZones()[0].value, 2.0);

  // A unit that does not convert (volts, an unknown id, none) leaves the values.
  for (const char* unit : {R"({"id": 12, "prefix": 4})", R"({"id": 999})", R"("mm/s")"}) {
    // The last unit is the plain text "mm/s" and not an object, so it counts as no unit. The limit
    // stays 2 although the measurement is in m/s.
    const auto same = Make(std::string(R"({"type": "user", "lim_vals": [2, 5], "alarm_ids": [1, 2, 3], "lim_unit": )") +
                               unit + "}",
                           VelocityRms(m7100::kUnitMPerS));
    ASSERT_EQ(same->GetZones().size(), 2u) << unit;
    EXPECT_EQ(same->GetZones()[0].value, 2.0) << unit;
  }
}

TEST_F(LimitsCheckerTest, BadUserEntries) {
  // No checker: lengths that do not fit, no limits, arrays of another kind.
  for (const char* entry : {R"({"type": "user", "lim_vals": [2, 5], "alarm_ids": [1, 2]})",
                            R"({"type": "user", "lim_vals": [], "alarm_ids": [1]})",
                            R"({"type": "user", "alarm_ids": [1]})",
                            R"({"type": "user", "lim_vals": "2, 5", "alarm_ids": [1, 2, 3]})",
                            R"({"type": "user", "lim_vals": [2, 5], "alarm_ids": "1, 2, 3"})"}) {
    EXPECT_TRUE(IsNone(Make(entry))) << entry;
  }
  // A limit that is no number counts as 0; unknown or non-integer ids give zones without
  // pen that keep their band text; a NaN limit is passed over.
  const auto checker = Make(R"({"type": "user", "lim_vals": ["x", 5, "NaN"], "alarm_ids": [1, 9, "3", 4]})");
  // The limits are read as 0, 5 and NaN. Value 1 lies in the second zone, whose id 9 has no level
  // and so no pen. Value 6 is past 5, and as the NaN limit cannot end the third zone, it reaches
  // the fourth, with id 4.
  ASSERT_FALSE(IsNone(checker));
  const LimitZone zone = checker->Evaluate(1, 0);
  EXPECT_EQ(zone.pen, nullptr);
  EXPECT_EQ(Narrow(zone.bandText), "> 0, < 5");
  EXPECT_EQ(ColourOf(checker->Evaluate(-1, 0).pen), kOk);
  EXPECT_EQ(ColourOf(checker->Evaluate(6, 0).pen), kDanger);
  EXPECT_EQ(checker->GetZones()[0].value, 0.0);
}

TEST_F(LimitsCheckerTest, SpeedDependentLimit) {
  const auto checker = Make(R"({"type": "brenk", "coef": 1})");
  ASSERT_FALSE(IsNone(checker));
  // Evaluate takes the speed in turns per second while this function takes it per minute, so 10.0
  // in the calls below matches 600 here. The second border is twice the limit, 0.7924.
  const double limit = BrenkLimitAtSpeed(600, 0, 1);
  EXPECT_NEAR(limit, 0.3962, 1e-12);
  struct Case {
    double value;
    COLORREF colour;
  };
  // No "alarm_ids": the least severe, the middle and the most severe level.
  const Case cases[] = {{0.39, kOk},       {0.3962, kWarning},  {limit, kWarning}, {0.79, kWarning},
                        {0.7924, kDanger}, {2 * limit, kDanger}, {NAN, kDanger}};
  for (const Case& c : cases) EXPECT_EQ(ColourOf(checker->Evaluate(c.value, 10.0).pen), c.colour) << c.value;
  EXPECT_EQ(Narrow(checker->Evaluate(0.5, 10.0).bandText), "> 0.396, < 0.792");
  // The borders move with the speed passed to Evaluate, so there are no fixed lines to give.
  EXPECT_TRUE(checker->GetZones().empty());

  // The coefficient scales the limit; three alarm ids name the zones' levels.
  const auto scaled = Make(R"({"type": "brenk", "coef": 2, "alarm_ids": [4, 3, 1]})");
  // With coefficient 2 the borders are 0.7924 and 1.5848. Values 0.7, 0.8 and 1.6 fall into the
  // three zones in turn and take ids 4, 3 and 1 in the order written, even though severity falls.
  EXPECT_EQ(ColourOf(scaled->Evaluate(0.7, 10.0).pen), kDanger);
  EXPECT_EQ(ColourOf(scaled->Evaluate(0.8, 10.0).pen), kAlert);
  EXPECT_EQ(ColourOf(scaled->Evaluate(1.6, 10.0).pen), kOk);
  // Two ids are not enough: the levels decide.
  const auto two = Make(R"({"type": "brenk", "alarm_ids": [7, 8]})");
  // Ids 7 and 8 have no level, so using them would give zones without a pen, and ColourOf would
  // return -1.
  EXPECT_EQ(ColourOf(two->Evaluate(0.1, 10.0).pen), kOk);
  EXPECT_EQ(ColourOf(two->Evaluate(0.5, 10.0).pen), kWarning);
  EXPECT_EQ(ColourOf(two->Evaluate(1.0, 10.0).pen), kDanger);
}

TEST_F(LimitsCheckerTest, SpeedDependentLimitInTheMeasurementsUnitAndDetection) {
  MeasDef peak = VelocityRms(m7100::kUnitMPerS);
  peak.settings.stat.detection = 6;
  const auto checker = Make(R"({"type": "brenk"})", peak);
  // The limit of about 0.3962 mm/s is divided by 1000 for m/s and multiplied by the square root of
  // 2, the ratio of peak to RMS for a sine: about 0.00056. The values tried lie 0.1 percent to
  // each side, so rounding at the border does not matter.
  const double limit = BrenkLimitAtSpeed(600, 0, 1) / 1000 * std::sqrt(2.0);
  EXPECT_EQ(ColourOf(checker->Evaluate(limit * 0.999, 10.0).pen), kOk);
  EXPECT_EQ(ColourOf(checker->Evaluate(limit * 1.001, 10.0).pen), kWarning);

  MeasDef acceleration = VelocityRms(m7100::kUnitGAcc);
  acceleration.settings.stat.lowFrequency = 500;
  acceleration.settings.stat.highFrequency = 16000;
  const auto g = Make(R"({"type": "brenk"})", acceleration);
  ASSERT_FALSE(IsNone(g));
  EXPECT_EQ(ColourOf(g->Evaluate(0.15 * 0.999, 5.0).pen), kOk);  // 300 rpm on the flat start of the g curve
  EXPECT_EQ(ColourOf(g->Evaluate(0.15 * 1.001, 5.0).pen), kWarning);
}

TEST_F(LimitsCheckerTest, SpeedDependentLimitNeedsASeverityMeasurementAndLevels) {
  MeasDef crest = VelocityRms();
  crest.settings.stat.detection = 3;
  EXPECT_TRUE(IsNone(Make(R"({"type": "brenk"})", crest)));
  MeasDef binary;
  binary.type = kMeasBinary;
  binary.LoadDefaultSettings(kMeasBinary);
  EXPECT_TRUE(IsNone(Make(R"({"type": "brenk"})", binary)));
  EXPECT_TRUE(IsNone(CreateLimitsCheckerForEntry(ParseJson(R"({"type": "brenk"})"), Json::Value(), VelocityRms(), nullptr,
                                                 pens_)));
  // A coefficient that is no number stays 1.
  const auto text = Make(R"({"type": "brenk", "coef": "2"})");
  // The value tells the two cases apart: with coefficient 1 it lies between 0.3962 and 0.7924, a
  // warning, while with 2 it would be below the first border and fine.
  EXPECT_EQ(ColourOf(text->Evaluate(0.5, 10.0).pen), kWarning);
}

TEST_F(LimitsCheckerTest, IsoZonesOfTheMachineClass) {
  const IsoMachineClass group2{2, 0};
  const auto checker = Make(R"({"type": "iso10816"})", VelocityRms(), &group2);
  ASSERT_FALSE(IsNone(checker));
  struct Case {
    double value;
    COLORREF colour;
    wchar_t letter;
    const char* band;
  };
  // Each border belongs to the worse zone, so 1.4 is already B. The default levels give each of
  // the four zones its own colour.
  const Case cases[] = {{1.39, kOk, L'A', "< 1.4"},          {1.4, kWarning, L'B', "> 1.4, < 2.8"},
                        {2.8, kAlert, L'C', "> 2.8, < 4.5"}, {4.5, kDanger, L'D', "> 4.5"},
                        {100, kDanger, L'D', "> 4.5"}};
  for (const Case& c : cases) {
    const LimitZone zone = checker->Evaluate(c.value, 0);
    EXPECT_EQ(ColourOf(zone.pen), c.colour) << c.value;
    EXPECT_EQ(zone.letter, c.letter) << c.value;
    EXPECT_EQ(Narrow(zone.bandText), c.band) << c.value;
    EXPECT_EQ(zone.description, L"ISO 10816: Group2, rigid") << c.value;
  }
  const std::vector<LimitLine> lines = checker->GetZones();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_DOUBLE_EQ(lines[2].value, 4.5);
  EXPECT_EQ(ColourOf(lines[2].pen), kDanger);

  // The class of the entry when the channel has none; two levels: zones C and D share the last.
  const Json::Value two = ParseJson(R"([{"id": 1, "severity": 1, "color": "#000001"},
                                     {"id": 2, "severity": 2, "color": "#000002"}])");
  // A separate table is needed because pens_ already holds ids 1 and 2 in the default colours and
  // would keep them, so the colours 1 and 2 of these levels would not show.
  AlarmPens otherPens;
  const Json::Value entry = ParseJson(R"({"type": "iso10816", "mach_grp": 1, "mach_fnd": "flexible"})");
  const auto fromEntry = CreateLimitsCheckerForEntry(entry, two, VelocityRms(), nullptr, otherPens);
  ASSERT_FALSE(IsNone(fromEntry));
  EXPECT_EQ(fromEntry->Evaluate(3.4, 0).description, L"ISO 10816: Group1, flexible");
  // The first border lies between 3.4 and 3.6. With just two levels the second one serves
  // everything above it, so 12 gets the same pen as 3.6.
  EXPECT_EQ(ColourOf(fromEntry->Evaluate(3.4, 0).pen), 1);
  EXPECT_EQ(ColourOf(fromEntry->Evaluate(3.6, 0).pen), 2);
  EXPECT_EQ(ColourOf(fromEntry->Evaluate(12, 0).pen), 2);
}

TEST_F(LimitsCheckerTest, IsoZonesKeptInTheEntry) {
  const IsoMachineClass group2{2, 0};
  const auto checker = Make(R"({"type": "iso10816", "lim_vals": [1, 3], "alarm_ids": [1, 3, 4],
                                "mach_grp": 3, "mach_fnd": "flexible"})",
                            VelocityRms(), &group2);
  ASSERT_EQ(checker->GetZones().size(), 2u);
  // The entry's own limits, group and foundation win over the class passed in. Value 2 lies
  // between 1 and 3, so it takes the second id, 3, and the letter B.
  const LimitZone zone = checker->Evaluate(2, 0);
  EXPECT_EQ(ColourOf(zone.pen), kAlert);
  EXPECT_EQ(zone.letter, L'B');
  EXPECT_EQ(zone.description, L"ISO 10816: Group3, flexible");
  // Without group and foundation in the entry the class's table is used.
  const auto table =
      Make(R"({"type": "iso10816", "lim_vals": [1, 3], "alarm_ids": [1, 3, 4]})", VelocityRms(), &group2);
  EXPECT_EQ(table->GetZones().size(), 3u);
}

TEST_F(LimitsCheckerTest, NoChecker) {
  const IsoMachineClass group2{2, 0};
  const IsoMachineClass undefined{0, 0};
  MeasDef acceleration = VelocityRms(m7100::kUnitGAcc);
  struct Case {
    const char* entry;
    const IsoMachineClass* machineClass;
    const MeasDef measurement;
  };
  // The class passed in is valid in most of these cases, so the entry or the unit is what fails.
  // Group "2" as text is not taken as a number, the type must match in case, and an entry that is
  // not an object is accepted without an exception.
  const Case cases[] = {
      {R"({"type": "iso10816"})", nullptr, VelocityRms()},
      {R"({"type": "iso10816", "mach_grp": "2", "mach_fnd": "rigid"})", nullptr, VelocityRms()},
      {R"({"type": "iso10816"})", &undefined, VelocityRms()},
      {R"({"type": "iso10816"})", &group2, acceleration},
      {R"({"type": "ISO10816"})", &group2, VelocityRms()},
      {R"({"type": "none"})", &group2, VelocityRms()},
      {R"({"type": ""})", &group2, VelocityRms()},
      {R"({"type": {"user": 1}})", &group2, VelocityRms()},
      {R"({})", &group2, VelocityRms()},
      {R"("user")", &group2, VelocityRms()},
      {R"(null)", &group2, VelocityRms()},
  };
  for (const Case& c : cases) {
    const auto checker = Make(c.entry, c.measurement, c.machineClass);
    EXPECT_TRUE(IsNone(checker)) << c.entry;
    // The empty checker can be used like the others: it returns a zone without pen or text, so
    // callers need no test for null.
    const LimitZone zone = checker->Evaluate(3.0, 10.0);
    EXPECT_EQ(zone.pen, nullptr) << c.entry;
    EXPECT_EQ(zone.bandText, L"") << c.entry;
    EXPECT_EQ(zone.letter, L' ') << c.entry;
    EXPECT_TRUE(checker->GetZones().empty()) << c.entry;
  }
  // The ISO table needs levels.
  EXPECT_TRUE(IsNone(CreateLimitsCheckerForEntry(ParseJson(R"({"type": "iso10816"})"), ParseJson("[]"), VelocityRms(), &group2,
                                                 pens_)));
}

TEST_F(LimitsCheckerTest, FromTheRouteExtension) {
  Json::Value root(Json::objectValue);
  root["limits"]["alarms"] = levels_;
  // The item's number, written as text, is the key of its entry, next to the shared "alarms"
  // levels. Value 3 is above the limit 2 and so takes id 4.
  root["limits"]["17"] = ParseJson(R"({"type": "user", "lim_vals": [2], "alarm_ids": [1, 4]})");
  // Reading a missing key through jsoncpp's non-const operator[] inserts a null member. This copy
  // is compared at the end to show that look-ups such as the one for item 18 left the document
  // unchanged.
  const Json::Value before = root;
  const auto checker = CreateLimitsChecker(&root, 17, VelocityRms(), nullptr, pens_);
  EXPECT_EQ(ColourOf(checker->Evaluate(3, 0).pen), kDanger);
  EXPECT_TRUE(IsNone(CreateLimitsChecker(&root, 18, VelocityRms(), nullptr, pens_)));
  EXPECT_TRUE(IsNone(CreateLimitsChecker(nullptr, 17, VelocityRms(), nullptr, pens_)));
  const Json::Value noLimits = ParseJson(R"({"limits": "none", "borders": {}})");
  EXPECT_TRUE(IsNone(CreateLimitsChecker(&noLimits, 17, VelocityRms(), nullptr, pens_)));
  EXPECT_TRUE(IsNone(CreateLimitsCheckerByType(ParseJson("[1, 2]"), 0, VelocityRms(), nullptr, pens_)));
  EXPECT_EQ(root, before);  // reads add nothing
}

}  // namespace
