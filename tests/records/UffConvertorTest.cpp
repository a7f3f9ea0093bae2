/*
 * Exports measured buffers through UffConvertor and checks the resulting dataset 58 files from
 * outside, by running the read_uff.py reader and comparing its JSON with the values put in. A test
 * fills the live arrays of a buffer, hands them over with a time stamp and then runs a job,
 * because a buffer without handed-over data is refused. Later tests make file calls fail or kill
 * the process in the middle of an export, to show that a target name holds a whole file or the
 * previous one. The last test drives UffWriter directly and compares exact bytes.
 */
#include "records/UffConvertor.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "buffers/signals/DataBufferFresp.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "common/KillAtEachCall.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "records/BufferFixtures.h"
#include "records/ExportFile.h"
#include "records/UffWriter.h"
#include "records/RecordFixtures.h"

namespace {

using pm::test::BufferMaker;
using pm::test::ExportQuestions;
using pm::test::SetSamples;
using pm::test::HandOver;
using pm::test::LocalTime;
using pm::test::Narrow;
using pm::test::TempDir;

void Lines(MeasDef& d, std::int32_t n) { ASSERT_TRUE(d.SetLines(&n)); }

// Gives sample i a value that identifies it: the sign alternates, the decade cycles through seven
// powers of ten and the factor i + 1 keeps growing. Value(0) is 0.0012345678, Value(1) is
// -0.024691356 and Value(6) is about 8641.97. There are more digits than the file keeps, so
// rounding, sign and exponent are all exercised.
double Value(int i) { return (i % 2 == 0 ? 1.0 : -1.0) * 1.2345678e-3 * std::pow(10.0, i % 7) * (i + 1); }

// The file has six significant digits, as in 1.23457E-03. Rounding is off by at most half a unit
// of the last digit, which is 5e-6 relative to the value when the mantissa is near 1. The tiny
// absolute term only gives a stored zero a non-zero tolerance. A NaN on either side compares false
// and so fails.
bool SameTo6Digits(double read, double stored) {
  return std::fabs(read - stored) <= 5e-6 * std::fabs(stored) + 1e-300;
}

// Common ground of the convertor tests: Export runs one job and Read hands the written file to the
// outside reader. With all set, the target is a folder and not a file, so Export returns an empty
// value and the test reads the single files itself.
class UffConvertorTest : public ::testing::Test {
 protected:
  // Faults set with pm::FailCall outlive the job they were meant for. Clearing them here keeps a
  // test that leaves early, or never resets them itself, from breaking the file calls of the next
  // one.
  void TearDown() override { pm::ResetFaults(); }
  Json::Value Read(const std::wstring& path) { return pm::test::RunReader("read_uff.py", Narrow(path), dir_); }
  Json::Value Export(m7100::DataBuffer& buffer, const std::wstring& target, bool all = false,
                     ExportQuestions* questions = nullptr) {
    UffConvertor job;
    // Attached before Run, so that a failure the job tells ends up in questions->texts, where the
    // test can count it.
    if (questions != nullptr) questions->Attach(job);
    EXPECT_TRUE(UffConvertor::CanConvert(&buffer));
    job.allRecords = all;
    EXPECT_TRUE(job.SetJob(&buffer, target));
    job.Run();
    return all ? Json::Value() : Read(target);
  }
  // Also receives reader-out.json, which RunReader deletes and writes again on each Read. Tests
  // that count directory entries therefore look at the subfolder out and not at this folder.
  TempDir dir_;
};

// Checks the complete layout of a small file, header lines included. Seven values are one more
// than a data line holds, so a short last line is covered as well.
TEST_F(UffConvertorTest, TimeSignalOfSevenValues) {
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 7); });
  auto buffer = maker.Make();
  for (int i = 0; i < 7; ++i) dynamic_cast<m7100::DataBufferTime&>(*buffer).GetSamples()[i] = Value(i);
  HandOver(*buffer, LocalTime(2024, 3, 5, 14, 7, 9, 250));
  // The umlaut in the name shows that the wide path reaches the file system unharmed; Read passes
  // the same name to the reader as UTF-8.
  const Json::Value uff = Export(*buffer, dir_.WFile(L"time_ü.uff"));
  EXPECT_TRUE(uff["crlf"].asBool());
  // Line lengths without the line ends: the opening -1 and the 58, five id lines of which the date
  // takes 18, the 80 columns of the next record, 69 for the data form (three fields of 10 and
  // three of 13), four axis records of 67, then the data with 6 * 13 = 78 and 1 * 13, and the
  // closing -1.
  const std::vector<int> lengths = {6, 6, 80, 80, 18, 80, 80, 80, 69, 67, 67, 67, 67, 78, 13, 6};
  ASSERT_EQ(uff["lengths"].size(), lengths.size());
  for (std::size_t i = 0; i < lengths.size(); ++i) EXPECT_EQ(uff["lengths"][Json::ArrayIndex(i)].asInt(), lengths[i]) << i;
  const Json::Value& ds = uff["datasets"][0];
  EXPECT_EQ(ds["number"].asInt(), 58);
  const MeasDef& def = buffer->GetCurrentMeasDef();
  char title[100];
  // The channel in the definition counts from 0 and the title shows it from 1.
  std::snprintf(title, sizeof(title), "TIME WAVEFORM ch:%d B:%g-%gHz", *def.GetChannelPtrConst() + 1,
                static_cast<double>(*def.GetLowFrequencyPtrConst()), static_cast<double>(*def.GetHighFrequencyPtrConst()));
  EXPECT_EQ(ds["title"].asString(), title);
  EXPECT_EQ(ds["id2"].asString(), "NONE");
  // The 250 ms of the time stamp have no place in this line and are dropped.
  EXPECT_EQ(ds["date"].asString(), "05-Mar-24 14:07:09");
  EXPECT_EQ(ds["functionType"].asInt(), 1);
  EXPECT_EQ(ds["responseEntity"].asString(), "NONE");
  // In dataset 58 ordinate type 2 is real single precision and 5, used for the frequency response
  // below, is complex single precision.
  EXPECT_EQ(ds["ordinateType"].asInt(), 2);
  EXPECT_EQ(ds["count"].asInt(), 7);
  // Spacing 1 means even spacing: the abscissa follows from minimum and increment, and the data
  // lines carry ordinates alone.
  EXPECT_EQ(ds["spacing"].asInt(), 1);
  EXPECT_EQ(ds["abscissaMin"].asDouble(), 0.0);
  EXPECT_TRUE(SameTo6Digits(ds["abscissaIncrement"].asDouble(), 1.0 / def.GetSampleRate()));
  EXPECT_EQ(ds["axes"][0]["type"].asInt(), 17);
  EXPECT_EQ(ds["axes"][0]["label"].asString(), "Time");
  EXPECT_EQ(ds["axes"][0]["units"].asString(), "Seconds");
  EXPECT_EQ(ds["axes"][1]["label"].asString(), "Y");
  EXPECT_EQ(ds["axes"][1]["units"].asString(), std::string(def.GetUnitConst()->ToString().GetString()));
  EXPECT_EQ(ds["axes"][2]["label"].asString(), "NONE");
  EXPECT_EQ(ds["axes"][3]["units"].asString(), "NONE");
  EXPECT_EQ(ds["dataLines"].asInt(), 2);
  ASSERT_EQ(ds["values"].size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(SameTo6Digits(ds["values"][i].asDouble(), Value(i))) << i;
}

