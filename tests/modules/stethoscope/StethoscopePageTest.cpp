// The stethoscope page on the demonstration source (AC 1 carries the signal, the other
// inputs zero): channel keys and sides, the playback settings while measuring, the values
// graph, the buffering notice and the end of a measurement with an audio failure.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "boards/AudioError.h"
#include "boards/AudioLevel.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/MyStaticDisplay.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/keys/UsbManager.h"
#include "engine/single/MeasEngineStethoscope.h"
#include "graphs/meters/CGraphValues.h"
#include "modules/stethoscope/ScreenModulStethoscope.h"
#include "modules/stethoscope/StethoscopeDialog.h"
#include "modules/stethoscope/StethoscopeSettings.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/base/TextCodec.h"
#include "controls/lists/MyListBox.h"
#include "controls/progress/MeasProgressUi.h"
#include "settings/InstrumentGlobals.h"
#include "shell/AudioPageSteps.h"
#include "shell/CKT9Dlg.h"
#include "shell/ScreenScene.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8(const CString& text) { return pm::WideToUtf8(text.str()); }

class StethoscopePage : public pm::test::ScreenScene {
 protected:
  StethoscopePage() : StethoscopePage(2, 1225, 864) {}
  StethoscopePage(int style, int width, int height)
      : ScreenScene(style, width, height), previous_(pm::SetAudioBackend(&device_)) {}
  ~StethoscopePage() override { pm::SetAudioBackend(previous_ == &pm::AlsaAudioBackend() ? nullptr : previous_); }
  void SetUp() override {
    ScreenScene::SetUp();
    GetUsbManager() = UsbManager();
    const AppPaths& paths = AppPaths::Get();
    fs::create_directories(paths.GetDemoPath());
    fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                  fs::path(paths.GetDemoPath()) / "KT9demo.txt", fs::copy_options::overwrite_existing);
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
    // The engine's end comes through the main window, as in the program.
    main.SetMessageHandler(CKT9Dlg::kMeasStoppedMessage, [](WPARAM, LPARAM) -> LRESULT {
      if (auto* page = dynamic_cast<ScreenModul*>(CurrentPage)) page->OnMeasStopped();
      return 0;
    });
  }
  void TearDown() override {
    if (page_ != nullptr && page_->GetSafeHwnd() != nullptr) {
      page_->Close(true);
      page_->DestroyWindow();
    }
    page_.reset();
    ScreenScene::TearDown();
  }
  void Enter() {
    page_ = std::make_unique<ScreenModulStethoscope>();
    ASSERT_TRUE(page_->CreatePage(&main));
    page_->UpdateSoftKeys();
    ui.RunUntilIdle();
  }
  ScreenModulStethoscope& Page() { return *page_; }
  // A key: a soft key's callback when the bar has one for it, else the page's key handling;
  // the keys and the header are refreshed after it.
  void Key(UINT vk) {
    const int key = GetSoftKeyBar().GetKeyIndex(vk);
    Ftion* callback = key >= 0 ? GetSoftKeyBar().GetKeyCallback(key) : nullptr;
    if (callback != nullptr) {
      if (KeyEnabled(key)) callback->Invoke();
    } else {
      Page().HandleKey(vk, 0);
    }
    ui.RunUntilIdle();
    if (Page().GetSafeHwnd() == nullptr) return;
    Page().UpdateSoftKeys();
    Page().UpdateHeader();
  }
  std::string Pane(int pane) { return Utf8(Page().StatusBar().GetPane(pane).mainText); }
  bool KeyEnabled(int key) { return GetSoftKeyBar().IsKeyIndexEnabled(key); }
  void RunToEnd() {
    for (int round = 0; round < 2000 && Page().IsMeasuring(); ++round) {
      ui.AdvanceClock(25);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(Page().IsMeasuring());
  }
  void Shot(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "stethoscope";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  std::unique_ptr<ScreenModulStethoscope> page_;
  pm::FakeAudioBackend device_;
  pm::AudioBackend* previous_;
};

TEST_F(StethoscopePage, TheFirstChannelIsHeardAndItsBarRisesWhileTheOthersStayAtZero) {
  Enter();
  EXPECT_EQ(Pane(0), "Stethoscope");
  EXPECT_EQ(Pane(1), "AC 1");
  EXPECT_FALSE(KeyEnabled(6)) << "Left / Right is for stereo";
  ASSERT_NE(Page().GetValuesGraph(), nullptr);
  EXPECT_EQ(Page().GetValuesGraph()->GetBarCount(), static_cast<unsigned>(GetInstrument().GetAcChannelCount()));
  EXPECT_TRUE(Page().GetValuesGraph()->caption.IsEmpty());
  Shot("idle");

  Key(VK_RETURN);
  ASSERT_TRUE(Page().IsMeasuring());
  // The values reach the bars within a few polls.
  double first = 0.0;
  for (int round = 0; round < 400 && first <= 0.0; ++round) {
    ui.AdvanceClock(25);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    first = Page().GetValuesGraph()->GetBar(0).GetValue().value;
  }
  EXPECT_GT(first, 0.0);
  for (unsigned k = 1; k < 4; ++k) EXPECT_EQ(Page().GetValuesGraph()->GetBar(k).GetValue().value, 0.0) << k;
  Shot("measuring");

  // F4 is "AC 2": the one side now plays the second channel, at once.
  Key(VK_F4);
  EXPECT_EQ(Pane(1), "AC 2");
  EXPECT_EQ(Page().GetOutputChannels(), (std::vector<BYTE>{1}));

  // Esc stops; the bars go back to rest.
  Key(VK_ESCAPE);
  RunToEnd();
  EXPECT_EQ(Page().GetValuesGraph()->GetBar(0).GetValue().value, 0.0);
  EXPECT_EQ(Page().GetBufferingNotice(), nullptr);
}

TEST_F(StethoscopePage, StereoTakesEffectWhileMeasuringAndIsKeptButTheSpeedIsNot) {
  Enter();
  Key(VK_RETURN);
  ASSERT_TRUE(Page().IsMeasuring());
  GetStethoscopeSettings().playbackSpeed = 3.0;
  // The dialog itself is driven in the program's flow; its OK hands the edited settings over.
  StethoscopeSettings edited = GetStethoscopeSettings();
  edited.stereo = true;
  Page().ApplyPlaybackSettings(edited);
  Page().UpdateHeader();
  Page().UpdateSoftKeys();
  ui.RunUntilIdle();
  ASSERT_TRUE(GetStethoscopeSettings().stereo);
  EXPECT_EQ(Pane(1), "L: AC 1, R: AC 2");
  EXPECT_EQ(Page().GetOutputChannels(), (std::vector<BYTE>{0, 1}));
  EXPECT_TRUE(KeyEnabled(6));
  EXPECT_EQ(Utf8(Page().GetValuesGraph()->caption), "Left");
  Key(VK_ESCAPE);
  RunToEnd();

  // Entered again: stereo kept, the playback speed back at 1.
  Page().Close(false);
  Page().DestroyWindow();
  page_.reset();
  Enter();
  EXPECT_TRUE(GetStethoscopeSettings().stereo);
  EXPECT_EQ(GetStethoscopeSettings().playbackSpeed, 1.0);
  EXPECT_EQ(Pane(1), "L: AC 1, R: AC 2");
}

TEST_F(StethoscopePage, ChannelKeysSetTheEditedSideWhichFallsBackInMono) {
  GetStethoscopeSettings().stereo = true;
  SaveStethoscope(GetSettingsStore());
  Enter();
  ASSERT_EQ(Page().GetOutputChannels().size(), 2u);
  // The side key moves to the right side; AC 4 goes there.
  Key(VK_F8);
  EXPECT_EQ(Page().GetEditedSide(), 1);
  EXPECT_EQ(Utf8(Page().GetValuesGraph()->caption), "Right");
  Page().OnGraphKey2();
  EXPECT_EQ(Page().GetOutputChannels(), (std::vector<BYTE>{0, 3}));
  // The stop key without a progress notice chooses AC 3 instead of stopping.
  Page().OnStopKey();
  EXPECT_EQ(Page().GetOutputChannels(), (std::vector<BYTE>{0, 2}));
  // Mono: the label empties and the side falls back to the left one.
  StethoscopeSettings edited = GetStethoscopeSettings();
  edited.stereo = false;
  Page().ApplyPlaybackSettings(edited);
  Page().UpdateSideLabel();
  Page().UpdateHeader();
  Page().UpdateSoftKeys();
  ui.RunUntilIdle();
  EXPECT_EQ(Page().GetEditedSide(), 0);
  EXPECT_TRUE(Page().GetValuesGraph()->caption.IsEmpty());
  EXPECT_EQ(Pane(1), "AC 1");
  EXPECT_FALSE(KeyEnabled(6));
}

TEST_F(StethoscopePage, AnInstrumentOfTwoAcChannelsOffersTwoChannelKeys) {
  GetInstrument() = Instrument();
  GetInstrument().InitCnt(1, 1);
  GetInstrument().acPerBoard = 2;
  Enter();
  EXPECT_TRUE(KeyEnabled(1));
  EXPECT_TRUE(KeyEnabled(2));
  EXPECT_FALSE(KeyEnabled(3));
  EXPECT_FALSE(KeyEnabled(4));
  EXPECT_EQ(Page().GetValuesGraph()->GetBarCount(), 2u);
}

TEST_F(StethoscopePage, TheBufferingNoticeCountsUpAndGoesAtMinusOne) {
  Enter();
  std::unique_ptr<CNotifyWnd> notice;
  for (int state : {0, 40, 100}) {
    ShowBufferingState(notice, state);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(Utf8(notice->GetText()), "Buffering");
    ui.RunUntilIdle();
  }
  Shot("buffering");
  ShowBufferingState(notice, -1);
  EXPECT_EQ(notice, nullptr);
}

TEST_F(StethoscopePage, AnAudioFailureIsToldWithItsText) {
  Enter();
  std::vector<std::string> seen;
  ui.ScriptCall([this, &seen] {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* box = dynamic_cast<CMsgDlg*>(w)) seen.push_back(Utf8(box->TextLabel().GetStoredText()));
  });
  ui.ScriptKey(VK_RETURN);
  ShowAudioError(AudioError::kPlay);
  ShowAudioError(AudioError::kNone);  // nothing
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "Audio Error:\n" + pm::WideToUtf8(AudioError::GetKindText(AudioError::kPlay)));
}

