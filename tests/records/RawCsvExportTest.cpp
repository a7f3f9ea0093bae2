/*
 * Converts recorded raw files to CSV and checks the text, the result code and what becomes of a
 * file already there. A test writes a fixture record into the source folder, damages it where
 * needed, and Export runs a Conversion that hands it to the CSV encoder. Result 0 means the job
 * ended in order, which includes a declined overwrite and a cancel. The content is then compared
 * as bytes or as rows parsed by the script.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/MainLogCapture.h"
#include "core/fs/LongProcessListener.h"
#include "projects/Conversion.h"
#include "records/RecordFixtures.h"
#include "records/tools/EncoderCsv.h"
#include "records/tools/RecordConverter.h"

namespace {

using pm::test::Narrow;
using pm::test::RecordSpec;
using pm::test::TempDir;
using pm::test::WriteFixtureRecord;

struct Listener : m7100::ILongProcessListener {
  // A negative value, the default, means the listener never cancels.
  int cancelAfter = -1;  // blocks
  void OnProgress() override {
    // done counts bytes of the data file, 50192 to a block: with cancelAfter = 1 the flag is set
    // at the first report of 50192 bytes or more.
    if (cancelAfter >= 0 && done.load() >= static_cast<std::uint64_t>(cancelAfter) * 50192u) cancel = true;
  }
};

class RawCsvExportTest : public ::testing::Test {
 protected:
  // Source and target folder are made before each test, so a refused export can be recognised by a
  // target folder that is still empty.
  void SetUp() override {
    source_ = dir_.WFile(L"records");
    target_ = dir_.WFile(L"csv");
    std::filesystem::create_directories(dir_.File("records"));
    std::filesystem::create_directories(dir_.File("csv"));
  }

  // Without a question an existing target is kept, the same as when the answer is no. Creator and
  // conversion are made anew for each call, so nothing carries over between runs.
  int Export(const std::vector<std::wstring>& names, Tools::OverwriteQuestion question = {},
             m7100::ILongProcessListener* listener = nullptr) {
    auto creator = std::make_shared<Tools::RecordConverterCreator>(std::make_shared<Tools::EcoderCsvCreator>());
    creator->SetOverwriteQuestion(std::move(question));
    // "class": the result code of the same name would hide the job.
    class m7100::Conversion conversion(source_, target_, names, creator, listener);
    return conversion.Run();
  }
  std::string CsvPath(const std::wstring& name) const { return Narrow(target_ + L"/" + name + L".csv"); }
  Json::Value Read(const std::wstring& name) { return pm::test::RunReader("read_csv.py", CsvPath(name), dir_); }

  TempDir dir_;
  std::wstring source_;
  std::wstring target_;
};

// Six significant digits of the value, as the file must hold it.
bool SameTo6Digits(double a, double b) {
  // Settles equal infinities, whose difference would be NaN. There is no absolute allowance below,
  // so 0 matches nothing but 0.
  if (a == b) return true;
  return std::fabs(a - b) <= 5e-6 * std::max(std::fabs(a), std::fabs(b));
}

TEST_F(RawCsvExportTest, RowsHoldTheSamplesInTheSensorsUnits) {
  RecordSpec spec;
  spec.blocks = 2;
  WriteFixtureRecord(source_, L"rec", spec);
  ASSERT_EQ(Export({L"rec"}), 0);
  const std::string bytes = pm::test::ReadFileBytes(CsvPath(L"rec"));
  // The text must start with "fs:", so a byte order mark in front would fail here.
  EXPECT_EQ(bytes.rfind("fs:65536;\r\nAC1[mm/s];AC3[g];TRIG;\r\n", 0), 0u) << bytes.substr(0, 60);
  const Json::Value csv = Read(L"rec");
  EXPECT_FALSE(csv["bom"].asBool());
  EXPECT_TRUE(csv["crlf"].asBool());
  const Json::Value& rows = csv["rows"];
  ASSERT_EQ(rows.size(), 2u + 2u * 8192u);
  EXPECT_EQ(rows[0].size(), 2u);  // "fs:65536" and the empty field after the last ";"
  const double pi = std::acos(-1.0);
  // The loop stops after five wrong rows, so that a general error does not print all 16384.
  int wrong = 0;
  for (Json::ArrayIndex s = 0; s < 2u * 8192u && wrong < 5; ++s) {
    const Json::Value& row = rows[s + 2];
    ASSERT_EQ(row.size(), 4u) << s;
    const double slot0 = std::strtod(row[0].asCString(), nullptr);
    const double slot2 = std::strtod(row[1].asCString(), nullptr);
    // A cosine of 30 Hz at 65536 samples a second, counted on over the block border. A block lasts
    // 0.125 s or 3.75 periods, so the second one starts at 0 and not at 1.41421: a repeated first
    // block would be noticed.
    const double expected = 1.414213562373095 * std::cos(2.0 * pi * 30.0 * s / 65536.0);
    // One count of the stored code is 1.6e-5 of the sensor's unit: the comparison allows it.
    if (std::fabs(slot0 - expected) > 2e-5 || !SameTo6Digits(slot2, 10.0) ||
        row[2].asString() != (s % 512 == 0 ? "1" : "0") || row[3].asString() != "") {
      ADD_FAILURE() << "row " << s << ": " << row.toStyledString();
      ++wrong;
    }
  }
}

TEST_F(RawCsvExportTest, RecordWithoutBlocksGivesTheTwoHeaderRows) {
  RecordSpec spec;
  spec.blocks = 0;
  WriteFixtureRecord(source_, L"rec", spec);
  ASSERT_EQ(Export({L"rec"}), 0);
  EXPECT_EQ(pm::test::ReadFileBytes(CsvPath(L"rec")), "fs:65536;\r\nAC1[mm/s];AC3[g];TRIG;\r\n");
}

TEST_F(RawCsvExportTest, ExistingTargetIsKeptOnNoAndReplacedOnYes) {
  WriteFixtureRecord(source_, L"rec", RecordSpec{});
  pm::test::WriteFileBytes(CsvPath(L"rec"), "old;\r\n");
  // Collects the names asked about; two entries at the end show that the run without a question
  // asked nobody.
  std::vector<std::wstring> asked;
  EXPECT_EQ(Export({L"rec"}, [&](const std::wstring& n) { asked.push_back(n); return false; }), 0);
  EXPECT_EQ(pm::test::ReadFileBytes(CsvPath(L"rec")), "old;\r\n");
  EXPECT_EQ(Export({L"rec"}), 0);  // no question: kept
  EXPECT_EQ(pm::test::ReadFileBytes(CsvPath(L"rec")), "old;\r\n");
  EXPECT_EQ(Export({L"rec"}, [&](const std::wstring& n) { asked.push_back(n); return true; }), 0);
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"rec", L"rec"}));
  // Three blocks of 8192 samples, the default of RecordSpec, after the two head rows.
  EXPECT_EQ(Read(L"rec")["rows"].size(), 2u + 3u * 8192u);
}

TEST_F(RawCsvExportTest, BadBlockHeadFailsAndKeepsTheOldTarget) {
  RecordSpec spec;
  spec.badBlock = 1;
  WriteFixtureRecord(source_, L"rec", spec);
  pm::test::WriteFileBytes(CsvPath(L"rec"), "old;\r\n");
  // The answer is yes, and still the old file survives: it is replaced only once the conversion
  // has succeeded. The value compared with is the result code, not the class of the same name.
  EXPECT_EQ(Export({L"rec"}, [](const std::wstring&) { return true; }), m7100::Conversion);
  EXPECT_EQ(pm::test::ReadFileBytes(CsvPath(L"rec")), "old;\r\n");
  EXPECT_FALSE(std::filesystem::exists(CsvPath(L"rec") + ".tmp"));
}

TEST_F(RawCsvExportTest, DamagedHeadersAndMissingRecordsAreRefused) {
  WriteFixtureRecord(source_, L"rate0", RecordSpec{});
  pm::test::ChangeRecordSetup(source_, L"rate0", [](RecordingSetup& s) { s.channels.sampleRate = 0; });
  WriteFixtureRecord(source_, L"slot9", RecordSpec{});
  pm::test::ChangeRecordSetup(source_, L"slot9", [](RecordingSetup& s) { s.channelNumbers[3] = 9; });
  EXPECT_EQ(Export({L"rate0"}), m7100::Conversion);
  EXPECT_EQ(Export({L"slot9"}), m7100::Conversion);
  EXPECT_EQ(Export({L"missing"}), m7100::Read);
  // Checked after all three refusals, so neither a started CSV file nor a temporary one may remain
  // from any of them.
  EXPECT_TRUE(std::filesystem::is_empty(Narrow(target_)));
}

TEST_F(RawCsvExportTest, CancelKeepsTheBlocksWrittenSoFar) {
  WriteFixtureRecord(source_, L"rec_ä", RecordSpec{});
  Listener listener;
  listener.cancelAfter = 1;
  ASSERT_EQ(Export({L"rec_ä"}, {}, &listener), 0);
  EXPECT_TRUE(listener.cancel.load());
  const Json::Value rows = Read(L"rec_ä")["rows"];
  // A cancel takes effect between blocks at the earliest after the first, so the file has at least
  // 8194 rows but fewer than the full 24578. It stands under its final name.
  EXPECT_GE(rows.size(), 2u + 8192u);
  EXPECT_LT(rows.size(), 2u + 3u * 8192u);
  EXPECT_FALSE(std::filesystem::exists(CsvPath(L"rec_ä") + ".tmp"));
}

TEST_F(RawCsvExportTest, WorkSizeIsTheDataFile) {
  WriteFixtureRecord(source_, L"rec", RecordSpec{});
  Tools::RecordConverter converter(source_ + L"/rec", target_ + L"/rec.csv", 0,
                                   std::make_shared<Tools::EncoderCsv>(), nullptr);
  // The work size is in bytes, 3 * 50192 = 150576 for the default record, the same measure in
  // which the listener above counts progress.
  EXPECT_EQ(converter.GetWorkSize(), 3u * 50192u);
}

}  // namespace
