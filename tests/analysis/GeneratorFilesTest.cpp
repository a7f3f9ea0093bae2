/*
 * Runs generator trees through the file system: whole source files loaded and saved by
 * GeneratorSet, templates looked up in a folder, and single files watched while samples are drawn.
 * Each test writes JSON into temporary folders, builds generators from it, and then compares
 * samples, saved JSON, pointers or error texts. The template folder is a process-wide setting that
 * the fixture points at its own directory and clears afterwards. Watched files depend on
 * modification times, so those tests stamp the times themselves instead of waiting for the clock.
 */
#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/generators/GeneratorFromFile.h"
#include "analysis/generators/GeneratorNesting.h"
#include "analysis/generators/GeneratorOperator.h"
#include "analysis/GeneratorTestHelpers.h"
#include "analysis/simulation/GeneratorSet.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "core/fs/PathText.h"
#include "core/fs/UtilsError.h"
#include "core/text/TextConversion.h"
#include "core/values/FileTimes.h"
#include "platform/base/WinFile.h"

namespace {

using pm::test::Constant;
using pm::test::MakeGenerator;
using pm::test::Samples;
using pm::test::TempDir;
using pm::test::Tree;
using pm::test::WriteFileBytes;

std::string Utf8(const std::wstring& text) { return std::string(TextToUtf8(CString(text)).GetString()); }

// Changes only the last-write time; the two null arguments leave creation and access time alone.
// The file must already exist, and share mode 0 makes the open fail while another handle to it is
// open. A failed ASSERT returns from this helper only, so the calling test continues.
void SetModified(const std::wstring& path, const FILETIME& time) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
  CloseHandle(file);
}

class GeneratorFiles : public testing::Test {
 protected:
  // Members are built before the constructor body runs, so templates_ already has its path here.
  // In the same way the destructor body clears the setting before the directory object goes away.
  GeneratorFiles() { SetGeneratorTemplatesFolder(templates_.wpath()); }
  ~GeneratorFiles() override { SetGeneratorTemplatesFolder(std::wstring()); }

  void WriteTemplate(const std::string& name, const std::string& json) {
    WriteFileBytes(templates_.File(name), json);
  }
  // Joins with a slash even when the name is an absolute path. The template errors report their
  // path in this form, which the absolute case in the template test relies on.
  std::wstring TemplatePath(const std::wstring& name) const { return templates_.wpath() + L"/" + name; }

  // Kept apart from templates_, so that a file written here lies outside the template folder.
  TempDir dir_;
  TempDir templates_;
  pm::test::MainLogCapture log_;
};

// Every kind, with children, lists and a template.
const char kEveryKind[] = R"({
  "AC1": {"type": "sine", "ampl": 2, "freq": 50, "phase": 10, "integrations": 1, "coef": 0.5},
  "AC2": {"type": "sum", "generators": [
    {"type": "cosine", "ampl": 1, "freq": 20, "phase": 5},
    {"type": "needle", "ampl": 3, "freq": 2, "phase": 0},
    {"type": "square", "ampl": 1, "freq": 3, "phase": 0, "duty": 30},
    {"type": "pulse", "low": -1, "high": 1, "freq": 4, "rising": 10, "rised": 20, "falling": 200, "falled": 210},
    {"type": "shocks", "ampl": 2, "freq": 5, "phase": 0, "tau": 0.01, "inner freq": 300}]},
  "AC3": {"type": "mul", "generators": [
    {"type": "variable sine", "ampl": 1, "freq": 30, "phase": 0, "integrations": 0, "coef": 1,
     "ampl variability generator": {"type": "uniform", "ampl": 0.1, "fmin": 0, "fmax": 0},
     "freq variability generator": {"type": "steps", "steps": [{"length": 1, "end value": 5}]}},
    {"type": "from template", "file": "level.json"}]},
  "AC4": {"type": "cascade", "lengths": [1, 2], "generators": [
    {"type": "normal", "ampl": 1, "fmin": 0, "fmax": 0, "ampl variability generator": {"type": "nul"}},
    {"type": "from file", "path": "/nowhere/watched.json"},
    {"type": "sum"}]},
  "DC1": {"type": "steps", "steps": [{"length": 0, "end value": 100}]},
  "TACHO": {"type": "square", "ampl": 5000, "freq": 10, "phase": 0, "duty": 10},
  "OTHER": {"type": "sine"}
})";

