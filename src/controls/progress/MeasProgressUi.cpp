/*
 * Shows the state of a running measurement: one tile per board, a reading percentage, notices and
 * a status bar line. A single instance lives from Create to Destroy, and SetScreen starts the page
 * timer meant to pace OnTimer, which polls the board statuses and refreshes the displays from
 * them. Sensor errors and a full disc only raise flags on the way; End stops the timer, takes the
 * displays down and turns the collected problems into message boxes.
 */
#include "controls/progress/MeasProgressUi.h"

#include <algorithm>
#include <cfloat>
#include <utility>
#include <vector>

#include "boards/BoardStatus.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/SystemPowerManagement.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/widgets/CMyStatusBar.h"
#include "controls/widgets/InfoWnd.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/log/Ret.h"
#include "datamodel/units/Unit.h"
#include "engine/EngineState.h"
#include "platform/ui/Wnd.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "texts/NumberTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

std::unique_ptr<MeasProgressUi>& Instance() {
  static std::unique_ptr<MeasProgressUi> instance;
  return instance;
}

constexpr int kLastErrorText = 20;
// Times in the board status count in steps of 100 ns.
constexpr std::int64_t kUnitsPerSecond = 10000000;
constexpr double kBytesPerGiB = 1073741824.0;
const wchar_t kOpeningMpx[] = L"Opening mpx";

CFont* TileFont() { return &GetTheme().Font(Theme::kStatusFont); }
CFont* NoteFont() { return &GetTheme().SmallFont(); }

// The share of the board's data still to read, as a percentage done, within 0 to 100.
int ReadingPercent(const BoardStatus::Progress& p) {
  // No initial amount counts as fully read, which also avoids a division by zero. With 200
  // initially and 50 left, 25 percent remains and the result is 75.
  if (p.initial <= 0) return 100;
  const std::int64_t left = static_cast<std::int64_t>(p.current) * 100 / p.initial;
  return static_cast<int>(std::clamp<std::int64_t>(100 - left, 0, 100));
}

// The status flag the board's module sets while it waits for a trigger.
constexpr std::uint32_t kTriggerWaitFlag = 1;

// Both members point into the global text table, so a value is cheap to return and owns nothing.
struct WaitTexts {
  const CString* line;
  const CString* note;  // null: none
};

constexpr int kAmplitudeTrigger = 3;

// By the board's trigger kind (of its run settings).
WaitTexts TriggerWaitTexts(int kind) {
  const TextsDeviceMsg& t = g_TextsDeviceMsg;
  switch (kind) {
    case 1: return {&t.WaitingExternalTrig, nullptr};
    case kAmplitudeTrigger: return {&t.WaitingAmplitudeTrig, nullptr};
    case 4: return {&t.WaitingTachoTrig, nullptr};
    default: return {&t.WaitingManualTrig, &t.PressEnterForTrig};
  }
}

// By the board's retrigger kind.
WaitTexts RetriggerWaitTexts(int kind) {
  const TextsDeviceMsg& t = g_TextsDeviceMsg;
  switch (kind) {
    case 3: return {&t.WaitingTimeRetrig, nullptr};
    case 4: return {&t.WaitingSpeedRetrig, nullptr};
    case 5: return {&t.WaitingManualRetrig, &t.PressEnterForRetrig};
    case 7: return {&t.WaitingTimeOrSpeedRetrig, nullptr};
    default: return {&t.WaitingRetrig, nullptr};
  }
}

// A speed of the board's trigger settings (Hz) in the speed unit, three significant digits.
CString SpeedText(double hz) { return FormatSpeedNumber(hz, 3, true); }

CString SecondsText(double seconds) { return FormatNumber(seconds, 3, true, false, false, false); }

// The run-up window the speed lies outside of; an open upper end reads as undefined.
CString RunupWindowNote(const MeasPlaceOptions& run) {
  const CString upper = run.runUpMaxSpeed == FLT_MAX ? g_TextsMeasDlg.UNDEF : SpeedText(run.runUpMaxSpeed);
  CString note;
  note.Format(L"<%s;%s> %s", SpeedText(run.runUpMinSpeed), upper, GetSpeedUnitText());
  return note;
}

