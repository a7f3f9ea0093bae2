// The module pages' key layouts (a graph, a window of graphs, the record preview), the
// volume and mute keys, where a replayed record starts, and the channel helpers that put a
// module's own sensors on the boards and give the previous ones back.

#include <algorithm>

#include "boards/AudioLevel.h"
#include "boards/AudioOutput.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "boards/SignalSourceHw.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/widgets/CMyStatusBar.h"
#include "files/MeasPlaceSetup.h"
#include "graphs/base/CGraph.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/window/CGraphWnd.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "zepview/AnimationWnd.h"
#include "shell/LayerWndRecPreview.h"
#include "shell/ScreenModul.h"
#include "texts/ChannelTexts.h"
#include "texts/SensorTexts.h"

namespace {

// Slots of the soft key bar for the fixed keys, following the labelled function keys 0 to 9. The
// classic ButtonPanel numbers its buttons on its own: its 10 and 11 are the volume buttons, so
// these constants must not be used with it.
constexpr int kEsc = 10, kUp = 11, kLeft = 12, kRight = 13, kDown = 14, kEnter = 15;
constexpr int kModuleSwitchKey = 7;
// Limits in the units of AudioLevel. The user sees the value with 50 added, so the range -50 to
// 100 reads as 0 to 150 in GetVolumeKeyText.
constexpr int kMaxVolume = 100;
constexpr int kMinVolume = -50;

// The graph's callbacks by key order (CGraph::GetKeyCallback).
enum GraphCallback {
  // The values are positions in the graph's own callback order and go straight to GetKeyCallback,
  // so they change only together with it. Only the first of the window parameter callbacks is
  // named: SetWindowPairs computes the others, 12 to 21, from kWindowParams.
  kZoomOutX = 0, kZoomInX = 1, kZoomInY = 2, kZoomOutY = 3, kCursorLeft = 4, kCursorRight = 5, kPanXBack = 6,
  kPanXForward = 7, kPanYUp = 8, kPanYDown = 9, kCursorUp = 10, kCursorDown = 11, kWindowParams = 12,
  kExtraAction = 24, kKeyB = 25
};
// The graph window's callbacks (CGraphWnd::GetCallback).
enum WindowCallback {
  // This numbering is separate from GraphCallback although the values overlap: 24 is the extra
  // action of a graph but the Z zoom of a window. The compiler does not catch a mix-up, because
  // both end up as a plain int.
  kWndCursorLeft = 0, kWndCursorRight = 1, kWndPrevious = 2, kWndNext = 3, kWndCursorUp = 20, kWndCursorDown = 21,
  kWndRecordBack = 22, kWndRecordForward = 23, kWndZoomInZ = 24, kWndZoomOutZ = 25, kWndPanZUp = 26,
  kWndPanZDown = 27, kWndProperties = 40, kWndSingleGraph = 41
};

bool GraphModeIsRecords() { return GetRecordBrowse().recordMode; }

// A layout can be built without a graph: the key then gets a null callback, and the callers
// disable it through their own null test. The result points at the object the graph hands out, not
// at a copy.
Ftion* Callback(CGraph* graph, int n) { return graph != nullptr ? &graph->GetKeyCallback(n) : nullptr; }

// The graph decides whether the keys are enabled, the caller decides who acts. A single graph
// passes its own callbacks, a graph window passes the window's. Without a graph both callbacks are
// dropped, even valid ones of the window.
void SetCursorKeys(SoftKeyBar& bar, CGraph* graph, Ftion* left, Ftion* right) {
  bar.SetKey(kLeft, nullptr, graph != nullptr && graph->CanCursorLeft(), nullptr, graph != nullptr ? left : nullptr);
  bar.SetKey(kRight, nullptr, graph != nullptr && graph->CanCursorRight(), nullptr,
             graph != nullptr ? right : nullptr);
}

// Key mode 2: zoom and pan pairs of the graph; keys 8 and 9 cleared.
void SetZoomPairs(SoftKeyBar& bar, CGraph* g) {
  // Pair n covers the keys 2n and 2n + 1, so the four pairs fill keys 0 to 7 and only 8 and 9
  // remain to be cleared. Each enable test starts with this flag, which keeps a null graph from
  // being dereferenced.
  const bool on = g != nullptr;
  bar.SetStepKeyPair(0, g_TextsGraph.ZoomX, on && g->CanZoomInX(), Callback(g, kZoomInX), on && g->CanZoomOutX(),
                     Callback(g, kZoomOutX));
  bar.SetScrollKeyPair(1, g_TextsGraph.ZoomY, on && g->CanZoomOutY(), Callback(g, kZoomOutY), on && g->CanZoomInY(),
                       Callback(g, kZoomInY));
  bar.SetScrollKeyPair(2, g_TextsGraph.MoveY, on && g->CanPanYUp(), Callback(g, kPanYUp), on && g->CanPanYDown(),
                       Callback(g, kPanYDown));
  bar.SetStepKeyPair(3, g_TextsGraph.MoveX, on && g->CanPanXBack(), Callback(g, kPanXBack),
                     on && g->CanPanXForward(), Callback(g, kPanXForward));
  bar.ClearKey(8);
  bar.ClearKey(9);
}

// Key mode 4: the analysis-window parameters A and B of windows 0 to 2.
void SetWindowPairs(SoftKeyBar& bar, CGraph* g) {
  const CString* labels[5] = {&g_TextsGraph.Shift1, &g_TextsGraph.Length1, &g_TextsGraph.Shift2,
                              &g_TextsGraph.Length2, &g_TextsGraph.Shift12};
  // Even pairs are parameter A and odd ones B of window pair / 2; the fifth pair is A of window 2,
  // whose B has no keys. Each window takes four callbacks in the order A down, A up, B down, B up.
  // Pair 3, for example, is B of window 1: 12 + 4 + 2 gives 18 for down and 19 for up.
  for (int pair = 0; pair < 5; ++pair) {
    const int window = pair / 2;
    const bool paramA = pair % 2 == 0;
    const int first = kWindowParams + 4 * window + (paramA ? 0 : 2);
    const bool on = g != nullptr;
    const bool down = on && (paramA ? g->CanDecreaseWindowParamA(window) : g->CanDecreaseWindowParamB(window));
    const bool up = on && (paramA ? g->CanIncreaseWindowParamA(window) : g->CanIncreaseWindowParamB(window));
    bar.SetStepKeyPair(pair, *labels[pair], down, Callback(g, first), up, Callback(g, first + 1));
  }
}

// The comparison is strict, so at the first record of the range there is nothing to step back to.
// With a range of 3 to 7, record 3 gives false and record 4 true. Outside record mode this and
// RecordTimeBeforeLast are both false, which disables the record keys without a further test.
bool RecordTimeAfterFirst() {
  const RecordBrowse& browse = GetRecordBrowse();
  return GraphModeIsRecords() && browse.current > browse.rangeStart;
}

bool RecordTimeBeforeLast() {
  const RecordBrowse& browse = GetRecordBrowse();
  return GraphModeIsRecords() && browse.current < browse.rangeEnd;
}

}  // namespace