// Without any sound device the measurement runs in silence and says so: the measurement's
// notice while it runs, whose Enter goes on measuring; Stop then tells nothing more. A
// measurement stopped before the notice came tells it in a box at its end.
TEST_F(StethoscopePage, NoSoundDeviceIsToldWhileMeasuringOrAtTheEnd) {
  device_.failOpen = 4;
  Enter();
  std::vector<std::string> boxes;
  auto watchBoxes = [this, &boxes] {
    ui.ScriptCall([this, &boxes] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
        if (auto* box = dynamic_cast<CMsgDlg*>(w)) boxes.push_back(Utf8(box->TextLabel().GetStoredText()));
      Shot("no-sound-box");
    });
    ui.ScriptKey(VK_RETURN);
  };

  // Told while measuring.
  Key(VK_RETURN);
  ASSERT_TRUE(Page().IsMeasuring());
  CNotifyWnd* notice = nullptr;
  for (int round = 0; round < 400 && notice == nullptr; ++round) {
    ui.AdvanceClock(25);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (MeasProgressUi* progress = MeasProgressUi::Get()) notice = progress->GetTextNotice();
  }
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(Utf8(notice->GetText()), "No sound device plays: the signal cannot be heard.");
  Shot("no-sound-notice");
  Key(VK_RETURN);  // goes on in silence
  EXPECT_TRUE(Page().IsMeasuring());
  EXPECT_EQ(MeasProgressUi::Get()->GetTextNotice(), nullptr);
  ui.AdvanceClock(500);
  EXPECT_EQ(MeasProgressUi::Get()->GetTextNotice(), nullptr) << "said once";
  Key(VK_ESCAPE);
  RunToEnd();
  EXPECT_TRUE(boxes.empty()) << "already told";

  // Stopped before the first poll could tell it: the end does. No real-time pacing here: its
  // sleeps move the test's clock and would let a poll come first.
  GetInstrumentGlobals().recPlaySpeed = 0;
  Key(VK_RETURN);
  ASSERT_TRUE(Page().IsMeasuring());
  for (int round = 0; round < 400 && !Page().GetAudioEngine()->HasNoSoundOutput(); ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(Page().GetAudioEngine()->HasNoSoundOutput());
  watchBoxes();
  Page().StopMeasurement();
  // The clock stands: no poll comes before the end.
  for (int round = 0; round < 400 && Page().IsMeasuring(); ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ui.RunUntilIdle();
  }
  GetInstrumentGlobals().recPlaySpeed = 1;
  ASSERT_FALSE(Page().IsMeasuring());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "No sound device plays: the signal cannot be heard.");
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The classic style's function buttons.
class StethoscopeButtons : public StethoscopePage {
 protected:
  StethoscopeButtons() : StethoscopePage(1, 1140, 800) {}
  void TearDown() override {
    AudioLevel::Get().SetVolume(0);
    AudioLevel::Get().SetClipped(false);
    StethoscopePage::TearDown();
  }
  // Key group 1's halves as they show: empty while the labels are blanked.
  static std::string Shown(int part) {
    CString text;
    GetButtonLabel(1, part).GetWindowText(text);
    return GetButtonLabel(1, part).IsWindowVisible() ? Utf8(text) : std::string();
  }
};