// What a timed or speed-stepped retrigger waits for: the time since the last result against the period
// (the board status carries the time left), and the speed change that completes one.
CString RetriggerNote(int kind, const MeasPlaceOptions& run, std::int64_t remaining) {
  const double period = run.runUpTime > 0.0f ? run.runUpTime : 0.0;
  // With a period of 5 s and 20000000 units remaining, 2 s are left and 3 s have elapsed. The
  // clamp keeps the figure between zero and the period even if the status reports more time left
  // than the period, or a negative rest.
  const double elapsed = std::clamp(period - static_cast<double>(remaining) / kUnitsPerSecond, 0.0, period);
  CString time;
  time.Format(L"%s s / %s s", SecondsText(elapsed), SecondsText(period));
  CString step;
  step.Format(L"%s %s", SpeedText(run.runUpSpeed), GetSpeedUnitText());
  switch (kind) {
    case 3: return time;
    case 4: return step;
    case 7: {
      CString both;
      both.Format(L"%s %s %s", time, g_TextsCommon.or_, step);
      return both;
    }
    default: return CString();
  }
}

// The level an amplitude trigger waits for, in the unit of the channel's sensor (none while a replay has no
// recording to say it).
CString AmplitudeTriggerNote(BoardConfig& config) {
  const MeasPlaceOptions& run = config.run;
  CString level = FormatRecFloat(&run.thresholdLevel);
  if (const AcSensor* sensor = config.GetAcSensor(run.thresholdChannel)) {
    CString unit;
    FormatUnitTo(unit, &sensor->unit);
    level += L" " + unit;
  }
  CString note;
  // Channels count from 0 inside and from 1 on the screen.
  note.Format(L"%s / %s %d", level, g_TextsMenuSensors.Ac, run.thresholdChannel + 1);
  return note;
}

// Blocks until the user answers, so the messages of End appear one after another.
void ShowBox(const CString& caption, const CString& text) {
  CMsgDlg box(caption, CMsgDlg::kOk, 0, text);
  MyDialog::DoModal(box);
}

}  // namespace

// The old instance is destroyed before the new one is built. A single reset would run the new
// constructor first, and the old destructor would then call OnMeasEnd after the new OnMeasBegin.
// Pointers obtained earlier from Create or Get are invalid afterwards.
MeasProgressUi* MeasProgressUi::Create(CMyStatusBar* statusBar, bool showDisc, bool continualSaving) {
  Instance().reset();
  Instance().reset(new MeasProgressUi(statusBar, showDisc, continualSaving));
  return Instance().get();
}

void MeasProgressUi::Destroy() { Instance().reset(); }

MeasProgressUi* MeasProgressUi::Get() { return Instance().get(); }

// Reports the start of the measurement to power management, which the destructor balances with
// OnMeasEnd. The tile size must be known before the tiles are made. Their number is fixed here
// from the board count, and the tile index serves as the board index everywhere else.
MeasProgressUi::MeasProgressUi(CMyStatusBar* statusBar, bool showDisc, bool continualSaving)
    : statusBar_(statusBar), showDisc_(showDisc), continualSaving_(continualSaving) {
  GetPowerManagement().OnMeasBegin();
  MakeTileSize();
  const int boards = GetInstrument().GetBoardCount();
  for (int i = 0; i < boards; ++i) {
    auto tile = std::make_unique<InfoWnd>();
    tile->CreateOverMainWindow(CRect(0, 0, tileWidth_, tileHeight_));
    tile->SetValueFont(TileFont());
    tile->SetNoteFont(NoteFont());
    // With one board the letter would tell nothing, so the tile gets no title.
    if (boards > 1) tile->SetTitle(BoardLetter(i));
    tile->ShowWindow(SW_HIDE);
    tiles_.push_back(std::move(tile));
  }
  // Parallel to tiles_: one byte per board, nonzero while its tile should stand on the screen.
  visible_.assign(tiles_.size(), 0);
  realTimeText_ = L"RT";
}

MeasProgressUi::~MeasProgressUi() {
  progressNotice_.reset();
  textNotice_.reset();
  icpNotice_.reset();
  muxTile_.reset();
  tiles_.clear();
  if (statusBar_ && statusBar_->GetSafeHwnd()) statusBar_->SetLastPaneText(L"");
  GetPowerManagement().OnMeasEnd();
}

