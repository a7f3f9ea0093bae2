// The calibration station page on the software board (input 1: a 50 Hz sine) with the real
// main window, its link to a PC played by the test on a pseudo-terminal: entry, "calib.cfg",
// the CSV file, the connection states, local and remote measurements and their ends, and
// the sensors of the settings file kept whole.

#include "modules/calibration/ScreenModulCalib.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/filters/FilterCoefs.h"
#include "boards/BoardProcessValues.h"
#include "boards/CommDevSerial.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "boards/InstrumentSettings.h"
#include "calibration/CalibCfgFile.h"
#include "calibration/CalibStatistics.h"
#include "calibration/KpEngine.h"
#include "calibration/KpThread.h"
#include "common/FileFaults.h"
#include "common/SeenBoxes.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/lists/ModalParamDlg.h"
#include "core/MainLogCapture.h"
#include "core/fs/AppPaths.h"
#include "core/fs/UtilsError.h"
#include "platform/base/FaultHooks.h"
#include "settings/TextCatalogue.h"
#include "modules/calibration/KpWnd.h"
#include "platform/base/TextCodec.h"
#include "platform/serial/PseudoTerminal.h"
#include "platform/usb/SoftwareBoard.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"
#include "shell/ScreenScene.h"

namespace {

namespace fs = std::filesystem;
using pm::SoftwareBoard;

std::string Utf8(const CString& text) { return pm::WideToUtf8(text.str()); }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class CalibPage : public pm::test::ScreenScene {
 protected:
  CalibPage() : ScreenScene(2, 1225, 864) {}
  void SetUp() override {
    ScreenScene::SetUp();
    SetFilterCoefFolder(pm::Utf8ToWide(PM_COEF_DIR));
    pm::RegisterSoftwareBoard();
    LoadFtdiDriver(pm::kSoftwareBoardLibrary);
    ASSERT_TRUE(IsFtdiDriverLoaded());
    Soft().Reset();
    Soft().SetUnpaced(true);
    SoftwareBoard::Signal signal;
    signal.amplitude = {1000000.0, 0.0, 0.0, 0.0};
    signal.frequency = {50.0, 50.0, 50.0, 50.0};
    for (int b : {0, 1}) {
      Soft().AddBoard(b);
      Soft().SetSignal(b, signal);
    }
    GetInstrument().SetHwSource();
    MinInitSeconds = 0;
    MeasuringDelay::Set(0.0);
    for (const char* end : {"", ".backup", ".damaged", ".tmp"}) fs::remove(CalibCfg().string() + end);
    SetCalibLinkDevices({[] { return std::make_unique<CommDevSerial>(); },
                         [this](CommDev& device, KpThread& link, const KpPort&) {
                           if (!linkUp_ || !static_cast<CommDevSerial&>(device).Open(pty_->SlavePath()))
                             link.RecordError(L"Error open");
                         }});
  }
  void TearDown() override {
    if (page_ != nullptr && page_->GetSafeHwnd() != nullptr) {
      page_->Close(true);
      page_->DestroyWindow();
    }
    page_.reset();
    SetCalibLinkDevices({});
    Soft().Reset();
    UnloadFtdiDriver();
    ScreenScene::TearDown();
  }
  static SoftwareBoard& Soft() { return SoftwareBoard::Get(); }
  static fs::path CalibCfg() { return AppPaths::Get().GetCalibCfgPath(); }
  static fs::path DataFile(const char* name) { return fs::path(AppPaths::Get().DataDir) / name; }

  // Makes the page and enters it; the settings dialog is answered by the given keys.
  void Enter(std::vector<UINT> keys = {VK_ESCAPE}) {
    page_ = std::make_unique<ScreenModulCalib>();
    ASSERT_TRUE(page_->CreatePage(&main));
    CurrentPage = page_.get();
    for (UINT key : keys) ui.ScriptKey(key);
    page_->OnEnter();
    ui.RunUntilIdle();
  }
  ScreenModulCalib& Page() { return *page_; }
  std::string Right() { return Utf8(Page().StatusBar().GetPane(0).rightText); }
  std::string Main() { return Utf8(Page().StatusBar().GetPane(0).mainText); }
  std::string KeyText(int key) { return Utf8(GetSoftKeyBar().GetKeyText(key)); }
  // A soft key by its index, as a press runs it.
  void Press(int key) {
    Ftion* callback = GetSoftKeyBar().GetKeyCallback(key);
    ASSERT_NE(callback, nullptr) << key;
    if (GetSoftKeyBar().IsKeyIndexEnabled(key)) callback->Invoke();
    ui.RunUntilIdle();
  }
  // The PC's packet and the link's reply to it.
  std::string Ask(const std::string& packet) {
    pty_->Send(packet);
    std::string reply;
    EXPECT_TRUE(pty_->ReceiveUntil(';', reply, 10000)) << packet;
    return reply;
  }
  // Lets the page's timers run until the condition holds (real time bounded).
  bool RunUntil(const std::function<bool()>& condition, std::uint64_t stepMs = 125) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      ui.AdvanceClock(stepMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // The texts of every message box that comes up while the step runs, each answered by key.
  std::vector<std::string> AnswerBoxes(int count, UINT key = VK_F2) {
    auto seen = std::make_shared<std::vector<std::string>>();
    for (int i = 0; i < count; ++i) {
      ui.ScriptCall([this, seen] {
        for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
          if (auto* box = dynamic_cast<CMsgDlg*>(w)) seen->push_back(Utf8(box->TextLabel().GetStoredText()));
      });
      ui.ScriptKey(key);
    }
    seenBoxes_ = seen;
    return *seen;
  }
  void Shot(const std::string& name) {
    ui.RunUntilIdle();
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "calibration";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  // A calib.cfg with these lines in its "[kt9]" section and measCnt 3.
  static void WriteConfig(const std::string& outputLines, const std::string& extra = std::string()) {
    WriteFile(CalibCfg(), "[connection]\r\n[device]\r\nproc.measCnt=3\r\n" + extra + "[output]\r\n[kt9]\r\n" + outputLines);
  }

  pm::test::MainLogCapture log_;
  std::unique_ptr<pm::PseudoTerminal> pty_ = std::make_unique<pm::PseudoTerminal>();
  bool linkUp_ = true;
  std::unique_ptr<ScreenModulCalib> page_;
  std::shared_ptr<std::vector<std::string>> seenBoxes_;
};

TEST_F(CalibPage, WithoutCalibCfgTheDefaultsAreShownAndOkWritesTheFile) {
  Enter({VK_LEFT});
  EXPECT_EQ(Page().GetPort().descriptor, CStringA("USB Serial Converter"));
  EXPECT_EQ(Page().GetPort().baud, 115200u);
  EXPECT_EQ(Page().GetConfig().device.proc.measCnt, KpConfig().device.proc.measCnt);
  const std::string text = ReadFile(CalibCfg());
  int lines = text.empty() || text.back() == '\n' ? 0 : 1;
  for (char c : text) lines += c == '\n';
  // The writer's lines: four section lines and the 26 keys of the parts.
  EXPECT_EQ(lines, 30) << text;
  const fs::path reference = DataFile("reference.cfg");
  ASSERT_TRUE(WriteCalibCfg(reference.wstring(), KpConfig(), KpPort()));
  EXPECT_EQ(text, ReadFile(reference));
  EXPECT_NE(text.find("[connection]"), std::string::npos);
  EXPECT_NE(text.find("descriptor=USB Serial Converter"), std::string::npos) << text;
  EXPECT_EQ(Main(), "Calibration (AC 1)");
  EXPECT_EQ(Right(), "");
  EXPECT_EQ(KeyText(0), "Connect");
  ASSERT_NE(Page().GetResultWnd(), nullptr);
  // Every AC input is neutral while the page is shown.
  for (int c = 0; c < GetInstrument().GetAcChannelCount(); ++c) {
    const AcSensor* sensor = GetInstrument().GetAcSensor(c);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->icp, 0) << c;
    EXPECT_EQ(sensor->sensitivity, 1.0f) << c;
  }
  Shot("page-entered");
}

// Settings taken by OK that the disc refuses to store: the box says they were not saved,
// names calib.cfg and the system's reason, and the old file stays.
TEST_F(CalibPage, SettingsTheDiscRefusesAreToldAndTheOldFileStays) {
  g_TextCatalogue.RegisterAll();
  WriteConfig("exportCsv=0\r\n");
  const std::string before = ReadFile(CalibCfg());
  const utils::ShowSink previous =
      utils::SetShowSink([](const CString& heading, const CString& body) { ShowMessage(heading, body); });
  std::vector<pm::test::SeenBox> boxes;
  ui.ScriptKey(VK_LEFT);
  pm::test::ScriptBoxes(ui, boxes);
  pm::FaultScope faults;
  pm::test::FailFileStep(pm::test::FileStep::Write, pm::test::FileFault::PermissionDenied);
  Enter({});
  pm::ResetFaults();
  utils::SetShowSink(previous);
  EXPECT_EQ(ui.ScriptLeft(), 0u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"Settings not saved");
  EXPECT_NE(boxes[0].text.find(CalibCfg().wstring()), std::wstring::npos) << pm::WideToUtf8(boxes[0].All());
  EXPECT_NE(boxes[0].text.find(L"Permission denied"), std::wstring::npos) << pm::WideToUtf8(boxes[0].All());
  EXPECT_EQ(ReadFile(CalibCfg()), before);
  EXPECT_FALSE(fs::exists(CalibCfg().string() + ".tmp"));
}

TEST_F(CalibPage, AnOldCsvFileIsEmptiedOnYesAndKeptOnNo) {
  WriteConfig("exportCsv=1\r\ncsvPath=old.csv\r\n");
  WriteFile(DataFile("old.csv"), "1;2;3;\r\n");
  AnswerBoxes(1, VK_F3);
  Enter({VK_F3, VK_ESCAPE});
  ASSERT_EQ(seenBoxes_->size(), 1u);
  EXPECT_EQ((*seenBoxes_)[0], "Delete old data?");
  EXPECT_EQ(ReadFile(DataFile("old.csv")), "1;2;3;\r\n");
  Page().Close(true);
  Page().DestroyWindow();
  Enter({VK_F2, VK_ESCAPE});
  EXPECT_EQ(ReadFile(DataFile("old.csv")), "");
  EXPECT_TRUE(fs::exists(DataFile("old.csv")));
}

// Keys the question does not use (the page's MENU, module, exit, connection and settings
// keys, arrows) do nothing while it is shown: the answer comes from its own key, and the
// page and the file behind it are as they were.
TEST_F(CalibPage, KeysDuringTheCsvQuestionReachNeitherThePageNorTheFile) {
  WriteConfig("exportCsv=1\r\ncsvPath=old.csv\r\n");
  WriteFile(DataFile("old.csv"), "1;2;3;\r\n");
  AnswerBoxes(1, VK_F11);
  Enter({VK_F11, VK_F9, VK_F5, VK_F10, VK_F8, VK_UP, VK_LEFT, VK_F3, VK_ESCAPE});
  ASSERT_EQ(seenBoxes_->size(), 1u);
  EXPECT_EQ((*seenBoxes_)[0], "Delete old data?");
  EXPECT_EQ(ReadFile(DataFile("old.csv")), "1;2;3;\r\n");
  EXPECT_EQ(CurrentPage, page_.get());
  EXPECT_EQ(Page().GetConnectionState(), 0);
  EXPECT_FALSE(Page().IsMeasuring());
  for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) EXPECT_EQ(dynamic_cast<CMsgDlg*>(w), nullptr);
}

// state x event: the next state, timer 1, the log line and the connection key's label.
TEST_F(CalibPage, ConnectionStates) {
  Enter();
  EXPECT_EQ(Page().GetConnectionState(), 0);
  Press(0);
  EXPECT_EQ(Page().GetConnectionState(), 1);
  EXPECT_EQ(Right(), "Connecting");
  Page().UpdateSoftKeys();
  EXPECT_EQ(KeyText(0), "Stop\nConnect");
  Shot("page-connecting");
  // The open fails: still connecting, tried again on the next tick.
  linkUp_ = false;
  ui.AdvanceClock(2000);
  ui.RunUntilIdle();
  EXPECT_EQ(Page().GetConnectionState(), 1);
  EXPECT_EQ(Page().GetLink(), nullptr);
  ui.AdvanceClock(1999);
  ui.RunUntilIdle();
  EXPECT_EQ(Page().GetConnectionState(), 1);
  // Stop connecting.
  Press(0);
  EXPECT_EQ(Page().GetConnectionState(), 0);
  EXPECT_EQ(Right(), "");
  ui.AdvanceClock(4000);
  ui.RunUntilIdle();
  EXPECT_EQ(Page().GetLink(), nullptr) << "timer 1 was killed";
  // Connect for real: the engine is prepared, the remote side starts it.
  linkUp_ = true;
  Press(0);
  ui.AdvanceClock(2000);
  ui.RunUntilIdle();
  EXPECT_EQ(Page().GetConnectionState(), 2);
  ASSERT_NE(Page().GetLink(), nullptr);
  ASSERT_NE(Page().GetCalibEngine(), nullptr);
  EXPECT_FALSE(Page().GetCalibEngine()->IsRunning());
  EXPECT_EQ(Right(), "Connected");
  Page().UpdateSoftKeys();
  EXPECT_EQ(KeyText(0), "Disconnect");
  EXPECT_FALSE(GetSoftKeyBar().IsKeyIndexEnabled(15)) << "measuring: no local start";
  // Disconnect: the link stops, the measurement ends, back to idle.
  Press(0);
  ASSERT_TRUE(RunUntil([&] { return !Page().IsMeasuring(); }));
  EXPECT_EQ(Page().GetConnectionState(), 0);
  EXPECT_EQ(Page().GetLink(), nullptr);
  Page().UpdateSoftKeys();
  EXPECT_EQ(KeyText(0), "Connect");
  const auto lines = log_.Lines();
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  EXPECT_NE(all.find("shift kdown: start connecting"), std::string::npos);
  EXPECT_NE(all.find("shift kdown: stop connecting"), std::string::npos);
  EXPECT_NE(all.find("shift kdown: seasuring"), std::string::npos);
}

TEST_F(CalibPage, ALocalMeasurementShowsItsResultsAndAppendsThemToTheCsvFile) {
  WriteConfig("exportCsv=1\r\ncsvPath=results.csv\r\n");
  Enter();
  Press(15);
  ASSERT_TRUE(Page().IsMeasuring());
  ASSERT_TRUE(RunUntil([&] { return Page().GetResults().amplitudes.size() == 3; }));
  Press(10);
  ASSERT_TRUE(RunUntil([&] { return !Page().IsMeasuring(); }));
  KpWnd* wnd = Page().GetResultWnd();
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(Utf8(wnd->GetRow(KpWnd::kCountRow).Value().GetText()), "3");
  const double f = std::stod(Utf8(wnd->GetRow(KpWnd::kFreqRow).Value().GetText()));
  EXPECT_NEAR(f, 50.0, 0.01);
  Shot("page-local-results");
  const KpResults& r = Page().GetResults();
  ASSERT_EQ(r.amplitudes.size(), 3u);
  std::ostringstream expected;
  expected << Median(r.frequencies) << ';' << r.amplitudes[0] << ';' << r.amplitudes[1] << ';' << r.amplitudes[2]
           << ";\r\n";
  EXPECT_EQ(ReadFile(DataFile("results.csv")), expected.str());
  // A second run appends its own line (once it has results of its own).
  const std::uint32_t firstRun = r.stamp;
  Press(15);
  ASSERT_TRUE(RunUntil([&] { return Page().GetResults().stamp != firstRun && Page().GetResults().amplitudes.size() == 3; }));
  Press(10);
  ASSERT_TRUE(RunUntil([&] { return !Page().IsMeasuring(); }));
  const std::string twice = ReadFile(DataFile("results.csv"));
  EXPECT_EQ(std::count(twice.begin(), twice.end(), '\n'), 2) << twice;
  EXPECT_EQ(twice.rfind(expected.str(), 0), 0u);
}

// A measurement the engine refuses ends without a result: its error is told, and the CSV
// file gets no line (an empty result would read as a measured 0).
TEST_F(CalibPage, AMeasurementThatFailedAddsNothingToTheCsvFile) {
  fs::remove(DataFile("failed.csv"));
  WriteConfig("exportCsv=1\r\ncsvPath=failed.csv\r\n", "proc.measLen=4194305\r\n");
  Enter();
  AnswerBoxes(1);
  Press(15);
  ASSERT_TRUE(RunUntil([&] { return !Page().IsMeasuring(); }));
  ASSERT_EQ(seenBoxes_->size(), 1u);
  EXPECT_EQ((*seenBoxes_)[0], "error config (measLen)");
  EXPECT_TRUE(Page().GetResults().amplitudes.empty());
  EXPECT_FALSE(fs::exists(DataFile("failed.csv"))) << ReadFile(DataFile("failed.csv"));
}

// Export on without a file: the box names the missing setting, not a system error.
TEST_F(CalibPage, ExportWithoutACsvPathNamesTheMissingSetting) {
  WriteConfig("exportCsv=1\r\ncsvPath=\r\n");
  Enter();
  Press(15);
  ASSERT_TRUE(RunUntil([&] { return Page().GetResults().amplitudes.size() == 3; }));
  AnswerBoxes(1);
  Press(10);
  ASSERT_TRUE(RunUntil([&] { return !Page().IsMeasuring(); }));
  ASSERT_EQ(seenBoxes_->size(), 1u);
  EXPECT_EQ((*seenBoxes_)[0], "Csv path: invalid value");
}

TEST_F(CalibPage, ACsvFileThatCannotBeWrittenIsToldAndTheResultsStay) {
  fs::create_directories(DataFile("folder.csv"));
  WriteConfig("exportCsv=1\r\ncsvPath=folder.csv\r\n");
  Enter();
  Press(15);
  ASSERT_TRUE(RunUntil([&] { return Page().GetResults().amplitudes.size() == 3; }));
  std::string caption;
  ui.ScriptCall([&] {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* box = dynamic_cast<CMsgDlg*>(w)) caption = Utf8(box->CaptionLabel().GetStoredText());
  });
  AnswerBoxes(1);
  Press(10);
  ASSERT_TRUE(RunUntil([&] { return !Page().IsMeasuring(); }));
  ASSERT_EQ(seenBoxes_->size(), 1u);
  EXPECT_EQ(caption, "Error write report");
  EXPECT_EQ(Page().GetResults().amplitudes.size(), 3u);
  EXPECT_EQ(Utf8(Page().GetResultWnd()->GetRow(KpWnd::kCountRow).Value().GetText()), "3");
}

