/*
 * Checks how a project's path is formed, which names a project folder may be renamed from and to,
 * and how unsigned numbers are taken from JSON. The rename tests work on real folders in a
 * temporary directory and look at both the result code and what exists afterwards. The JSON tests
 * use small arrays in memory with missing and negative members.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include <limits>
#include <string>

#include "common/TempDir.h"
#include "core/fs/Paths.h"
#include "core/values/ValueFunctions.h"
#include "files/Project.h"
#include "platform/base/WinFile.h"

namespace {

TEST(Project, PathJoinsFolderAndName) {
  m7100::Project project;
  EXPECT_EQ(project.state, 0u);
  project.name = L"route";
  // Without a folder the name stands alone, with no separator in front.
  EXPECT_EQ(project.GetPath(), L"route");
  project.folder = L"/data/routes";
  EXPECT_EQ(project.GetPath(), L"/data/routes/route");
}

TEST(RenameProjectFolder, ResultCodes) {
  pm::test::TempDir dir;
  const std::wstring folder = dir.wpath();
  ASSERT_TRUE(CreateDirectoryW(JoinPath(folder, L"old").c_str(), nullptr));
  pm::test::WriteFileBytes(dir.File("taken"), "x");

  // The arguments are the parent folder, the new name, then the old name. A plain file called
  // "taken" blocks the new name just as a folder would.
  EXPECT_EQ(RenameProjectFolder(folder, L"taken", L"old"), m7100::ItemExists);
  EXPECT_EQ(RenameProjectFolder(folder, L"new", L"missing"), m7100::Write);
  EXPECT_EQ(RenameProjectFolder(folder, L"new", L"old"), m7100::NoError);
  EXPECT_TRUE(FileExists(JoinPath(folder, L"new")));
  EXPECT_FALSE(FileExists(JoinPath(folder, L"old")));
}

TEST(RenameProjectFolder, OnlyPlainNamesAreAccepted) {
  pm::test::TempDir dir;
  const std::wstring folder = dir.wpath();
  ASSERT_TRUE(CreateDirectoryW(JoinPath(folder, L"old").c_str(), nullptr));
  // Each of these is refused in either position, so neither end of a rename can lead out of the
  // parent folder.
  for (const wchar_t* bad : {L"../escape", L"..", L"a/b", L"a\\b", L"tab\tname", L""}) {
    EXPECT_EQ(RenameProjectFolder(folder, bad, L"old"), m7100::InvalidName) << bad;
    EXPECT_EQ(RenameProjectFolder(folder, L"fine", bad), m7100::InvalidName) << bad;
  }
  EXPECT_TRUE(FileExists(JoinPath(folder, L"old")));
}

// A folder made outside the program under a name the program would not give ("Pump.", with
// a trailing blank) is renamed to a name it gives; the refused name is always the new one.
TEST(RenameProjectFolder, AFolderNamedOutsideTheProgramCanBeRenamedToAValidName) {
  pm::test::TempDir dir;
  const std::wstring folder = dir.wpath();
  for (const wchar_t* outside : {L"Pump.", L"Fan ", L"a:b"}) {
    ASSERT_TRUE(CreateDirectoryW(JoinPath(folder, outside).c_str(), nullptr));
    // The rule for new names is stricter than for old ones: "Pump." is accepted as the old name
    // below but refused here, even when the folder already bears it.
    EXPECT_EQ(RenameProjectFolder(folder, L"Pump.", outside), m7100::InvalidName) << outside;
    EXPECT_EQ(RenameProjectFolder(folder, L"PumpTwo", outside), m7100::NoError) << outside;
    EXPECT_TRUE(FileExists(JoinPath(folder, L"PumpTwo")));
    EXPECT_FALSE(FileExists(JoinPath(folder, outside)));
    // Frees the name for the next pass, which would otherwise get ItemExists.
    ASSERT_TRUE(RemoveDirectoryW(JoinPath(folder, L"PumpTwo").c_str()));
  }
}

TEST(ProjectJson, SortAndCollectUnsignedMembers) {
  EXPECT_TRUE(SortJsonArrayByUInt(Json::Value(), "severity", 0).empty());
  EXPECT_TRUE(SortJsonArrayByUInt(Json::Value(Json::arrayValue), "severity", 0).empty());

  Json::Value array(Json::arrayValue);
  for (int severity : {3, -1, 1}) {
    Json::Value level(Json::objectValue);
    level["severity"] = severity;
    level["tag"] = severity;
    array.append(level);
  }
  Json::Value noKey(Json::objectValue);
  noKey["tag"] = 99;
  array.append(noKey);
  // The sort keys are 3, 2 (for -1), 1 and 2 (for the missing key), giving the order 1, 2, 2, 3.
  const auto sorted = SortJsonArrayByUInt(array, "severity", 2);
  ASSERT_EQ(sorted.size(), 4u);
  EXPECT_EQ(sorted[0]["tag"].asInt(), 1);
  // -1 is not unsigned: it sorts with the default 2, as does the element without key.
  EXPECT_EQ(sorted[3]["tag"].asInt(), 3);
  EXPECT_EQ(array[0]["tag"].asInt(), 3);  // the array itself is unchanged

  // Collecting keeps the array's order and skips unusable members instead of replacing them with a
  // default.
  EXPECT_EQ(CollectJsonUInts(array, "severity"), (std::vector<std::uint32_t>{3, 1}));
  // Text is not converted, even when it spells a number.
  EXPECT_EQ(JsonUIntOr(Json::Value("7"), 5), 5u);
  EXPECT_EQ(JsonUIntOr(Json::Value(7u), 5), 7u);
}

}  // namespace
