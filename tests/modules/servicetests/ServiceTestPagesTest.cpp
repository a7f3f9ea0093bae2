// The service test pages on the software board with the real main window: the ICP page's
// selection walk and colours, the stroboscope's rate, the temperature and battery texts, and
// the three calibration pages with the board's flash, their questions and their guards.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "boards/BoardProcessValues.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "buffers/values/DataBufferStatic.h"
#include "controls/Theme.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/draw/WindowHelpers.h"
#include "core/fs/AppPaths.h"
#include "core/io/Config.h"
#include "modules/servicetests/TestScreenCalibAc.h"
#include "modules/servicetests/TestScreenCalibBat.h"
#include "modules/servicetests/TestScreenCalibDc.h"
#include "modules/servicetests/TestScreenIcp.h"
#include "core/values/ValueFunctions.h"
#include "modules/servicetests/TestScreenStrobo.h"
#include "modules/servicetests/TestScreenTmprAndBat.h"
#include "platform/base/TextCodec.h"
#include "platform/usb/SoftwareBoard.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMeasurement.h"
#include "shell/ScreenModul.h"
#include "shell/ScreenScene.h"
#include "SoftwareBoardScene.h"

namespace {

namespace fs = std::filesystem;
using pm::SoftwareBoard;

std::string Utf8(const CString& text) { return pm::WideToUtf8(text.str()); }

// The module page the test pages live on.
class HostPage : public ScreenModul {
 public:
  // These overrides are empty so that the page under test is driven by the test alone. The host
  // also does nothing when a measurement ends, which is why the tests call a page's
  // OnMeasurementStopped or Evaluate themselves.
  void Activate() override {}
  void Close(bool) override {}
  CString GetTitle() override { return CString(L"Tests"); }
  void SetupSoftKeys() override {}
  void SetupButtons() override {}
  void UpdateHeader() override {}
  void StopMeasurement() override {}
  void OnMeasStopped() override {}
};

// Puts one test page at a time on a host page, with board 0 holding a known flash image. A test
// scripts the answers to the message boxes with Boxes, then calls the page, then looks at seen_,
// at the page's mode and at what the board received or now holds.
class ServicePages : public pm::test::SoftwareBoardScene {
 protected:
  void SetUp() override {
    SoftwareBoardScene::SetUp();
    Soft().SetServiceWord({1, 2, 3, 4, 5, 6, 7});
    // The same seven bytes as the board got above. The pages need this entry to read the flash:
    // with it emptied, a start ends in "Error while reading flash!".
    ASSERT_TRUE(IniWrite(L"INSTRUMENT", L"flash service word", L"01020304050607", Settings()));
    // The image holds floats with the high byte first, so 3F 80 00 00 is 1.0. The AC constants
    // start at 10, 14, 18 and 22, the DC constants at 50, 54, 58 and 62, and one more stands at
    // 75. Being all 1.0 they count as default, so a start asks no question about them.
    std::vector<BYTE> flash(528, 0);
    for (int i = 0; i < 4; ++i) {
      flash[static_cast<std::size_t>(10 + 4 * i)] = 0x3F, flash[static_cast<std::size_t>(11 + 4 * i)] = 0x80;
      flash[static_cast<std::size_t>(50 + 4 * i)] = 0x3F, flash[static_cast<std::size_t>(51 + 4 * i)] = 0x80;
    }
    flash[75] = 0x3F, flash[76] = 0x80;
    flash[300] = 0x5A;  // a byte the pages do not know: carried
    Soft().SetFlash(flash);
    // Also clears the board diagnostics option, so a test that needs it on has to write it after
    // SetUp.
    UseTheBoards();
    ASSERT_TRUE(host_.CreatePage(&main));
  }
  // The page's window goes before the host's, since it was made on that host. A test may have
  // destroyed its page already, hence the checks. The service word is emptied so that the settings
  // file carries nothing into the next test.
  void TearDown() override {
    if (page_ != nullptr && page_->GetSafeHwnd() != nullptr) page_->DestroyWindow();
    page_.reset();
    host_.DestroyWindow();
    IniWrite(L"INSTRUMENT", L"flash service word", L"", Settings());
    SoftwareBoardScene::TearDown();
  }

