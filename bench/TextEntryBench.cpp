// Text entry: a character typed into a short single-line field and into a 2 000-character
// multi-line field, showing the on-screen keyboard (build, layout, font choice, first paint)
// and one tap on a key until the key and the field are repainted.

#include <benchmark/benchmark.h>

#include "KeyBarScene.h"

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/entry/MyDisplay.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "controls/osk/MyOsk2.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WndDc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/TextCatalogue.h"

namespace {

// A plain main window that fills its whole client area in OnPaint. OnEraseBkgnd returns TRUE to
// say that the background is dealt with, so the area is not filled twice.
class Page : public CWnd {
 protected:
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnPaint() override {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(236, 233, 216));
  }
};

// Arranges the new look first, since the main window takes its size from the layout. The
// destructor hides the keyboard before the main window is destroyed and releases the theme last.
struct Scene {
  Scene() {
    const MainLayout& layout = pm::bench::ArrangeNewLook();
    main.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, layout.width, layout.height), nullptr, 0);
    pm::SetMainWindow(&main);
    white.CreateSolidBrush(RGB(255, 255, 255));
    ui.RunUntilIdle();
  }
  ~Scene() {
    HideOnScreenKeyboard();
    main.DestroyWindow();
    pm::SetMainWindow(nullptr);
    ReleaseTheme();
  }
  pm::UiHarness ui{1280, 1024};
  Page main;
  // The fields get this brush by address. They are declared after the scene in each benchmark, so
  // they are destroyed before it.
  CBrush white;
};

void TypeInto(benchmark::State& state, int length, bool multiLine) {
  Scene scene;
  MyDisplay field;
  field.Create(&scene.main, &GetTheme().Font(4), 0, &scene.white, &scene.white, 0, 0, 20, 20, 800,
               multiLine ? 600 : 40, multiLine, false);
  CString text;
  // Every seventh character is a space, giving "abcdef hijklm ...", so a long text has places to
  // wrap.
  for (int i = 0; i < length; ++i) text += (i % 7 == 6) ? L' ' : static_cast<wchar_t>(L'a' + i % 26);
  field.SetWindowText(text);
  field.SetFocus();
  // An empty selection in the middle, at 1000 of 2000 characters, so typing has text on both sides
  // of the caret.
  field.SendMessage(EM_SETSEL, static_cast<WPARAM>(length / 2), length / 2);
  scene.ui.RunUntilIdle();
  for (auto _ : state) {
    // The backspace removes the x again, so the text keeps its length and each iteration does the
    // same work. The time covers both keystrokes.
    scene.ui.PostChar(L'x');
    scene.ui.PostChar(L'\b');
    scene.ui.RunUntilIdle();
  }
}

void BM_TypeIntoShortField(benchmark::State& state) { TypeInto(state, 20, false); }
void BM_TypeIntoLongMultiLineField(benchmark::State& state) { TypeInto(state, 2000, true); }
BENCHMARK(BM_TypeIntoShortField)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeIntoLongMultiLineField)->Unit(benchmark::kMicrosecond);

void BM_ShowKeyboard(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    ShowOnScreenKeyboard(false, true);
    scene.ui.RunUntilIdle();
    // Hiding the keyboard is needed before it can be shown again, but it is kept out of the time.
    state.PauseTiming();
    HideOnScreenKeyboard();
    scene.ui.RunUntilIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShowKeyboard)->Unit(benchmark::kMillisecond);

void BM_FullSceneRepaint(benchmark::State& state) {
  Scene scene;
  ShowOnScreenKeyboard(false, true);
  scene.ui.RunUntilIdle();
  for (auto _ : state) {
    // RDW_UPDATENOW paints before the call returns, and the child windows are included.
    scene.main.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    scene.ui.RunUntilIdle();
  }
}
BENCHMARK(BM_FullSceneRepaint)->Unit(benchmark::kMillisecond);

void BM_KeyTap(benchmark::State& state) {
  Scene scene;
  MyDisplay field;
  field.Create(&scene.main, &GetTheme().Font(4), 0, &scene.white, &scene.white, 0, 0, 20, 20, 800, 40, false, false);
  field.SetFocus();
  ShowOnScreenKeyboard(false, true);
  scene.ui.RunUntilIdle();
  MyOsk2* osk = GetOnScreenKeyboard();
  CRect r;
  // Looks the key up by its symbols instead of a fixed position, so the tap follows the layout.
  for (const auto& key : osk->Current()) {
    if (auto* s = dynamic_cast<const MyOskSymbolsKey*>(key.get()); s && s->symbols == CString(L"q1")) r = key->GetRect();
  }
  // The key's rectangle is relative to the keyboard window, while the tap is given in screen
  // coordinates.
  osk->ClientToScreen(&r);
  for (auto _ : state) {
    scene.ui.Tap(r.CenterPoint());
    scene.ui.RunUntilIdle();
    state.PauseTiming();
    // Empties the field outside the timed part, so the text does not grow from tap to tap.
    field.SetWindowText(L"");
    scene.ui.RunUntilIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_KeyTap)->Unit(benchmark::kMicrosecond);

}  // namespace
