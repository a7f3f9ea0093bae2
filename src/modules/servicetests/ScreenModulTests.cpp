/*
 * Runs the service test pages as one module: it builds them, shows one at a time and passes keys,
 * timer ticks and measurement control to the page at current_. Starting goes through OnStartKey,
 * which asks the page first; OnTimer then polls until the page no longer measures, and
 * OnMeasStopped cleans up. Each page change and the closing of the module load the channel set
 * from the settings again, so a page may alter it freely. The measuring delay is shared state and
 * is set back to zero around each run.
 */
#include "modules/servicetests/ScreenModulTests.h"

#include "boards/BoardProcessValues.h"
#include "boards/Instrument.h"
#include "boards/InstrumentSettings.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/progress/MeasProgressUi.h"
#include "core/log/Logger.h"
#include "modules/servicetests/TestScreen.h"
#include "modules/servicetests/TestScreenCalibAc.h"
#include "modules/servicetests/TestScreenCalibBat.h"
#include "modules/servicetests/TestScreenCalibDc.h"
#include "modules/servicetests/TestScreenIcp.h"
#include "modules/servicetests/TestScreenStrobo.h"
#include "modules/servicetests/TestScreenTmprAndBat.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsMenus.h"

namespace {
constexpr int kPrevButton = 5, kNextButton = 6, kStartButton = 12;
const CString kPrev(L"PREV");
const CString kNext(L"NEXT");
}  // namespace

void RestoreChannelSetFromSettings() {
  Instrument& instrument = GetInstrument();
  // The channel use is put aside before the loads, and the copies are dropped only at the end. The
  // boards get the set after both loads, so AC and DC channels go out together.
  instrument.SaveChannelUse();
  LoadAcSensors(GetSettingsStore(), true);
  LoadDcSensors(GetSettingsStore(), true);
  SendChannelSetToBoards();
  instrument.ClearChannelUseCopies();
}

ScreenModulTests::ScreenModulTests() = default;

ScreenModulTests::~ScreenModulTests() {
  // The delay is static and would outlive this module, so it is cleared here as well as after a
  // measurement.
  MeasuringDelay::Set(0.0);
  DestroyPages();
}

// ---- Life cycle

void ScreenModulTests::Activate() {
  ScreenModul::Activate();
  BuildPages();
  // Must be reset before ShowPage, which first hides the page at current_; an old index could
  // point to the wrong page of the new list.
  current_ = 0;
  ShowPage(0);
  SetupButtons();
  UpdateHeader();
}

void ScreenModulTests::BuildPages() {
  DestroyPages();
  // The order of the pages is the order of paging and numbering. With board diagnostics there are
  // six, without them three, and the ICP page is then the first.
  const bool diagnostics = BoardDiagnosticsEnabled();
  if (diagnostics) {
    pages_.push_back(std::make_unique<TestScreenTmprAndBat>(this));
    pages_.push_back(std::make_unique<TestScreenStrobo>(this));
  }
  pages_.push_back(std::make_unique<TestScreenIcp>(this));
  pages_.push_back(std::make_unique<TestScreenCalibAc>(this));
  pages_.push_back(std::make_unique<TestScreenCalibDc>(this));
  if (diagnostics) pages_.push_back(std::make_unique<TestScreenCalibBat>(this));
  const RECT area = GetWorkRect();
  for (auto& page : pages_) page->CreatePageWindow(area);
}

void ScreenModulTests::DestroyPages() {
  for (auto& page : pages_) {
    // A page window may already be gone, since Windows destroys child windows with their parent;
    // then only the object is left to free.
    if (page->GetSafeHwnd() != nullptr) page->DestroyWindow();
  }
  pages_.clear();
}

void ScreenModulTests::Close(bool /*force*/) { RestoreChannelSetFromSettings(); }

void ScreenModulTests::OnDestroy() {
  // The timer goes first so that no tick arrives while the page is being stopped. The progress
  // display is removed only if it sits in this module's status bar; one shown elsewhere stays.
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  if (TestScreen* page = GetCurrentPage(); page != nullptr && page->IsMeasuring()) page->StopMeasurement();
  if (MeasProgressUi* progress = MeasProgressUi::Get(); progress != nullptr && progress->ShowsIn(&StatusBar())) {
    MeasProgressUi::Destroy();
  }
  // The page windows go with this window; their objects with the page.
  ScreenModul::OnDestroy();
}

