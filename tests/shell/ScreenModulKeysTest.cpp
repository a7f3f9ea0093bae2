// The module pages' key layouts over graphs whose tests answer from a table and over an
// animation window, the volume and mute keys, the replay start question and the channel helpers.

#include <algorithm>
#include <cwchar>
#include <map>
#include <set>
#include <string>

#include "boards/AudioLevel.h"
#include "platform/audio/FakeAudioBackend.h"
#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "boards/RecordWriting.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/KeyCaption.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "graphs/base/CGraph.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/FontMatch.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsModules.h"
#include "zep/Animation.h"
#include "zepview/AnimationWnd.h"
#include "shell/LayerWndRecPreview.h"
#include "shell/ModulScene.h"

namespace pm::test {
namespace {


// A graph whose tests answer from a set of the names that are possible.
class FakeGraph : public CGraph {
 public:
  explicit FakeGraph(std::set<std::string> yes) : yes_(std::move(yes)) {}
  bool CanShowProperties() override { return Has("properties"); }
  bool CanMoveCursorVertically() override { return Has("vertical"); }
  bool CanCursorUp() override { return Has("up"); }
  bool CanCursorDown() override { return Has("down"); }
  bool CanCursorLeft() override { return Has("left"); }
  bool CanCursorRight() override { return Has("right"); }
  bool CanZoom() override { return Has("zoom"); }
  bool CanZoomInX() override { return Has("zoomInX"); }
  bool CanZoomOutX() override { return Has("zoomOutX"); }
  bool CanZoomInY() override { return Has("zoomInY"); }
  bool CanZoomOutY() override { return Has("zoomOutY"); }
  bool CanPanXBack() override { return Has("panXBack"); }
  bool CanPanXForward() override { return Has("panXForward"); }
  bool CanPanYUp() override { return Has("panYUp"); }
  bool CanPanYDown() override { return Has("panYDown"); }
  bool CanDecreaseWindowParamA(int w) override { return Has("decA" + std::to_string(w)); }
  bool CanIncreaseWindowParamA(int w) override { return Has("incA" + std::to_string(w)); }
  bool CanDecreaseWindowParamB(int w) override { return Has("decB" + std::to_string(w)); }
  bool CanIncreaseWindowParamB(int w) override { return Has("incB" + std::to_string(w)); }
  bool HasEditableTimeWindow() override { return Has("timeWindow"); }
  void LayoutSignalWindows(int, int, int, int, int) override {}
  void DrawData() override {}

 private:
  bool Has(const std::string& name) const { return yes_.count(name) != 0; }
  std::set<std::string> yes_;
};

// A one-point model whose directions stand still: enough for the animation window.
class StillAnimation : public Animation {
 public:
  StillAnimation() {
    MeshModel model;
    model.vertices.push_back({"a", 0.0, 0.0, 0.0});
    model.dirs.push_back({1, "a", 0.0, 0.0});
    SetModel(L"still", model, AnimationParameters());
  }
  double GetValueAt(int, double&) override { return 0.0; }
  double GetAmplitude(int) override { return 0.0; }
  void ClearData() override {}
  void OnModelLoaded() override {}
};

// What one soft key shows.
struct KeyView {
  std::string text;
  bool enabled;
  const Ftion* callback;
  bool operator==(const KeyView&) const = default;
};
std::ostream& operator<<(std::ostream& out, const KeyView& k) {
  return out << "{\"" << k.text << "\", " << k.enabled << ", " << k.callback << "}";
}

class KeysTest : public ModulScene {
 protected:
  void SetUp() override {
    ModulScene::SetUp();
    AudioLevel::Get().SetVolume(0);
    AudioLevel::Get().SetClipped(false);
  }
  void TearDown() override {
    GetInstrumentGlobals().recPreview = 0;
    ModulScene::TearDown();
    GetInstrument().SetHwSource();
  }
  // Fills every key with a marker, then runs the layout.
  void Layout(const std::function<void()>& layout) {
    SoftKeyBar& bar = GetSoftKeyBar();
    for (int key = 0; key < SoftKeyBar::kKeyCount; ++key) bar.SetKeyLabel(key, L"old", true, nullptr, &modul.ftNothing);
    layout();
  }
  static KeyView At(int i) {
    SoftKeyBar& bar = GetSoftKeyBar();
    return {Narrow(bar.GetKeyText(i)), bar.IsKeyIndexEnabled(i), bar.GetKeyCallback(i)};
  }
  static std::string Label(int pair) { return Narrow(GetSoftKeyBar().GetLabelText(pair)); }
  static KeyView Cleared() { return {"", false, nullptr}; }

