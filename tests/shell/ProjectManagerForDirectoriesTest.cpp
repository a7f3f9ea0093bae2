// The folder project keeper on real temporary folders: the listing and its repair, each
// command's refusal of an existing target or of a name that would leave the root, a copy
// that is whole or absent, and the volume copies that have nothing to do.

#include "shell/ProjectManagerForDirectories.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "common/WorkLayout.h"
#include "controls/lists/MySelectDlg.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every path under the folder (relative, "/" for folders) with the contents of its files.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  if (!fs::exists(folder)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).generic_string();
    tree[entry.is_directory() ? name + "/" : name] = entry.is_directory() ? "" : Read(entry.path());
  }
  return tree;
}

class ProjectManagerForDirectoriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(temp_.path()) / "KT9test";
    manager_.rootFolder = root_.wstring();
    manager_.discFolderName = L"KT9test";
    Write(root_ / "Gamma" / "settings.json", "{\"speed\": 25}");
    Write(root_ / "Gamma" / "data" / "run1.bin", "0123456789");
    Write(root_ / "Gamma" / "data" / "deep" / "run2.bin", "abc");
    Write(root_ / "Gamma" / "notes.txt", "bearing worn");
    fs::create_directories(root_ / "beta");
    Write(root_ / "alpha.txt", "a file, no project");
  }

  std::vector<std::string> Listed() {
    MySelectDlg list;
    manager_.ListProjects(list);
    std::vector<std::string> rows;
    for (UINT i = 0; i < list.GetCellCount(); ++i) {
      CString text;
      list.GetRowText(i, text);
      rows.push_back(fs::path(text.str()).string());
      EXPECT_EQ(list.GetItemId(i), 0u);
    }
    return rows;
  }

  pm::test::TempDir temp_;
  fs::path root_;
  ProjectManagerForDirectories manager_;
};

TEST_F(ProjectManagerForDirectoriesTest, ListsFoldersByNameWithoutCaseAndDropsUnfinishedOnes) {
  EXPECT_EQ(Listed(), (std::vector<std::string>{"beta", "Gamma"}));
  // An interrupted delete left its marker; an interrupted copy its ".tmp" folder, marked as being filled.
  Write(root_ / "Half" / "error.kt9", "");
  Write(root_ / "Half" / "data" / "run1.bin", "01");
  Write(root_ / "Copy.tmp" / "settings.json", "{}");
  Write(root_ / "Copy.tmp" / "error.kt9", "");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"beta", "Gamma"}));
  EXPECT_FALSE(fs::exists(root_ / "Half"));
  EXPECT_FALSE(fs::exists(root_ / "Copy.tmp"));
  EXPECT_TRUE(fs::exists(root_ / "alpha.txt"));
  // A missing root lists nothing and makes nothing.
  manager_.rootFolder = (root_ / "missing").wstring();
  EXPECT_TRUE(Listed().empty());
  EXPECT_FALSE(fs::exists(root_ / "missing"));
}

TEST_F(ProjectManagerForDirectoriesTest, CommandsRefuseExistingTargetsAndKeepBothProjects) {
  const auto before = Tree(root_);
  struct Case {
    const char* name;
    std::function<m7100::Ret()> run;
    m7100::Ret code;
  } cases[] = {
      {"create over a project", [&] { return manager_.CreateProject(L"beta"); }, m7100::ItemExists},
      {"rename onto a project", [&] { return manager_.RenameProject(L"Gamma", L"beta"); }, m7100::ItemExists},
      {"copy onto a project", [&] { return manager_.CopyProject(L"Gamma", L"beta"); }, m7100::ItemExists},
      {"copy onto a file", [&] { return manager_.CopyProject(L"Gamma", L"alpha.txt"); }, m7100::ItemExists},
      {"rename of a missing project", [&] { return manager_.RenameProject(L"Nothing", L"Other"); }, m7100::Write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), c.code);
    EXPECT_EQ(Tree(root_), before);
  }
}

TEST_F(ProjectManagerForDirectoriesTest, NamesThatLeaveTheRootAreRefusedByEveryCommand) {
  // A folder beside the root that ".." would reach.
  Write(fs::path(temp_.path()) / "outside" / "keep.txt", "keep");
  const auto before = Tree(temp_.path());
  for (const std::wstring& bad : {std::wstring(), std::wstring(L"."), std::wstring(L".."), std::wstring(L"a/b"),
                                  std::wstring(L"../outside"), std::wstring(L"a\\b"), std::wstring(L"tab\there")}) {
    SCOPED_TRACE(fs::path(bad).string());
    EXPECT_EQ(manager_.CreateProject(bad), m7100::InvalidName);
    EXPECT_EQ(manager_.CopyProject(L"Gamma", bad), m7100::InvalidName);
    EXPECT_EQ(manager_.CopyProject(bad, L"New"), m7100::InvalidName);
    EXPECT_EQ(manager_.RenameProject(L"Gamma", bad), m7100::InvalidName);
    EXPECT_EQ(manager_.RenameProject(bad, L"New"), m7100::InvalidName);
    EXPECT_EQ(manager_.DeleteProject(bad), m7100::InvalidName);
    EXPECT_EQ(manager_.ClearProject(bad), m7100::InvalidName);
    EXPECT_EQ(manager_.CopyToDisc({L"Gamma", bad}), m7100::InvalidName);
    EXPECT_FALSE(manager_.HasContent(bad));
    manager_.PrepareDiscFolder(bad);
    EXPECT_EQ(Tree(temp_.path()), before);
  }
}