TEST_F(CalibPage, APcConnectsSetsAndStartsThenGoesAwayMidRun) {
  // The link thread waits on its port by the test clock, which then runs ahead of real time:
  // a board paced by that clock keeps up with it.
  Soft().SetUnpaced(false);
  Enter();
  Press(0);
  ui.AdvanceClock(2000);
  ui.RunUntilIdle();
  ASSERT_EQ(Page().GetConnectionState(), 2);
  EXPECT_EQ(Ask("s:meas.proc.measCnt=3;"), "1;");
  EXPECT_EQ(Ask("X;"), "1;");
  ASSERT_TRUE(RunUntil([&] { return Page().GetCalibEngine() != nullptr && Page().GetCalibEngine()->IsRunning(); }));
  EXPECT_EQ(Ask("g;").rfind("1", 0), 0u);
  // The PC goes away while the engine still measures.
  AnswerBoxes(1);
  pty_.reset();
  ASSERT_TRUE(RunUntil([&] { return !Page().IsMeasuring(); }));
  ASSERT_EQ(seenBoxes_->size(), 1u);
  EXPECT_FALSE((*seenBoxes_)[0].empty());
  EXPECT_EQ(Page().GetConnectionState(), 0);
  Page().UpdateSoftKeys();
  EXPECT_EQ(KeyText(0), "Connect");
}

