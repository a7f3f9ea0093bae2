/*
 * Drives CsvConvertor with buffers of known values and compares the written files, cell by cell or
 * byte by byte, with what went in. A test makes its buffer with BufferMaker, fills it and hands it
 * over; for stored records a writer buffer puts them into a data file and a second buffer of the
 * same definition reads them back. Export then runs the job, and Rows parses the result through a
 * script. The instrument globals steer the output, so a test that depends on them sets them before
 * it exports. Two tests break or kill the file calls to see what stays on the disc.
 */
#include "records/CsvConvertor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "buffers/signals/DataBufferFresp.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "datamodel/signals/SignalSet.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "buffers/values/DataBufferStatic.h"
#include "common/KillAtEachCall.h"
#include "records/BufferFixtures.h"
#include "records/RecordFixtures.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMessages.h"

namespace {

using pm::test::BufferMaker;
using pm::test::ExportQuestions;
using pm::test::SetSamples;
using pm::test::HandOver;
using pm::test::LocalTime;
using pm::test::Narrow;
using pm::test::TempDir;

// Sample i of record k. The factor k + 1 makes the records differ, so that a mixed-up record
// shows: Value(0, 7) is 1.25 * sin 1 + 0.007 = 1.0588, Value(1, 7) is 2.1107. At i = 0 the result
// is 0 whatever k is.
double Value(int k, int i) { return (k + 1) * 1.25 * std::sin(i / 7.0) + 0.001 * i; }

bool SameTo6Digits(const std::string& cell, double stored) {
  const double read = std::strtod(cell.c_str(), nullptr);
  return std::fabs(read - stored) <= 5e-6 * std::fabs(stored) + 1e-9;
}

// Writes straight into the buffer's arrays, so n must not exceed the count they were allocated
// for. A buffer of another kind ends in std::bad_cast. The values reach the record only with the
// HandOver that follows.
void FillTime(m7100::DataBuffer& buffer, int k, std::uint32_t n) {
  auto& time = dynamic_cast<m7100::DataBufferTime&>(buffer);
  for (std::uint32_t i = 0; i < n; ++i) {
    time.GetSamples()[i] = Value(k, static_cast<int>(i));
    // The status byte comes out as the tacho column: 1 at samples 0, 5, 10 and so on, 0 between
    // them.
    time.GetStatusBytes()[i] = static_cast<BYTE>(i % 5 == 0 ? 1 : 0);
  }
}

class CsvConvertorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The globals are shared by the whole process and some tests change them; without the copy put
    // back in TearDown, one test's CSV settings would carry over into the next.
    saved_ = GetInstrumentGlobals();
    g_TextsMessages.BindTexts();
  }
  void TearDown() override { GetInstrumentGlobals() = saved_; }
  Json::Value Read(const std::string& path) { return pm::test::RunReader("read_csv.py", path, dir_); }
  // Returns the parsed cells, with the byte order mark and the CRLF line ends checked on the way.
  // These are EXPECTs, so a wrong mark is reported and the rows are still compared.
  Json::Value Rows(const std::string& path) {
    const Json::Value csv = Read(path);
    EXPECT_TRUE(csv["bom"].asBool()) << path;
    EXPECT_TRUE(csv["crlf"].asBool()) << path;
    return csv["rows"];
  }
  // Runs one job over the entries, in their order. Paths come without the extension: the job adds
  // ".csv". The buffers are passed as bare pointers and must live until Run returns, as must the
  // questions, which the job's notify handler refers to.
  void Export(bool currentView, const std::vector<std::pair<m7100::DataBuffer*, std::wstring>>& entries,
              ExportQuestions* questions = nullptr, const std::string& note = "") {
    CsvConvertor job(currentView, note);
    if (questions != nullptr) questions->Attach(job);
    for (const auto& e : entries) job.AddBuffer(e.first, e.second);
    job.Run();
  }
  // Three stored records of a 10-value time signal; the reader buffer.
  std::unique_ptr<m7100::DataBuffer> StoredTime(BufferMaker& maker) {
    // Writer and reader come from the same maker, so both have the same definition and item id,
    // and the reader finds the file that the writer left.
    auto writer = maker.Make();
    std::filesystem::create_directories(dir_.File("data"));
    EXPECT_TRUE(writer->OpenOutputFile(dir_.WFile(L"data")));
    for (int k = 0; k < 3; ++k) {
      FillTime(*writer, k, 10);
      // The seconds run 9, 10, 11, so the expected names and times cover both a padded and a
      // two-digit second; the 5 ms must appear as 005.
      HandOver(*writer, LocalTime(2024, 3, 5, 14, 7, 9 + k, 5));
    }
    // The writer's file is closed before the reader opens it, so that all three records are
    // complete on the disc.
    EXPECT_TRUE(writer->CloseOutputFile());
    auto reader = maker.Make();
    EXPECT_TRUE(reader->OpenFile(dir_.WFile(L"data"), L""));
    return reader;
  }
  // A stored trend of one overall value measured with the detection; the reader buffer.
  std::unique_ptr<m7100::DataBuffer> StoredOverall(std::uint32_t detection, double value) {
    BufferMaker maker(kMeasStat, [&](MeasDef& d) { EXPECT_TRUE(d.SetDetectionType(&detection)); });
    // Each call gets a folder of its own, "overall1", "overall2" and so on. The item id is the
    // same in every call, so the folder is what keeps the trends apart, and the callers count on
    // exactly one record in each.
    const std::wstring folder = L"overall" + std::to_wstring(++trends_);
    auto writer = maker.Make();
    std::filesystem::create_directories(dir_.WFile(folder));
    EXPECT_TRUE(writer->OpenOutputFile(dir_.WFile(folder)));
    dynamic_cast<m7100::DataBufferStatic&>(*writer).SetValue(value);
    HandOver(*writer, LocalTime(2024, 3, 5, 14, 7, 9));
    EXPECT_TRUE(writer->CloseOutputFile());
    auto reader = maker.Make();
    EXPECT_TRUE(reader->OpenFile(dir_.WFile(folder), L""));
    // The trend is built here, before the buffer is returned, since the callers export it at once.
    // The time given lies nine seconds before the record.
    reader->BuildTrendFromIndex(LocalTime(2024, 3, 5, 14, 7, 0));
    return reader;
  }

  TempDir dir_;
  InstrumentGlobals saved_;
  int trends_ = 0;
};