CString MeasProgressUi::BoardLetter(int board) { return CString(static_cast<wchar_t>(L'A' + board)); }

// Measures the error texts and the waiting texts so that one size fits whichever of them a tile
// shows later. The width is one and a half times the widest text, limited to the page: 200 pixels
// of text give 300. If the page area has no width yet, the limit is left out. The height is three
// lines of the tile font.
void MeasProgressUi::MakeTileSize() {
  CFont* font = TileFont();
  int widest = 0;
  for (int code = 0; code <= kLastErrorText; ++code)
    widest = std::max(widest, static_cast<int>(GetTextSizeInFont(font, FormatMeasErrorText(code)).cx));
  const TextsDeviceMsg& t = g_TextsDeviceMsg;
  for (const CString* text : {&t.WaitingTrig, &t.WaitingTachoTrig, &t.WaitingExternalTrig, &t.WaitingAmplitudeTrig,
                              &t.WaitingManualTrig, &t.WaitingRetrig, &t.WaitingSpeedRetrig, &t.WaitingTimeRetrig,
                              &t.WaitingTimeOrSpeedRetrig, &t.WaitingManualRetrig, &t.WaitingRunupSpeed})
    widest = std::max(widest, static_cast<int>(GetTextSizeInFont(font, *text).cx));
  const int screenWidth = CRect(PageArea).Width();
  tileWidth_ = std::min(widest * 6 / 4, screenWidth > 0 ? screenWidth : widest * 6 / 4);
  tileHeight_ = 3 * GetFontHeight(font);
}

InfoWnd* MeasProgressUi::GetTile(int board) const {
  if (board < 0 || board >= static_cast<int>(tiles_.size())) return nullptr;
  return tiles_[static_cast<std::size_t>(board)].get();
}

// A new screen starts at its own pace again, even if lost real time had slowed the previous one. A
// null page starts no timer.
void MeasProgressUi::SetScreen(CWnd* page, bool fast) {
  page_ = page;
  slowTimer_ = false;
  if (page_) page_->SetTimer(kTimerId, fast ? kFastMs : kNormalMs);
}

// Clears the tile and fills it for the first condition that applies, so the order of the branches
// is the priority. Completion and termination come before an error, and an error before the
// waiting states. The texts are only set here; PlaceTiles draws them and shows or hides the tile
// according to visible_.
void MeasProgressUi::FillTile(int board, BoardStatus& status) {
  InfoWnd& tile = *tiles_[static_cast<std::size_t>(board)];
  tile.SetFirstValue(nullptr);
  tile.SetSecondValue(nullptr);
  tile.SetNote(nullptr);
  BYTE& shown = visible_[static_cast<std::size_t>(board)];
  // Assumed visible; the branches with nothing to tell clear it again.
  shown = 1;
  const TextsDeviceMsg& t = g_TextsDeviceMsg;
  const BoardStatus::Progress p = status.GetProgress();
  const std::int32_t error = status.GetError();
  if (p.state == BoardStatus::kComplete) {
    tile.SetFirstValue(t.FinishingAveraging);
  } else if (p.state == BoardStatus::kTerminated) {
    // While the multiplexer cycles, a terminated board gets no tile instead of one that says it is
    // stopping.
    if (GetEngineState().multiplexerCycling.load()) shown = 0;
    else tile.SetSecondValue(t.Stopping);
  } else if (error != 0) {
    tile.SetSecondValue(FormatMeasErrorText(error));
  } else if (p.state == BoardStatus::kConnecting) {
    tile.SetSecondValue(t.Init);
  } else if (p.state == BoardStatus::kWaiting) {
    tile.SetSecondValue(t.Init);
    CString seconds;
    // Whole seconds, rounded down: 25000000 units read as 2 s.
    seconds.Format(L"%lld s", static_cast<long long>(p.remaining / kUnitsPerSecond));
    tile.SetNote(seconds);
  } else if (status.IsPretrigger()) {
    tile.SetSecondValue(t.NegativeAveragingInitialization);
    tile.SetNote(t.DontHit);
  } else if (status.IsSpeedWait()) {
    tile.SetSecondValue(t.WaitingRunupSpeed);
    if (const BoardConfig* config = GetInstrument().GetBoard(board)) tile.SetNote(RunupWindowNote(config->run));
  } else if (status.IsRetriggerWait()) {
    const BoardConfig* config = GetInstrument().GetBoard(board);
    // Without a configuration, kind 0 selects the general retrigger text and the note stays empty.
    const int kind = config ? config->trigMode : 0;
    const WaitTexts texts = RetriggerWaitTexts(kind);
    tile.SetSecondValue(*texts.line);
    if (texts.note) tile.SetNote(*texts.note);
    else if (config) tile.SetNote(RetriggerNote(kind, config->run, status.GetRetriggerValue()));
  } else if ((status.GetFlags() & kTriggerWaitFlag) != 0) {
    BoardConfig* config = GetInstrument().GetBoard(board);
    const int kind = config ? static_cast<int>(config->run.trigger) : 0;
    const WaitTexts texts = TriggerWaitTexts(kind);
    tile.SetSecondValue(*texts.line);
    if (texts.note) tile.SetNote(*texts.note);
    else if (config && kind == kAmplitudeTrigger) tile.SetNote(AmplitudeTriggerNote(*config));
  } else {
    shown = 0;  // measuring, or reading (the progress notice shows it)
  }
}