TestScreen* ScreenModulTests::GetCurrentPage() const {
  // An index outside the list gives null, which also covers the time before the pages are built,
  // so callers test the result.
  if (current_ < 0 || current_ >= GetPageCount()) return nullptr;
  return pages_[static_cast<std::size_t>(current_)].get();
}

bool ScreenModulTests::IsMeasuring() {
  TestScreen* page = GetCurrentPage();
  return page != nullptr && page->IsMeasuring();
}

// ---- Pages

void ScreenModulTests::ShowPage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  // Loaded before the new page appears, so that channel changes made by the page being left do not
  // carry over.
  RestoreChannelSetFromSettings();
  if (TestScreen* shown = GetCurrentPage()) shown->ShowWindow(SW_HIDE);
  current_ = index;
  TestScreen* page = GetCurrentPage();
  page->ShowWindow(SW_SHOW);
  page->OnShow();
  // Fills in the first values at once instead of leaving the page waiting for a timer tick.
  page->OnTimerUpdate();
  ShowButtonLabels(false);
}

// A page change while a test page measures would leave its engine and the board output
// running behind a hidden page: the keys wait for the end.
bool ScreenModulTests::OpenModuleMenu() {
  // The PREV button arrives here and NEXT in OpenSensorMenu. On the first page the index becomes
  // -1, which ShowPage ignores.
  if (!IsMeasuring()) ShowPage(current_ - 1);
  SetupButtons();
  UpdateHeader();
  return true;
}

bool ScreenModulTests::OpenSensorMenu() {
  if (!IsMeasuring()) ShowPage(current_ + 1);
  SetupButtons();
  UpdateHeader();
  return true;
}

// ---- Measurement

bool ScreenModulTests::OnStartKey() {
  if (CloseMeasProgress()) return true;
  TestScreen* page = GetCurrentPage();
  if (page == nullptr) return true;
  if (page->IsMeasuring()) {
    StopMeasurement();
  } else {
    // Cleared before the page is asked, so a delay from an earlier run cannot reach this one.
    MeasuringDelay::Set(0.0);
    if (page->ConfirmStart()) {
      MainLog.WriteLog(Logger::kDefaultLevel, L"ScreenModulTests starting meas");
      page->StartMeasurement();
      if (MeasProgressUi* progress = MeasProgressUi::Get()) {
        progress->SetScreen(this, false);
      } else {
        // Without a progress display this timer is what leads to OnTimer, where the end of the
        // measurement is noticed.
        SetTimer(kPollTimer, kPollMs, nullptr);
      }
    }
  }
  SetupButtons();
  UpdateHeader();
  return true;
}

bool ScreenModulTests::OnStopKey() {
  if (CloseProgressAndStop()) return true;
  if (TestScreen* page = GetCurrentPage()) page->OnStopKey();
  SetupButtons();
  return true;
}

void ScreenModulTests::StopMeasurement() {
  if (TestScreen* page = GetCurrentPage()) page->StopMeasurement();
}

void ScreenModulTests::PrepareInstrument() {
  // The reset has to come first, as it would otherwise undo what the page configures.
  GetInstrument().ResetBoards();
  if (TestScreen* page = GetCurrentPage()) page->ConfigureInstrument();
}

void ScreenModulTests::OnTimer(UINT_PTR id) {
  if (id != kPollTimer) {
    ScreenModul::OnTimer(id);
    return;
  }
  TestScreen* page = GetCurrentPage();
  if (page == nullptr) return;
  // Updating before the test lets the page show its last values even on the tick that finds the
  // measurement over.
  page->OnTimerUpdate();
  if (!page->IsMeasuring()) {
    OnMeasStopped();
    return;
  }
  if (MeasProgressUi* progress = MeasProgressUi::Get(); progress != nullptr && progress->ShowsIn(&StatusBar())) {
    progress->OnTimer();
    // This only asks the page to stop. The clean-up follows on the tick that finds the page no
    // longer measuring.
    if (progress->IsStopRequested()) StopMeasurement();
  }
}