// Covers what differs from a time signal: a frequency axis that need not start at 0, and an
// ordinate type that follows the unit, here 11 for velocity.
TEST_F(UffConvertorTest, SpectrumInAVelocityUnit) {
  BufferMaker maker(kMeasSpectrum, [](MeasDef& d) {
    Lines(d, 100);
    ASSERT_TRUE(d.SetUnit(&m7100::kUnitMmPerS));
  });
  auto buffer = maker.Make();
  auto& spec = dynamic_cast<m7100::DataBufferSpec&>(*buffer);
  const std::uint32_t n = buffer->GetLiveHeader().valueCount;
  for (std::uint32_t i = 0; i < n; ++i) spec.GetArrayA()[i] = Value(static_cast<int>(i));
  buffer->GetLiveHeader().abscissaStart = 2.5;
  // The hand-over is written out because this header has to carry the start abscissa of 2.5 along
  // with the count and the time.
  MeasHeader header;
  header.itemId = pm::test::kBufferItemId;
  // Two seconds before the new year, a shift of an hour forward would change day, month and year
  // of the date line at once.
  header.time = LocalTime(2023, 12, 31, 23, 59, 58);
  header.valueCount = n;
  header.abscissaStart = 2.5;
  ASSERT_TRUE(buffer->NewData(header, true, false));
  const Json::Value ds = Export(*buffer, dir_.WFile(L"spec.uff"))["datasets"][0];
  EXPECT_EQ(ds["functionType"].asInt(), 12);
  EXPECT_EQ(ds["date"].asString(), "31-Dec-23 23:59:58");
  EXPECT_EQ(ds["abscissaMin"].asDouble(), 2.5);
  EXPECT_EQ(ds["axes"][0]["type"].asInt(), 18);
  EXPECT_EQ(ds["axes"][0]["label"].asString(), "Frequency");
  EXPECT_EQ(ds["axes"][1]["type"].asInt(), 11);
  EXPECT_EQ(ds["axes"][1]["label"].asString(), "Amplitude");
  EXPECT_EQ(ds["axes"][1]["units"].asString(), "mm/s RMS");
  EXPECT_EQ(ds["count"].asUInt(), n);
  for (std::uint32_t i = 0; i < n; ++i) ASSERT_TRUE(SameTo6Digits(ds["values"][i].asDouble(), Value(int(i)))) << i;
  // rfind with position 0 can match only at the start, so this asks whether the title begins with
  // the text; channel and band after it are left open.
  EXPECT_EQ(ds["title"].asString().rfind("SPECTRUM ch:", 0), 0u);
}