// One tick: polls each board, then updates percentage, tiles, status line and notices. The tiles
// and the percentage are touched only when some board reported a change, while the status line is
// renewed on every tick because free space and real time can change without one.
void MeasProgressUi::OnTimer() {
  bool anyChange = false;
  // Stays -1 when no board is reading its data out, which ShowPercent takes as the order to close
  // the notice.
  int percent = -1;
  Instrument& instrument = GetInstrument();
  // Boards catch up again once their buffers drain, so the text is taken anew at each tick.
  realTimeText_ = L"RT";
  for (int i = 0; i < static_cast<int>(tiles_.size()); ++i) {
    BoardStatus* status = instrument.GetBoardStatus(i);
    if (!status) continue;
    const bool changed = status->TakeChanged();
    // A count of zero does not overwrite the last positive one. If several boards report a count,
    // the last of them is shown.
    if (const int saved = status->GetSavedCount(); saved > 0) savedCount_ = saved;
    if (status->IsRealTimeLost()) {
      realTimeText_ = L"nonRT";
      if (!slowTimer_ && page_) {
        // Setting a timer with the same id replaces its interval, so no second timer runs. The
        // flag keeps later ticks from restarting it, and the slow pace stays until SetScreen is
        // called again.
        page_->SetTimer(kTimerId, kSlowMs);
        slowTimer_ = true;
      }
    }
    if (changed) {
      anyChange = true;
      FillTile(i, *status);
    }
    const BoardStatus::Progress progress = status->GetProgress();
    if (progress.state == BoardStatus::kFinishing && status->GetError() == 0) {
      const int boardPercent = ReadingPercent(progress);
      // The slowest board decides: boards at 75 and 40 percent show 40.
      percent = percent < 0 ? boardPercent : std::min(percent, boardPercent);
    }
    if (!ignoreIcp_ && status->AnyIcpError()) {
      icpSeen_ = true;
      // Depending on the setting, a sensor error either requests a stop, with End naming the
      // reason, or queues a notice that this path raises only once per measurement.
      if (GetInstrumentGlobals().stopIfIcpError) {
        stopRequest_ = true;
      } else if (!icpNoticeShown_) {
        icpNoticePending_ = true;
      }
    }
  }
  if (anyChange) {
    ShowPercent(percent);
    PlaceTiles();
  }
  UpdateStatusLine(realTimeText_, savedCount_);
  // Waits while another notice is open. The pending flag survives the tick, so the sensor notice
  // follows once the other one has been closed.
  if (icpNoticePending_ && !HasNotifyWnd()) {
    icpNotice_ = std::make_unique<CNotifyWnd>(g_TextsError.Icp, false, false);
    icpNoticePending_ = false;
    icpNoticeShown_ = true;
    SetMeasKeys();
  }
  UpdateMuxTile();
}

