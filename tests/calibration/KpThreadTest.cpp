// The calibration link over a pseudo-terminal: the test plays the PC's program on the
// master side and speaks the packets to a KpThread over a serial device on the slave
// side, with an engine on a generator board (input 1: a 50 Hz sine of amplitude 700).

#include "calibration/KpThread.h"

#include <gtest/gtest.h>

#include <optional>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "analysis/filters/FilterCoefs.h"
#include "boards/BoardProcessValues.h"
#include "boards/BoardTestHelpers.h"
#include "boards/CommDevFtdi.h"
#include "boards/CommDevSerial.h"
#include "boards/Instrument.h"
#include "boards/SoftwareBoardFixture.h"
#include "calibration/KpEngine.h"
#include "core/MainLogCapture.h"
#include "core/fs/Paths.h"
#include "core/text/TextConversion.h"
#include "platform/base/Clock.h"
#include "platform/base/TextCodec.h"
#include "platform/serial/PseudoTerminal.h"

namespace {

// Plays a remote program that sends requests ending in ';' into a pseudo-terminal and compares the
// replies. A KpThread reads them from the slave side through a serial device, keeps a
// configuration of its own, and passes settings, starts and polls to a KpEngine that measures a
// generated sine. SetUp prepares the generator file, the instrument and the open device; a test
// then calls StartLink before it asks anything. The last fixture needs no terminal: it runs
// KpOpenPort against the software board and checks the error that each failing step leaves in the
// link.
constexpr double kA = 700.0;

// The members are declared in the order of their dependence: the link holds pointers to the device
// and the engine, and the device is open on the terminal. They are destroyed in reverse, so the
// link goes first even without TearDown.
class KpThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFilterCoefFolder(pm::Utf8ToWide(PM_COEF_DIR));
    const std::wstring folder = pm::test::WorkLayout().GetGeneratorPath();
    std::filesystem::create_directories(folder);
    // The amplitude must equal kA and the frequency the 50 Hz expected of the results.
    pm::test::WriteFileBytes(pm::WideToUtf8(JoinPath(folder, L"link.json")),
                             R"({"AC1": {"type": "sine", "ampl": 700, "freq": 50}})");
    // The instrument is shared by the whole process, so a copy is kept before InitCnt changes it
    // and is put back in TearDown.
    saved_ = GetInstrument();
    GetInstrument().InitCnt(1, 1);
    GetInstrument().boards[0].SetGeneratorSource(CString(L"link.json"));
    for (int c = 0; c < 4; ++c) GetInstrument().boards[0].setup.ac[c].sensitivity = 1.0f;
    GetInstrument().serialNumber.clear();
    MinInitSeconds = 0;
    // A fatal failure in SetUp keeps the test body from running, but TearDown still runs.
    ASSERT_TRUE(device_.Open(pty_->SlavePath()));
  }
  // The link ends first because its thread may still call the engine; the engine is stopped before
  // it is destroyed.
  void TearDown() override {
    link_.reset();
    engine_.Stop();
    engine_.StopMeasLoop();
    engineHolder_.reset();
    GetInstrument() = saved_;
  }
  void StartLink() {
    link_ = std::make_unique<KpThread>(&device_, &engine_);
    ASSERT_TRUE(link_->Start());
  }
  // Sends the bytes and reads that many replies.
  std::vector<std::string> Ask(const std::string& bytes, int replies = 1) {
    // All requests go out in one write. Each reply keeps its ';' and has up to ten seconds to
    // come; after a time-out the list is shorter, so a comparison with the expected replies fails
    // instead of hanging.
    pty_->Send(bytes);
    std::vector<std::string> got;
    for (int i = 0; i < replies; ++i) {
      std::string reply;
      if (!pty_->ReceiveUntil(';', reply, 10000)) break;
      got.push_back(reply);
    }
    return got;
  }
  std::string AskOne(const std::string& bytes) {
    const auto got = Ask(bytes);
    return got.empty() ? std::string("(no reply)") : got[0];
  }
  // Nothing more comes within a while.
  std::string Silence() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return pty_->ReceiveAvailable();
  }
  bool WaitLinkEnd() {
    // At least ten seconds of real time in all (2000 pauses of 5 ms).
    for (int i = 0; i < 2000 && link_->IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !link_->IsRunning();
  }
  int CountLogged(const std::string& text) const {
    int n = 0;
    // Counts lines, not occurrences: each comparison adds 0 or 1.
    for (const std::string& line : log_.Lines()) n += line.find(text) != std::string::npos;
    return n;
  }

  pm::test::MainLogCapture log_;
  Instrument saved_;
  // Held by pointer so that a test can close the master side while the link runs.
  std::unique_ptr<pm::PseudoTerminal> pty_ = std::make_unique<pm::PseudoTerminal>();
  CommDevSerial device_;
  // The engine goes before the instrument is restored: its board status lives in the instrument.
  std::optional<KpEngine> engineHolder_{std::in_place};
  // Valid only until engineHolder_ is reset in TearDown.
  KpEngine& engine_ = *engineHolder_;
  std::unique_ptr<KpThread> link_;
};