// Pins down the layout of a current-view file: a row of "key:value" fields, a row of column names,
// then one row per sample.
TEST_F(CsvConvertorTest, CurrentViewOfATimeSignal) {
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 64); });
  auto buffer = maker.Make();
  FillTime(*buffer, 0, 64);
  HandOver(*buffer, LocalTime(2024, 3, 5, 14, 7, 9, 250), 24.5);
  ASSERT_TRUE(CsvConvertor::CanConvert(buffer.get(), true));
  Export(true, {{buffer.get(), dir_.WFile(L"time_ä")}}, nullptr, "pump 3");
  const Json::Value rows = Rows(dir_.File("time_ä.csv"));
  ASSERT_EQ(rows.size(), 2u + 64u);
  const Json::Value& head = rows[0];
  // The fields are compared by their start and in this order. Only n, t and s are fixed to a value
  // here; the step after "d:" is checked as a number below.
  const std::vector<std::string> prefixes = {"u:", "ch:", "n:64", "d:", "eu:", "t:2024-03-05 14:07:09.250", "s:24.5"};
  ASSERT_GE(head.size(), prefixes.size() + 1);
  for (std::size_t i = 0; i < prefixes.size(); ++i)
    EXPECT_EQ(head[Json::ArrayIndex(i)].asString().rfind(prefixes[i], 0), 0u) << head.toStyledString();
  EXPECT_TRUE(SameTo6Digits(head[3].asString().substr(2), buffer->GetAbscissaStep()));
  // Each row ends with ";", which the reader returns as one more, empty field. The note, the last
  // real field, is therefore the second from the end.
  EXPECT_EQ(head[head.size() - 2].asString(), "note: pump 3");
  EXPECT_EQ(head[head.size() - 1].asString(), "");
  const Json::Value& axis = rows[1];
  EXPECT_EQ(axis.size(), 4u);  // abscissa, the signal, tacho, the empty field after the last ";"
  EXPECT_NE(axis[0].asString().find("[s]"), std::string::npos) << axis[0].asString();
  EXPECT_EQ(axis[2].asString(), "tacho");
  for (int i = 0; i < 64; ++i) {
    const Json::Value& row = rows[i + 2];
    ASSERT_EQ(row.size(), 4u) << i;
    // The abscissa is the index times the step, so it starts at 0 with the first sample.
    EXPECT_TRUE(SameTo6Digits(row[0].asString(), i * buffer->GetAbscissaStep())) << row.toStyledString();
    EXPECT_TRUE(SameTo6Digits(row[1].asString(), Value(0, i))) << row.toStyledString();
    EXPECT_EQ(row[2].asString(), i % 5 == 0 ? "1" : "0");
    EXPECT_EQ(row[3].asString(), "");
  }
}

