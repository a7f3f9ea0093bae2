/*
 * Drives Logger objects and the global MainLog against files in a temporary folder and compares
 * the bytes written. Time comes from a manual clock, so stamps, the hourly throttling and the
 * waiting time before a file is opened again are exact to the millisecond. A logger under test
 * writes to its own numbered files, while its failures show up in MainLog, which the fixture
 * points at a separate file. Most failure tests therefore read both: the logger's file for what
 * got through and MainLog for what was reported.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/TempDir.h"
#include "core/log/Logger.h"
#include "core/text/ErrorTexts.h"
#include "platform/base/Clock.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"

namespace {

namespace fs = std::filesystem;
using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

// 2024-01-15 08:30:00.005 UTC, 09:30:00.005 in Berlin (winter time).
constexpr std::uint64_t kJanuaryMorning = 133497810000050000ull;
// Holds as long as a test leaves the clock alone; after AdvanceMs the later stamps are spelled
// out.
const std::string kStamp = "2024/01/15 09:30:00.005;";
// In milliseconds, the unit of AdvanceMs.
constexpr std::uint64_t kMinute = 60000;

// One complete log line as bytes. Where a message brings its own stamp, kStamp is passed in as
// part of the text and the line shows two.
std::string Line(const std::string& text) { return kStamp + text + "\r\n"; }

CString Wide(const std::string& utf8) { return CString(fs::path(utf8).wstring()); }

// Every test runs in its own folder with a stopped clock, MainLog pointed at
// "<temp>/main/main.log", and leaves MainLog unconfigured again.
class LoggerTest : public ::testing::Test {
 protected:
  // The clock is in place before MainLog is opened, and dir_ already exists because it is declared
  // first. The limit of 100000 lines keeps MainLog from rotating during a test.
  LoggerTest() : clock_(kJanuaryMorning), clockScope_(clock_) {
    MainLog.Open(Wide(MainLogBase()), 100000, 2);
  }
  // MainLog and the platform sink are global, so what a test changed would leak into the next one.
  // This body runs before the members are destroyed, so MainLog has let go of its path by the time
  // dir_ goes.
  ~LoggerTest() override {
    MainLog.Open(CString(), 1, 1);
    MainLog.SetLevel(0);
    MainLog.SetDefaultLevel(0);
    pm::PlatformLogSink::Set({});
  }

  std::string MainLogBase() const { return dir_.File("main/main.log"); }
  // The number goes between name and extension: main.log is written as main_(1).log. Reading the
  // first file is enough because no test fills it.
  std::string MainLogText() const { return ReadFileBytes(dir_.File("main/main_(1).log")); }
  std::string Read(const std::string& name) const { return ReadFileBytes(dir_.File(name)); }
  CString Path(const std::string& name) const { return Wide(dir_.File(name)); }

  // The order matters: clockScope_ refers to clock_, so it must be built after it and destroyed
  // before it.
  pm::test::TempDir dir_;
  pm::ManualClock clock_;
  pm::ClockScope clockScope_;
  pm::FaultScope faults_;
};

// Both ends are included: 1 to 3 writes three lines.
void WriteNumbered(Logger& log, int from, int to) {
  for (int n = from; n <= to; ++n) log.WriteLog(0, L"line %d", n);
}

TEST_F(LoggerTest, RotatesThroughTheNumberedFilesAndEmptiesTheOldest) {
  Logger log;
  log.Open(Path("r.log"), 3, 2);
  WriteNumbered(log, 1, 3);
  EXPECT_EQ(Read("r_(1).log"), Line("line 1") + Line("line 2") + Line("line 3"));
  // A full file alone does not start the next one; that happens with the line that no longer fits.
  EXPECT_FALSE(fs::exists(dir_.File("r_(2).log")));

  WriteNumbered(log, 4, 4);
  EXPECT_EQ(Read("r_(2).log"), Line("line 4"));

  WriteNumbered(log, 5, 7);
  EXPECT_EQ(Read("r_(2).log"), Line("line 4") + Line("line 5") + Line("line 6"));
  EXPECT_EQ(Read("r_(1).log"), Line("line 7"));
  EXPECT_FALSE(fs::exists(dir_.File("r_(3).log")));
}

TEST_F(LoggerTest, ReopenContinuesTheNewestFileAndCountsItsLines) {
  struct Case {
    const char* what;
    int ageSeconds[3];  // how old files 1..3 are
    std::string file1, file2, file3;
  };
  // Files 1..3 hold 2, 1 and 1 lines; the logger allows 3 lines per file. Two lines
  // are written after reopening.
  const std::string one = "a\r\nb\r\n", two = "c\r\n", three = "d\r\n";
  // The lines already in the continued file count towards the limit. With file 2 newest, its one
  // line plus X and Y make three, and it is just full. With file 1 continued, its two lines plus X
  // fill it, so Y moves on to file 2, whose old line is lost.
  const Case cases[] = {
      {"file 2 newest", {30, 10, 20}, one, two + Line("X") + Line("Y"), three},
      {"all equal: the lowest number", {10, 10, 10}, one + Line("X"), Line("Y"), three},
      {"1 and 3 equally newest", {10, 30, 10}, one + Line("X"), Line("Y"), three},
      {"file 3 newest", {30, 20, 10}, one, two, three + Line("X") + Line("Y")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken once per case, so that equal ages give exactly equal file times.
    const auto now = fs::file_time_type::clock::now();
    const std::string contents[] = {one, two, three};
    for (int n = 0; n < 3; ++n) {
      const std::string name = dir_.File("c_(" + std::to_string(n + 1) + ").log");
      WriteFileBytes(name, contents[n]);
      // Has to follow the write, which would set the time anew.
      fs::last_write_time(name, now - std::chrono::seconds(c.ageSeconds[n]));
    }
    Logger log;
    log.Open(Path("c.log"), 3, 3);
    log.WriteLog(0, L"X");
    log.WriteLog(0, L"Y");
    EXPECT_EQ(Read("c_(1).log"), c.file1);
    EXPECT_EQ(Read("c_(2).log"), c.file2);
    EXPECT_EQ(Read("c_(3).log"), c.file3);
  }
}

TEST_F(LoggerTest, AContinuedFullFileMovesOnAtTheFirstLine) {
  WriteFileBytes(dir_.File("f_(1).log"), "a\r\nb\r\n");
  WriteFileBytes(dir_.File("f_(2).log"), "old\r\n");
  // Makes file 1 the newest. It already holds the two lines allowed, so the first new line goes
  // straight to file 2 and replaces its old content.
  fs::last_write_time(dir_.File("f_(2).log"), fs::file_time_type::clock::now() - std::chrono::hours(1));
  Logger log;
  log.Open(Path("f.log"), 2, 2);
  log.WriteLog(0, L"new");
  EXPECT_EQ(Read("f_(1).log"), "a\r\nb\r\n");
  EXPECT_EQ(Read("f_(2).log"), Line("new"));
}

TEST_F(LoggerTest, LineFeedsBecomeCrLfAndAMessageCountsAsOneLine) {
  Logger log;
  log.Open(Path("n.log"), 2, 2);
  // Counted by line breaks, this message alone would fill the file of two lines; the next message
  // still landing in file 1 shows that messages are counted. The trailing feed of that next
  // message adds no blank line.
  log.WriteLog(0, L"first\nsecond");
  log.WriteLog(0, L"ends with feed\n");
  log.WriteLog(0, L"next file");
  EXPECT_EQ(Read("n_(1).log"), kStamp + "first\r\nsecond\r\n" + Line("ends with feed"));
  EXPECT_EQ(Read("n_(2).log"), Line("next file"));
}

TEST_F(LoggerTest, TextIsWrittenAsUtf8AndNarrowTextsUnchanged) {
  Logger log;
  log.Open(Path("u.log"), 100, 2);
  // The emoji takes two UTF-16 units here and must come out as one UTF-8 sequence of four bytes.
  log.WriteLog(0, L"%s %d", L"Gr\u00fc\u00dfe \U0001F600", 42);
  log.WriteLine("ready \xc3\xa9");
  // Raw text gets a line end but no stamp, and an empty raw text writes nothing at all. A null
  // text passed to WriteLine still gives a stamped, empty line.
  log.WriteRaw("raw line");
  log.WriteRaw("");
  log.WriteLine(static_cast<const char*>(nullptr));
  EXPECT_FALSE(fs::exists(dir_.File("u.log")));  // files always carry their number
  // The literal is split before the e because a hex escape takes in every hex digit that follows,
  // and e is one.
  EXPECT_EQ(Read("u_(1).log"), Line("Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x98\x80 42") + Line("ready \xc3\xa9") +
                                   "raw line\r\n" + Line(""));
}

TEST_F(LoggerTest, WriteHexDumpsEveryByteAfterTheMessage) {
  Logger log;
  log.Open(Path("h.log"), 100, 2);
  const unsigned char bytes[] = {0x05, 0xFF};
  // A blank separates message and dump, and each byte is two lowercase digits and a blank. Zero
  // bytes therefore still leave the blank after "empty", while a null pointer drops the dump
  // together with its blank.
  log.WriteHex(0, bytes, 2, L"msg");
  log.WriteHex(0, bytes, 2, L"frame %d:", 7);
  log.WriteHex(0, bytes, 0, L"empty");
  log.WriteHex(0, nullptr, 2, L"no data");
  log.WriteHex(1, bytes, 2, L"too verbose");
  EXPECT_EQ(Read("h_(1).log"),
            Line("msg 05 ff ") + Line("frame 7: 05 ff ") + Line("empty ") + Line("no data"));
}

TEST_F(LoggerTest, LevelsPassUpToTheThresholdAndMinusOneTakesTheDefault) {
  struct Case {
    int threshold, defaultLevel, level;
    bool written;
  };
  // Level -1 is first replaced by the default level; then a message passes if its level is not
  // above the threshold. With threshold 0 and default 999, a message at -1 counts as 999 and is
  // dropped. With threshold -2 a message at -2 passes, but one at -1 becomes 0 and does not.
  const Case cases[] = {
      {0, 0, 0, true},   {0, 0, 1, false},    {1, 0, 1, true},   {1, 0, 2, false},
      {0, 0, -1, true},  {0, 999, -1, false}, {0, 999, 0, true}, {999, 999, -1, true},
      {0, 1, -1, false}, {-2, 0, -2, true},   {-2, 0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << " default " << c.defaultLevel << " level "
                                    << c.level);
    Logger log;
    // The index of the case gives each one its own file, so an earlier case cannot add to the text
    // compared.
    const std::string name = "lv" + std::to_string(&c - cases);
    log.Open(Path(name + ".log"), 100, 2);
    log.SetLevel(c.threshold);
    log.SetDefaultLevel(c.defaultLevel);
    EXPECT_EQ(log.GetLevel(), c.threshold);
    EXPECT_EQ(log.IsEnabled(c.level), c.written);
    log.WriteLog(c.level, L"message");
    log.WriteThrottled(c.level, L"throttled");
    const unsigned char b = 1;
    log.WriteHex(c.level, &b, 1, L"hex");
    EXPECT_EQ(Read(name + "_(1).log"), c.written ? Line("message") + Line("throttled") + Line("hex 01 ") : "");
  }
}

TEST_F(LoggerTest, NewLoggerDefaultsAndUnconfiguredLoggerDropsLinesQuietly) {
  Logger log;
  EXPECT_EQ(log.GetLevel(), 0);
  EXPECT_TRUE(log.IsEnabled());
  EXPECT_FALSE(log.IsEnabled(1));
  log.WriteLog(0, L"nowhere");
  log.WriteLine("nowhere");
  log.WriteThrottled(0, L"nowhere");
  EXPECT_EQ(MainLogText(), "");  // no open failure reported for a logger without files
  log.Open(Path("late.log"), 10, 1);
  log.WriteLog(0, L"now");
  EXPECT_EQ(Read("late_(1).log"), Line("now"));
}

TEST_F(LoggerTest, StampIsLocalWallClockTimeWithMilliseconds) {
  struct Case {
    std::uint64_t utc;
    const char* stamp;
  };
  const Case cases[] = {
      {133594705794120000ull, "2024/05/06 14:02:59.412;"},  // summer time, +2 h
      {kJanuaryMorning, "2024/01/15 09:30:00.005;"},        // winter time, +1 h
  };
  for (const Case& c : cases) {
    clock_.SetUtcFileTime(c.utc);
    // The old content shows that the stamp replaces the text instead of being appended to it.
    CStringA stamp("old text");
    FormatLogTimeStamp(stamp);
    EXPECT_EQ(std::string(stamp.GetString()), c.stamp);
  }
  clock_.SetUtcFileTime(133594705794120000ull);
  MainLog.WriteLog(0, L"Panel Mirror started...");
  EXPECT_EQ(MainLogText(), "2024/05/06 14:02:59.412;Panel Mirror started...\r\n");
}

TEST_F(LoggerTest, ThrottledTextIsWrittenOncePerHourWithTheCountOfRepeats) {
  Logger log;
  log.Open(Path("t.log"), 100, 2);
  // The steady clock starts at 0, so the first line is written at tick 0.
  log.WriteThrottled(0, L"disk full");  // minute 0
  clock_.AdvanceMs(10 * kMinute);
  log.WriteThrottled(0, L"disk full");  // minute 10: counted
  log.WriteThrottled(0, L"other text");  // its own entry
  clock_.AdvanceMs(60 * kMinute);
  // Seventy minutes after the first line the hour is over. One repeat was held back in between,
  // hence "1x"; the very first line had none and carries no count.
  log.WriteThrottled(0, L"disk full");  // minute 70
  const std::string at10 = "2024/01/15 09:40:00.005;";
  const std::string at70 = "2024/01/15 10:40:00.005;";
  EXPECT_EQ(Read("t_(1).log"), Line("disk full") + at10 + "other text\r\n" + at70 + "1x disk full\r\n");

  // The hour runs from the last written line: exactly an hour later is still too soon.
  clock_.AdvanceMs(60 * kMinute);
  log.WriteThrottled(0, L"disk full");
  log.WriteThrottled(0, L"disk full");
  // The hour must be exceeded, not just reached, so this one millisecond lets the next line
  // through. Its count is 2, not 3, because writing the line at minute 70 started the count again.
  clock_.AdvanceMs(1);
  log.WriteThrottled(0, L"disk full");
  EXPECT_EQ(Read("t_(1).log"), Line("disk full") + at10 + "other text\r\n" + at70 + "1x disk full\r\n" +
                                   "2024/01/15 11:40:00.006;2x disk full\r\n");
}

TEST_F(LoggerTest, MessagesAreCutAt4095Utf16Units) {
  struct Case {
    std::wstring message;
    std::string written;
  };
  const std::string emoji = "\xf0\x9f\x98\x80";
  // The emoji needs two units: after 4093 letters it ends exactly at 4095 and stays, after 4094 it
  // would reach 4096 and is dropped whole, leaving 4094 letters.
  const Case cases[] = {
      {std::wstring(5000, L'x'), std::string(4095, 'x')},
      {std::wstring(4095, L'x'), std::string(4095, 'x')},
      {std::wstring(4093, L'x') + L"\U0001F600", std::string(4093, 'x') + emoji},
      {std::wstring(4094, L'x') + L"\U0001F600", std::string(4094, 'x')},  // a pair is not split
  };
  Logger log;
  log.Open(Path("long.log"), 100, 2);
  std::string want;
  for (const Case& c : cases) {
    log.WriteLog(0, L"%s", c.message);
    want += Line(c.written);
  }
  EXPECT_EQ(Read("long_(1).log"), want);
}

TEST_F(LoggerTest, FolderThatCannotBeCreatedIsReportedAndLinesAreDroppedForAnHour) {
  // A plain file under the name of the parent folder makes creating the folder fail.
  WriteFileBytes(dir_.File("block"), "a file where a folder should be");
  const std::string failed = dir_.File("block/logs");
  const std::string file = dir_.File("block/logs/x_(1).log");
  const std::string noPath = "The system cannot find the path specified";
  Logger log;
  EXPECT_NO_THROW(log.Open(Path("block/logs/x.log"), 10, 2));
  // Open does not throw; it reports the failed folder and then the failed logger as two lines in
  // MainLog. The logger keeps its path, so later writes still try to open the file.
  std::string want = Line("Error while creating directory (" + failed + ") / 0x3 / " + noPath) +
                     Line("Logger: Error while creating logger");
  EXPECT_EQ(MainLogText(), want);

  log.WriteLog(0, L"first");
  // The reported message carries a stamp of its own, and MainLog puts another before it.
  const std::string openError = kStamp + "Error while opening log file " + file + ": 3, " + noPath;
  want += Line(openError);
  EXPECT_EQ(MainLogText(), want);

  log.WriteLog(0, L"second");
  // Exactly kRetryMs after the failed attempt is still too early; only the extra millisecond below
  // allows a new attempt, which fails and is reported again.
  clock_.AdvanceMs(Logger::kRetryMs);
  log.WriteLog(0, L"third");
  EXPECT_EQ(MainLogText(), want);  // dropped without a further report

  clock_.AdvanceMs(1);
  log.WriteLog(0, L"fourth");
  want += "2024/01/15 10:30:00.006;2024/01/15 10:30:00.006;Error while opening log file " + file + ": 3, " +
          noPath + "\r\n";
  EXPECT_EQ(MainLogText(), want);

  fs::remove(dir_.File("block"));
  fs::create_directories(failed);
  // The folder exists now, but the last attempt was made for "fourth" at this same clock time, so
  // the line is dropped without touching the disk.
  log.WriteLog(0, L"fifth");
  EXPECT_FALSE(fs::exists(file));
  clock_.AdvanceMs(Logger::kRetryMs + 1);
  log.WriteLog(0, L"sixth");
  EXPECT_EQ(ReadFileBytes(file), "2024/01/15 11:30:00.007;sixth\r\n");
  EXPECT_EQ(MainLogText(), want);
}

TEST_F(LoggerTest, VanishedFolderIsReportedAndWritingResumesOnceItIsBack) {
  const std::string folder = dir_.File("card/logs");
  const std::string file = folder + "/v_(1).log";
  Logger log;
  log.Open(Path("card/logs/v.log"), 10, 2);
  log.WriteLog(0, L"one");
  EXPECT_EQ(ReadFileBytes(file), Line("one"));

  // The card is pulled: the folder is gone and the open file refuses its writes.
  fs::remove_all(dir_.File("card"));
  // Makes the write of "two" fail with error 21, whatever the system does with a file that is
  // still open when its folder is deleted.
  pm::FailCall("fwrite", 1, ERROR_NOT_READY);
  EXPECT_NO_THROW(log.WriteLog(0, L"two"));
  std::string want = Line(kStamp + "Error while writing to log file " + file + ": 21, The device is not ready");
  EXPECT_EQ(MainLogText(), want);

  log.WriteLog(0, L"three");  // the file was opened less than an hour ago
  EXPECT_EQ(MainLogText(), want);

  // The waiting time is over, so the logger tries to open the file and finds no folder. Open
  // created the folder at the start, but a later attempt does not create it again; the test has to
  // bring it back.
  clock_.AdvanceMs(Logger::kRetryMs + 1);
  log.WriteLog(0, L"four");
  want += "2024/01/15 10:30:00.006;2024/01/15 10:30:00.006;Error while opening log file " + file +
          ": 3, The system cannot find the path specified\r\n";
  EXPECT_EQ(MainLogText(), want);

  fs::create_directories(folder);
  clock_.AdvanceMs(Logger::kRetryMs + 1);
  log.WriteLog(0, L"five");
  EXPECT_EQ(ReadFileBytes(file), "2024/01/15 11:30:00.007;five\r\n");
  EXPECT_EQ(MainLogText(), want);
}

TEST_F(LoggerTest, NextFileThatCannotBeOpenedAtRotationIsReported) {
  Logger log;
  // With one line per file each message needs the next file, so "two" runs into the folder that
  // blocks file 2.
  log.Open(Path("k.log"), 1, 2);
  log.WriteLog(0, L"one");
  fs::create_directory(dir_.File("k_(2).log"));  // a folder in place of the next file
  log.WriteLog(0, L"two");
  EXPECT_EQ(MainLogText(), Line(kStamp + "Error while opening log file " + dir_.File("k_(2).log") +
                                ": 5, Permission denied"));
  fs::remove(dir_.File("k_(2).log"));
  clock_.AdvanceMs(Logger::kRetryMs + 1);
  // After the wait the logger tries file 2 again instead of falling back to file 1, which keeps
  // its line.
  log.WriteLog(0, L"three");
  EXPECT_EQ(Read("k_(2).log"), "2024/01/15 10:30:00.006;three\r\n");
  EXPECT_EQ(Read("k_(1).log"), Line("one"));
}

TEST_F(LoggerTest, CloseFileLetsTheNextLineOpenAtOnce) {
  Logger log;
  log.Open(Path("c.log"), 10, 2);
  log.WriteLog(0, L"one");
  fs::remove(dir_.File("c_(1).log"));
  // Without this call the logger would hold on to the file it had opened before the removal.
  // Closing also lifts the waiting time: the clock has not moved, yet "two" opens the file at
  // once.
  log.CloseFile();
  log.WriteLog(0, L"two");
  log.WriteLog(0, L"three");
  EXPECT_EQ(Read("c_(1).log"), Line("two") + Line("three"));
}

TEST_F(LoggerTest, ErrorTextsAndLastErrorLines) {
  LogWinError(2, L"");
  LogWinError(5, L"Saving settings");
  // Set directly before the call that reads it, since any system call in between may change the
  // last error.
  SetLastError(3);
  LogLastError(L"");
  Logger log;
  log.Open(Path("e.log"), 10, 2);
  // Comes after Open, whose own file work could overwrite the value. The member function writes to
  // its own logger and in another form than the free functions, which write to MainLog.
  SetLastError(5);
  log.LogLastError(L"Open port");
  EXPECT_EQ(MainLogText(), Line("Last error: 2 (No such file or directory)") +
                               Line("Saving settings: 5 (Permission denied)") +
                               Line("Last error: 3 (The system cannot find the path specified)"));
  EXPECT_EQ(Read("e_(1).log"), Line("Open port Err 5, Permission denied"));

  SetLastError(2);
  EXPECT_EQ(GetLastErrorText().str(), L"No such file or directory");
  EXPECT_EQ(FormatLastErrorText(L"").str(), L"GetLastError / err code 2 / No such file or directory");
  EXPECT_EQ(FormatLastErrorText(L"Reading").str(), L"Reading / err code 2 / No such file or directory");
  EXPECT_EQ(GetWinErrorMessage(5).str(), L"Permission denied");
}

TEST_F(LoggerTest, PlatformMessagesGoIntoTheMainLog) {
  InstallPlatformLogSink();
  pm::PlatformLogSink::Write(L"Thread 7 ended by an unknown exception");
  EXPECT_EQ(MainLogText(), Line("Thread 7 ended by an unknown exception"));
}

TEST_F(LoggerTest, LinesOfManyThreadsNeverMix) {
  Logger log;
  // Room for 2000 lines keeps all 1000 in the first file, so reading that one is enough.
  log.Open(Path("m.log"), 2000, 2);
  constexpr int kThreads = 4, kLines = 250;
  // Holds the threads back until all are created; otherwise the first could finish before the last
  // one starts and nothing would overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&log, &go, t] {
      while (!go.load()) std::this_thread::yield();
      for (int n = 0; n < kLines; ++n) log.WriteLog(0, L"thread %d line %03d of many words", t, n);
    });
  go.store(true);
  for (auto& th : threads) th.join();
  const std::string text = Read("m_(1).log");
  int next[kThreads] = {};
  std::size_t lines = 0;
  for (std::size_t pos = 0; pos < text.size(); ++lines) {
    const std::size_t end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(pos, end - pos);
    const std::string head = kStamp + "thread ";
    ASSERT_EQ(line.compare(0, head.size(), head), 0) << line;
    const int t = line[head.size()] - '0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    // The threads may interleave in any way, so the expected number is kept per thread; a lost,
    // doubled or swapped line breaks the comparison below.
    const int n = next[t]++;  // each thread's lines come in its own order
    // Rebuilds the three digits of %03d: 47 gives 0, 4 and 7.
    char number[4] = {char('0' + n / 100), char('0' + n / 10 % 10), char('0' + n % 10), 0};
    EXPECT_EQ(line, head + std::to_string(t) + " line " + number + " of many words");
    pos = end + 2;
  }
  EXPECT_EQ(lines, static_cast<std::size_t>(kThreads * kLines));
}

}  // namespace