void ScreenModulTests::OnMeasStopped() {
  UpdateWindow();
  if (MeasProgressUi* progress = MeasProgressUi::Get(); progress != nullptr && progress->ShowsIn(&StatusBar())) {
    progress->End();
    MeasProgressUi::Destroy();
  }
  // Stopped before the page is told: if the page opens a dialog there, further ticks would
  // otherwise enter this method again.
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  if (TestScreen* page = GetCurrentPage()) page->OnMeasurementStopped();
  MeasuringDelay::Set(0.0);
  SetupButtons();
  UpdateHeader();
}

// ---- Keys

bool ScreenModulTests::OnGraphKey1() {
  // The key counts as handled even when there is no page, and so do the other graph keys and the
  // arrows.
  if (TestScreen* page = GetCurrentPage()) page->OnKey1();
  return true;
}

bool ScreenModulTests::OnGraphKey2() {
  if (TestScreen* page = GetCurrentPage()) page->OnKey2();
  return true;
}

bool ScreenModulTests::OnGraphKey3() {
  if (TestScreen* page = GetCurrentPage()) page->OnKey3();
  return true;
}

bool ScreenModulTests::OnGraphKey4() {
  if (TestScreen* page = GetCurrentPage()) page->OnKey4();
  return true;
}

bool ScreenModulTests::OnArrowKey(int vk) {
  TestScreen* page = GetCurrentPage();
  if (page == nullptr) return true;
  switch (vk) {
    case VK_LEFT: page->OnArrowLeft(); break;
    case VK_UP: page->OnArrowUp(); break;
    case VK_RIGHT: page->OnArrowRight(); break;
    case VK_DOWN: page->OnArrowDown(); break;
    default: break;
  }
  return true;
}

// ---- Header and buttons

void ScreenModulTests::UpdateHeader() {
  const int written = UpdateListHeader();
  CMyStatusBar& bar = StatusBar();
  // A result of 1 from UpdateListHeader leaves pane 0 alone. Otherwise the page number counts from
  // one: current_ 2 of 6 pages reads "Test 3 / 6".
  if (written != 1) {
    CString text;
    text.Format(L"Test %d / %d", current_ + 1, GetPageCount());
    bar.SetPaneTextAndPaint(text, 0, CMyStatusBar::kMainText);
  }
  if (TestScreen* page = GetCurrentPage()) bar.SetPaneText(page->GetTitle(), 1, CMyStatusBar::kMainText);
}

void ScreenModulTests::SetupButtons() {
  if (SetMeasProgressKeys()) return;
  ButtonPanel& panel = GetStandardPanel();
  const bool measuring = IsMeasuring();
  if (measuring) {
    // Paging and leaving are blocked during a measurement; button 12 stays enabled below and turns
    // into Stop.
    for (int button = 5; button <= 9; ++button) panel.SetButtonEnabled(button, 0, 0);
  } else {
    panel.SetButton(kPrevButton, nullptr, &kPrev, current_ > 0 ? 1 : 0, 0);
    // Off on the last page: with 3 pages and current_ 2, 2 + 1 < 3 is false.
    panel.SetButton(kNextButton, nullptr, &kNext, current_ + 1 < GetPageCount() ? 1 : 0, 0);
    panel.SetButtonEnabled(7, 0, 0);
    panel.SetButtonEnabled(8, 0, 0);
    panel.SetButton(9, nullptr, &g_TextsMenu.MainScreen, 1, 0);
  }
  if (GetMenuList() != nullptr) {
    SetDefaultButtons();
    return;
  }
  if (GetListWindow() != nullptr) {
    SetListButtons();
    return;
  }
  panel.SetButton(kStartButton, GetButtonPicture(measuring ? ButtonPicture::kStop : ButtonPicture::kStart),
                  measuring ? &g_TextsButtons.Stop : &g_TextsButtons.Start, 1, 0);
  // Comes last so that the page can add to or replace what was set above.
  if (TestScreen* page = GetCurrentPage()) page->SetupButtons();
}