// A spreadsheet reads a note back as one cell whatever it holds: the separator, quotes
// and a line break are quoted, as are the column names.
TEST_F(CsvConvertorTest, ANoteWithTheSeparatorStaysOneCell) {
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 4); });
  auto buffer = maker.Make();
  FillTime(*buffer, 0, 4);
  HandOver(*buffer, LocalTime(2024, 3, 5, 14, 7, 9), 0.0);
  // One note for each way to break the row: separator and quotes together, a line break, a lone
  // quote, a lone separator.
  const std::vector<std::string> notes = {"pump 3; bearing \"B\"", "left\r\nright", "\"", ";"};
  for (const std::string& note : notes) {
    SCOPED_TRACE(note);
    Export(true, {{buffer.get(), dir_.WFile(L"note")}}, nullptr, note);
    const Json::Value rows = Rows(dir_.File("note.csv"));
    // Still two head rows and four samples: had the line break in the second note ended the row,
    // there would be one row more.
    ASSERT_EQ(rows.size(), 2u + 4u);
    const Json::Value& head = rows[0];
    ASSERT_GE(head.size(), 2u);
    EXPECT_EQ(head[head.size() - 2].asString(), "note: " + note);
    EXPECT_EQ(head[head.size() - 1].asString(), "");
    EXPECT_EQ(rows[1].size(), 4u);
  }
}

// A full disc, a folder that takes no new file, a sync or a rename that fails: the job
// tells the failure with the system's own reason, the file of the same name from before
// stays whole, and nothing is left under the temporary name.
TEST_F(CsvConvertorTest, AFailedFileKeepsTheOldExportAndTellsWhy) {
  // So many samples are needed for the file to take more than one write; otherwise the case that
  // fails the second _write would have nothing to hit.
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 8192); });
  auto buffer = maker.Make();
  FillTime(*buffer, 0, 8192);
  HandOver(*buffer, LocalTime(2024, 3, 5, 14, 7, 9));
  struct Case {
    const char* call;
    unsigned nth;
    DWORD error;
  };
  // The second case fails when part of the file is already out, the first before anything is. The
  // last two fail after the content has been written, while it is synced and while it is given its
  // final name.
  const Case cases[] = {{"_write", 1, ERROR_DISK_FULL},
                        {"_write", 2, ERROR_DISK_FULL},
                        {"_wsopen_s", 1, ERROR_ACCESS_DENIED},
                        {"_commit", 1, ERROR_DISK_FULL},
                        {"MoveFileExW", 1, ERROR_ACCESS_DENIED}};
  const std::string target = dir_.File("x.csv");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth));
    // Written anew for each case, so that every comparison below starts from a known old file.
    pm::test::WriteFileBytes(target, "the export before");
    ExportQuestions questions;
    // The fault is set after the old file has been written and cleared before anything is read
    // back, so it can hit only the calls made during the export.
    pm::FailCall(c.call, c.nth, c.error, 1000);
    Export(true, {{buffer.get(), dir_.WFile(L"x")}}, &questions);
    pm::ResetFaults();
    ASSERT_EQ(questions.texts.size(), 1u);
    EXPECT_EQ(questions.texts[0], L"Error while exporting csv");
    const std::wstring reason = pm::Win32ErrorMessage(c.error);
    ASSERT_FALSE(reason.empty());
    EXPECT_NE(questions.details[0].find(reason), std::wstring::npos) << Narrow(questions.details[0]);
    // "The operation completed successfully" is the system's text for error 0. It would turn up
    // here if the error code were lost before the message was made.
    EXPECT_EQ(questions.details[0].find(L"successfully"), std::wstring::npos) << Narrow(questions.details[0]);
    EXPECT_EQ(pm::test::ReadFileBytes(target), "the export before");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
  }
  // With the faults cleared, the same buffer and name give the full file, so the failures above
  // came from the injected errors and not from the data.
  Export(true, {{buffer.get(), dir_.WFile(L"x")}});
  EXPECT_EQ(Rows(target).size(), 2u + 8192u);
  EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
}