// One measurement gives two files: the complex response under the given name and the coherence, a
// real function of its own, beside it.
TEST_F(UffConvertorTest, FrequencyResponseOfAHammerAndAnAccelerometer) {
  BufferMaker maker(kMeasFrf, [](MeasDef& d) { Lines(d, 100); });
  auto buffer = maker.Make();
  auto& fresp = dynamic_cast<m7100::DataBufferFresp&>(*buffer);
  buffer->GetLiveHeader().valueCount = 4;
  double* re = fresp.GetInputAValues(4);
  double* im = fresp.GetInputBValues(4);
  double* coh = fresp.GetInputCValues(4);
  for (int i = 0; i < 4; ++i) {
    // The imaginary part takes its values three places further on and with the other sign, so that
    // swapped or doubled parts cannot pass. The coherence runs 1, 0.5, 0.333, 0.25.
    re[i] = Value(i);
    im[i] = -Value(i + 3);
    coh[i] = 1.0 / (i + 1);
  }
  AcSensor hammer, accelerometer;
  hammer.unit = m7100::kUnitNewton;
  accelerometer.unit = m7100::kUnitGAcc;
  buffer->GetLiveAcDescriptors().resize(2);
  // The order matters: descriptor 0 becomes the input and descriptor 1 the output. In the file the
  // output comes first, as the ordinate numerator in g, and the input follows as the denominator
  // in N.
  buffer->GetLiveAcDescriptors()[0] = hammer;
  buffer->GetLiveAcDescriptors()[1] = accelerometer;
  HandOver(*buffer, LocalTime(2024, 3, 5, 14, 7, 9));
  const Json::Value frf = Export(*buffer, dir_.WFile(L"export.uff"));
  const Json::Value& ds = frf["datasets"][0];
  EXPECT_EQ(ds["functionType"].asInt(), 4);
  EXPECT_EQ(ds["ordinateType"].asInt(), 5);
  EXPECT_EQ(ds["axes"][1]["type"].asInt(), 12);
  EXPECT_EQ(ds["axes"][1]["label"].asString(), "Out");
  EXPECT_EQ(ds["axes"][1]["units"].asString(), "g");
  EXPECT_EQ(ds["axes"][2]["type"].asInt(), 13);
  EXPECT_EQ(ds["axes"][2]["label"].asString(), "In");
  EXPECT_EQ(ds["axes"][2]["units"].asString(), "N");
  EXPECT_EQ(ds["dataLines"].asInt(), 2);
  EXPECT_EQ(frf["lengths"][13].asInt(), 78);
  EXPECT_EQ(frf["lengths"][14].asInt(), 26);
  ASSERT_EQ(ds["real"].size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(SameTo6Digits(ds["real"][i].asDouble(), Value(i))) << i;
    EXPECT_TRUE(SameTo6Digits(ds["imaginary"][i].asDouble(), -Value(i + 3))) << i;
  }
  EXPECT_EQ(ds["title"].asString().rfind("FRF ch:", 0), 0u);

  // The suffix _coh goes between the name and its extension.
  const Json::Value coherence = Read(dir_.WFile(L"export_coh.uff"))["datasets"][0];
  EXPECT_EQ(coherence["functionType"].asInt(), 6);
  EXPECT_EQ(coherence["axes"][1]["type"].asInt(), 1);
  EXPECT_EQ(coherence["axes"][1]["label"].asString(), "Coherence");
  EXPECT_EQ(coherence["axes"][1]["units"].asString(), "/");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(SameTo6Digits(coherence["values"][i].asDouble(), 1.0 / (i + 1)));
  EXPECT_EQ(coherence["title"].asString().rfind("COHERENCE ch:", 0), 0u);
}