// ---- Graph keys

void ScreenModul::SetGraphSoftKeys(CGraph* graph, LayerWndRecPreview* preview, int keyMode, bool spectralOnly,
                                   bool noSpectralWindow) {
  // Up and Down are cleared because a single graph has no neighbour to move to. Enter and Esc are
  // not set here, unlike in SetGraphWndSoftKeys. An unknown key mode changes only the four arrow
  // slots.
  SoftKeyBar& bar = GetSoftKeyBar();
  CGraph* g = graph;
  bar.ClearKey(kUp);
  SetCursorKeys(bar, g, Callback(g, kCursorLeft), Callback(g, kCursorRight));
  bar.ClearKey(kDown);
  const bool on = g != nullptr;
  switch (keyMode) {
    case 0:
      // The label depends on the height reserved for the preview, the enabled state on a preview
      // being there. A page without a record can therefore show the key greyed instead of missing.
      bar.SetKey(0, GetRecPreviewHeight() != 0 ? &g_TextsGraph.Record : nullptr, preview != nullptr, nullptr,
                 &ftMode1);
      bar.SetKey(1, &g_TextsGraph.Zoom, on && g->CanZoom(), nullptr, &ftMode2);
      // With spectralOnly the spectral window takes the place of the cursor control on key 2, and
      // keys 3 and 4 are not touched. In the other branch noSpectralWindow only disables key 3;
      // its label stays.
      if (spectralOnly) {
        bar.SetKey(2, &g_TextsGraph.SpectralWindow, on && g->HasEditableTimeWindow(), nullptr, &ftMode4);
      } else {
        bar.SetKey(2, &g_TextsGraph.Control, on && g->CanMoveCursorVertically(), nullptr, &ftMode3);
        bar.SetKey(3, &g_TextsGraph.SpectralWindow, on && !noSpectralWindow && g->CanSetSpectralWindow(), nullptr,
                   &ftMode4);
        bar.ClearKey(4);
      }
      bar.SetKey(5, &g_TextsButtons.GraphProperties, on && g->CanShowProperties(), nullptr, &ftGraph3);
      break;
    case 1: SetPreviewSoftKeys(preview); break;
    case 2: SetZoomPairs(bar, g); break;
    case 3:
      bar.SetStepKeyPair(1, g_TextsGraph.DeltaX, on && g->CanCursorUp(), Callback(g, kCursorUp),
                         on && g->CanCursorDown(), Callback(g, kCursorDown));
      // The pair above sits on keys 2 and 3, so exactly these two are missing from the list.
      for (int key : {0, 1, 4, 5, 6, 7, 8, 9}) bar.ClearKey(key);
      break;
    case 4: SetWindowPairs(bar, g); break;
    default: break;
  }
}