// A negative percentage closes the notice. Otherwise the figure never goes back: if a second board
// starts reading at 10 percent after the first reached 60, the notice stays at 60. The highest
// value is kept even while the notice is closed.
void MeasProgressUi::ShowPercent(int percent) {
  if (percent < 0) {
    progressNotice_.reset();
    return;
  }
  shownPercent_ = std::max(shownPercent_, percent);
  if (!progressNotice_) progressNotice_ = std::make_unique<CNotifyWnd>(g_TextsDeviceMsg.ReadingFromInput, false, true);
  progressNotice_->SetPercent(shownPercent_);
}

// The tiles stand in the page's bottom-right corner, never over the keys around the page.
void MeasProgressUi::PlaceTiles() {
  const CRect screen(PageArea);
  int bottom = screen.bottom;
  // Runs from the last board to the first, stacking upwards, so the first visible board ends on
  // top. Hidden tiles are skipped without leaving a gap.
  for (int i = static_cast<int>(tiles_.size()) - 1; i >= 0; --i) {
    InfoWnd& tile = *tiles_[static_cast<std::size_t>(i)];
    if (!visible_[static_cast<std::size_t>(i)]) {
      tile.ShowWindow(SW_HIDE);
      continue;
    }
    tile.MoveBottomRight(screen.right, bottom);
    tile.DrawTexts();
    tile.ShowWindow(SW_SHOW);
    // The next tile sits on this one, wherever it ended up.
    bottom = GetWindowNormalTop(&tile);
  }
}

// Also checks the disc space, and does so before looking at the status bar, so a full disc is
// noticed even when there is no bar to write to.
void MeasProgressUi::UpdateStatusLine(const CString& realTime, int savedCount) {
  CString space;
  if (showDisc_) {
    std::uint64_t freeBytes = 0, total = 0;
    // If the query fails, the space stays blank and no stop is requested.
    if (GetFreeSpace(AppPaths::Get().DataDir, freeBytes, total)) {
      const double gib = static_cast<double>(freeBytes) / kBytesPerGiB;
      // Too little space only sets flags here: one requests the stop, the other makes End report
      // the reason.
      if (gib < kMinFreeGiB) {
        stopRequest_ = true;
        discFull_ = true;
      } else {
        space.Format(L"%.1fGB", gib);
      }
    }
  }
  if (!statusBar_ || !statusBar_->GetSafeHwnd()) return;
  CString line;
  if (continualSaving_) {
    line.Format(L"%s;%s;%d;%s", g_TextsDeviceMsg.ContinualSaving, realTime, savedCount, space);
  } else if (showDisc_) {
    line.Format(L"%s;%s;%s", g_TextsDeviceMsg.Measuring, realTime, space);
  } else {
    line.Format(L"%s;%s", g_TextsDeviceMsg.Measuring, realTime);
  }
  statusBar_->SetLastPaneText(line);
}

// Shows a tile while the multiplexer is busy and removes it on the first tick after that. An
// existing tile is left as it is, so its place is chosen once, when it appears.
void MeasProgressUi::UpdateMuxTile() {
  if (!GetEngineState().multiplexerBusy.load()) {
    muxTile_.reset();
    return;
  }
  if (muxTile_) return;
  muxTile_ = std::make_unique<InfoWnd>();
  muxTile_->CreateOverMainWindow(CRect(0, 0, tileWidth_, tileHeight_));
  muxTile_->SetValueFont(TileFont());
  muxTile_->SetNoteFont(NoteFont());
  muxTile_->SetSecondValue(kOpeningMpx);
  int shownTiles = 0;
  for (BYTE v : visible_) shownTiles += v ? 1 : 0;
  const CRect screen(PageArea);
  // Stands above the board tiles visible at this moment: with two of height 60 and a page bottom
  // of 700, its bottom edge is at 580.
  muxTile_->MoveBottomRight(screen.right, screen.bottom - shownTiles * tileHeight_);
  muxTile_->DrawTexts();
  muxTile_->ShowWindow(SW_SHOW);
}

// A text is dropped, not queued, while a text or sensor notice is open. The percentage notice does
// not count as one.
void MeasProgressUi::ShowNotifyWnd(const CString& text) {
  if (HasNotifyWnd()) return;
  textNotice_ = std::make_unique<CNotifyWnd>(text, false, false);
  SetMeasKeys();
}

