// The coefficient-file reader: section choice, syntax, and what each caller makes of a bad file.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "analysis/filters/FilterCoefs.h"
#include "analysis/filters/IirFilter.h"
#include "analysis/filters/IirStage.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"

namespace {

// Section lines 2 to 9 whose numbers tell the frequency: b0 of line s is 0.s, a2 is f, the input gain f and
// the output gain 10 f.
std::string SectionBody(const std::string& f, int firstLine = 0) {
  std::string text;
  for (int s = firstLine; s < 5; ++s) text += "0." + std::to_string(s) + " 0 -0.5 1 -1.9 " + f + "\n";
  return text + "free line\n" + f + "\n" + f + "0\n";
}

std::string SectionText(const std::string& f) { return f + "\n" + SectionBody(f); }

// The text up to the end of its count-th line from position from.
std::string UpToLine(const std::string& text, std::size_t from, int count) {
  for (int i = 0; i < count; ++i) from = text.find('\n', from) + 1;
  return text.substr(0, from);
}

std::string ThreeSections() { return SectionText("10") + SectionText("20") + SectionText("40"); }

class FilterCoefs : public ::testing::Test {
 protected:
  std::wstring Write(const std::string& text) {
    std::ofstream(dir_.File("coefs.txt"), std::ios::binary) << text;
    return dir_.WFile(L"coefs.txt");
  }
  pm::test::TempDir dir_;
};

}  // namespace

TEST_F(FilterCoefs, TakesTheEqualOrNearerSectionATieToTheHigher) {
  const std::wstring path = Write(ThreeSections());
  struct Case {
    float f;
    bool allowLast;
    CoefReadResult result;
    float taken;
  };
  for (const Case& c : {Case{20, true, CoefReadResult::kOk, 20}, Case{14, true, CoefReadResult::kOk, 10},
                        Case{15, true, CoefReadResult::kOk, 20}, Case{16, true, CoefReadResult::kOk, 20}, Case{5, true, CoefReadResult::kOk, 10},
                        Case{10, false, CoefReadResult::kOk, 10}, Case{39, false, CoefReadResult::kOk, 40},
                        Case{100, true, CoefReadResult::kOk, 40}, Case{100, false, CoefReadResult::kNoSection, 0}}) {
    BiquadCoefs coefs;
    ASSERT_EQ(ReadCoefSection(path, c.f, c.allowLast, coefs), c.result) << c.f;
    if (c.result != CoefReadResult::kOk) continue;
    EXPECT_EQ(coefs.frequency, c.taken) << c.f;
    EXPECT_EQ(coefs.inputGain, c.taken) << c.f;
    EXPECT_EQ(coefs.outputGain, 10 * c.taken) << c.f;
    EXPECT_EQ(coefs.coefficients[29], c.taken) << c.f;  // the sixth number of the fifth line
    EXPECT_EQ(coefs.coefficients[6], 0.1) << c.f;
  }
}

TEST_F(FilterCoefs, BlankLinesNotesAndMixedSeparatorsChangeNothing) {
  std::string text = " a note\n\n\tanother\n\r carriage return first\n" + SectionText("10");
  text.insert(text.find("0.1 "), "\n  \n");
  text += "10.5\n1.0, -1.98 ,0.98 1 -1.9 0.91\n" + SectionBody("10.5", 1);
  const std::wstring path = Write(text);
  BiquadCoefs coefs;
  ASSERT_EQ(ReadCoefSection(path, 10.5f, false, coefs), CoefReadResult::kOk);
  const double expected[6] = {1.0, -1.98, 0.98, 1.0, -1.9, 0.91};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(coefs.coefficients[i], expected[i]) << i;
  ASSERT_EQ(ReadCoefSection(path, 10.0f, false, coefs), CoefReadResult::kOk);
  EXPECT_EQ(coefs.inputGain, 10.0);
  EXPECT_EQ(coefs.coefficients[6], 0.1);
}

TEST_F(FilterCoefs, ExponentsAreNoPartOfTheSyntax) {
  std::string text = SectionText("10");
  text.replace(text.find("0.0 "), 4, "2e-3 ");  // b0 of the first line
  BiquadCoefs coefs;
  // "2e-3" reads as two numbers, 2 and -3: the line still holds six.
  ASSERT_EQ(ReadCoefSection(Write(text), 10.0f, false, coefs), CoefReadResult::kOk);
  EXPECT_EQ(coefs.coefficients[0], 2.0);
  EXPECT_EQ(coefs.coefficients[1], -3.0);
}

TEST_F(FilterCoefs, CutAndShortSectionsAreFormatErrorsForTheStageAndFalseForTheFilter) {
  const std::string full = ThreeSections();
  const std::string cut = UpToLine(full, full.find("\n40\n") + 1, 6);  // the last section ends after line 6
  std::string shortLine = full;
  shortLine.replace(shortLine.rfind("0.4 0 -0.5 1 -1.9 40"), 20, "0.4 0 -0.5 1 -1.9");
  for (const std::string& text : {cut, shortLine}) {
    const std::wstring path = Write(text);
    BiquadCoefs coefs;
    EXPECT_EQ(ReadCoefSection(path, 40.0f, true, coefs), CoefReadResult::kFormat);
    EXPECT_EQ(ReadCoefSection(path, 20.0f, true, coefs), CoefReadResult::kOk);
    pm::test::MainLogCapture log;
    IirStage stage;
    EXPECT_THROW(stage.LoadCoefs(path, 40.0f, true), std::runtime_error);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back(), "ERROR READ FILTER COEFS " + dir_.File("coefs.txt") + " FORMAT");
    IirFilter filter;
    float found = 0.0f;
    EXPECT_FALSE(filter.LoadCoefs(path, 40.0f, found, true));
    EXPECT_FALSE(filter.InitFromFile(path, 40.0f));
    EXPECT_FALSE(filter.IsBuilt());
  }
  // A file cut inside a section that is passed over keeps the last complete one for frequencies above.
  BiquadCoefs coefs;
  ASSERT_EQ(ReadCoefSection(Write(cut), 100.0f, true, coefs), CoefReadResult::kOk);
  EXPECT_EQ(coefs.frequency, 20.0f);
}

TEST_F(FilterCoefs, AMissingFileIsLoggedWithTheSystemTextAndThrownByTheStage) {
  const std::wstring path = dir_.WFile(L"missing.txt");
  pm::test::MainLogCapture log;
  IirStage stage;
  EXPECT_THROW(stage.LoadCoefs(path, 10.0f, true), std::runtime_error);
  ASSERT_FALSE(log.Lines().empty());
  const std::string line = log.Lines().back();
  EXPECT_EQ(line.rfind("ERROR READ FILTER COEFS " + dir_.File("missing.txt") + " (", 0), 0u) << line;
  EXPECT_GT(line.size(), dir_.File("missing.txt").size() + 28) << "system text missing: " << line;
  IirFilter filter;
  float found = 0.0f;
  EXPECT_FALSE(filter.LoadCoefs(path, 10.0f, found, true));
}