void SetGraphWndSoftKeys(ScreenModul* page, CGraphWnd* window, int keyMode) {
  if (page == nullptr || window == nullptr) return;
  SoftKeyBar& bar = GetSoftKeyBar();
  CGraph* g = window->GetSelectedGraph();
  const bool on = g != nullptr;
  // Up and Down move the selection through the graph list and stop at its ends. With one graph the
  // index is 0 and the count 1, so both tests fail and both keys are disabled.
  const int index = window->GetSelectedIndex();
  const int count = static_cast<int>(window->GetGraphList().size());
  bar.SetKey(kEnter, nullptr, true, nullptr, &page->ftStart);
  bar.SetKey(kEsc, nullptr, true, nullptr, &page->ftStop);
  bar.SetKey(kUp, nullptr, index > 0, nullptr, &window->GetCallback(kWndPrevious));
  bar.SetKey(kDown, nullptr, index < count - 1, nullptr, &window->GetCallback(kWndNext));
  // 0x42 is the Windows virtual-key code of the letter B. It is bound only while a graph is
  // selected, since its callback belongs to that graph.
  if (on) bar.BindKeyCode(0x42, true, Callback(g, kKeyB));
  // While records are browsed and the graph has a point locator, Left and Right step from record
  // to record instead of moving the cursor. The record range then limits the keys, not the cursor
  // position.
  if (GraphModeIsRecords() && on && g->GetPointLocator() != nullptr) {
    bar.SetKey(kLeft, nullptr, RecordTimeAfterFirst(), nullptr, &window->GetCallback(kWndRecordBack));
    bar.SetKey(kRight, nullptr, RecordTimeBeforeLast(), nullptr, &window->GetCallback(kWndRecordForward));
  } else {
    SetCursorKeys(bar, g, &window->GetCallback(kWndCursorLeft), &window->GetCallback(kWndCursorRight));
  }
  switch (keyMode) {
    case 0:
      bar.SetKey(0, GetRecPreviewHeight() != 0 ? &g_TextsGraph.Record : nullptr, window->GetRecordPreview() != nullptr,
                 nullptr, &page->ftMode1);
      bar.SetKey(1, &g_TextsGraph.Zoom, on && g->CanZoom(), nullptr, &page->ftMode2);
      // This key opens mode 3, so it is enabled as soon as one of the pairs there has something to
      // do: a cursor that moves vertically, a Z zoom, a record to step to, or a second graph to
      // select. A new pair in mode 3 may need its condition added here too.
      bar.SetKey(2, &g_TextsGraph.Control,
                 (on && (g->CanMoveCursorVertically() || g->CanZoomZ())) || RecordTimeAfterFirst() ||
                     RecordTimeBeforeLast() || count > 1,
                 nullptr, &page->ftMode3);
      bar.SetKey(3, &g_TextsGraph.SpectralWindow, on && g->CanSetSpectralWindow(), nullptr, &page->ftMode4);
      bar.SetKey(4, &g_TextsButtons.MinMaxGraph, count > 1, nullptr, &window->GetCallback(kWndSingleGraph));
      // A graph with an extra action gives up the properties key for it. The null test has to come
      // first, because the next branch already asks the graph.
      if (!on) {
        bar.ClearKey(5);
      } else if (g->HasExtraAction()) {
        bar.SetKey(5, &g_TextsModuls.Gallery, true, nullptr, Callback(g, kExtraAction));
      } else {
        bar.SetKey(5, &g_TextsButtons.GraphProperties, window->CanShowSelectedProperties(), nullptr,
                   &window->GetCallback(kWndProperties));
      }
      break;
    case 1: page->SetPreviewSoftKeys(GetStripPreview(window->GetRecordPreview())); break;
    case 2: SetZoomPairs(bar, g); break;
    case 3:
      // The selected graph answers what is possible, but the callbacks are the window's, so the
      // window carries out the step. Pair 0 repeats what the Up and Down keys do in every mode.
      bar.SetScrollKeyPair(0, g_TextsGraph.Position, index > 0, &window->GetCallback(kWndPrevious),
                           index < count - 1, &window->GetCallback(kWndNext));
      bar.SetStepKeyPair(1, g_TextsGraph.DeltaX, on && g->CanCursorUp(), &window->GetCallback(kWndCursorUp),
                         on && g->CanCursorDown(), &window->GetCallback(kWndCursorDown));
      bar.SetStepKeyPair(2, g_TextsGraph.Trend, RecordTimeAfterFirst(), &window->GetCallback(kWndRecordBack),
                         RecordTimeBeforeLast(), &window->GetCallback(kWndRecordForward));
      bar.SetScrollKeyPair(3, g_TextsGraph.ZoomZ, on && g->CanZoomInZ(), &window->GetCallback(kWndZoomInZ),
                           on && g->CanZoomOutZ(), &window->GetCallback(kWndZoomOutZ));
      bar.SetStepKeyPair(4, g_TextsGraph.MoveZ, on && g->CanPanZDown(), &window->GetCallback(kWndPanZDown),
                         on && g->CanPanZUp(), &window->GetCallback(kWndPanZUp));
      break;
    case 4: SetWindowPairs(bar, g); break;
    default: break;
  }
}

