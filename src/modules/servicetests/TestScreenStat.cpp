/*
 * Runs the statistics worker for a page and lays out the centred three-line text display. Each
 * timer update copies the engine's values into values_ and calls the derived page's
 * ShowStatistics, which builds the lines and hands them to ShowText. Layout ends with the same
 * call, so a resize shows the text again.
 */
#include "modules/servicetests/TestScreenStat.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "platform/ui/Dc.h"

namespace {
constexpr int kTextLines = 3;
constexpr int kSideGap = 6;
}  // namespace

TestScreenStat::TestScreenStat(ScreenModul* module) : TestScreen(module) {}

TestScreenStat::~TestScreenStat() {
  engine_.RequestStop();
  engine_.Stop();
}

void TestScreenStat::StartMeasurement() {
  // The page's copy and the engine's values are both cleared before the start, so a new run does
  // not open with the readings of the last one.
  values_ = StatEngine::Values();
  engine_.ResetValues();
  engine_.SetParams(tacho_, rate_);
  engine_.Start();
}

void TestScreenStat::OnTimerUpdate() {
  engine_.GetValues(values_);
  ShowStatistics();
}

int TestScreenStat::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  const RECT none{0, 0, 0, 0};
  if (!text_.Create(this, none, 0)) return -1;
  text_.framed = false;
  text_.format = DT_CENTER | DT_VCENTER;
  text_.textColour = TextColour();
  CRect client;
  GetClientRect(&client);
  Layout(client.Width(), client.Height());
  return 0;
}

void TestScreenStat::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout(cx, cy);
}

void TestScreenStat::Layout(int cx, int cy) {
  // A size message may come before text_ has a window; OnCreate therefore calls Layout itself once
  // the display exists.
  if (cx == 0 || cy == 0 || text_.GetSafeHwnd() == nullptr) return;
  ScreenMeasureDc screen;
  // The sample line must fit the width less both gaps and a third of the height; the max keeps the
  // table index from going below 0.
  const int index = std::max(FindFittingFontIndex(NormalFontTable(), *screen.Dc(), cx - 2 * kSideGap, cy / kTextLines,
                                                  CString(L"Temperature 000.0 °C"), kFontTableSize - 1),
                             0);
  text_.font = NormalFontTable()[static_cast<std::size_t>(index)];
  const int height = std::min(text_.GetHeightForLines(kTextLines), cy);
  text_.MoveWindow(kSideGap, (cy - height) / 2, cx - 2 * kSideGap, height, FALSE);
  ShowStatistics();
}

BOOL TestScreenStat::OnEraseBkgnd(CDC* dc) {
  CRect clip;
  dc->GetClipBox(&clip);
  dc->FillRect(&clip, &GetTheme().graphBrushes[0]);
  return TRUE;
}

void TestScreenStat::ShowText(const CString& text) { text_.SetTextIfChanged(text); }
