// The launcher icons and the window position dialog of style 2 on a real X server (a virtual
// one that xvfb-run starts around this program): xdotool clicks icon 1 once (the launcher gets
// the press and the release, no event) and double-clicks icon 2 (its event once); in the
// window position dialog it presses Right and Return: the desktop window is one pixel further
// right and the settings hold the new "screen x".

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/RunProgram.h"
#include "common/TempDir.h"
#include "controls/DesktopScene.h"
#include "controls/dialogs/WindowPosDlg.h"
#include "controls/layout/MainLayout.h"
#include "controls/widgets/Icon.h"
#include "platform/ui/SdlDisplay.h"
#include "settings/SettingsStore.h"
#include "shell/WindowLayoutSettings.h"

namespace {

using pm::test::RunProgram;

class LauncherPage : public pm::test::SolidWnd {
 public:
  LauncherPage() : SolidWnd(RGB(40, 40, 40)) {}
  std::vector<CPoint> presses;
  std::vector<CPoint> releases;

 protected:
  void OnLButtonDown(UINT, CPoint point) override { presses.push_back(point); }
  void OnLButtonUp(UINT, CPoint point) override { releases.push_back(point); }
};

class CountingEvent : public Icon::ClickEvent {
 public:
  int clicks = 0;
  void OnClick(Icon*) override { ++clicks; }
};

// The dialog has xdotool press Right and Return on the desktop window once it runs; it gives
// up with -99 after 15 s.
class XdotoolWindowPosDlg : public WindowPosDlg {
 public:
  explicit XdotoolWindowPosDlg(pm::SdlDisplay& display) : display_(display) {}
  bool OnInitDialog() override {
    const bool focus = WindowPosDlg::OnInitDialog();
    SetTimer(kPressTimer, 300);
    SetTimer(kGiveUpTimer, 15000);
    return focus;
  }

 protected:
  void OnTimer(UINT_PTR id) override {
    if (id == kGiveUpTimer) {
      EndIfModal(-99);
      return;
    }
    if (id != kPressTimer) {
      WindowPosDlg::OnTimer(id);
      return;
    }
    KillTimer(kPressTimer);
    RunProgram({"xdotool", "windowfocus", std::to_string(display_.NativeWindowId()), "key", "Right", "Return"});
  }

 private:
  static constexpr UINT_PTR kPressTimer = 9;
  static constexpr UINT_PTR kGiveUpTimer = 10;
  pm::SdlDisplay& display_;
};

// "X" of xdotool's window geometry; -1 when it cannot be read.
int DesktopWindowX(std::uint64_t window, const pm::test::TempDir& dir) {
  const std::string file = dir.File("geometry.txt");
  if (RunProgram({"sh", "-c", "xdotool getwindowgeometry --shell \"$1\" > \"$2\"", "sh", std::to_string(window),
                  file}) != 0) {
    return -1;
  }
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("X=", 0) == 0) return std::atoi(line.c_str() + 2);
  }
  return -1;
}

void Click(std::uint64_t window, POINT at, int count) {
  RunProgram({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(at.x), std::to_string(at.y),
              "click", "--repeat", std::to_string(count), "--delay", "120", "1"});
}

TEST(WidgetsXvfb, IconClicksAndTheWindowPositionDialogOnTheDesktop) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  pm::test::TempDir dir;
  pm::test::WriteFileBytes(dir.File("KT9.cfg"), "[globals]\r\nfacelift=2\r\n");
  SettingsStore& store = GetSettingsStore();
  store.Init(CString(dir.WFile(L"KT9.cfg")), CString(dir.WFile(L"Profiles")));
  RegisterWindowLayoutSettings(store);

  {
    pm::test::DesktopScene<pm::test::SolidWnd, LauncherPage> scene;
    ASSERT_TRUE(scene.Open(L"Panel Mirror widgets test"));
    pm::SdlDisplay& display = scene.display;
    pm::test::SolidWnd& main = scene.main;
    LauncherPage& page = scene.page;
    const MainLayout& layout = GetMainLayout();
    CountingEvent firstEvent;
    CountingEvent secondEvent;
    Icon first;
    Icon second;
    const CString firstLabel = L"Analyser";
    const CString secondLabel = L"Route";
    const int side = GetSkin().iconWidth;
    int left = 40;
    for (auto [icon, event, label] : {std::tuple{&first, &firstEvent, &firstLabel},
                                      std::tuple{&second, &secondEvent, &secondLabel}}) {
      icon->SetClickEvent(event);
      icon->SetLabelText(label);
      icon->LoadPictures(left == 40 ? 0 : 1);
      ASSERT_TRUE(icon->CreateInParent(&page, 1));
      icon->SetWindowPos(nullptr, left, 40, side, GetSkin().iconHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
      left += side + 30;
    }
    // The program places its window once, away from the screen's edge.
    GetMainLayout().SetWindowRect(10, 0, 10 + layout.width, layout.height);
    GetMainLayout().Apply();
    main.Invalidate();
    pm::test::Pump(display, 500);
    const std::uint64_t window = display.NativeWindowId();
    ASSERT_NE(window, 0u);

    // In the desktop window's coordinates: the page's place plus a point inside each icon.
    const POINT inFirst{PageArea.left + 40 + 20, PageArea.top + 40 + 20};
    const POINT inSecond{PageArea.left + 40 + side + 30 + 20, PageArea.top + 40 + 20};
    Click(window, inFirst, 1);
    EXPECT_TRUE(pm::test::PumpUntil(display, [&] { return page.releases.size() == 1; }, 5000));
    ASSERT_EQ(page.presses.size(), 1u);
    EXPECT_EQ(page.presses[0], CPoint(60, 60));
    EXPECT_EQ(page.releases[0], CPoint(60, 60));
    EXPECT_EQ(firstEvent.clicks, 0);

    pm::test::Pump(display, 700);  // not a double click with the first icon's
    Click(window, inSecond, 2);
    EXPECT_TRUE(pm::test::PumpUntil(display, [&] { return secondEvent.clicks == 1; }, 5000));
    pm::test::Pump(display, 300);
    EXPECT_EQ(secondEvent.clicks, 1);
    EXPECT_EQ(firstEvent.clicks, 0);
    EXPECT_EQ(page.presses.size(), 2u);  // the double click's first press only

    const int before = DesktopWindowX(window, dir);
    ASSERT_GE(before, 0);
    XdotoolWindowPosDlg dialog(display);
    EXPECT_EQ(MyDialog::DoModal(dialog), MyDialog::kOk);
    pm::test::Pump(display, 500);
    EXPECT_EQ(DesktopWindowX(window, dir), before + 1);
    EXPECT_EQ(GetMainLayout().x, 11);
    EXPECT_EQ(store.GetInt(L"globals", L"screen x", -1), 11);
  }
  SetSaveWindowLayoutHook(nullptr);
  store.Init(CString(), CString());
}

}  // namespace