// Lets one buffer write records into the folder data and a second one from the same maker_ open
// them, so the convertor works on stored records and not on live arrays.
class UffAllRecordsTest : public UffConvertorTest {
 protected:
  // Three stored time records, the first two within one millisecond.
  std::unique_ptr<m7100::DataBuffer> Stored() {
    auto writer = maker_.Make();
    std::filesystem::create_directories(dir_.File("data"));
    EXPECT_TRUE(writer->OpenOutputFile(dir_.WFile(L"data")));
    const FILETIME t0 = LocalTime(2024, 3, 5, 14, 7, 9, 123);
    FILETIME t1 = t0;
    t1.dwLowDateTime += 1;  // 100 ns later
    const FILETIME t2 = LocalTime(2024, 3, 5, 14, 7, 10, 0);
    const FILETIME times[] = {t0, t1, t2};
    for (int k = 0; k < 3; ++k) {
      // The factor k + 1 marks the record: its first value is 0.00123, 0.00247 or 0.00370. A file
      // with the content of a neighbouring record would be noticed.
      for (int i = 0; i < 5; ++i) dynamic_cast<m7100::DataBufferTime&>(*writer).GetSamples()[i] = Value(i) * (k + 1);
      HandOver(*writer, times[k]);
    }
    // Closed before the reader opens the same folder.
    EXPECT_TRUE(writer->CloseOutputFile());
    auto reader = maker_.Make();
    EXPECT_TRUE(reader->OpenFile(dir_.WFile(L"data"), L""));
    EXPECT_EQ(reader->GetIndex().Count(), 3);
    return reader;
  }
  BufferMaker maker_{kMeasTime, [](MeasDef& d) { SetSamples(d, 5); }};
};

TEST_F(UffAllRecordsTest, EveryRecordGetsAFileEvenInTheSameMillisecond) {
  auto buffer = Stored();
  std::filesystem::create_directories(dir_.File("out/old"));
  Export(*buffer, dir_.WFile(L"out"), true);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out/old"))) << "the folder is made anew";
  // File names are made of the local time down to the millisecond. The records 100 ns apart would
  // both be 09_123, so the second gets _2 instead of overwriting the first.
  const std::vector<std::wstring> names = {L"2024_03_05_14_07_09_123.uff", L"2024_03_05_14_07_09_123_2.uff",
                                           L"2024_03_05_14_07_10_000.uff"};
  for (int k = 0; k < 3; ++k) {
    const Json::Value ds = Read(dir_.WFile(L"out/" + names[k]))["datasets"][0];
    ASSERT_EQ(ds["values"].size(), 5u) << k;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(SameTo6Digits(ds["values"][i].asDouble(), Value(i) * (k + 1))) << k;
  }
  // Exactly three entries, so no temporary file is left either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File("out")), {}), 3);
}

TEST_F(UffAllRecordsTest, AFailedFileDoesNotEmptyTheFollowingOnes) {
  auto buffer = Stored();
  ExportQuestions questions;
  // The fault strikes the first file written, that of record 09_123. The job goes on afterwards,
  // and the other two have to be complete with five values each.
  pm::FailCall("_write", 1, ERROR_DISK_FULL);
  Export(*buffer, dir_.WFile(L"out"), true, &questions);
  ASSERT_EQ(questions.texts.size(), 1u);
  EXPECT_EQ(questions.texts[0], std::wstring(GetRetText(m7100::Write).GetString()));
  EXPECT_EQ(Read(dir_.WFile(L"out/2024_03_05_14_07_10_000.uff"))["datasets"][0]["values"].size(), 5u);
  EXPECT_EQ(Read(dir_.WFile(L"out/2024_03_05_14_07_09_123_2.uff"))["datasets"][0]["values"].size(), 5u);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out/2024_03_05_14_07_09_123.uff"))) << "no cut file";
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out/2024_03_05_14_07_09_123.uff.tmp")));
}