// Killed before each of its file calls, an export over an older one leaves the older file
// or the whole new one under the name, never a cut or empty one.
TEST_F(CsvConvertorTest, AKillLeavesTheOldExportOrTheWholeNewOne) {
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 8192); });
  auto buffer = maker.Make();
  FillTime(*buffer, 0, 8192);
  HandOver(*buffer, LocalTime(2024, 3, 5, 14, 7, 9));
  // An undisturbed export gives the bytes to compare with. This works only because the same buffer
  // always gives the same file: the time in it is the record's, not that of the export.
  Export(true, {{buffer.get(), dir_.WFile(L"whole")}});
  const std::string whole = pm::test::ReadFileBytes(dir_.File("whole.csv"));
  // A file beyond 64 KiB gives a kill a middle to fall into; with a tiny one, a cut file could
  // hardly appear.
  ASSERT_GT(whole.size(), 65536u);
  const TempDir runs(TempDir::Place::Memory);
  // The three functions set up a run's folder with the old file, do the export in it, and judge
  // what is left. Each run has its own root, so what one kill leaves behind cannot reach the next.
  const unsigned kills = pm::test::KillAtEachCall(
      runs.path(),
      [](const std::string& root) {
        std::filesystem::create_directories(root);
        pm::test::WriteFileBytes(root + "/x.csv", "the export before");
      },
      [&](const std::string& root) {
        Export(true, {{buffer.get(), pm::Utf8ToWide(root + "/x")}});
        return true;
      },
      [&](const pm::test::KillRun& run) {
        const std::string now = pm::test::ReadFileBytes(run.root + "/x.csv");
        EXPECT_TRUE(now == "the export before" || now == whole) << run.killedAt << ": " << now.size() << " bytes";
        // killedAt is 0 for the run that went through to its end; there the old file is no longer
        // an acceptable result.
        if (run.killedAt == 0) {
          EXPECT_EQ(now, whole);
        }
      });
  // Guards the test itself: if hardly any call were caught, the checks above would pass without
  // having shown anything.
  EXPECT_GE(kills, 4u);
}