// The PC sets three results, starts, and polls until the engine has all three: the link
// answers with the values the page shows. The link and the board wait by the test clock, so
// the clock moves on only between a reply and the next poll, never while the link waits.
TEST_F(CalibPage, APcPollsThreeResultsAndThePageShowsThem) {
  Soft().SetUnpaced(false);
  Enter();
  Press(0);
  ui.AdvanceClock(2000);
  ui.RunUntilIdle();
  ASSERT_EQ(Page().GetConnectionState(), 2);
  ASSERT_EQ(Ask("s:meas.proc.measCnt=3;"), "1;");
  ASSERT_EQ(Ask("X;"), "1;");
  std::vector<double> amplitudes, frequencies;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (amplitudes.size() < 3 && std::chrono::steady_clock::now() < end) {
    const std::string reply = Ask("g;");
    ASSERT_EQ(reply.rfind("1", 0), 0u) << reply;
    if (reply.size() > 2) {
      // "1:" count, the amplitudes, count, the frequencies, each followed by a blank, ";".
      std::istringstream values(reply.substr(2));
      std::size_t n = 0;
      values >> n;
      amplitudes.assign(n, 0.0);
      for (double& a : amplitudes) values >> a;
      values >> n;
      frequencies.assign(n, 0.0);
      for (double& f : frequencies) values >> f;
      ASSERT_FALSE(values.fail()) << reply;
    }
    ui.AdvanceClock(125);
    ui.RunUntilIdle();
  }
  ASSERT_EQ(amplitudes.size(), 3u);
  ASSERT_EQ(frequencies.size(), 3u);
  for (double f : frequencies) EXPECT_NEAR(f, 50.0, 0.01);
  // The page shows the same three results (the link's text has six digits).
  ASSERT_TRUE(RunUntil([&] { return Page().GetResults().amplitudes.size() == 3; }));
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(Page().GetResults().amplitudes[i], amplitudes[i], 1e-5 * std::abs(amplitudes[i])) << i;
  EXPECT_EQ(Utf8(Page().GetResultWnd()->GetRow(KpWnd::kCountRow).Value().GetText()), "3");
  Shot("page-remote-results");
  // The PC ends the measurement and the link: back to idle.
  EXPECT_EQ(Ask("x;"), "1;");
  ASSERT_TRUE(RunUntil([&] { return !Page().IsMeasuring(); }));
  EXPECT_EQ(Page().GetConnectionState(), 0);
}