  // Makes the page the way it comes up on the module page and hands out a reference that page_
  // owns. The reference is good until the next Make or page_.reset(). In a second call the former
  // page is deleted only when page_ takes the new one, so for a moment both exist.
  template <class Page>
  Page& Make() {
    auto page = std::make_unique<Page>(&host_);
    Page& made = *page;
    CRect client;
    host_.GetClientRect(&client);
    EXPECT_TRUE(made.CreatePageWindow(client));
    made.ShowWindow(SW_SHOW);
    made.OnShow();
    made.SetupButtons();
    page_ = std::move(page);
    ui.RunUntilIdle();
    return made;
  }
  // Every message box that comes up during the step: its caption and text, answered by the keys.
  void Boxes(std::vector<UINT> keys) {
    // Has to be called before the step that opens the boxes, as it only queues the script. For
    // each key a look at the open boxes is queued first and the key after it, so a box is noted
    // before it is closed. An entry is caption, "|", text: a box with a caption alone gives "SET
    // 100 mV !!!|". Give one key for each box expected.
    seen_.clear();
    for (UINT key : keys) {
      ui.ScriptCall([this] {
        for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
          if (auto* box = dynamic_cast<CMsgDlg*>(w))
            seen_.push_back(Utf8(box->CaptionLabel().GetStoredText()) + "|" + Utf8(box->TextLabel().GetStoredText()));
      });
      ui.ScriptKey(key);
    }
  }
  bool WaitFor(const std::function<bool()>& condition) {
    // The limit of 20 seconds is real time, while each round moves the scene's clock by 10 ms. The
    // short sleep leaves the other threads time to work between two looks.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      ui.AdvanceClock(10);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The ICP supply bits of the last set-up the board got.
  int LastIcpBits() {
    // Looks through what board 0 received and keeps the last match, so older set-ups do not count.
    // The result is -1 when no valid one came. Bit 0x8 is input 1, 0x4 input 2, 0x2 input 3 and
    // 0x1 input 4.
    int bits = -1;
    for (const auto& c : Soft().Received(0))
      if (c.valid && c.bytes[0] == 0x05) bits = c.bytes[4] & 0x0F;
    return bits;
  }
  static void SetValue(m7100::DataBuffer* buffer, double value) {
    // A buffer of another kind fails the test here, but the assertion leaves only this helper, not
    // the test that called it.
    auto* values = dynamic_cast<m7100::DataBufferStatic*>(buffer);
    ASSERT_NE(values, nullptr);
    // Value and new-data mark are set under one lock, so no reader finds one without the other.
    buffer->Lock();
    values->SetValue(value);
    buffer->MarkNewData();
    buffer->Unlock();
  }
  void Shot(const std::string& name) {
    ui.RunUntilIdle();
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "servicetests";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  std::string Text(TestScreenStat& page) { return Utf8(page.GetDisplay().GetText()); }
  // Whether the arrow buttons' labels show their texts (the state is put back as it was).
  static bool LabelsShown() {
    // SetVisibleText returns the state before the call, and that is the only reading used here:
    // set, keep the answer, set it back.
    const bool shown = GetButtonLabel(1, 0).SetVisibleText(true);
    GetButtonLabel(1, 0).SetVisibleText(shown);
    return shown;
  }

  // Declared before page_ and so destroyed after it: the page keeps being made on a host that
  // outlives it.
  HostPage host_;
  std::unique_ptr<TestScreen> page_;
  std::vector<std::string> seen_;
};

TEST_F(ServicePages, IcpTestsWalkTheSelectionAndMarkReadingsByTheirBand) {
  TestScreenIcp& page = Make<TestScreenIcp>();
  // Making the page has already sent a set-up with all inputs off, so the list starts with 0x0 and
  // not with -1.
  std::vector<int> bits{LastIcpBits()};
  // No measurement runs here: each call stands for the end of one and moves the selection on, from
  // none through inputs 1 to 4 singly to all four.
  for (int run = 0; run < 5; ++run) {
    page.OnMeasurementStopped();
    bits.push_back(LastIcpBits());
  }
  EXPECT_EQ(bits, (std::vector<int>{0x0, 0x8, 0x4, 0x2, 0x1, 0xF}));
  page.OnMeasurementStopped();
  EXPECT_EQ(LastIcpBits(), 0xF) << "two or more on: nothing changes";
  page.OnKey3();
  EXPECT_EQ(LastIcpBits(), 0x0) << "ALL with all on switches all off";
  page.OnKey3();
  EXPECT_EQ(LastIcpBits(), 0xF);
  page.OnKey1();
  EXPECT_EQ(LastIcpBits(), 0xB);

  // Input 1 on, the others off: 12000 mV is good with ICP on, 0.25 mV bad with it off.
  page.OnKey3();
  // From 0xB the first press gives 0xF, because not all are on, and this second one gives 0x0. Key
  // 4 then switches on input 1 alone, which is 0x8.
  page.OnKey3();
  page.OnKey4();
  ASSERT_EQ(LastIcpBits(), 0x8);
  SetValue(page.GetBuffer(0), 12000.0);
  // Inputs 2 and 3 are both off and lie on either side of the limit: 0.25 is marked, 0.2 is not.
  SetValue(page.GetBuffer(1), 0.25);
  SetValue(page.GetBuffer(2), 0.2);
  SetValue(page.GetBuffer(3), m7100::UndefinedValue());  // an RMS that could not be taken
  page.UpdateResults();
  Theme& theme = GetTheme();
  const COLORREF text = TestScreen::TextColour(), alarm = theme.InterfaceColourOf(Theme::kZoneAlarm);
  // With equal colours the checks below would pass or fail whatever the page decided.
  ASSERT_NE(text, alarm);
  EXPECT_EQ(page.GetLineColour(0), text);
  EXPECT_EQ(page.GetLineColour(1), alarm);
  EXPECT_EQ(page.GetLineColour(2), text);
  EXPECT_EQ(page.GetLineColour(3), text) << "no value";
  Shot("icp-readings");
}

TEST_F(ServicePages, TheStroboscopeRateStaysWithinItsRangeAndTachoFollowsThePeriod) {
  TestScreenStrobo& page = Make<TestScreenStrobo>();
  EXPECT_EQ(Text(page), Utf8(g_TextsMeasDlg.USER) + "\n1 Hz\n60 RPM");
  // Each arrow button shows the picture of its own key; up and down step RPM, left and right Hz.
  const struct {
    int button;
    ButtonPicture picture;
  } arrows[] = {{14, ButtonPicture::kUp}, {13, ButtonPicture::kDown}, {11, ButtonPicture::kLeft},
                {10, ButtonPicture::kRight}};
  for (const auto& arrow : arrows) {
    EXPECT_EQ(GetStandardPanel().GetEntry(arrow.button, 0).picture, GetButtonPicture(arrow.picture)) << arrow.button;
    EXPECT_NE(GetStandardPanel().GetEntry(arrow.button, 0).enabled, 0) << arrow.button;
  }
  EXPECT_EQ(Utf8(GetButtonLabel(2, 0).GetStoredText()), "RPM");
  EXPECT_EQ(Utf8(GetButtonLabel(1, 0).GetStoredText()), "Hz");
  EXPECT_TRUE(LabelsShown());
  // The top of the range is 111 Hz. Left leaves the rate there, Right takes it 1 Hz down to 110,
  // and Up then adds one RPM, which is 1/60 Hz.
  page.SetRate(111.0f, false);
  page.OnArrowLeft();
  EXPECT_EQ(page.GetRate(), 111.0f);
  page.OnArrowRight();
  EXPECT_EQ(page.GetRate(), 110.0f);
  page.OnArrowUp();
  EXPECT_FLOAT_EQ(page.GetRate(), 110.0f + 1.0f / 60.0f);
  // The second argument divides the typed number into Hz. 7000 RPM / 60 is about 116.7 Hz and is
  // cut to 111; below, 0.2 Hz is raised to 1. Both are taken without a box, as only a text that is
  // no number is refused.
  EXPECT_TRUE(page.TakeTypedRate(CString(L"7000"), 60.0));
  EXPECT_EQ(page.GetRate(), 111.0f);
  EXPECT_TRUE(page.TakeTypedRate(CString(L"0.2"), 1.0));
  EXPECT_EQ(page.GetRate(), 1.0f);
  Shot("strobo-user");
  // A typed text that is no number, or a number with more after it, changes nothing.
  Boxes({VK_F2, VK_F2, VK_F2});
  // "nan" is a text that the usual number conversions accept, so it needs a refusal of its own;
  // let through, it would slip past a range comparison.
  EXPECT_FALSE(page.TakeTypedRate(CString(L"nan"), 1.0));
  EXPECT_FALSE(page.TakeTypedRate(CString(L"abc"), 60.0));
  EXPECT_FALSE(page.TakeTypedRate(CString(L"50x"), 1.0));
  EXPECT_EQ(page.GetRate(), 1.0f);
  ASSERT_EQ(seen_.size(), 3u);
  EXPECT_NE(seen_[0].find("invalid value"), std::string::npos) << seen_[0];

  // A period of 0 has to read as 0 Hz and not be divided by. 1258291 reads as 10 Hz, and times 60
  // that is 600 RPM.
  for (std::uint32_t period : {0u, 1258291u}) {
    SoftwareBoard::ServiceWords words;
    words.word30 = period;
    Soft().SetServiceWords(0, words);
    // While nothing measures, the stop key selects TACHO. In the second round the page is there
    // already and stays. The arrows have no rate to step in this mode, so they are disabled and
    // their labels blanked.
    page.OnStopKey();
    for (const auto& arrow : arrows) EXPECT_EQ(GetStandardPanel().GetEntry(arrow.button, 0).enabled, 0) << arrow.button;
    EXPECT_FALSE(LabelsShown());
    page.StartMeasurement();
    ASSERT_TRUE(WaitFor([&] {
      page.OnTimerUpdate();
      return page.GetValues().count >= 2;
    }));
    // The stop is only a request. The text and the board's output are looked at after the
    // measurement has really ended.
    page.StopMeasurement();
    ASSERT_TRUE(WaitFor([&] { return !page.IsMeasuring(); }));
    EXPECT_EQ(Text(page), period == 0 ? "TACHO\n0 Hz\n0 RPM" : "TACHO\n10 Hz\n600 RPM");
  }
  Shot("strobo-tacho");
  EXPECT_FALSE(Soft().IsOutputOn(0));
}

TEST_F(ServicePages, TemperatureAndBatteryWords) {
  TestScreenTmprAndBat& page = Make<TestScreenTmprAndBat>();
  // The first word is the battery, the second Tin and the third Tout. The two temperature words
  // here are error codes, and each is shown in hex with its own wording while the battery is still
  // read.
  Soft().SetServiceWords(0, {56936, 0x8001, 0xE12C, 0});
  page.StartMeasurement();
  ASSERT_TRUE(WaitFor([&] {
    page.OnTimerUpdate();
    return page.GetValues().count >= 1;
  }));
  EXPECT_EQ(Text(page), "Tin: error (0x8001)\nTout: error I2C (0xe12c)\nVbat: 7.43 V");
  Soft().SetServiceWords(0, {56936, 15000, 15000, 0});
  // Answers with the old words may still be under way, so the wait is for the new text and not for
  // a count of values.
  ASSERT_TRUE(WaitFor([&] {
    page.OnTimerUpdate();
    return Text(page).find("26.9") != std::string::npos;
  }));
  EXPECT_EQ(Text(page), "Tin: 26.9 °C\nTout: 26.9 °C\nVbat: 7.43 V");
  Shot("temperature-battery");
  // Leaving the page while it runs switches the output off.
  page_->DestroyWindow();
  page_.reset();
  EXPECT_FALSE(Soft().IsOutputOn(0));

  TestScreenTmprAndBat& silent = Make<TestScreenTmprAndBat>();
  // Set after the page is made, so that the missing answer meets the measurement and not the
  // page's set-up. Nobody stops this one: the engine ends by itself and keeps the error text.
  Soft().SetFault(0, SoftwareBoard::Fault::kNoAnswer);
  silent.StartMeasurement();
  ASSERT_TRUE(WaitFor([&] { return !silent.IsMeasuring(); }));
  EXPECT_EQ(silent.GetEngine().GetErrorText(), CString(L"Error while reading values."));
}

TEST_F(ServicePages, AcCalibrationAsksForDefaultsOnlyWhenNeededAndWritesTheNewConstants) {
  TestScreenCalibAc& page = Make<TestScreenCalibAc>();
  Shot("calib-ac");
  Boxes({VK_F2});
  EXPECT_TRUE(page.ConfirmStart());
  // A single box shows that constants of 1.0 lead straight to the prompt, without the question
  // about defaults.
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0], "SET 100 mV !!!|") << seen_[0];
  // Cancel in the prompt refuses the start.
  Boxes({VK_F3});
  EXPECT_FALSE(page.ConfirmStart());