TEST_F(GeneratorFiles, EveryKindRoundTripsThroughASourceFile) {
  WriteTemplate("level.json", R"({"type": "steps", "steps": [{"length": 0, "end value": 1.5}]})");
  const std::string source = dir_.File("board1");
  WriteFileBytes(source, kEveryKind);
  GeneratorSet set;
  set.LoadGeneratorFile(dir_.WFile(L"board1"));
  EXPECT_TRUE(set.ac[0] && set.ac[1] && set.ac[2] && set.ac[3] && set.dc[0] && set.tacho);
  EXPECT_FALSE(set.dc[1] || set.dc[2] || set.dc[3]);

  // Must come before the save: AC4 has three children but only the lengths [1, 2], and the saved
  // text is expected to hold [1, 2, 1].
  set.Prepare(1000.0, 1.0);  // pads the cascade's lengths
  set.SaveGeneratorFile(dir_.WFile(L"saved"));
  const std::string saved = pm::test::ReadFileBytes(dir_.File("saved"));
  GeneratorSet again;
  again.LoadGeneratorFile(dir_.WFile(L"saved"));
  again.SaveGeneratorFile(dir_.WFile(L"saved2"));
  // The second save is compared with the first, not with the source text, because saving
  // normalises the tree: member order, number types, templates and padded lengths may all differ
  // from the input.
  EXPECT_EQ(pm::test::ReadFileBytes(dir_.File("saved2")), saved);

  const Json::Value tree = Tree(saved);
  // "OTHER" is a valid generator but names no input, so loading ignores it and it is gone from the
  // saved file.
  EXPECT_EQ(tree.getMemberNames(), (std::vector<std::string>{"AC1", "AC2", "AC3", "AC4", "DC1", "TACHO"}));
  // Members sorted by name, the template saved as its generator, padded lengths, an
  // empty list as null, the watched file as its path.
  EXPECT_LT(saved.find("\"ampl\""), saved.find("\"coef\""));
  EXPECT_LT(saved.find("\"coef\""), saved.find("\"freq\""));
  EXPECT_EQ(tree["AC3"]["generators"][1], Tree(R"({"type": "steps", "steps": [{"length": 0.0, "end value": 1.5}]})"));
  EXPECT_EQ(tree["AC4"]["lengths"], Tree("[1, 2, 1]"));
  EXPECT_TRUE(tree["AC4"]["generators"][2]["generators"].isNull());
  // A const lookup of an absent member also yields null, so isMember is needed to show that the
  // null was really written.
  EXPECT_TRUE(tree["AC4"]["generators"][2].isMember("generators"));
  EXPECT_EQ(tree["AC4"]["generators"][1], Tree(R"({"type": "from file", "path": "/nowhere/watched.json"})"));
  EXPECT_EQ(tree["AC4"]["generators"][0]["ampl variability generator"], Tree(R"({"type": "nul"})"));
  // The source writes the amplitude as the integer 2; it comes back as a real, while the
  // integration count stays an integer.
  EXPECT_EQ(tree["AC1"]["ampl"].type(), Json::realValue);
  EXPECT_EQ(tree["AC1"]["integrations"].type(), Json::intValue);

  // The deterministic inputs give the same samples after the round trip.
  again.Prepare(1000.0, 1.0);
  set.Prepare(1000.0, 1.0);
  // AC3 and AC4 contain noise children and are left out. At 1000 Hz, 2000 samples span two
  // seconds, which is four periods of the 2 Hz needle, the slowest child in AC2.
  for (const int input : {0, 1}) {
    for (int k = 0; k < 2000; ++k)
      ASSERT_EQ(set.ac[input]->NextSample(), again.ac[input]->NextSample()) << input << " " << k;
  }
}

TEST_F(GeneratorFiles, AnEmptySourceFileLeavesEveryInputWithoutGenerator) {
  WriteFileBytes(dir_.File("empty"), R"({"AC1": null})");
  GeneratorSet set;
  // An input filled beforehand shows that loading clears what the file does not mention, besides
  // handling the explicit null of AC1.
  set.ac[1] = MakeGenerator(Constant(1));
  set.LoadGeneratorFile(dir_.WFile(L"empty"));
  for (const GeneratorPtr& g : set.ac) EXPECT_FALSE(g);
  for (const GeneratorPtr& g : set.dc) EXPECT_FALSE(g);
  EXPECT_FALSE(set.tacho);
  set.SaveGeneratorFile(dir_.WFile(L"saved"));
  EXPECT_EQ(Tree(pm::test::ReadFileBytes(dir_.File("saved"))), Json::Value(Json::objectValue));
}

