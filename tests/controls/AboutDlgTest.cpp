/*
 * Drives the about box through scripted keys, clock steps and checks, and compares what it shows
 * and what it writes to disc. Each test queues its script first and then calls DoModal, whose loop
 * plays the steps; values gathered by the steps are compared after it returns. The fixture points
 * the battery reading at a temporary folder and empties the log and volume folders, which all
 * tests of the process share through one work layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "common/WorkLayout.h"
#include "controls/DialogScene.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/dialogs/AboutDlg.h"
#include "core/text/Version.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/KeyboardTest.h"
#include "controls/dialogs/WindowPosDlg.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/draw/WindowHelpers.h"
#include "core/MainLogCapture.h"
#include "core/fs/AppPaths.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "platform/system/PowerStatus.h"

namespace {

namespace fs = std::filesystem;
using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

using pm::test::WorkLayout;

class AboutBox : public pm::test::DialogScene {
 protected:
  // The default style has the levels on F7; the derived fixture passes 0, where F10 toggles them.
  explicit AboutBox(int style = 2) : DialogScene(style) {}
  void SetUp() override {
    DialogScene::SetUp();
    volume_ = pm::WideToUtf8(WorkLayout().FlashDiscDir);
    logs_ = pm::WideToUtf8(WorkLayout().LogDir);
    // The volume folder stays absent until a test or an export makes it, while the log folder is
    // made anew and empty.
    fs::remove_all(volume_);
    fs::remove_all(logs_);
    fs::create_directories(logs_);
    // A machine without a battery: no reading.
    pm::SetPowerSupplyRoot(pm::Utf8ToWide(supplies_.path()));
  }
  void TearDown() override {
    // The supply root and the armed faults are global, so they are undone here or they would reach
    // the next test.
    pm::SetPowerSupplyRoot(L"");
    pm::ResetFaults();
    DialogScene::TearDown();
  }
  void SaveScreen(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "html-progress-notes";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  // Writes a battery in the form of the kernel's power supply files: a folder with type, capacity
  // and status.
  void Battery(int percent) {
    fs::create_directories(supplies_.File("BAT0"));
    WriteFileBytes(supplies_.File("BAT0/type"), "Battery\n");
    WriteFileBytes(supplies_.File("BAT0/capacity"), std::to_string(percent) + "\n");
    WriteFileBytes(supplies_.File("BAT0/status"), "Discharging\n");
  }
  // A missing folder gives an empty list. The names are sorted because directory iteration has no
  // fixed order.
  std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    if (fs::is_directory(folder))
      for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string volume_, logs_;
  pm::test::TempDir supplies_;
};

class AboutBoxButtons : public AboutBox {
 protected:
  AboutBoxButtons() : AboutBox(0) {}
};

TEST_F(AboutBox, RowsWithoutCalibrationAndTheBatteryRefreshedEveryFiveSeconds) {
  AboutDlg dialog;
  std::vector<std::wstring> labels, values;
  CRect rect;
  std::wstring batteryAtStart, batteryBefore, batteryAfter;
  ui.ScriptCall([&] {
    for (int i = 0; i < AboutDlg::kRowCount; ++i) {
      // Hidden rows are skipped, so the indexes into labels and values below count visible rows,
      // not row numbers.
      if (!dialog.RowLabel(i).IsWindowVisible()) continue;
      labels.push_back(dialog.RowLabel(i).GetStoredText().str());
      values.push_back(dialog.RowValue(i).GetStoredText().str());
    }
    dialog.GetWindowRect(&rect);
    batteryAtStart = dialog.RowValue(AboutDlg::kBatteryRow).GetStoredText().str();
    SaveScreen("about-box");
    // The battery appears only after the opening value was taken, so 42% can show only through a
    // later refresh.
    Battery(42);
  });
  // The clock stops one millisecond short of the refresh, where the old value must still stand;
  // the next single millisecond must bring the new one.
  ui.ScriptAdvance(AboutDlg::kBatteryMs - 1);
  ui.ScriptCall([&] { batteryBefore = dialog.RowValue(AboutDlg::kBatteryRow).GetStoredText().str(); });
  ui.ScriptAdvance(1);
  ui.ScriptCall([&] { batteryAfter = dialog.RowValue(AboutDlg::kBatteryRow).GetStoredText().str(); });
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"Version:", L"Built:", L"Installed:", L"Disc Capacity:",
                                               L"Used Space:", L"Free Space:", L"PX6_DISC Free Space:",
                                               L"Battery:"}));
  const int h = GetFontHeight(&GetTheme().Font(4));
  // Eight visible rows of font height plus 2, with 10 above and below: a font height of 20 would
  // give 10 + 176 + 10 = 196.
  EXPECT_EQ(rect.Height(), 10 + 8 * (h + 2) + 10);
  EXPECT_EQ(batteryAtStart, L"100%");  // no reading (255) shows as full
  EXPECT_EQ(batteryBefore, L"100%");
  EXPECT_EQ(batteryAfter, L"42%");
  // The version and build date of the program, as its --version prints them.
  EXPECT_EQ(values[0], AppVersionText());
  EXPECT_EQ(values[1], AppBuildDate());
  EXPECT_EQ(values[1].size(), 10u);
  EXPECT_EQ(values[1].substr(0, 2), L"20");
  // Index 6 is the PX6_DISC row, as the label list above shows.
  EXPECT_NE(values[6].find(L'%'), std::wstring::npos);
}

TEST_F(AboutBox, F7TogglesTheBatteryLevelsAndServiceKeysNeedTheMarker) {
  // Both passes press the same keys; only the window position dialog and its key label depend on
  // the marker file.
  for (bool marker : {false, true}) {
    SCOPED_TRACE(marker ? "marker" : "no marker");
    fs::remove_all(volume_);
    if (marker) {
      fs::create_directories(volume_);
      // The marker is an empty file: its presence is what counts.
      WriteFileBytes(volume_ + "/mirebald.flg", "");
    }
    AboutDlg dialog;
    bool detailsShown = false, rowsHiddenThen = false, rowsBack = false, windowPosOpen = false, keyTestOpen = false;
    std::wstring line0;
    CString key3;
    ui.ScriptCall([&] { key3 = GetSoftKeyBar().GetKeyText(3); });
    ui.ScriptKey(VK_F7);
    ui.ScriptCall([&] {
      detailsShown = dialog.IsDetailsShown() && dialog.DetailLine(0).IsWindowVisible();
      rowsHiddenThen = !dialog.RowLabel(0).IsWindowVisible();
      line0 = dialog.DetailLine(0).GetStoredText().str();
      if (marker) SaveScreen("about-box-levels");
    });
    ui.ScriptKey(VK_F7);
    ui.ScriptCall([&] { rowsBack = dialog.RowLabel(0).IsWindowVisible() && !dialog.DetailLine(0).IsWindowVisible(); });
    ui.ScriptKey(VK_F5);
    ui.ScriptCall([&] {
      windowPosOpen = FindOpen<WindowPosDlg>() != nullptr;
      // Escape is sent only if the dialog opened. Without the marker it would go to the about box
      // and close it before the F6 step.
      if (windowPosOpen) ui.PostKey(VK_ESCAPE);
    });
    ui.ScriptKey(VK_F6);
    ui.ScriptCall([&] {
      keyTestOpen = FindOpen<KeyboardTest>() != nullptr;
      // Sent without a condition, since the key test is expected to open in both passes.
      ui.PostKey(VK_ESCAPE);
    });
    ui.ScriptKey(VK_ESCAPE);
    // Escape ends the box with 2, where Return in the other tests ends it with 1.
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_TRUE(detailsShown);
    EXPECT_TRUE(rowsHiddenThen);
    EXPECT_EQ(line0, L"Battery critical level: 6%");
    EXPECT_TRUE(rowsBack);
    EXPECT_EQ(windowPosOpen, marker);
    EXPECT_EQ(key3, marker ? L"Wnd\nPos" : L"");
    EXPECT_TRUE(keyTestOpen);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  }
}

TEST_F(AboutBoxButtons, F10TogglesTheLevelsOnTheFunctionButtons) {
  AboutDlg dialog;
  bool detailsShown = false;
  ui.ScriptKey(VK_F10);
  ui.ScriptCall([&] { detailsShown = dialog.IsDetailsShown(); });
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_TRUE(detailsShown);
}

TEST_F(AboutBox, ExportingTheLogsReplacesTheVolumesLogFolder) {
  pm::test::MainLogCapture log;
  WriteFileBytes(logs_ + "/main_(1).log", "first");
  WriteFileBytes(logs_ + "/board.log", "second");
  fs::create_directories(volume_ + "/Log");
  // This file has no counterpart in the log folder, so its absence from the listing below shows
  // that the export replaces the folder and does not merge into it.
  WriteFileBytes(volume_ + "/Log/old.log", "only on the volume");
  AboutDlg dialog;
  ui.ScriptKey(VK_F2);
  // The second run meets the folder the first one left, and must succeed over it as well.
  ui.ScriptKey(VK_F2);  // a second export
  ui.ScriptKey(VK_RETURN);
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(Listing(volume_ + "/Log"), (std::vector<std::string>{"board.log", "main_(1).log"}));
  EXPECT_EQ(ReadFileBytes(volume_ + "/Log/main_(1).log"), "first");
  const std::vector<std::string> lines = log.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Exporting logs..."), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Logs exported"), 2);
}

TEST_F(AboutBox, AFailedCopyIsLoggedAndReported) {
  pm::test::MainLogCapture log;
  WriteFileBytes(logs_ + "/a.log", "a");
  WriteFileBytes(logs_ + "/b.log", "b");
  AboutDlg dialog;
  std::vector<std::wstring> boxes;
  // Armed from within the script, just before F2, so that the first copy counted is one of the
  // export's.
  ui.ScriptCall([] { pm::FailCall("CopyFileW", 1, ERROR_DISK_FULL); });
  ui.ScriptKey(VK_F2);
  ui.ScriptCall([&] {
    if (auto* box = FindOpen<CMsgDlg>())
      boxes.push_back(box->CaptionLabel().GetStoredText().str() + L"|" + box->TextLabel().GetStoredText().str());
    SaveScreen("about-box-export-failed");
  });
  ui.ScriptKey(VK_RETURN);  // the box
  ui.ScriptKey(VK_RETURN);  // the about box
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(boxes, std::vector<std::wstring>{L"Writing error|Log files not exported: 1 of 2\nNo space left on device"});
  // Only the first copy was made to fail, so one file on the volume shows that the export went on
  // to the other.
  EXPECT_EQ(Listing(volume_ + "/Log").size(), 1u);
  const std::vector<std::string> lines = log.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Logs exported"), 0);
  bool named = false;
  // Either file may be the one copied first, so the check accepts any log name after the prefix.
  for (const std::string& line : lines) named |= line.rfind("Log export: ", 0) == 0 && line.find(".log not copied") != std::string::npos;
  EXPECT_TRUE(named) << ::testing::PrintToString(lines);
  // Zero means that no loop ran out of script steps, as an unexpected extra box would make it do.
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace
