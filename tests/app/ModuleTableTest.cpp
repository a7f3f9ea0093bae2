// The main window's module table against the pages the program registers at its start:
// every number of the table opens a page of its row's class, and the numbers without a
// page of their own (the camera tiles among them) open the launcher.

#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "app/ModulePages.h"
#include "boards/Instrument.h"
#include "modules/advbalancer/ScreenModulAdvBalancer.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "modules/balancer/ScreenModulBalancer.h"
#include "modules/bumptest/ScreenModulBumpTest.h"
#include "modules/calibration/ScreenModulCalib.h"
#include "modules/gliss/ScreenModulGliss.h"
#include "modules/kovan/ScreenModulKovan.h"
#include "modules/mca/ScreenModulMca.h"
#include "modules/recorder/ScreenModulRecorder.h"
#include "modules/servicetests/ScreenModulTests.h"
#include "modules/stethoscope/ScreenModulStethoscope.h"
#include "modules/ultrasound/ScreenModulUltrasound.h"
#include "modules/wavanimation/ScreenModulWavAnimation.h"
#include "modules/zep/ScreenModulZEP.h"
#include "shell/MainWindowScene.h"

namespace pm::test {
namespace {

// Opens every module number on a real main window and compares the page that appears with a fixed
// list of classes. The fixture builds on the base scene: SetUp puts the shared instrument, the
// picture folder and the registered pages into a known state before the test calls Make(), and
// TearDown puts the instrument back. The test then walks the numbers in one window, so each
// opening also has to replace what the one before it left.
class ModuleTable : public MainWindowScene {
 protected:
  void SetUp() override {
    MainWindowScene::SetUp();
    savedInstrument_ = GetInstrument();
    GetInstrument().InitCnt(1, 1);
    // Adjacent literals join into one wide string, so the narrow PM_SOURCE_DIR needs no
    // conversion.
    pictureFolder = L"" PM_SOURCE_DIR L"/data/skins";
    // The registry is reached through static calls and is not tied to one window, so it is emptied
    // first: the pages found later are those InstallModulePages() registers.
    CKT9Dlg::ClearModulePages();
    InstallModulePages();
  }
  void TearDown() override {
    MainWindowScene::TearDown();
    // Undoes InitCnt(1, 1) from SetUp, which changed the shared instrument and would otherwise
    // carry over into later tests.
    GetInstrument() = savedInstrument_;
  }

 private:
  Instrument savedInstrument_;
};

TEST_F(ModuleTable, EveryNumberOfTheTableOpensItsPageAndTheOthersTheLauncher) {
  struct Row {
    int number;
    // A type_info cannot be copied into a row; type_index wraps it as a value that can be stored
    // and compared.
    std::type_index page;
  };
  const Row rows[] = {
      {1, typeid(ScreenModulAnalyser)},     {2, typeid(ScreenModulAnalyser)},
      {3, typeid(ScreenModulAnalyser)},     {4, typeid(ScreenModulBalancer)},
      {5, typeid(ScreenModulRecorder)},     {6, typeid(ScreenModulStethoscope)},
      {7, typeid(ScreenModulGliss)},        {8, typeid(ScreenModulKovan)},
      {9, typeid(ScreenModulAnalyser)},     {10, typeid(ScreenModulCalib)},
      {11, typeid(ScreenModulBumpTest)},    {12, typeid(ScreenModulZEP)},
      {13, typeid(ScreenModulTests)},       {14, typeid(ScreenModulUltrasound)},
      {18, typeid(ScreenModulMca)},         {19, typeid(ScreenModulAdvBalancer)},
      {20, typeid(ScreenModulWavAnimation)},
  };
  // The table itself has exactly these rows, so no row of it goes untried.
  std::vector<int> tableNumbers;
  for (const CKT9Dlg::ModuleRow& row : CKT9Dlg::GetModuleTable()) tableNumbers.push_back(row.number);
  std::vector<int> tried;
  for (const Row& row : rows) tried.push_back(row.number);
  // Vector equality covers count and order too, so a row added, dropped, repeated or moved in the
  // table fails here.
  EXPECT_EQ(tableNumbers, tried);

  Make();
  MainLogCapture log;
  for (const Row& row : rows) {
    dlg->OpenModule(row.number, CString());
    ui.RunUntilIdle();
    Screen* page = dlg->GetModulePage();
    // Must stop the test on null, because typeid(*page) below would throw std::bad_typeid.
    ASSERT_NE(page, nullptr) << row.number;
    // Dereferencing gives the object's dynamic class, and the match is exact: a subclass of the
    // expected page fails.
    EXPECT_EQ(std::type_index(typeid(*page)), row.page) << row.number;
    EXPECT_EQ(dlg->GetLauncher(), nullptr) << row.number;
    EXPECT_EQ(CurrentPage, page) << row.number;
    // Numbers 1, 2, 3 and 9 share ScreenModulAnalyser, so the class alone cannot tell them apart.
    EXPECT_EQ(GetCurrentModule(), row.number);
  }
  // 0 and 21 lie just outside the table, 15 to 17 are its gap, and -1 is a negative number. The
  // first of them follows page 20, which must give way to the launcher.
  for (int number : {0, 15, 16, 17, 21, -1}) {
    dlg->OpenModule(number, CString());
    ui.RunUntilIdle();
    EXPECT_EQ(dlg->GetModulePage(), nullptr) << number;
    EXPECT_NE(dlg->GetLauncher(), nullptr) << number;
    EXPECT_EQ(CurrentPage, dlg->GetLauncher()) << number;
  }
  for (const std::string& line : log.Lines()) {
    // rfind with position 0 matches only at the start of the line, while the find below matches
    // anywhere in it.
    EXPECT_EQ(line.rfind("no page for module", 0), std::string::npos) << line;
    EXPECT_EQ(line.find("could not be made"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace pm::test