  // 1.02 on input 2: the question lists it; No refuses the start.
  std::vector<BYTE> flash = Soft().GetFlash();
  // AC 2 starts at 10 + 4 * 1 = 14, and 3F 82 8F 5C is 1.02 with the high byte first.
  flash[14] = 0x3F, flash[15] = 0x82, flash[16] = 0x8F, flash[17] = 0x5C;  // 1.02
  Soft().SetFlash(flash);
  Boxes({VK_F3});
  EXPECT_FALSE(page.ConfirmStart());
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_NE(seen_[0].find("AC calibration constants are not default!!!"), std::string::npos) << seen_[0];
  EXPECT_NE(seen_[0].find("AC 2: cal = 1.02"), std::string::npos) << seen_[0];
  Shot("calib-ac-not-default");

  // The evaluation: 95 against 100 gives 1.05263, 50 gives 2 with a warning; Yes writes.
  Boxes({VK_F2, VK_F2, VK_F2});
  EXPECT_TRUE(page.ConfirmStart());
  Boxes({VK_F2, VK_F2});
  // A constant is the reference divided by the reading: 100 / 95 = 1.05263 and 100 / 50 = 2. The
  // 1.02 from before is not multiplied in, which would give 2.04. The warning on AC 2 does not
  // prevent the writing here, unlike a reading of 0 or NaN.
  page.Evaluate({95.0, 50.0, 100.0, 100.0});
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0], "Write ac calibration constants?|AC 1: 1.05263 \nAC 2: 2 WARNING\nAC 3: 1 \nAC 4: 1 \n");
  EXPECT_EQ(seen_[1], "Writing successful|");
  EXPECT_EQ(page.GetMode(), 1);
  const std::vector<BYTE> written = Soft().GetFlash();
  EXPECT_EQ(std::vector<BYTE>(written.begin() + 10, written.begin() + 18),
            (std::vector<BYTE>{0x3F, 0x86, 0xBC, 0xA2, 0x40, 0x00, 0x00, 0x00}));
  BYTE x = 0;
  // The last byte of the 528 is the XOR of the 527 before it, so it has to be formed anew whenever
  // a constant changes.
  for (int i = 0; i < 527; ++i) x ^= written[static_cast<std::size_t>(i)];
  EXPECT_EQ(written[527], x);
  EXPECT_EQ(written[300], 0x5A);
}

