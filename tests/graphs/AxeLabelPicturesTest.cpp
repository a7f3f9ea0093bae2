// One picture per tick layout, drawn in a real font (Liberation Sans) by a window that
// lays its axis out while painting, as a plot pane does. The pictures go into the build
// folder for a look; the test checks that no two labels overlap in that font and that
// the window shows text where the labels are.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AxisWindow.h"
#include "LabelChecks.h"
#include "buffers/DataBuffer.h"
#include "graphs/axes/AxeValuesCreatorDegrees.h"
#include "platform/ui/Surface.h"
#include "platform/ui/UiHarness.h"
#include "settings/TextCatalogue.h"

using pm::test::AxisWindow;
using pm::test::Overlaps;

namespace {

struct Picture {
  const char* name;
  bool vertical;
  std::function<void(AxisWindow&)> setUp;
  std::size_t minLabels;
};

// Unit letters of the time texts come from the text catalogue's defaults.
class AxeLabelPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_TextCatalogue.RegisterAll(); }
  static void TearDownTestSuite() { g_TextCatalogue.ResetAll(); }

  pm::UiHarness ui{800, 600};
};

TEST_F(AxeLabelPictures, EveryLayoutKindInARealFont) {
  std::vector<std::uint8_t> marks(400, 0);
  for (int i = 0; i < 400; i += 100) marks[i] = 1;
  TrendView window;
  window.Reset(400, 1.0, 0.0);
  window.SetShown(0, 399);
  m7100::DataBuffer buffer;
  buffer.GetLiveHeader().options = 1;
  SYSTEMTIME st{};
  st.wYear = 2024;
  st.wMonth = 3;
  st.wDay = 5;
  st.wHour = 13;
  st.wMinute = 47;
  FILETIME base{};
  ASSERT_TRUE(SystemTimeToFileTime(&st, &base));

  const Picture pictures[] = {
      {"linear", false, [](AxisWindow& w) { w.GetAxe().SetFixedRange(-3, 7); }, 8},
      {"logarithmic", false,
       [](AxisWindow& w) {
         w.GetAxe().SetScaleKind(1, false);
         w.GetAxe().SetFixedRange(1, 1000);
       },
       4},
      {"orders", false,
       [](AxisWindow& w) {
         w.GetAxe().SetTickStyle(2);
         w.GetAxe().SetFixedRange(0, 10);
       },
       10},
      {"duration", false,
       [](AxisWindow& w) {
         w.SetLayout(AxisWindow::Layout::kDuration);
         w.GetAxe().SetFixedRange(0, 600);
       },
       4},
      {"datetime", true,
       [&](AxisWindow& w) {
         w.SetLayout(AxisWindow::Layout::kDateTime, base);
         w.GetAxe().SetFixedRange(0, 6 * 3600);
       },
       6},
      {"degrees", false,
       [&](AxisWindow& w) {
         w.GetAxe().SetFixedRange(0, 400);
         w.GetAxe().GetLabels().SetValuesCreator(
             std::make_unique<AxeValuesCreatorDegrees>(marks.data(), &window, &buffer));
       },
       12},
  };
  CDC measureDc;
  ASSERT_TRUE(measureDc.CreateCompatibleDC(nullptr));
  CFont font;
  font.CreatePointFont(90, L"Liberation Sans");
  CFont* old = measureDc.SelectObject(&font);
  const DcTextMeasure measure(&measureDc);
  for (const auto& p : pictures) {
    AxisWindow w;
    if (p.vertical) {
      ASSERT_TRUE(w.MakeTop(CRect(0, 0, 200, 440)));
      w.GetAxe().SetPixelSpan(420, 20);
      w.SetLine(150);
    } else {
      ASSERT_TRUE(w.MakeTop(CRect(0, 0, 680, 60)));
      w.GetAxe().SetPixelOrigin(40);
      w.GetAxe().SetPixelSpan(0, 600);
      w.SetLine(16);
    }
    p.setUp(w);
    ui.RunUntilIdle();
    const std::string file = std::string(PM_GRAPHS_OUTPUT_DIR) + "/axis-" + p.name + ".png";
    ASSERT_TRUE(ui.SaveWindowPng(w, std::wstring(file.begin(), file.end()))) << p.name;
    const AxeLabels& labels = w.GetAxe().GetLabels();
    EXPECT_GE(labels.GetLabels().size(), p.minLabels) << p.name;
    EXPECT_FALSE(Overlaps(labels, measure)) << p.name;
    if (std::string(p.name) == "logarithmic") {
      // 1 at the start of the span, 1000 at its end: the origin is counted once.
      ASSERT_FALSE(labels.GetLabels().empty());
      EXPECT_EQ(labels.GetLabels().back().text, L"1000");
      EXPECT_EQ(labels.GetLabels().back().pixel, 600);
    }
    // Every label lies inside the window: nothing clipped.
    const pm::Surface shown = ui.Capture(w);
    for (const auto& l : labels.GetLabels()) {
      const int extent = labels.ExtentOf(l, measure);
      const int shift = labels.HasValuesCreator() ? 0 : w.GetAxe().GetPixelOrigin();
      EXPECT_GE(l.pos + shift, 0) << p.name << " " << std::wstring(l.text.GetString());
      EXPECT_LE(l.pos + shift + extent, p.vertical ? shown.Height() : shown.Width()) << p.name;
    }
  }
  measureDc.SelectObject(old);
}

}  // namespace