void ScreenModul::SetPreviewSoftKeys(LayerWndRecPreview* preview) {
  SoftKeyBar& bar = GetSoftKeyBar();
  LayerWndRecPreview* p = preview;
  // Setting this layout has a side effect beyond the keys: it makes the preview strip visible.
  // Without a preview the three pairs are set disabled and without callbacks, while the mute key
  // still works because its callback belongs to the page.
  if (p != nullptr) {
    MarkPreviewKeys(p);
    p->Show(true, true);
  }
  bar.SetStepKeyPair(0, g_TextsGraph.Cursor, p != nullptr && p->CanStepPositionBack(), p ? &p->ftStepBack : nullptr,
                     p != nullptr && p->CanStepPositionForward(), p ? &p->ftStepForward : nullptr);
  bar.SetScrollKeyPair(1, g_TextsGraph.Channel, p != nullptr && p->HasPreviousItem(), p ? &p->ftPrevious : nullptr,
                       p != nullptr && p->HasNextItem(), p ? &p->ftNext : nullptr);
  bar.SetScrollKeyPair(2, GetVolumeKeyText(), p != nullptr && LayerWndRecPreview::CanVolumeUp(),
                       p ? &p->ftVolumeUp : nullptr, p != nullptr && LayerWndRecPreview::CanVolumeDown(),
                       p ? &p->ftVolumeDown : nullptr);
  // The label names what the next press does, not the present state: a muted speaker shows Unmute.
  // The three pairs use keys 0 to 5, so with this key and the three cleared ones the whole row is
  // defined.
  bar.SetKey(6, IsSpeakerMuted() ? &g_TextsStethoscope.Unmute : &g_TextsStethoscope.Mute, true, nullptr, &ftMute);
  for (int key : {7, 8, 9}) bar.ClearKey(key);
}

// ---- Volume and mute

CString ScreenModul::GetVolumeKeyText() {
  // The sound symbol is a note: the installed fonts have no speaker glyph, and a character no
  // font draws shows as a box with its code.
  const CString speaker(L"\u266A");
  CString text;
  // While the level is clipped, the overload word takes the place of the number. Otherwise the
  // internal value is shifted to start at zero: -50 shows 0, 0 shows 50 and 100 shows 150.
  if (AudioLevel::Get().IsClipped()) {
    text.Format(L"%s %s", speaker, g_TextsError.Overload);
  } else {
    text.Format(L"%s %d", speaker, AudioLevel::Get().GetVolume() + 50);
  }
  return text;
}

void ScreenModul::SetVolumeButtons() {
  ButtonPanel& panel = GetStandardPanel();
  panel.SetButtonEnabled(11, CanVolumeUp() ? 1 : 0, 0);
  panel.SetButtonEnabled(10, CanVolumeDown() ? 1 : 0, 0);
  SetButtonLabel2(CString());
  GetVolumeLabel();
  ShowButtonLabels(true);
}

void ScreenModul::RefreshVolumeLabel() const {
  // With soft keys the volume is part of the key's own text, so only the classic buttons need the
  // label refreshed.
  if (!SoftKeyMode && !IsRecPreviewShown()) GetVolumeLabel();
}

bool ScreenModul::CanVolumeUp() { return AudioLevel::Get().GetVolume() < kMaxVolume; }

bool ScreenModul::CanVolumeDown() { return AudioLevel::Get().GetVolume() > kMinVolume; }

void ScreenModul::VolumeUp() { AudioLevel::Get().SetVolume(AudioLevel::Get().GetVolume() + 1); }

void ScreenModul::VolumeDown() { AudioLevel::Get().SetVolume(AudioLevel::Get().GetVolume() - 1); }

void ScreenModul::ToggleMute() {
  bool muted = false;
  // The state has to be read before it can be inverted, and the short circuit keeps SetSpeakerMute
  // from running on an unread state. If either call fails, control falls through to the message.
  if (GetSpeakerMuteState(muted) && SetSpeakerMute(!muted)) return;
  // A key that does nothing would leave the user guessing.
  ShowMessage(g_TextsRecorder.Mixer, g_TextsStethoscope.NoSoundMixer);
}

// ---- Replay start, tacho warning, work rectangle

