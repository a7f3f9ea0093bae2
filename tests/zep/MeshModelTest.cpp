/*
 * Checks how a mesh model is read from JSON, written back and loaded from files. Values pass from
 * JSON text through the unit and id readers into metres, radians and plain ids, and ToJson turns
 * them back into values with units. The round trip tests go through real text or a saved file,
 * because that is where precision, infinities and odd bytes could be lost. The loading test sets
 * LoadFile, which throws, against TryLoadFile, which returns an empty model for the same broken
 * input.
 */
#include "zep/MeshModel.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <climits>
#include <cmath>
#include <string>

#include "common/JsonText.h"
#include "common/TempDir.h"
#include "core/fs/UtilsError.h"
#include "core/io/JsonLayer.h"
#include "platform/base/TextCodec.h"
#include "settings/texts/TextsModules.h"

using pm::test::TempDir;
using pm::test::WriteFileBytes;

namespace {

constexpr double kPi = 3.14159265358979323846;

MeshModel FromText(const std::string& text) { return MeshModel(ParseJson(text)); }

}  // namespace

TEST(MeshModel, ReadsLengthsAnglesAndIdsAsDocumented) {
  // Both readers get the same JSON, and each converts only its own units. {"u":"mm","v":250} is
  // 0.25 as a length but stays 250 as an angle, and 100 grad is pi/2 as an angle but stays 100 as
  // a length. A unit in capitals, a missing unit or a bare number leaves the value as it is.
  struct Case {
    const char* json;
    double length;
    double angle;
  } units[] = {
      {R"({"u":"mm","v":250})", 0.25, 250.0},
      {R"({"u":"in","v":1})", 0.0254, 1.0},
      {R"({"u":"mils","v":1})", 0.0000254, 1.0},
      {R"({"u":"grad","v":100})", 100.0, kPi / 2},
      {R"({"u":"deg","v":180})", 180.0, kPi},
      {R"({"u":"MM","v":3})", 3.0, 3.0},
      {R"({"u":"yd","v":1})", 0.9144, 1.0},
      {R"({"u":"ft","v":2})", 0.6096, 2.0},
      {R"({"u":"um","v":5})", 0.000005, 5.0},
      {R"({"v":7})", 7.0, 7.0},
      {"0", 0.0, 0.0},
      {"1.5", 1.5, 1.5},
  };
  for (const Case& c : units) {
    const Json::Value value = ParseJson(c.json);
    EXPECT_DOUBLE_EQ(MeshModel::ReadLengthUnit(value), c.length) << c.json;
    EXPECT_DOUBLE_EQ(MeshModel::ReadAngleUnit(value), c.angle) << c.json;
  }
  // Text is read as far as it forms a whole number: blanks and a sign may lead, and reading stops
  // at the first other character, so "  -4x" gives -4 and "abc" gives 0. Text beyond the range of
  // int is held at its ends: "2147483648", one too many, gives INT_MAX.
  struct IdCase {
    const char* json;
    int id;
  } ids[] = {{R"("12abc")", 12}, {R"("abc")", 0}, {"7.9", 7}, {R"("  -4x")", -4}, {R"("+15")", 15},
             {R"("123456789012345678901234567890")", INT_MAX}, {R"("-123456789012345678901234567890")", INT_MIN},
             {R"("2147483648")", INT_MAX}, {R"("-2147483648")", INT_MIN}, {"null", 0}, {R"("")", 0}};
  for (const IdCase& c : ids) EXPECT_EQ(MeshModel::ReadId(ParseJson(c.json)), c.id) << c.json;

  // The two kinds of id differ: a vertex id is text, so the number 5 becomes "5", while a
  // direction id is an int, so "12abc" becomes 12. Lists that are absent stay empty and the
  // unknown member is passed over.
  const MeshModel model = FromText(
      R"({"vertices":[{"id":5,"x":{"u":"mm","v":250},"y":0,"z":{"u":"in","v":1}}],
          "dirs":[{"id":"12abc","vert_id":"5","azim":{"u":"deg","v":90},"elev":0}], "other": 1})");
  ASSERT_EQ(model.vertices.size(), 1u);
  EXPECT_EQ(model.vertices[0].id, "5");
  EXPECT_DOUBLE_EQ(model.vertices[0].x, 0.25);
  EXPECT_EQ(model.vertices[0].y, 0.0);
  EXPECT_DOUBLE_EQ(model.vertices[0].z, 0.0254);
  ASSERT_EQ(model.dirs.size(), 1u);
  EXPECT_EQ(model.dirs[0].id, 12);
  EXPECT_DOUBLE_EQ(model.dirs[0].azim, kPi / 2);
  EXPECT_TRUE(model.edges.empty());
  EXPECT_FALSE(model.hasCamera);
}