TEST_F(CalibPage, AStartWhileConnectingMeasuresAndALaterConnectionAttachesToIt) {
  WriteConfig("", "proc.measCnt=1000\r\n");
  Enter();
  linkUp_ = false;
  Press(0);
  Press(15);
  ASSERT_TRUE(Page().IsMeasuring());
  KpEngine* engine = Page().GetCalibEngine();
  ASSERT_TRUE(RunUntil([&] { return engine->IsRunning(); }));
  linkUp_ = true;
  ui.AdvanceClock(2000);
  ui.RunUntilIdle();
  EXPECT_EQ(Page().GetConnectionState(), 2);
  EXPECT_EQ(Page().GetCalibEngine(), engine) << "the running engine is kept";
  ASSERT_NE(Page().GetLink(), nullptr);
  EXPECT_TRUE(Page().GetLink()->IsRunning());
  pty_->Send("g;");
  std::string reply;
  EXPECT_TRUE(pty_->ReceiveUntil(';', reply, 10000));
  EXPECT_TRUE(reply == "0;" || reply.rfind("1", 0) == 0) << reply;
  Press(10);
  ASSERT_TRUE(RunUntil([&] { return !Page().IsMeasuring(); }));
  EXPECT_EQ(Page().GetConnectionState(), 0);
}