void ScreenModul::ChooseRecordPlayStart(bool continueAlways) {
  Instrument& instrument = GetInstrument();
  // There is a choice only if a replayed record has been left part way. In the other cases the
  // function returns without touching the play mode.
  if (!instrument.HasRecSource() || !instrument.IsAnyRecordUnfinished() || instrument.AreRecordsAtStart()) return;
  // Play mode 0 continues, 1 begins and 2 starts again, as the dialog's labels map to them below.
  // With continueAlways the user's setting is not even read.
  int mode = 0;
  if (!continueAlways) {
    const auto option = GetInstrumentGlobals().recPlayStart;
    // Setting 3 means ask each time; 1 and 2 are play modes already and are passed on unchanged,
    // and other values leave 0, continue. In the dialog, the first button gives 2 and the second
    // 1, while the third and every other way of closing it give 0.
    if (option == 3) {
      CMsgDlg box(g_TextsGlobalDlg.RecAnalysisStart, CMsgDlg::kExtraA | CMsgDlg::kExtraB | CMsgDlg::kExtraC, 0,
                  CString());
      box.SetExtraLabelA(&g_TextsGlobalDlg.RecAnalysisStartAgain);
      box.SetExtraLabelB(&g_TextsGlobalDlg.RecAnalysisStartBegin);
      box.SetExtraLabelC(&g_TextsGlobalDlg.RecAnalysisStartContinue);
      const int answer = box.DoModal();
      mode = answer == CMsgDlg::kExtraA ? 2 : answer == CMsgDlg::kExtraB ? 1 : 0;
    } else if (option == 1 || option == 2) {
      mode = static_cast<int>(option);
    }
  }
  instrument.SetRecordsPlayMode(mode);
}

int ScreenModul::WarnTachoSpeed() {
  // Returns 1 when no tacho speed is in use and nothing was shown, and 0 once the notice has been
  // displayed.
  if (!GetInstrument().UsesTachoSpeed()) return 1;
  CMsgDlg box(g_TextsMessages.TachoPulsesPerRotationTachoNotAvailable, CMsgDlg::kOk | CMsgDlg::kCancel, 0, CString());
  box.DoModal();
  return 0;
}

RECT ScreenModul::GetWorkRect() {
  CRect client;
  GetClientRect(&client);
  // The status bar lies over the top of the client area, so the usable rectangle begins at its
  // lower edge.
  client.top = GetWindowBottom(&StatusBar());
  return client;
}

// ---- Channel helpers

void ScreenModul::ApplyChannelSelection(const AcSensor* sensors, int count) {
  Instrument& instrument = GetInstrument();
  instrument.ClearSensorLinks();
  // This is a copy: the module's sensors are put into it for the check, and the instrument's
  // stored settings stay as they are.
  MeasPlaceSetup setup = *instrument.GetMeasSettings(0);
  bool acUsed[MeasPlaceSetup::kAcChannels] = {};
  bool dcUsed[MeasPlaceSetup::kDcChannels] = {};
  // Only channels the boards have: no sensor past the table is read.
  const int acPerBoard = static_cast<int>(instrument.acPerBoard);
  // A negative count gives 0, and a count above the board's channels is cut: 6 sensors on a board
  // with 4 channels give 4. The second limit keeps the index inside acUsed and setup.ac.
  const int n = std::clamp(count, 0, std::min(acPerBoard, MeasPlaceSetup::kAcChannels));
  for (int a = 0; a < n; ++a) {
    acUsed[a] = true;
    // The present sensor is saved before CheckChannelSensors can overwrite it on the board.
    // ApplySensorList restores by position, so entry a must belong to channel a; the list
    // therefore has to be empty on entry, as ApplySensorList leaves it.
    savedSensors_.push_back(*instrument.GetAcSensorConfig(a));
    setup.ac[a] = sensors[a];
  }
  bool changed = false;
  // Called for the notice it shows the user when the sensors differ. Its results are not needed,
  // because the sensors are written below in either case. No DC channel is marked as used, so
  // those are skipped.
  CheckChannelSensors(setup, acUsed, dcUsed, changed);
  // Keep the order used wherever sensors change here: save the channel use, write, send, then
  // clear the copies. SendChannelSetToBoards picks its boards by ChannelUseChanged, so the
  // clearing must not come before it.
  instrument.SaveChannelUse();
  for (int a = 0; a < n; ++a) instrument.SetAcSensorConfig(a, &sensors[a]);
  SendChannelSetToBoards();
  instrument.ClearChannelUseCopies();
}

