/*
 * Checks the inversion of complex spectrum values, first on single pairs and then on whole records
 * in a data file. The fixture writes records into a temporary file with Append, which notes where
 * each payload starts. A test then runs InvertRecordsOfFile on that file and reads the pairs back
 * through Records, or compares the raw bytes. Append has to come before Records, since the noted
 * offsets are the only guide to the payloads.
 */
#include "modules/analyser/InvertedRecords.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/TempDir.h"
#include "core/io/StreamFile.h"
#include "datamodel/measdef/MeasDef.h"
#include "files/DataFileRecord.h"

namespace {

namespace fs = std::filesystem;
using Pairs = std::vector<std::pair<double, double>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The expected values are z divided by |z| squared: for 3 + 4i that is 3/25 = 0.12 and 4/25 =
// 0.16. Zero has no inverse and must come back as zero, not as infinity or NaN.
TEST(InvertComplexPair, InvertsTheMagnitudeAndKeepsThePhase) {
  struct Case {
    double re, im, wantRe, wantIm;
  } cases[] = {
      {3.0, 4.0, 0.12, 0.16},      // |z| 5 -> 1/5 at the same angle
      {0.0, 0.0, 0.0, 0.0},        // nothing to invert: stays
      {-2.0, 0.0, -0.5, 0.0},      // the phase of pi stays
      {0.0, -0.25, 0.0, -4.0},
      {1e-3, 1e-3, 500.0, 500.0},  // 1/(sqrt 2 e-3) at 45 degrees
  };
  for (const Case& c : cases) {
    double re = c.re;
    double im = c.im;
    InvertComplexPair(re, im);
    // The inputs are printed from c because re and im have been overwritten by now.
    EXPECT_NEAR(re, c.wantRe, 1e-12) << c.re << " " << c.im;
    EXPECT_NEAR(im, c.wantIm, 1e-12) << c.re << " " << c.im;
  }
  // A pair with a missing value is missing in both.
  double re = kNaN;
  double im = 1.0;
  InvertComplexPair(re, im);
  EXPECT_TRUE(std::isnan(re) && std::isnan(im));
  // DBL_MAX marks a missing value just as NaN does, and the marker found in one part is carried to
  // the other. The comparison is exact because a marker must survive bit for bit.
  re = 2.0;
  im = DBL_MAX;
  InvertComplexPair(re, im);
  EXPECT_EQ(re, DBL_MAX);
  EXPECT_EQ(im, DBL_MAX);
}

// A data file of spectrum records written by the program's record writer: each record the
// real parts, then the imaginary parts.
class InvertedRecordsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    def_ = MeasDef::Default();
    ASSERT_TRUE(def_.SetType(kMeasSpectrum));
    path_ = fs::path(dir_.path()) / "Data_00004.bin";
  }
  // A claimedCount of 0 means the header tells the truth; another value makes the header disagree
  // with the pairs really written.
  void Append(std::uint32_t itemId, const Pairs& pairs, std::uint32_t claimedCount = 0) {
    m7100::StreamFile file;
    ASSERT_TRUE(file.OpenAppend(path_.wstring().c_str()));
    MeasHeader header;
    header.itemId = itemId;
    header.valueCount = claimedCount != 0 ? claimedCount : static_cast<std::uint32_t>(pairs.size());
    // 16 bytes a pair: two doubles of 8 bytes.
    header.payloadSize = 16 * header.valueCount;
    MeasDef def = def_;
    ASSERT_NE(AppendDataRecord(file, header, def, {}, {}), 0u);
    // The size just after the record header is appended is the offset of the first real part. The
    // true pair count is kept, not the claimed one, so Records never reads past what was written.
    payloads_.push_back({file.Size(), pairs.size()});
    for (const auto& pair : pairs) ASSERT_TRUE(file.WriteDouble(pair.first));
    for (const auto& pair : pairs) ASSERT_TRUE(file.WriteDouble(pair.second));
  }
  // The pairs of every record, read where they were written.
  std::vector<Pairs> Records() {
    // EXPECT is used throughout because gtest's ASSERT macros return without a value and so need a
    // void function.
    std::vector<Pairs> out;
    m7100::StreamFile file;
    EXPECT_TRUE(file.OpenRead(path_.wstring().c_str()));
    for (const auto& [offset, count] : payloads_) {
      EXPECT_TRUE(file.SeekBegin(offset));
      Pairs pairs(count);
      for (auto& pair : pairs) EXPECT_TRUE(file.ReadDouble(pair.first));
      for (auto& pair : pairs) EXPECT_TRUE(file.ReadDouble(pair.second));
      out.push_back(pairs);
    }
    return out;
  }
  std::string Bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void ExpectPairs(const Pairs& got, const Pairs& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      for (auto [g, w] : {std::pair{got[i].first, want[i].first}, std::pair{got[i].second, want[i].second}}) {
        // NaN compares unequal to itself, so a tolerance check could never pass for it.
        if (std::isnan(w)) {
          EXPECT_TRUE(std::isnan(g)) << i;
        } else {
          EXPECT_NEAR(g, w, 1e-12) << i;
        }
      }
    }
  }

  pm::test::TempDir dir_;
  MeasDef def_;
  fs::path path_;
  std::vector<std::pair<std::int64_t, std::size_t>> payloads_;
};