// A speed of 0 counts as not measured and is written as "-". An undefined unit drops the "eu:"
// field and the bracket after the column name, but the name itself stays.
TEST_F(CsvConvertorTest, NoSpeedAndAUnitWithoutText) {
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 4); });
  auto buffer = maker.Make();
  *buffer->GetMeasDef().GetUnit() = m7100::kUnitUndefined;
  FillTime(*buffer, 0, 4);
  HandOver(*buffer, LocalTime(2024, 3, 5, 14, 7, 9), 0.0);
  Export(true, {{buffer.get(), dir_.WFile(L"nospeed")}});
  const std::string bytes = pm::test::ReadFileBytes(dir_.File("nospeed.csv"));
  // Searched in the raw bytes with both separators, so that the field must be exactly "s:-"
  // wherever it stands in the row.
  EXPECT_NE(bytes.find(";s:-;"), std::string::npos) << bytes.substr(0, 200);
  EXPECT_EQ(bytes.find("eu:"), std::string::npos);
  const Json::Value rows = Rows(dir_.File("nospeed.csv"));
  const std::string column = rows[1][1].asString();
  EXPECT_FALSE(column.empty());
  EXPECT_EQ(column.find('['), std::string::npos) << column;
}

TEST_F(CsvConvertorTest, StoredRecordsInOneFile) {
  // With this switch off, all records of a buffer go into one file, each as a row across; switched
  // on, the path becomes a folder with a file per record.
  GetInstrumentGlobals().csvTrendFiles = false;
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 10); });
  auto buffer = StoredTime(maker);
  ASSERT_TRUE(CsvConvertor::CanConvert(buffer.get(), false));
  Export(false, {{buffer.get(), dir_.WFile(L"all")}});
  const Json::Value rows = Rows(dir_.File("all.csv"));
  // Header and axis row once, then per record a signal row and a tacho row.
  ASSERT_EQ(rows.size(), 2u + 3u * 2u);
  EXPECT_EQ(rows[0][0].asString().rfind("u:", 0), 0u);
  EXPECT_EQ(rows[1][0].asString(), "date / time");
  // The date column, the column for the signal's name, ten abscissa values and the empty field
  // after the last ";".
  EXPECT_EQ(rows[1].size(), 1u + 1u + 10u + 1u);
  for (int k = 0; k < 3; ++k) {
    // Record k takes rows 2 + 2k and 3 + 2k: record 1 has its signal in row 4 and its tacho in row
    // 5.
    const Json::Value& signal = rows[2 + 2 * k];
    const Json::Value& tacho = rows[3 + 2 * k];
    // Only the second 9 gets a "0" in front, giving 14:07:09.005 for the first record; 10 and 11
    // stay as they are.
    EXPECT_EQ(signal[0].asString(), "2024-03-05 14:07:" + std::to_string(9 + k).insert(0, 9 + k < 10 ? "0" : "") + ".005");
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(SameTo6Digits(signal[2 + i].asString(), Value(k, i))) << k << " " << i;
    // The tacho row leaves its date empty, because it belongs to the record of the row above.
    EXPECT_EQ(tacho[0].asString(), "");
    EXPECT_EQ(tacho[1].asString(), "tacho");
    EXPECT_EQ(tacho[2].asString(), "1");
    EXPECT_EQ(tacho[3].asString(), "0");
  }
}

TEST_F(CsvConvertorTest, StoredRecordsOneFilePerRecord) {
  GetInstrumentGlobals().csvTrendFiles = true;
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 10); });
  auto buffer = StoredTime(maker);
  Export(false, {{buffer.get(), dir_.WFile(L"folder")}});
  for (int k = 0; k < 3; ++k) {
    // The file name is the record's time with underscores, down to the milliseconds:
    // 2024_03_05_14_07_09_005.csv for the first one.
    const Json::Value rows = Rows(dir_.File("folder/2024_03_05_14_07_" + std::string(9 + k < 10 ? "0" : "") +
                                            std::to_string(9 + k) + "_005.csv"));
    // Two head rows and ten samples, as in the current view, so row 5 holds sample 3.
    ASSERT_EQ(rows.size(), 12u) << k;
    EXPECT_TRUE(SameTo6Digits(rows[5][1].asString(), Value(k, 3)));
  }
}