// Covers text that does not parse, a root that is an array, and a file that does not exist. All
// three must fail before any input is touched, unlike a failure inside a single key.
TEST_F(GeneratorFiles, BrokenSourceFilesThrowTheLoadingErrorAndChangeNothing) {
  WriteFileBytes(dir_.File("broken"), R"({"AC1": {"type": )");
  WriteFileBytes(dir_.File("array"), R"([{"type": "sine"}])");
  for (const wchar_t* name : {L"broken", L"array", L"missing"}) {
    SCOPED_TRACE(Utf8(name));
    GeneratorSet set;
    const GeneratorPtr kept = MakeGenerator(Constant(1));
    set.ac[0] = kept;
    try {
      set.LoadGeneratorFile(dir_.WFile(name));
      ADD_FAILURE() << "no error";
    } catch (const utils::UtilsError& e) {
      EXPECT_EQ(e.GetText(), L"SignalSourceGenerator: Error while loading generator file " + CString(dir_.WFile(name)));
      EXPECT_FALSE(e.GetDetails().IsEmpty());
    }
    EXPECT_EQ(set.ac[0], kept);
  }
}

TEST_F(GeneratorFiles, AFailingKeyKeepsTheNewGeneratorsBeforeItAndTheOldOnesAfter) {
  WriteFileBytes(dir_.File("board"), std::string(R"({"AC1": )") + Constant(1) +
                                         R"(, "DC1": {"type": "sum", "generators": 3}, "DC2": )" + Constant(2) + "}");
  GeneratorSet set;
  // Holding the old generators keeps them alive, so a new one cannot reuse an old address and the
  // pointer comparisons below stay meaningful.
  const GeneratorPtr oldAc1 = MakeGenerator(Constant(9));
  const GeneratorPtr oldDc1 = MakeGenerator(Constant(9));
  const GeneratorPtr oldDc2 = MakeGenerator(Constant(9));
  set.ac[0] = oldAc1;
  set.dc[0] = oldDc1;
  set.dc[1] = oldDc2;
  EXPECT_THROW(set.LoadGeneratorFile(dir_.WFile(L"board")), utils::UtilsError);
  ASSERT_TRUE(set.ac[0]);
  EXPECT_NE(set.ac[0], oldAc1);
  // The input whose own key fails ends up empty: it has neither its old generator nor a new one.
  // DC2 comes later and is never reached.
  EXPECT_FALSE(set.dc[0]);
  EXPECT_EQ(set.dc[1], oldDc2);
}

