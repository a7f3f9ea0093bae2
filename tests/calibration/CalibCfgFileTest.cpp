// "calib.cfg": its exact lines, the encodings it is written in, the sections it is read
// by, damaged and missing files, and a kill at each file call of a save.

#include "calibration/CalibCfgFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

// These are the exact bytes of a file saved from default-constructed objects, with CRLF line ends.
// Section names do not match member names: [connection] holds the KpPort, [device] the device
// settings, [output] the values of config.meas, and [kt9] those of config.output. A new key or a
// changed default has to be entered here as well.
const char kDefaultFile[] =
    "[connection]\r\ndescriptor=USB Serial Converter\r\nbaud=115200\r\n"
    "[device]\r\nsensor.file=\r\nsensor.sensitivity=1\r\nsensor.unit=mV\r\n"
    "board.fsc=32768\r\nboard.channel=0\r\nboard.icp=0\r\nboard.turnOffHipass=0\r\n"
    "filters.useDcCanceler=0\r\nfilters.useFir=0\r\nfilters.hp=0\r\nfilters.lp=0\r\nfilters.useEnvelope=0\r\n"
    "proc.settlingLen=65536\r\nproc.measLen=32768\r\nproc.measCnt=5\r\nproc.useSettlingHann=0\r\nproc.viewPeriods=4\r\n"
    "[output]\r\nvalue=0\r\nunit=mV\r\ntolerance=10\r\nmaxDvt=0.1\r\n"
    "[kt9]\r\nview=0\r\nexportCsv=0\r\ncsvPath=\r\n";

class CalibCfgFileTest : public ::testing::Test {
 protected:
  // The functions under test take a wide path, the raw byte helpers a narrow one; both name the
  // same file. The directory belongs to the fixture, and a new fixture is made for each test.
  std::wstring Path() const { return dir_.WFile(L"calib.cfg"); }
  std::string File() const { return dir_.File("calib.cfg"); }
  TempDir dir_;
};

TEST_F(CalibCfgFileTest, TheDefaultsWriteTheir30LinesInCodePage1252) {
  ASSERT_TRUE(WriteCalibCfg(Path(), KpConfig(), KpPort()));
  const std::string bytes = ReadFileBytes(File());
  EXPECT_EQ(bytes, kDefaultFile);
  // The sections have 3, 18, 5 and 4 lines including their headings.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 30);
}

TEST_F(CalibCfgFileTest, EveryFieldComesBackAndAnUnencodableNameMakesUtf8) {
  // The values below differ from the defaults, so a field that is not written or not read back
  // shows up as a default in the second config.
  KpConfig config;
  config.device.sensor = {L"sens.txt", 10.2, L"g"};
  config.device.input = {65536, 5, true, true};
  config.device.filters = {true, true, 2.5, 5000.0, true};
  config.device.proc = {1024, 2048, 3, 2, 8};
  // The characters U+011B and U+0159 do not exist in code page 1252, so this one name forces the
  // whole file into another encoding. The third accented letter would have fitted.
  config.output = {1, true, L"M\u011b\u0159en\u00ed.csv"};
  config.meas = {9.81, L"m/s2", 5.0, 0.25};
  const KpPort port{"Other Converter", 9600};
  ASSERT_TRUE(WriteCalibCfg(Path(), config, port));
  const std::string bytes = ReadFileBytes(File());
  // The byte order mark tells a reader that the text is UTF-8.
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  // The literal is split after \x99 because the following "e" is a hexadecimal digit and would
  // otherwise be read as part of the escape.
  EXPECT_NE(bytes.find("csvPath=M\xC4\x9B\xC5\x99" "en\xC3\xAD.csv\r\n"), std::string::npos);

  KpConfig back;
  KpPort backPort;
  ASSERT_TRUE(ReadCalibCfg(Path(), back, backPort));
  EXPECT_EQ(backPort.descriptor, CStringA("Other Converter"));
  EXPECT_EQ(backPort.baud, 9600u);
  EXPECT_EQ(back.device.sensor.file, CString(L"sens.txt"));
  EXPECT_DOUBLE_EQ(back.device.sensor.sensitivity, 10.2);
  EXPECT_EQ(back.device.sensor.unit, CString(L"g"));
  EXPECT_EQ(back.device.input.fsc, 65536);
  EXPECT_EQ(back.device.input.channel, 5);
  EXPECT_TRUE(back.device.input.icp && back.device.input.turnOffHipass);
  EXPECT_TRUE(back.device.filters.useDcCanceler && back.device.filters.useFir && back.device.filters.useEnvelope);
  EXPECT_DOUBLE_EQ(back.device.filters.hp, 2.5);
  EXPECT_DOUBLE_EQ(back.device.filters.lp, 5000.0);
  EXPECT_EQ(back.device.proc.settlingLen, 1024);
  EXPECT_EQ(back.device.proc.measLen, 2048u);
  EXPECT_EQ(back.device.proc.measCnt, 3u);
  // This setting is a number and not a flag: the 2 has to survive and must not shrink to 1.
  EXPECT_EQ(back.device.proc.useSettlingHann, 2);
  EXPECT_EQ(back.device.proc.viewPeriods, 8u);
  EXPECT_EQ(back.output.view, 1);
  EXPECT_TRUE(back.output.exportCsv);
  EXPECT_EQ(back.output.csvPath, CString(L"M\u011b\u0159en\u00ed.csv"));
  EXPECT_DOUBLE_EQ(back.meas.value, 9.81);
  EXPECT_EQ(back.meas.unit, CString(L"m/s2"));
  EXPECT_DOUBLE_EQ(back.meas.tolerance, 5.0);
  EXPECT_DOUBLE_EQ(back.meas.maxDvt, 0.25);
}