void ScreenModul::ApplySensorList(AcSensor* out, int count) {
  // An empty list means that no module sensors were applied, or that they have been taken back
  // already. The caller's array is then left untouched.
  if (savedSensors_.empty()) return;
  Instrument& instrument = GetInstrument();
  // Only channels the instrument has: past them the lookup falls back to the first board and
  // would hand out another channel's sensor.
  const int channels = std::min(count, instrument.GetAcChannelCount());
  // The module's own sensors are handed out here, before the loop below puts the previous ones
  // back; in the other order the caller would receive the restored sensors.
  for (int a = 0; a < channels && out != nullptr; ++a) out[a] = *instrument.GetAcSensorConfig(a);
  instrument.SaveChannelUse();
  const int limit = std::min(static_cast<int>(savedSensors_.size()), static_cast<int>(instrument.acPerBoard));
  for (int i = 0; i < limit; ++i) instrument.SetAcSensorConfig(i, &savedSensors_[static_cast<std::size_t>(i)]);
  SendChannelSetToBoards();
  instrument.ClearChannelUseCopies();
  // Emptying the list makes a second call do nothing and turns HasSavedSensors false.
  savedSensors_.clear();
}

namespace {

template <class Sensor>
bool Matches(const Sensor& wanted, const Sensor& onBoard) {
  // A sensor with a name must be the same one on the board; one without a name can only be
  // compared by similarity.
  return wanted.name[0] != '\0' ? wanted.IsSameSensor(onBoard) : wanted.IsSimilar(onBoard);
}

}  // namespace

// Returns false only when there is not exactly one board record with hardware behind it, and then
// nothing is altered. True does not mean that the sensors matched: changed tells whether the
// board's differed and the notice was shown.
bool ScreenModul::CheckChannelSensors(MeasPlaceSetup& setup, const bool* acUsed, const bool* dcUsed, bool& changed) {
  changed = false;
  Instrument& instrument = GetInstrument();
  std::uint32_t hwIndex = 0;
  if (!instrument.FindHwBoard(hwIndex) || instrument.GetBoardRecordCount() != 1) return false;
  BoardConfig* board = instrument.GetBoard(0);
  if (board == nullptr) return false;
  // Taken over before the comparison, so it applies even when all sensors match and changed stays
  // false.
  board->setup.settlingProlongation = setup.settlingProlongation;

  // Channels that are not used or have no unit set do not count. The loops end at the first
  // mismatch through their own condition, and the DC loop is skipped altogether once an AC channel
  // has failed.
  bool allMatch = true;
  for (int a = 0; a < MeasPlaceSetup::kAcChannels && allMatch; ++a) {
    if (!acUsed[a] || setup.ac[a].unit.IsNone()) continue;
    allMatch = board->IsChannelUsed(a) && Matches(setup.ac[a], board->setup.ac[a]);
  }
  for (int d = 0; d < MeasPlaceSetup::kDcChannels && allMatch; ++d) {
    if (!dcUsed[d] || setup.dc[d].unit.IsNone()) continue;
    allMatch = board->IsDcChannelUsed(d) && Matches(setup.dc[d], board->setup.dc[d]);
  }
  if (allMatch) return true;

  changed = true;
  std::vector<CString> lines;
  // A line reads name and axis, preposition, channel, then the sensitivity after a colon. For a
  // sensor without a name the line starts with the preposition, with no leading space.
  auto addLine = [&lines](const char* name, std::uint32_t axis, const CString& channel, const CString& sensitivity) {
    CString line = FormatSensorAxisName(name, axis);
    if (!line.IsEmpty()) line += L" ";
    line += g_TextsCommon.PrepositionOn_OnChannel + L" " + channel + L":" + sensitivity;
    lines.push_back(line);
  };
  // The list names every used sensor that has a unit, not just the differing ones, so the user
  // sees the complete set to connect.
  for (int a = 0; a < MeasPlaceSetup::kAcChannels; ++a) {
    if (!acUsed[a] || setup.ac[a].unit.IsNone()) continue;
    addLine(setup.ac[a].name, setup.ac[a].axis, FormatChannelName(a, 0), FormatSensorSensitivity(&setup.ac[a]));
  }
  for (int d = 0; d < MeasPlaceSetup::kDcChannels; ++d) {
    if (!dcUsed[d] || setup.dc[d].unit.IsNone()) continue;
    addLine(setup.dc[d].name, setup.dc[d].axis, FormatDcChannelName(d, 0), FormatSensorSensitivityDc(&setup.dc[d]));
  }
  UpdateHeader();
  // The dialog offers only OK: it informs, and the sensors are written afterwards however it is
  // closed.
  CMsgDlg box(lines.size() <= 1 ? g_TextsCommon.UsedSensor : g_TextsCommon.UsedSensors, CMsgDlg::kOk, 0, CString());
  box.SetTextLines(lines);
  box.DoModal();

  instrument.SaveChannelUse();
  for (int a = 0; a < MeasPlaceSetup::kAcChannels; ++a) {
    if (!acUsed[a] || setup.ac[a].unit.IsNone()) continue;
    // A named sensor is written only where the board holds a different one, so matching channels
    // keep the board's entry. Without a name the identity cannot be established, and the sensor is
    // written in any case.
    if (setup.ac[a].name[0] == '\0' || !setup.ac[a].IsSameSensor(board->setup.ac[a])) board->setup.ac[a] = setup.ac[a];
  }
  for (int d = 0; d < MeasPlaceSetup::kDcChannels; ++d) {
    if (!dcUsed[d] || setup.dc[d].unit.IsNone()) continue;
    if (setup.dc[d].name[0] == '\0' || !setup.dc[d].IsSameSensor(board->setup.dc[d])) board->setup.dc[d] = setup.dc[d];
  }
  SendChannelSetToBoards();
  instrument.ClearChannelUseCopies();
  return true;
}