TEST_F(UffAllRecordsTest, UnreadableRecordIsDataNotLoaded) {
  auto buffer = Stored();
  // Taking 20 bytes off the end damages the last stored record alone, so the two before it can
  // still be exported.
  std::filesystem::resize_file(dir_.File("data/Data_00007.bin"),
                               std::filesystem::file_size(dir_.File("data/Data_00007.bin")) - 20);
  ExportQuestions questions;
  Export(*buffer, dir_.WFile(L"out"), true, &questions);
  ASSERT_EQ(questions.texts.size(), 1u);
  EXPECT_EQ(questions.texts[0], L"Data not loaded");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File("out")), {}), 2) << "files before it stay";
}

TEST_F(UffConvertorTest, TargetFolderThatCannotBeMadeIsTold) {
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 5); });
  auto buffer = maker.Make();
  HandOver(*buffer, LocalTime(2024, 3, 5, 14, 7, 9));
  // A plain file called "file" stands where a folder would be needed, so file/sub cannot be
  // created.
  pm::test::WriteFileBytes(dir_.File("file"), "x");
  ExportQuestions questions;
  UffConvertor job;
  questions.Attach(job);
  job.allRecords = true;
  job.SetJob(buffer.get(), dir_.WFile(L"file/sub"));
  job.Run();
  ASSERT_EQ(questions.texts.size(), 1u);
  // Only the presence of a message is checked here, not its wording.
  EXPECT_FALSE(questions.texts[0].empty());

  // A single export does not create a missing folder. Opening the file fails, and that is told
  // with the FileDescriptor text.
  ExportQuestions second;
  UffConvertor single;
  second.Attach(single);
  single.SetJob(buffer.get(), dir_.WFile(L"missing/x.uff"));
  single.Run();
  ASSERT_EQ(second.texts.size(), 1u);
  EXPECT_EQ(second.texts[0], std::wstring(GetRetText(m7100::FileDescriptor).GetString()));
}

// A full disc, a folder that takes no new file, a sync or a rename that fails: the
// failure is told, the export of the same name from before stays whole under its name,
// and nothing is left under the temporary name.
TEST_F(UffConvertorTest, AFailedFileKeepsTheOldExportAndLeavesNoTemporary) {
  // 16384 values make 2730 full lines of 80 bytes with their line ends and one of four values,
  // about 218 kB. That takes several _write calls, which the case of a failing third one depends
  // on.
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 16384); });
  auto buffer = maker.Make();
  double* samples = dynamic_cast<m7100::DataBufferTime&>(*buffer).GetSamples();
  for (int i = 0; i < 16384; ++i) samples[i] = Value(i);
  HandOver(*buffer, LocalTime(2024, 3, 5, 14, 7, 9));
  // One fault: the nth call of the named function fails with error, and told is the return code
  // whose text the user has to see.
  struct Case {
    const char* call;
    unsigned nth;
    DWORD error;
    m7100::Ret told;
  };
  // The cases follow the life of the temporary file: nothing written yet, a part already written,
  // not even opened, written but not synced, and synced but not renamed. Only the failed open is
  // told as FileDescriptor; the others count as write errors.
  const Case cases[] = {{"_write", 1, ERROR_DISK_FULL, m7100::Write},
                        {"_write", 3, ERROR_DISK_FULL, m7100::Write},
                        {"_wsopen_s", 1, ERROR_ACCESS_DENIED, m7100::FileDescriptor},
                        {"_commit", 1, ERROR_DISK_FULL, m7100::Write},
                        {"MoveFileExW", 1, ERROR_ACCESS_DENIED, m7100::Write}};
  const std::string target = dir_.File("x.uff");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth));
    // Put back for each case, and before the fault is set, so that this write is not the one that
    // fails.
    pm::test::WriteFileBytes(target, "the export before");
    ExportQuestions questions;
    UffConvertor job;
    questions.Attach(job);
    job.SetJob(buffer.get(), dir_.WFile(L"x.uff"));
    pm::FailCall(c.call, c.nth, c.error, 1000);
    job.Run();
    // Has to come before the checks, which use file calls of their own.
    pm::ResetFaults();
    ASSERT_EQ(questions.texts.size(), 1u);
    EXPECT_EQ(questions.texts[0], std::wstring(GetRetText(c.told).GetString()));
    EXPECT_EQ(pm::test::ReadFileBytes(target), "the export before");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
  }
  // Without a fault the same job replaces the old file with the whole export.
  Export(*buffer, dir_.WFile(L"x.uff"));
  EXPECT_EQ(Read(dir_.WFile(L"x.uff"))["datasets"][0]["values"].size(), 16384u);
  EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
}

