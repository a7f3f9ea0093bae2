/*
 * Checks how a module id, the levels flag and the trend axis become an analyser mode with its
 * kind, folders, catalogue texts and graph choice. The catalogue is registered before the first
 * lookup because the texts are compared through it.
 */
#include "modules/analyser/AnalyserMode.h"

#include <gtest/gtest.h>

#include "common/WorkLayout.h"
#include "core/fs/Paths.h"
#include "settings/TextCatalogue.h"

namespace {

TEST(AnalyserMode, TheModuleIdPicksFoldersTextsAndGraphs) {
  g_TextCatalogue.RegisterAll();
  const AppPaths& paths = pm::test::WorkLayout();
  // Ids 1 and 3 come twice: levels turns "Set" into "Project" for id 1, and trend axis 1 switches
  // the run-up graphs off for id 3. Id 9 keeps "Set" even with levels on.
  struct Case {
    int id;
    bool levels;
    int trendAxis;
    AnalyserMode::Kind kind;
    const wchar_t* folder;  // under the data folder
    const wchar_t* title;
    const wchar_t* word;
    const wchar_t* module;
    bool runupGraphs;
  } cases[] = {
      {1, false, 0, AnalyserMode::kAnalyser, L"KT9analyser", L"Set List", L"Set", L"Analyzer", false},
      {1, true, 0, AnalyserMode::kAnalyser, L"KT9analyser", L"Project List", L"Project", L"Analyzer", false},
      {2, true, 0, AnalyserMode::kRoute, L"KT9route", L"Route List", L"Route", L"Route", false},
      {3, false, 0, AnalyserMode::kRunup, L"KT9runup", L"Set List", L"Set", L"Runup", true},
      {3, false, 1, AnalyserMode::kRunup, L"KT9runup", L"Set List", L"Set", L"Runup", false},
      {9, true, 0, AnalyserMode::kOctave, L"KT9octave", L"Set List", L"Set", L"Octave Analysis", false},
  };
  for (const Case& c : cases) {
    const AnalyserMode mode = AnalyserMode::ForModule(c.id, c.levels, c.trendAxis);
    SCOPED_TRACE(c.id);
    EXPECT_EQ(mode.kind, c.kind);
    EXPECT_EQ(mode.projectFolder, JoinPath(paths.DataDir, c.folder));
    EXPECT_EQ(mode.discFolder, c.folder);
    // Ends the test on a null title, which the next line would dereference.
    ASSERT_NE(mode.listTitle, nullptr);
    EXPECT_EQ(mode.listTitle->str(), c.title);
    EXPECT_EQ(mode.itemWord->str(), c.word);
    EXPECT_EQ(mode.moduleName->str(), c.module);
    EXPECT_EQ(mode.runupGraphs, c.runupGraphs);
    EXPECT_EQ(mode.IsSavingMode(), c.kind != AnalyserMode::kRunup);
  }
  // Ids without a mode are not saving modes either, so IsSavingMode means more than "not run-up".
  for (int other : {0, 4, 5, 10, 12}) {
    const AnalyserMode mode = AnalyserMode::ForModule(other, true, 0);
    EXPECT_EQ(mode.kind, AnalyserMode::kNone) << other;
    EXPECT_TRUE(mode.projectFolder.empty()) << other;
    EXPECT_FALSE(mode.IsSavingMode()) << other;
  }
}

}  // namespace