  // A record replayed by board 0 that stopped part-way: a start question applies.
  void WriteRecordForStart() {
    WriteRecord(work_.wpath(), L"start", 8, 0b1);
    GetInstrument() = Instrument();
    GetInstrument().InitCnt(1, 1);
    ASSERT_TRUE(GetInstrument().SetRecSource(work_.wpath(), L"start", 0));
    RecordPlayer* player = GetInstrument().GetOpenRecord();
    ASSERT_TRUE(player->StartReplay(0));
    for (int i = 0; i < 3; ++i) player->NextBlock();
    player->StopReplay();
    ASSERT_TRUE(GetInstrument().IsAnyRecordUnfinished());
    ASSERT_FALSE(GetInstrument().AreRecordsAtStart());
  }
};

TEST_F(KeysTest, GraphKeysByKeyModeFollowTheGraphsTests) {
  OpenModul();
  GetInstrumentGlobals().recPreview = 4;
  FakeGraph all({"properties", "vertical", "up", "down", "left", "right", "zoom", "zoomInX", "zoomOutX", "zoomInY",
                 "zoomOutY", "panXBack", "panXForward", "panYUp", "panYDown", "decA0", "incA0", "decB0", "incB0",
                 "decA1", "incA1", "decB1", "incB1", "decA2", "incA2", "timeWindow"});
  FakeGraph none({});
  LayerWndRecPreview preview;
  auto cb = [](FakeGraph& g, int n) { return &g.GetKeyCallback(n); };

  // Mode 0, the view keys.
  Layout([&] { modul.SetGraphSoftKeys(&all, &preview, 0, false, false); });
  EXPECT_EQ(At(11), Cleared());
  EXPECT_EQ(At(14), Cleared());
  EXPECT_EQ(At(12), (KeyView{"", true, cb(all, 4)}));
  EXPECT_EQ(At(13), (KeyView{"", true, cb(all, 5)}));
  EXPECT_EQ(At(0), (KeyView{"Record", true, &modul.ftMode1}));
  EXPECT_EQ(At(1), (KeyView{"Zoom", true, &modul.ftMode2}));
  EXPECT_EQ(At(2), (KeyView{"Control", true, &modul.ftMode3}));
  // No marked buffer: the spectral window cannot be set.
  EXPECT_EQ(At(3), (KeyView{"Spectral\nWindow", false, nullptr}));
  EXPECT_EQ(At(4), Cleared());
  EXPECT_EQ(At(5), (KeyView{"Graph\nProperties", true, &modul.ftGraph3}));
  Layout([&] { modul.SetGraphSoftKeys(&none, nullptr, 0, true, false); });
  // A disabled key reads back unbound.
  EXPECT_EQ(At(0), (KeyView{"Record", false, nullptr}));
  EXPECT_EQ(At(1), (KeyView{"Zoom", false, nullptr}));
  EXPECT_EQ(At(2), (KeyView{"Spectral\nWindow", false, nullptr}));
  EXPECT_EQ(At(3), (KeyView{"old", true, &modul.ftNothing}));  // spectral-only leaves 3 and 4
  EXPECT_EQ(At(12), (KeyView{"", false, nullptr}));
  EXPECT_EQ(At(5), (KeyView{"Graph\nProperties", false, nullptr}));

  // Mode 2: zoom and pan pairs; keys 8 and 9 cleared.
  Layout([&] { modul.SetGraphSoftKeys(&all, nullptr, 2, false, false); });
  EXPECT_EQ((std::vector<std::string>{Label(0), Label(1), Label(2), Label(3)}),
            (std::vector<std::string>{"Zoom X", "Zoom Y", "Move Y", "Move X"}));
  const std::vector<std::pair<int, int>> mode2 = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {4, 8}, {5, 9}, {6, 6}, {7, 7}};
  for (auto [key, callback] : mode2) EXPECT_EQ(At(key).callback, cb(all, callback)) << key;
  EXPECT_EQ(At(8), Cleared());
  EXPECT_EQ(At(9), Cleared());