// Buttons 11 and 10 step the volume, which stands in the gap between them ("Volume" over the
// step + 50, or over "overload" while the output clips), not on button 11, and follows the keys.
TEST_F(StethoscopeButtons, TheVolumeStandsInTheGapBetweenItsButtons) {
  AudioLevel::Get().SetVolume(0);
  Enter();
  EXPECT_EQ(Shown(1), "Volume");
  EXPECT_EQ(Shown(2), "50");
  EXPECT_EQ(Utf8(GetStandardPanel().GetEntry(11, 0).ShownText()), "");
  EXPECT_EQ(GetStandardPanel().GetEntry(11, 0).enabled, 1);
  Shot("volume-buttons");
  Page().OnKey(VK_LEFT, 0);
  EXPECT_EQ(Shown(2), "51");
  AudioLevel::Get().SetVolume(100);
  Page().OnKey(VK_LEFT, 0);  // at the top: nothing more
  EXPECT_EQ(Shown(2), "150");
  EXPECT_EQ(GetStandardPanel().GetEntry(11, 0).enabled, 0);
  AudioLevel::Get().SetClipped(true);
  Page().OnKey(VK_RIGHT, 0);
  EXPECT_EQ(Shown(1), "Volume");
  EXPECT_EQ(Shown(2), "overload");
  EXPECT_EQ(Utf8(GetStandardPanel().GetEntry(11, 0).ShownText()), "");
  Shot("volume-overload");
}

}  // namespace