TEST_F(KpThreadTest, VersionIdentificationAndUnknownCommands) {
  StartLink();
  struct Case {
    const char* request;
    const char* reply;
  };
  // A reply starts with 1 for done, 0 for refused and ? for an unknown command, and data follows a
  // colon. Letters are case-sensitive, so 'V' is unknown while 'v' is answered, and an empty
  // packet is unknown too.
  const Case cases[] = {
      {"v;", "1:3;"}, {"v:x;", "1:3;"}, {"n;", "1;"}, {"Q;", "?;"}, {";", "?;"}, {"V;", "?;"}, {"g;", "0;"},
      {"s:kt9.csvPath=\n[connection];", "0;"},
  };
  for (const Case& c : cases) EXPECT_EQ(AskOne(c.request), c.reply) << c.request;
  // The packet trace is in the normal log.
  EXPECT_GE(CountLogged("KpThread: packet received"), 7);
  EXPECT_EQ(CountLogged("KpThread: packet dequed v:x;"), 1);
  // One for "v;" and one for "v:x;", which is answered alike.
  EXPECT_EQ(CountLogged("KpThread: packet sent 1:3;"), 2);
  // The old link must be gone before a second one reads from the same device.
  link_.reset();
  GetInstrument().serialNumber = "KT9-123";
  StartLink();
  EXPECT_EQ(AskOne("n;"), "1:KT9-123;");
  EXPECT_EQ(Silence(), "");
  EXPECT_TRUE(link_->IsRunning());

  // The assignment destroys the previous link before the new one is started below. Without an
  // engine the four engine commands answer "0;", and a refused 'x' does not end the link, as the
  // version reply after it shows.
  link_ = std::make_unique<KpThread>(&device_, nullptr);  // no engine
  ASSERT_TRUE(link_->Start());
  EXPECT_EQ(Ask("s:meas.board.fsc=1;g;X;x;v;", 5), (std::vector<std::string>{"0;", "0;", "0;", "0;", "1:3;"}));
}

// The owner's stop ends the link while it waits in a read for a silent peer, although the
// read's time-out runs on a clock that stands still (a test's, or a clock set back): a
// close never waits for the clock. The link it ends answers nothing more.
TEST_F(KpThreadTest, AStopEndsTheLinkWaitingForASilentPeerWhateverTheClock) {
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  StartLink();
  EXPECT_EQ(AskOne("v;"), "1:3;");
  // The stop runs on another thread because it may block; this one has to stay free to watch it
  // and to move the clock.
  auto stopped = std::async(std::launch::async, [this] {
    link_->RequestStop();
    link_->Stop();
  });
  // Real time as a guard only: a stop the read did not see is let go by the clock.
  const bool ended = stopped.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // If the stop did hang, stepping the clock past the read's time-out releases it. Otherwise the
  // future's destructor would wait for it and the test would hang instead of failing.
  for (int i = 0; i < 10000 && stopped.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready; ++i)
    clock.AdvanceMs(CommDevSerial::kTimeoutMs);
  EXPECT_TRUE(ended) << "the stop waited for the read's time-out";
  EXPECT_FALSE(link_->IsRunning());
  // Despite its name, IsErrorOpen is true while no error is recorded.
  EXPECT_TRUE(link_->IsErrorOpen()) << "a stop is no failure of the link";
  pty_->Send("v;");
  EXPECT_EQ(Silence(), "");
}