// Records of a single value make a plain table: one row of column names without the "u:" row above
// it, then a row per record, here with 1.5, 3 and 4.5.
TEST_F(CsvConvertorTest, SingleValueTrendTable) {
  BufferMaker maker(kMeasStat, nullptr);
  auto writer = maker.Make();
  std::filesystem::create_directories(dir_.File("data"));
  ASSERT_TRUE(writer->OpenOutputFile(dir_.WFile(L"data")));
  for (int k = 0; k < 3; ++k) {
    dynamic_cast<m7100::DataBufferStatic&>(*writer).SetValue(1.5 * (k + 1));
    HandOver(*writer, LocalTime(2024, 3, 5, 14, 7, 9 + k));
  }
  ASSERT_TRUE(writer->CloseOutputFile());
  auto reader = maker.Make();
  ASSERT_TRUE(reader->OpenFile(dir_.WFile(L"data"), L""));
  reader->BuildTrendFromIndex(LocalTime(2024, 3, 5, 14, 7, 0));
  ASSERT_TRUE(CsvConvertor::CanConvert(reader.get(), false));
  Export(false, {{reader.get(), dir_.WFile(L"trend")}});
  const Json::Value rows = Rows(dir_.File("trend.csv"));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][0].asString(), "date / time");
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(rows[k + 1][0].asString(), "2024-03-05 14:07:" + std::string(9 + k < 10 ? "0" : "") +
                                             std::to_string(9 + k) + ".000");
    EXPECT_TRUE(SameTo6Digits(rows[k + 1][1].asString(), 1.5 * (k + 1))) << rows[k + 1].toStyledString();
  }
}

// A trend of single values is labelled with the measurement's detection, as on the screen.
TEST_F(CsvConvertorTest, ASingleValueColumnIsLabelledWithItsDetection) {
  // SetUp binds only the message texts; the labels compared here belong to another group and must
  // be bound before the export and the comparison.
  g_TextsMeasDlg.BindTexts();
  struct Case {
    std::uint32_t detection;
    const CString* label;
  };
  const Case cases[] = {{0, &g_TextsMeasDlg.DetectRMS}, {1, &g_TextsMeasDlg.DetectTrue0P}, {3, &g_TextsMeasDlg.DetectCrest}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detection);
    auto reader = StoredOverall(c.detection, 1.5);
    Export(false, {{reader.get(), dir_.WFile(L"trend")}});
    const Json::Value rows = Rows(dir_.File("trend.csv"));
    ASSERT_EQ(rows.size(), 2u);
    const std::string column = rows[0][1].asString();
    // The unit in brackets is cut off before comparing. Without a bracket find gives npos and
    // substr keeps the whole name, so a column without a unit passes too.
    EXPECT_EQ(column.substr(0, column.find('[')), Narrow(c.label->GetString())) << column;
  }
}

// An overall value is already in its detection's scale (a true peak is the largest sample,
// not an RMS to be converted), and the page shows it as measured: the file gives the same
// number with or without the view's units. A sine of amplitude A gives RMS A/sqrt 2, peaks
// A and 2A, crest factor sqrt 2, kurtosis 1.5 and mean absolute value 2A/pi.
TEST_F(CsvConvertorTest, OverallValuesGoOutAsMeasuredWhateverTheirDetection) {
  const double a = 2.5;
  struct Case {
    std::uint32_t detection;
    double sine;
  };
  // With an amplitude of 2.5 this stores 1.76777 for detection 0, 2.5 for 1 and 5 for 2. A
  // conversion from RMS to peak would turn the 1.76777 into 2.5 and be noticed.
  const Case cases[] = {{0, a / std::sqrt(2.0)}, {1, a},   {2, 2.0 * a},          {3, std::sqrt(2.0)},
                        {4, 1.5},                {5, 2.0 * a / M_PI}, {6, a}, {7, 2.0 * a}};
  for (const bool inViewUnit : {true, false}) {
    GetInstrumentGlobals().csvInViewUnit = inViewUnit;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.detection) + (inViewUnit ? " in view unit" : " stored unit"));
      auto reader = StoredOverall(c.detection, c.sine);
      Export(false, {{reader.get(), dir_.WFile(L"overall")}});
      const Json::Value rows = Rows(dir_.File("overall.csv"));
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_TRUE(SameTo6Digits(rows[1][1].asString(), c.sine)) << rows[1].toStyledString();
    }
  }
}

