// The graph window on a real X server (a virtual one that xvfb-run starts around this
// program), driven as the analyser page drives it: a host window hands the arrow keys to the
// window's arrow operations with the key step, and F2 and F3 to the mode and sub-mode keys.
// xdotool presses Down twice (the third graph is chosen), double-clicks the third graph (it
// fills the window) and presses the sub-mode key and Up (the graph zooms in).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "GraphWindowScene.h"
#include "common/RunProgram.h"
#include "common/SdlPump.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/SdlDisplay.h"

namespace {

using pm::test::PumpUntil;
using pm::test::RunProgram;

class ArrowHost : public pm::test::HostWnd {
 public:
  CGraphWnd* graphs = nullptr;
  std::vector<UINT> keys;

 protected:
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override {
    keys.push_back(key);
    if (graphs == nullptr) return HostWnd::OnKeyDown(key, repeat, flags);
    // The page's key step: 0 for a fresh press.
    const int step = repeat > 1 ? static_cast<int>(repeat - 1) : 0;
    switch (key) {
      case VK_UP: graphs->OnArrowUp(step); break;
      case VK_DOWN: graphs->OnArrowDown(step); break;
      case VK_LEFT: graphs->OnArrowLeft(step); break;
      case VK_RIGHT: graphs->OnArrowRight(step); break;
      case VK_F2: graphs->OnNextMode(); break;
      case VK_F3: graphs->OnNextSubMode(); break;
      default: HostWnd::OnKeyDown(key, repeat, flags); break;
    }
  }
};

TEST(GraphWindowXvfb, ArrowsChooseADoubleClickMaximisesAndUpZooms) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  g_TextCatalogue.RegisterAll();
  pm::test::ThemeScope theme(1);
  std::vector<int> savedMetrics(GraphMetrics, GraphMetrics + kGraphMetricsCount);
  for (int m : {14, 16, 17, 18, 19}) GraphMetrics[m] = 100;
  GraphFactory::RegisterMaker(GraphClass::Spectrum, [] { return std::make_unique<pm::test::WinGraph>(1); });

  ArrowHost host;
  ASSERT_TRUE(host.MakeTop(CRect(0, 0, 640, 440)));
  CMyStatusBar bar;
  ASSERT_TRUE(bar.CreateBar(&host, &GetTheme().Font(Theme::kLargeStatusFont), &GetTheme().Font(Theme::kStatusFont), 2,
                            0, 400, 640));
  std::vector<std::unique_ptr<pm::test::TestBuffer>> buffers;
  auto wnd = std::make_unique<CGraphWnd>(&host, &bar, nullptr, CRect(0, 0, 640, 400));
  wnd->MoveWindow(0, 0, 640, 400);
  for (std::uint32_t id = 1; id <= 3; ++id) {
    buffers.push_back(pm::test::MakeSpectrum(400, 0, id));
    pm::test::Feed(*buffers.back(), pm::test::Ramp(401));
    ASSERT_NE(wnd->AddGraphForBuffer(id == 1, buffers.back().get(), false, 0), nullptr);
  }
  wnd->RebuildShownList();
  host.graphs = wnd.get();
  auto third = [&] { return static_cast<pm::test::WinGraph*>(wnd->GetGraphList()[2].get()); };
  auto pageText = [&] { return CString(bar.GetPane(0).rightText); };
  ASSERT_EQ(pageText(), CString(L"Graph 1 / 3"));

  pm::SdlDisplay display;
  ASSERT_TRUE(display.Open(host, L"Panel Mirror graph window test"));
  pm::Display* previous = pm::SetThreadDisplay(&display);
  pm::SetMainWindow(&host);
  PumpUntil(display, [] { return false; }, 400);
  const std::string id = std::to_string(display.NativeWindowId());
  auto press = [&](const char* key) { return RunProgram({"xdotool", "windowfocus", id, "key", key}); };

  // Down twice: the third graph.
  host.SetFocus();
  for (int i = 0; i < 2; ++i) {
    const std::size_t before = host.keys.size();
    bool arrived = false;
    for (int attempt = 0; attempt < 10 && !arrived; ++attempt) {
      ASSERT_EQ(press("Down"), 0);
      arrived = PumpUntil(display, [&] { return host.keys.size() > before; }, 1000);
    }
    ASSERT_TRUE(arrived) << "the key did not arrive";
  }
  EXPECT_EQ(pageText(), CString(L"Graph 3 / 3"));
  EXPECT_EQ(wnd->GetSelectedGraph(), third());

  // A double click on it: it fills the window.
  CRect rect = third()->Placed();
  const std::string x = std::to_string(rect.CenterPoint().x);
  const std::string y = std::to_string(rect.CenterPoint().y);
  bool maximised = false;
  for (int attempt = 0; attempt < 5 && !maximised; ++attempt) {
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", id, x, y, "click", "--repeat", "2", "--delay", "60", "1"}),
              0);
    maximised = PumpUntil(display, [&] { return wnd->GetSingleGraph() == 1; }, 1500);
  }
  ASSERT_TRUE(maximised);
  EXPECT_EQ(pageText(), CString(L"Graph 3 / 3 maximalized"));
  EXPECT_EQ(third()->Placed(), CRect(0, 0, 640, 400));
  // Maximising in graph choice goes to zoom for a graph that can zoom.
  EXPECT_EQ(wnd->GetKeyMode(), 2);

  // The sub-mode key (only X can zoom: it stays) and Up: the shown indexes halve.
  host.SetFocus();
  const std::size_t before = host.keys.size();
  ASSERT_EQ(press("F3"), 0);
  ASSERT_TRUE(PumpUntil(display, [&] { return host.keys.size() > before; }, 2000));
  EXPECT_EQ(wnd->GetSubMode(), 0);
  const int span = third()->Window().GetLastShown() - third()->Window().GetFirstShown();
  ASSERT_EQ(press("Up"), 0);
  EXPECT_TRUE(PumpUntil(
      display, [&] { return third()->Window().GetLastShown() - third()->Window().GetFirstShown() < span; }, 2000));
  const int zoomed = third()->Window().GetLastShown() - third()->Window().GetFirstShown();
  EXPECT_NEAR(zoomed, span / 2, 2);
  PumpUntil(display, [] { return false; }, 200);
  const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "graphwindow";
  std::filesystem::create_directories(dir);
  // What the X server shows.
  const pm::Surface shown = display.ReadBackFromServer();
  ASSERT_FALSE(shown.IsEmpty());
  EXPECT_EQ(pm::SaveImageFile(shown, (dir / "xvfb_zoomed.png").wstring(), pm::ImageFormat::Png), pm::ImageError::None);

  host.graphs = nullptr;
  wnd.reset();
  bar.DestroyWindow();
  pm::SetMainWindow(nullptr);
  pm::SetThreadDisplay(previous);
  host.DestroyWindow();
  GraphFactory::ClearMakers();
  std::copy(savedMetrics.begin(), savedMetrics.end(), GraphMetrics);
  g_TextCatalogue.ResetAll();
}

}  // namespace