void SendChannelSetToBoards() {
  Instrument& instrument = GetInstrument();
  if (!SignalSourceHw::IsChannelSetSendEnabled() || instrument.GetBoardRecordCount() == 0) return;
  // The boards are collected first so that the busy notice appears only when there is something to
  // send. Only hardware boards with a changed channel use qualify, and only while the FTDI driver
  // is loaded.
  std::vector<BoardConfig*> boards;
  for (int i = 0; i < instrument.GetBoardRecordCount(); ++i) {
    BoardConfig* board = instrument.GetBoard(i);
    if (board != nullptr && board->sourceKind == kSourceHardware && board->ChannelUseChanged() &&
        IsFtdiDriverLoaded()) {
      boards.push_back(board);
    }
  }
  if (boards.empty()) return;
  BusyNotifier notice(g_TextsMessages.Saving, false, true, 0, 100);
  for (BoardConfig* board : boards) {
    SignalSourceHw source;
    source.SendChannelSet(board);
  }
  notice.CloseAndFlush();
}

// ---- Animation keys

void SetAnimationSoftKeys(ScreenModul* page, zep::AnimationWnd* animation, int keyMode) {
  if (page == nullptr || animation == nullptr) return;
  using A = zep::AnimationWnd;
  SoftKeyBar& bar = GetSoftKeyBar();
  auto cb = [animation](A::Callback which) { return &animation->GetCallback(which); };
  // Start is disabled during a measurement while Stop stays available. The arrows are cleared
  // because the animation is moved through the labelled pairs instead.
  bar.SetKey(kEnter, nullptr, !page->IsMeasuring(), nullptr, &page->ftStart);
  bar.SetKey(kEsc, nullptr, true, nullptr, &page->ftStop);
  for (int key : {kUp, kDown, kLeft, kRight}) bar.ClearKey(key);
  switch (keyMode) {
    case 0: {
      // Label and callback of key 3 are chosen from this one reading, so they cannot disagree
      // within a layout.
      const bool animating = animation->IsAnimating();
      bar.SetKeyLabel(0, g_TextsZEP.ButtonFit, true, nullptr, cb(A::kFit));
      bar.SetKeyLabel(1, g_TextsZEP.Zoom, true, nullptr, &page->ftMode1);
      bar.SetKeyLabel(2, g_TextsWavAnimation.Control, true, nullptr, &page->ftMode2);
      bar.SetKeyLabel(3, animating ? g_TextsZEP.ButtonStopAnimation : g_TextsZEP.ButtonStartAnimation, true, nullptr,
                      cb(animating ? A::kStopAnimation : A::kStartAnimation));
      bar.ClearKey(4);
      bar.ClearKey(5);
      break;
    }
    // The modes are numbered differently from the graph layouts: here 1 is zoom and movement and 2
    // is speed and scale, whereas a graph has its zoom in mode 2.
    case 1:
      bar.SetScrollKeyPair(0, g_TextsZEP.Zoom, true, cb(A::kZoomIn), true, cb(A::kZoomOut));
      bar.SetScrollKeyPair(1, g_TextsZEP.Move, true, cb(A::kMoveUp), true, cb(A::kMoveDown));
      bar.SetScrollKeyPair(2, g_TextsZEP.Rotate, true, cb(A::kRotateUp), true, cb(A::kRotateDown));
      bar.SetStepKeyPair(3, g_TextsZEP.Move, true, cb(A::kMoveLeft), true, cb(A::kMoveRight));
      bar.SetStepKeyPair(4, g_TextsZEP.Rotate, true, cb(A::kRotateLeft), true, cb(A::kRotateRight));
      break;
    case 2:
      bar.SetScrollKeyPair(0, g_TextsZEP.Speed, true, cb(A::kSpeedUp), true, cb(A::kSpeedDown));
      bar.SetScrollKeyPair(1, g_TextsZEP.Scale, true, cb(A::kScaleUp), true, cb(A::kScaleDown));
      break;
    default: break;
  }
}

bool ScreenModul::ToggleRecPreview() {
  if (LayerWndRecPreview* preview = GetRecPreview()) {
    // The strip changes its visibility first, so that the new layout is calculated with the space
    // it now takes or frees.
    preview->Show(!IsRecPreviewShown(), true);
    ResizeGraph2();
  }
  return true;
}

