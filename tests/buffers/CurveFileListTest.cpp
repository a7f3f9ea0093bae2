/*
 * Checks how CurveFileList turns a text table of x, low and high into a step-shaped limit band,
 * and how measured values are then tested against it. The fixture's signal set is the shared
 * state: values sit in channel 0, while parsing or loading writes the band into channels 1 and 2.
 * Parsing is tested on strings first, then loading from a list of paths with its result codes, and
 * last the comparison, which needs a successful load before it checks anything.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "buffers/CurveFileList.h"
#include "common/TempDir.h"
#include "core/values/ValueFunctions.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "datamodel/signals/SignalSet.h"

namespace {

using pm::test::TempDir;
using pm::test::WriteFileBytes;

// Stands for an open side in the tables below. Expect turns it into -DBL_MAX for a lower limit and
// leaves it as DBL_MAX for an upper one, so that comparisons with any finite value pass.
constexpr double kFree = DBL_MAX;

struct Band {
  std::vector<double> low, high;
};

// A set whose channel 0 holds the measured values; the band goes into channels 1 and 2.
class CurveFileListTest : public ::testing::Test {
 protected:
  m7100::SignalSet set_{L"curve", nullptr};

  // Builds a new list for each call, so step and point count can vary while the signal set stays
  // the same. The pointer given through out is valid until the next Parse replaces list_.
  int Parse(const std::string& text, double step, int points, CurveFileList** out = nullptr) {
    list_ = std::make_unique<CurveFileList>(std::vector<std::wstring>{}, &set_, step, points);
    std::istringstream stream(text);
    if (out) *out = list_.get();
    return list_->ParseTable(stream);
  }
  Band Limits() const { return {set_.GetValueVector(1), set_.GetValueVector(2)}; }
  // Limits given as (low, high) pairs; kFree is "no limit" on either side.
  static Band Expect(std::initializer_list<std::pair<double, double>> points) {
    Band b;
    for (const auto& [lo, hi] : points) {
      b.low.push_back(lo == kFree ? -DBL_MAX : lo);
      b.high.push_back(hi);
    }
    return b;
  }

  std::unique_ptr<CurveFileList> list_;
};

// A line's limits hold from its own index up to the next line's, where the index is x divided by
// the step, rounded. In "two lines" x = 10 with step 2 gives index 5: points 0 to 4 get {1, 2},
// point 5 gets {3, 4}, and the points after the last line are free.
TEST_F(CurveFileListTest, StepCurvesFromTheLines) {
  const auto free = std::make_pair(kFree, kFree);
  const struct {
    const char* name;
    std::string text;
    double step;
    int points;
    Band expected;
  } cases[] = {
      {"header only", "x;low;high\n", 2.0, 3, Expect({free, free, free})},
      {"two lines", "x;low;high\n0;1;2\n10;3;4\n", 2.0, 8,
       Expect({{1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {3, 4}, free, free})},
      {"text after the number, blanks before it", "h\n0; 1.5 mm;2 mm/s\n", 1.0, 2, Expect({{1.5, 2}, free})},
      {"negative x by its magnitude", "h\n-4;1;2\n", 1.0, 6, Expect({free, free, free, free, {1, 2}, free})},
      {"CRLF lines and a final line break", "h\r\n1;-1;1\r\n2;-2;2\r\n", 1.0, 4, Expect({free, {-1, 1}, {-2, 2}, free})},
      {"rounded index, halves away from zero", "h\n0.5;1;2\n2.4;3;4\n", 1.0, 4, Expect({free, {1, 2}, {3, 4}, free})},
      {"fields after the third ignored", "h\n0;1;2;junk;9\n", 1.0, 1, Expect({{1, 2}})},
      {"8-bit text in header and fields", "\xb5m \xe4\xf6\n0;1 \xb0\xb5;2\xff\n", 1.0, 1, Expect({{1, 2}})},
      // A point beyond the curve ends the band; even a bad line after it is not read.
      {"huge x ends the band", "h\n1;1;2\n1e300;5;6\nnot a line\n", 2.0, 3, Expect({free, {1, 2}, {1, 2}})},
      {"x at the point count ends the band", "h\n0;1;2\n3;5;6\n", 1.0, 3, Expect({{1, 2}, {1, 2}, {1, 2}})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Parse(c.text, c.step, c.points), 0) << c.name;
    const Band b = Limits();
    EXPECT_EQ(b.low, c.expected.low) << c.name;
    EXPECT_EQ(b.high, c.expected.high) << c.name;
  }
  // A line of a megabyte: the number in front counts, the rest of the field is ignored.
  std::string longLine = "h\n0;1;2" + std::string(1 << 20, 'z') + "\n";
  EXPECT_EQ(Parse(longLine, 1.0, 1), 0);
  EXPECT_EQ(Limits().high, std::vector<double>{2});
}

TEST_F(CurveFileListTest, BadLinesAndArguments) {
  const struct {
    const char* name;
    std::string text;
    double step;
    int result;
    unsigned errorLine;
    std::size_t keptPoints;  // what was written before the error stays
  } cases[] = {
      {"not increasing", "h\n4;1;2\n3;1;2\n", 1.0, 27, 3, 5},
      {"same index", "h\n4;1;2\n4.2;1;2\n", 1.0, 27, 3, 5},
      {"empty line among the lines", "h\n0;1;2\n\n2;1;2\n", 1.0, 27, 3, 1},
      {"empty line before the end", "h\n0;1;2\n\n", 1.0, 27, 3, 1},
      {"blank CRLF line", "h\r\n0;1;2\r\n\r\n", 1.0, 27, 3, 1},
      {"two fields", "h\n0;1\n", 1.0, 27, 2, 0},
      {"field without a number", "h\n0;low;2\n", 1.0, 27, 2, 0},
      {"NaN", "h\n0;nan;2\n", 1.0, 27, 2, 0},
      {"infinite limit", "h\n0;1;inf\n", 1.0, 27, 2, 0},
      {"empty file", "", 1.0, 29, 0, 0},
      {"step 0", "h\n0;1;2\n", 0.0, 5, 0, 0},
      {"negative step", "h\n0;1;2\n", -1.0, 5, 0, 0},
      {"step NaN", "h\n0;1;2\n", std::numeric_limits<double>::quiet_NaN(), 5, 0, 0},
      {"step infinite", "h\n0;1;2\n", std::numeric_limits<double>::infinity(), 5, 0, 0},
  };
  for (const auto& c : cases) {
    CurveFileList* list = nullptr;
    EXPECT_EQ(Parse(c.text, c.step, 8, &list), c.result) << c.name;
    EXPECT_EQ(list->GetErrorLine(), c.errorLine) << c.name;
    // Only a refused line has a partial band to measure; in the rows with other codes keptPoints
    // is not compared.
    if (c.result == 27) {
      EXPECT_EQ(Limits().low.size(), c.keptPoints) << c.name;
    }
  }
  // Step and point count are valid here, so the 5 comes from the null signal set.
  CurveFileList noSet({}, nullptr, 1.0, 4);
  std::istringstream stream("h\n");
  EXPECT_EQ(noSet.ParseTable(stream), 5);
}

TEST_F(CurveFileListTest, FilesAndTheCurrentOne) {
  TempDir dir;
  WriteFileBytes(dir.File("a.txt"), "h\n0;1;2\n");
  WriteFileBytes(dir.File("empty.txt"), "");
  const std::wstring good = dir.WFile(L"a.txt");
  CurveFileList list({good, dir.WFile(L"missing.txt"), dir.WFile(L"empty.txt"), dir.wpath()}, &set_, 1.0, 2);
  EXPECT_EQ(list.GetCurrentPath(), good);
  EXPECT_EQ(list.LoadCurrent(), 0);
  EXPECT_TRUE(list.IsLoaded());
  // Missing, empty, and a folder, which the platform does not open as a file (a read that fails is 25, below).
  const int expected[] = {26, 29, 26};
  for (int result : expected) {
    // Moves on before loading, because the first path was loaded above. Three steps reach the
    // folder at the end, and the fourth, after the loop, wraps around.
    list.Next();
    const std::wstring path = list.GetCurrentPath();
    EXPECT_EQ(list.LoadCurrent(), result) << std::string(path.begin(), path.end());
    EXPECT_FALSE(list.IsLoaded());
  }
  list.Next();  // after the last the first again
  EXPECT_EQ(list.GetCurrentPath(), good);
  CurveFileList none({}, &set_, 1.0, 2);
  EXPECT_EQ(none.GetCurrentPath(), L"");
  EXPECT_EQ(none.LoadCurrent(), 26);
}

// The file is read through the platform's calls: a failed open or read there is the load's 26 or 25, and the
// curve loaded before stays as it was.
TEST_F(CurveFileListTest, AFailedOpenOrReadOfThePlatformIsTheLoadsFailure) {
  TempDir dir;
  WriteFileBytes(dir.File("a.txt"), "h\n0;1;2\n");
  CurveFileList list({dir.WFile(L"a.txt")}, &set_, 1.0, 2);
  struct Case {
    const char* call;
    int result;
  } cases[] = {{"_wfsopen", 26}, {"fread", 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // A scope per case keeps the two faults apart, and the load after the loop runs with neither
    // in force.
    pm::FaultScope faults;
    pm::FailCall(c.call, 1, ERROR_ACCESS_DENIED);
    EXPECT_EQ(list.LoadCurrent(), c.result);
    EXPECT_FALSE(list.IsLoaded());
  }
  EXPECT_EQ(list.LoadCurrent(), 0);
}

// With step 1 the band covers three of the five points: {1, 2} at 0 and 1, {0, 5} at 2. Values
// past the band, such as 1e9 at point 4, count as inside.
TEST_F(CurveFileListTest, CheckInsideComparesTheCommonPoints) {
  TempDir dir;
  WriteFileBytes(dir.File("band.txt"), "h\n0;1;2\n2;0;5\n");
  CurveFileList list({dir.WFile(L"band.txt")}, &set_, 1.0, 5);
  std::vector<bool> bits{false};
  EXPECT_TRUE(list.CheckInside(bits));  // nothing loaded: nothing checked
  EXPECT_EQ(bits, std::vector<bool>{false});
  ASSERT_EQ(list.LoadCurrent(), 0);

  const double kNoValue = m7100::UndefinedValue();
  const struct {
    const char* name;
    std::vector<double> values;
    bool inside;
    std::vector<bool> bits;
  } cases[] = {
      {"limits count inside", {1, 2, 0, 5, 1e9}, true, {true, true, true, true, true}},
      {"below and above", {0.5, 2.5, 5.1, 7, -1e9}, false, {false, false, false, true, true}},
      {"fewer values than band points", {1.5, 3}, false, {true, false, true, true, true}},
      {"points without value do not fail", {kNoValue, std::numeric_limits<double>::quiet_NaN(), 1, 1, 1}, true,
       {true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    // Only channel 0 is replaced, so the band loaded once serves all cases. The bits are rewritten
    // to one per curve point, even when there are fewer values.
    set_.EditValues(0) = c.values;
    EXPECT_EQ(list.CheckInside(bits), c.inside) << c.name;
    EXPECT_EQ(bits, c.bits) << c.name;
  }
}

}  // namespace