// Killed before each of its file calls, an export over an older one leaves the older file
// or the whole new one under the name, never a cut or empty one.
TEST_F(UffConvertorTest, AKillLeavesTheOldExportOrTheWholeNewOne) {
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 16384); });
  auto buffer = maker.Make();
  double* samples = dynamic_cast<m7100::DataBufferTime&>(*buffer).GetSamples();
  for (int i = 0; i < 16384; ++i) samples[i] = Value(i);
  HandOver(*buffer, LocalTime(2024, 3, 5, 14, 7, 9));
  Export(*buffer, dir_.WFile(L"whole.uff"));
  // The reference for the comparison byte by byte. It was exported under another name, so the
  // content must not depend on the file's name or on when the export ran.
  const std::string whole = pm::test::ReadFileBytes(dir_.File("whole.uff"));
  const TempDir runs(TempDir::Place::Memory);
  const unsigned kills = pm::test::KillAtEachCall(
      runs.path(),
      [](const std::string& root) {
        // Prepares the folder of one run with the older export in place.
        std::filesystem::create_directories(root);
        pm::test::WriteFileBytes(root + "/x.uff", "the export before");
      },
      [&](const std::string& root) {
        // Calls WriteDatasets directly, without SetJob and Run, and gives its result to
        // KillAtEachCall.
        UffConvertor job;
        return job.WriteDatasets(*buffer, 0, pm::Utf8ToWide(root + "/x.uff"));
      },
      [&](const pm::test::KillRun& run) {
        const std::string now = pm::test::ReadFileBytes(run.root + "/x.uff");
        EXPECT_TRUE(now == "the export before" || now == whole) << run.killedAt << ": " << now.size() << " bytes";
        // killedAt 0 is the run that was not killed. There the older file is no longer good enough
        // and the new one has to be complete.
        if (run.killedAt == 0) {
          EXPECT_EQ(now, whole);
        }
      });
  // Guards against a test that passes because nothing was killed: opening, writing, syncing and
  // renaming are at least four calls.
  EXPECT_GE(kills, 4u);
}

// Fixed-format readers take a number in every real field: what has none (not a number,
// infinities, the no-value marks of doubles and floats) is written as zero.
TEST_F(UffConvertorTest, ValuesWithoutANumberAreWrittenAsZero) {
  const double kNoValues[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), DBL_MAX, static_cast<double>(FLT_MAX)};
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 7); });
  auto buffer = maker.Make();
  double* samples = dynamic_cast<m7100::DataBufferTime&>(*buffer).GetSamples();
  for (int i = 0; i < 5; ++i) samples[i] = kNoValues[i];
  samples[5] = -2.5;
  // Very large but still a number, so it must be kept. 8.98847E+307 has 12 characters and just
  // fits the 13 columns with a leading blank.
  samples[6] = DBL_MAX / 2;
  HandOver(*buffer, LocalTime(2024, 3, 5, 14, 7, 9));
  Export(*buffer, dir_.WFile(L"t.uff"));
  const std::string bytes = pm::test::ReadFileBytes(dir_.File("t.uff"));
  // Five zeros and -2.5 fill the first line and the large value stands alone on the second. The
  // zeros keep their columns, so later values do not move.
  const std::size_t data = bytes.find("  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00 -2.50000E+00\r\n"
                                      " 8.98847E+307\r\n");
  EXPECT_NE(data, std::string::npos) << bytes;
  // DBL_MAX and FLT_MAX are searched for in their printed form as well, since they would look like
  // ordinary numbers to a reader.
  for (const char* word : {"NAN", "nan", "INF", "inf", "1.79769E+308", "3.40282E+38"})
    EXPECT_EQ(bytes.find(word), std::string::npos) << word;

  UffWriter writer;
  {
    // The inner block ends the first file before the same writer serves a second one.
    ExportFile file(dir_.WFile(L"w.uff"), writer);
    writer.Clear();
    ASSERT_TRUE(file.Create());
    writer.WriteRealValues(kNoValues, 5, 1.0);
    writer.WriteReal(std::nan(""), 5, 13);
    // Five from the array and one from the single field: both ways of writing a real count their
    // replacements.
    EXPECT_EQ(writer.GetReplacedCount(), 6);
  }
  ExportFile next(dir_.WFile(L"w2.uff"), writer);
  writer.Clear();
  ASSERT_TRUE(next.Create());
  EXPECT_EQ(writer.GetReplacedCount(), 0) << "counted per file";
}