TEST_F(ServicePages, CalibrationGuardsAgainstBadFlashAndBadValues) {
  TestScreenCalibAc& page = Make<TestScreenCalibAc>();
  // A read-back that differs: told, the mode stays.
  Boxes({VK_F2});
  ASSERT_TRUE(page.ConfirmStart());
  // Set only after ConfirmStart, which reads the flash too and has to succeed first.
  Soft().SetFault(0, SoftwareBoard::Fault::kCorruptFlash, 1, 12);
  Boxes({VK_F2, VK_F2});
  page.Evaluate({100.0, 100.0, 100.0, 100.0});
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[1], "Error while verification!|");
  EXPECT_EQ(page.GetMode(), 0);
  // A measured 0 or NaN: "WARNING", the list with OK, nothing written.
  const std::vector<BYTE> before = Soft().GetFlash();
  Boxes({VK_F2});
  page.Evaluate({0.0, std::nan(""), 100.0, 100.0});
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0], "Write ac calibration constants?|AC 1: 0 WARNING\nAC 2: nan WARNING\nAC 3: 1 \nAC 4: 1 \n");
  EXPECT_EQ(Soft().GetFlash(), before);
  EXPECT_EQ(page.GetMode(), 0);
  // A flash that cannot be read: told, no start.
  IniWrite(L"INSTRUMENT", L"flash service word", L"", Settings());
  Boxes({VK_F2});
  EXPECT_FALSE(page.ConfirmStart());
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0], "Error while reading flash!|");
}