TEST(MeshModel, CameraIsKeptOnlyWhenPresentAndNotNull) {
  // An empty camera object counts as present, with its missing values read as 0, while null counts
  // as no camera at all.
  struct Case {
    const char* json;
    bool hasCamera;
    double scale;
  } cases[] = {{"{}", false, 0.0},
               {R"({"camera":null})", false, 0.0},
               {R"({"camera":{}})", true, 0.0},
               {R"({"camera":{"scale":2.5,"azimuth":1}})", true, 2.5}};
  for (const Case& c : cases) {
    const MeshModel model = FromText(c.json);
    EXPECT_EQ(model.hasCamera, c.hasCamera) << c.json;
    EXPECT_EQ(model.scale, c.scale) << c.json;
  }
}

TEST(MeshModel, WritesAModelThatReadsBackEqual) {
  MeshModel empty;
  Json::Value written;
  empty.ToJson(written);
  // Empty lists and an absent camera are left out instead of being written as empty members.
  EXPECT_EQ(CompactJson(written), "{}");
  EXPECT_EQ(MeshModel(written), empty);

  MeshModel model;
  // Doubled ids, an edge to a missing vertex and a direction without one are deliberate: the model
  // must keep them as they are, neither merged nor dropped.
  model.vertices = {{"A", 0.1, -2.0, 3.5}, {"B", 1e-9, 0.0, 7.25}, {"A", 1.0, 1.0, 1.0}};
  model.edges = {{"A", "B"}, {"B", "missing"}};
  model.dirs = {{3, "A", 0.3, -1.2}, {3, "B", kPi, kPi / 7}, {-1, "none", 0.0, 0.0}};
  model.hasCamera = true;
  model.azimuth = -0.5;
  model.elevation = 0.25;
  model.scale = 1.75;
  model.shift_x = 3.0;
  model.shift_y = -4.0;
  model.ToJson(written);
  // Lengths are written in metres, the unit they are held in, so they come back exactly. Angles go
  // from radians to degrees and back, which can change the last digits; hence the tolerance of
  // 1e-12 further down.
  EXPECT_EQ(CompactJson(written["dirs"][0]["azim"]["u"]), "\"deg\"");
  EXPECT_EQ(CompactJson(written["vertices"][0]["x"]["u"]), "\"m\"");
  // Goes through text, not the Json::Value itself, so that the digits printed for each double are
  // tested too.
  const MeshModel back(ParseJson(CompactJson(written)));
  ASSERT_EQ(back.vertices.size(), 3u);
  ASSERT_EQ(back.dirs.size(), 3u);
  for (std::size_t i = 0; i < model.vertices.size(); ++i) {
    EXPECT_EQ(back.vertices[i].id, model.vertices[i].id);
    EXPECT_EQ(back.vertices[i].x, model.vertices[i].x);
    EXPECT_EQ(back.vertices[i].z, model.vertices[i].z);
  }
  for (std::size_t i = 0; i < model.dirs.size(); ++i) {
    EXPECT_EQ(back.dirs[i].id, model.dirs[i].id);
    EXPECT_EQ(back.dirs[i].vert_id, model.dirs[i].vert_id);
    EXPECT_NEAR(back.dirs[i].azim, model.dirs[i].azim, 1e-12);
    EXPECT_NEAR(back.dirs[i].elev, model.dirs[i].elev, 1e-12);
  }
  EXPECT_EQ(back.edges.size(), 2u);
  EXPECT_EQ(back.edges[1].b, "missing");
  EXPECT_TRUE(back.hasCamera);
  EXPECT_EQ(back.shift_y, -4.0);

  MeshModel otherCamera = model;
  // Only the view differs here: EqualGeometry must not see it, while the full comparison must.
  otherCamera.scale = 9.0;
  EXPECT_TRUE(otherCamera.EqualGeometry(model));
  EXPECT_NE(otherCamera, model);
  MeshModel otherVertex = model;
  // Changes just the case of one id in the last vertex, so the comparison has to be exact and has
  // to reach the end of the list.
  otherVertex.vertices[2].id = "a";
  EXPECT_FALSE(otherVertex.EqualGeometry(model));
}