  // Mode 3: Delta X alone.
  Layout([&] { modul.SetGraphSoftKeys(&all, nullptr, 3, false, false); });
  EXPECT_EQ(Label(1), "Delta X");
  EXPECT_EQ(At(2), (KeyView{"", true, cb(all, 10)}));
  EXPECT_EQ(At(3), (KeyView{"", true, cb(all, 11)}));
  for (int key : {0, 1, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(At(key), Cleared()) << key;

  // Mode 4: the window parameters; window 2 has no parameter B to change.
  Layout([&] { modul.SetGraphSoftKeys(&all, nullptr, 4, false, false); });
  EXPECT_EQ(Label(4), "Shift12");
  for (int key = 0; key < 10; ++key) {
    EXPECT_EQ(At(key).callback, cb(all, 12 + key)) << key;
    EXPECT_TRUE(At(key).enabled) << key;
  }

  // Without a graph the graph-bound keys are disabled and unbound.
  Layout([&] { modul.SetGraphSoftKeys(nullptr, nullptr, 0, false, false); });
  EXPECT_EQ(At(11), Cleared());
  EXPECT_EQ(At(14), Cleared());
  EXPECT_EQ(At(12), Cleared());
  EXPECT_EQ(At(13), Cleared());
  EXPECT_FALSE(At(1).enabled);

  // A preview height of 0 leaves key 0 without text, still enabled with a preview.
  GetInstrumentGlobals().recPreview = 0;
  Layout([&] { modul.SetGraphSoftKeys(&all, &preview, 0, false, false); });
  EXPECT_EQ(At(0), (KeyView{"", true, &modul.ftMode1}));
}

TEST_F(KeysTest, PreviewKeysWithoutAPreviewAreUnboundButMuteStays) {
  OpenModul();
  Layout([&] { modul.SetPreviewSoftKeys(nullptr); });
  for (int key : {0, 1, 2, 3, 4, 5}) {
    EXPECT_FALSE(At(key).enabled) << key;
    EXPECT_EQ(At(key).callback, nullptr) << key;
  }
  EXPECT_EQ(At(6), (KeyView{"Mute", true, &modul.ftMute}));
  for (int key : {7, 8, 9}) EXPECT_EQ(At(key), Cleared()) << key;
}

TEST_F(KeysTest, TheVolumeLabelAndItsLimits) {
  struct Case {
    int step;
    bool clipped;
    std::wstring label;
    bool up, down;
  };
  const std::wstring speaker = L"\u266A ";
  const Case cases[] = {{0, false, speaker + L"50", true, true},
                        {0, true, speaker + L"overload", true, true},
                        {-50, false, speaker + L"0", true, false},
                        {100, false, speaker + L"150", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    AudioLevel::Get().SetVolume(c.step);
    AudioLevel::Get().SetClipped(c.clipped);
    EXPECT_EQ(std::wstring(ScreenModul::GetVolumeKeyText().GetString()), c.label);
    // Every character of the label is drawn by an installed font in both key styles' faces
    // (a missing one shows as a box with its code).
    for (const wchar_t* face : {L"Calibri", L"Arial", L"Roboto Condensed"}) {
      LOGFONTW font{};
      font.lfHeight = -14;
      std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
      EXPECT_EQ(pm::FontForLogFont(font)->MissingGlyphCount(c.label), 0) << pm::WideToUtf8(face);
    }
    EXPECT_EQ(ScreenModul::CanVolumeUp(), c.up);
    EXPECT_EQ(ScreenModul::CanVolumeDown(), c.down);
  }
  AudioLevel::Get().SetClipped(false);
}

TEST_F(KeysTest, AnimationKeysByKeyMode) {
  OpenModul();
  StillAnimation still;
  zep::AnimationWnd animation(&modul, CRect(0, 0, 200, 150), &still);
  using A = zep::AnimationWnd;
  for (bool animating : {false, true}) {
    SCOPED_TRACE(animating);
    if (animating) animation.StartStopAnimation();
    ASSERT_EQ(animation.IsAnimating(), animating);
    Layout([&] { SetAnimationSoftKeys(&modul, &animation, 0); });
    EXPECT_EQ(At(0), (KeyView{"Fit", true, &animation.GetCallback(A::kFit)}));
    EXPECT_EQ(At(1), (KeyView{"Zoom", true, &modul.ftMode1}));
    EXPECT_EQ(At(2), (KeyView{"Control", true, &modul.ftMode2}));
    EXPECT_EQ(At(3), (KeyView{animating ? "Stop\nAnimation" : "Start\nAnimation", true,
                          &animation.GetCallback(animating ? A::kStopAnimation : A::kStartAnimation)}));
    for (int key : {4, 5, 11, 12, 13, 14}) EXPECT_EQ(At(key), Cleared()) << key;
    EXPECT_EQ(At(15), (KeyView{"", true, &modul.ftStart}));
    EXPECT_EQ(At(10), (KeyView{"", true, &modul.ftStop}));
  }
  Layout([&] { SetAnimationSoftKeys(&modul, &animation, 1); });
  EXPECT_EQ((std::vector<std::string>{Label(0), Label(1), Label(2), Label(3), Label(4)}),
            (std::vector<std::string>{"Zoom", "Move", "Rotate", "Move", "Rotate"}));
  for (int key = 0; key < 10; ++key) {
    EXPECT_EQ(At(key).callback, &animation.GetCallback(static_cast<A::Callback>(A::kZoomIn + key))) << key;
  }
  Layout([&] { SetAnimationSoftKeys(&modul, &animation, 2); });
  EXPECT_EQ(Label(0), "Speed");
  EXPECT_EQ(At(3).callback, &animation.GetCallback(A::kScaleDown));
  // Nothing happens without an animation.
  Layout([&] { SetAnimationSoftKeys(&modul, nullptr, 0); });
  EXPECT_EQ(At(0), (KeyView{"old", true, &modul.ftNothing}));
}

TEST_F(KeysTest, TheReplayStartAskedIsTakenFromTheAnswer) {
  OpenModul();
  WriteRecordForStart();
  struct Case {
    UINT key;  // the answer's soft key, 0 for none (not asked)
    std::int32_t option;
    std::int32_t mode;
  };
  // Asked: "begin" on F4, "again" on F5, "continue" on F6.
  const Case cases[] = {{0, 1, 1}, {0, 2, 2}, {VK_F6, 3, 0}, {VK_F5, 3, 2}, {VK_F4, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    RecordPlayer* player = GetInstrument().GetOpenRecord();
    ASSERT_NE(player, nullptr);
    player->SetReplayMode(7);
    GetInstrumentGlobals().recPlayStart = static_cast<std::uint32_t>(c.option);
    if (c.key != 0) ui.ScriptKey(c.key);
    modul.ChooseRecordPlayStart(false);
    EXPECT_EQ(player->GetReplayMode(), c.mode);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  }
  GetInstrumentGlobals().recPlayStart = 0;
}

// The module's sensors on a one-board instrument: the board's own come back once.
TEST_F(KeysTest, AModulesSensorsGoOnTheBoardAndTheSavedOnesComeBackOnce) {
  OpenModul();
  GetInstrument() = Instrument();
  GetInstrument().InitCnt(1, 1);
  Instrument& instrument = GetInstrument();
  AcSensor original[4];
  for (int a = 0; a < 4; ++a) original[a] = *instrument.GetAcSensorConfig(a);
  AcSensor module[6];
  for (int a = 0; a < 6; ++a) {
    module[a] = original[a % 4];
    module[a].sensitivity = 10.0f * static_cast<float>(a + 1);
  }
  // The box names the sensors, one line per flagged channel.
  auto expectBox = [this](const wchar_t* caption, int lines, std::vector<int>& seenLines) {
    ui.ScriptCall([this, caption, &seenLines] {
      CWnd* label = FindChildWindow(&main, caption);
      auto* box = label != nullptr ? dynamic_cast<CMsgDlg*>(label->GetParent()) : nullptr;
      if (box == nullptr) return;
      CString text;
      box->TextLabel().GetWindowText(text);
      seenLines.push_back(1 + static_cast<int>(std::count(text.GetString(), text.GetString() + text.GetLength(), L'\n')));
    });
    ui.ScriptKey(VK_RETURN);
    (void)lines;
  };
  struct Case {
    int count;
    const wchar_t* caption;
    int lines;
  };
  // Six asked on a four-channel board: only the board's channels are read and set.
  for (const Case& c : {Case{1, L"Used Sensor", 1}, Case{2, L"Used Sensors", 2}, Case{6, L"Used Sensors", 4}}) {
    SCOPED_TRACE(c.count);
    std::vector<int> seenLines;
    expectBox(c.caption, c.lines, seenLines);
    modul.ApplyChannelSelection(module, c.count);
    EXPECT_EQ(seenLines, std::vector<int>{c.lines});
    const int used = std::min(c.count, 4);
    for (int a = 0; a < used; ++a) EXPECT_EQ(instrument.GetAcSensorConfig(a)->sensitivity, module[a].sensitivity) << a;
    ASSERT_TRUE(modul.HasSavedSensors());
    AcSensor out[4];
    modul.ApplySensorList(out, used);
    for (int a = 0; a < used; ++a) {
      EXPECT_EQ(out[a].sensitivity, module[a].sensitivity) << a;
      EXPECT_EQ(*instrument.GetAcSensorConfig(a), original[a]) << a;
    }
    EXPECT_FALSE(modul.HasSavedSensors());
    // Once only: a second call changes nothing.
    AcSensor later = original[0];
    later.sensitivity = 3.0f;
    instrument.SetAcSensorConfig(0, &later);
    AcSensor untouched[1];
    untouched[0].sensitivity = 77.0f;
    modul.ApplySensorList(untouched, 1);
    EXPECT_EQ(untouched[0].sensitivity, 77.0f);
    EXPECT_EQ(instrument.GetAcSensorConfig(0)->sensitivity, 3.0f);
    instrument.SetAcSensorConfig(0, &original[0]);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  }
}

// Restoring hands every channel of the board its own sensor; entries past the board's channels
// are left as they were, whether the module keeps more channels than the board has or fewer.
TEST_F(KeysTest, RestoringGivesEachChannelItsOwnSensorAndLeavesTheRestAlone) {
  OpenModul();
  struct Case {
    int boardChannels;
    int count;
  };
  for (const Case& c : {Case{2, 4}, Case{3, 4}, Case{4, 2}}) {
    SCOPED_TRACE(std::to_string(c.count) + " kept on " + std::to_string(c.boardChannels) + " channels");
    GetInstrument() = Instrument();
    GetInstrument().InitCnt(1, 1);
    GetInstrument().InitChannelsCnt(c.boardChannels, 4);
    Instrument& instrument = GetInstrument();
    ASSERT_EQ(instrument.GetAcChannelCount(), c.boardChannels);
    std::vector<AcSensor> original;
    for (int a = 0; a < c.boardChannels; ++a) original.push_back(*instrument.GetAcSensorConfig(a));
    AcSensor module[4];
    AcSensor out[4];
    for (int a = 0; a < 4; ++a) {
      module[a] = original[0];
      module[a].sensitivity = 10.0f * static_cast<float>(a + 1);
      out[a].sensitivity = -1.0f - static_cast<float>(a);
    }
    ui.ScriptKey(VK_RETURN);  // the box naming the module's sensors
    modul.ApplyChannelSelection(module, c.count);
    modul.ApplySensorList(out, c.count);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    for (int a = 0; a < 4; ++a) {
      const bool onBoard = a < std::min(c.count, c.boardChannels);
      EXPECT_EQ(out[a].sensitivity, onBoard ? module[a].sensitivity : -1.0f - static_cast<float>(a)) << a;
    }
    for (int a = 0; a < c.boardChannels; ++a) EXPECT_EQ(*instrument.GetAcSensorConfig(a), original[a]) << a;
  }
}

// Mute switches the speaker; without a sound mixer that answers, the user is told so in the
// language of the loaded language file, and nothing changes.
TEST_F(KeysTest, MuteWithoutASoundMixerSaysSo) {
  OpenModul();
  pm::FakeAudioBackend audio;
  pm::AudioBackend* previous = pm::SetAudioBackend(&audio);
  modul.ToggleMute();
  EXPECT_TRUE(audio.muted);
  modul.ToggleMute();
  EXPECT_FALSE(audio.muted);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0) << "no box while the mixer answers";
  audio.failMixer = true;
  const CString english = g_TextsStethoscope.NoSoundMixer;
  for (const wchar_t* text : {L"No sound mixer answers: the speaker cannot be muted or unmuted.",
                              L"Kein Mischpult antwortet: der Lautsprecher bleibt wie er ist."}) {
    g_TextsStethoscope.NoSoundMixer = text;
    std::vector<std::string> seen;
    Look(text, seen);
    ui.ScriptKey(VK_RETURN);
    modul.ToggleMute();
    EXPECT_EQ(seen, std::vector<std::string>{Narrow(text)});
    EXPECT_EQ(ui.ScriptLeft(), 0u) << "the box took the key";
    EXPECT_FALSE(audio.muted);
  }
  g_TextsStethoscope.NoSoundMixer = english;
  pm::SetAudioBackend(previous);
}

TEST_F(KeysTest, TheTachoWarningAnswersZeroWhateverTheUserAnswers) {
  OpenModul();
  GetInstrument() = Instrument();
  GetInstrument().InitCnt(1, 1);
  ASSERT_FALSE(GetInstrument().UsesTachoSpeed());
  EXPECT_EQ(modul.WarnTachoSpeed(), 1);
  GetInstrument().boards[0].run.trigger = kSpeedModeTacho;
  GetInstrument().GetTachoSensorConfig(0)->pulsesPerRotation = 2.0;
  ASSERT_TRUE(GetInstrument().UsesTachoSpeed());
  std::vector<std::string> seen;
  Look(L"Tacho pulses per rotation not equal 1.\nTacho trigger is not available.", seen);
  ui.ScriptKey(VK_F2);
  EXPECT_EQ(modul.WarnTachoSpeed(), 0);
  EXPECT_EQ(seen.size(), 1u);
}

// The labels of the ten captions of the current layer, sorted; empty without captions.
std::vector<std::string> DigitLabels(const KeyCaption* captions) {
  std::vector<std::string> labels;
  if (captions == nullptr) return labels;
  for (int k = 0; k < ButtonPanel::kLetterKeyCount; ++k) labels.push_back(Narrow(captions[k].label));
  std::sort(labels.begin(), labels.end());
  return labels;
}
const std::vector<std::string> kDigits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// Number entry saves the page's keys once however often it is asked for, gives them back
// once, and the page gives them back when it goes while they are out.
TEST_F(KeysTest, NumberEntryKeysSaveThePagesKeysOnceAndGiveThemBack) {
  OpenModul();
  SoftKeyBar& bar = GetSoftKeyBar();
  Layout([] {});
  const int depth = bar.GetSavedSetCount();
  modul.ShowKeyboardSwitcher();
  modul.ShowKeyboardSwitcher();
  EXPECT_TRUE(modul.IsKeyboardSwitcherShown());
  EXPECT_EQ(bar.GetSavedSetCount(), depth + 1);
  EXPECT_EQ(DigitLabels(bar.GetLayerCaptions(bar.GetCurrentLayer())), kDigits);
  EXPECT_NE(At(0).text, "old");

  modul.HideKeyboardSwitcher();
  EXPECT_FALSE(modul.IsKeyboardSwitcherShown());
  EXPECT_EQ(bar.GetSavedSetCount(), depth);
  EXPECT_EQ(At(0), (KeyView{"old", true, &modul.ftNothing}));
  // A second hide has nothing to give back: a set saved by someone else stays.
  bar.PushLayerSet();
  modul.HideKeyboardSwitcher();
  EXPECT_EQ(bar.GetSavedSetCount(), depth + 1);
  bar.PopLayerSet();

  // A page that goes with the number keys out gives the keys back.
  auto page = std::make_unique<ModulPage>();
  ASSERT_TRUE(page->CreatePage(&main));
  Layout([] {});
  page->ShowKeyboardSwitcher();
  ASSERT_NE(At(0).text, "old");
  EXPECT_EQ(bar.GetSavedSetCount(), depth + 1);
  page->DestroyWindow();
  page.reset();
  EXPECT_EQ(bar.GetSavedSetCount(), depth);
  EXPECT_EQ(At(0).text, "old");
}

// The classic style: number entry takes the keyboard panel with the digits and Tab, and
// gives the standard panel back as it was.
class NumberKeysButtons : public ModulScene {
 protected:
  NumberKeysButtons() : ModulScene(1, 1140, 800) {}
};

TEST_F(NumberKeysButtons, NumberEntryTakesTheKeyboardPanelAndGivesTheStandardOneBack) {
  OpenModul();
  ButtonPanel& standard = GetStandardPanel();
  standard.SetButtonWithText(5, nullptr, L"mine", 1, 0);
  ASSERT_FALSE(IsKeyboardPanelActive());
  modul.ShowKeyboardSwitcher();
  modul.ShowKeyboardSwitcher();
  EXPECT_TRUE(modul.IsKeyboardSwitcherShown());
  EXPECT_TRUE(IsKeyboardPanelActive());
  ButtonPanel& keyboard = GetKeyboardPanel();
  EXPECT_EQ(DigitLabels(keyboard.UpperCaptions().data()), kDigits);
  EXPECT_EQ(Narrow(keyboard.UpperCaptions()[0].hint), ".-e");  // a number, not a time
  EXPECT_NE(keyboard.GetEntry(1, 0).enabled, 0);  // Tab

  modul.HideKeyboardSwitcher();
  EXPECT_FALSE(modul.IsKeyboardSwitcherShown());
  EXPECT_FALSE(IsKeyboardPanelActive());
  EXPECT_EQ(Narrow(standard.GetEntry(5, 0).text), "mine");
  EXPECT_NE(standard.GetEntry(5, 0).enabled, 0);
  // Once out, a second hide changes nothing.
  modul.HideKeyboardSwitcher();
  EXPECT_FALSE(IsKeyboardPanelActive());
}

}  // namespace
}  // namespace pm::test

