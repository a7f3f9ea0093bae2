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
  if (!background_.Create(this, none, 0) || !text_.Create(this, none, 0)) return -1;
  background_.framed = false;
  text_.framed = false;
  text_.format = DT_CENTER | DT_VCENTER;
  text_.textColour = TextColour();
  return 0;
}

void TestScreenStat::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (cx == 0 || cy == 0 || text_.GetSafeHwnd() == nullptr) return;
  background_.MoveWindow(0, 0, cx, cy, FALSE);
  ScreenMeasureDc screen;
  const int index = std::max(FindFittingFontIndex(NormalFontTable(), *screen.Dc(), cx - 2 * kSideGap, cy / kTextLines,
                                                  CString(L"Temperature 000.0 °C"), kFontTableSize - 1),
                             0);
  text_.font = NormalFontTable()[static_cast<std::size_t>(index)];
  const int height = std::min(text_.GetHeightForLines(kTextLines), cy);
  text_.MoveWindow(kSideGap, (cy - height) / 2, cx - 2 * kSideGap, height, FALSE);
  ShowStatistics();
}

void TestScreenStat::ShowText(const CString& text) { text_.SetTextIfChanged(text); }