bool MeasProgressUi::HasNotifyWnd() const { return textNotice_ != nullptr || icpNotice_ != nullptr; }

// Closing the sensor notice marks it as shown, so further errors in this measurement do not bring
// it back. A notice still pending behind a text notice is left pending and appears on a later
// tick.
void MeasProgressUi::CloseNotifyWnds() {
  if (icpNotice_) {
    icpNotice_.reset();
    icpNoticePending_ = false;
    icpNoticeShown_ = true;
  }
  textNotice_.reset();
}

// Offers Continue and Stop on the button panel; with soft keys the main key bar is refreshed
// instead.
void MeasProgressUi::SetMeasKeys() {
  if (SoftKeyMode) {
    RefreshMainSoftKeys();
    return;
  }
  ButtonPanel& panel = GetStandardPanel();
  panel.Reset(1);
  panel.SetButton(12, nullptr, &g_TextsButtons.Continue, 1, 0);
  panel.SetButton(2, nullptr, &g_TextsButtons.Stop, 1, 0);
}

// Ends the display in a fixed order: timer first, then notices and tiles, then the messages. The
// boxes are modal and keep dispatching messages, so a running timer could bring tiles and notices
// back underneath them. Returns true if at least one box was shown.
bool MeasProgressUi::End() {
  if (page_ && page_->GetSafeHwnd()) page_->KillTimer(kTimerId);
  progressNotice_.reset();
  icpNotice_.reset();
  textNotice_.reset();
  muxTile_.reset();
  for (auto& tile : tiles_) tile->ShowWindow(SW_HIDE);
  if (statusBar_ && statusBar_->GetSafeHwnd()) statusBar_->SetLastPaneText(L"");
  if (CWnd* main = AfxGetMainWnd()) main->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);

  // A problem of the measurement is told under the caption of every other error box; the end
  // of a record is no problem and keeps a box without one.
  std::vector<std::pair<CString, CString>> messages;
  const CString& error = g_TextsMessages.Error;
  if (discFull_) messages.emplace_back(error, g_TextsError.NoSpace);
  Instrument& instrument = GetInstrument();
  bool dataFinished = false, writeError = false;
  // End of data and write errors are merged over all boards and give one message each, while
  // measurement errors are listed per board further down.
  for (int i = 0; i < static_cast<int>(tiles_.size()); ++i) {
    if (const BoardStatus* s = instrument.GetBoardStatus(i)) {
      dataFinished |= s->IsDataFinished();
      writeError |= s->IsWriteError();
    }
  }
  if (dataFinished && endOfRecordMessage_) messages.emplace_back(CString(), g_TextsError.EndOfRec);
  if (writeError) messages.emplace_back(error, GetRetText(m7100::Write));
  for (int i = 0; i < static_cast<int>(tiles_.size()); ++i) {
    const BoardStatus* s = instrument.GetBoardStatus(i);
    if (!s || s->GetError() == 0) continue;
    const CString text = s->GetError() == BoardStatus::kErrMemory ? g_TextsMessages.MemNotAvail
                                                                    : FormatMeasErrorText(s->GetError());
    // The letter tells which board failed: an error on the second board starts with "B: ".
    messages.emplace_back(error, BoardLetter(i) + L": " + text);
  }
  // Reported only when the setting made the error stop the measurement; otherwise the notice
  // during the run has already told it.
  if (GetInstrumentGlobals().stopIfIcpError && icpSeen_ && !ignoreIcp_) messages.emplace_back(error, g_TextsError.Icp);
  for (const auto& [caption, text] : messages) ShowBox(caption, text);
  return !messages.empty();
}

// Complains only when the driver is not loaded although a hardware board is found in the
// instrument. Without such a board there is nothing to connect, and the check passes.
bool CheckMeasHardware() {
  if (IsFtdiDriverLoaded()) return true;
  std::uint32_t index = 0;
  if (!GetInstrument().FindHwBoard(index)) return true;
  ShowMessage(g_TextsMessages.SignalBoardNotConnected, L"");
  return false;
}
