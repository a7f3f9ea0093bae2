#pragma once
// The new look on a 1280 x 1024 screen, as the scene of BenchScene.cpp sets it up: a plain main window for lists
// and dialogs; or a main window filled with one of the theme's brushes with the soft-key bar's windows around it
// (with asMain, the window is also the program's main window, which dialogs take as their owner).

#include "controls/Theme.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "controls/lists/MyListBox.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WndDc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace pm::bench {

class FilledMain : public CWnd {
 public:
  explicit FilledMain(int brush) : brush_(brush) {}

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillRect(&client, &GetTheme().interfaceBrushes[brush_]);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

 private:
  int brush_;
};

// The texts, the layout of the new look on a 1280 x 1024 screen and the theme; the layout is returned.
inline const MainLayout& ArrangeNewLook() {
  g_TextCatalogue.RegisterAll();
  GetInstrumentGlobals().interfaceStyle = 2;
  MainLayout& layout = GetMainLayout();
  layout = MainLayout();
  layout.Init(2, false);
  MainLayout::ScreenMetrics screen;
  screen.screenWidth = screen.virtualWidth = 1280;
  screen.screenHeight = screen.virtualHeight = 1024;
  layout.Arrange(screen);
  InitGuiTheme();
  return layout;
}

// The new look with a plain main window that is the program's main window: the owner of the lists and
// dialogs the benchmarks open in it.
struct MainWindowScene {
  MainWindowScene() {
    const MainLayout& layout = ArrangeNewLook();
    main.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, layout.width, layout.height), nullptr, 0);
    pm::SetMainWindow(&main);
    ui.RunUntilIdle();
  }
  ~MainWindowScene() {
    pm::SetMainWindow(nullptr);
    main.DestroyWindow();
    ReleaseTheme();
  }
  MainWindowScene(const MainWindowScene&) = delete;
  MainWindowScene& operator=(const MainWindowScene&) = delete;
  // Shows the list in the main window's top left, 600 pixels wide and that high at the most.
  void OpenList(MyListBox& list, int height) {
    list.CreateIn(0, 600, 0, height, 0, 600, 0, height, &main, &main, 3, 0);
    list.ShowWindow(SW_SHOW);
  }
  pm::UiHarness ui{1280, 1024};
  CWnd main;
};

struct KeyBarScene {
  KeyBarScene(int brush, bool asMain) : main(brush), asMain_(asMain) {
    const MainLayout& layout = ArrangeNewLook();
    main.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, layout.width, layout.height), nullptr, 0);
    if (asMain_) pm::SetMainWindow(&main);
    GetSoftKeyBar().CreateWindows(&main);
    if (asMain_) main.SetFocus();
    ui.RunUntilIdle();
  }
  ~KeyBarScene() {
    GetSoftKeyBar().DestroyWindows();
    if (asMain_) pm::SetMainWindow(nullptr);
    main.DestroyWindow();
    ReleaseTheme();
  }
  pm::UiHarness ui{1280, 1024};
  FilledMain main;

 private:
  bool asMain_;
};

}  // namespace pm::bench