// Settings of section "TESTS" that are no numbers keep the page's defaults; counts are
// whole and kept within their range (one beyond an int's range included).
TEST_F(ServicePages, TestsSettingsThatAreNoNumbersKeepTheDefaults) {
  const struct {
    const wchar_t* reference;
    const wchar_t* averages;
    const char* prompt;
    int averagesTaken;
  } cases[] = {
      {L"abc", L"abc", "SET 100 mV !!!|", 8},
      {L"1e999", L"1e12", "SET 100 mV !!!|", TestScreenCalibMeas::kMaxAverages},
      {L"nan", L"-3", "SET 100 mV !!!|", 1},
      {L"250", L"2.6", "SET 250 mV !!!|", 3},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(IniWrite(L"TESTS", L"ac ref", c.reference, Settings()));
    ASSERT_TRUE(IniWrite(L"TESTS", L"ac cal avgs", c.averages, Settings()));
    TestScreenCalibAc& page = Make<TestScreenCalibAc>();
    Boxes({VK_F2});
    EXPECT_TRUE(page.ConfirmStart()) << c.prompt;
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0], c.prompt);
    EXPECT_EQ(page.GetAverages(), c.averagesTaken) << pm::WideToUtf8(c.averages);
  }
  // TearDown does not clear these two, and later tests expect the default reference of 100 mV.
  for (const wchar_t* key : {L"ac ref", L"ac cal avgs"}) IniWrite(L"TESTS", key, L"", Settings());
}