// The neutral input never reaches the settings file: leaving the page restores the file's
// sensors before the settings are saved.
TEST_F(CalibPage, LeavingThePageKeepsTheSensorSectionsOfTheSettingsFile) {
  AcSensor sensor;
  sensor.icp = 1;
  sensor.sensitivity = 98.5f;
  for (int c = 0; c < GetInstrument().GetAcChannelCount(); ++c) {
    GetInstrument().SetAcSensor(c, &sensor);
    GetInstrument().SetAcSensorConfig(c, &sensor);
  }
  SaveAcSensors(GetSettingsStore());
  const std::string before = ReadFile(settingsFile_);
  ASSERT_NE(pm::Utf16LEBytesToWide(before.substr(2)).find(L"98.5"), std::wstring::npos);
  Enter();
  EXPECT_EQ(GetInstrument().GetAcSensor(0)->sensitivity, 1.0f);
  EXPECT_EQ(GetInstrument().GetAcSensor(0)->icp, 0);
  // Leaving: the sensors of the file come back before the program saves its settings.
  Page().Close(true);
  SaveAcSensors(GetSettingsStore());
  EXPECT_EQ(ReadFile(settingsFile_), before);
  EXPECT_EQ(GetInstrument().GetAcSensorConfig(0)->sensitivity, 98.5f);
}