// Phases go out in the range the screen shows them: 0 to 360 degrees when so set and the
// values are in the view's units, as stored otherwise.
TEST_F(CsvConvertorTest, PhasesFollowThePhaseRangeInTheViewsUnits) {
  struct Case {
    int phaseRange;
    bool inViewUnit;
    double stored;
    double written;
  };
  // In the range 0 to 360 a stored -90 becomes -90 + 360 = 270, while 90 stays. The last two cases
  // switch off one condition each, and -90 goes out unchanged.
  const Case cases[] = {{1, true, -90.0, 270.0}, {1, true, 90.0, 90.0}, {0, true, -90.0, -90.0}, {1, false, -90.0, -90.0}};
  BufferMaker maker(kMeasSpectrum, [](MeasDef& d) {
    std::int32_t lines = 100;
    ASSERT_TRUE(d.SetLines(&lines));
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.phaseRange) + " " + std::to_string(c.inViewUnit) + " " + std::to_string(c.stored));
    GetInstrumentGlobals().phaseRange = c.phaseRange;
    GetInstrumentGlobals().csvInViewUnit = c.inViewUnit;
    auto buffer = maker.Make();
    auto& spectrum = dynamic_cast<m7100::DataBufferSpec&>(*buffer);
    // Make has allocated the arrays for this count, so it is also the limit for filling them.
    const std::uint32_t n = buffer->GetLiveHeader().valueCount;
    for (std::uint32_t i = 0; i < n; ++i) {
      spectrum.GetArrayA()[i] = 1.0;
      spectrum.GetArrayB()[i] = c.stored;
    }
    HandOver(*buffer, LocalTime(2024, 3, 5, 14, 7, 9));
    Export(true, {{buffer.get(), dir_.WFile(L"spectrum")}});
    const Json::Value rows = Rows(dir_.File("spectrum.csv"));
    ASSERT_GT(rows.size(), 3u);
    // 0 stands for "not found": column 0 is the abscissa, and the search starts at 1.
    Json::ArrayIndex phase = 0;
    for (Json::ArrayIndex k = 1; k < rows[1].size(); ++k)
      if (rows[1][k].asString().rfind("P[", 0) == 0) phase = k;
    ASSERT_NE(phase, 0u) << rows[1].toStyledString();
    for (Json::ArrayIndex r = 2; r < rows.size(); ++r)
      ASSERT_TRUE(SameTo6Digits(rows[r][phase].asString(), c.written)) << rows[r].toStyledString();
  }
}

TEST_F(CsvConvertorTest, FrequencyResponseColumnsAreItsSignalSets) {
  // Without the view's units the file holds the stored numbers, which can be compared directly
  // with the vectors of the signal sets.
  GetInstrumentGlobals().csvInViewUnit = false;
  BufferMaker maker(kMeasFrf, [](MeasDef& d) {
    std::int32_t lines = 100;
    ASSERT_TRUE(d.SetLines(&lines));
  });
  auto buffer = maker.Make();
  auto& fresp = dynamic_cast<m7100::DataBufferFresp&>(*buffer);
  // Set before the arrays are filled and handed over, because HandOver copies the count from the
  // live header into the record.
  buffer->GetLiveHeader().valueCount = 5;
  double* re = fresp.GetInputAValues(5);
  double* im = fresp.GetInputBValues(5);
  double* coh = fresp.GetInputCValues(5);
  for (int i = 0; i < 5; ++i) {
    re[i] = Value(0, i);
    im[i] = -Value(1, i);
    coh[i] = 1.0 / (i + 1);
  }
  HandOver(*buffer, LocalTime(2024, 3, 5, 14, 7, 9));
  const std::vector<m7100::SignalSet*> sets = buffer->GetSignalSets();
  ASSERT_FALSE(sets.empty());
  Export(true, {{buffer.get(), dir_.WFile(L"frf")}});
  const Json::Value rows = Rows(dir_.File("frf.csv"));
  // The number of rows follows the set's own vector and is not assumed to be the 5 values put in.
  const std::size_t n = sets.front()->GetValueVector(0).size();
  ASSERT_EQ(rows.size(), 2u + n);
  EXPECT_EQ(rows[0][0].asString().rfind("u:", 0), 0u);
  // The abscissa, one column per signal set in the order of GetSignalSets, and the empty last
  // field; there is no tacho column here.
  ASSERT_EQ(rows[1].size(), 1u + sets.size() + 1u);
  for (std::size_t i = 0; i < n; ++i) {
    const Json::Value& row = rows[Json::ArrayIndex(2 + i)];
    for (std::size_t s = 0; s < sets.size(); ++s)
      EXPECT_TRUE(SameTo6Digits(row[Json::ArrayIndex(1 + s)].asString(), sets[s]->GetValueVector(0)[i]))
          << i << " " << s << " " << row.toStyledString();
  }
}