TEST_F(ServicePages, DcOffsetsAndTheNeutralFourthInput) {
  // Has to follow SetUp, which clears the option. In this test the fourth input stays neutral: its
  // reading of 0.5 is written as offset 0, and its 7.0 gives the gain 1 and not 24 / 7.
  ASSERT_TRUE(IniWrite(L"INSTRUMENT", L"board diagnostics", L"true", Settings()));
  TestScreenCalibDc& page = Make<TestScreenCalibDc>();
  Boxes({VK_F2});
  ASSERT_TRUE(page.ConfirmStart());
  EXPECT_EQ(seen_[0], "SHORT ALL DC CHANNELS !!!|");
  Boxes({VK_F2, VK_F2});
  page.EvaluateOffsets({0.0011, -0.0011, 0.0, 0.5});
  EXPECT_EQ(page.GetMode(), 1);
  const std::vector<BYTE> flash = Soft().GetFlash();
  // Offsets are signed 16-bit step counts, high byte first, from byte 66 on. 0.0011 is one step,
  // 00 01, and -0.0011 is minus one, FF FF.
  EXPECT_EQ(std::vector<BYTE>(flash.begin() + 66, flash.begin() + 74),
            (std::vector<BYTE>{0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}));
  // A level whose step count leaves the 16-bit range: refused, not wrapped.
  Boxes({VK_F2});
  page.EvaluateOffsets({30.0, 0.0, 0.0, 0.0});
  EXPECT_NE(seen_[0].find("DC 1: 30 WARNING"), std::string::npos) << seen_[0];
  EXPECT_EQ(Soft().GetFlash(), flash);
  // Mode 1: the constants, the fourth neutral.
  Boxes({VK_F2, VK_F2});
  // The gain is 24 divided by the reading, so 12.0 on the second input gives 2. The refused
  // offsets above left the page in mode 1, and a successful write moves it on to 2.
  page.EvaluateConstants({24.0, 12.0, 24.0, 7.0});
  EXPECT_EQ(page.GetMode(), 2);
  EXPECT_EQ(page.GetBlock().GetDc(1), 2.0f);
  EXPECT_EQ(page.GetBlock().GetDc(3), 1.0f);
  Shot("calib-dc");
}

