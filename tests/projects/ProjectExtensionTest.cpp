/*
 * Checks the project's JSON extension, "scriptex", which stores item limits, the alarm levels they
 * refer to, border file names and free members beside the tree. Limits go in through
 * SetItemLimits, which also brings in the levels they need, and come out through readers that
 * check the item and the JSON types. Further tests save and reopen, using the backup left by a
 * second save to recover from a damaged file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "RouteFixture.h"
#include "core/io/JsonLayer.h"
#include "projects/ProjectAnalyser.h"
#include "settings/params/AlarmLevels.h"

namespace {

using m7100::ProjectAnalyser;
using pm::test::FourLevelTree;
using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;
namespace fs = std::filesystem;

// The array is assigned before the loop, so that an empty id list gives an empty "alarm_ids" and
// not a missing member.
Json::Value LimitsWithIds(std::vector<unsigned> ids) {
  Json::Value limits(Json::objectValue);
  limits["type"] = "user";
  limits["alarm_ids"] = Json::Value(Json::arrayValue);
  for (unsigned id : ids) limits["alarm_ids"].append(id);
  return limits;
}

// Compared as text: a number read back from a file is a signed one in memory.
std::string Text(const Json::Value& value) {
  std::string text;
  JsonToCompactString(value, text);
  return text;
}

// Keeps the stored order, since the tests also check that added levels are appended at the end.
std::vector<unsigned> LevelIds(const Json::Value& levels) {
  std::vector<unsigned> ids;
  for (const Json::Value& level : levels) ids.push_back(level["id"].asUInt());
  return ids;
}

class ProjectExtensionTest : public pm::test::RouteFolder {
 protected:
  // The folder gets a tree but no extension entries, so the tests start without alarm levels.
  void SetUp() override {
    SaveTree(FourLevelTree());
    ASSERT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
  }
  ProjectAnalyser project;
};

TEST_F(ProjectExtensionTest, TheFirstItemLimitsCopyTheCallersLevelsWhole) {
  EXPECT_FALSE(project.HasAlarmLevels());
  EXPECT_TRUE(project.GetAlarmLevels().isNull());
  const Json::Value defaults = m7100::Ex::MakeDefaultAlarmLevels();
  // The project has no levels yet, so the default list is taken whole, including levels other than
  // 2 and 3.
  project.SetItemLimits(4, LimitsWithIds({2, 3}), defaults);
  EXPECT_EQ(project.GetAlarmLevels(), defaults);
  EXPECT_EQ(project.GetItemLimits(4), LimitsWithIds({2, 3}));
  EXPECT_TRUE(project.IsScriptexModified());
}

TEST_F(ProjectExtensionTest, LevelsAreOnlyAddedWhenAnItemRefersToThem) {
  // One stored level is enough to turn off the whole copy. From here on, levels come in one by
  // one.
  Json::Value own(Json::arrayValue);
  own.append(m7100::Ex::MakeAlarmLevel(1, 1, "#009900", "Ok"));
  project.SetAlarmLevels(own);
  Json::Value given = m7100::Ex::MakeDefaultAlarmLevels();
  given.append(m7100::Ex::MakeAlarmLevel(9, 9, "#FFFFFF", "Stop"));
  // 4 and 9 come in (once each, in the order the limit names them), 2 and 3 are not
  // referred to, 77 is known to nobody and is stored as it is.
  project.SetItemLimits(5, LimitsWithIds({4, 9, 1, 4, 77}), given);
  // Level 1 is already stored, 4 and 9 are appended, the second 4 adds nothing, and 77 is in
  // neither list.
  EXPECT_EQ(LevelIds(project.GetAlarmLevels()), (std::vector<unsigned>{1, 4, 9}));
  EXPECT_EQ(project.GetItemLimits(5), LimitsWithIds({4, 9, 1, 4, 77}));
  EXPECT_EQ(m7100::Ex::ParamAlarm(project.GetAlarmLevels()).ToText(Json::Value(77u)), CString(L"???"));
  // The interface the buffers call does the same.
  project.EvaluateLimits(8, LimitsWithIds({2}), given);
  // Level 2 goes behind 9: levels are appended in the order they are first needed, not sorted by
  // id.
  EXPECT_EQ(LevelIds(project.GetAlarmLevels()), (std::vector<unsigned>{1, 4, 9, 2}));
}

TEST_F(ProjectExtensionTest, UnchangedLimitsAndUnknownItemsChangeNothing) {
  project.SetItemLimits(4, LimitsWithIds({1}), m7100::Ex::MakeDefaultAlarmLevels());
  // Saving clears the change flag, so the checks below show what the following calls do by
  // themselves.
  ASSERT_EQ(project.SaveScriptex(), m7100::NoError);
  EXPECT_FALSE(project.IsScriptexModified());
  // The same limits are stored already, so the call flags no change, even with an empty level
  // list.
  project.SetItemLimits(4, LimitsWithIds({1}), Json::Value(Json::arrayValue));
  EXPECT_FALSE(project.IsScriptexModified());
  project.SetItemLimits(42, LimitsWithIds({1}), m7100::Ex::MakeDefaultAlarmLevels());
  EXPECT_FALSE(project.IsScriptexModified());
  // A member for a number that names no item is not handed out.
  Json::Value limits = project.GetScriptexMember("limits");
  limits["42"] = LimitsWithIds({2});
  // SetScriptexMember stores the object without checking its item numbers, so GetItemLimits has to
  // reject 42 when reading.
  project.SetScriptexMember("limits", limits);
  EXPECT_TRUE(project.GetItemLimits(42).isNull());
  EXPECT_TRUE(project.GetItemLimits(5).isNull());
}

TEST_F(ProjectExtensionTest, TheExtensionSavesAndOpensWithTheProject) {
  project.SetItemLimits(4, LimitsWithIds({1}), m7100::Ex::MakeDefaultAlarmLevels());
  project.SetScriptexMember("other", Json::Value("kept"));
  ASSERT_EQ(project.SaveScriptex(), m7100::NoError);
  ASSERT_EQ(project.SaveScriptex(), m7100::NoError);  // the first file is the backup now
  EXPECT_TRUE(Exists("scriptex.backup"));
  ProjectAnalyser reopened;
  ASSERT_EQ(reopened.Open(Folder(), L"Route", false), m7100::NoError);
  EXPECT_EQ(Text(reopened.GetItemLimits(4)), Text(LimitsWithIds({1})));
  EXPECT_EQ(reopened.GetScriptexMember("other").asString(), "kept");
  EXPECT_FALSE(reopened.IsScriptexModified());
  EXPECT_EQ(reopened.GetScriptexPath(), Path() + L"/scriptex");
  EXPECT_EQ(reopened.GetScriptPath(), Path() + L"/script");
}

TEST_F(ProjectExtensionTest, AnExtensionThatDoesNotParseIsSetAsideAndItsBackupRead) {
  project.SetItemLimits(4, LimitsWithIds({1}), m7100::Ex::MakeDefaultAlarmLevels());
  ASSERT_EQ(project.SaveScriptex(), m7100::NoError);
  ASSERT_EQ(project.SaveScriptex(), m7100::NoError);
  // The first text is cut-off JSON. The other two parse, but are an array and a number instead of
  // an object, and count as damage in the same way.
  for (const std::string& damage : {std::string("{\"limits\": "), std::string("[1, 2]"), std::string("7")}) {
    SCOPED_TRACE(damage);
    WriteFileBytes(File("scriptex"), damage);
    ProjectAnalyser reopened;
    ASSERT_EQ(reopened.Open(Folder(), L"Route", false), m7100::NoError);
    EXPECT_EQ(ReadFileBytes(File("scriptex.damaged")), damage);
    EXPECT_EQ(Text(reopened.GetItemLimits(4)), Text(LimitsWithIds({1})));  // from the backup
    // The next save of the extension keeps what the user had.
    ASSERT_EQ(reopened.SaveScriptex(), m7100::NoError);
    // The next round reads the backup again, so this save must not have put the damaged text
    // there.
    ProjectAnalyser again;
    ASSERT_EQ(again.Open(Folder(), L"Route", false), m7100::NoError);
    EXPECT_EQ(Text(again.GetItemLimits(4)), Text(LimitsWithIds({1})));
  }
}

TEST_F(ProjectExtensionTest, MembersOfTheWrongTypeReadAsMissing) {
  // The wrong types sit at different depths: "limits" is a number, the names of item 4 are a
  // string, item 5 is an array, and the list of item 8 mixes a number with a name.
  WriteFileBytes(File("scriptex"),
                 R"({"limits": 5, "borders": {"4": {"names": "b.txt"}, "5": ["x"], "8": {"names": [1, "ok.txt"]}}})");
  ProjectAnalyser reopened;
  ASSERT_EQ(reopened.Open(Folder(), L"Route", false), m7100::NoError);
  EXPECT_TRUE(reopened.GetAlarmLevels().isNull());
  EXPECT_FALSE(reopened.HasAlarmLevels());
  EXPECT_TRUE(reopened.GetItemLimits(4).isNull());
  EXPECT_TRUE(reopened.GetItemBorderFiles(4).empty());
  EXPECT_TRUE(reopened.GetItemBorderFiles(5).empty());
  // The number in the list is skipped without losing the usable name behind it.
  EXPECT_EQ(reopened.GetItemBorderFiles(8), (std::vector<std::wstring>{Path() + L"/borders/ok.txt"}));
  // Storing limits makes "limits" an object again.
  reopened.SetItemLimits(4, LimitsWithIds({1}), m7100::Ex::MakeDefaultAlarmLevels());
  EXPECT_EQ(Text(reopened.GetItemLimits(4)), Text(LimitsWithIds({1})));
  // No levels were stored, so the default list came in with the first limits.
  EXPECT_TRUE(reopened.HasAlarmLevels());
}

TEST_F(ProjectExtensionTest, BorderFilesArePlainNamesInTheBordersFolder) {
  Json::Value borders(Json::objectValue);
  // Names with a separator, the name ".." and the one with a control character are left out. The
  // last name is UTF-8 and comes back as the wide character U+00E4.
  for (const char* name : {"a.txt", "../../etc/passwd", "sub/b.txt", "..", "c\x01.txt", "\xC3\xA4.txt"}) {
    borders["4"]["names"].append(name);
  }
  borders["5"] = Json::Value(Json::objectValue);  // without "names"
  // The name itself is plain, but no item 42 exists, so no file is handed out for it.
  borders["42"]["names"].append("x.txt");
  project.SetScriptexMember("borders", borders);
  EXPECT_EQ(project.GetItemBorderFiles(4),
            (std::vector<std::wstring>{Path() + L"/borders/a.txt", Path() + L"/borders/\u00E4.txt"}));
  EXPECT_TRUE(project.GetItemBorderFiles(5).empty());
  EXPECT_TRUE(project.GetItemBorderFiles(42).empty());
}

}  // namespace