// A buffer needs both a supported measurement type and handed-over data. The orbit is refused
// although it holds data, and the time signal because it has none.
TEST_F(UffConvertorTest, WhatCanBeConverted) {
  EXPECT_FALSE(UffConvertor::CanConvert(nullptr));
  BufferMaker empty(kMeasTime, [](MeasDef& d) { SetSamples(d, 5); });
  EXPECT_FALSE(UffConvertor::CanConvert(empty.Make().get()));
  BufferMaker orbit(kMeasOrbit, [](MeasDef& d) { SetSamples(d, 5); });
  auto o = orbit.Make();
  HandOver(*o, LocalTime(2024, 3, 5, 14, 7, 9));
  EXPECT_FALSE(UffConvertor::CanConvert(o.get()));
  BufferMaker envelope(kMeasEnvTime, [](MeasDef& d) { SetSamples(d, 5); });
  auto e = envelope.Make();
  HandOver(*e, LocalTime(2024, 3, 5, 14, 7, 9));
  EXPECT_TRUE(UffConvertor::CanConvert(e.get()));
  const Json::Value ds = Export(*e, dir_.WFile(L"env.uff"))["datasets"][0];
  EXPECT_EQ(ds["title"].asString().rfind("DEMOD TIME WAVEFORM ch:", 0), 0u);
}

// The writer over the export file the convertor writes through: what the dataset's end flushes is in place.
TEST(UffWriterTest, FieldsAreCutAtTheirWidthAndTheLine) {
  TempDir dir;
  UffWriter writer;
  ExportFile file(dir.WFile(L"w.uff"), writer);
  writer.Clear();
  ASSERT_TRUE(file.Create());
  // The type takes 10 columns and three zeros take 5 each; label and unit are cut to 20
  // characters, each after a blank. That makes 10 + 15 + 21 + 21 = 67 columns.
  writer.WriteAxisRecord(8, "a label longer than twenty", "units longer than twenty chars");
  // Of the 90 characters, 80 remain.
  writer.WriteIdLine(std::string(90, 'T'));
  // With a count of 0 the null pointer is not read and not even a line end is written: the next
  // record follows the id line directly.
  writer.WriteRealValues(nullptr, 0, 1.0);
  // With 0 and 3 in the second and third field, the 5.0 and 6.0 handed in come out as zeros.
  writer.WriteDataFormRecord(2, 0, 3, 5.0, 6.0, 0.0);
  // A sign and a three-digit exponent use all 13 columns, so the next field follows without a gap.
  // The integer after it keeps its first four digits, which gives -1.50000E-1001234.
  writer.WriteReal(-1.5e-100, 5, 13);
  writer.WriteInt(123456789, 4);
  writer.EndLine();
  writer.EndDataset();
  // Finish comes before the bytes are compared; only then does the file have to stand complete
  // under its name.
  ASSERT_EQ(file.Finish(), m7100::NoError);
  EXPECT_EQ(pm::test::ReadFileBytes(dir.File("w.uff")),
            "         8    0    0    0 a label longer than  units longer than tw\r\n" + std::string(80, 'T') +
                "\r\n         2         0         3  0.00000E+00  0.00000E+00  0.00000E+00\r\n-1.50000E-1001234\r\n"
                "    -1\r\n");
}

}  // namespace
