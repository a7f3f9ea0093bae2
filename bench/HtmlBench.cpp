// The help view over the page area of a 1280 x 1024 main window: navigating to a 30 KB help
// page with two pictures until its first paint, and one page scroll (Page Down, then Page Up)
// with its repaint. The scene repaint of BenchScene.cpp in this program is the reference of
// the scroll.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BenchTempFolder.h"
#include "KeyBarScene.h"
#include "controls/Theme.h"
#include "controls/html/SimpleBrowser.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WndDc.h"
#include "settings/InstrumentGlobals.h"

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// Builds the page in memory as a contents list of ten links followed by sections numbered from 0,
// whose ids are the targets of those links.
std::string HelpPageText() {
  std::string page =
      "<html><head><title>Help</title><style>body{font-family:Arial;font-size:18px}"
      "h2{color:#1f4e79}.note{background:#fff6d6;border-left:4px solid #e0a800;padding:6px}</style></head><body>"
      "<h1>Panel Mirror help</h1><img src='face.png' style='float:right'><ul>";
  for (int i = 0; i < 10; ++i) page += "<li><a href='#s" + std::to_string(i) + "'>Section " + std::to_string(i) + "</a></li>";
  page += "</ul>";
  // The size is tested before each section is added, so the page passes 29 * 1024 = 29696 bytes by
  // less than one section. A section takes under 400 bytes, which gives more than 70 of them:
  // section 6 with the second picture and the link targets s0 to s9 are always present.
  for (int s = 0; page.size() < 29 * 1024; ++s) {
    page += "<h2 id='s" + std::to_string(s) + "'>Section " + std::to_string(s) + "</h2>";
    page += "<p>Choose a module on the start page, connect the sensors named on the page and start the measurement "
            "with the key labelled <b>Start</b>. The values and graphs follow the measurement; <i>Stop</i> ends it "
            "and keeps the results on the instrument's data volume.</p>"
            "<p class='note'>A measurement that lost data in real time says so in the status line.</p>";
    if (s == 6) page += "<p><img src='keys.png'></p>";
  }
  return page + "</body></html>";
}

// Owns the page folder, the windows and the theme for one benchmark run. An early return in the
// constructor leaves ready false, and the destructor still runs, so a benchmark must test ready
// before it uses the view.
struct HelpScene {
  HelpScene() {
    pm::bench::ArrangeNewLook();
    folder = MakeBenchFolder();
    if (folder.empty()) return;
    const std::wstring wide = pm::Utf8ToWide(folder);
    // One picture is saved under both names that the page's img tags use, next to help.htm because
    // those names are relative.
    pm::Surface picture(240, 150, pm::OpaqueArgb(RGB(52, 58, 64)));
    if (pm::SaveImageFile(picture, wide + L"/face.png") != pm::ImageError::None ||
        pm::SaveImageFile(picture, wide + L"/keys.png") != pm::ImageError::None) {
      return;
    }
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // benchmark navigates to it.
    std::ofstream(folder + "/help.htm", std::ios::binary) << HelpPageText();
    page = CString((wide + L"/help.htm").c_str());
    main.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, kScreenWidth, kScreenHeight), nullptr, 0);
    view.Create(WS_CHILD | WS_VISIBLE, CRect(PageArea), &main, SimpleBrowser::kControlId);
    // Key input goes to the focused window; the scroll benchmark posts its page keys without
    // naming a window.
    view.SetFocus();
    ui.RunUntilIdle();
    ready = true;
  }
  ~HelpScene() {
    view.DestroyWindow();
    main.DestroyWindow();
    ReleaseTheme();
    // With an error code, a file that cannot be deleted does not throw out of the destructor.
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }

  // Declared first, so the harness is built before the window objects and destroyed after them.
  pm::UiHarness ui{kScreenWidth, kScreenHeight};
  std::string folder;
  CString page;
  CWnd main;
  SimpleBrowser view;
  bool ready = false;
};

void BM_HelpPageToFirstPaint(benchmark::State& state) {
  HelpScene scene;
  if (!scene.ready) {
    state.SkipWithError("the help scene could not be made");
    return;
  }
  // Taken after the scene has settled, so paints counts only what the navigations cause, averaged
  // per iteration.
  const pm::PaintStats before = pm::GetPaintStats();
  for (auto _ : state) {
    scene.view.Navigate(scene.page);
    scene.ui.RunUntilIdle();
  }
  // The expected name is the title element of the generated page.
  if (scene.view.GetLocationName() != CString(L"Help")) state.SkipWithError("the page was not shown");
  state.counters["paints"] =
      static_cast<double>(pm::GetPaintStats().paints - before.paints) / static_cast<double>(state.iterations());
  state.counters["page_bytes"] = static_cast<double>(std::filesystem::file_size(scene.folder + "/help.htm"));
}
BENCHMARK(BM_HelpPageToFirstPaint)->Unit(benchmark::kMillisecond);

// One page down or up (alternately) and the repaint of the view.
void BM_HelpPageScroll(benchmark::State& state) {
  HelpScene scene;
  if (!scene.ready) {
    state.SkipWithError("the help scene could not be made");
    return;
  }
  scene.view.Navigate(scene.page);
  scene.ui.RunUntilIdle();
  // An untimed Page Down proves that the page scrolls and leaves the view below the top. The first
  // timed key is therefore Page Up, and the keys then alternate between the same two positions
  // without reaching the page's end.
  scene.ui.PostKey(VK_NEXT);
  scene.ui.RunUntilIdle();
  if (scene.view.GetScrollPosition().y == 0) {
    state.SkipWithError("the page does not scroll");
    return;
  }
  bool down = false;
  for (auto _ : state) {
    scene.ui.PostKey(down ? VK_NEXT : VK_PRIOR);
    scene.ui.RunUntilIdle();
    down = !down;
  }
}
BENCHMARK(BM_HelpPageScroll)->Unit(benchmark::kMillisecond);

}  // namespace