// The page measures the hardware; leaving it gives the other pages back the source the user
// chose (the demonstration here), not "Live".
TEST_F(CalibPage, LeavingThePageGivesBackTheChosenSignalSource) {
  for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
  SaveSignalSources(GetSettingsStore());
  const std::string chosen = Utf8(GetInstrument().GetSourceName());
  ASSERT_NE(chosen, Utf8(g_TextsSignalSource.Live));
  Enter();
  EXPECT_EQ(Utf8(GetInstrument().GetSourceName()), Utf8(g_TextsSignalSource.Live)) << "measures the hardware";
  Page().Close(false);
  EXPECT_EQ(Utf8(GetInstrument().GetSourceName()), chosen);
  for (const BoardConfig& board : GetInstrument().boards) EXPECT_EQ(board.sourceKind, kSourceDemo);
}

TEST_F(CalibPage, DamagedCalibCfgFilesGiveTheDefaults) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"binary", std::string("\x00\xFF\x13\x37[kt9]\x00view=9", 14)},
      {"utf-16", std::string("\xFF\xFE[\0k\0t\0\x39\0]\0\r\0\n\0v\0i\0e\0w\0=\0\x31\0", 28)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(CalibCfg(), c.bytes);
    Enter();
    EXPECT_EQ(Page().GetPort().descriptor, CStringA("USB Serial Converter"));
    EXPECT_EQ(Page().GetConfig().device.proc.measCnt, KpConfig().device.proc.measCnt);
    Page().Close(true);
    Page().DestroyWindow();
    page_.reset();
  }
  // A read-only file is read; the save that cannot replace it keeps it.
  WriteConfig("view=1\r\n");
  fs::permissions(CalibCfg(), fs::perms::owner_read);
  Enter({VK_LEFT});
  EXPECT_EQ(Page().GetConfig().output.view, 1);
  fs::permissions(CalibCfg(), fs::perms::owner_all);
}

// The page goes while timer 1 is due, and while the link thread and the engine run: both are
// stopped before they are deleted.
TEST_F(CalibPage, DestroyedWhileConnectingOrMeasuring) {
  Enter();
  Press(0);
  Page().Close(true);
  Page().DestroyWindow();
  page_.reset();
  ui.AdvanceClock(4000);
  ui.RunUntilIdle();

  WriteConfig("", "proc.measCnt=1000\r\n");
  Enter();
  Press(0);
  ui.AdvanceClock(2000);
  ui.RunUntilIdle();
  ASSERT_NE(Page().GetLink(), nullptr);
  pty_->Send("X;");
  ASSERT_TRUE(RunUntil([&] { return Page().GetCalibEngine()->IsRunning(); }));
  Page().Close(true);
  Page().DestroyWindow();
  page_.reset();
  ui.AdvanceClock(1000);
  ui.RunUntilIdle();
  EXPECT_FALSE(Soft().IsStreaming(0));
}

}  // namespace
