#include "modules/analyser/RoutePreviewWnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "analyser/AnalyserFixture.h"
#include "controls/ListScene.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/lists/MyListBox.h"
#include "core/values/ValueFunctions.h"
#include "platform/base/TextCodec.h"
#include "files/Reference.h"
#include "files/ReferenceStore.h"
#include "platform/ui/FullRepaint.h"
#include "projects/ProjectAnalyser.h"

namespace {

using pm::test::Item;
using pm::test::Measurement;

ProjectItem WithStoredValue(ProjectItem item, double value) {
  item.node.measurement.currentValue.flags = ItemValue::kValidFlags;
  item.node.measurement.currentValue.value = value;
  return item;
}

// Root 1 > machine 2 > place 3 (RMS 4 stored, spectrum 5, DC 6, envelope 7) and place 8
// (RMS 9 with a current value only).
std::vector<ProjectItem> RouteTree() {
  ProjectItem rms9 = Measurement(9, 8, "Rms", kMeasStat);
  rms9.node.measurement.previousValue = std::make_unique<ItemValue>();
  rms9.node.measurement.previousValue->flags = ItemValue::kValidFlags;
  rms9.node.measurement.previousValue->value = 1.5;
  return {Item(1, 0, kNodeRoot, "Top"),
          Item(2, 1, kNodeMachine, "Pump"),
          Item(3, 2, kNodeMeasPlace, "P01"),
          WithStoredValue(Measurement(4, 3, "Rms", kMeasStat), 2.5),
          Measurement(5, 3, "Spec", kMeasSpectrum),
          Measurement(6, 3, "Dc", kMeasDc),
          Measurement(7, 3, "Env", kMeasEnvStat),
          Item(8, 2, kNodeMeasPlace, "P02"),
          rms9};
}

class RoutePreviewWndTest : public pm::test::ListScene {
 protected:
  void SetUp() override {
    pm::test::ListScene::SetUp();
    SaveRoute();
    ASSERT_EQ(project_.Open(temp_.wpath(), L"Route", true), m7100::NoError);
    // The item list of place 3: its measurements.
    list_.CreateIn(0, 900, 0, 700, 0, 900, 0, 700, &owner, nullptr, 3, 0);
    for (std::uint32_t id : {4u, 5u, 6u, 7u, 9u}) {
      CString label;
      label.Format(L"Item %u", id);
      list_.AddCommandItem(label, id);
    }
    list_.AddCommandItem(L"Place", 3);
    list_.UpdateScroll(true);
    ui.RunUntilIdle();
  }
  void TearDown() override {
    list_.DestroyWindow();
    pm::test::ListScene::TearDown();
  }

  void SaveRoute() {
    std::filesystem::create_directories(temp_.wpath() + L"/Route");
    m7100::ProjectAnalyser project;
    project.InitEmpty();
    for (const ProjectItem& item : RouteTree()) project.AppendItem(item);
    ASSERT_EQ(project.SaveAs(temp_.wpath(), L"Route"), m7100::NoError);
    // The stored RMS value has a reference: its block shows the deviation.
    ReferenceStore store;
    ASSERT_TRUE(store.Create((temp_.wpath() + L"/Route/references").c_str()));
    MeasDef def;
    ASSERT_TRUE(def.SetType(kMeasStat));
    m7100::Stream* block = store.BeginBlock(4);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(WriteReferenceValue(*block, 2.0, pm::test::Time(1), 0.0, &def));
    ASSERT_TRUE(store.WriteIndex());
  }