TEST_F(ProjectManagerForDirectoriesTest, CreateCopyRenameClearAndDelete) {
  EXPECT_EQ(manager_.CreateProject(L"Fan 2"), m7100::NoError);
  EXPECT_TRUE(fs::is_directory(root_ / "Fan 2"));
  EXPECT_FALSE(manager_.HasContent(L"Fan 2"));
  // A name no folder on the volume keeps.
  EXPECT_EQ(manager_.CreateProject(L"Fan 3 "), m7100::InvalidName);

  EXPECT_EQ(manager_.CopyProject(L"Gamma", L"Delta"), m7100::NoError);
  EXPECT_EQ(Tree(root_ / "Delta"), Tree(root_ / "Gamma"));
  EXPECT_EQ(Tree(root_ / "Delta").size(), 6u);  // three files under two folders, a third below
  EXPECT_FALSE(fs::exists(root_ / "Delta.tmp"));
  EXPECT_FALSE(fs::exists(root_ / "Delta" / "error.kt9"));

  const auto delta = Tree(root_ / "Delta");
  EXPECT_EQ(manager_.RenameProject(L"Delta", L"Epsilon"), m7100::NoError);
  EXPECT_FALSE(fs::exists(root_ / "Delta"));
  EXPECT_EQ(Tree(root_ / "Epsilon"), delta);

  EXPECT_TRUE(manager_.HasContent(L"Epsilon"));
  EXPECT_EQ(manager_.ClearProject(L"Epsilon"), m7100::NoError);
  EXPECT_TRUE(fs::is_directory(root_ / "Epsilon"));
  EXPECT_FALSE(manager_.HasContent(L"Epsilon"));

  EXPECT_EQ(manager_.DeleteProject(L"Epsilon"), m7100::NoError);
  EXPECT_FALSE(fs::exists(root_ / "Epsilon"));
  EXPECT_FALSE(fs::exists(root_ / "Epsilon.err"));
  EXPECT_EQ(Tree(root_ / "Gamma").size(), 6u);  // the source untouched throughout
  EXPECT_EQ(Listed(), (std::vector<std::string>{"beta", "Fan 2", "Gamma"}));
}

TEST_F(ProjectManagerForDirectoriesTest, ACopyThatFailsLeavesNoTargetAndNoTemporaryFolder) {
  const auto before = Tree(root_);
  {
    pm::FaultScope faults;
    pm::FailCall("CopyFileData", 3, ERROR_DISK_FULL);
    EXPECT_EQ(manager_.CopyProject(L"Gamma", L"Delta"), m7100::NoSpace);
  }
  EXPECT_EQ(Tree(root_), before);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"beta", "Gamma"}));
  // The next attempt is not hindered by the failed one.
  EXPECT_EQ(manager_.CopyProject(L"Gamma", L"Delta"), m7100::NoError);
  EXPECT_EQ(Tree(root_ / "Delta"), Tree(root_ / "Gamma"));
}

TEST_F(ProjectManagerForDirectoriesTest, AFailedDeleteLeavesWhatIsLeftListedUnderItsName) {
  {
    pm::FaultScope faults;
    pm::FailCall("DeleteFileW", 2, ERROR_ACCESS_DENIED);
    EXPECT_NE(manager_.DeleteProject(L"Gamma"), m7100::NoError);
  }
  // What is left is the user's again, as the list shows: never hidden while its folder
  // stays, nor deleted behind the user's back by the next listing.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"beta", "Gamma"}));
  EXPECT_TRUE(fs::exists(root_ / "Gamma"));
  EXPECT_FALSE(fs::exists(root_ / "Gamma" / "error.kt9"));
}

TEST_F(ProjectManagerForDirectoriesTest, VolumeCommandsWithNothingToDo) {
  const fs::path disc = fs::path(pm::test::WorkLayout().FlashDiscDir) / "KT9test";
  fs::remove_all(disc);
  EXPECT_EQ(manager_.CopyToDisc({}), m7100::NoError);
  EXPECT_FALSE(fs::exists(disc));
  EXPECT_TRUE(manager_.OffersDiscExport());
  EXPECT_FALSE(manager_.OffersDiscData());
  EXPECT_FALSE(manager_.CanExportData(L"Gamma"));
  EXPECT_TRUE(manager_.CanCopyToDisc(L"Gamma"));
  // An empty project on the volume, marked as replaceable by a later export.
  manager_.PrepareDiscFolder(L"Gamma");
  EXPECT_EQ(Tree(disc), (std::map<std::string, std::string>{{"Gamma/", ""}, {"Gamma/script.kt9", ""}}));
  fs::remove_all(disc);
}

}  // namespace