// Numbers beyond what JSON holds: angles in radians too large for degrees (read from the
// file), and infinite coordinates and view values and a NaN made in memory. Written and
// read again they keep their values, where the JSON writer alone would put null (read
// back as 0) for each.
TEST(MeshModel, NumbersBeyondJsonReadBackAsTheyWere) {
  MeshModel model = MeshModel::LoadFile(pm::Utf8ToWide(std::string(PM_TEST_DATA_DIR) + "/mesh-beyond-numbers.json"));
  ASSERT_EQ(model.vertices.size(), 2u);
  ASSERT_EQ(model.dirs.size(), 2u);
  // In degrees 1e307 radians would be about 5.7e308, above the largest double of about 1.8e308, so
  // the usual conversion on writing would overflow to infinity.
  EXPECT_EQ(model.dirs[0].azim, 1e307);
  EXPECT_EQ(model.dirs[1].azim, -1.7e308);
  model.vertices[0].x = HUGE_VAL;
  model.vertices[0].y = -HUGE_VAL;
  model.vertices[1].z = std::nan("");
  model.elevation = HUGE_VAL;
  model.shift_y = -HUGE_VAL;
  Json::Value written;
  model.ToJson(written);
  const MeshModel back(ParseJson(CompactJson(written)));
  ASSERT_EQ(back.vertices.size(), 2u);
  ASSERT_EQ(back.dirs.size(), 2u);
  EXPECT_EQ(back.vertices[0].x, HUGE_VAL);
  EXPECT_EQ(back.vertices[0].y, -HUGE_VAL);
  EXPECT_EQ(back.vertices[0].z, 0.5);
  // A NaN is not equal even to itself, so it needs isnan, and the two models cannot be compared as
  // a whole.
  EXPECT_TRUE(std::isnan(back.vertices[1].z));
  EXPECT_EQ(back.dirs[0].azim, 1e307);
  EXPECT_EQ(back.dirs[1].azim, -1.7e308);
  // This angle fits in degrees and takes the usual way through the conversion, so it is compared
  // with a tolerance.
  EXPECT_NEAR(back.dirs[0].elev, kPi / 4, 1e-12);
  EXPECT_TRUE(back.hasCamera);
  EXPECT_EQ(back.elevation, HUGE_VAL);
  EXPECT_EQ(back.shift_y, -HUGE_VAL);
  EXPECT_EQ(back.scale, 2.0);
  // Other texts where a number belongs stay a member of the wrong type.
  EXPECT_ANY_THROW(FromText(R"({"vertices":[{"id":"a","x":"infinity"}]})"));
}