TEST_F(InvertedRecordsFile, LeavesTheFirstRecordAndInvertsTheLaterOnesOfTheItem) {
  const Pairs values{{3.0, 4.0}, {0.0, 0.0}, {kNaN, 1.0}};
  Append(4, values);
  Append(4, values);
  Append(4, {{0.5, 0.0}, {0.0, 2.0}, {-1.0, 0.0}});
  Append(9, values);  // another item's record ends the walk
  ASSERT_EQ(InvertRecordsOfFile(path_.wstring(), def_, 4), InvertRecordsResult::kInverted);
  const std::vector<Pairs> records = Records();
  ASSERT_EQ(records.size(), 4u);
  ExpectPairs(records[0], values);
  // The third pair held 1.0 as its imaginary part, but its NaN real part makes both missing.
  ExpectPairs(records[1], {{0.12, 0.16}, {0.0, 0.0}, {kNaN, kNaN}});
  ExpectPairs(records[2], {{2.0, 0.0}, {0.0, 0.5}, {-1.0, 0.0}});
  ExpectPairs(records[3], values);
  EXPECT_FALSE(fs::exists(path_.string() + ".tmp"));
  EXPECT_FALSE(fs::exists(path_.string() + ".backup"));
  // Twice inverted is the measured record again.
  ASSERT_EQ(InvertRecordsOfFile(path_.wstring(), def_, 4), InvertRecordsResult::kInverted);
  // The 1.0 beside the NaN is not recovered: a half-missing pair stays wholly missing after the
  // first inversion.
  ExpectPairs(Records()[1], {{3.0, 4.0}, {0.0, 0.0}, {kNaN, kNaN}});
}

TEST_F(InvertedRecordsFile, ARecordShorterThanItsHeaderSaysChangesNothing) {
  Append(4, {{1.0, 1.0}});
  Append(4, {{3.0, 4.0}});
  // The header promises 48 bytes and only 32 follow.
  Append(4, {{3.0, 4.0}, {5.0, 12.0}}, 3);  // claims three pairs, holds two: the file ends inside it
  // The second record is complete and could be inverted, so equal bytes show that no partial
  // result reaches the file.
  const std::string before = Bytes();
  EXPECT_EQ(InvertRecordsOfFile(path_.wstring(), def_, 4), InvertRecordsResult::kCountsDontFit);
  EXPECT_EQ(Bytes(), before);
  EXPECT_FALSE(fs::exists(path_.string() + ".tmp"));
  // A missing file is a read failure.
  EXPECT_EQ(InvertRecordsOfFile((fs::path(dir_.path()) / "Data_00005.bin").wstring(), def_, 5),
            InvertRecordsResult::kReadFailed);
}

}  // namespace