  pm::test::TempDir temp_;
  m7100::ProjectAnalyser project_;
  MyListBox list_;
};

TEST_F(RoutePreviewWndTest, ShowsOneBlockPerStaticValueOfTheCurrentRow) {
  RoutePreviewWnd preview(&list_, &project_);
  ASSERT_NE(preview.GetSafeHwnd(), nullptr);
  struct Case {
    UINT row;
    int blocks;
  } cases[] = {{0, 1}, {1, 0}, {5, 3}, {4, 1}};
  for (const Case& c : cases) {
    list_.SelectCell(c.row, true);  // the list tells the preview
    EXPECT_EQ(preview.GetBlockCount(), c.blocks) << c.row;
    // Three rows per block (separator, title, value), the same in both tables.
    EXPECT_EQ(preview.LeftTable().GetRowCount(), 3 * c.blocks) << c.row;
    EXPECT_EQ(preview.RightTable().GetRowCount(), 3 * c.blocks) << c.row;
  }
  list_.SelectCell(5, true);
  // Both tables draw into the same area: every block starts at the same height in both,
  // so that a value never stands beside the title of another block.
  const std::vector<int>& left = preview.LeftTable().GetRowPositions();
  const std::vector<int>& right = preview.RightTable().GetRowPositions();
  ASSERT_GE(left.size(), 9u);
  ASSERT_GE(right.size(), 9u);
  for (std::size_t block = 0; block < 3; ++block) EXPECT_EQ(left[3 * block], right[3 * block]) << block;
  const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "analyser";
  std::filesystem::create_directories(dir);
  ui.RunUntilIdle();
  EXPECT_TRUE(ui.SaveWindowPng(main, (dir / "route-preview.png").wstring()));
}

TEST_F(RoutePreviewWndTest, ASmallWindowStepsTheFontsDownToLevelZero) {
  list_.SelectCell(5, true);
  RoutePreviewWnd preview(&list_, &project_);
  // Beside the list's rows there is room enough for the start fonts.
  EXPECT_GE(GetWindowRectOf(&preview).left, GetWindowRectOf(&list_).right);
  EXPECT_EQ(preview.GetFontLevel(), RoutePreviewWnd::kStartFontLevel);
  preview.MoveWindow(0, 0, 200, 80, TRUE);
  preview.Rebuild(list_);
  EXPECT_EQ(preview.GetFontLevel(), 0);
  EXPECT_EQ(preview.GetBlockCount(), 3);  // still every block, in the smallest fonts
}

// A repaint that was asked without erasing (as when a closing menu repaints the page) paints
// the whole preview anew: its texts are not drawn over the ones already shown.
TEST_F(RoutePreviewWndTest, ARepaintWithoutEraseLeavesTheScreenAsAFullRepaint) {
  list_.SelectCell(5, true);
  RoutePreviewWnd preview(&list_, &project_);
  ui.RunUntilIdle();
  for (int i = 0; i < 2; ++i) {
    preview.InvalidateRect(nullptr, FALSE);
    ui.RunUntilIdle();
    const CRect differing = pm::ScreenDifferenceFromFullRepaint();
    EXPECT_TRUE(differing.IsRectEmpty()) << i << ": (" << differing.left << "," << differing.top << ")-("
                                         << differing.right << "," << differing.bottom << ")";
  }
}

TEST_F(RoutePreviewWndTest, AListThatOutlivesItsPreviewNoLongerCallsIt) {
  auto preview = std::make_unique<RoutePreviewWnd>(&list_, &project_);
  preview.reset();  // the page replaced or dropped the preview; the list stays
  list_.SelectCell(2, true);
  list_.UpdateScroll(false);
  ui.RunUntilIdle();
  RoutePreviewWnd again(&list_, &project_);
  list_.SelectCell(5, true);
  EXPECT_EQ(again.GetBlockCount(), 3);
}

}  // namespace

namespace {

// The note beside a stored value: its deviations in whole percent from the current value
// (L) and the reference (R), each only when that base is there.
TEST(RoutePreviewNote, TellsTheDeviationsFromTheCurrentValueAndTheReference) {
  struct Case {
    double current;    // no value: not measured since
    double reference;  // no value: none stored
    const char* note;
  };
  const double none = m7100::UndefinedValue();
  const Case cases[] = {
      {none, none, ""},
      {none, 2.0, " [R+25%]"},
      {5.0, 2.0, " [L-50%, R+25%]"},
      {2.5, none, " [L+0%]"},
  };
  for (const Case& c : cases) {
    RoutePreviewModel::Entry entry;
    entry.stored.flags = ItemValue::kValidFlags;
    entry.stored.value = 2.5;
    if (m7100::IsDefined(c.current)) {
      entry.current.flags = ItemValue::kValidFlags;
      entry.current.value = c.current;
    }
    entry.reference = c.reference;
    EXPECT_EQ(pm::WideToUtf8(RoutePreviewWnd::FormatStoredNote(entry).str()), c.note) << c.note;
  }
}

}  // namespace