TEST_F(CsvConvertorTest, EmptyPathsAndEmptyBuffersAreSkipped) {
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 4); });
  // Arrays are allocated but nothing has been handed over, which is what makes this buffer empty
  // to CanConvert.
  auto empty = maker.Make();
  auto full = maker.Make();
  FillTime(*full, 0, 4);
  HandOver(*full, LocalTime(2024, 3, 5, 14, 7, 9));
  EXPECT_FALSE(CsvConvertor::CanConvert(empty.get(), true));
  EXPECT_FALSE(CsvConvertor::CanConvert(nullptr, true));
  CsvConvertor job(true, "");
  job.AddBuffer(full.get(), dir_.WFile(L"a"));
  job.AddBuffer(empty.get(), dir_.WFile(L"b"));
  job.AddBuffer(full.get(), L"");
  job.Run();
  std::int64_t done = 0, total = 0;
  job.GetProgress(done, total);
  // The total counts all three entries added, while done counts only the one written; the empty
  // buffer and the empty path are passed over without an error.
  EXPECT_EQ(done, 1);
  EXPECT_EQ(total, 3);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("a.csv")));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("b.csv")));
}

TEST_F(CsvConvertorTest, FailuresEndTheJobWithTheirText) {
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 10); });
  auto buffer = maker.Make();
  FillTime(*buffer, 0, 10);
  HandOver(*buffer, LocalTime(2024, 3, 5, 14, 7, 9));
  ExportQuestions questions;
  // The folder "missing" does not exist, so the first entry fails. The second is valid by itself
  // and shows that the job stops at the failure.
  Export(true, {{buffer.get(), dir_.WFile(L"missing/x")}, {buffer.get(), dir_.WFile(L"after")}}, &questions);
  ASSERT_EQ(questions.texts.size(), 1u);
  EXPECT_EQ(questions.texts[0], L"Error while exporting csv");
  EXPECT_NE(questions.details[0].find(L"missing/x"), std::wstring::npos) << Narrow(questions.details[0]);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("after.csv"))) << "the entries after the failing one";

  GetInstrumentGlobals().csvTrendFiles = false;
  BufferMaker storedMaker(kMeasTime, [](MeasDef& d) { SetSamples(d, 10); });
  auto stored = StoredTime(storedMaker);
  // The file is cut after the reader has opened it, so the loss appears only when the job loads
  // the records. The 7 in the name is the item id of the fixtures.
  std::filesystem::resize_file(dir_.File("data/Data_00007.bin"),
                               std::filesystem::file_size(dir_.File("data/Data_00007.bin")) - 30);
  ExportQuestions second;
  Export(false, {{stored.get(), dir_.WFile(L"cut")}}, &second);
  ASSERT_EQ(second.texts.size(), 1u);
  EXPECT_EQ(second.details[0], L"Data not loaded");
}

}  // namespace
