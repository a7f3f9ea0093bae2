#pragma once
// What the page benchmarks share: the program's world on a work folder of their own (texts,
// filter coefficients, the new look at the instrument's size, its theme) and the main window
// with the soft-key bar that a page is entered into.

#include <memory>
#include <string>

#include "BenchMainWnd.h"
#include "BenchTempFolder.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/Instrument.h"
#include "controls/Theme.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "core/fs/AppPaths.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/Messages.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace pm::bench {

// Texts, filter coefficients, the new look at the instrument's size and its theme, on the
// work folder.
inline void MakePageWorldIn(const std::string& work) {
  AppPaths::Init(CString(pm::Utf8ToWide(work).c_str()));
  g_TextCatalogue.RegisterAll();
  SetFilterCoefFolder(PM_COEF_DIR_W);
  GetInstrumentGlobals().interfaceStyle = 2;
  MainLayout& layout = GetMainLayout();
  layout = MainLayout();
  layout.Init(2, false);
  MainLayout::ScreenMetrics screen;
  screen.screenWidth = screen.virtualWidth = kMainWidth;
  screen.screenHeight = screen.virtualHeight = kMainHeight;
  layout.Arrange(screen);
  InitGuiTheme();
}

// The world on a fresh work folder, made once per program (benchmarks of several pages linked
// into one program share it); the folder, or empty when none could be made.
inline std::string MakePageWorld() {
  static const std::string made = [] {
    const std::string work = MakeBenchFolder();
    if (!work.empty()) MakePageWorldIn(work);
    return work;
  }();
  return made;
}

// One board: the demonstration source (nothing measures here), or the math source at its full
// rate.
inline void SetOneBoard(bool math) {
  Instrument& instrument = GetInstrument();
  instrument = Instrument();
  instrument.InitCnt(1, 1);
  if (math) {
    instrument.boards[0].SetMathSource();
  } else {
    instrument.boards[0].SetDemoSource(CString(L"KT9demo.txt"));
  }
}

// The main window with the soft-key bar; the page is made by each benchmark.
template <class Page>
struct PageWindows {
  PageWindows() {
    main.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, GetMainLayout().width, GetMainLayout().height),
                  nullptr, 0);
    pm::SetMainWindow(&main);
    GetSoftKeyBar().CreateWindows(&main);
  }
  ~PageWindows() {
    if (page) page->DestroyWindow();
    page.reset();
    GetSoftKeyBar().DestroyWindows();
    pm::SetMainWindow(nullptr);
    main.DestroyWindow();
  }
  // The page made, entered and its keys set; false when it could not be created.
  bool Enter(std::unique_ptr<Page> made) {
    page = std::move(made);
    if (!page->CreatePage(&main)) return false;
    page->UpdateSoftKeys();
    return true;
  }
  BenchMain main;
  std::unique_ptr<Page> page;
};

}  // namespace pm::bench
