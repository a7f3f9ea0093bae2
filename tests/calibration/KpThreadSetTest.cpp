// A received set-configuration payload applied to the link's configuration: stamped
// always, fields changed only where the payload names them, file names only bare.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boards/BoardTestHelpers.h"
#include "calibration/KpEngine.h"
#include "calibration/KpThread.h"
#include "core/MainLogCapture.h"
#include "core/fs/Paths.h"
#include "platform/base/Clock.h"

namespace {

// Feeds payloads of comma-separated key=value pairs to KpThread::HandleSet and checks which fields
// of a KpConfig change, how the text of a value becomes a number, and when the whole payload is
// turned down. HandleSet is called directly, with no link thread or serial device; one test passes
// the result on to a KpEngine. The manual clock stands at tick 1000 for the life of the fixture,
// so stamps can be compared exactly. The work layout is set up in the constructor, before a test
// builds a path in the data folder, and the captured log shows the refusals.
class KpThreadSetTest : public ::testing::Test {
 protected:
  KpThreadSetTest() : scope_(clock_) { pm::test::WorkLayout(); }
  std::wstring InData(const wchar_t* name) const { return JoinPath(AppPaths::Get().DataDir, name); }

  pm::ManualClock clock_{pm::ManualClock::kDefaultStart, 1000};
  pm::ClockScope scope_;
  bool Logged(const std::string& text) const {
    for (const std::string& line : log_.Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  pm::test::MainLogCapture log_;
};

TEST_F(KpThreadSetTest, PayloadsChangeTheirFieldsAndAlwaysTheStamp) {
  struct Case {
    const char* payload;
    void (*check)(const KpConfig& config);
  };
  // A key's prefix is not the path of its field: "output.value" lands in meas.value, "kt9.view" in
  // output.view and "meas.board.channel" in device.input.channel. Channel 260 comes out as 4, its
  // low eight bits (260 - 256). For icp, text that is no number counts as false and a number other
  // than 0 as true.
  const Case cases[] = {
      {"meas.board.channel=3,output.value=9.81",
       [](const KpConfig& c) {
         EXPECT_EQ(c.device.input.channel, 3);
         EXPECT_DOUBLE_EQ(c.meas.value, 9.81);
         EXPECT_DOUBLE_EQ(c.meas.tolerance, 7.0) << "kept";
         EXPECT_EQ(c.device.input.fsc, 32768) << "kept";
       }},
      {"", [](const KpConfig& c) { EXPECT_EQ(c.device.input.channel, 1) << "nothing but the stamp"; }},
      {"meas.board.channel=260", [](const KpConfig& c) { EXPECT_EQ(c.device.input.channel, 4); }},
      {"meas.board.icp=yes", [](const KpConfig& c) { EXPECT_FALSE(c.device.input.icp); }},
      {"meas.board.icp=1", [](const KpConfig& c) { EXPECT_TRUE(c.device.input.icp); }},
      {"meas.board.icp=2", [](const KpConfig& c) { EXPECT_TRUE(c.device.input.icp); }},
      {"meas.proc.measLen=-5,meas.proc.settlingLen=99999999999,meas.board.fsc=-1,unknown=3",
       [](const KpConfig& c) {
         // -5 is no unsigned length, and 99999999999 is beyond 32 bits (at most 4294967295); both
         // are stored as 0, not wrapped. fsc is signed, so its -1 stays.
         EXPECT_EQ(c.device.proc.measLen, 0u);
         EXPECT_EQ(c.device.proc.settlingLen, 0);
         EXPECT_EQ(c.device.input.fsc, -1);
       }},
      {"meas.sensor.unit=\xC2\xB5m,kt9.view=1,meas.filters.hp=2.5,meas.proc.useSettlingHann=2",
       [](const KpConfig& c) {
         EXPECT_EQ(c.device.sensor.unit, CString(L"\u00b5m")) << "the payload is UTF-8";
         EXPECT_EQ(c.output.view, 1);
         EXPECT_DOUBLE_EQ(c.device.filters.hp, 2.5);
         EXPECT_EQ(c.device.proc.useSettlingHann, 2);
       }},
      {"meas.sensor.unit=\xFF\xFE,output.unit=g",
       [](const KpConfig& c) {
         // The bytes FF FE cannot occur in UTF-8. They must not stop the pairs after them, so
         // output.unit still arrives.
         EXPECT_EQ(c.meas.unit, CString(L"g"));
         EXPECT_NE(c.device.sensor.unit, CString(L"mV"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    // The starting values differ from what the checks look for: stamp 500 against the clock's
    // 1000, and a channel and tolerance that show whether an unnamed field was kept.
    KpConfig config(500);
    config.device.input.channel = 1;
    config.meas.tolerance = 7.0;
    KpThread::HandleSet(c.payload, config);
    EXPECT_EQ(config.stamp, 1000u);
    c.check(config);
  }
}

TEST_F(KpThreadSetTest, FileNamesFromThePeerMustBeBareAndLandInTheDataFolder) {
  KpConfig config;
  // The comma ends the value even inside a file name, so the name tested is "D:\a", and "b.csv" is
  // a piece of its own without a '='.
  KpThread::HandleSet("kt9.csvPath=D:\\a,b.csv,output.value=2", config);
  EXPECT_EQ(config.output.csvPath, CString()) << "refused";
  EXPECT_DOUBLE_EQ(config.meas.value, 2.0) << "the rest applies";
  EXPECT_TRUE(Logged("KpThread: key kt9.csvPath refused"));

  // One character over the longest name accepted; the 128 characters further down are the limit
  // itself.
  const std::string tooLong = std::string(129, 'a');
  for (const std::string& bad : std::vector<std::string>{"../x.csv", "/etc/passwd", "a/b.csv", "C:x", "..", tooLong}) {
    SCOPED_TRACE(bad);
    // A new configuration for each name, so an empty path means this name was refused and not that
    // an earlier one was cleared.
    KpConfig refused;
    KpThread::HandleSet("meas.sensor.file=" + bad + ",kt9.csvPath=" + bad + ",meas.board.channel=2", refused);
    EXPECT_EQ(refused.device.sensor.file, CString());
    EXPECT_EQ(refused.output.csvPath, CString());
    EXPECT_EQ(refused.device.input.channel, 2);
  }
  // An accepted name is stored as a full path, joined to the data folder.
  KpThread::HandleSet("meas.sensor.file=sens.txt,kt9.csvPath=" + std::string(128, 'c'), config);
  EXPECT_EQ(config.device.sensor.file, CString(InData(L"sens.txt")));
  EXPECT_EQ(config.output.csvPath, CString(InData(std::wstring(128, L'c').c_str())));
  KpThread::HandleSet("meas.sensor.file=", config);
  EXPECT_EQ(config.device.sensor.file, CString()) << "an empty name takes the file away";
}

// "calib.cfg" holds a value on one line: a value with a line break or a zero would come
// back cut, with the rest read as lines of their own, so the whole set is refused.
TEST_F(KpThreadSetTest, AValueTheFileCannotHoldRefusesTheSet) {
  // The zero is appended to a std::string, because a plain literal would end there when converted.
  // The channel pair behind a bad value shows that the valid part of a refused set is not applied
  // either.
  const std::vector<std::string> payloads = {"kt9.csvPath=\n", "kt9.csvPath=a\r\n[connection]\r\nbaud=1",
                                             "meas.sensor.unit=m\rx,meas.board.channel=2",
                                             std::string("output.unit=g") + '\0' + "x,meas.board.channel=2"};
  for (const std::string& payload : payloads) {
    SCOPED_TRACE(payload);
    KpConfig config(500);
    config.device.input.channel = 1;
    EXPECT_FALSE(KpThread::HandleSet(payload, config));
    EXPECT_EQ(config.stamp, 500u) << "nothing changed";
    EXPECT_EQ(config.device.input.channel, 1);
    EXPECT_EQ(config.output.csvPath, CString());
    EXPECT_TRUE(Logged("KpThread: set refused"));
  }
  KpConfig config;
  EXPECT_TRUE(KpThread::HandleSet("meas.board.channel=2", config));
  EXPECT_EQ(config.device.input.channel, 2);
}

TEST_F(KpThreadSetTest, TwoCommandsInOneTickBothReachTheEngine) {
  KpEngine engine;
  KpConfig link;
  // The clock does not move between the two sets: the first is stamped 1000, and the second takes
  // 1001, one past the stamp already there. The stamps therefore still tell the two configurations
  // apart.
  KpThread::HandleSet("meas.board.channel=1", link);
  engine.SetConfig(link);
  KpThread::HandleSet("meas.board.channel=2", link);
  engine.SetConfig(link);
  // A default configuration stands for a reader who has not caught up, hence the mismatch expected
  // below.
  KpConfig seen;
  KpResults results;
  bool mismatch = false, newer = false;
  engine.GetResults(seen, results, mismatch, newer);
  EXPECT_TRUE(mismatch);
  EXPECT_EQ(seen.device.input.channel, 2);
  EXPECT_EQ(seen.stamp, 1001u);
  EXPECT_TRUE(newer) << "the shared results were stamped anew";
}

TEST_F(KpThreadSetTest, BigPayloadsStayBounded) {
  std::string payload;
  for (int i = 0; i < 10000; ++i) payload += "k" + std::to_string(i) + "=" + std::to_string(i) + ",";
  // The one known key comes after 10000 unknown ones, so it is reached only if the whole payload
  // is read. Its value is above the signed 32-bit limit of 2147483647 but fits an unsigned field.
  payload += "meas.proc.measCnt=4000000000";
  KpConfig config;
  KpThread::HandleSet(payload, config);
  EXPECT_EQ(config.device.proc.measCnt, 4000000000u) << "stored as read; the engine refuses it";
}

}  // namespace