void ScreenModul::SetResultPageSoftKeys(const CString* settingsText) {
  SoftKeyBar& bar = GetSoftKeyBar();
  const bool measuring = IsMeasuring();
  // Unlike the three keys below, this one does not depend on measuring: a replayed record runs as
  // a measurement, and its preview must stay reachable meanwhile.
  bar.SetKey(0, GetRecPreviewHeight() != 0 ? &g_TextsSignalSource.Record : nullptr, GetRecPreview() != nullptr,
             nullptr, &ftMode1);
  bar.SetKeyLabel(7, GetShortcutLabel(kModuleSwitchKey), IsShortcutUsable(*this, kModuleSwitchKey) && !measuring,
                  nullptr, &ftButton7);
  bar.SetKey(8, settingsText, !measuring, nullptr, &ftToolsMenu);
  bar.SetKey(9, &g_TextsMenuGlobals.MENU, !measuring, nullptr, &ftMainMenu);
}

bool ScreenModul::SetResultPageButtons(const CString& title, const CString* settingsText, bool hasWindow) {
  ButtonPanel& panel = GetStandardPanel();
  const bool measuring = IsMeasuring();
  const int idle = measuring ? 0 : 1;
  panel.SetButtonWithText(5, nullptr, title, 0, 0);
  panel.SetButton(6, nullptr, &g_TextsMenu.Sensors, idle, 0);
  panel.SetButton(7, nullptr, settingsText, idle, 0);
  panel.SetButton(8, nullptr, &g_TextsMenu.Global, idle, 0);
  panel.SetButton(9, nullptr, &g_TextsMenu.MainScreen, idle, 0);
  // An open menu goes before an open list, and both before the page's own buttons. Returning true
  // tells the page that its function buttons must not be set over them.
  if (GetMenuList() != nullptr) {
    SetDefaultButtons();
    return true;
  }
  if (GetListWindow() != nullptr) {
    SetListButtons();
    return true;
  }
  if (!hasWindow) {
    // Without a window, all buttons except the already set 5 to 9 are blanked, so that no earlier
    // label or picture remains.
    for (int b : {0, 1, 2, 3, 4, 10, 11, 12, 13, 14}) panel.SetButtonWithText(b, nullptr, CString(), 0, 0);
    return true;
  }
  panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Start, idle, 0);
  // Button 2 is enabled in both states because it has two meanings: Stop during a measurement,
  // otherwise the way out of the page. This matches the two branches of StopOrLeave.
  panel.SetButton(2, measuring ? GetButtonPicture(ButtonPicture::kStop) : nullptr,
                  measuring ? &g_TextsButtons.Stop : &g_TextsMenu.MainScreen, 1, 0);
  LayerWndRecPreview* preview = GetRecPreview();
  panel.SetButton(4, nullptr, GetRecPreviewHeight() != 0 ? &g_TextsSignalSource.Record : nullptr,
                  preview != nullptr ? 1 : 0, 0);
  // A shown preview sets its own buttons; otherwise its four are blanked. Button 12 is left out of
  // the list because it already holds Start.
  if (preview != nullptr && IsRecPreviewShown()) {
    preview->UpdateKeys();
  } else {
    for (int b : {10, 11, 13, 14}) panel.SetButtonWithText(b, nullptr, CString(), 0, 0);
  }
  return false;
}

void ScreenModul::ShowResultPageHeader(const CString& title, const CString& secondPane) {
  if (UpdateListHeader() == 1) return;
  CMyStatusBar& bar = StatusBar();
  bar.SetPaneTextAndPaint(title, 0, CMyStatusBar::kMainText);
  bar.SetPaneText(secondPane, 1, CMyStatusBar::kMainText);
}

CString ScreenModul::AcChannelText(int channel) {
  CString text;
  text.Format(L"%s %d", g_TextsMenuSensors.Ac, channel + 1);
  return text;
}

bool ScreenModul::StopOrLeave() {
  // Leaving a measuring page takes two presses: the first only asks the measurement to stop, and a
  // later one, when nothing is measured any more, goes to the parent.
  if (IsMeasuring()) {
    StopMeasurement();
    return true;
  }
  ExitToParent();
  return false;
}

bool ScreenModul::OnPreviewArrowKey(int vk) {
  LayerWndRecPreview* preview = GetRecPreview();
  // A hidden strip counts as none, so the arrows stay free for the page's other uses. Once it is
  // shown, the function returns true for any key, even one without a case here, so callers should
  // pass only arrows.
  if (preview == nullptr || !IsRecPreviewShown()) return false;
  switch (vk) {
    case VK_LEFT: preview->StepBackOrVolumeUp(); break;
    case VK_RIGHT: preview->StepForwardOrVolumeDown(); break;
    case VK_UP:
      // The strip shows a replay, which is the page's running measurement.
      if (IsMeasuring()) StopMeasurement();
      break;
    case VK_DOWN: preview->OnNextItemKey(); break;
    default: break;
  }
  return true;
}