TEST_F(KpThreadTest, APeerSetsStartsAndPollsAMeasurement) {
  StartLink();
  EXPECT_EQ(AskOne("s:meas.proc.measCnt=3,meas.proc.measLen=32768,meas.proc.settlingLen=262144,output.value=9.81;"),
            "1;");
  EXPECT_EQ(AskOne("X;"), "1;");
  EXPECT_EQ(AskOne("g;"), "1:0 0 ;") << "the results were emptied and stamped by the new configuration";
  std::string reply;
  for (int i = 0; i < 4000; ++i) {
    // "1;" alone means nothing newer than the last poll. Otherwise the first number is how many
    // results are ready, and it may rise from 0 to the 3 that were set.
    reply = AskOne("g;");
    if (reply.rfind("1:3 ", 0) == 0) break;
    ASSERT_TRUE(reply == "1;" || reply.rfind("1:0 ", 0) == 0 || reply.rfind("1:1 ", 0) == 0 ||
                reply.rfind("1:2 ", 0) == 0)
        << reply;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The payload is a count and that many amplitudes, then a count and that many frequencies.
  std::istringstream in(KpThread::ParsePacket(reply));
  std::size_t count = 0;
  std::vector<double> amplitudes, frequencies;
  in >> count;
  ASSERT_EQ(count, 3u) << reply;
  amplitudes.resize(count);
  for (double& a : amplitudes) in >> a;
  in >> count;
  ASSERT_EQ(count, 3u) << reply;
  frequencies.resize(count);
  for (double& f : frequencies) in >> f;
  EXPECT_EQ(AskOne("X;"), "1;");
  EXPECT_EQ(CountLogged("MeasLoop BEGIN"), 1) << "a start while running does not restart the loop";
  EXPECT_EQ(AskOne("x;"), "1;");
  ASSERT_TRUE(WaitLinkEnd());
  // The 'x' also ends the engine, which may take longer than the link.
  for (int i = 0; i < 2000 && engine_.IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(engine_.IsRunning());
  // Frequencies are reported multiplied by this factor, so the expected 50 Hz is scaled by it as
  // well.
  const double scale = engine_.GetBlockView().integrationFactor1;
  for (int i = 0; i < 3; ++i) {
    // The amplitude is reported as an RMS value: 700 / sqrt(2) is about 494.97, and 0.5 % of it
    // allows about 2.47 either way.
    EXPECT_NEAR(amplitudes[i], kA / std::sqrt(2.0), 0.005 * kA / std::sqrt(2.0)) << i;
    EXPECT_NEAR(frequencies[i], 50.0 * scale, 0.01) << i;
  }
  EXPECT_EQ(CountLogged("KpThread: end"), 1);
  EXPECT_EQ(Ask("v;").size(), 0u) << "nothing is answered after 'x'";
}

TEST_F(KpThreadTest, PacketsTogetherAreAnsweredInOrderAndSplitOnesOnce) {
  StartLink();
  // The first 'g' fetches the empty results stamped by the new set; the second finds nothing newer
  // and gets the bare "1;".
  EXPECT_EQ(Ask("s:meas.proc.measCnt=0;X;g;g;", 4), (std::vector<std::string>{"1;", "1;", "1:0 0 ;", "1;"}));
  pty_->Send("s:meas.board.");
  EXPECT_EQ(Silence(), "") << "no ';' yet";
  EXPECT_EQ(AskOne("fsc=65536;"), "1;");
  EXPECT_EQ(Silence(), "");
  KpConfig seen;
  KpResults results;
  bool mismatch = false, newer = false;
  engine_.GetResults(seen, results, mismatch, newer);
  EXPECT_EQ(seen.device.input.fsc, 65536);
  // Set by the first packet and not named in the second: the link's configuration builds up from
  // set to set.
  EXPECT_EQ(seen.device.proc.measCnt, 0u);
}

TEST_F(KpThreadTest, AnEndlessPacketIsDroppedAndAnsweredOnceAsUnknown) {
  StartLink();
  // Kept whole, these bytes would be a version request.
  pty_->Send(std::string(5000, 'v'));
  // The first ';' closes the dropped packet, which gets one "?;"; the version request behind it is
  // answered normally.
  EXPECT_EQ(Ask(";v;", 2), (std::vector<std::string>{"?;", "1:3;"}));
  EXPECT_EQ(CountLogged("KpThread: packet longer than 4096 bytes dropped"), 1);
  EXPECT_EQ(Silence(), "");
  EXPECT_TRUE(link_->IsRunning());
}

TEST_F(KpThreadTest, AConfigurationTheLinkDidNotSetEndsTheLink) {
  StartLink();
  // Stamp 77 comes from outside the link, so the poll finds a configuration that is not the link's
  // own. Unlike the "0;" of a poll before any set, this one also ends the link.
  KpConfig screen(77);
  engine_.SetConfig(screen);
  EXPECT_EQ(AskOne("g;"), "0;");
  ASSERT_TRUE(WaitLinkEnd());
  EXPECT_EQ(link_->GetLastErrorText(), CString(L"Unexpected cfg"));
}

TEST_F(KpThreadTest, ClosingThePeerWhileIdleEndsTheLinkWithTheReadError) {
  StartLink();
  EXPECT_EQ(AskOne("v;"), "1:3;");
  pty_.reset();
  ASSERT_TRUE(WaitLinkEnd());
  const CString error = link_->GetLastErrorText();
  // "Error read" and its line break make 11 characters; the device's own status text follows.
  EXPECT_EQ(error.Left(11), CString(L"Error read\n"));
  EXPECT_EQ(error.Mid(11), MultiByteToText(device_.GetStatusText().c_str(), 1252));
  // Makes sure there is a status text, since two empty strings would also pass the comparison
  // above.
  EXPECT_GT(error.GetLength(), 11);
}

// Opening a port is tested on an FTDI device over the software board, whose faults can be chosen
// step by step.
class KpOpenPortTest : public pm::test::SoftwareBoardFixture {};

TEST_F(KpOpenPortTest, EachStepThatFailsIsRecordedAndEndsTheOpening) {
  using Fault = pm::SoftwareBoard::Fault;
  struct Case {
    Fault fault;
    const wchar_t* error;
  };
  const Case cases[] = {
      {Fault::kNone, L""},
      {Fault::kAbsent, L"Error open"},
      {Fault::kRefusedTimeouts, L"Error set timeouts"},
      {Fault::kRefusedDataCharacteristics, L"Error set data characteristics"},
      {Fault::kRefusedBaudRate, L"Error set baud rate"},
  };
  Soft().AddBoard(0);
  KpEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(pm::WideToUtf8(c.error));
    // Removes the previous case's fault, so that only the step under test fails.
    Soft().ClearFault(0);
    if (c.fault != Fault::kNone) Soft().SetFault(0, c.fault, 1);
    CommDevFtdi device;
    // The link is never started; it only receives the error that KpOpenPort records. Device and
    // link are new for each case, so no earlier error text remains.
    KpThread link(&device, &engine);
    KpPort port;
    port.descriptor = "KT9";
    KpOpenPort(device, link, port, 500, 500);
    // For the case without a fault this is the check that counts, as comparing an empty prefix
    // below always succeeds.
    EXPECT_EQ(link.IsErrorOpen(), c.fault == Fault::kNone);
    const CString error = link.GetLastErrorText();
    EXPECT_EQ(error.Left(CString(c.error).GetLength()), CString(c.error));
    if (c.fault != Fault::kNone) {
      EXPECT_EQ(error.Mid(CString(c.error).GetLength()),
                CString(L"\n") + MultiByteToText(device.GetStatusText().c_str(), 1252));
    }
    // Closing follows a failed opening too.
    KpClosePort(device, link);
  }
}

}  // namespace
