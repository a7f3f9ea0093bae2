// A trend of stored records on a real X server (a virtual one that xvfb-run starts around
// this program): an xdotool drag along the time axis moves the shown window with its width
// kept, and a click near a record's point chooses that record's time and tells the graph
// window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TrendScene.h"
#include "buffers/values/DataBufferStatic.h"
#include "common/RunProgram.h"
#include "common/SdlPump.h"
#include "graphs/trends/CGraphStaticWideband.h"
#include "platform/ui/SdlDisplay.h"

namespace {

using pm::test::PumpUntil;
using pm::test::RunProgram;
using pm::test::TrendTicks;

int Xdotool(pm::SdlDisplay& display, std::vector<std::string> args) {
  std::vector<std::string> command = {"xdotool", "mousemove", "--window", std::to_string(display.NativeWindowId())};
  command.insert(command.end(), args.begin(), args.end());
  return RunProgram(command);
}

TEST(TrendsWindowFlow, ADragMovesTheTimeWindowAndAClickChoosesARecord) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  g_TextCatalogue.RegisterAll();
  pm::test::ThemeScope theme(1);
  const RecordBrowse savedBrowse = GetRecordBrowse();
  pm::test::TempDir folder;
  auto buffer = pm::test::MakeTrendBuffer(kMeasStat);
  auto& stat = static_cast<m7100::DataBufferStatic&>(*buffer);
  for (int i = 0; i <= 10; ++i)
    pm::test::StoreRecord(*buffer, folder.wpath(), 60.0 * i, [&] { stat.SetValue(1.0 + 0.1 * (i % 4)); });
  pm::test::BrowseStoredRecords(*buffer, folder.wpath(), 0, 600, 300);

  pm::test::HostWnd host;
  ASSERT_TRUE(host.MakeTop(CRect(0, 0, 640, 400)));
  CGraphStaticWideband graph;
  ASSERT_TRUE(graph.CreateForBuffer(&host, buffer.get()));
  graph.PlaceAndShow(CRect(0, 0, 640, 400), 0);
  graph.Rebuild();
  graph.DoZoomInX();  // five of the ten minutes: room to move
  ASSERT_EQ(graph.GetWindowEnd() - graph.GetWindowStart(), TrendTicks(300) - TrendTicks(0));
  pm::SdlDisplay display;
  ASSERT_TRUE(display.Open(host, L"Panel Mirror trend test"));
  pm::Display* previous = pm::SetThreadDisplay(&display);
  pm::SetMainWindow(&host);
  PumpUntil(display, [] { return false; }, 400);

  // A drag to the right along the time axis shows earlier records.
  const std::int64_t start = graph.GetWindowStart();
  const std::int64_t width = graph.GetWindowEnd() - start;
  const RECT& plot = graph.GetPane().GetPlotRect();
  const int y = (plot.top + plot.bottom) / 2;
  const int x0 = (plot.left + plot.right) / 2;
  ASSERT_EQ(Xdotool(display, {std::to_string(x0), std::to_string(y), "mousedown", "1", "mousemove", "--window",
                              std::to_string(display.NativeWindowId()), std::to_string(x0 + 60), std::to_string(y),
                              "mousemove", "--window", std::to_string(display.NativeWindowId()),
                              std::to_string(x0 + 120), std::to_string(y), "mouseup", "1"}),
            0);
  EXPECT_TRUE(PumpUntil(display, [&] { return graph.GetWindowStart() < start; }, 3000));
  EXPECT_EQ(graph.GetWindowEnd() - graph.GetWindowStart(), width);
  bool moved = false;
  for (const auto& p : host.posted) moved = moved || (p.message == 0x8020 && p.wParam == 2);
  EXPECT_TRUE(moved);

  // A click near the point of record 3 chooses its time.
  host.posted.clear();
  graph.cursorMode = true;
  PumpUntil(display, [] { return false; }, 600);  // no double click
  POINT p;
  ASSERT_TRUE(graph.GetPane().MapPoint(180.0, buffer->GetHistoryTrend()->GetRow(0)[3], p));
  ASSERT_EQ(Xdotool(display, {std::to_string(p.x + 2), std::to_string(p.y - 2), "click", "1"}), 0);
  EXPECT_TRUE(PumpUntil(
      display, [&] { return !host.posted.empty() && host.posted.back().message == kRecordTimeChosenMessage; }, 3000));
  EXPECT_EQ(GetRecordBrowse().selected, TrendTicks(180));

  graph.DestroyWindow();
  pm::SetMainWindow(nullptr);
  pm::SetThreadDisplay(previous);
  host.DestroyWindow();
  GetRecordBrowse() = savedBrowse;
  g_TextCatalogue.ResetAll();
}

}  // namespace