// Gains chosen directly, without an offset run first: the block written is the board's own
// with the new gains, not an empty one.
TEST_F(ServicePages, DcGainsChosenDirectlyKeepTheRestOfTheBoardsBlock) {
  TestScreenCalibDc& page = Make<TestScreenCalibDc>();
  // Goes to the gains from mode 0 without an offset run, so no earlier step has left a block in
  // the page.
  page.OnKey1();
  ASSERT_EQ(page.GetMode(), 1);
  Boxes({VK_F2});
  ASSERT_TRUE(page.ConfirmStart());
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0], "SET 24 V !!!|");
  const std::vector<BYTE> before = Soft().GetFlash();
  Boxes({VK_F2, VK_F2});
  page.EvaluateConstants({24.0, 12.0, 24.0, 24.0});
  EXPECT_EQ(page.GetMode(), 2);
  const std::vector<BYTE> after = Soft().GetFlash();
  // The second DC constant starts at 50 + 4 * 1 = 54, and 40 00 00 00 is 2.0, from 24 / 12.
  EXPECT_EQ(std::vector<BYTE>(after.begin() + 54, after.begin() + 58), (std::vector<BYTE>{0x40, 0x00, 0x00, 0x00}));
  // SetUp gave these bytes values other than 0 and they lie outside the DC constants, so a block
  // started from zeros would show here.
  for (std::size_t at : {std::size_t{10}, std::size_t{11}, std::size_t{75}, std::size_t{76},
                         std::size_t{300}})
    EXPECT_EQ(after[at], before[at]) << "byte " << at;
}

TEST_F(ServicePages, TheBatteryPageStopsAfterItsFirstAnswer) {
  TestScreenCalibBat& page = Make<TestScreenCalibBat>();
  Soft().SetServiceWords(0, {56936, 0, 0, 0});
  Boxes({VK_F2});
  ASSERT_TRUE(page.ConfirmStart());
  EXPECT_EQ(seen_[0], "SET 7.4 V !!!|");
  page.StartMeasurement();
  ASSERT_TRUE(WaitFor([&] {
    // The test never asks for a stop: polling hands the answer to the page, and the page stops
    // itself. More than one answer may have arrived by then, so the count is only checked from
    // below.
    page.OnTimerUpdate();
    return !page.IsMeasuring();
  }));
  EXPECT_GE(page.GetValues().count, 1) << "ended by the page itself after the first answer";
  Boxes({VK_F2, VK_F2});
  page.OnMeasurementStopped();
  ASSERT_EQ(seen_.size(), 2u);
  // The constant is 7.4 divided by the voltage read: the word 56936 is about 7.428 V, which gives
  // 0.996228.
  EXPECT_EQ(seen_[0], "Write battery calibration constant?|battery: 0.996228 \n");
  EXPECT_EQ(page.GetMode(), 1);
  Shot("calib-battery");
  // A battery word of 0: no constant.
  Boxes({VK_F2});
  page.Evaluate(0);
  EXPECT_NE(seen_[0].find("WARNING"), std::string::npos);
}

}  // namespace