// A model file the fuzzer made: ids holding bytes that are not UTF-8, and a control
// character and NUL bytes in an edge's end. Saved through the JSON layer and loaded again
// it is the same model.
TEST(MeshModel, ASavedModelLoadsEqualWhateverBytesItsTextsHeld) {
  TempDir dir;
  const MeshModel model = MeshModel::LoadFile(pm::Utf8ToWide(std::string(PM_TEST_DATA_DIR) + "/mesh-fuzz-texts.json"));
  ASSERT_EQ(model.vertices.size(), 2u);
  ASSERT_EQ(model.edges.size(), 1u);
  // size() counts NUL bytes as well. A reader that took the text as a C string would stop at the
  // first NUL and give a shorter one.
  EXPECT_EQ(model.edges[0].a.size(), 9u);
  Json::Value written;
  model.ToJson(written);
  const std::wstring saved = pm::Utf8ToWide(dir.File("saved.json"));
  ASSERT_EQ(JsonSaveFile(saved.c_str(), written), m7100::NoError);
  EXPECT_EQ(MeshModel::LoadFile(saved), model);
}

TEST(MeshModel, LoadersTellBrokenFilesAndWrongTypesApart) {
  g_TextsWavAnimation.BindTexts();
  TempDir dir;
  // The name is also the name of the file written for the case, so the names must differ from each
  // other.
  struct Case {
    const char* name;
    const char* text;  // null: no file
    bool loads;
  } cases[] = {
      {"good", R"({"vertices":[{"id":"a","x":1,"y":2,"z":3}]})", true},
      {"missing", nullptr, false},
      {"empty", "", false},
      {"not JSON", "{vertices:", false},
      {"text as length", R"({"vertices":[{"id":"a","x":"far"}]})", false},
      {"list as object", R"({"vertices":{"id":"a"}})", false},
      {"element not an object", R"({"edges":[5]})", false},
      {"object as id", R"({"vertices":[{"id":{"x":1}}]})", false},
      {"camera as number", R"({"camera":5})", false},
      {"top level array", "[1,2]", false},
      {"number beyond double", R"({"vertices":[{"id":"a","x":1e400}]})", false},
      {"direction id beyond int", R"({"dirs":[{"id":1e12}]})", false},
      {"deep nesting", nullptr, false},
      {"id not UTF-8", "{\"vertices\":[{\"id\":\"\xC3\x28\xFF\",\"x\":1}]}", false},
      {"nulls", R"({"vertices":[{"id":null,"x":null}],"edges":null,"dirs":[null]})", true},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File(c.name);
    std::string text = c.text != nullptr ? c.text : "";
    // Built here because 100000 nested brackets are too long for the table. Its null text
    // therefore does not mean a missing file, which is why the next line asks for the name again.
    if (std::string(c.name) == "deep nesting") text = std::string(100000, '[') + std::string(100000, ']');
    if (c.text != nullptr || std::string(c.name) == "deep nesting") WriteFileBytes(path, text);
    const std::wstring wpath(path.begin(), path.end());
    // Called outside the try block: for broken input it must return and not throw.
    const MeshModel tried = MeshModel::TryLoadFile(wpath);
    bool threw = false;
    try {
      // Only UtilsError is caught, so a parser or conversion error that got out in its own type
      // would fail the test. A numeric id of 1e12 is refused here, although a text id beyond int
      // is held at the limit.
      MeshModel::LoadFile(wpath);
    } catch (const utils::UtilsError& e) {
      threw = true;
      EXPECT_EQ(e.GetText(), CString(L"Error while loading model")) << c.name;
      EXPECT_FALSE(e.GetDetails().IsEmpty()) << c.name;
    }
    EXPECT_EQ(threw, !c.loads) << c.name;
    if (c.loads) {
      // Both inputs that load have one vertex, even the one made of nulls, so a result with
      // vertices cannot be mistaken for the empty model of a failure.
      EXPECT_FALSE(tried.vertices.empty()) << c.name;
    } else {
      EXPECT_EQ(tried, MeshModel()) << c.name;
    }
  }
}