TEST_F(GeneratorFiles, TemplatesGiveTheirGeneratorOrTheTemplateError) {
  WriteTemplate("level.json", Constant(2.5));
  WriteTemplate("broken.json", R"({"type": )");
  WriteTemplate("self.json", R"({"type": "sum", "generators": [{"type": "from template", "file": "self.json"}]})");
  // A cycle through two files: ping asks for pong, which asks for ping again. The expected error
  // names ping.json, the template requested first.
  WriteTemplate("ping.json", R"({"type": "from template", "file": "pong.json"})");
  WriteTemplate("pong.json", R"({"type": "sum", "generators": [{"type": "from template", "file": "ping.json"}]})");
  WriteFileBytes(dir_.File("outside.json"), Constant(7));

  const GeneratorPtr level = MakeGenerator(R"({"type": "from template", "file": "level.json"})");
  EXPECT_EQ(Samples(*level, 10.0, 2), (std::vector<double>{2.5, 2.5}));

  // Climbs out of the template folder into dir_. The file there holds a valid constant, so its
  // content gives no reason for an error; the location has to be refused.
  const std::wstring outside = L"../" + GetFileNamePart(CString(dir_.wpath())).str() + L"/outside.json";
  const struct {
    std::wstring file;
    std::wstring path;  // of the template that fails
  } cases[] = {
      {L"missing.json", TemplatePath(L"missing.json")},
      {L"broken.json", TemplatePath(L"broken.json")},
      {L"self.json", TemplatePath(L"self.json")},
      {L"ping.json", TemplatePath(L"ping.json")},
      {outside, TemplatePath(outside)},
      {dir_.WFile(L"outside.json"), TemplatePath(dir_.WFile(L"outside.json"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.file));
    try {
      // The name is spliced into the JSON without escaping, so it must not contain quotes or
      // backslashes.
      MakeGenerator(R"({"type": "from template", "file": ")" + Utf8(c.file) + R"("})");
      ADD_FAILURE() << "no error";
    } catch (const utils::UtilsError& e) {
      EXPECT_EQ(e.GetText(), L"Create Generator from template: Error while loading generator file " + CString(c.path));
    }
  }
}

TEST_F(GeneratorFiles, AWatchedFileSwitchesWithinASecondOfSamples) {
  const std::wstring path = dir_.WFile(L"watched.json");
  WriteFileBytes(dir_.File("watched.json"), Constant(1));
  // Base for all later stamps. Successive writes may be only milliseconds apart, so each one is
  // dated ten seconds after the previous one to make the change unmistakable.
  const FILETIME start = GetSystemFileTime();
  SetModified(path, start);
  const GeneratorPtr watched = MakeGenerator(R"({"type": "from file", "path": ")" + Utf8(path) + R"("})");
  const double rate = 100.0;
  // 150 samples at 100 Hz are 1.5 s, long enough to pass a one-second check with the file
  // unchanged.
  const std::vector<double> first = Samples(*watched, rate, 150);
  EXPECT_EQ(first, std::vector<double>(150, 1.0));

  WriteFileBytes(dir_.File("watched.json"), Constant(2));
  SetModified(path, FileTimeAddSeconds(10.0, start));
  int switchedAfter = -1;
  // Draws directly with NextSample, because Samples would prepare the generator again and hide how
  // long a running one takes to notice. The index stays -1 if the value never changes.
  for (int k = 0; k < 300 && switchedAfter < 0; ++k)
    if (watched->NextSample() == 2.0) switchedAfter = k;
  EXPECT_GE(switchedAfter, 0);
  EXPECT_LE(switchedAfter, static_cast<int>(rate) + 1);

  // A broken file silences it; a missing one too; the next good change loads again.
  WriteFileBytes(dir_.File("watched.json"), R"({"type": )");
  SetModified(path, FileTimeAddSeconds(20.0, start));
  // Samples prepares first, and after that the change shows in the very first sample without the
  // wait of up to a second.
  EXPECT_EQ(Samples(*watched, rate, 1), std::vector<double>{0.0});
  std::remove(dir_.File("watched.json").c_str());
  // Three seconds without the file: repeated checks must neither throw nor bring back an earlier
  // value.
  EXPECT_EQ(Samples(*watched, rate, 300), std::vector<double>(300, 0.0));
  WriteFileBytes(dir_.File("watched.json"), Constant(3));
  SetModified(path, FileTimeAddSeconds(30.0, start));
  EXPECT_EQ(Samples(*watched, rate, 1), std::vector<double>{3.0});
}

TEST_F(GeneratorFiles, AWatchedFileThatNamesItselfIsSilenced) {
  const std::wstring path = dir_.WFile(L"self.json");
  const std::string self = R"({"type": "from file", "path": ")" + Utf8(path) + R"("})";
  // The file holds a sum of itself and the constant 1. The inner reference is refused and gives 0,
  // so the sum is 0 + 1 = 1 and not an endless load.
  WriteFileBytes(dir_.File("self.json"), R"({"type": "sum", "generators": [)" + self + "," + Constant(1) + "]}");
  WriteTemplate("loop.json", self);
  for (const std::string& json : {self, std::string(R"({"type": "from template", "file": "loop.json"})")}) {
    const GeneratorPtr generator = MakeGenerator(json);
    EXPECT_EQ(Samples(*generator, 100.0, 5), std::vector<double>(5, 1.0));  // the inner one is silent
  }
  bool refused = false;
  for (const std::string& line : log_.Lines())
    refused = refused || line.find("Generator: the file is already in use above this tree") != std::string::npos;
  EXPECT_TRUE(refused);
  // Building must leave the nesting record as it was found; a leftover depth or file name would
  // make later, unrelated trees be refused.
  EXPECT_EQ(GeneratorNesting::Current().depth, 0);
  EXPECT_TRUE(GeneratorNesting::Current().files.empty());
}

}  // namespace