TEST_F(CalibCfgFileTest, SectionsAreReadWithoutPrefixAndMissingOnesLeaveThePresets) {
  WriteFileBytes(File(),
                 "[device]\r\nmeas.board.fsc=65536\r\nboard.channel=3\r\n"
                 "[output]\r\nvalue=2\r\n[kt9]\r\ncsvPath=r.csv\r\n");
  KpConfig config;
  // 3.0 is neither the default 10 nor in the file, so finding it after the read shows that a
  // missing key leaves what the caller had set. The file also has no [connection], so the port
  // keeps its defaults.
  config.meas.tolerance = 3.0;
  KpPort port;
  ASSERT_TRUE(ReadCalibCfg(Path(), config, port));
  EXPECT_EQ(port.descriptor, CStringA("USB Serial Converter"));
  EXPECT_EQ(port.baud, 115200u);
  EXPECT_EQ(config.device.input.fsc, 32768) << "'meas.board.fsc' is not a key of the section";
  EXPECT_EQ(config.device.input.channel, 3);
  EXPECT_DOUBLE_EQ(config.meas.value, 2.0);
  EXPECT_DOUBLE_EQ(config.meas.tolerance, 3.0);
  EXPECT_EQ(config.output.csvPath, CString(L"r.csv"));
}

TEST_F(CalibCfgFileTest, BadFilesGiveAClearResultAndLoseNothing) {
  struct Case {
    const char* name;
    std::string bytes;
    bool read;
  };
  // Content that cannot be understood still counts as read: the result is true and the settings
  // stay at their defaults. The binary case is given with its length because a zero byte would end
  // an ordinary C string.
  const Case cases[] = {
      {"binary", std::string("\x00\x01\xFE\x80[device\x00]\n\xFF", 13), true},
      {"utf-16", "\xFF\xFE" + pm::WideToUtf16LEBytes(L"[device]\r\nboard.channel=2\r\n"), true},
      {"one long line", std::string(1 << 20, 'x'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(File(), c.bytes);
    KpConfig config;
    KpPort port;
    EXPECT_EQ(ReadCalibCfg(Path(), config, port), c.read);
    // The UTF-16 file is the one case with a usable key, so its channel must arrive as 2. The
    // others leave the default 0.
    EXPECT_EQ(config.device.input.channel, std::string(c.name) == "utf-16" ? 2 : 0);
    EXPECT_EQ(config.device.input.fsc, 32768);
  }

  // Missing: false, presets kept. Empty: set aside as damaged, the backup read instead.
  std::filesystem::remove(File());
  KpConfig config;
  // 9 differs from the default 0, so a read that resets the config before failing would be
  // noticed.
  config.device.input.channel = 9;
  KpPort port;
  EXPECT_FALSE(ReadCalibCfg(Path(), config, port));
  EXPECT_EQ(config.device.input.channel, 9);
  WriteFileBytes(File(), "");
  // No save has been made in this directory yet, so there is no backup to fall back on and the
  // result is false.
  EXPECT_FALSE(ReadCalibCfg(Path(), config, port));
  EXPECT_TRUE(std::filesystem::exists(File() + ".damaged"));
  KpConfig saved;
  saved.device.input.channel = 6;
  // Two saves are needed: the first puts channel 6 into the file, the second replaces it with the
  // defaults and keeps the previous content as backup. Once the file is emptied, the read has to
  // return the 6.
  ASSERT_TRUE(WriteCalibCfg(Path(), saved, port));
  ASSERT_TRUE(WriteCalibCfg(Path(), KpConfig(), port));
  WriteFileBytes(File(), "");
  ASSERT_TRUE(ReadCalibCfg(Path(), config, port));
  EXPECT_EQ(config.device.input.channel, 6) << "the backup of the last save";

  // A read-only file is not replaced: false, the old content stays.
  ASSERT_TRUE(WriteCalibCfg(Path(), saved, port));
  const std::string before = ReadFileBytes(File());
  // On POSIX systems renaming over a file depends on the rights of the directory, not on those of
  // the file. A save that replaces by renaming would therefore succeed here unless it looks at the
  // file's own mode.
  ASSERT_EQ(::chmod(File().c_str(), 0444), 0);
  EXPECT_FALSE(WriteCalibCfg(Path(), KpConfig(), port));
  EXPECT_EQ(ReadFileBytes(File()), before);
}

TEST(CalibCfgFileCrash, AKillAtEachFileCallLeavesTheOldOrTheNewFile) {
  TempDir dir(TempDir::Place::Memory);
  KpConfig oldConfig;
  oldConfig.device.input.channel = 1;
  KpConfig newConfig;
  newConfig.device.input.channel = 2;
  // The two configs differ in two places, the channel in [device] and the path on the last line,
  // so a file mixed from old and new content can be recognised.
  newConfig.output.csvPath = L"a-longer-name-than-before.csv";
  // The first function prepares the old file, the second is the save to be interrupted, and the
  // third inspects what is left after a run.
  const unsigned kills = pm::test::KillAtEachCall(
      dir.path(),
      [&](const std::string& root) {
        std::filesystem::create_directories(root);
        ASSERT_TRUE(WriteCalibCfg(pm::Utf8ToWide(root + "/calib.cfg"), oldConfig, KpPort()));
      },
      [&](const std::string& root) { return WriteCalibCfg(pm::Utf8ToWide(root + "/calib.cfg"), newConfig, KpPort()); },
      [&](const pm::test::KillRun& run) {
        KpConfig config;
        // 99 belongs to neither config, so a read that succeeds without delivering a channel is
        // caught below.
        config.device.input.channel = 99;
        KpPort port;
        ASSERT_TRUE(ReadCalibCfg(pm::Utf8ToWide(run.root + "/calib.cfg"), config, port)) << run.killedAt;
        EXPECT_TRUE(config.device.input.channel == 1 || config.device.input.channel == 2) << run.killedAt;
        // Both sides are conditions: the new path must appear together with the new channel, or
        // neither of them.
        EXPECT_EQ(config.output.csvPath == newConfig.output.csvPath, config.device.input.channel == 2) << run.killedAt;
        // killedAt 0 stands for the run in which the save was not interrupted, so here the old
        // content is no longer acceptable.
        if (run.killedAt == 0) {
          EXPECT_EQ(config.device.input.channel, 2);
        }
      });
  // A lower bound on the kills keeps the test from passing when hardly any file call was
  // interrupted.
  EXPECT_GE(kills, 4u);
}

}  // namespace
